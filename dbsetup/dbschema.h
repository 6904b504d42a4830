// The database schema of the suite: the statement scripts of the three SQL dialects, the
// initial rows of a new database, and creating both on an open connection.
#ifndef DBSCHEMA_H
#define DBSCHEMA_H

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class QSqlError;

namespace DbSchema {

enum Dialect { MySql, Sqlite, Postgres };

// The script a settings driver name runs: "QMYSQL3" the MySQL script, "QSQLITE"/"QSQLITE3"
// the SQLite script, "QPSQL7", "QODBC3" and anything else the PostgreSQL script.
Dialect dialectOf(const QString& settingsDriver);

// The ordered statements of a dialect's script (PostgreSQL: with its BEGIN and COMMIT).
QStringList script(Dialect dialect);

// The secondary indexes the suite adds to a dialect's script (schemaindexes.cpp), and their
// CREATE INDEX statements; build() runs them after the tables (the Indexes part).
struct Index {
    QString name;
    QString table;
    QString columns; // as the dialect's CREATE INDEX takes them
};
QList<Index> indexes(Dialect dialect);
QString indexStatement(const Index& index); // its CREATE INDEX statement
QStringList indexStatements(Dialect dialect);

// The CREATE TABLE of the commit tokens (LIB/db/engine/committoken.h) in the dialect: part of the
// tables of a build, after the script and the ledger's summary; no part of a backup.
QString commitTokenStatement(Dialect dialect);

// The 38 tables of the schema, in the order of the MySQL script.
QStringList tableNames();
// The schema's spelling of a table name given in any case; empty when it is not a schema table.
QString schemaName(const QString& anyCase);
// A table's generated key: its column and its PostgreSQL sequence.
struct GeneratedKey {
    QString table;
    QString column;
    QString sequence;
};
// The 21 generated keys.
QList<GeneratedKey> generatedKeys();
// The width of Operators.id, which holds the hash of an operator's login code.
int operatorIdWidth();

// One statement with its bound values (positional "?" placeholders).
struct Statement {
    QString sql;
    QVariantList values;
};

// The initial rows of a new database, in order: the cash-sale client (account 1), its
// "Merchandise" patient (pet 1), the administrator "admin" (only when codeHash is not empty: its
// id is the hash of the first operator's login code), and the practice details. The cash client
// and its patient are written with their numbers, since sales and the stations name them; a
// server that hands out keys in steps (a Galera cluster's auto_increment_increment) would give
// other numbers. On PostgreSQL sequenceStatements() follow them.
QList<Statement> initialRows(const QString& codeHash);
// The demonstration practice (after the initial rows; demopractice.h).
QList<Statement> demoRows();

// The rights of the stations' database account (the application's account of the installer)
// on a server database, as the administrator grants them: reading and writing the rows of every
// table (the grant names no table, so a table a later version adds gets them too), and on MySQL
// the right to set back the counters of the patient queues (SchemaTables::queueTables(), the
// daily cash-up's ALTER TABLE ... AUTO_INCREMENT); no right to make, change or drop a table, a
// trigger or the database, and no GRANT OPTION. The ledger summary's triggers run with their
// maker's rights (MySQL) or write AccountSummary, a table like the others (PostgreSQL).
// MySQL: `account` is the quoted 'user'@'host', the statements run on any connection of the
// administrator. PostgreSQL: `account` is the role's name, the statements run on a connection
// of the administrator to the database itself (the administrator owns the database, its tables
// and sequences; tables and sequences the administrator makes there later get the same rights).
// Empty for SQLite, which has no accounts.
QStringList stationGrants(Dialect dialect, const QString& database, const QString& account);

// Runs one statement. On failure returns false and sets *error (never carries bound values).
bool run(QSqlDatabase& db, const Statement& statement, QString* error = nullptr);

// The statements that set each PostgreSQL sequence past the highest key of its table, after
// rows were written with their numbers (initial rows, a restore, a load); empty for the other
// dialects, whose generated keys follow the stored numbers by themselves.
QList<Statement> sequenceStatements(Dialect dialect);

// The one way a database of the suite is made: the installer (command line and wizard), the
// tests and the benchmarks all end here, so every database holds the same tables, indexes and
// numbered initial rows.
enum Part {
    Tables = 0x1,      // the dialect's script (PostgreSQL: its sequences and three indexes too), the
                       // ledger's summary and the commit tokens' table
    Indexes = 0x2,     // the secondary indexes of schemaindexes.cpp
    InitialRows = 0x4, // the cash client 1, its patient 1, the administrator, the practice details
    DemoRows = 0x8,    // a few demonstration clients, patients and items (after the initial rows),
                       // their stock stored by the opening stock receipts after the commit
};
struct Build {
    int parts = Tables | Indexes | InitialRows;
    QString codeHash; // the administrator row is written only when given
    // With the tables, the ledger's per-account summary and its triggers (build() leaves them out
    // on a node that keeps none, see LedgerSummary::keptOn).
    bool ledgerSummary = true;
    // Before each statement, its place (from 0) and the count; and once more at the end
    // (count, count).
    std::function<void(int value, int total)> onProgress;
    // A failed statement. Without it the build stops at the first failure (a transaction where
    // the dialect takes DDL in one is rolled back). With it the failure is handed over (the
    // installer reports each) and the build goes on with the next statement.
    std::function<void(const QSqlError& error, const QString& statement)> onFailure;
};
// The ordered statements of a build (no BEGIN or COMMIT: build() brackets them).
QList<Statement> statements(Dialect dialect, const Build& build);
// Runs the statements of a build on an open database. False with *error at the first failed
// statement when build.onFailure is not set; with it, false when any statement failed.
bool build(QSqlDatabase& db, const QString& settingsDriver, const Build& build, QString* error);

// Creates every table and index and the initial rows on an already-open, empty database
// (build() with the tables, indexes and initial rows). settingsDriver is the suite's driver
// name ("QSQLITE", "QMYSQL3", "QPSQL7"). The administrator row is written only when codeHash is
// given. Runs in one transaction where the dialect allows DDL in one. Returns false and sets
// *error at the first failed statement.
bool create(QSqlDatabase& db, const QString& settingsDriver, QString* error);
// The tables and indexes alone, without rows (a database that a backup will fill).
bool createTables(QSqlDatabase& db, const QString& settingsDriver, QString* error);
bool create(QSqlDatabase& db, const QString& settingsDriver, QString* error, const QString& codeHash,
            bool demo = false);

// The secondary indexes of indexes(dialect) that the open database lacks, by name (empty: all
// there). *error is set when the database's indexes could not be listed.
QStringList missingIndexes(QSqlDatabase& db, const QString& settingsDriver, QString* error = nullptr);

// A load of many rows within the caller's open transaction (the restore). Keeping every
// secondary index row by row takes most of a large load's time; an index built from the loaded
// rows at once takes a fraction of it. Where the dialect takes DDL in a transaction (SQLite,
// PostgreSQL), begin() drops the secondary indexes of indexes(dialect) that the database has,
// and finish() makes them again with the rows in, before the caller commits, by the statements
// the build makes them with: a load stopped anywhere is rolled back with the indexes as they
// were. MySQL, whose DDL commits, keeps its indexes through the load. Every statement passes
// Db::statementHook.
class IndexLoad
{
public:
    IndexLoad(QSqlDatabase db, Dialect dialect);
    // In the transaction, before the rows. Indexes that cannot all be dropped (PostgreSQL: a
    // table of another owner) all stay and the load keeps them; false with *error only when the
    // transaction itself failed.
    bool begin(QString* error);
    // In the transaction, after the rows: the indexes set aside made again; false with *error
    // when one could not be made (the caller rolls back).
    bool finish(QString* error);
    // The indexes begin() dropped, by name.
    QStringList setAside() const { return m_setAside; }

private:
    QSqlDatabase m_db;
    Dialect m_dialect;
    QStringList m_setAside;
};

// Upgrading an existing database to the schema of this version: an ordered list of steps, each
// idempotent (it looks at what the database has and adds only what is missing, never touching
// a stored row; the derived ledger summary is rebuilt when it differs from the ledger), so an
// upgrade may run any number of times, also right after a run that was stopped (MariaDB may
// still be running that run's last statement: what it added is taken as there). Every statement
// passes Db::statementHook. A later change of the schema adds its step at the end of
// upgradeSteps() (dbschema.cpp).
struct UpgradeStep {
    QString name; // what the step brings, for reports ("indexes")
    // Brings the database up to the step: one line per change made into *done; false with
    // *error on failure.
    std::function<bool(QSqlDatabase& db, Dialect dialect, QStringList* done, QString* error)> run;
};
QList<UpgradeStep> upgradeSteps();
struct UpgradeResult {
    bool ok = false;
    QStringList done; // what was added, one line each; empty when nothing was missing
    QString error;
};
// Runs every step in order on the open database of the suite (its tables must be there).
// SQLite and PostgreSQL run the whole upgrade in one transaction: on failure nothing stays and
// done is empty. MySQL commits each statement by itself: done then lists what stayed.
UpgradeResult upgrade(QSqlDatabase& db, const QString& settingsDriver);

} // namespace DbSchema

#endif
