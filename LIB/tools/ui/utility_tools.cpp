// Utility: the tools panel's maintenance operations: the backup, the patient transfer and the
// merges of clients and patients.
#include "utility.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>

#include "backupwriter.h"
#include "database.h"
#include "dialogseam.h"
#include "diaryrecords.h"
#include "outsideprogram.h"
#include "paths.h"
#include "recordmerge.h"

namespace {
// The backup command copies the file to media; it may take long but not for ever. The limit
// is "/Global/BackupCmdTimeout" in seconds (default one hour); a command still running then
// is stopped and counts as failed.
constexpr int defaultBackupCommandLimitSeconds = 60 * 60;

// Without "/Global/BackupCmd": on Windows the install folder's "backup.bat"; elsewhere no
// command, since none ships with the suite there (the backup then ends with the file, and the
// closing message says where it is).
QString defaultBackupCommand(QSettings* store)
{
#ifdef Q_OS_WIN
    return Paths::join(Paths::installDir(store), QStringLiteral("backup.bat"));
#else
    Q_UNUSED(store);
    return QString();
#endif
}

// The two-click relocations: the boxes, all over the main window under the operation's title,
// the status-bar text and the pending value of one operation.
struct Relocation {
    Utility* u;
    QString title;
    int& pending;

    QWidget* parent() const { return Utility::mainWidget(); }
    void tell(QMessageBox::Icon icon, const QString& text) const
    {
        DialogSeam::message(icon, parent(), title, text, {Utility::tr("Ok")}, 0, 0);
    }
    void status(const QString& text) const
    {
        if (u->statusBar)
            u->statusBar->showMessage(text);
    }
    void clearStatus() const
    {
        if (u->statusBar)
            u->statusBar->clearMessage();
    }
    // Ends the operation: nothing pending, the status bar cleared.
    void end() const
    {
        pending = -1;
        clearStatus();
    }
    // The first click, when nothing is pending: remembers `current` (-1: the warning `none`),
    // then asks to select the target, "Ok" (the default) going on and "Cancel" (also Escape)
    // giving up. False when this click is a second one.
    bool firstClick(int current, const QString& none, const QString& next, const QString& pendingText) const
    {
        if (pending != -1)
            return false;
        pending = current;
        if (pending == -1) {
            tell(QMessageBox::Warning, none);
        } else if (DialogSeam::message(QMessageBox::Information, parent(), title, next,
                                       {Utility::tr("Ok"), Utility::tr("Cancel")}, 0, 1)
                   != 0) {
            pending = -1;
            tell(QMessageBox::Information, Utility::tr("Operation cancelled"));
        } else {
            status(pendingText);
        }
        return true;
    }
    // The confirmation: "&No" is the default and answers Escape; any answer but "&Yes" ends the
    // operation as cancelled.
    bool confirmed(const QString& text) const
    {
        if (DialogSeam::message(QMessageBox::Warning, parent(), title, text, {Utility::tr("&Yes"), Utility::tr("&No")},
                                1, 1)
            == 0)
            return true;
        tell(QMessageBox::Information, Utility::tr("Operation cancelled"));
        end();
        return false;
    }
};

// A patient number that names a patient: -1 is no selection, and 0 (before the first selection,
// or the cash sale's "no patient") names none either.
int selectedPet(Utility* u)
{
    const int pet = u->getPatientNumber();
    return pet >= 1 ? pet : -1;
}

// A patient's name for the merge confirmation, as plain text in the rich text; empty when it
// cannot be read.
QString petNameHtml(Utility* u, int pet)
{
    QString name;
    bool found = false;
    if (!DiaryRecords::patientName(pet, &name, &found) || !found)
        return QString();
    return u->rot13(name).toHtmlEscaped();
}
} // namespace

void Utility::backUp()
{
    QWidget* parent = mainWidget();
    const QString caption = tr("Clinova Backup");
    QString name = DialogSeam::getSaveFileName(parent, tr("Choose a destination backup"), QString(),
                                               tr("Clinova Backup (*.cbk)"));
    if (name.isEmpty()) {
        QApplication::beep();
        DialogSeam::warning(parent, caption, tr("Backup aborted, no destination chosen"));
        return;
    }
    if (!name.contains(QLatin1String(".cbk")))
        name += QStringLiteral(".cbk");
    QCoreApplication::processEvents();
    // The backup goes into a new owner-only file beside the destination, which it replaces only
    // when it is whole: a failure keeps yesterday's backup.
    QString tempName;
    const int fd = Paths::createReplacement(name, &tempName);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        if (fd >= 0)
            Paths::discardReplacement(fd, tempName);
        QApplication::beep();
        DialogSeam::warning(parent, caption, tr("Backup aborted, can't create %1").arg(name));
        return;
    }
    QSettings* settingsStore = store();
    bool optimized = false;
    if (Db::currentDriver(settingsStore) == QLatin1String("QMYSQL3"))
        optimized = DialogSeam::question(parent, tr("Backup"), tr("Do you want to create a MySQL optimized backup"),
                                         {tr("&Yes"), tr("&No")}, 0, -1)
            == 0;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackupWriter writer(QSqlDatabase::database());
    writer.setOptimized(optimized);
    writer.setProgress([this](const QString& table) {
        if (statusBar)
            statusBar->showMessage(tr("Processing %1").arg(table));
        QCoreApplication::processEvents();
    });
    const BackupWriter::Result result = writer.write(&file);
    // The real reason of a failure: the database's error, the write's, or the rename's.
    bool written = result == BackupWriter::Ok;
    QString reason = written ? QString() : writer.errorText();
    if (written && (!file.flush() || file.error() != QFileDevice::NoError)) {
        written = false;
        reason = file.errorString();
    }
    file.close();
    if (written)
        written = Paths::commitReplacement(fd, tempName, name, &reason);
    else
        Paths::discardReplacement(fd, tempName);
    QApplication::restoreOverrideCursor();
    if (!written) {
        QApplication::beep();
        if (statusBar)
            statusBar->clearMessage();
        DialogSeam::warning(parent, caption, tr("Backup aborted, %1").arg(reason));
        return;
    }

    const QString command = settingsStore
        ? settingsStore->value(QStringLiteral("/Global/BackupCmd"), defaultBackupCommand(settingsStore)).toString()
        : defaultBackupCommand(nullptr);
    if (command.trimmed().isEmpty()) {
        // No command copies the file anywhere: the user is told where it is.
        DialogSeam::information(parent, caption, tr("Backup complete") + QLatin1Char('\n') + tr("The backup file is %1").arg(name));
        QApplication::beep();
        if (statusBar)
            statusBar->clearMessage();
        return;
    }
    // The setting is the program, optionally with arguments of its own (quoted where they
    // hold blanks); a setting that names an existing file as a whole (the default command in
    // an install folder such as "c:\Program Files (x86)\Orlenda") is the program itself. The
    // backup file is one more argument, kept whole.
    int limitSeconds = defaultBackupCommandLimitSeconds;
    if (settingsStore) {
        bool limitOk = false;
        const int configured =
            settingsStore->value(QStringLiteral("/Global/BackupCmdTimeout"), defaultBackupCommandLimitSeconds)
                .toInt(&limitOk);
        if (limitOk && configured > 0)
            limitSeconds = qMin(configured, 24 * 60 * 60);
    }
    const bool ok = OutsideProgram::run(command, {name}, limitSeconds * 1000);
    if (ok)
        DialogSeam::information(parent, caption, tr("Backup complete"));
    else
        DialogSeam::warning(parent, caption, tr("Backup created, but writing to media failed."));
    QApplication::beep();
    if (statusBar)
        statusBar->clearMessage();
}

void Utility::transferPatient()
{
    const Relocation box{this, tr("Transfer Patient"), pendingTransferPet};
    if (box.firstClick(selectedPet(this), tr("You must first select the patient you are going to transfer"),
                       tr("Now select the new client for the patient\nthen click Transfer Patient again"),
                       tr("Transfer Patient: pending")))
        return;
    const int pet = pendingTransferPet;
    const int account = getAccountNumber();
    if (account == -1) {
        box.tell(QMessageBox::Warning, tr("You have not selected a valid new client. Try again."));
        box.clearStatus();
        return;
    }
    if (!box.confirmed(tr("<font color=\"red\">Confirm that you will transfer patient number %1\nto these new "
                          "clients ?</font>")
                           .arg(pet)))
        return;
    transact([pet, account](DbWork& work) { return RecordMerge::transferPatient(work, pet, account); });
    box.end();
}

void Utility::mergeClients()
{
    const Relocation box{this, tr("Merge Clients"), pendingMergeAccount};
    if (box.firstClick(getAccountNumber(), tr("You must first select the old client you are going to merge from"),
                       tr("Now select the new client\nthen click Merge Clients again"), tr("Merge Clients: pending")))
        return;
    const int from = pendingMergeAccount;
    const int to = getAccountNumber();
    if (to == -1 || to == from) {
        // "Ok" keeps the merge pending (and its status text); "Cancel" ends it.
        if (DialogSeam::message(QMessageBox::Warning, box.parent(), box.title,
                                tr("You have not selected a valid new client. Try again."), {tr("Ok"), tr("Cancel")},
                                0, 1)
            != 0) {
            box.tell(QMessageBox::Information, tr("Operation cancelled"));
            box.end();
        }
        return;
    }
    if (!box.confirmed(
            tr("<font color=\"red\">Confirm that you will merge Account number %1\nto these new clients ?</font>")
                .arg(from)))
        return;
    transact([from, to](DbWork& work) { return RecordMerge::mergeClients(work, from, to); });
    box.end();
}

void Utility::mergePatients()
{
    const Relocation box{this, tr("Merge Patients"), pendingMergePet};
    if (box.firstClick(selectedPet(this), tr("You must first select the old patient you are going to merge from"),
                       tr("Now select the new patient\nthen click Merge Patients again"), tr("Merge Patients: pending")))
        return;
    const int from = pendingMergePet;
    const int to = selectedPet(this);
    if (to == -1 || to == from) {
        box.tell(QMessageBox::Warning, tr("You have not selected a valid new patient.\nTry again."));
        box.clearStatus();
        return;
    }
    const QString text = tr("<center><font color=\"red\">Please confirm that you will merge<br><b>%1</b> (Pat. # "
                            "%2)<br>into<br><b>%3</b> (Pat. # %4)</font></center>")
                             .arg(petNameHtml(this, from), QString::number(from), petNameHtml(this, to),
                                  QString::number(to)); // in one pass: a "%2" in a name stays text
    if (!box.confirmed(text))
        return;
    transact([from, to](DbWork& work) { return RecordMerge::mergePatients(work, from, to); });
    box.end();
}
