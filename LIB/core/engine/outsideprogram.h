// Outside programs of the suite (attachment viewer, backup command, SMS sender, e-mail
// command, ...): started through QProcess with the program and an argument list, never through
// a shell, with no standard channels connected; data (file names, numbers, texts) only ever as
// arguments. Each is awaited (unless started detached) without processing events, up to a time limit where it may hang;
// a program that cannot start, crashes or is still running at the limit (it is then killed)
// has failed like one that exits with a status other than 0.
#ifndef OUTSIDEPROGRAM_H
#define OUTSIDEPROGRAM_H

#include <QString>
#include <QStringList>

class OutsideProgram
{
public:
    enum Outcome { Succeeded, ExitedWithError, NotStarted, Crashed, TimedOut };

    struct Result {
        Outcome outcome = NotStarted;
        int exitCode = -1;
        bool ok() const { return outcome == Succeeded; }
    };

    // Runs the program with these arguments; workingFolder empty: the station's current folder;
    // limitMs -1: no limit.
    static Result run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      int limitMs);

    // The program and its own arguments from a command setting. A setting that names an
    // existing file as a whole (a program in "c:\Program Files (x86)\...") is the program
    // itself; any other is read as a program followed by arguments, quoted where they hold
    // blanks.
    static QStringList commandLine(const QString& command);
    // Runs the command setting with the arguments appended. True when it started and ended
    // normally with exit status 0 within limitMs (-1: no limit).
    static bool run(const QString& command, const QStringList& arguments, int limitMs);

    // Starts the command setting with the arguments appended and returns at once, without
    // waiting for it or watching it (a viewer the user keeps open). True when it started.
    static bool startDetached(const QString& command, const QStringList& arguments);

    // The limit of the messaging waits (milliseconds): 60 seconds unless a test shortened it.
    static int timeLimit();
    static void setTimeLimit(int msecs); // 0 or less restores the default
    static constexpr int defaultTimeLimit = 60000;
};

#endif
