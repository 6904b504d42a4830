// The attachments of the current client and patient: copies of files kept in the attachment
// folder ("/Global/attachmentDir"), one sub-folder per account and per patient, each recorded
// as a row of table Attachments. The dialog lists them, adds one by copying a chosen file,
// opens one with the viewer program ("/Global/viewApp") and deletes one (row, then file).
#ifndef ATTACHMENTMANAGER_H
#define ATTACHMENTMANAGER_H

#include "attachmentgui.h"

class QTreeWidgetItem;

class AttachmentManager : public AttachmentGui
{
    Q_OBJECT
public:
    explicit AttachmentManager(QWidget* parent = nullptr, const char* name = nullptr);

    void refresh();
    int selectedList = 0; // 0 none, 1 the patient list, 2 the client list

    // The attachment folder setting (empty when not configured).
    static QString folder();
    // The viewer setting, with the platform's default.
    static QString viewer();
    // True for a stored file name that names a file inside its folder.
    static bool safeName(const QString& name);
    // Starts the viewer with the path as its one argument (no shell) and returns at once: the
    // viewer runs on its own. False (after the warning) when it could not be started.
    static bool runViewer(const QString& path);

    // The size of the copy buffer.
    static constexpr int copyBlock = 8192;
    // The largest file that is attached (a scan or a picture is far smaller).
    static constexpr qint64 copyLimit = qint64(256) * 1024 * 1024;

public slots:
    void openAttachment() override;
    void deleteAttachment() override;
    void newAttachment() override;
    void patientItemClicked() override;
    void clientItemClicked() override;

private:
    // The selected list's current row and where its file lies; false (after the warning with
    // the caption) when there is none or its name is not a plain file name.
    bool selectedAttachment(const QString& caption, const QString& none, QTreeWidgetItem** row, QString* path,
                            QString* name) const;
};

#endif
