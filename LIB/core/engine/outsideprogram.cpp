/*
 * Runs other programs through QProcess in two ways: awaited, with the outcome sorted into a
 * Result, or detached and left alone. A command setting first goes through commandLine(), whose
 * first item becomes the program and whose remaining items precede the caller's arguments. The
 * awaited form blocks the calling thread.
 */
#include "outsideprogram.h"

#include <QFileInfo>
#include <QProcess>

namespace {
int limit = OutsideProgram::defaultTimeLimit;
}

int OutsideProgram::timeLimit()
{
    return limit;
}

void OutsideProgram::setTimeLimit(int msecs)
{
    limit = msecs > 0 ? msecs : defaultTimeLimit;
}

QStringList OutsideProgram::commandLine(const QString& command)
{
    // The whole-file test comes first because splitting would break a path with blanks: an
    // existing "/opt/my viewer" stays one item, otherwise it becomes "/opt/my" and "viewer".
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
    return run(program, line + arguments, QString(), limitMs).ok();
}

bool OutsideProgram::startDetached(const QString& command, const QStringList& arguments)
{
    QStringList line = commandLine(command);
    if (line.isEmpty() || line.first().trimmed().isEmpty())
        return false;
    QProcess process;
    process.setProgram(line.takeFirst());
    process.setArguments(line + arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

OutsideProgram::Result OutsideProgram::run(const QString& program, const QStringList& arguments,
                                           const QString& workingFolder, int limitMs)
{
    Result result;
    if (program.trimmed().isEmpty())
        return result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // Nothing is written to the program and nothing read from it; a program that writes much
    // must not block on a full pipe.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Starting has its own wait: 30 seconds when limitMs is -1, otherwise at least 10, so a limit
    // of 2000 still allows 10000. The run limit is counted afresh after that.
    process.start();
    // A program that cannot start says so at once; a slow start is not a hang.
    if (!process.waitForStarted(limitMs < 0 ? 30000 : qMax(limitMs, 10000)))
        return result;
    if (!process.waitForFinished(limitMs)) {
        // The kill takes effect asynchronously, so the process gets up to 5 seconds to end before
        // the QProcess is destroyed.
        process.kill();
        process.waitForFinished(5000);
        result.outcome = TimedOut;
        return result;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        result.outcome = Crashed;
        return result;
    }
    // An exit code means something only after a normal exit; the earlier returns leave it at -1.
    result.exitCode = process.exitCode();
    result.outcome = result.exitCode == 0 ? Succeeded : ExitedWithError;
    return result;
}
