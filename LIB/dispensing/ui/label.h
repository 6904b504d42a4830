// The dispensing label dialog: the Rx label laid out as it prints (practice lines, the client,
// pet and date line, the label text, "FOR ANIMAL USE ONLY"), where only the label text and the
// number of labels can be changed, and the renderer of the label bitmap.
#ifndef LABEL_H
#define LABEL_H

#include <QDialog>
#include <QImage>

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextEdit;
namespace Ui {
class Label;
}

class Label : public QDialog
{
    Q_OBJECT

public:
    Label(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
          Qt::WindowFlags fl = Qt::WindowFlags());
    ~Label() override;

    // The label drawn into a bitmap of the "/LabelPrinter" geometry; invoice is printed as the
    // reference (0: none).
    virtual QImage createLabelImage(int invoice);
    // The number of labels to print (1 to 99).
    virtual int getNumLabels();
    virtual void init();

    // The label text's lines as laid out (after word wrap).
    int textLines() const;

public slots:
    // Keeps the label text within four lines.
    virtual void checkText();
    virtual void languageChange();

public:
    Ui::Label* ui;
    // The form's widgets by their object names.
    QFrame* Frame3;
    QLabel* TextLabel1;
    QLabel* TextLabel2;
    QLabel* TextLabel3;
    QLabel* TextLabel4;
    QTextEdit* TextEdit1;
    QLabel* TextLabel1_3;
    QSpinBox* spinBox1;
    QLabel* textLabel1;
    QPushButton* PushButton1;
    QPushButton* PushButton2;

private:
    bool trimming = false;
};

#endif
