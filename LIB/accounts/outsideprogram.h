// Runs one outside program (the SMS sender, the e-mail command) and waits for it: started
// directly with an argument list (each value one argument, no command interpreter), no
// standard channels connected, awaited without processing events but never longer than a
// time limit. A program that cannot start, crashes or is still running at the limit (it is
// then killed) has failed like one that exits with a status other than 0.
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

    // workingFolder empty: the station's current folder.
    static Result run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      int limitMs);

    // The limit of every wait (milliseconds): 60 seconds unless a test shortened it.
    static int timeLimit();
    static void setTimeLimit(int msecs); // 0 or less restores the default
    static constexpr int defaultTimeLimit = 60000;
};

#endif
