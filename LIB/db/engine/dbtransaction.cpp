#include "dbtransaction.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QThread>

#include "committoken.h"
#include "database.h"
#include "dbreconnect.h"
#include "sqlitebusy.h"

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
        // Take the write lock at once: a second writer waits (the busy handler) instead of
        // failing when it first writes.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            if (error)
                *error = begin.lastError();
            const QStringList open = SqliteBusy::openReads(db);
            if (!open.isEmpty())
                qWarning(
                    "A write began while a read of its connection was still open (SQLite refuses it the lock while "
                    "another station writes): %s",
                    qPrintable(open.join(QStringLiteral(" | "))));
            return false;
        }
        SqliteBusy::holding(db);
        return true;
    }
    if (!db.transaction()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

namespace {

// The end of a write transaction of the layer: COMMIT or ROLLBACK, and on SQLite the note of
// the lock's holder cleared.
bool endWrite(QSqlDatabase& db, bool commit)
{
    const bool ok = commit ? db.commit() : db.rollback();
    if (Db::isSqlite(Db::driverOf(db)))
        SqliteBusy::released(db);
    return ok;
}

// The transaction's token, its first statement. False when it could not be written (the
// failure recorded in work).
bool writeToken(DbWork& work, const QString& token)
{
    return token.isEmpty() || work.exec(CommitToken::insertStatement(work.driver()), {token});
}

} // namespace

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
            doom(db, work.error(), classify(work.error(), db) != Failure::Other);
        return result;
    }

    // The token of this write, the same for every run of its body (committoken.h).
    const QString token = CommitToken::available(db) ? CommitToken::make() : QString();
    if (!token.isEmpty())
        CommitToken::beforeWrite(db);
    // A busy SQLite file: the limit spans every try.
    SqliteBusy::Deadline deadline(db);
    // A COMMIT lost its answer and its token was not found: the next run begins with the same
    // token, which tells whether that COMMIT was stored after all.
    bool commitInDoubt = false;
    int lostRuns = 0;
    int conflictTries = 0;
    for (int attempt = 1;; ++attempt) {
        result = TxResult();
        result.tries = attempt;
        QSqlError error;
        bool atCommit = false;
        enter(db);
        if (!beginWrite(db, &error)) {
            leave(db);
            result.outcome = TxResult::Failed;
            result.error = error;
        } else {
            DbWork work(db);
            bool ok = writeToken(work, token);
            if (!ok && commitInDoubt && CommitToken::isDuplicate(work.error(), driver)) {
                // The COMMIT whose answer was lost was stored: the work is done.
                leave(db);
                endWrite(db, false);
                countCommitLookedUp();
                result.outcome = TxResult::Committed;
                return result;
            }
            ok = ok && body(work);
            const ConnectionState state = leave(db);
            if (ok && !work.failed() && !work.aborted() && !state.doomed) {
                statementHook(QStringLiteral("COMMIT"));
                if (endWrite(db, true)) {
                    result.outcome = TxResult::Committed;
                    CommitToken::committed(db);
                    return result;
                }
                error = db.lastError();
                endWrite(db, false);
                atCommit = true;
                result.outcome = TxResult::Failed;
                result.error = error.type() == QSqlError::NoError ? commitFailure(QString()) : error;
            } else {
                endWrite(db, false);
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
                } else if (state.doomed) {
                    result.error = state.error;
                } else {
                    // The body gave up without saying why.
                    result.error = QSqlError(QStringLiteral("Transaction rolled back"), QString(),
                                             QSqlError::TransactionError);
                }
            }
        }
        if (!result.caption.isEmpty() || !result.message.isEmpty())
            return result; // the body's own refusal
        const Failure failure = classify(result.error, db);
        if (failure == Failure::Lost) {
            // The server rolled the broken transaction back; only a COMMIT that had left may
            // have been stored, and its token tells.
            if (atCommit && token.isEmpty() && !commitNeverSent(result.error, driver))
                return result; // no token to look for: whether it was stored is not known
            if (++lostRuns >= retryTries(failure) || !reconnect(db))
                return result;
            if (atCommit && !token.isEmpty()) {
                bool looked = false;
                if (CommitToken::stored(db, token, &looked)) {
                    countCommitLookedUp();
                    result = TxResult();
                    result.outcome = TxResult::Committed;
                    result.tries = attempt;
                    return result;
                }
                // Not there (or not asked): the next run's token insert waits for a transaction
                // the server is still finishing, and finds the token if it was stored.
                commitInDoubt = true;
            }
            countRerun();
            continue;
        }
        if (failure == Failure::Busy) {
            // Another station holds the file's write lock: the busy handler waited for it up to
            // the write's limit. Before that (a lock refused at once), a short pause and again.
            if (deadline.passed() || attempt >= retryTries(failure)) {
                result.caption = QStringLiteral("Clinova");
                result.message = SqliteBusy::busyMessage(db);
                return result;
            }
            QThread::msleep(quint64(retryPauseMs(failure, attempt)));
            continue;
        }
        if (failure == Failure::Conflict || failure == Failure::ClusterConflict) {
            // A deadlock or a cluster conflict rolled the whole transaction back: run it again.
            const int limit = failure == Failure::ClusterConflict ? qMax(maxTries, retryTries(failure)) : maxTries;
            if (++conflictTries >= limit)
                return result;
            if (failure == Failure::ClusterConflict)
                countClusterConflict();
            QThread::msleep(quint64(retryPauseMs(failure, conflictTries)));
            continue;
        }
        return result;
    }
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
    m_token = CommitToken::available(m_db) ? CommitToken::make() : QString();
    if (!m_token.isEmpty())
        CommitToken::beforeWrite(m_db);
    enter(m_db);
    m_active = Db::beginWrite(m_db, &m_error);
    if (!m_active) {
        leave(m_db);
        return;
    }
    DbWork work(m_db);
    if (!writeToken(work, m_token)) {
        m_error = work.error();
        leave(m_db);
        endWrite(m_db, false);
        m_active = false;
    }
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
        endWrite(m_db, false);
        return false;
    }
    Db::statementHook(QStringLiteral("COMMIT"));
    if (endWrite(m_db, true)) {
        CommitToken::committed(m_db);
        return true;
    }
    m_error = m_db.lastError();
    endWrite(m_db, false);
    // A COMMIT that lost its answer: its token says whether it was stored (no second run here;
    // not found, it was not).
    if (!m_token.isEmpty() && Db::isConnectionLost(m_error, Db::driverOf(m_db)) && Db::reconnect(m_db)) {
        bool looked = false;
        if (CommitToken::stored(m_db, m_token, &looked)) {
            Db::countCommitLookedUp();
            m_error = QSqlError();
            return true;
        }
    }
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
    endWrite(m_db, false);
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
    if (!Db::inTransaction(m_db)) {
        // On its own: a read again after a lost connection, a write as its own transaction
        // (whose statements pass the hook there).
        TxResult tx;
        if (Db::runOutside(query, m_db, sql, values, &tx, &m_rowsAffected))
            return true;
        if (!tx.message.isEmpty())
            return fail(tx.caption, tx.message);
        return failQuery(query);
    }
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
    if (!Db::inTransaction(m_db)) {
        const QString sql = query.lastQuery();
        return exec(query, sql, values);
    }
    Db::statementHook(query.lastQuery());
    return bindAndRun(query, values);
}

bool DbWork::bindAndRun(QSqlQuery& query, const QVariantList& values)
{
    Db::bindValues(query, values, m_driver);
    if (!query.exec())
        return failQuery(query);
    return true;
}

bool DbWork::exec(const QString& sql, const QVariantList& values, int* rowsAffected)
{
    QSqlQuery query(m_db);
    m_rowsAffected = -1;
    if (!exec(query, sql, values))
        return false;
    if (rowsAffected)
        *rowsAffected = m_rowsAffected >= 0 ? m_rowsAffected : query.numRowsAffected();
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
