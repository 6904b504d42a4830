#include "dbreconnect.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlResult>
#include <QThread>

#include "committoken.h"
#include "database.h"
#include "dbtransaction.h"
#include "sqlitebusy.h"

namespace {

QAtomicInt windowMs(0);
QAtomicInt reconnects(0);
QAtomicInt reruns(0);
QAtomicInt conflicts(0);
QAtomicInt lookedUp(0);

// Whether each connection (by name) talks to a Galera node: asked once, after its first 1213.
QMutex wsrepMutex;
QHash<QString, bool>& wsrepKnown()
{
    static QHash<QString, bool> known;
    return known;
}

void forgetWsrep(const QSqlDatabase& db)
{
    QMutexLocker lock(&wsrepMutex);
    wsrepKnown().remove(db.connectionName());
}

bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool Db::isConnectionLost(const QSqlError& error, const QString& driver)
{
    if (error.type() == QSqlError::NoError)
        return false;
    // The transaction layer's own "not open"; SQLite's driver files failed statements as
    // connection errors too, so for the others only.
    if (error.type() == QSqlError::ConnectionError
        && (!isSqlite(driver) || error.databaseText() == QLatin1String("The database is not open")))
        return true;
    const QString code = error.nativeErrorCode().trimmed();
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    if (isMySql(driver)) {
        static const QStringList codes{QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                       QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("1927"),
                                       QStringLiteral("1053"), QStringLiteral("1047"), QStringLiteral("4031")};
        if (codes.contains(code))
            return true;
        return containsAny(text, {"server has gone away", "Lost connection to", "Can't connect to", "Connection was killed"});
    }
    if (isPostgres(driver)) {
        if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
            || code == QLatin1String("57P03"))
            return true;
        return containsAny(text, {"server closed the connection unexpectedly", "no connection to the server",
                                  "terminating connection", "could not receive data from server",
                                  "could not send data to server", "connection to server was lost",
                                  "SSL SYSCALL error: EOF detected", "connection not open"});
    }
    return false;
}

QString Db::withConnectTimeout(const QString& options, const QString& driver, int seconds)
{
    QString name;
    if (isMySql(driver))
        name = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT");
    else if (isPostgres(driver))
        name = QStringLiteral("connect_timeout");
    else
        return options;
    QStringList kept;
    for (const QString& option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (option.section(QLatin1Char('='), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            kept << option;
    kept << QStringLiteral("%1=%2").arg(name).arg(qMax(2, seconds));
    return kept.join(QLatin1Char(';'));
}

bool Db::reopen(QSqlDatabase& db)
{
    if (!db.isValid())
        return false;
    forgetWsrep(db);
    if (db.isOpen())
        db.close();
    const QString driver = driverOf(db);
    if (!db.open() || !fixStringModes(db, driver))
        return false;
    CommitToken::forget(db);
    if (isSqlite(driver)) {
        registerSqliteFunctions(db);
        setUpSqlite(db);
    }
    countReconnect();
    return true;
}

int Db::reconnectWindowMs()
{
    const int ms = windowMs.loadRelaxed();
    return ms > 0 ? ms : 8000;
}

void Db::setReconnectWindowMs(int ms)
{
    windowMs.storeRelaxed(ms > 0 ? ms : 0);
}

bool Db::reconnect(QSqlDatabase& db)
{
    // At once first (a dropped idle connection, a restart that is over), then with growing
    // pauses while the server restarts or a cluster evicts a dead node. Each try waits for the
    // server no longer than what is left of the window.
    QElapsedTimer waited;
    waited.start();
    const QString driver = driverOf(db);
    const QString options = db.connectOptions();
    int pause = 100;
    bool ok = false;
    for (;;) {
        const qint64 left = reconnectWindowMs() - waited.elapsed();
        db.setConnectOptions(withConnectTimeout(options, driver, int((left + 999) / 1000)));
        if (reopen(db)) {
            ok = true;
            break;
        }
        const qint64 rest = reconnectWindowMs() - waited.elapsed();
        if (rest <= 0)
            break;
        QThread::msleep(quint64(qMin<qint64>(pause, rest)));
        pause = qMin(pause * 2, 1600);
    }
    // The next reconnection starts from the whole window again.
    const QString whole = withConnectTimeout(options, driver, (reconnectWindowMs() + 999) / 1000);
    if (db.connectOptions() != whole) {
        // Options set on an open connection apply when it is opened next.
        db.setConnectOptions(whole);
    }
    return ok;
}

bool Db::isClusterConflict(const QSqlError& error, const QSqlDatabase& db)
{
    const QString driver = driverOf(db);
    if (!isMySql(driver) || error.nativeErrorCode().trimmed() != QLatin1String("1213"))
        return false;
    if (containsAny(error.databaseText(), {"wsrep", "certification"}))
        return true;
    {
        QMutexLocker lock(&wsrepMutex);
        const auto it = wsrepKnown().constFind(db.connectionName());
        if (it != wsrepKnown().constEnd())
            return *it;
    }
    if (!db.isOpen() || inTransaction(db))
        return false;
    bool on = false;
    {
        QSqlQuery q(db);
        // Servers without Galera support know no such variable: not a cluster.
        if (q.exec(QStringLiteral("SELECT @@wsrep_on")) && q.next())
            on = q.value(0).toInt() == 1 || q.value(0).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    }
    QMutexLocker lock(&wsrepMutex);
    wsrepKnown().insert(db.connectionName(), on);
    return on;
}

// ---- the one retry policy ----

Db::Failure Db::classify(const QSqlError& error, const QSqlDatabase& db)
{
    const QString driver = driverOf(db);
    if (error.type() == QSqlError::NoError)
        return db.isOpen() ? Failure::None : Failure::Lost;
    if (isConnectionLost(error, driver))
        return Failure::Lost;
    const QString code = error.nativeErrorCode().trimmed();
    if (isMySql(driver)) {
        if (code == QLatin1String("1213"))
            return isClusterConflict(error, db) ? Failure::ClusterConflict : Failure::Conflict;
        if (code == QLatin1String("1205"))
            return Failure::Conflict;
    } else if (isPostgres(driver)) {
        if (code == QLatin1String("40001") || code == QLatin1String("40P01"))
            return Failure::Conflict;
    } else if (isSqlite(driver)) {
        bool ok = false;
        const int n = code.toInt(&ok);
        if ((ok && ((n & 0xff) == 5 || (n & 0xff) == 6)) // SQLITE_BUSY, SQLITE_LOCKED
            || containsAny(error.databaseText(), {"database is locked", "database table is locked"}))
            return Failure::Busy;
    }
    return Failure::Other;
}

int Db::retryTries(Failure failure)
{
    switch (failure) {
    case Failure::Conflict:
        return 6;
    case Failure::ClusterConflict:
        return 30;
    case Failure::Lost:
        return 4;
    case Failure::Busy:
        return 1000; // bounded by the write's wait limit, not by a count
    default:
        return 1;
    }
}

int Db::retryPauseMs(Failure failure, int attempt)
{
    QRandomGenerator* random = QRandomGenerator::global();
    if (failure == Failure::ClusterConflict) {
        // Doubling from 10 ms up to 320 ms, with as much again at random: nothing waits for a
        // lock there, so the stations that lost to each other must not meet again at once.
        const int base = 10 << qBound(0, attempt - 1, 5);
        return base + int(random->bounded(base + 1));
    }
    if (failure == Failure::Busy)
        return 1 + int(random->bounded(3)); // the busy handler did the waiting
    // Let the other station finish: a short, growing, jittered pause.
    return 5 * attempt + int(random->bounded(10 * attempt));
}

int Db::clusterConflictTries()
{
    return retryTries(Failure::ClusterConflict);
}

int Db::clusterConflictPauseMs(int attempt)
{
    return retryPauseMs(Failure::ClusterConflict, attempt);
}

// ---- the one binder ----

void Db::bindValues(QSqlQuery& query, const QVariantList& values, const QString& driver)
{
    const bool postgres = isPostgres(driver);
    for (const QVariant& v : values) {
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else if (postgres && v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            query.addBindValue(QString(v.toString()).remove(QChar(0)));
        else
            query.addBindValue(v);
    }
}

// ---- statements outside a transaction ----

namespace {

// What a statement does, by its first word: a read may run again, a write runs as a
// transaction of its own, anything else runs once.
enum class Kind { Read, Write, Other };
Kind kindOf(const QString& sql)
{
    int i = 0;
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('(')))
        ++i;
    int j = i;
    while (j < sql.size() && sql.at(j).isLetter())
        ++j;
    const QString word = sql.mid(i, j - i).toUpper();
    static const QStringList reads{QStringLiteral("SELECT"), QStringLiteral("WITH"),    QStringLiteral("SHOW"),
                                   QStringLiteral("SET"),    QStringLiteral("PRAGMA"),  QStringLiteral("EXPLAIN"),
                                   QStringLiteral("VALUES"), QStringLiteral("DESCRIBE")};
    static const QStringList writes{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                    QStringLiteral("REPLACE")};
    if (reads.contains(word))
        return Kind::Read;
    if (writes.contains(word))
        return Kind::Write;
    return Kind::Other;
}

// A query that carries a given failure (the begin or commit of a write's own transaction, or
// its refusal), so that a caller that reads query.lastError() sees why the write failed.
class FailedResult : public QSqlResult
{
public:
    FailedResult(const QSqlDriver* driver, const QSqlError& error, const QString& sql)
        : QSqlResult(driver)
    {
        setQuery(sql);
        setLastError(error);
    }

protected:
    QVariant data(int) override { return QVariant(); }
    bool isNull(int) override { return true; }
    bool reset(const QString&) override { return false; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return 0; }
};

bool prepareAndRun(QSqlQuery& query, QSqlDatabase& db, bool forwardOnly, const QString& sql, const QVariantList& values)
{
    query = QSqlQuery(db);
    query.setForwardOnly(forwardOnly);
    if (values.isEmpty()) // nothing to bind (as a CREATE TABLE, which PostgreSQL cannot prepare)
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    Db::bindValues(query, values, Db::driverOf(db));
    return query.exec();
}

} // namespace

bool Db::runOutside(QSqlQuery& query, QSqlDatabase db, const QString& sql, const QVariantList& values, TxResult* tx,
                    int* rowsAffected)
{
    const bool forwardOnly = query.isForwardOnly();
    if (inTransaction(db)) // the transaction handles what failed
        return prepareAndRun(query, db, forwardOnly, sql, values);
    const Kind kind = kindOf(sql);
    if (kind == Kind::Write) {
        // A write of its own: one transaction with its token, so that a lost answer is looked up.
        const TxResult result = transact(
            [&](DbWork& w) {
                if (!w.exec(query, sql, values))
                    return false;
                if (rowsAffected)
                    *rowsAffected = query.numRowsAffected();
                return true;
            },
            db);
        if (tx)
            *tx = result;
        if (result.committed())
            return true;
        if (query.lastError().type() == QSqlError::NoError || query.lastQuery() != sql) {
            QSqlError error = result.error;
            if (error.type() == QSqlError::NoError)
                error = QSqlError(result.caption.isEmpty() ? QStringLiteral("Clinova") : result.caption, result.message,
                                  QSqlError::TransactionError);
            query = QSqlQuery(new FailedResult(db.driver(), error, sql));
        }
        return false;
    }
    SqliteBusy::Deadline deadline(db); // a busy SQLite file: the limit over all tries
    int lostRuns = 0;
    for (int attempt = 1;; ++attempt) {
        if (prepareAndRun(query, db, forwardOnly, sql, values))
            return true;
        const Failure failure = classify(query.lastError(), db);
        if (failure == Failure::Lost) {
            // A read runs again on the connection opened again; anything else is opened again
            // for the next statement and fails as it came.
            if (++lostRuns >= retryTries(failure) || !reconnect(db) || kind != Kind::Read)
                return false;
            countRerun();
            --attempt;
            continue;
        }
        if (failure == Failure::Busy) {
            if (deadline.passed())
                return false;
        } else if (failure == Failure::Conflict || failure == Failure::ClusterConflict) {
            if (attempt >= retryTries(failure))
                return false;
            if (failure == Failure::ClusterConflict)
                countClusterConflict();
        } else {
            return false;
        }
        QThread::msleep(quint64(retryPauseMs(failure, attempt)));
    }
}

bool Db::select(QSqlQuery& query, const QString& sql, const QVariantList& values, QSqlDatabase db)
{
    return runOutside(query, db, sql, values);
}

bool Db::exec(QSqlQuery& query, QSqlDatabase db)
{
    const QString sql = query.lastQuery();
    const QVariantList values = query.boundValues();
    return runOutside(query, db, sql, values);
}

Db::RetryCounts Db::retryCounts()
{
    RetryCounts c;
    c.reconnects = reconnects.loadRelaxed();
    c.rerunsAfterLoss = reruns.loadRelaxed();
    c.clusterConflicts = conflicts.loadRelaxed();
    c.commitsLookedUp = lookedUp.loadRelaxed();
    return c;
}

void Db::countReconnect()
{
    reconnects.fetchAndAddRelaxed(1);
}

void Db::countRerun()
{
    reruns.fetchAndAddRelaxed(1);
}

void Db::countClusterConflict()
{
    conflicts.fetchAndAddRelaxed(1);
}

void Db::countCommitLookedUp()
{
    lookedUp.fetchAndAddRelaxed(1);
}
