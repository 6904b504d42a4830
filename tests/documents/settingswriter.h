// Runs the settingswriter program: another process writes the pairs into the settings store
// (the isolated one of the test, whose folders the child inherits). True when it wrote them.
#ifndef SETTINGSWRITER_H
#define SETTINGSWRITER_H

#include <QProcess>
#include <QStringList>

inline bool writeFromAnotherProgram(const QStringList& pairs)
{
    QProcess writer;
    writer.start(QStringLiteral(SETTINGS_WRITER), pairs);
    if (!writer.waitForFinished(20000))
        return false;
    return writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}

#endif
