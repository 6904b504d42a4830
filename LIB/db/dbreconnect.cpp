#include "dbreconnect.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThread>

#include "database.h"
#include "dbtransaction.h"

namespace {

QAtomicInt windowMs(0);
QAtomicInt reconnects(0);
QAtomicInt reruns(0);
QAtomicInt conflicts(0);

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
    // pauses while the server restarts or a cluster evicts a dead node.
    QElapsedTimer waited;
    waited.start();
    int pause = 100;
    for (;;) {
        if (reopen(db))
            return true;
        const qint64 left = reconnectWindowMs() - waited.elapsed();
        if (left <= 0)
            return false;
        QThread::msleep(quint64(qMin<qint64>(pause, left)));
        pause = qMin(pause * 2, 1600);
    }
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

int Db::clusterConflictTries()
{
    return 30;
}

int Db::clusterConflictPauseMs(int attempt)
{
    // Doubling from 10 ms up to 320 ms, with as much again at random: stations that lost to
    // each other do not meet again at the same moment.
    const int base = 10 << qBound(0, attempt - 1, 5);
    return base + int(QRandomGenerator::global()->bounded(base + 1));
}

namespace {

bool prepareAndRun(QSqlQuery& query, QSqlDatabase& db, bool forwardOnly, const QString& sql, const QVariantList& values)
{
    query = QSqlQuery(db);
    query.setForwardOnly(forwardOnly);
    if (values.isEmpty()) // nothing to bind (as a CREATE TABLE, which PostgreSQL cannot prepare)
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

// After a failed statement outside a transaction: whether to run it once more. After a lost
// connection a read runs again on the connection opened again (once); a deadlock or lock timeout of a statement on its own (it
// was rolled back whole) runs again after a pause, more often for a Galera certification
// conflict. Inside a transaction both are the transaction layer's to handle.
bool runAgain(const QSqlQuery& query, const QString& sql, QSqlDatabase& db, int attempt, bool* reopened)
{
    if (Db::inTransaction(db))
        return false;
    // A failure without an error: the connection was not open.
    const QSqlError error = query.lastError();
    const QString driver = Db::driverOf(db);
    const bool lost = error.type() == QSqlError::NoError ? !db.isOpen() : Db::isConnectionLost(error, driver);
    if (lost) {
        // Only a read runs again: a write whose answer was lost may have been stored.
        if (!sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || *reopened || !Db::reconnect(db))
            return false;
        *reopened = true;
        Db::countRerun();
        return true;
    }
    if (!Db::isRetryable(error, driver))
        return false;
    const bool cluster = Db::isClusterConflict(error, db);
    if (attempt >= (cluster ? Db::clusterConflictTries() : 6))
        return false;
    if (cluster)
        Db::countClusterConflict();
    QThread::msleep(quint64(cluster ? Db::clusterConflictPauseMs(attempt) : 5 * attempt + int(QRandomGenerator::global()->bounded(10 * attempt))));
    return true;
}

} // namespace

bool Db::select(QSqlQuery& query, const QString& sql, const QVariantList& values, QSqlDatabase db)
{
    const bool forwardOnly = query.isForwardOnly();
    bool reopened = false;
    for (int attempt = 1;; ++attempt) {
        if (prepareAndRun(query, db, forwardOnly, sql, values))
            return true;
        if (!runAgain(query, sql, db, attempt, &reopened))
            return false;
    }
}

bool Db::exec(QSqlQuery& query, QSqlDatabase db)
{
    const QString sql = query.lastQuery();
    const QVariantList values = query.boundValues();
    if (query.exec())
        return true;
    bool reopened = false;
    for (int attempt = 1;; ++attempt) {
        if (!runAgain(query, sql, db, attempt, &reopened))
            return false;
        if (prepareAndRun(query, db, query.isForwardOnly(), sql, values))
            return true;
    }
}

Db::RetryCounts Db::retryCounts()
{
    RetryCounts c;
    c.reconnects = reconnects.loadRelaxed();
    c.rerunsAfterLoss = reruns.loadRelaxed();
    c.clusterConflicts = conflicts.loadRelaxed();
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
