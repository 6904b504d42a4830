// Outside programs of the suite (attachment viewer, backup command, ...): started through
// QProcess with the program and an argument list, never through a shell, without input or
// output channels; data (file names, numbers, texts) only ever as arguments.
#ifndef OUTSIDEPROGRAM_H
#define OUTSIDEPROGRAM_H

#include <QString>
#include <QStringList>

class OutsideProgram
{
public:
    // The program and its own arguments from a command setting. A setting that names an
    // existing file as a whole (a program in "c:\Program Files (x86)\...") is the program
    // itself; any other is read as a program followed by arguments, quoted where they hold
    // blanks.
    static QStringList commandLine(const QString& command);
    // Runs the command setting with the arguments appended, and waits (without processing
    // events) until it ends, or at most limitMs (-1: no limit); a program still running then
    // is stopped. True when it started and ended normally with exit status 0.
    static bool run(const QString& command, const QStringList& arguments, int limitMs);
};

#endif
