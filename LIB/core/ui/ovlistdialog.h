// A modal dialog with one list and the buttons "OK" and "CANCEL"; the creator fills the list
// through getListBox(), runs the dialog and reads the selection.
#ifndef OVLISTDIALOG_H
#define OVLISTDIALOG_H

#include <QDialog>

class QListWidget;
class QPushButton;

class OvListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OvListDialog(QWidget* parent = nullptr, const char* name = nullptr);
    ~OvListDialog() override;

    QListWidget* getListBox() const;
    QPushButton* okButton() const { return ok; }
    QPushButton* cancelButton() const { return cancel; }

    // The title font of the program group: "TitleFont" (Arial), "TitleFontSize" (10),
    // "TitleFontWeight" (75, the older 0-99 weight scale), not italic.
    static QFont titleFont();

private:
    QListWidget* list;
    QPushButton* ok;
    QPushButton* cancel;
};

#endif
