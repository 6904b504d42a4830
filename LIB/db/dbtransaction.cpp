#include "dbtransaction.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QThread>

#include "database.h"
#include "dbreconnect.h"

namespace {

// The layer's own view of each connection: how deep its transactions are nested, whether an
// inner one failed (the outer one must not commit) and whether that failure may be retried.
struct ConnectionState {
    int depth = 0;
    bool doomed = false;
    bool retry = false;
    QSqlError error;
};

QMutex stateMutex;
QHash<QString, ConnectionState>& states()
{
    static QHash<QString, ConnectionState> s;
    return s;
}

std::function<void(const QString&)>& hookFunction()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

int depthOf(const QSqlDatabase& db)
{
    QMutexLocker lock(&stateMutex);
    return states().value(db.connectionName()).depth;
}

void enter(const QSqlDatabase& db)
{
    QMutexLocker lock(&stateMutex);
    ConnectionState& s = states()[db.connectionName()];
    if (s.depth == 0)
        s = ConnectionState();
    ++s.depth;
}

// Leaves one level; returns the state as it was before leaving.
ConnectionState leave(const QSqlDatabase& db)
{
    QMutexLocker lock(&stateMutex);
    ConnectionState& s = states()[db.connectionName()];
    const ConnectionState before = s;
    if (s.depth > 0)
        --s.depth;
    if (s.depth == 0)
        states().remove(db.connectionName());
    return before;
}

void doom(const QSqlDatabase& db, const QSqlError& error, bool retry)
{
    QMutexLocker lock(&stateMutex);
    auto it = states().find(db.connectionName());
    if (it == states().end())
        return;
    if (!it->doomed)
        it->error = error;
    it->doomed = true;
    it->retry = it->retry || retry;
}

// A COMMIT that failed before it reached the server: there was no connection any more.
bool commitNeverSent(const QSqlError& error, const QString& driver)
{
    if (error.type() == QSqlError::ConnectionError)
        return true;
    if (Db::isMySql(driver)) // "server has gone away": the client could not send it
        return error.nativeErrorCode().trimmed() == QLatin1String("2006");
    if (Db::isPostgres(driver))
        return error.databaseText().contains(QLatin1String("no connection to the server"));
    return false;
}

QSqlError commitFailure(const QString& text)
{
    return QSqlError(QStringLiteral("Unable to commit transaction"), text, QSqlError::TransactionError);
}

} // namespace

// ---- Db ----------------------------------------------------------------------------------

void Db::setStatementHook(std::function<void(const QString&)> hook)
{
    hookFunction() = std::move(hook);
}

void Db::statementHook(const QString& statement)
{
    const auto& hook = hookFunction();
    if (hook)
        hook(statement);
}

bool Db::isRetryable(const QSqlError& error, const QString& driver)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode().trimmed();
    if (isMySql(driver))
        return code == QLatin1String("1213") || code == QLatin1String("1205");
    if (isPostgres(driver))
        return code == QLatin1String("40001") || code == QLatin1String("40P01");
    if (isSqlite(driver)) {
        bool ok = false;
        const int n = code.toInt(&ok);
        if (ok && ((n & 0xff) == 5 || (n & 0xff) == 6)) // SQLITE_BUSY, SQLITE_LOCKED
            return true;
        const QString text = error.databaseText();
        return text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked"));
    }
    return false;
}

bool Db::inTransaction(const QSqlDatabase& db)
{
    return depthOf(db) > 0;
}

bool Db::beginWrite(QSqlDatabase& db, QSqlError* error)
{
    if (!db.isOpen()) {
        if (error)
            *error = QSqlError(QStringLiteral("Unable to begin transaction"),
                               QStringLiteral("The database is not open"), QSqlError::ConnectionError);
        return false;
    }
    statementHook(QStringLiteral("BEGIN"));
    if (isSqlite(driverOf(db))) {
        // Take the write lock at once: a second writer waits (busy timeout) instead of failing
        // when it first writes.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            if (error)
                *error = begin.lastError();
            return false;
        }
        return true;
    }
    if (!db.transaction()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

TxResult Db::transact(const std::function<bool(DbWork&)>& body, QSqlDatabase db, int maxTries)
{
    TxResult result;
    const QString driver = driverOf(db);
    if (maxTries < 1)
        maxTries = 1;

    if (Db::inTransaction(db)) {
        // Joined to the transaction already running: one run, no commit of its own.
        DbWork work(db);
        result.tries = 1;
        const bool ok = body(work);
        if (ok && !work.failed() && !work.aborted()) {
            result.outcome = TxResult::Committed;
            return result;
        }
        result.outcome = work.aborted() && !work.failed() ? TxResult::Aborted : TxResult::Failed;
        result.error = work.error();
        result.statement = work.statement();
        result.caption = work.caption();
        result.message = work.message();
        if (result.outcome == TxResult::Failed)
            doom(db, work.error(), isRetryable(work.error(), driver));
        return result;
    }

    // A lost connection (server restarted, idle connection dropped, cluster node gone) is
    // opened again and the whole body runs again: a few times, and only while the server
    // answers again within the reconnect window (dbreconnect.h).
    int lostRuns = 0;
    const int maxLostRuns = 3;
    int limit = maxTries;
    for (int attempt = 1; attempt <= limit; ++attempt) {
        result = TxResult();
        result.tries = attempt;
        QSqlError error;
        bool retryable = false;
        bool atCommit = false;
        enter(db);
        if (!beginWrite(db, &error)) {
            leave(db);
            retryable = isRetryable(error, driver);
            result.outcome = TxResult::Failed;
            result.error = error;
        } else {
            DbWork work(db);
            const bool ok = body(work);
            const ConnectionState state = leave(db);
            if (ok && !work.failed() && !work.aborted() && !state.doomed) {
                statementHook(QStringLiteral("COMMIT"));
                if (db.commit()) {
                    result.outcome = TxResult::Committed;
                    return result;
                }
                error = db.lastError();
                db.rollback();
                retryable = isRetryable(error, driver);
                atCommit = true;
                result.outcome = TxResult::Failed;
                result.error = error.type() == QSqlError::NoError ? commitFailure(QString()) : error;
            } else {
                db.rollback();
                if (work.aborted() && !work.failed() && !state.doomed) {
                    result.outcome = TxResult::Aborted;
                    return result;
                }
                result.outcome = TxResult::Failed;
                if (work.failed()) {
                    result.error = work.error();
                    result.statement = work.statement();
                    result.caption = work.caption();
                    result.message = work.message();
                    retryable = isRetryable(work.error(), driver);
                } else if (state.doomed) {
                    result.error = state.error;
                } else {
                    // The body gave up without saying why.
                    result.error = QSqlError(QStringLiteral("Transaction rolled back"), QString(),
                                             QSqlError::TransactionError);
                }
                retryable = retryable || state.retry;
            }
        }
        if (!retryable && isConnectionLost(result.error, driver)) {
            // Whether a COMMIT that lost its answer was stored is unknown: running the body
            // again could store it twice, so that one is reported as it came. A COMMIT that
            // never left (no connection any more) is safe to run again.
            if ((atCommit && !commitNeverSent(result.error, driver)) || ++lostRuns > maxLostRuns || !reconnect(db))
                return result;
            countRerun();
            ++limit; // a lost connection uses up none of the tries for conflicts
            continue;
        }
        if (retryable && isClusterConflict(result.error, db)) {
            // A Galera certification conflict: a write on another node took the same rows.
            // Nothing waits for a lock there, so more tries, with longer pauses.
            limit = qMax(limit, clusterConflictTries());
            if (attempt >= limit)
                return result;
            countClusterConflict();
            QThread::msleep(quint64(clusterConflictPauseMs(attempt)));
            continue;
        }
        if (!retryable || attempt == limit)
            return result;
        // Let the other station finish: a short, growing, jittered pause.
        const int pause = 5 * attempt + int(QRandomGenerator::global()->bounded(10 * attempt));
        QThread::msleep(pause);
    }
    return result;
}

// ---- DbTransaction -----------------------------------------------------------------------

DbTransaction::DbTransaction(QSqlDatabase db)
    : m_db(db)
{
    if (Db::inTransaction(m_db)) {
        enter(m_db);
        m_active = true;
        m_nested = true;
        return;
    }
    enter(m_db);
    m_active = Db::beginWrite(m_db, &m_error);
    if (!m_active)
        leave(m_db);
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    const ConnectionState state = leave(m_db);
    if (m_nested)
        return !state.doomed;
    if (state.doomed) {
        m_error = state.error.type() == QSqlError::NoError ? commitFailure(QStringLiteral("An inner step failed")) : state.error;
        m_db.rollback();
        return false;
    }
    Db::statementHook(QStringLiteral("COMMIT"));
    if (m_db.commit())
        return true;
    m_error = m_db.lastError();
    m_db.rollback();
    return false;
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_nested) {
        doom(m_db, m_error, false);
        leave(m_db);
        return;
    }
    leave(m_db);
    m_db.rollback();
}

// ---- DbWork ------------------------------------------------------------------------------

DbWork::DbWork(QSqlDatabase db)
    : m_db(db)
    , m_driver(Db::driverOf(db))
{
}

bool DbWork::isSqlite() const { return Db::isSqlite(m_driver); }
bool DbWork::isMySql() const { return Db::isMySql(m_driver); }
bool DbWork::isPostgres() const { return Db::isPostgres(m_driver); }

bool DbWork::exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (m_failed)
        return false;
    query = QSqlQuery(m_db);
    Db::statementHook(sql);
    if (!query.prepare(sql))
        return failQuery(query);
    return bindAndRun(query, values);
}

bool DbWork::prepare(QSqlQuery& query, const QString& sql)
{
    if (m_failed)
        return false;
    query = QSqlQuery(m_db);
    if (!query.prepare(sql))
        return failQuery(query);
    return true;
}

bool DbWork::run(QSqlQuery& query, const QVariantList& values)
{
    if (m_failed)
        return false;
    Db::statementHook(query.lastQuery());
    return bindAndRun(query, values);
}

bool DbWork::bindAndRun(QSqlQuery& query, const QVariantList& values)
{
    const bool postgres = isPostgres();
    for (const QVariant& v : values) {
        // A null QString is an empty text here (NOT NULL text columns take it); SQL NULL is
        // bound as an invalid QVariant().
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else if (postgres && v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            // PostgreSQL text cannot hold NUL, and its driver would cut the statement there:
            // the rest of the text is stored without it.
            query.addBindValue(QString(v.toString()).remove(QChar(0)));
        else
            query.addBindValue(v);
    }
    if (!query.exec())
        return failQuery(query);
    return true;
}

bool DbWork::exec(const QString& sql, const QVariantList& values, int* rowsAffected)
{
    QSqlQuery query(m_db);
    if (!exec(query, sql, values))
        return false;
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

QVariant DbWork::value(const QString& sql, const QVariantList& values, bool* ok, bool* found)
{
    QSqlQuery query(m_db);
    const bool ran = exec(query, sql, values);
    if (ok)
        *ok = ran;
    if (found)
        *found = false;
    if (!ran)
        return QVariant();
    if (!query.next())
        return QVariant();
    if (found)
        *found = true;
    return query.value(0);
}

qint64 DbWork::lastId(const QSqlQuery& insert, const QString& sequence)
{
    if (m_failed)
        return -1;
    if (isMySql() || isSqlite()) {
        bool ok = false;
        const qint64 id = insert.lastInsertId().toLongLong(&ok);
        if (ok && id > 0)
            return id;
    }
    return lastId(sequence);
}

qint64 DbWork::lastId(const QString& sequence)
{
    QSqlQuery query(m_db);
    if (!exec(query, Db::lastIdStatement(m_driver, sequence)))
        return -1;
    bool ok = false;
    const qint64 id = query.next() ? query.value(0).toLongLong(&ok) : 0;
    if (!ok || id <= 0) {
        fail(QStringLiteral("Clinova"), QStringLiteral("The number of the new row could not be read"));
        return -1;
    }
    return id;
}

QString DbWork::forUpdate(const QString& select) const
{
    if (isMySql() || isPostgres())
        return select + QStringLiteral(" FOR UPDATE");
    return select;
}

bool DbWork::fail(const QString& caption, const QString& text)
{
    if (m_failed)
        return false;
    m_failed = true;
    m_caption = caption;
    m_message = text;
    return false;
}

bool DbWork::failQuery(const QSqlQuery& query)
{
    if (m_failed)
        return false;
    m_failed = true;
    m_error = query.lastError();
    if (m_error.type() == QSqlError::NoError)
        m_error = QSqlError(QStringLiteral("Statement failed"), QString(), QSqlError::StatementError);
    m_statement = query.lastQuery();
    return false;
}

bool DbWork::abort()
{
    m_aborted = true;
    return false;
}

void DbWork::reset()
{
    m_failed = false;
    m_aborted = false;
    m_error = QSqlError();
    m_statement.clear();
    m_caption.clear();
    m_message.clear();
}
