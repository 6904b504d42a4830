// Reaching the database: driver names, the default connection, dialect tests and the MySQL
// functions registered on SQLite connections.
//
// The settings keep the suite's driver names ("QMYSQL3", "QSQLITE", "QSQLITE3", "QPSQL7",
// "QODBC3", "QIBASE"); every dialect test compares those names. qtDriver() maps them to the
// Qt 6 plugins when a connection is added.
#ifndef DATABASE_H
#define DATABASE_H

#include <QSqlDatabase>
#include <QString>

class QSettings;

namespace Db {
// "QMYSQL3" -> "QMYSQL", "QSQLITE3" -> "QSQLITE", "QPSQL7" -> "QPSQL", "QODBC3" -> "QODBC",
// "QIBASE" stays; a name that is already a Qt 6 plugin name is returned unchanged.
QString qtDriver(const QString& settingsDriver);
// The suite's driver name for a Qt 6 plugin name ("QMYSQL" -> "QMYSQL3" ...).
QString settingsDriver(const QString& qtDriverName);

bool isMySql(const QString& settingsDriver);    // "QMYSQL3" (or "QMYSQL")
bool isSqlite(const QString& settingsDriver);   // "QSQLITE", "QSQLITE3"
bool isPostgres(const QString& settingsDriver); // "QPSQL7" (or "QPSQL")
// The driver setting of the running program ("/Global/DBDriver", default "QMYSQL3").
QString currentDriver(QSettings* store = nullptr);
// The suite's driver name of an open connection.
QString driverOf(const QSqlDatabase& db);

// Connection parameters as the settings hold them.
struct ConnectionSettings {
    QString driver = QStringLiteral("QMYSQL3");
    QString host = QStringLiteral("localhost");
    QString database = QStringLiteral("Clinova");
    QString user = QStringLiteral("Clinova");
    QString password;
    int port = -1; // -1: the driver's default
};
ConnectionSettings readSettings(QSettings* store);
void writeSettings(QSettings* store, const ConnectionSettings& connection);

// Adds (or replaces) the connection of the given name with these parameters and opens it.
// MySQL connections get the options "CLIENT_SSL;CLIENT_IGNORE_SPACE"; MySQL and PostgreSQL
// connections a connect timeout of the reconnect window (Db::reconnectWindowMs, 8 s), so that
// a server host that is down holds the station no longer; SQLite connections get the MySQL
// functions and the set-up of setUpSqlite().
// On failure returns false and sets *error to a text without the password.
bool open(const ConnectionSettings& connection, QString* error,
          const QString& connectionName = QLatin1String(QSqlDatabase::defaultConnection));
// The default connection from the settings (start-up step 7 of the programs).
bool openDefault(QSettings* store, QString* error);
// Opens the default connection again (after a lost connection).
bool reopenDefault();

// Registers NOW, CURDATE, CURTIME, DATEDIFF, DATE_FORMAT, CONCAT, CONCAT_WS, YEAR, MONTH, DAY,
// DAYOFMONTH, WEEK, LEFT and RIGHT (as LEFTSTR and RIGHTSTR, see forDriver()), REGEXP_REPLACE, FLOOR, CEILING, IF, LAST_INSERT_ID on an open
// SQLite connection. Returns false when the connection is not SQLite.
bool registerSqliteFunctions(const QSqlDatabase& db);

// The statement text for the driver. SQLite cannot parse LEFT( and RIGHT( (they are join
// words there), so outside quoted text they become LEFTSTR( and RIGHTSTR(. Statements that use
// those two functions pass through here; every other MySQL function needs nothing.
QString forDriver(const QString& statement, const QString& settingsDriver);
QString forDriver(const QString& statement); // for the current driver setting

// The connection set-up of a SQLite file shared by stations: WAL journal, synchronous FULL,
// the suite's busy handler and checkpoints (sqlitebusy.h). Db::open and reopenDefault call it;
// false when a pragma failed.
bool setUpSqlite(const QSqlDatabase& db);
// How long a write waits for another station's lock, in all (SqliteBusy::limitMs).
int sqliteBusyTimeoutMs();

// Sets the session's string mode that Utility::escapeSQL relies on: MySQL without
// NO_BACKSLASH_ESCAPES, PostgreSQL with standard_conforming_strings on (nothing for other
// drivers). Db::open and reopenDefault call it right after the connection opened. On failure
// closes the connection, sets *error and returns false.
bool fixStringModes(QSqlDatabase& db, const QString& settingsDriver, QString* error = nullptr);

// The statement that reads the id of the row just inserted, by driver.
QString lastIdStatement(const QString& settingsDriver, const QString& sequence = QString());
}

#endif
