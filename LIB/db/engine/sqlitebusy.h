// Stations that share one SQLite file: how they take turns at its one write lock, and how its
// write-ahead log is kept small.
//
//   - A station that finds the lock held waits for it in its busy handler, trying again about
//     every millisecond, never in growing pauses: with SQLite's own handler a station that had
//     waited long slept up to 100 ms between tries while stations that came later tried every
//     few milliseconds and took the lock first, again and again (one station of eight stored a
//     quarter of what the others stored).
//   - A write waits limitMs() (10 s) for the lock in all, over every try of its transaction
//     (Db::transact sets the deadline, Deadline), never the limit once per try. When the
//     lock stays held that long the write ends with one message that names the station holding
//     it (busyMessage()), never the driver's text: each station notes beside the file who it is
//     when it takes the lock ("<file>-writer", holding()) and clears it when it lets go.
//   - The log: SQLite copies the log into the file (a checkpoint) and starts it from the
//     beginning only when no reader is still reading from it. With eight stations some read at
//     every moment, and a report that reads for seconds holds the log whole: it grew to 20 MB in
//     a quarter of an hour of eight busy stations.
//     After a commit that leaves the log above checkpointPages() the station copies the log into
//     the file while the others go on writing and, when all of it is copied, starts it afresh
//     (truncated), waiting at most restartWaitMs() for the readers still reading from it; else
//     a later commit tries again. So the log's upkeep holds the others off for milliseconds only,
//     and the log stays near that mark, above it only while a long read lasts (a report reading
//     for seconds).
#ifndef SQLITEBUSY_H
#define SQLITEBUSY_H

#include <QSqlDatabase>
#include <QString>

namespace SqliteBusy {
// Installs the suite's busy handler and log hook on an open SQLite connection (Db::setUpSqlite).
void install(const QSqlDatabase& db);
// How long a write waits for the lock in all (10 s: a merge or a start-up clean-up on a large
// file holds it for seconds); tests shorten it, 0 restores it.
int limitMs();
void setLimitMs(int ms);

// The limit of one write transaction (or one statement outside a transaction) over all its
// tries, from its first try to its end (set by Db::transact and Db::select). Without one, each
// statement waits limitMs() by itself. Nested scopes share the outermost one's deadline.
class Deadline
{
public:
    explicit Deadline(const QSqlDatabase& db);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    bool passed() const;

private:
    void* m_state = nullptr;
    bool m_owner = false;
};

// This station takes the write lock (its BEGIN IMMEDIATE succeeded) or lets go of it (commit or
// rollback): the note beside the file.
void holding(const QSqlDatabase& db);
void released(const QSqlDatabase& db);
// How the notes name this station: the program (the application's name), the operator logged
// on (set by the log-on), the process. setOperator("") before the log-on.
void setOperator(const QString& login);
// The station that holds the lock as its note names it ("reception, operator admin, process
// 4242, since 10:31:04"); empty when there is no note, or the process it names is gone.
QString holder(const QSqlDatabase& db);
// The message of a write that waited limitMs() for a lock that stayed held.
QString busyMessage(const QSqlDatabase& db);
// The statements of this connection that are still reading (stepped, not yet at their end nor
// reset). Such a read keeps an old view of the file, and SQLite refuses the write lock to its
// connection at once, without waiting, while another station has written since.
QStringList openReads(const QSqlDatabase& db);

// The log's checkpoint mark in pages (1000 pages: about 4 MB) and the longest the checkpoint that
// starts the log afresh waits for the lock and the readers (10 ms).
int checkpointPages();
int restartWaitMs();
// The log's size in bytes now (0 without a log).
qint64 walBytes(const QSqlDatabase& db);

// What this process saw (tests and the soak report them): the longest time it held the write
// lock (from its BEGIN IMMEDIATE to its commit or rollback), the longest checkpoint, and how many
// checkpoints started the log afresh or could only copy it.
struct Stats {
    qint64 longestHoldMs = 0;
    qint64 longestCheckpointMs = 0;
    int restarts = 0;
    int passives = 0;
};
Stats stats();
} // namespace SqliteBusy

#endif
