// Transactions of the suite.
//
// Every write that spans several statements runs in one transaction, so that either all of it is
// stored or none of it. Stations write at once, so a write transaction takes its locks at once:
// on SQLite it begins with BEGIN IMMEDIATE (a second station waits for the lock, up to its limit
// over all tries, sqlitebusy.h), on MariaDB and PostgreSQL a document row is read with
// forUpdate() before its status is tested. A deadlock, a lock wait timeout, a serialization
// failure or a busy SQLite file is not the user's problem: Db::transact() rolls back and runs the
// whole body again, a few times (dbreconnect.h: one retry policy), before the error is reported;
// a SQLite lock that stays held past the limit ends in one message naming the station that holds
// it.
//
// Every write transaction writes a token of its own as its first statement (committoken.h): when
// the answer to its COMMIT is lost with the connection, the layer opens the connection again and
// looks the token up, and either reports the work stored or runs the body once more. A lost
// connection anywhere else is opened again and the body runs again (the server rolled it back).
//
// Two ways to use it:
//   - Db::transact(body) (or Utility::transact, which also shows the error): the body runs its
//     statements through the DbWork it is handed and returns true to commit, false to roll back.
//     The body may run more than once, so it keeps no state outside the database that a second
//     run would double (collect results in variables it sets afresh).
//   - DbTransaction: a plain scope; rolled back on destruction unless commit() succeeded. No
//     retry; a COMMIT whose answer was lost is looked up by its token (found: commit() is true).
// Both nest: a transaction begun while another is active on the same connection joins it (no
// BEGIN, no COMMIT of its own); a failure inside fails the outer one, and a retryable failure
// makes the outermost Db::transact run again.
#ifndef DBTRANSACTION_H
#define DBTRANSACTION_H

#include <functional>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class DbTransaction
{
public:
    explicit DbTransaction(QSqlDatabase db = QSqlDatabase::database());
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    bool isActive() const { return m_active; } // false when the transaction could not start
    bool isNested() const { return m_nested; } // joined a transaction already running
    bool commit();
    void rollback();
    QString errorText() const { return m_error.text(); }
    QSqlError error() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    bool m_nested = false;
    QSqlError m_error;
    QString m_token;
};

// What a transaction body works with: statements with bound values on the transaction's
// connection. Each helper records the first failure (error and statement text, never the bound
// values) and returns false, so a body reads as its steps:
//     if (!w.exec(q, "UPDATE ...", {a, b})) return false;
class DbWork
{
public:
    explicit DbWork(QSqlDatabase db);

    QSqlDatabase database() const { return m_db; }
    QString driver() const { return m_driver; } // the suite's driver name ("QSQLITE" ...)
    bool isSqlite() const;
    bool isMySql() const;
    bool isPostgres() const;

    // Prepares the statement, binds the values in order ("?" placeholders, Db::bindValues) and
    // runs it. A null QString is bound as an empty text; SQL NULL is an invalid QVariant().
    // Outside a transaction (a DbWork of its own) each statement runs as Db::select runs it: a
    // read again after a lost connection, a write as a transaction of its own.
    bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList());
    // The same without a result to read; *rowsAffected gets the count of changed rows.
    bool exec(const QString& sql, const QVariantList& values = QVariantList(), int* rowsAffected = nullptr);
    // A statement prepared once and run several times with new values (each run binds its
    // values in order as exec does): fewer round trips to the server than exec in a loop.
    bool prepare(QSqlQuery& query, const QString& sql);
    bool run(QSqlQuery& query, const QVariantList& values);
    // The first column of the first row. With no row: *found false (when given) and a null
    // value, which is not a failure. False in *ok when the statement failed.
    QVariant value(const QString& sql, const QVariantList& values, bool* ok, bool* found = nullptr);
    // The key of the row just inserted (Db::lastIdStatement; sequence for PostgreSQL); -1 when
    // it could not be read (a failure is recorded).
    qint64 lastId(const QString& sequence = QString());
    // The same for the row that `insert` just inserted: read from the driver where it knows it
    // (MySQL, SQLite), without another statement; otherwise as lastId(sequence).
    qint64 lastId(const QSqlQuery& insert, const QString& sequence);
    // The statement that reads a document row and locks it until the end of the transaction:
    // " FOR UPDATE" appended on MariaDB and PostgreSQL; SQLite holds its write lock already.
    QString forUpdate(const QString& select) const;

    // A failure of the body's own (a check that refused): rolled back, shown as a warning with
    // this caption and text. Returns false for "return w.fail(...)".
    bool fail(const QString& caption, const QString& text);
    // Records a failed query (exec does this itself).
    bool failQuery(const QSqlQuery& query);
    // Roll back without an error: there was nothing to do (another station was first).
    bool abort();

    bool failed() const { return m_failed; }
    bool aborted() const { return m_aborted; }
    QSqlError error() const { return m_error; }
    QString statement() const { return m_statement; }
    QString caption() const { return m_caption; }
    QString message() const { return m_message; }
    void reset();

private:
    bool bindAndRun(QSqlQuery& query, const QVariantList& values);

    QSqlDatabase m_db;
    QString m_driver;
    bool m_failed = false;
    bool m_aborted = false;
    QSqlError m_error;
    QString m_statement;
    QString m_caption;
    QString m_message;
    int m_rowsAffected = -1; // of a write on its own, counted before its commit
};

// The outcome of Db::transact.
struct TxResult
{
    enum Outcome { Committed, Aborted, Failed };
    Outcome outcome = Failed;
    QSqlError error;   // a database error (failed statement, begin or commit)
    QString statement; // the statement that failed, when one did
    QString caption;   // a failure of the body's own (DbWork::fail)
    QString message;
    int tries = 0;     // how many times the body ran
    explicit operator bool() const { return outcome == Committed; }
    bool committed() const { return outcome == Committed; }
    // A write refused by its store's own rules before any transaction ran (tries 0), with the
    // message to show; isRefusal() tells it from a failed transaction.
    static TxResult refused(const QString& message)
    {
        TxResult result;
        result.outcome = Failed;
        result.message = message;
        result.tries = 0;
        return result;
    }
    bool isRefusal() const { return tries == 0 && !message.isEmpty(); }
};

namespace Db {
// True for the errors a second try can cure: MariaDB deadlock (1213) and lock wait timeout
// (1205), PostgreSQL serialization failure (40001) and deadlock (40P01), SQLite busy or locked.
bool isRetryable(const QSqlError& error, const QString& settingsDriver);
// Runs body in one write transaction on db; see the comment at the top. maxTries bounds the
// runs of the body when retryable errors occur.
TxResult transact(const std::function<bool(DbWork&)>& body, QSqlDatabase db = QSqlDatabase::database(),
                  int maxTries = 6);
// Begins a write transaction on db as the suite does (BEGIN IMMEDIATE on SQLite). Used by
// DbTransaction and transact(); false with *error on failure.
bool beginWrite(QSqlDatabase& db, QSqlError* error);
// True while a transaction of this layer is running on db's connection.
bool inTransaction(const QSqlDatabase& db);
// A function called before every statement that DbWork runs, and before every begin and
// commit (tests count statements and stop a process at a chosen one). Empty by default.
void setStatementHook(std::function<void(const QString& statement)> hook);
void statementHook(const QString& statement);
}

#endif
