// The database schema of the suite: the statement scripts of the three SQL dialects, the
// initial rows of a new database, and creating both on an open connection.
#ifndef DBSCHEMA_H
#define DBSCHEMA_H

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace DbSchema {

enum Dialect { MySql, Sqlite, Postgres };

// The script a settings driver name runs: "QMYSQL3" the MySQL script, "QSQLITE"/"QSQLITE3"
// the SQLite script, "QPSQL7", "QODBC3" and anything else the PostgreSQL script.
Dialect dialectOf(const QString& settingsDriver);

// The ordered statements of a dialect's script (PostgreSQL: with its BEGIN and COMMIT).
QStringList script(Dialect dialect);

// The secondary indexes the suite adds to a dialect's script (schemaindexes.cpp), and their
// CREATE INDEX statements; DbSchema::create and createTables run them after the tables.
struct Index {
    QString name;
    QString table;
    QString columns; // as the dialect's CREATE INDEX takes them
};
QList<Index> indexes(Dialect dialect);
QStringList indexStatements(Dialect dialect);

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

// The initial rows of a new database, in order: the cash-sale client, its "Merchandise"
// patient, the administrator "admin" (only when codeHash is not empty: its id is the hash of
// the first operator's login code), and the practice details.
QList<Statement> initialRows(const QString& codeHash);
// The demonstration practice (after the initial rows; demopractice.h).
QList<Statement> demoRows();

// Runs one statement. On failure returns false and sets *error (never carries bound values).
bool run(QSqlDatabase& db, const Statement& statement, QString* error = nullptr);

// Creates every table (and, on PostgreSQL, the sequences and indexes) and the initial rows on
// an already-open, empty database. settingsDriver is the suite's driver name ("QSQLITE",
// "QMYSQL3", "QPSQL7"). The administrator row is written only when codeHash is given. Runs in
// one transaction where the dialect allows DDL in one. Returns false and sets *error at the
// first failed statement.
bool create(QSqlDatabase& db, const QString& settingsDriver, QString* error);
// The tables alone, without rows (a database that a backup will fill).
bool createTables(QSqlDatabase& db, const QString& settingsDriver, QString* error);
bool create(QSqlDatabase& db, const QString& settingsDriver, QString* error, const QString& codeHash,
            bool demo = false);

} // namespace DbSchema

#endif
