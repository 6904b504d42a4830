// A busy practice played for a few minutes (label soak): eight stations (station.cpp "loop")
// storing, completing, paying and voiding at once, two stations on each of four clients (new
// clients every round), in rounds of CLINOVA_SOAK_ROUND seconds (default 30) for
// CLINOVA_SOAK_SECONDS in all (default 150), every round a day of December 2026. In every round a
// station is killed with SIGKILL and started again for the rest of the round, two clients are
// merged, the day is cashed up while the stations work, and the month end runs after the round.
// On a SQLite file, the private MariaDB and PostgreSQL servers, and the Galera cluster of
// scripts/galera.sh (label galera: the stations spread over its nodes through the proxy, one
// node killed with SIGKILL in every round and started again while the stations work).
//
// After every round every invariant holds (on every node of the cluster, and the nodes hold the
// same rows); at the end no station was shown a message box or met a read it could not make,
// and none starved (each stored at least a third of what the median station stored). Each round
// prints its figures: the stores, the stores of each station, and on SQLite the size of the
// write-ahead log through the round and the longest hold of its write lock; at the end the
// longest single step of any station and the reconnections.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <memory>

#include "invariants.h"
#include "schematables.h"
#include "stationlines.h"
#include "stationrun.h"

namespace {

QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

int setting(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

// What one run of a station told (a station killed and started again has several runs).
struct Told {
    int stores = 0, completions = 0, receipts = 0, voids = 0, failed = 0, reconnects = 0, conflicts = 0;
    qint64 longest = 0;
    qint64 held = 0, checkpoint = 0; // SQLite: the longest hold of the write lock, the longest checkpoint
    bool ended = false;              // its closing "tally" came
    QStringList boxes, faults;

    static Told of(const QString& output)
    {
        static const QRegularExpression line(
            QStringLiteral("^(progress|tally) stores=(\\d+) completions=(\\d+) receipts=(\\d+) "
                           "voids=(\\d+) failed=(\\d+) begins=\\d+ commits=\\d+ "
                           "reconnects=(\\d+) conflicts=(\\d+) longest=(\\d+)(?: held=(\\d+) checkpoint=(\\d+))?"));
        Told t;
        for (const QString& l : output.split(QLatin1Char('\n'))) {
            if (l.startsWith(QLatin1String("box "))) {
                t.boxes << l.mid(4);
            } else if (l.startsWith(QLatin1String("fault "))) {
                t.faults << l.mid(6);
            } else {
                const QRegularExpressionMatch m = line.match(l);
                if (!m.hasMatch())
                    continue;
                t.ended = t.ended || m.captured(1) == QLatin1String("tally");
                t.stores = m.captured(2).toInt();
                t.completions = m.captured(3).toInt();
                t.receipts = m.captured(4).toInt();
                t.voids = m.captured(5).toInt();
                t.failed = m.captured(6).toInt();
                t.reconnects = m.captured(7).toInt();
                t.conflicts = m.captured(8).toInt();
                t.longest = m.captured(9).toLongLong();
                t.held = m.captured(10).toLongLong();
                t.checkpoint = m.captured(11).toLongLong();
            }
        }
        return t;
    }
};

struct Station {
    int account = 0, pet = 0;
    std::unique_ptr<QProcess> process;
    int stores = 0, roundStores = 0;
    QList<Told> runs;
};

// The connection of a named database on one node of the cluster.
Db::ConnectionSettings nodeConnection(int port, const QString& database)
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

QProcess* galeraScript(const QStringList& arguments)
{
    auto* p = new QProcess;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QStringLiteral("bash"),
             QStringList{TestSupport::sourcePath(QStringLiteral("scripts/galera.sh"))} + arguments);
    return p;
}

bool galeraScriptRun(const QStringList& arguments, QString* out)
{
    std::unique_ptr<QProcess> p(galeraScript(arguments));
    const bool ended = p->waitForFinished(300000);
    *out = QString::fromLocal8Bit(p->readAll()).trimmed();
    return ended && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

// Each table's checksum on a node (MariaDB's CHECKSUM TABLE), so that nodes can be compared row
// for row.
QStringList checksums(QSqlDatabase db, QString* why)
{
    QStringList sums;
    for (const QString& table : SchemaTables::names()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CHECKSUM TABLE ") + table) || !q.next()) {
            *why = table + QStringLiteral(": ") + q.lastError().text();
            return {};
        }
        sums << table + QLatin1Char('=') + q.value(1).toString();
    }
    return sums;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

    QByteArray sharedPort, sharedUser, sharedPassword;

    static bool onCluster() { return nodePorts().size() == 3 && !env("CLINOVA_STATION_SPREAD_PORT").isEmpty(); }

public:
    TestSoak()
    {
        // A round of the soak outlasts the test library's five minutes per function: its own
        // limit follows the soak's length (read when the first test function starts).
        if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT",
                    QByteArray::number((setting("CLINOVA_SOAK_SECONDS", 150) * 3 + 900) * 1000LL));
    }

private slots:
    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
    }

    void soak_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("cluster");
        QTest::newRow("SQLite") << int(TestDb::SQLite) << false;
        QTest::newRow("MariaDB") << int(TestDb::MySQL) << false;
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL) << false;
        QTest::newRow("Galera") << int(TestDb::MySQL) << true;
    }

    void soak()
    {
        QFETCH(int, dialect);
        QFETCH(bool, cluster);
        if (cluster && !onCluster()) {
            if (TestSupport::inCI())
                QFAIL("no Galera cluster: scripts/test.sh starts one (scripts/galera.sh)");
            QSKIP("no Galera cluster (tests/support/ongalera.sh runs this row on the cluster of scripts/galera.sh)");
        }
        if (!cluster && dialect == TestDb::MySQL && onCluster())
            QSKIP("on the cluster only the Galera row runs");
        const int total = setting("CLINOVA_SOAK_SECONDS", 150);
        const int round = qMin(setting("CLINOVA_SOAK_ROUND", 30), total);
        const int rounds = qMax(1, total / round);
        const int stationCount = 8;
        QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));

        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        const QString engine = cluster ? QStringLiteral("Galera") : TestDb::dialectName(TestDb::Dialect(dialect));
        const QString database = db.connectionSettings().database;
        // In every round four clients with two stations each, a pet for each station: new clients
        // every round, as a practice sees new clients through its month, so what grows is the
        // file, not one account's ledger. And the clients that the merges join, two a round, each
        // with a pet and a completed invoice.
        std::vector<Station> stations(stationCount);
        auto clientOf = [](int r, int i) { return 60001 + 4 * r + i / 2; };
        auto petOf = [](int r, int i) { return 70001 + 10 * r + i; };
        for (int r = 0; r < rounds; ++r)
            for (int i = 0; i < stationCount; ++i) {
                if (i % 2 == 0)
                    QVERIFY(StationLines::owner(clientOf(r, i), QStringLiteral("Client %1.%2").arg(r + 1).arg(i / 2)));
                QVERIFY(
                    StationLines::patient(petOf(r, i), clientOf(r, i), QStringLiteral("Pet %1.%2").arg(r + 1).arg(i)));
            }
        for (int r = 0; r < rounds; ++r)
            for (int k = 0; k < 2; ++k) {
                const int account = 8001 + 2 * r + k;
                QVERIFY(StationLines::owner(account, QStringLiteral("Merged %1").arg(account)));
                QVERIFY(StationLines::patient(account + 1000, account, QStringLiteral("Moved %1").arg(account)));
                QVERIFY(StationLines::completedInvoice(account, account + 1000) > 0);
            }
        QProcessEnvironment environment = StationRun::environment(db);
        auto start = [&](const QStringList& arguments) {
            auto* p = new QProcess;
            p->setProcessEnvironment(environment);
            p->start(StationRun::program(), QStringList{arguments.value(0), QStringLiteral("0")} + arguments.mid(1));
            return p;
        };
        const QString wal = database + QStringLiteral("-wal");
        QStringList problems;
        QStringList boxes;
        QStringList openReads;
        qint64 longest = 0, heldMost = 0, checkpointMost = 0;
        int reconnects = 0, conflicts = 0, stores = 0, kills = 0, nodeKills = 0, merges = 0, cashUps = 0, monthEnds = 0;
        qint64 walLargest = 0;
        QElapsedTimer ran;
        ran.start();

        for (int r = 0; r < rounds; ++r) {
            // Each station loops for the round; one of them is killed at a moment of the round and
            // started again for what is left of it.
            // Every round is a day of the month: its cash-up takes that day's rows.
            environment.insert(QStringLiteral("CLINOVA_STATION_DAY"),
                               QDate(2026, 12, 1).addDays(r).toString(QStringLiteral("yyyy-MM-dd")));
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < stationCount; ++i) {
                Station& s = stations[i];
                s.account = clientOf(r, i);
                s.pet = petOf(r, i);
                s.roundStores = 0;
                s.process.reset(start({QStringLiteral("loop"), QString::number(s.account), QString::number(s.pet),
                                       QString::number(round)}));
            }
            const int victim = int(random.bounded(stationCount));
            const qint64 killAt = round * 1000LL * (20 + random.bounded(50)) / 100;
            const qint64 mergeAt = round * 1000LL * 3 / 10, cashUpAt = round * 1000LL / 2;
            const int node = r % 3 + 1;
            const qint64 nodeKillAt = round * 1000LL * (15 + random.bounded(25)) / 100,
                         nodeStartAt = nodeKillAt + round * 1000LL / 4;
            bool killed = false, nodeKilled = false;
            std::unique_ptr<QProcess> merge, cashUp, nodeStart;
            qint64 walEnd = 0, walMost = 0, roundHeld = 0, roundCheckpoint = 0;
            qint64 loopHeld = 0;
            QStringList heldBy; // SQLite: the longest hold of the lock by the other processes of the round
            // The other processes' holds of a SQLite file's lock ("sqlite held=<ms> checkpoint=<ms>").
            auto holds = [&](const StationRun::Outcome& o, const QString& what) {
                static const QRegularExpression line(QStringLiteral("sqlite held=(\\d+) checkpoint=(\\d+)"));
                const QRegularExpressionMatch m = line.match(QString::fromLocal8Bit(o.output));
                if (m.hasMatch()) {
                    roundHeld = qMax(roundHeld, m.captured(1).toLongLong());
                    heldBy << QStringLiteral("%1 %2 ms").arg(what, m.captured(1));
                    roundCheckpoint = qMax(roundCheckpoint, m.captured(2).toLongLong());
                }
            };
            auto collect = [&](Station& s) {
                const Told told = Told::of(QString::fromLocal8Bit(s.process->readAllStandardOutput()));
                const QString errors = QString::fromLocal8Bit(s.process->readAllStandardError());
                if (!told.ended && s.process->exitStatus() == QProcess::NormalExit)
                    problems << QStringLiteral("round %1: a station ended without its tally (exit %2): %3")
                                    .arg(r + 1)
                                    .arg(s.process->exitCode())
                                    .arg(errors.right(800));
                // The layer's note of a write that began while a read of its connection was open.
                for (const QString& l : errors.split(QLatin1Char('\n')))
                    if (l.contains(QLatin1String("A write began while a read")) && openReads.size() < 5)
                        openReads << l.simplified().right(300);
                s.runs << told;
                s.roundStores += told.stores;
                s.stores += told.stores;
                stores += told.stores;
                longest = qMax(longest, told.longest);
                roundHeld = qMax(roundHeld, told.held);
                loopHeld = qMax(loopHeld, told.held);
                roundCheckpoint = qMax(roundCheckpoint, told.checkpoint);
                reconnects += told.reconnects;
                conflicts += told.conflicts;
                for (const QString& b : told.boxes)
                    boxes << QStringLiteral("round %1, station %2: %3").arg(r + 1).arg(&s - stations.data() + 1).arg(b);
                for (const QString& f : told.faults)
                    problems
                        << QStringLiteral("round %1, station %2: %3").arg(r + 1).arg(&s - stations.data() + 1).arg(f);
            };
            for (;;) {
                const qint64 now = clock.elapsed();
                if (!killed && now >= killAt) {
                    killed = true;
                    Station& s = stations[victim];
                    if (s.process->state() == QProcess::Running) {
                        ::kill(pid_t(s.process->processId()), SIGKILL);
                        s.process->waitForFinished(30000);
                        ++kills;
                        collect(s);
                        const int left = int((round * 1000LL - clock.elapsed()) / 1000);
                        if (left >= 2)
                            s.process.reset(start({QStringLiteral("loop"), QString::number(s.account),
                                                   QString::number(s.pet), QString::number(left)}));
                    }
                }
                if (!merge && now >= mergeAt) {
                    merge.reset(
                        start({QStringLiteral("merge"), QString::number(8001 + 2 * r), QString::number(8002 + 2 * r)}));
                    ++merges;
                }
                if (!cashUp && now >= cashUpAt) {
                    cashUp.reset(start({QStringLiteral("cashup")}));
                    ++cashUps;
                }
                if (cluster && !nodeKilled && now >= nodeKillAt) {
                    nodeKilled = true;
                    QString pid;
                    if (galeraScriptRun({QStringLiteral("node-pid"), env("CLINOVA_GALERA_DIR"), QString::number(node)},
                                        &pid)
                        && pid.toInt() > 0 && ::kill(pid.toInt(), SIGKILL) == 0) {
                        ++nodeKills;
                        qInfo("round %d: node %d (process %s) killed after %.1f s", r + 1, node, qPrintable(pid),
                              clock.elapsed() / 1000.0);
                    } else {
                        problems << QStringLiteral("round %1: node %2 could not be killed: %3")
                                        .arg(r + 1)
                                        .arg(node)
                                        .arg(pid);
                    }
                }
                if (cluster && nodeKilled && !nodeStart && now >= nodeStartAt)
                    nodeStart.reset(
                        galeraScript({QStringLiteral("start-node"), env("CLINOVA_GALERA_DIR"), QString::number(node)}));
                if (QFileInfo::exists(wal)) {
                    walEnd = QFileInfo(wal).size();
                    walMost = qMax(walMost, walEnd);
                }
                bool running = false;
                for (Station& s : stations)
                    running = running || s.process->state() != QProcess::NotRunning;
                if (!running && now >= round * 1000LL && merge && cashUp && merge->state() == QProcess::NotRunning
                    && cashUp->state() == QProcess::NotRunning)
                    break;
                if (now > round * 1000LL + 300000) {
                    problems << QStringLiteral("round %1: the stations did not end").arg(r + 1);
                    break;
                }
                QTest::qWait(200);
            }
            for (Station& s : stations) {
                if (s.process->state() != QProcess::NotRunning) {
                    s.process->kill();
                    s.process->waitForFinished(10000);
                }
                collect(s);
            }
            for (QProcess* p : {merge.get(), cashUp.get()}) {
                const StationRun::Outcome o = StationRun::read(*p);
                holds(o, p->arguments().value(0));
                for (const QString& b : o.boxes)
                    boxes << QStringLiteral("round %1, %2: %3").arg(r + 1).arg(p->arguments().value(0), b);
                if (o.done.isEmpty() || o.done == QLatin1String("failed"))
                    problems << QStringLiteral("round %1: %2 failed: %3")
                                    .arg(r + 1)
                                    .arg(p->arguments().value(0), QString::fromUtf8(o.errors).right(800));
            }
            if (nodeStart) {
                nodeStart->waitForFinished(300000);
                if (nodeStart->exitStatus() != QProcess::NormalExit || nodeStart->exitCode() != 0)
                    problems << QStringLiteral("round %1: node %2 did not start again: %3")
                                    .arg(r + 1)
                                    .arg(node)
                                    .arg(QString::fromLocal8Bit(nodeStart->readAll()).right(800));
            }
            // The month end of the day's books, after the round.
            {
                std::unique_ptr<QProcess> monthEnd(start({QStringLiteral("monthend")}));
                monthEnd->waitForFinished(300000);
                const StationRun::Outcome o = StationRun::read(*monthEnd);
                holds(o, QStringLiteral("monthend"));
                ++monthEnds;
                for (const QString& b : o.boxes)
                    boxes << QStringLiteral("round %1, month end: %2").arg(r + 1).arg(b);
                if (o.done.isEmpty())
                    problems << QStringLiteral("round %1: the month end failed: %2")
                                    .arg(r + 1)
                                    .arg(QString::fromUtf8(o.errors).right(800));
            }

            // Every invariant, on every node; the nodes hold the same rows.
            const QList<int> ports = cluster ? nodePorts() : QList<int>{-1};
            QStringList first;
            for (int port : ports) {
                const QString name = QStringLiteral("soak_check_%1").arg(port);
                QString why;
                if (port > 0 && !Db::open(nodeConnection(port, database), &why, name)) {
                    problems << QStringLiteral("round %1: node on port %2 cannot be reached: %3")
                                    .arg(r + 1)
                                    .arg(port)
                                    .arg(why);
                    continue;
                }
                {
                    QSqlDatabase node = port > 0 ? QSqlDatabase::database(name) : db.database();
                    if (port > 0) {
                        QSqlQuery wait(node);
                        wait.exec(QStringLiteral("SET SESSION wsrep_sync_wait=1"));
                    }
                    for (const QString& v : Invariants::check(node))
                        problems << QStringLiteral("round %1, port %2: %3").arg(r + 1).arg(port).arg(v);
                    if (port > 0) {
                        const QStringList sums = checksums(node, &why);
                        if (sums.isEmpty())
                            problems
                                << QStringLiteral("round %1, port %2: no checksums: %3").arg(r + 1).arg(port).arg(why);
                        else if (first.isEmpty())
                            first = sums;
                        else if (sums != first)
                            problems << QStringLiteral("round %1: the nodes differ: %2 against %3")
                                            .arg(r + 1)
                                            .arg(sums.join(QLatin1Char(' ')), first.join(QLatin1Char(' ')));
                    }
                }
                if (port > 0)
                    QSqlDatabase::removeDatabase(name);
            }

            QStringList each;
            int roundStores = 0;
            for (const Station& s : stations) {
                each << QString::number(s.roundStores);
                roundStores += s.roundStores;
            }
            walLargest = qMax(walLargest, walMost);
            heldMost = qMax(heldMost, roundHeld);
            checkpointMost = qMax(checkpointMost, roundCheckpoint);
            qInfo("%s round %d of %d s: %d stores (stations %s)%s%s", qPrintable(engine), r + 1, round, roundStores,
                  qPrintable(each.join(QLatin1Char(' '))),
                  dialect == TestDb::SQLite ? qPrintable(
                      QStringLiteral("; WAL up to %1 KB, %2 KB at the end; database %3 KB; lock held at most "
                                     "%4 ms by a station (%5), checkpoint at most %6 ms")
                          .arg(walMost / 1024)
                          .arg(walEnd / 1024)
                          .arg(QFileInfo(database).size() / 1024)
                          .arg(loopHeld)
                          .arg(heldBy.join(QStringLiteral(", ")))
                          .arg(roundCheckpoint))
                                            : "",
                  cluster ? qPrintable(QStringLiteral("; node %1 killed and started again").arg(node)) : "");
        }

        // No station starved: each stored at least a third of what the median station stored.
        QList<int> totals;
        QStringList each;
        for (const Station& s : stations) {
            totals << s.stores;
            each << QString::number(s.stores);
        }
        std::sort(totals.begin(), totals.end());
        const int median = (totals.at(stationCount / 2 - 1) + totals.at(stationCount / 2)) / 2;
        qInfo(
            "%s: %d rounds in %.0f s: %d stores (stations %s), the least %d against a median of %d; longest step %lld ms; "
            "%d station kills, %d node kills, %d merges, %d cash-ups, %d month ends; %d reconnections, %d cluster "
            "conflicts%s; %d boxes",
            qPrintable(engine), rounds, ran.elapsed() / 1000.0, stores, qPrintable(each.join(QLatin1Char(' '))),
            totals.first(), median, longest, kills, nodeKills, merges, cashUps, monthEnds, reconnects, conflicts,
            dialect == TestDb::SQLite
                ? qPrintable(QStringLiteral("; WAL at most %1 KB, lock held at most %2 ms, checkpoint at most %3 ms")
                                 .arg(walLargest / 1024)
                                 .arg(heldMost)
                                 .arg(checkpointMost))
                : "",
            int(boxes.size()));
        for (const QString& l : openReads)
            qInfo("%s", qPrintable(l));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QVERIFY(stores > 0);
        QVERIFY2(totals.first() * 3 >= median,
                 qPrintable(QStringLiteral("a station starved: %1").arg(each.join(QLatin1Char(' ')))));
    }
};

CLINOVA_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
