// A station that outlives its server: the connection is opened again when the server went
// away (restarted, a cluster node that died, a connection dropped after standing idle past the
// server's wait_timeout, every morning, or killed by an administrator), and the work runs again
// on the new connection. Every statement of the suite goes through this layer, with one binder
// and one retry policy:
//
//   - Db::transact (dbtransaction.h) runs the whole transaction again after a lost connection:
//     the server rolled the broken one back, so nothing of it stays. When the COMMIT itself lost
//     its answer, the transaction's own token (committoken.h) tells whether it was stored: found,
//     the work is done; not found, the body runs once more.
//   - Db::select runs a statement outside a transaction. A read (SELECT, SHOW, SET, PRAGMA ...)
//     runs once more on the connection opened again; a write (INSERT, UPDATE, DELETE, REPLACE)
//     runs as a transaction of its own through Db::transact, so that its outcome is never a
//     guess either; any other statement (a CREATE, a DROP) is not run again.
//   - DbWork (dbtransaction.h) used outside a transaction does the same for each statement.
//   - A deadlock, a lock wait timeout, a Galera certification conflict and a busy SQLite file
//     are retried after a pause, the whole transaction for Db::transact (retryTries(),
//     retryPauseMs()).
// The user hears of a lost connection only when the server stays unreachable for the reconnect
// window (8 s): the drivers' connect timeouts are set so that a host that is down holds a
// station no longer than that.
//
// On a MariaDB Galera cluster two stations on two nodes that change the same row at once do
// not wait for each other: one of them loses at certification and is told 1213 ("deadlock").
// Those conflicts get more tries with a growing pause (Db::isClusterConflict).
#ifndef DBRECONNECT_H
#define DBRECONNECT_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

struct TxResult;

namespace Db {
// True for the errors that say the connection to the server is gone or unusable: MariaDB
// "server has gone away" (2006), "Lost connection" (2013, 2055), cannot connect (2002, 2003),
// connection killed (1927), shutdown in progress (1053), a Galera node that is not ready
// (1047); PostgreSQL connection exceptions (class 08), administrator or crash shutdown
// (57P01 to 57P03) and libpq's "server closed the connection unexpectedly", "no connection to
// the server" and their kin; a connection error of the MariaDB and PostgreSQL drivers (the
// connection could not be opened), and a connection that is not open.
bool isConnectionLost(const QSqlError& error, const QString& settingsDriver);
// Opens the connection once again with its own parameters, as Db::open set it up (string
// modes, SQLite functions and pragmas, the connect timeout). False when the server could not
// be reached.
bool reopen(QSqlDatabase& db);
// Db::reopen, tried again with growing pauses while the server stays unreachable, for at most
// Db::reconnectWindowMs() in all (each try's connect timeout is what is left of the window).
// False when it never answered.
bool reconnect(QSqlDatabase& db);
int reconnectWindowMs();
// Tests shorten the window; 0 restores the default (8 s: a server restart, a Galera node
// evicted from its cluster).
void setReconnectWindowMs(int ms);
// The driver's connect options for a connection of that driver with the given connect timeout
// in whole seconds (at least 2, libpq's least): options, as set, with the MariaDB or PostgreSQL
// timeout option put in or replaced. Other drivers' options are returned as they are.
QString withConnectTimeout(const QString& options, const QString& settingsDriver, int seconds);

// True for a MariaDB 1213 that came from a Galera cluster (a certification conflict with a
// write on another node): its text names wsrep or certification, or the connection runs with
// wsrep on (asked once per connection and remembered).
bool isClusterConflict(const QSqlError& error, const QSqlDatabase& db);

// ---- the one retry policy ----

// What a failed statement or transaction met.
enum class Failure {
    None,            // no error
    Lost,            // the connection is gone (isConnectionLost, or not open)
    Conflict,        // a deadlock or lock wait timeout (MariaDB 1213, 1205; PostgreSQL 40001, 40P01)
    ClusterConflict, // a Galera certification conflict (isClusterConflict)
    Busy,            // a SQLite file busy or locked (another station holds its write lock)
    Other            // anything else: not cured by a second try
};
Failure classify(const QSqlError& error, const QSqlDatabase& db);
// How often a failure of that kind is tried in all (the first run included): 6 for a
// conflict, 30 for a cluster conflict, 4 runs of a transaction or read over lost connections
// (each after a reconnection), 1 for the rest. A busy SQLite file is tried until its wait limit
// (sqlitebusy.h) instead.
int retryTries(Failure failure);
// The pause before try `attempt` + 1 after a failure of that kind: short, growing and
// jittered, so that two stations that met do not meet again at the same moment.
int retryPauseMs(Failure failure, int attempt);
// Kept for the callers that ask by name.
int clusterConflictTries();
int clusterConflictPauseMs(int attempt);

// ---- the one binder ----

// Binds values to a prepared query in order ("?" placeholders), the same way for every helper:
// a null QString is an empty text (NOT NULL text columns take it, and a comparison with ''
// finds the empty texts); SQL NULL is an invalid QVariant(). On PostgreSQL, whose text cannot
// hold NUL (its driver would cut the statement there), a text is bound without its NUL
// characters.
void bindValues(QSqlQuery& query, const QVariantList& values, const QString& settingsDriver);

// ---- statements outside a transaction ----

// Prepares sql on db, binds the values (bindValues) and runs it, as the head of this file says:
// a read runs once more after a lost connection, a write runs as a transaction of its own, and
// conflicts are retried. Returns whether it ran; the query then holds the rows (or the error:
// also the error of the write's transaction when its begin or commit failed). Inside a
// transaction of this layer it runs once: the transaction handles what failed.
bool select(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList(),
            QSqlDatabase db = QSqlDatabase::database());
// The same for a query already prepared and bound by the caller: its statement and bound values
// are taken over (bound again through bindValues).
bool exec(QSqlQuery& query, QSqlDatabase db = QSqlDatabase::database());
// What both run (and DbWork outside a transaction): *tx, when given, gets the outcome of a
// write's own transaction (its refusal text, as a busy SQLite file's), *rowsAffected the rows
// the write changed, counted before its commit.
bool runOutside(QSqlQuery& query, QSqlDatabase db, const QString& sql, const QVariantList& values,
                TxResult* tx = nullptr, int* rowsAffected = nullptr);

// Counts of what happened in this process (tests and benchmarks report them).
struct RetryCounts {
    int reconnects = 0;       // connections opened again
    int rerunsAfterLoss = 0;  // transactions and reads run again on the new connection
    int clusterConflicts = 0; // Galera certification conflicts retried
    int commitsLookedUp = 0;  // COMMITs whose answer was lost, their outcome looked up by token
};
RetryCounts retryCounts();
void countReconnect();
void countRerun();
void countClusterConflict();
void countCommitLookedUp();
}

#endif
