// The transaction layer: all or nothing, nesting, the SQLite connection set-up, retry after a
// real deadlock on MariaDB and two processes writing one SQLite file at once; one binder for
// every helper; the commit tokens and their pruning; a SQLite lock that stays held.
#include <QProcess>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <QElapsedTimer>
#include <unistd.h>

#include "committoken.h"
#include "database.h"
#include "dbreconnect.h"
#include "dbtransaction.h"
#include "sqlitebusy.h"
#include "testsupport.h"

namespace {

bool run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

int count(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool makeTables(QSqlDatabase db, const QString& driver)
{
    const QString key = Db::isSqlite(driver) ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
        : Db::isMySql(driver)                ? QStringLiteral("INT4 NOT NULL AUTO_INCREMENT PRIMARY KEY")
                                             : QStringLiteral("SERIAL PRIMARY KEY");
    // PostgreSQL names the sequence of a SERIAL column "txrows_id_seq".
    return run(db, QStringLiteral("CREATE TABLE TxRows (id %1, Tag VARCHAR(20), N INT4)").arg(key))
        && run(db, QStringLiteral("CREATE TABLE Counter (id INT4 PRIMARY KEY, Total INT4)"))
        && run(db, QStringLiteral("INSERT INTO Counter VALUES (1, 0)"))
        && run(db, QStringLiteral("INSERT INTO Counter VALUES (2, 0)"));
}

} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void allOrNothing_data() { addDialectRows(); }
    void allOrNothing();
    void nesting_data() { addDialectRows(); }
    void nesting();
    void sqliteSetUp();
    void retryableErrors();
    void deadlockRetried();
    void twoProcessesOneSqliteFile();
    void oneBinder_data() { addDialectRows(); }
    void oneBinder();
    void commitTokens_data() { addDialectRows(); }
    void commitTokens();
    void sqliteLockHeld();
};

void TestTransaction::allOrNothing()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    QVERIFY(makeTables(db, tdb.driver()));

    // A failing second statement leaves nothing of the first; the error names the statement.
    int runs = 0;
    TxResult r = Db::transact(
        [&](DbWork& w) {
            ++runs;
            return w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES (?, ?)"), {QStringLiteral("a"), 1})
                && w.exec(QStringLiteral("INSERT INTO NoSuchTable (x) VALUES (?)"), {1})
                && w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES (?, ?)"), {QStringLiteral("c"), 3});
        },
        db);
    QCOMPARE(r.outcome, TxResult::Failed);
    QCOMPARE(runs, 1); // not retryable
    QVERIFY(r.statement.contains(QLatin1String("NoSuchTable")));
    QVERIFY(r.error.type() != QSqlError::NoError);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 0);

    // A refusal of the body's own: nothing stored, its caption and text kept.
    r = Db::transact(
        [&](DbWork& w) {
            w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES (?, ?)"), {QStringLiteral("a"), 1});
            return w.fail(QStringLiteral("Clinova"), QStringLiteral("No"));
        },
        db);
    QCOMPARE(r.outcome, TxResult::Failed);
    QCOMPARE(r.message, QStringLiteral("No"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 0);

    // Aborted: rolled back, no error.
    r = Db::transact(
        [&](DbWork& w) {
            w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES (?, ?)"), {QStringLiteral("a"), 1});
            return w.abort();
        },
        db);
    QCOMPARE(r.outcome, TxResult::Aborted);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 0);

    // Committed: values bound as typed, the new key read back, a row read for update.
    qint64 id = 0;
    QString text;
    r = Db::transact(
        [&](DbWork& w) {
            if (!w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES (?, ?)"), {QStringLiteral("O'Br\\n"), 7}))
                return false;
            id = w.lastId(QStringLiteral("txrows_id_seq"));
            if (id < 0)
                return false;
            bool ok = false;
            text = w.value(w.forUpdate(QStringLiteral("SELECT Tag FROM TxRows WHERE id=?")), {id}, &ok).toString();
            return ok;
        },
        db);
    QVERIFY2(r.committed(), qPrintable(r.error.text() + r.message));
    // (PostgreSQL's sequence does not roll back: the failed tries above used numbers.)
    QCOMPARE(id, qint64(count(db, QStringLiteral("SELECT MAX(id) FROM TxRows"))));
    QVERIFY(id > 0);
    QCOMPARE(text, QStringLiteral("O'Br\\n"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 1);
    // The connection is usable again and no transaction is left open.
    QVERIFY(!Db::inTransaction(db));
}

void TestTransaction::nesting()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    QVERIFY(makeTables(db, tdb.driver()));

    // An inner step that fails takes the outer transaction with it, even when the outer body
    // does not look at the inner result.
    TxResult r = Db::transact(
        [&](DbWork& w) {
            w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('outer', 1)"));
            const TxResult inner = Db::transact(
                [](DbWork& v) { return v.exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")); }, w.database());
            Q_UNUSED(inner);
            return true;
        },
        db);
    QCOMPARE(r.outcome, TxResult::Failed);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 0);

    // A DbTransaction scope inside joins: its commit is the outer one's.
    r = Db::transact(
        [&](DbWork& w) {
            DbTransaction inner(w.database());
            if (!inner.isActive() || !inner.isNested())
                return false;
            QSqlQuery q(w.database());
            if (!q.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('inner', 2)")))
                return false;
            return inner.commit();
        },
        db);
    QVERIFY(r.committed());
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 1);

    // A scope rolled back inside dooms the outer transaction.
    r = Db::transact(
        [&](DbWork& w) {
            w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('x', 3)"));
            DbTransaction inner(w.database());
            inner.rollback();
            return true;
        },
        db);
    QCOMPARE(r.outcome, TxResult::Failed);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 1);

    // A plain scope still commits on its own.
    {
        DbTransaction t(db);
        QVERIFY(t.isActive());
        QVERIFY(!t.isNested());
        QVERIFY(run(db, QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('plain', 4)")));
        QVERIFY(t.commit());
    }
    {
        DbTransaction t(db);
        QVERIFY(run(db, QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('dropped', 5)")));
    } // rolled back
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 2);
}

void TestTransaction::sqliteSetUp()
{
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::SQLite);
    QSqlDatabase db = tdb.database();
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString().toLower(), QStringLiteral("wal"));
    QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2); // FULL
    // The suite's busy handler (sqlitebusy.h) stands in for SQLite's busy timeout, whose pragma
    // then reads 0: a write waits for another station's lock Db::sqliteBusyTimeoutMs() in all.
    QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(Db::sqliteBusyTimeoutMs(), 10000);

    // A write transaction holds the write lock from its start: a second connection cannot
    // begin one until the first is done.
    QVERIFY(makeTables(db, tdb.driver()));
    Db::ConnectionSettings c = tdb.connectionSettings();
    QString err;
    QVERIFY2(Db::open(c, &err, QStringLiteral("second")), qPrintable(err));
    {
        QSqlDatabase other = QSqlDatabase::database(QStringLiteral("second"));
        QSqlQuery short_(other);
        QVERIFY(short_.exec(QStringLiteral("PRAGMA busy_timeout=50")));
        DbTransaction first(db);
        QVERIFY(first.isActive());
        QSqlError error;
        QVERIFY(!Db::beginWrite(other, &error));
        QVERIFY2(Db::isRetryable(error, QStringLiteral("QSQLITE")), qPrintable(error.nativeErrorCode() + error.text()));
        first.rollback();
        QVERIFY(Db::beginWrite(other, &error));
        QVERIFY(other.rollback());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
}

void TestTransaction::retryableErrors()
{
    auto err = [](const QString& code, const QString& text = QString()) {
        return QSqlError(QStringLiteral("d"), text, QSqlError::StatementError, code);
    };
    QVERIFY(Db::isRetryable(err("1213"), "QMYSQL3"));
    QVERIFY(Db::isRetryable(err("1205"), "QMYSQL3"));
    QVERIFY(!Db::isRetryable(err("1062"), "QMYSQL3"));
    QVERIFY(Db::isRetryable(err("40001"), "QPSQL7"));
    QVERIFY(Db::isRetryable(err("40P01"), "QPSQL7"));
    QVERIFY(!Db::isRetryable(err("23505"), "QPSQL7"));
    QVERIFY(Db::isRetryable(err("5"), "QSQLITE"));
    QVERIFY(Db::isRetryable(err("517"), "QSQLITE")); // SQLITE_BUSY_SNAPSHOT
    QVERIFY(Db::isRetryable(err("", "database is locked"), "QSQLITE"));
    QVERIFY(!Db::isRetryable(err("19"), "QSQLITE"));
    QVERIFY(!Db::isRetryable(QSqlError(), "QMYSQL3"));
}

// Two MariaDB connections take two rows in opposite orders. The other station has written
// more, so the server chooses the suite's transaction as the deadlock victim; the layer runs it
// again after the other has committed, and its rows are there once.
void TestTransaction::deadlockRetried()
{
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::MySQL);
    QSqlDatabase db = tdb.database();
    QVERIFY(makeTables(db, tdb.driver()));
    QVERIFY(run(db, QStringLiteral("SET SESSION innodb_lock_wait_timeout=20")));

    QSemaphore otherHoldsRow2, suiteHoldsRow1, otherDone;
    QString otherError;
    const Db::ConnectionSettings c = tdb.connectionSettings();
    QThread* other = QThread::create([&]() {
        {
            QString err;
            if (!Db::open(c, &err, QStringLiteral("other"))) {
                otherError = err;
                otherHoldsRow2.release();
                otherDone.release();
                return;
            }
            QSqlDatabase o = QSqlDatabase::database(QStringLiteral("other"));
            QSqlQuery q(o);
            o.transaction();
            q.exec(QStringLiteral("UPDATE Counter SET Total=Total+1 WHERE id=2"));
            for (int i = 0; i < 50; ++i)
                q.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('other', %1)").arg(i));
            otherHoldsRow2.release();
            suiteHoldsRow1.acquire();
            if (!q.exec(QStringLiteral("UPDATE Counter SET Total=Total+1 WHERE id=1")))
                otherError = q.lastError().text();
            if (!o.commit())
                otherError = o.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        otherDone.release();
    });
    other->start();
    otherHoldsRow2.acquire();

    int runs = 0;
    const TxResult r = Db::transact(
        [&](DbWork& w) {
            ++runs;
            if (!w.exec(QStringLiteral("UPDATE Counter SET Total=Total+10 WHERE id=1"))
                || !w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('suite', ?)"), {runs}))
                return false;
            if (runs == 1) {
                suiteHoldsRow1.release();
                QThread::msleep(300); // the other now waits for row 1
            }
            return w.exec(QStringLiteral("UPDATE Counter SET Total=Total+10 WHERE id=2"));
        },
        db);
    otherDone.acquire();
    other->wait();
    delete other;
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QVERIFY2(r.committed(), qPrintable(r.error.text()));
    QCOMPARE(runs, 2);
    QCOMPARE(r.tries, 2);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows WHERE Tag='suite'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT N FROM TxRows WHERE Tag='suite'")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows WHERE Tag='other'")), 50);
    QCOMPARE(count(db, QStringLiteral("SELECT Total FROM Counter WHERE id=1")), 11);
    QCOMPARE(count(db, QStringLiteral("SELECT Total FROM Counter WHERE id=2")), 11);
}

void TestTransaction::twoProcessesOneSqliteFile()
{
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::SQLite);
    QSqlDatabase db = tdb.database();
    QVERIFY(makeTables(db, tdb.driver()));
    const QString file = tdb.connectionSettings().database;
    const QString worker = TestSupport::buildPath(QStringLiteral("tests/db/txworker"));
    QProcess a, b;
    a.start(worker, {file, QStringLiteral("300"), QStringLiteral("a")});
    b.start(worker, {file, QStringLiteral("300"), QStringLiteral("b")});
    QVERIFY(a.waitForFinished(120000));
    QVERIFY(b.waitForFinished(120000));
    QCOMPARE(a.exitStatus(), QProcess::NormalExit);
    QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
    QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows WHERE Tag='a'")), 300);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows WHERE Tag='b'")), 300);
    // Each read-modify-write saw the other's committed count: no update lost.
    QCOMPARE(count(db, QStringLiteral("SELECT Total FROM Counter WHERE id=1")), 600);
}

CLINOVA_TEST_MAIN(TestTransaction)
#include "tst_transaction.moc"

// Db::select, Db::exec and DbWork bind alike: a null QString is an empty text (a table holding one
// row with an empty Tag counts it through each), SQL NULL is an invalid QVariant (counted by
// none).
void TestTransaction::oneBinder()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    QVERIFY(makeTables(db, tdb.driver()));
    QVERIFY(run(db, QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('', 1)")));
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM TxRows WHERE Tag=?");
    for (const QVariant& value : {QVariant(QString()), QVariant()}) {
        const int expected = value.isValid() ? 1 : 0;
        QSqlQuery viaSelect(db);
        QVERIFY(Db::select(viaSelect, sql, {value}, db) && viaSelect.next());
        QSqlQuery viaExec(db);
        QVERIFY(viaExec.prepare(sql));
        viaExec.addBindValue(value);
        QVERIFY(Db::exec(viaExec, db) && viaExec.next());
        DbWork work(db);
        bool ok = false;
        const int viaWork = work.value(sql, {value}, &ok).toInt();
        QVERIFY(ok);
        int inTransaction = -1;
        QVERIFY(Db::transact(
                    [&](DbWork& w) {
                        bool read = false;
                        inTransaction = w.value(sql, {value}, &read).toInt();
                        return read;
                    },
                    db)
                    .committed());
        QCOMPARE(viaSelect.value(0).toInt(), expected);
        QCOMPARE(viaExec.value(0).toInt(), expected);
        QCOMPARE(viaWork, expected);
        QCOMPARE(inTransaction, expected);
    }
}

// Every write transaction writes its own token first, in the same transaction: Db::transact, a
// DbTransaction scope, a write of DbWork on its own. A connection's first write prunes the tokens
// older than a day (by the database's clock); nothing else is kept but the day's.
void TestTransaction::commitTokens()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QString why;
    QVERIFY2(tdb.applySchema(&why), qPrintable(why));
    QSqlDatabase db = tdb.database();
    QVERIFY(CommitToken::available(db));
    QVERIFY(run(db,
                QStringLiteral("INSERT INTO CommitToken (Token, Made) VALUES ('%1', 1000)")
                    .arg(QString(32, QLatin1Char('0')))));
    QVERIFY(run(db, QStringLiteral("INSERT INTO Labels (InvoiceNumber, Description) VALUES (1, 'before')")));
    const QString tokens = QStringLiteral("SELECT COUNT(*) FROM CommitToken");

    int runs = 0;
    const TxResult r = Db::transact(
        [&](DbWork& w) {
            ++runs;
            return w.exec(QStringLiteral("UPDATE Labels SET Description=? WHERE InvoiceNumber=1"),
                          {QStringLiteral("after")});
        },
        db);
    QVERIFY2(r.committed(), qPrintable(r.error.text()));
    QCOMPARE(runs, 1);
    // The old token went before the first write; the new one stayed with the work.
    QCOMPARE(count(db, tokens), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM CommitToken WHERE Made > 1000")), 1);

    // A rolled-back transaction leaves no token.
    QCOMPARE(
        Db::transact([](DbWork& w) { return w.fail(QStringLiteral("Clinova"), QStringLiteral("No")); }, db).outcome,
        TxResult::Failed);
    QCOMPARE(count(db, tokens), 1);
    {
        DbTransaction t(db);
        QVERIFY(t.isActive());
        QVERIFY(run(db, QStringLiteral("INSERT INTO Labels (InvoiceNumber, Description) VALUES (2, 'scope')")));
        QVERIFY(t.commit());
    }
    QCOMPARE(count(db, tokens), 2);
    DbWork alone(db);
    QVERIFY(alone.exec(QStringLiteral("DELETE FROM Labels WHERE InvoiceNumber=?"), {2}));
    QCOMPARE(count(db, tokens), 3);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Labels")), 1);
    // A read on its own writes none.
    QSqlQuery read(db);
    QVERIFY(Db::select(read, QStringLiteral("SELECT Description FROM Labels"), {}, db));
    QCOMPARE(count(db, tokens), 3);
    // Pruning keeps what is younger than the limit.
    QCOMPARE(CommitToken::prune(db), 0);
    QCOMPARE(count(db, tokens), 3);
}

// Another station holds the SQLite file's write lock and does not let go: the write waits its
// limit once, over all its tries, and ends in one message that names that station (its program,
// operator and process) instead of the driver's "database is locked". Once the lock is free the
// next write goes through.
void TestTransaction::sqliteLockHeld()
{
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::SQLite);
    QSqlDatabase db = tdb.database();
    QVERIFY(makeTables(db, tdb.driver()));
    QString err;
    QVERIFY2(Db::open(tdb.connectionSettings(), &err, QStringLiteral("holder")), qPrintable(err));
    SqliteBusy::setLimitMs(1500);
    SqliteBusy::setOperator(QStringLiteral("frontdesk"));
    {
        QSqlDatabase holder = QSqlDatabase::database(QStringLiteral("holder"));
        QSqlError error;
        QVERIFY(Db::beginWrite(holder, &error));
        int runs = 0;
        QElapsedTimer waited;
        waited.start();
        const TxResult r = Db::transact(
            [&](DbWork& w) {
                ++runs;
                return w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('late', 1)"));
            },
            db);
        const qint64 ms = waited.elapsed();
        QCOMPARE(r.outcome, TxResult::Failed);
        QCOMPARE(runs, 0);
        QCOMPARE(r.caption, QStringLiteral("Clinova"));
        QVERIFY2(r.message.contains(QStringLiteral("operator frontdesk"))
                     && r.message.contains(QStringLiteral("process %1").arg(::getpid()))
                     && r.message.contains(QCoreApplication::applicationName()),
                 qPrintable(r.message));
        QVERIFY2(!r.message.contains(QLatin1String("locked")) || r.message.contains(QLatin1String("kept it locked")),
                 qPrintable(r.message));
        // The limit once, not once per try (the driver's five seconds six times over).
        QVERIFY2(ms >= 1400 && ms < 15000, qPrintable(QString::number(ms)));
        qInfo("the write waited %lld ms: %s", ms, qPrintable(r.message.simplified()));
        QVERIFY(holder.rollback());
        SqliteBusy::released(holder);
        QVERIFY(
            Db::transact(
                [](DbWork& w) { return w.exec(QStringLiteral("INSERT INTO TxRows (Tag, N) VALUES ('now', 2)")); }, db)
                .committed());
    }
    SqliteBusy::setLimitMs(0);
    SqliteBusy::setOperator(QString());
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM TxRows")), 1);
}
