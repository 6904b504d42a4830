/*
 * Builds the statements that store, find and delete commit tokens, and keeps per-connection notes
 * in memory. The notes sit in one hash under one mutex, which is held for hash access but not
 * while a statement runs. A connection is asked once for the table, then its count of commits
 * decides when a write is preceded by a prune. Forgetting a connection drops both the answer and
 * the count, so the next write starts again from zero.
 */
#include "committoken.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QUuid>

#include "database.h"
#include "dbtransaction.h"

namespace {

QMutex knownMutex;
// Per connection: whether its database has the table, and its commits since the last prune.
struct Known {
    // Tells a remembered "no" from an entry that committed() made before the table was asked for.
    bool asked = false;
    bool available = false;
    int commits = 0;
};
// Callers hold knownMutex for as long as they use the reference or an iterator into it.
QHash<QString, Known>& known()
{
    static QHash<QString, Known> k;
    return k;
}

QString keyOf(const QSqlDatabase& db)
{
    return db.connectionName() + QLatin1Char('|') + db.driverName() + QLatin1Char('|') + db.hostName()
        + QLatin1Char('|') + QString::number(db.port()) + QLatin1Char('|') + db.databaseName();
}

// The database's own clock in whole seconds, by dialect (SQLite's strftime, not the suite's
// NOW(), which follows the station's settable clock).
QString clockExpression(const QString& driver)
{
    if (Db::isMySql(driver))
        return QStringLiteral("UNIX_TIMESTAMP()");
    if (Db::isSqlite(driver))
        return QStringLiteral("CAST(strftime('%s','now') AS INTEGER)");
    return QStringLiteral("CAST(EXTRACT(EPOCH FROM CURRENT_TIMESTAMP) AS BIGINT)");
}

} // namespace

QString CommitToken::table()
{
    return QStringLiteral("CommitToken");
}

QString CommitToken::make()
{
    // Id128 leaves out braces and hyphens, so the text fills CHAR(32) exactly.
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString CommitToken::insertStatement(const QString& driver)
{
    return QStringLiteral("INSERT INTO CommitToken (Token, Made) VALUES (?, %1)").arg(clockExpression(driver));
}

QString CommitToken::lookupStatement()
{
    return QStringLiteral("SELECT 1 FROM CommitToken WHERE Token=?");
}

bool CommitToken::isDuplicate(const QSqlError& error, const QString& driver)
{
    const QString code = error.nativeErrorCode().trimmed();
    if (Db::isMySql(driver))
        return code == QLatin1String("1062");
    if (Db::isPostgres(driver))
        return code == QLatin1String("23505") || error.databaseText().contains(QLatin1String("duplicate key"));
    if (Db::isSqlite(driver)) {
        bool ok = false;
        const int n = code.toInt(&ok);
        // SQLite's extended codes keep the primary code in the low byte: 1555 (primary key) & 0xff
        // = 19, the constraint code.
        return (ok && (n & 0xff) == 19) || error.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
    }
    return false;
}

bool CommitToken::available(const QSqlDatabase& db)
{
    const QString key = keyOf(db);
    {
        QMutexLocker lock(&knownMutex);
        const auto it = known().constFind(key);
        if (it != known().constEnd() && it->asked)
            return it->available;
    }
    // Not remembered, so the question is put again once the connection is open.
    if (!db.isOpen())
        return false;
    bool there = false;
    {
        // Outside a transaction (the layer asks before its BEGIN), so a failure here aborts
        // nothing on PostgreSQL.
        QSqlQuery probe(db);
        // The condition matches no row, so success depends on the table being readable and not on
        // its contents.
        there = probe.exec(QStringLiteral("SELECT COUNT(*) FROM CommitToken WHERE 1=0"));
    }
    if (!there)
        qWarning("The database %s has no table CommitToken (\"dbsetup --upgrade\" adds it): the outcome of a COMMIT "
                 "whose answer is lost cannot be looked up.",
                 qPrintable(db.databaseName()));
    QMutexLocker lock(&knownMutex);
    Known& k = known()[key];
    k.asked = true;
    k.available = there;
    return there;
}

void CommitToken::forget(const QSqlDatabase& db)
{
    QMutexLocker lock(&knownMutex);
    known().remove(keyOf(db));
}

void CommitToken::forgetAll()
{
    QMutexLocker lock(&knownMutex);
    known().clear();
}

bool CommitToken::stored(QSqlDatabase& db, const QString& token, bool* ok)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    Db::statementHook(lookupStatement());
    const bool ran = q.prepare(lookupStatement()) && (q.addBindValue(token), q.exec());
    if (ok)
        *ok = ran;
    // False with *ok true means the token is absent; false with *ok false leaves the outcome
    // unknown.
    return ran && q.next();
}

void CommitToken::beforeWrite(QSqlDatabase& db)
{
    int commits = 0;
    {
        QMutexLocker lock(&knownMutex);
        commits = known().value(keyOf(db)).commits;
    }
    // True at 0, 500, 1000 and so on. Only committed() moves the count, so a write that rolls back
    // at 500 leads to another prune before the next one.
    if (commits % 500 == 0)
        prune(db);
}

void CommitToken::committed(QSqlDatabase& db)
{
    QMutexLocker lock(&knownMutex);
    ++known()[keyOf(db)].commits;
}

int CommitToken::prune(QSqlDatabase& db, int keepSeconds)
{
    if (Db::inTransaction(db))
        return 0;
    // Housekeeping: whether it ran matters to nobody, so it goes once, without a token of its
    // own and without a second try.
    QSqlQuery q(db);
    // With the clock at 1000000 and 86400 seconds to keep, rows made before 913600 go and one made
    // at 913600 stays.
    const QString sql =
        QStringLiteral("DELETE FROM CommitToken WHERE Made < %1 - ?").arg(clockExpression(Db::driverOf(db)));
    if (!q.prepare(sql))
        return -1;
    q.addBindValue(keepSeconds);
    if (!q.exec())
        return -1;
    return q.numRowsAffected();
}
