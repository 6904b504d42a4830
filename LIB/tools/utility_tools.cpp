// Utility: the tools panel's maintenance operations.
#include "utility.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QStatusBar>

#include "backupwriter.h"
#include "database.h"
#include "dialogseam.h"
#include "outsideprogram.h"
#include "paths.h"

namespace {
// The backup command copies the file to media; it may take long but not for ever. The limit
// is "/Global/BackupCmdTimeout" in seconds (default one hour); a command still running then
// is stopped and counts as failed.
constexpr int defaultBackupCommandLimitSeconds = 60 * 60;

QString defaultBackupCommand(QSettings* store)
{
#ifdef Q_OS_WIN
    return Paths::join(Paths::installDir(store), QStringLiteral("backup.bat"));
#else
    return Paths::join(Paths::installDir(store), QStringLiteral("backup.sh"));
#endif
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
        DialogSeam::information(parent, caption, tr("Backup complete"));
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
