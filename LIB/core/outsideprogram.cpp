/*
 * Splits a command setting into program and arguments, runs it and waits, reducing the outcome to
 * true or false.
 */
#include "outsideprogram.h"

#include <QFileInfo>
#include <QProcess>

QStringList OutsideProgram::commandLine(const QString& command)
{
    // Tested before splitting, because splitCommand() would cut "/opt/my tool/run" at the blank.
    if (QFileInfo(command.trimmed()).isFile())
        return {command.trimmed()};
    return QProcess::splitCommand(command);
}

bool OutsideProgram::run(const QString& command, const QStringList& arguments, int limitMs)
{
    QStringList line = commandLine(command);
    if (line.isEmpty())
        return false;
    const QString program = line.takeFirst();
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, line + arguments);
    bool ok = false;
    if (process.waitForStarted() && process.waitForFinished(limitMs))
        ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Reached when the limit ran out, with ok still false; the process is killed and waited for
    // before the QProcess object is destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return ok;
}
