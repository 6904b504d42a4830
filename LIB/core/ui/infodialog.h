// A dialog that shows a read-only rich text (`view`) with a "Close" button (`PushButton_1`).
#ifndef INFODIALOG_H
#define INFODIALOG_H

#include <QDialog>

class QFrame;
class QPushButton;
class QTextEdit;

class InfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InfoDialog(QWidget* parent = nullptr, const char* name = nullptr);
    ~InfoDialog() override;

    QPushButton* PushButton_1;
    QTextEdit* view;
    QFrame* Frame_1;
};

#endif
