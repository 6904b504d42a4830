// The SMS editor: the operator types the message of a bulk or client SMS; the signature line
// the message will end with is shown below the text. A designer form without a hand-written
// subclass; exec() accepted means "&OK".
#ifndef SMSEDITOR_H
#define SMSEDITOR_H

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
namespace Ui {
class SmsEditor;
}

class SmsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit SmsEditor(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = Qt::WindowFlags());
    ~SmsEditor() override;

    QLabel* textLabel1;
    QTextEdit* textEdit1;
    QLabel* textLabel2;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

protected slots:
    virtual void languageChange();

private:
    Ui::SmsEditor* ui;
};

#endif
