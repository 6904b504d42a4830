// The attachment dialog's form: the client's and the patient's attachment lists and the buttons
// "New", "Delete", "Open" and "Close". AttachmentManager gives the slots their work.
#ifndef ATTACHMENTGUI_H
#define ATTACHMENTGUI_H

#include <QDialog>

namespace Ui {
class AttachmentGui;
}

class AttachmentGui : public QDialog
{
    Q_OBJECT
public:
    explicit AttachmentGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags fl = Qt::WindowFlags());
    ~AttachmentGui() override;

    Ui::AttachmentGui* ui;

public slots:
    virtual void openAttachment();
    virtual void deleteAttachment();
    virtual void newAttachment();
    virtual void patientItemClicked();
    virtual void clientItemClicked();
    virtual void languageChange();

protected:
    // A click anywhere in a list's area (below its last row too) counts as a click on it.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

#endif
