// The preview dialog form of the document engine: the text view, the mode combo and the
// four buttons. Its slots do nothing; DocPrint overrides them.
#ifndef DOCPRINTGUI_H
#define DOCPRINTGUI_H

#include <QDialog>
#include <QPixmap>

class QComboBox;
class QFrame;
class QPushButton;
class QTextBrowser;
namespace Ui {
class DocPrintGui;
}

class DocPrintGui : public QDialog
{
    Q_OBJECT

public:
    DocPrintGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                Qt::WindowFlags fl = Qt::WindowFlags());
    ~DocPrintGui() override;

    virtual void fitDocument();

public slots:
    virtual void mode_activated(int index);
    virtual void languageChange();
    virtual void printPage();
    virtual void emailPage();
    virtual void processPage();
    virtual void closePage();

public:
    Ui::DocPrintGui* ui;
    // The form's widgets by their object names.
    QTextBrowser* view;
    QComboBox* comboBox1;
    QPushButton* pushButton1;
    QPushButton* pushButton2;
    QPushButton* pushButton3;
    QPushButton* pushButton4;
    QFrame* frame3;

protected:
    QPixmap printIcon;
    QPixmap processIcon;
    QPixmap emailIcon;
    QPixmap closeIcon;
};

#endif
