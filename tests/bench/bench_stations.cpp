// Eight stations at once: each a process of this program with its own connection and its own
// Utility object, storing invoices as the dispense page does (DispenseStore::store, 10 lines of
// stock items shared by all stations), completing them through the preview's "F5 Process"
// (Utility::processInvoice) and paying every third one at once with a receipt and its link
// (the payment page's store, ReceiptStore, then Utility::processReceipt), for
// CLINOVA_BENCH_SECONDS seconds (default 60); first on MariaDB, then on SQLite in WAL mode
// (CLINOVA_BENCH_ENGINES chooses). Afterwards: invoices and receipts per second, the
// transactions the transaction layer ran again (deadlocks, lock timeouts, busy), what reached a
// user (an error box, a failed store), and every invariant of the practice checked.
//
// The practice is that of CLINOVA_BENCH_SCALE (default here 0.01: the locks the stations take
// do not depend on the ledger's length, and the invariants of the whole practice are checked
// within seconds); CLINOVA_BENCH_STATIONS sets their number (default 8).
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cstdio>

#include "benchsupport.h"
#include "clientdocfixture.h"
#include "clock.h"
#include "dialogseam.h"
#include "dispensestore.h"
#include "invariants.h"
#include "money.h"
#include "utility.h"

namespace {

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

// What one station did.
struct Tally {
    int invoices = 0;
    int receipts = 0;
    int begins = 0;   // transactions begun (every try)
    int commits = 0;  // and committed
    int failed = 0;   // stores or completions that did not succeed
    int shown = 0;    // error boxes a user would have seen
    QString text() const
    {
        return QStringLiteral("STATION invoices=%1 receipts=%2 begins=%3 commits=%4 failed=%5 shown=%6")
            .arg(invoices).arg(receipts).arg(begins).arg(commits).arg(failed).arg(shown);
    }
    static Tally parse(const QString& output, bool* found)
    {
        Tally t;
        const QRegularExpression line(QStringLiteral("STATION invoices=(\\d+) receipts=(\\d+) begins=(\\d+) commits=(\\d+) "
                                                     "failed=(\\d+) shown=(\\d+)"));
        const QRegularExpressionMatch m = line.match(output);
        *found = m.hasMatch();
        if (*found) {
            t.invoices = m.captured(1).toInt();
            t.receipts = m.captured(2).toInt();
            t.begins = m.captured(3).toInt();
            t.commits = m.captured(4).toInt();
            t.failed = m.captured(5).toInt();
            t.shown = m.captured(6).toInt();
        }
        return t;
    }
    void add(const Tally& o)
    {
        invoices += o.invoices;
        receipts += o.receipts;
        begins += o.begins;
        commits += o.commits;
        failed += o.failed;
        shown += o.shown;
    }
};

// The stock items every station sells: two of each of the five stock tables.
QList<QPair<QString, QString>> stockItems()
{
    QList<QPair<QString, QString>> items;
    for (const char* category : {"Goods", "Medication", "Injection", "Lab", "Hospital"}) {
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT Code FROM %1 WHERE Active='Y' ORDER BY Code").arg(QLatin1String(category))))
            continue;
        for (int i = 0; i < 2 && q.next(); ++i)
            items << qMakePair(QString::fromLatin1(category), q.value(0).toString());
    }
    return items;
}

// One station's work until the time is up.
Tally station(int index, int stations, int seconds)
{
    Tally t;
    Db::setStatementHook([&t](const QString& statement) {
        if (statement == QLatin1String("BEGIN"))
            ++t.begins;
        else if (statement == QLatin1String("COMMIT"))
            ++t.commits;
    });
    // Its clients: every stations-th client with an animal, from the station's index on.
    QList<QPair<int, int>> clients;
    {
        QSqlQuery q;
        q.exec(QStringLiteral("SELECT AccountNumber,MIN(PetNumber) FROM Patient WHERE Name<>'Merchandise' AND AccountNumber>2 "
                              "GROUP BY AccountNumber ORDER BY AccountNumber"));
        for (int row = 0; q.next() && clients.size() < 50; ++row)
            if (row % stations == index)
                clients << qMakePair(q.value(0).toInt(), q.value(1).toInt());
    }
    // Its own operator, as at a real station: the invoice document's scratch table is named by
    // the operator's log-in.
    const QList<PracticeGen::Operator> operators = PracticeGen::operators();
    utils->login = operators.at(index % operators.size()).login;
    utils->loginKey = utils->login;
    const QList<QPair<QString, QString>> items = stockItems();
    if (clients.isEmpty() || items.size() < 10)
        return t;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; clock.elapsed() < seconds * 1000LL; ++n) {
        const auto& client = clients.at(n % clients.size());
        utils->setDetails(client.first, client.second);
        // Each invoice takes the shared items in its own order: the store sorts the stock rows.
        const QList<DispenseStore::Line> lines = Bench::saleLines(items, 10, n + index, 10 + index);
        const DispenseStore::Result stored = DispenseStore::store(Bench::saleRequest(client.first, client.second), lines);
        if (!stored.committed() || utils->processInvoice(stored.number, false) != 1) {
            ++t.failed;
            continue;
        }
        ++t.invoices;
        if (n % 3 != 0)
            continue;
        const double amount = Money::nearestCents(
            ClientDocFixture::value(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE Description='I' AND MyNumber=?"),
                                    {stored.number})
                .toDouble());
        if (Bench::payReceipt(client.first, amount, {stored.number}) > 0)
            ++t.receipts;
        else
            ++t.failed;
    }
    Db::setStatementHook({});
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message") && (r.icon == QMessageBox::Critical || r.icon == QMessageBox::Warning)) {
            ++t.shown;
            std::printf("shown: %s: %s\n", qPrintable(r.caption), qPrintable(r.text.left(300)));
        }
    return t;
}

} // namespace

class BenchStations : public QObject
{
    Q_OBJECT

    Bench::Table table;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("CLINOVA_BENCH_SCALE"))
            qputenv("CLINOVA_BENCH_SCALE", "0.01");
    }

    void stations_data()
    {
        QTest::addColumn<int>("dialect");
        for (TestDb::Dialect d : {TestDb::MySQL, TestDb::SQLite})
            if (Bench::engines().contains(d))
                QTest::newRow(qPrintable(TestDb::dialectName(d))) << int(d);
    }
    void stations()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        const QString engine = Bench::engineName(d);
        const int seconds = envInt("CLINOVA_BENCH_SECONDS", 60);
        const int count = envInt("CLINOVA_BENCH_STATIONS", 8);
        const QByteArray worker = qgetenv("CLINOVA_BENCH_WORKER");
        Bench::Session session;
        QString why;
        if (!session.start(d, &why)) {
            if (why.contains(QLatin1String("not configured")))
                QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
        if (!worker.isEmpty()) {
            // A station: its work, its tally on stdout.
            const Tally t = station(worker.toInt(), count, seconds);
            std::printf("%s\n", qPrintable(t.text()));
            std::fflush(stdout);
            return;
        }
        const int invoicesBefore = ClientDocFixture::value(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I'")).toInt();
        session.stop();

        // The stations, each this program running only this row as a worker.
        QList<QProcess*> processes;
        QElapsedTimer ran;
        ran.start();
        for (int i = 0; i < count; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CLINOVA_BENCH_WORKER"), QString::number(i));
            env.insert(QStringLiteral("CLINOVA_BENCH_SCALE"), QString::fromLocal8Bit(qgetenv("CLINOVA_BENCH_SCALE")));
            // The practice this process opened: this process's own isolated cache folder is in
            // the environment the station inherits, and a station looking there would make a
            // practice of its own.
            env.insert(QStringLiteral("CLINOVA_BENCH_CACHE"), Bench::cacheDir());
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("stations:%1").arg(QString::fromLatin1(QTest::currentDataTag()))});
            processes << p;
        }
        Tally total;
        int reported = 0;
        for (QProcess* p : processes) {
            p->waitForFinished(seconds * 1000 + 600000);
            const QString output = QString::fromLocal8Bit(p->readAll());
            bool found = false;
            const Tally t = Tally::parse(output, &found);
            if (found) {
                total.add(t);
                ++reported;
            } else {
                std::printf("a station reported nothing:\n%s\n", qPrintable(output.right(2000)));
            }
            for (const QString& line : output.split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String("shown: ")))
                    std::printf("  %s\n", qPrintable(line));
            delete p;
        }
        const double elapsed = ran.elapsed() / 1000.0;

        QVERIFY2(session.start(d, &why), qPrintable(why));
        const int invoicesAfter = ClientDocFixture::value(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I'")).toInt();
        QElapsedTimer checked;
        checked.start();
        const QStringList violations = Invariants::check();
        Bench::Result r;
        r.operation = QStringLiteral("%1 stations storing invoices and receipts for %2 s").arg(count).arg(seconds);
        r.engine = engine;
        r.runs = reported;
        r.note = QStringLiteral("%1 invoices/s, %2 receipts/s; %3 invoices (%4 new ledger rows), %5 receipts; %6 transactions run again "
                                "(deadlock, lock timeout, busy); %7 failed, %8 boxes shown; invariants %9 (%10 s)")
                     .arg(total.invoices / double(seconds), 0, 'f', 1)
                     .arg(total.receipts / double(seconds), 0, 'f', 1)
                     .arg(total.invoices)
                     .arg(invoicesAfter - invoicesBefore)
                     .arg(total.receipts)
                     .arg(total.begins - total.commits)
                     .arg(total.failed)
                     .arg(total.shown)
                     .arg(violations.isEmpty() ? QStringLiteral("all hold") : QStringLiteral("VIOLATED"))
                     .arg(checked.elapsed() / 1000.0, 0, 'f', 1);
        r.median = elapsed * 1000;
        r.p90 = r.median;
        table.add(r);
        std::printf("%s: %s\n", qPrintable(engine), qPrintable(r.note));
        for (const QString& v : violations)
            std::printf("  %s\n", qPrintable(v));
        std::fflush(stdout);
        QCOMPARE(reported, count);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        QCOMPARE(total.failed, 0);
        QCOMPARE(total.shown, 0);
        QCOMPARE(invoicesAfter - invoicesBefore, total.invoices);
    }

    void cleanupTestCase()
    {
        if (!qEnvironmentVariableIsEmpty("CLINOVA_BENCH_WORKER"))
            return;
        table.report(QStringLiteral("bench_stations"));
    }
};

CLINOVA_TEST_MAIN(BenchStations)
#include "bench_stations.moc"
