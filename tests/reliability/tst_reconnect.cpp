// A station that outlives its server: after a MariaDB restart, after the server dropped the
// connection of a station that stood idle past its wait_timeout, and after the connection was
// killed from another connection (MariaDB KILL, PostgreSQL pg_terminate_backend), the next
// store and the next read succeed without a message; a server that stays down shows one box
// with the database's own texts, and nothing of the store is written.
//
// The restarts run on a MariaDB server of the test's own (scripts/servers.sh in a temporary
// folder), never on the servers the other tests share; the killed connections are only the
// test's own, on the shared servers.
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "dbreconnect.h"
#include "dialogseam.h"
#include "invariants.h"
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
};

CLINOVA_TEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
