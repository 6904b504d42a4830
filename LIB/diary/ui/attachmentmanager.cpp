/*
 * Keeps the attachment folder and the Attachments table in step while the user adds, opens and
 * deletes attachments. The click slots record in selectedList which list counts, and
 * selectedAttachment() turns that list's current row into a path for opening and deleting. Adding
 * writes the file before the row and deleting removes the row before the file, so a failed
 * database step does not leave a row whose file this code has removed or never finished. After a
 * successful change refresh() reads both lists anew and forgets the choice.
 */
#include "attachmentmanager.h"
#include "ui_attachmentgui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "beeper.h"
#include "clock.h"
#include "dialogseam.h"
#include "diaryrecords.h"
#include "outsideprogram.h"
#include "paths.h"
#include "pickedfile.h"
#include "utility.h"


AttachmentManager::AttachmentManager(QWidget* parent, const char* name)
    : AttachmentGui(parent, name, false)
{
    if (utils) {
        ui->newPushButton->setPalette(utils->bluePalette);
        ui->deletePushButton->setPalette(utils->redPalette);
    }
    refresh();
}

QString AttachmentManager::folder()
{
    QSettings* store = Utility::store();
    return store ? store->value(QStringLiteral("/Global/attachmentDir")).toString() : QString();
}

QString AttachmentManager::viewer()
{
#ifdef Q_OS_WIN
    const QString fallback = QStringLiteral("c:\\Program Files (x86)\\File Viewer Lite\\fv.exe");
#else
    const QString fallback = QStringLiteral("xdg-open");
#endif
    QSettings* store = Utility::store();
    // The fallback applies only when the key is missing; a value stored as empty text is returned
    // as it is.
    return store ? store->value(QStringLiteral("/Global/viewApp"), fallback).toString() : fallback;
}

// Keeps a name from leading out of its folder: "scan.pdf" passes, while "..", "a/b.pdf" and
// "a\b.pdf" do not. Both separators are refused on every platform, so a name gets the same answer
// everywhere.
bool AttachmentManager::safeName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void AttachmentManager::refresh()
{
    // Clearing the lists deletes their items, so no earlier choice may remain in force.
    selectedList = 0;
    ui->clientListView->clear();
    ui->patientListView->clear();
    // Column 0 holds the date with the year first, so sorting it as text gives date order.
    ui->clientListView->sortItems(0, Qt::DescendingOrder);
    ui->patientListView->sortItems(0, Qt::DescendingOrder);
    QList<DiaryRecords::Attachment> rows;
    if (!DiaryRecords::attachments(utils->getAccountNumber(), utils->getPatientNumber(), &rows))
        return; // both lists stay empty
    // The column order matters elsewhere: the file name is column 3 in the client list but 4 in
    // the patient list, which has the patient number in column 2. selectedAttachment() and
    // deleteAttachment() read the columns by these numbers.
    for (const DiaryRecords::Attachment& row : rows) {
        if (row.pet == 0)
            new QTreeWidgetItem(ui->clientListView, {row.date, row.brief, row.vet, row.file});
        else
            new QTreeWidgetItem(ui->patientListView, {row.date, row.brief, QString::number(row.pet), row.vet, row.file});
    }
}

void AttachmentManager::patientItemClicked()
{
    // clearSelection() leaves the other list's current item in place, so selectedList, not the
    // items, decides which list is meant.
    ui->clientListView->clearSelection();
    selectedList = 1;
}

void AttachmentManager::clientItemClicked()
{
    ui->patientListView->clearSelection();
    selectedList = 2;
}

void AttachmentManager::newAttachment()
{
    const QString caption = tr("New Attachment");
    QWidget* parent = Utility::mainWidget();
    const int kind = DialogSeam::question(parent, caption, tr("Choose type of attachment"), {tr("&Client"), tr("&Patient")}, 0, 1);
    const bool forPatient = kind == 1;
    // Read once after the question is answered, so that the check, the folders and the new row all
    // use the same account and patient during the dialogs that follow.
    const int account = utils->getAccountNumber();
    const int patient = utils->getPatientNumber();
    // The panel lets no one in without a client, but the current client may have gone since:
    // an attachment is never filed under no account.
    if (account <= 1 || (forPatient && patient <= 0)) {
        DialogSeam::warning(parent, caption, tr("You have not selected a valid client or patient."));
        return;
    }
    const QString source = DialogSeam::getOpenFileName(parent, tr("Choose the attachment file/document/image"));
    if (source.isEmpty()) {
        Beeper::beep();
        DialogSeam::warning(parent, caption, tr("Aborted, no attachment chosen"));
        return;
    }
    bool ok = false;
    QString brief = DialogSeam::getText(nullptr, QStringLiteral("Attachment Brief"),
                                        tr("Enter a brief descrption of the attachment"), QLineEdit::Normal, QString(), &ok);
    // Cancelling the brief does not cancel the attachment; it is stored with an empty brief. A
    // longer text is cut to 64 characters.
    brief = ok ? brief.trimmed().left(64) : QString();

    // The stored name must pass the test that open and delete apply, or the row could never
    // be opened or deleted.
    const QString name = QFileInfo(source).fileName();
    if (!safeName(name)) {
        Beeper::beep();
        DialogSeam::warning(parent, caption, DialogSeam::plainText(
            tr("Aborted, the name %1 cannot be used in the attachment folder; rename the file first").arg(name)));
        return;
    }
    QFile in;
    const PickedFile::Problem problem = PickedFile::open(in, source, copyLimit);
    // These two problems get a message that names the limit; the remaining ones are reported below
    // as not found or not readable.
    if (problem == PickedFile::NotRegular || problem == PickedFile::TooLarge) {
        Beeper::beep();
        DialogSeam::warning(parent, caption, tr("Aborted, only a regular file of at most %1 can be attached")
                                                 .arg(PickedFile::limitText(copyLimit)));
        return;
    }
    if (problem != PickedFile::Fine) {
        Beeper::beep();
        DialogSeam::warning(parent, caption, tr("Aborted, attachment not found or readable"));
        return;
    }

    const QString base = folder();
    // mkdir() makes one level at a time, so the account folder comes before the patient folder.
    // For account 12 and patient 34 the file goes to 12/34 under the base, for the client to 12.
    // The results are not tested: a folder that exists also gives false, and a missing one makes
    // the open below fail.
    QDir(base).mkdir(QString::number(account));
    QString target = Paths::join(base, QString::number(account));
    if (forPatient) {
        QDir(target).mkdir(QString::number(patient));
        target = Paths::join(target, QString::number(patient));
    }
    const QString destination = Paths::join(target, name);
    // Tested ahead of the open so that the user gets a message naming the file already there.
    if (QFileInfo::exists(destination)) {
        Beeper::beep();
        DialogSeam::warning(parent, caption, tr("Aborted, %2 attachment %1 already exists").arg(name, forPatient ? tr("Patient") : tr("Client")));
        return;
    }
    QFile out(destination);
    // NewOnly: a file another station made since the test above is never overwritten.
    if (!out.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        Beeper::beep();
        DialogSeam::warning(parent, caption, tr("Aborted, could not create copy, check installation"));
        return;
    }
    char buffer[copyBlock];
    bool copied = true;
    qint64 total = 0;
    // A file of 20000 bytes is read as 8192, 8192 and 3616 bytes, then 0 ends the loop with copied
    // still true.
    for (;;) {
        const qint64 got = in.read(buffer, copyBlock);
        if (got == 0)
            break;
        // A failed read returns -1, which must not lower the total; the test below then ends the
        // copy.
        total += qMax<qint64>(got, 0);
        // A file that grows while it is copied stops at the limit.
        if (got < 0 || total > copyLimit || out.write(buffer, got) != got) {
            copied = false;
            break;
        }
    }
    in.close();
    if (!out.flush())
        copied = false;
    out.close();
    // Tested after close(), since closing can fail as well; copied carries the failures of the
    // loop and of flush().
    if (!copied || out.error() != QFileDevice::NoError) {
        out.remove(); // never an incomplete copy
        Beeper::beep();
        DialogSeam::warning(parent, caption, tr("Aborted, the attachment could not be copied completely, check installation"));
        return;
    }

    DiaryRecords::Attachment added;
    // The same form that DiaryRecords::attachments() delivers, so the date read back into the list
    // can be matched when the row is deleted.
    added.date = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    added.pet = forPatient ? patient : 0;
    added.brief = brief;
    added.vet = utils->getInitials().trimmed();
    added.file = name;
    // The row is written only now that the copy is complete, so no row refers to a partial file.
    if (!DiaryRecords::addAttachment(account, added)) {
        QFile::remove(destination); // a copy without its row would block the next try
        DialogSeam::warning(parent, caption, tr("Failed: Contact support issue #9"));
        return;
    }
    refresh();
}

// Rebuilds the path that newAttachment() used: folder, account, the patient for the patient list,
// then the file name. *path is set only on success.
bool AttachmentManager::selectedAttachment(const QString& caption, const QString& none, QTreeWidgetItem** row,
                                           QString* path, QString* name) const
{
    QWidget* parent = Utility::mainWidget();
    QStringList parts{folder(), QString::number(utils->getAccountNumber())};
    *row = nullptr;
    if (selectedList == 1) {
        *row = ui->patientListView->currentItem();
        parts << QString::number(utils->getPatientNumber());
        if (*row)
            *name = (*row)->text(4);
    } else if (selectedList == 2) {
        *row = ui->clientListView->currentItem();
        if (*row)
            *name = (*row)->text(3);
    }
    if (!*row) {
        DialogSeam::warning(parent, caption, none);
        return false;
    }
    // The name comes from the table, so it is tested again before it becomes part of a path.
    if (!safeName(*name)) {
        DialogSeam::warning(parent, caption, tr("The attachment name \"%1\" is not a file name of the attachment folder").arg(*name));
        return false;
    }
    parts << *name;
    *path = Paths::join(parts);
    return true;
}

void AttachmentManager::openAttachment()
{
    QTreeWidgetItem* row = nullptr;
    QString path;
    QString name;
    if (!selectedAttachment(tr("Open Attachment"), tr("No attachment selected to open"), &row, &path, &name))
        return;
#ifdef Q_OS_WIN
    // Paths are joined with "/" in Qt, while a Windows program may expect backslashes in its
    // argument.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
    runViewer(path);
}

bool AttachmentManager::runViewer(const QString& path)
{
    // The viewer stays open while the user reads: it runs on its own and the station never
    // waits for it. Only a viewer that cannot be started is reported.
    const bool ok = OutsideProgram::startDetached(viewer(), {path});
    if (!ok)
        DialogSeam::warning(Utility::mainWidget(), tr("Clinova Attachment Viewer"),
                            tr("Failed to execute attachment viewer, check installation"));
    return ok;
}

void AttachmentManager::deleteAttachment()
{
    const QString caption = tr("Delete Attachment");
    QWidget* parent = Utility::mainWidget();
    QTreeWidgetItem* row = nullptr;
    QString path;
    QString name;
    if (!selectedAttachment(caption, tr("No attachment selected to delete"), &row, &path, &name))
        return;
    // Taken before refresh() sets selectedList back to 0.
    const bool client = selectedList == 2;
    const int answer = DialogSeam::message(QMessageBox::Information, parent, caption,
                                           tr("Confirm that you will remove %1 attachment %2").arg(client ? tr("Client") : tr("Patient"), name),
                                           {tr("Ok"), tr("Cancel")}, 0, 1);
    if (answer != 0) {
        DialogSeam::information(parent, caption, tr("Operation cancelled"));
        return;
    }
    // The values are taken from the row as listed, because removeAttachment() matches on all of
    // them. Vet is column 2 in the client list and 3 in the patient list.
    DiaryRecords::Attachment removed;
    removed.pet = client ? 0 : row->text(2).toInt();
    removed.date = row->text(0);
    removed.brief = row->text(1);
    removed.vet = row->text(client ? 2 : 3);
    removed.file = name;
    // When the row cannot be deleted the file stays, so the attachment can still be opened.
    if (!DiaryRecords::removeAttachment(utils->getAccountNumber(), removed)) {
        DialogSeam::warning(parent, caption, tr("Failed: Contact support issue #10"));
        return;
    }
    QFile::remove(path); // a file already gone is no error
    // Deletes the list items, so row must not be used after this.
    refresh();
}
