// A station that outlives its server: the connection is opened again when the server went
// away (restarted, or it dropped the connection after standing idle past its wait_timeout,
// every morning), and the work runs again on the new connection.
//
//   - Db::transact (dbtransaction.h) runs the whole transaction again after a lost connection:
//     the server rolled the broken one back, so nothing of it stays. Only when the COMMIT
//     itself lost its answer is the work not run again (the server may have stored it; a
//     second run would store it twice): that failure is reported as it came.
//   - Db::select runs a read outside a transaction; after a lost connection it opens the
//     connection again and runs the read once more.
//   - Utility::showDBError opens the default connection again after any lost connection.
// The user hears of it only when the server stays unreachable (Db::reconnect gave up).
//
// On a MariaDB Galera cluster two stations on two nodes that change the same row at once do
// not wait for each other: one of them loses at certification and is told 1213 ("deadlock").
// Db::transact gives those conflicts more tries with a growing pause (Db::isClusterConflict).
#ifndef DBRECONNECT_H
#define DBRECONNECT_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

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
// modes, SQLite functions and pragmas). False when the server could not be reached.
bool reopen(QSqlDatabase& db);
// Db::reopen, tried again with growing pauses while the server stays unreachable, for at most
// Db::reconnectWindowMs() in all. False when it never answered.
bool reconnect(QSqlDatabase& db);
int reconnectWindowMs();
// Tests shorten the window; 0 restores the default (8 s: a server restart, a Galera node
// evicted from its cluster).
void setReconnectWindowMs(int ms);

// True for a MariaDB 1213 that came from a Galera cluster (a certification conflict with a
// write on another node): its text names wsrep or certification, or the connection runs with
// wsrep on (asked once per connection and remembered).
bool isClusterConflict(const QSqlError& error, const QSqlDatabase& db);
// The tries Db::transact gives a cluster conflict (default 30) and its pause before try n.
int clusterConflictTries();
int clusterConflictPauseMs(int attempt);

// A statement outside a transaction: prepares sql on db, binds the values in order and runs
// it; after a lost connection opens the connection again and, for a read (SELECT), runs it once
// more (a write whose answer was lost may have been stored: it fails as it came), and after a
// deadlock, lock timeout or cluster conflict (the statement was rolled back whole) runs it
// again after a pause, as Db::transact does. Returns whether it ran; the query then holds the
// rows (or the error).
bool select(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList(),
            QSqlDatabase db = QSqlDatabase::database());
// The same for a query already prepared and bound by the caller (its statement and bound
// values are taken over onto the new connection when it runs again).
bool exec(QSqlQuery& query, QSqlDatabase db = QSqlDatabase::database());

// Counts of what happened in this process (tests and benchmarks report them).
struct RetryCounts {
    int reconnects = 0;        // connections opened again
    int rerunsAfterLoss = 0;   // transactions and reads run again on the new connection
    int clusterConflicts = 0;  // Galera certification conflicts retried
};
RetryCounts retryCounts();
void countReconnect();
void countRerun();
void countClusterConflict();
}

#endif
