// A station that outlives its server: after a MariaDB restart, after the server dropped the
// connection of a station that stood idle past its wait_timeout, and after the connection was
// killed from another connection (MariaDB KILL, PostgreSQL pg_terminate_backend), the next
// store and the next read succeed without a message; a server that stays down shows one box
// with the database's own texts, and nothing of the store is written.
//
// A COMMIT whose answer is lost (a relay on loopback forwards the COMMIT and closes the station's
// side before the answer, or drops the COMMIT with the connection): the store is there once and
// nobody is shown anything. The engine's reads (the client's language, the queue polls, the open
// rows, the practice details) run again after their connection was killed. A server host that
// answers nothing holds the station no longer than the reconnect window.
//
// The restarts run on a MariaDB server of the test's own (scripts/servers.sh in a temporary
// folder), never on the servers the other tests share; the killed connections are only the
// test's own, on the shared servers.
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <future>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "clientstore.h"
#include "commitrelay.h"
#include "dbreconnect.h"
#include "dialogseam.h"
#include "invariants.h"
#include "practicerecords.h"
#include "queuestore.h"
#include "receiptstore.h"
#include "stationlines.h"

using ClientDocFixture::count;
using ClientDocFixture::value;

namespace {

// A private MariaDB server in a temporary folder, through the functions of scripts/servers.sh.
class OwnServer
{
public:
    ~OwnServer() { stop(); }

    bool start(QString* why)
    {
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        // The server runs as the mysql account when we are root: it must reach its folder.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QString out;
        const bool started
            = shell(QStringLiteral("start_mariadb \"$1\" >&2 && echo \"$CLINOVA_TEST_MYSQL_PORT $CLINOVA_TEST_MYSQL_PASSWORD\""), &out);
        m_started = true; // stopped at the end whatever happened
        if (!started) {
            *why = QStringLiteral("own MariaDB server did not start: ") + out;
            return false;
        }
        const QStringList parts = out.trimmed().split(QLatin1Char(' '));
        if (parts.size() != 2 || parts.at(0).toInt() <= 0) {
            *why = QStringLiteral("own MariaDB server did not start: ") + out;
            return false;
        }
        m_port = parts.at(0);
        m_password = parts.at(1);
        return true;
    }
    // The harness makes its databases on the server that these variables name.
    void select() const
    {
        qputenv("CLINOVA_TEST_MYSQL_HOST", "127.0.0.1");
        qputenv("CLINOVA_TEST_MYSQL_PORT", m_port.toLatin1());
        qputenv("CLINOVA_TEST_MYSQL_USER", "clinova_test");
        qputenv("CLINOVA_TEST_MYSQL_PASSWORD", m_password.toLatin1());
    }
    bool stop() { return !m_started || shell(QStringLiteral("stop_mariadb_in \"$1\"")); }
    bool restart() { return shell(QStringLiteral("restart_mariadb_in \"$1\"")); }

private:
    bool shell(const QString& script, QString* out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("source \"$0\"; ") + script,
                                         TestSupport::sourcePath(QStringLiteral("scripts/servers.sh")), m_dir.path()});
        if (!p.waitForFinished(120000))
            return false;
        if (out) // standard output only; the script's notes go to standard error
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/clinova-reconnect-XXXXXX")};
    QString m_port, m_password;
    bool m_started = false;
};

// The dispense page's store and the preview's completion, as a station makes them; the
// transaction layer's failure goes to the user as the page shows it.
int storeAndComplete(int account, int pet)
{
    const DispenseStore::Result stored = DispenseStore::store(StationLines::request(account, pet), StationLines::lines());
    if (!stored.committed()) {
        utils->showTxError(stored.tx);
        return -1;
    }
    utils->setDetails(account, pet);
    return utils->processInvoice(stored.number, false) == 1 ? stored.number : -1;
}

QStringList boxes()
{
    QStringList shown;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            shown << r.caption + QLatin1Char('|') + r.text;
    return shown;
}

// The station's own connection id on its server.
QVariant connectionId()
{
    QSqlQuery q;
    const bool mysql = Db::isMySql(Db::driverOf(QSqlDatabase::database()));
    if (!q.exec(mysql ? QStringLiteral("SELECT CONNECTION_ID()") : QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return QVariant();
    return q.value(0);
}

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT

    OwnServer* own = nullptr;
    QByteArray sharedPort, sharedPassword;

    bool ownServer()
    {
        if (!own) {
            own = new OwnServer;
            QString why;
            if (!own->start(&why)) {
                qWarning("%s", qPrintable(why));
                delete own;
                own = nullptr;
                return false;
            }
        }
        own->select();
        return true;
    }

private slots:
    void initTestCase()
    {
        sharedPort = qgetenv("CLINOVA_TEST_MYSQL_PORT");
        sharedPassword = qgetenv("CLINOVA_TEST_MYSQL_PASSWORD");
    }

    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
        Db::setReconnectWindowMs(0);
        DialogSeam::clearHistory();
        // The next test uses the shared server again unless it asks for its own.
        qputenv("CLINOVA_TEST_MYSQL_PORT", sharedPort);
        qputenv("CLINOVA_TEST_MYSQL_PASSWORD", sharedPassword);
    }

    void cleanupTestCase()
    {
        delete own;
        own = nullptr;
    }

    // The errors that mean the connection is gone, and some that do not.
    void lostErrors_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("lost");
        const int statement = int(QSqlError::StatementError);
        QTest::newRow("MariaDB gone away") << "QMYSQL3" << "2006" << "MySQL server has gone away" << statement << true;
        QTest::newRow("MariaDB gone away, Qt name") << "QMYSQL" << "2006" << "Server has gone away" << statement << true;
        QTest::newRow("MariaDB lost") << "QMYSQL3" << "2013" << "Lost connection to server during query" << statement << true;
        QTest::newRow("MariaDB killed") << "QMYSQL3" << "1927" << "Connection was killed" << statement << true;
        QTest::newRow("Galera node not ready") << "QMYSQL3" << "1047" << "WSREP has not yet prepared node for application use"
                                               << statement << true;
        QTest::newRow("MariaDB cannot connect") << "QMYSQL3" << "2003" << "Can't connect to server on '127.0.0.1' (111)"
                                                << int(QSqlError::ConnectionError) << true;
        QTest::newRow("MariaDB deadlock") << "QMYSQL3" << "1213" << "Deadlock found when trying to get lock; try restarting transaction"
                                          << statement << false;
        QTest::newRow("MariaDB duplicate key") << "QMYSQL3" << "1062" << "Duplicate entry '5' for key 'PRIMARY'" << statement << false;
        QTest::newRow("MariaDB text with Connection") << "QMYSQL3" << "1146" << "Table 'x.Connection' doesn't exist" << statement
                                                      << false;
        QTest::newRow("PostgreSQL terminated") << "QPSQL7" << "57P01" << "FATAL:  terminating connection due to administrator command"
                                               << statement << true;
        QTest::newRow("PostgreSQL closed") << "QPSQL7" << ""
                                           << "server closed the connection unexpectedly\n\tThis probably means the server terminated "
                                              "abnormally\n\tbefore or while processing the request."
                                           << statement << true;
        QTest::newRow("PostgreSQL no connection") << "QPSQL7" << "" << "no connection to the server" << statement << true;
        QTest::newRow("PostgreSQL connection failure") << "QPSQL7" << "08006" << "connection failure" << statement << true;
        QTest::newRow("PostgreSQL serialization") << "QPSQL7" << "40001" << "could not serialize access" << statement << false;
        QTest::newRow("PostgreSQL syntax") << "QPSQL7" << "42601" << "syntax error at or near \"FROM\"" << statement << false;
        QTest::newRow("SQLite busy") << "QSQLITE" << "5" << "database is locked" << statement << false;
        QTest::newRow("SQLite statement filed as connection error") << "QSQLITE" << "1" << "table noone_Temp already exists"
                                                                   << int(QSqlError::ConnectionError) << false;
        QTest::newRow("not open") << "QSQLITE" << "" << "The database is not open" << int(QSqlError::ConnectionError) << true;
    }
    void lostErrors()
    {
        QFETCH(QString, driver);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(bool, lost);
        const QSqlError error(QStringLiteral("QMYSQL: Unable to execute query"), text, QSqlError::ErrorType(type), code);
        QCOMPARE(Db::isConnectionLost(error, driver), lost);
    }

    // (a) The server restarts between two stores: the second store, its completion and a read
    // after a second restart succeed, and nobody is shown anything.
    void mariadbRestart()
    {
        if (!ownServer()) {
            if (TestSupport::inCI())
                QFAIL("own MariaDB server did not start");
            QSKIP("own MariaDB server did not start");
        }
        TestDb db;
        TESTDB_OPEN(db, TestDb::MySQL);
        QVERIFY(StationLines::start(db));
        QVERIFY(storeAndComplete(42, 420) > 0);
        const Db::RetryCounts before = Db::retryCounts();

        QVERIFY(own->stop());
        QVERIFY(own->restart());
        const int second = storeAndComplete(42, 420);
        QVERIFY2(second > 0, qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY(Db::retryCounts().reconnects > before.reconnects);

        // A read outside a transaction after the next restart: opened again, run again.
        QVERIFY(StationLines::patient(421, 42, QStringLiteral("Max")));
        QVERIFY(DispenseStore::store(StationLines::request(42, 421), StationLines::lines()).committed());
        QVERIFY(own->stop());
        QVERIFY(own->restart());
        bool ok = false;
        QVERIFY(DispenseStore::pendingInvoice(42, 421, &ok) > 0);
        QVERIFY(ok);
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));

        // Each store whole, once.
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=420")), 2);
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("PetNumber=420")), 6);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND MyNumber=?"), {second}), 1);
        const QStringList violations = Invariants::check(QSqlDatabase::database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // (b) The server dropped the connection of a station that stood idle past its wait_timeout
    // (2 s here, 8 hours by default): the next store, then the next read, succeed.
    void idleTimeout()
    {
        if (!ownServer()) {
            if (TestSupport::inCI())
                QFAIL("own MariaDB server did not start");
            QSKIP("own MariaDB server did not start");
        }
        TestDb db;
        TESTDB_OPEN(db, TestDb::MySQL);
        QVERIFY(StationLines::start(db));
        QSqlQuery set;
        QVERIFY(set.exec(QStringLiteral("SET GLOBAL wait_timeout=2")));
        QVERIFY(set.exec(QStringLiteral("SET SESSION wait_timeout=2")));
        QTest::qWait(3000);
        const int stored = storeAndComplete(42, 420);
        QVERIFY2(stored > 0, qPrintable(boxes().join(QLatin1Char('\n'))));

        QVERIFY(DispenseStore::store(StationLines::request(42, 420), StationLines::lines()).committed());
        QTest::qWait(3000);
        bool ok = false;
        QVERIFY(DispenseStore::pendingInvoice(42, 420, &ok) > 0);
        QVERIFY(ok);
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QSqlQuery reset;
        QVERIFY(reset.exec(QStringLiteral("SET GLOBAL wait_timeout=28800")));
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND MyNumber=?"), {stored}), 1);
    }

    // (c) The station's connection killed from another connection (on the shared servers: only
    // the test's own connection): the next write and the next read succeed.
    void killed_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("MariaDB KILL") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL pg_terminate_backend") << int(TestDb::PostgreSQL);
    }
    void killed()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        TestDb db;
        TESTDB_OPEN(db, d);
        QVERIFY(StationLines::start(db));
        const QString kill = d == TestDb::MySQL ? QStringLiteral("KILL CONNECTION %1") : QStringLiteral("SELECT pg_terminate_backend(%1)");

        QVariant id = connectionId();
        QVERIFY(id.isValid());
        QString why;
        QVERIFY2(TestSupport::serverExec(d, kill.arg(id.toLongLong()), &why), qPrintable(why));
        const int stored = storeAndComplete(42, 420);
        QVERIFY2(stored > 0, qPrintable(boxes().join(QLatin1Char('\n'))));

        QVERIFY(DispenseStore::store(StationLines::request(42, 420), StationLines::lines()).committed());
        id = connectionId();
        QVERIFY(id.isValid());
        QVERIFY2(TestSupport::serverExec(d, kill.arg(id.toLongLong()), &why), qPrintable(why));
        bool ok = false;
        QVERIFY(DispenseStore::pendingInvoice(42, 420, &ok) > 0);
        QVERIFY(ok);
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND MyNumber=?"), {stored}), 1);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=420")), 2);

        // The connection lost while a scratch table of the operator's name stood (an older
        // version made one per document): the next completion goes on without asking.
        QVERIFY(ClientDocFixture::run(QStringLiteral("CREATE TABLE %1_Temp (MyNumber INT4)").arg(utils->loginKey)));
        id = connectionId();
        QVERIFY2(TestSupport::serverExec(d, kill.arg(id.toLongLong()), &why), qPrintable(why));
        QVERIFY2(storeAndComplete(42, 420) > 0, qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        const QStringList violations = Invariants::check(QSqlDatabase::database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // (d) The server stays down: after the reconnect window the user sees one box with the
    // database's texts and the statement; nothing of the store is written, and once the server
    // is back the station stores again.
    void serverStaysDown()
    {
        if (!ownServer()) {
            if (TestSupport::inCI())
                QFAIL("own MariaDB server did not start");
            QSKIP("own MariaDB server did not start");
        }
        TestDb db;
        TESTDB_OPEN(db, TestDb::MySQL);
        QVERIFY(StationLines::start(db));
        QVERIFY(storeAndComplete(42, 420) > 0);
        const int invoices = count(QStringLiteral("Invoice")), lines = count(QStringLiteral("InvoiceItem"));
        const double stock = value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1'")).toDouble();

        Db::setReconnectWindowMs(1500);
        QVERIFY(own->stop());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(storeAndComplete(42, 420), -1);
        const qint64 ms = waited.elapsed();
        const QStringList shown = boxes();
        QCOMPARE(shown.size(), 1);
        const DialogSeam::Record box = DialogSeam::last();
        QCOMPARE(box.icon, QMessageBox::Warning);
        // The database's own texts: its driver text as caption, its text and the statement.
        QVERIFY2(box.text.contains(QLatin1String("gone away")) || box.text.contains(QLatin1String("Lost connection"))
                     || box.text.contains(QLatin1String("Can't connect")),
                 qPrintable(shown.join(QLatin1Char('\n'))));
        QVERIFY2(box.text.contains(QLatin1Char('\n')), qPrintable(box.text));
        QVERIFY2(!box.caption.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        QVERIFY2(ms >= 1400 && ms < 60000, qPrintable(QString::number(ms)));
        qInfo("server down: one box after %lld ms: %s", ms, qPrintable(shown.value(0).simplified()));

        // Back: the station opens its connection by itself and stores again; of the failed store
        // nothing was written (one store's rows and stock more than before, not two).
        QVERIFY(own->restart());
        DialogSeam::clearHistory();
        QVERIFY2(storeAndComplete(42, 420) > 0, qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QCOMPARE(count(QStringLiteral("Invoice")), invoices + 1);
        QCOMPARE(count(QStringLiteral("InvoiceItem")), lines + 3);
        QCOMPARE(value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1'")).toDouble(), stock - 1);
        const QStringList violations = Invariants::check(QSqlDatabase::database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // (e) The answer to a COMMIT is lost: the relay forwards the COMMIT and closes the station's
    // side before the answer comes (the server stored the work), or closes both sides without
    // forwarding it (the server rolled it back). Either way the store and then the completion
    // are there once, and nobody is shown anything: the transaction's token told.
    void lostCommit_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("cut");
        QTest::newRow("MariaDB, stored") << int(TestDb::MySQL) << int(CommitRelay::AfterCommit);
        QTest::newRow("MariaDB, not stored") << int(TestDb::MySQL) << int(CommitRelay::BeforeCommit);
        QTest::newRow("PostgreSQL, stored") << int(TestDb::PostgreSQL) << int(CommitRelay::AfterCommit);
        QTest::newRow("PostgreSQL, not stored") << int(TestDb::PostgreSQL) << int(CommitRelay::BeforeCommit);
    }
    void lostCommit()
    {
        QFETCH(int, dialect);
        QFETCH(int, cut);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        Db::ConnectionSettings c = db.connectionSettings();
        CommitRelay relay(c.host, c.port);
        QVERIFY(relay.listening());
        c.host = QStringLiteral("127.0.0.1");
        c.port = relay.port();
        QString why;
        QVERIFY2(Db::open(c, &why), qPrintable(why)); // the station's connection goes through the relay
        const double stock = value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1'")).toDouble();
        const Db::RetryCounts before = Db::retryCounts();

        relay.arm(CommitRelay::Cut(cut));
        const DispenseStore::Result stored =
            DispenseStore::store(StationLines::request(42, 420), StationLines::lines());
        QCOMPARE(relay.cuts(), 1);
        QVERIFY2(stored.committed(), qPrintable(stored.tx.error.text() + stored.tx.message));
        QVERIFY(Db::retryCounts().reconnects > before.reconnects);
        if (cut == CommitRelay::AfterCommit)
            QVERIFY(Db::retryCounts().commitsLookedUp > before.commitsLookedUp);
        else
            QVERIFY(Db::retryCounts().rerunsAfterLoss > before.rerunsAfterLoss);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=420")), 1);
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("PetNumber=420")), 3);
        QCOMPARE(value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1'")).toDouble(), stock - 1);

        // The completion's COMMIT cut the same way: posted once, no box.
        relay.arm(CommitRelay::Cut(cut));
        utils->setDetails(42, 420);
        QCOMPARE(utils->processInvoice(stored.number, false), 1);
        QCOMPARE(relay.cuts(), 2);
        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND MyNumber=?"), {stored.number}),
                 1);
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // A station that starts while its node dies behind the proxy (the server drops the first
    // connections before its greeting) opens within the reconnect window; a refused password is
    // reported at once, not after the window.
    void openWhileTheServerDrops_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }
    void openWhileTheServerDrops()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        Db::ConnectionSettings c = db.connectionSettings();
        CommitRelay relay(c.host, c.port);
        QVERIFY(relay.listening());
        c.host = QStringLiteral("127.0.0.1");
        c.port = relay.port();
        relay.dropNext(2);
        QString why;
        QVERIFY2(Db::open(c, &why, QStringLiteral("starting_station")), qPrintable(why));
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("starting_station")));
            QVERIFY(q.exec(QStringLiteral("SELECT 1")) && q.next());
        }
        c.password += QStringLiteral("-wrong");
        const int reconnects = Db::retryCounts().reconnects;
        QVERIFY(!Db::open(c, &why, QStringLiteral("starting_station")));
        QCOMPARE(Db::retryCounts().reconnects, reconnects); // refused once, never tried again
        QSqlDatabase::removeDatabase(QStringLiteral("starting_station"));
    }

    // (f) The engine's reads after the station's connection was killed: the client's language
    // (Utility::setDetails), the queue polls (QueueStore), the open rows of the payment page, the
    // client's record and the practice details run again on the connection opened again, with
    // their results and without a box.
    void readsAfterKill_data() { killed_data(); }
    void readsAfterKill()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        TestDb db;
        TESTDB_OPEN(db, d);
        QVERIFY(StationLines::start(db));
        QVERIFY(ClientDocFixture::run(QStringLiteral("UPDATE Owner SET Language='Y' WHERE AccountNumber=42")));
        QueueStore::NewEntry entry;
        entry.vet = QStringLiteral("AB");
        entry.surname = QStringLiteral("Smith");
        entry.account = 42;
        entry.petName = QStringLiteral("Rex");
        entry.pet = 420;
        entry.danger = QStringLiteral("N");
        entry.complaint = QStringLiteral("Limping");
        entry.today = QStringLiteral("2026-12-01");
        QVERIFY(QueueStore::add(entry).committed());
        QVERIFY(StationLines::completedInvoice(42, 420) > 0);
        const QString kill = d == TestDb::MySQL ? QStringLiteral("KILL CONNECTION %1")
                                                : QStringLiteral("SELECT pg_terminate_backend(%1)");
        auto killStation = [&]() {
            const QVariant id = connectionId();
            QString why;
            return id.isValid() && TestSupport::serverExec(d, kill.arg(id.toLongLong()), &why);
        };
        const Db::RetryCounts before = Db::retryCounts();

        QVERIFY(killStation());
        utils->setDetails(42, 420);
        QVERIFY(utils->isAltLang());

        QVERIFY(killStation());
        QList<qint64> counts;
        QVERIFY(QueueStore::counts(false, &counts).ok);
        QCOMPARE(counts.value(0), qint64(1));
        QVERIFY(killStation());
        QList<QueueStore::Row> rows;
        QVERIFY(QueueStore::entries(0, false, &rows).ok);
        QCOMPARE(rows.size(), 1);

        QVERIFY(killStation());
        QList<ReceiptStore::OpenRow> open;
        QVERIFY(ReceiptStore::openRows(42, &open));
        QCOMPARE(open.size(), 1);

        QVERIFY(killStation());
        ClientStore::Record client;
        bool found = false;
        QVERIFY(ClientStore::read(42, &client, &found));
        QVERIFY(found);

        QVERIFY(killStation());
        QVariantList practice;
        bool haveRow = false;
        QVERIFY(PracticeRecords::practiceRow({QStringLiteral("ALINE1")}, &practice, &haveRow));
        QVERIFY(haveRow);

        QVERIFY2(boxes().isEmpty(), qPrintable(boxes().join(QLatin1Char('\n'))));
        QVERIFY(Db::retryCounts().rerunsAfterLoss >= before.rerunsAfterLoss + 6);
    }

    // (g) A server host that answers nothing (a listening socket that no server serves: the
    // system completes the connection and the client waits for the server's greeting). Opening
    // the connection, and opening it again after it was lost, give up after the reconnect window
    // (2 s here) instead of waiting for the system's TCP timeouts.
    void connectTimeout_data() { killed_data(); }
    void connectTimeout()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        TestDb db;
        TESTDB_OPEN(db, d);
        const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        QVERIFY(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(silent, 64) == 0);
        ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &length);
        const int port = ntohs(a.sin_port);
        Db::setReconnectWindowMs(2000);
        const Db::ConnectionSettings direct = db.connectionSettings();

        // Each case on a thread of its own with its own connection: without a timeout it would
        // never come back (the thread is then left behind).
        auto bounded = [](std::function<bool()> work, qint64* ms) -> int {
            auto done = std::make_shared<std::promise<bool>>();
            std::future<bool> result = done->get_future();
            QElapsedTimer took;
            took.start();
            std::thread([work, done] { done->set_value(work()); }).detach();
            if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
                return -1;
            *ms = took.elapsed();
            return result.get() ? 1 : 0;
        };
        qint64 ms = 0;
        Db::ConnectionSettings unanswered = direct;
        unanswered.host = QStringLiteral("127.0.0.1");
        unanswered.port = port;
        const int opened = bounded(
            [unanswered] {
                QString why;
                const QString name = QStringLiteral("silent_open");
                const bool ok = Db::open(unanswered, &why, name);
                QSqlDatabase::removeDatabase(name);
                return ok;
            },
            &ms);
        QVERIFY2(opened >= 0, "opening a connection to a host that answers nothing never came back");
        QCOMPARE(opened, 0);
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        qInfo("%s: open gave up after %lld ms", qPrintable(TestDb::dialectName(d)), ms);

        // An open connection whose server host then answers nothing: the read that finds it lost
        // tries to open it again for the window, then fails.
        const QString kill = d == TestDb::MySQL ? QStringLiteral("KILL CONNECTION %1")
                                                : QStringLiteral("SELECT pg_terminate_backend(%1)");
        const int lost = bounded(
            [direct, port, d, kill] {
                const QString name = QStringLiteral("silent_reopen");
                bool ok = true;
                {
                    QString why;
                    if (!Db::open(direct, &why, name)) {
                        ok = false;
                    } else {
                        QSqlDatabase station = QSqlDatabase::database(name);
                        QSqlQuery id(station);
                        const bool mysql = d == TestDb::MySQL;
                        if (id.exec(mysql ? QStringLiteral("SELECT CONNECTION_ID()")
                                          : QStringLiteral("SELECT pg_backend_pid()"))
                            && id.next())
                            TestSupport::serverExec(d, kill.arg(id.value(0).toLongLong()));
                        id = QSqlQuery();
                        station.setHostName(QStringLiteral("127.0.0.1"));
                        station.setPort(port);
                        QSqlQuery read(station);
                        ok = Db::select(read, QStringLiteral("SELECT COUNT(*) FROM Owner"), {}, station);
                    }
                }
                QSqlDatabase::removeDatabase(name);
                return ok;
            },
            &ms);
        QVERIFY2(lost >= 0, "a lost connection to a host that answers nothing never came back");
        QCOMPARE(lost, 0);
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        qInfo("%s: the lost connection was given up after %lld ms", qPrintable(TestDb::dialectName(d)), ms);
        ::close(silent);
    }
};

CLINOVA_TEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
