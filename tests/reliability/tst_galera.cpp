// A practice group on a MariaDB Galera cluster (scripts/galera.sh: three nodes on 127.0.0.1 and
// a round-robin proxy before them, label "galera"; scripts/test.sh starts the cluster and runs
// this): eight busy stations (station.cpp "loop": stores, completions, receipts, voids) for
// CLINOVA_GALERA_SECONDS (default 20) seconds
//   - on one plain MariaDB server (the private test server), for the comparison;
//   - all on the first node of the cluster;
//   - spread over the three nodes through the proxy;
//   - spread again, the third node killed with SIGKILL a third of the way through the run (its
//     stations reconnect through the proxy to the others).
// No store, completion, receipt or void fails for a user (also not a COMMIT whose answer was
// lost with the killed node: its token tells), and every invariant holds on every node
// afterwards (the killed node back in the cluster). Each run prints its figures:
// documents per second, transactions run again, reconnections.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>
#include <csignal>
#include <memory>

#include "invariants.h"
#include "stationlines.h"
#include "stationrun.h"

namespace {

QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

int seconds()
{
    const int n = qEnvironmentVariableIntValue("CLINOVA_GALERA_SECONDS");
    return n > 0 ? n : 20;
}

struct Tally {
    int stations = 0, stores = 0, completions = 0, receipts = 0, voids = 0, failed = 0, begins = 0, commits = 0,
        reconnects = 0, conflicts = 0;
    QStringList boxes;
    QStringList problems;
    void add(const QString& output)
    {
        static const QRegularExpression line(QStringLiteral("tally stores=(\\d+) completions=(\\d+) receipts=(\\d+) voids=(\\d+) "
                                                            "failed=(\\d+) begins=(\\d+) commits=(\\d+) reconnects=(\\d+) "
                                                            "conflicts=(\\d+)"));
        const QRegularExpressionMatch m = line.match(output);
        if (!m.hasMatch()) {
            problems << QStringLiteral("a station reported nothing: ") + output.right(1500);
            return;
        }
        ++stations;
        stores += m.captured(1).toInt();
        completions += m.captured(2).toInt();
        receipts += m.captured(3).toInt();
        voids += m.captured(4).toInt();
        failed += m.captured(5).toInt();
        begins += m.captured(6).toInt();
        commits += m.captured(7).toInt();
        reconnects += m.captured(8).toInt();
        conflicts += m.captured(9).toInt();
        for (const QString& l : output.split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("box ")))
                boxes << l.mid(4);
    }
    QString text(double elapsed) const
    {
        return QStringLiteral("%1 stores (%2/s), %3 completions, %4 receipts, %5 voids; %6 failed, %7 boxes; "
                              "%8 transactions run again (%9 cluster conflicts), %10 reconnections")
            .arg(stores)
            .arg(stores / elapsed, 0, 'f', 1)
            .arg(completions)
            .arg(receipts)
            .arg(voids)
            .arg(failed)
            .arg(boxes.size())
            .arg(begins - commits)
            .arg(conflicts)
            .arg(reconnects);
    }
};

// The connection of a named database on a node (or the proxy) of the cluster.
Db::ConnectionSettings clusterConnection(int port, const QString& database)
{
    Db::ConnectionSettings c;
    c.driver = QStringLiteral("QMYSQL3");
    c.host = env("CLINOVA_GALERA_HOST");
    c.port = port;
    c.user = env("CLINOVA_GALERA_USER");
    c.password = env("CLINOVA_GALERA_PASSWORD");
    c.database = database;
    return c;
}

QList<int> nodePorts()
{
    QList<int> ports;
    for (const QString& p : env("CLINOVA_GALERA_PORTS").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ports << p.toInt();
    return ports;
}

bool galeraScript(const QStringList& arguments, QString* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{TestSupport::sourcePath(QStringLiteral("scripts/galera.sh"))} + arguments);
    const bool ended = p.waitForFinished(180000);
    *out = QString::fromLocal8Bit(p.readAll()).trimmed();
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestGalera : public QObject {
    Q_OBJECT

    QByteArray sharedPort, sharedUser, sharedPassword;

    bool configured() const { return nodePorts().size() == 3 && !env("CLINOVA_GALERA_PROXY_PORT").isEmpty(); }

    // The harness makes its databases on the server these variables name.
    void useServer(bool cluster)
    {
        if (cluster) {
            qputenv("CLINOVA_TEST_MYSQL_HOST", qgetenv("CLINOVA_GALERA_HOST"));
            qputenv("CLINOVA_TEST_MYSQL_PORT", QByteArray::number(nodePorts().value(0)));
            qputenv("CLINOVA_TEST_MYSQL_USER", qgetenv("CLINOVA_GALERA_USER"));
            qputenv("CLINOVA_TEST_MYSQL_PASSWORD", qgetenv("CLINOVA_GALERA_PASSWORD"));
        } else {
            qputenv("CLINOVA_TEST_MYSQL_PORT", sharedPort);
            qputenv("CLINOVA_TEST_MYSQL_USER", sharedUser);
            qputenv("CLINOVA_TEST_MYSQL_PASSWORD", sharedPassword);
        }
    }

    // Starts again any node of the cluster that does not answer (one killed by a run that
    // failed before it brought the node back).
    void nodesUp()
    {
        for (int n = 1; n <= 3; ++n) {
            const QString name = QStringLiteral("galera_probe");
            bool up = false;
            {
                QString why;
                up = Db::open(clusterConnection(nodePorts().value(n - 1), QStringLiteral("mysql")), &why, name);
                QSqlDatabase::database(name, false).close();
            }
            QSqlDatabase::removeDatabase(name);
            QString out;
            if (!up && !galeraScript({QStringLiteral("start-node"), env("CLINOVA_GALERA_DIR"), QString::number(n)}, &out))
                qWarning("node %d did not start again: %s", n, qPrintable(out));
        }
    }

private slots:
    void initTestCase()
    {
        sharedPort = qgetenv("CLINOVA_TEST_MYSQL_PORT");
        sharedUser = qgetenv("CLINOVA_TEST_MYSQL_USER");
        sharedPassword = qgetenv("CLINOVA_TEST_MYSQL_PASSWORD");
        if (!configured()) {
            if (TestSupport::inCI())
                QFAIL("no Galera cluster: scripts/test.sh starts one (scripts/galera.sh)");
            QSKIP("no Galera cluster (CLINOVA_GALERA_*; scripts/galera.sh starts one)");
        }
        nodesUp();
    }

    void cleanup()
    {
        nodesUp();
        ClientDocFixture::release();
        Clock::reset();
        useServer(false);
    }

    void stations_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("one server") << QStringLiteral("single");
        QTest::newRow("one node") << QStringLiteral("node");
        QTest::newRow("spread") << QStringLiteral("spread");
        QTest::newRow("spread, a node killed") << QStringLiteral("spread-kill");
    }

    void stations()
    {
        QFETCH(QString, where);
        const bool cluster = where != QLatin1String("single");
        const bool spread = where.startsWith(QLatin1String("spread"));
        const bool kill = where == QLatin1String("spread-kill");
        const int stations = 8;
        const int run = seconds();
        useServer(cluster);
        TestDb db;
        TESTDB_OPEN(db, TestDb::MySQL);
        QVERIFY(StationLines::start(db));
        for (int i = 0; i < stations; ++i)
            QVERIFY(StationLines::patient(5000 + i, 42, QStringLiteral("Pet %1").arg(i)));
        const QString database = db.connectionSettings().database;

        // The stations, each with its own connection: through the proxy when spread (the proxy
        // hands them to the nodes in turn), else to the server or the first node.
        QProcessEnvironment base = StationRun::environment(db);
        if (spread) {
            const Db::ConnectionSettings c = clusterConnection(env("CLINOVA_GALERA_PROXY_PORT").toInt(), database);
            base.insert(QStringLiteral("CLINOVA_STATION_PORT"), QString::number(c.port));
        }
        std::vector<std::unique_ptr<QProcess>> processes;
        QElapsedTimer ran;
        ran.start();
        for (int i = 0; i < stations; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(base);
            p->start(StationRun::program(),
                     {QStringLiteral("loop"), QStringLiteral("0"), QStringLiteral("42"), QString::number(5000 + i), QString::number(run)});
            QVERIFY(p->waitForStarted(10000));
            processes.push_back(std::move(p));
        }
        QString pid;
        if (kill) {
            // A third of the way through: the third node dies at once.
            QTest::qWait(run * 1000 / 3);
            QString out;
            QVERIFY2(galeraScript({QStringLiteral("node-pid"), env("CLINOVA_GALERA_DIR"), QStringLiteral("3")}, &out), qPrintable(out));
            pid = out;
            QVERIFY(pid.toInt() > 0);
            QCOMPARE(::kill(pid.toInt(), SIGKILL), 0);
            qInfo("node 3 (process %s) killed after %.1f s", qPrintable(pid), ran.elapsed() / 1000.0);
        }
        Tally tally;
        for (auto& p : processes) {
            p->waitForFinished(run * 1000 + 180000);
            tally.add(QString::fromLocal8Bit(p->readAllStandardOutput()) + QString::fromLocal8Bit(p->readAllStandardError()));
        }
        const double elapsed = ran.elapsed() / 1000.0;
        qInfo("8 stations, %s, %d s: %s", qPrintable(QString::fromLatin1(QTest::currentDataTag())), run, qPrintable(tally.text(run)));
        QVERIFY2(tally.problems.isEmpty(), qPrintable(tally.problems.join(QLatin1Char('\n'))));
        QCOMPARE(tally.stations, stations);
        // Nothing reaches a user: a COMMIT whose answer was lost when its node died is looked up
        // by its token on the node the station reconnects to (stored: done; not: run once more).
        QVERIFY2(tally.boxes.isEmpty(), qPrintable(tally.boxes.join(QLatin1Char('\n'))));
        QCOMPARE(tally.failed, 0);
        QVERIFY(tally.stores > 0);
        QVERIFY(elapsed < run + 120);

        if (kill) {
            // The killed node back in the cluster (it catches up by state transfer).
            QString out;
            QVERIFY2(galeraScript({QStringLiteral("start-node"), env("CLINOVA_GALERA_DIR"), QStringLiteral("3")}, &out), qPrintable(out));
        }
        // Every invariant on every node (one node for the plain server).
        const QList<int> ports = cluster ? nodePorts() : QList<int>{-1};
        int documents = -1;
        for (int port : ports) {
            QString why;
            const QString name = QStringLiteral("galera_check_%1").arg(port);
            if (port > 0)
                QVERIFY2(Db::open(clusterConnection(port, database), &why, name), qPrintable(why));
            QSqlDatabase node = port > 0 ? QSqlDatabase::database(name) : db.database();
            if (port > 0) {
                QSqlQuery wait(node);
                QVERIFY(wait.exec(QStringLiteral("SET SESSION wsrep_sync_wait=1")));
            }
            const QStringList violations = Invariants::check(node);
            QVERIFY2(violations.isEmpty(), qPrintable(QStringLiteral("port %1:\n").arg(port) + violations.join(QLatin1Char('\n'))));
            QSqlQuery q(node);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Journal")) && q.next());
            if (documents < 0)
                documents = q.value(0).toInt();
            QCOMPARE(q.value(0).toInt(), documents); // the same ledger on every node
            q = QSqlQuery();
            node = QSqlDatabase();
            if (port > 0)
                QSqlDatabase::removeDatabase(name);
        }
        qInfo("invariants hold on %d node(s); %d ledger rows on each", int(ports.size()), documents);
    }
};

CLINOVA_TEST_MAIN(TestGalera)
#include "tst_galera.moc"
