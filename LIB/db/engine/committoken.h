// The commit token: every write transaction of the suite writes a row of its own into the table
// CommitToken, in the same transaction, as its first statement. When the answer to a COMMIT is
// lost (the connection broke after the COMMIT had left: a node that died, a restart, a network
// that dropped), Db::transact opens the connection again and looks for the token: there, the
// work was stored and the station goes on; not there, the server rolled it back and the body
// runs once more, beginning with the same token, so that a transaction the server is still
// finishing is waited for (its key is locked) and the work is never stored twice.
//
// The table is made by the installer with the schema (DbSchema, all three dialects) and added
// to an older database by "dbsetup --upgrade":
//   Token CHAR(32) NOT NULL PRIMARY KEY  the token: 32 hexadecimal digits at random
//   Made BIGINT NOT NULL                 the database's own clock at the write, in seconds
// A token matters only for the seconds between a lost answer and its lookup, so the table
// keeps a day of them: a station deletes the older ones before its first write transaction and
// then before every 500th (prune(), outside any transaction, by the database's clock, so
// stations whose clocks differ agree). The table is no part of a backup (it is not one of SchemaTables::names()), and
// a restore leaves it as it is.
//
// A database without the table (made by hand, or by an older version and not yet upgraded)
// still works: its transactions carry no token, and a COMMIT whose answer was lost is then
// reported as it came (qWarning says so once per connection).
#ifndef COMMITTOKEN_H
#define COMMITTOKEN_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace CommitToken {
QString table(); // "CommitToken"
// A new token.
QString make();
// The token's insert ("?" the token) and its lookup ("?" the token; a row when it is there).
QString insertStatement(const QString& settingsDriver);
QString lookupStatement();
// True for the error of an insert whose key is there already (MariaDB 1062, PostgreSQL 23505,
// SQLite's constraint failure): the token's own transaction was stored.
bool isDuplicate(const QSqlError& error, const QString& settingsDriver);
// Whether the database of this connection has the table: asked once per connection (by its
// name, driver, host, port and database) and remembered.
bool available(const QSqlDatabase& db);
// Forgets what was asked, for one connection (opened again) or all of them (the schema was made
// or upgraded).
void forget(const QSqlDatabase& db);
void forgetAll();
// Looks the token up on db, outside a transaction (after the connection was opened again).
// *ok false when the lookup itself failed.
bool stored(QSqlDatabase& db, const QString& token, bool* ok);
// Before a write transaction on db (outside any): the first and then every 500th of this
// connection prunes first, so that nothing runs on the connection after a commit (a SQLite
// connection's count of changed rows is then still the work's own).
void beforeWrite(QSqlDatabase& db);
// After a commit on db: counted for beforeWrite().
void committed(QSqlDatabase& db);
// Deletes the tokens older than keepSeconds by the database's clock; the count deleted, -1
// when the statement failed.
int prune(QSqlDatabase& db, int keepSeconds = 86400);
} // namespace CommitToken

#endif
