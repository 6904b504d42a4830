// Stations at once: two and then eight stations (child processes, each its own connection),
// started at one moment, on the private MariaDB and PostgreSQL and on a SQLite file in WAL mode:
//   - all complete the same pending invoice: it is posted once (one Journal row), no station is
//     shown an error;
//   - all edit the same pending invoice (the dispense page's Edit): one takes its lines back,
//     every other is told "There are no Items pending", the stock comes back once;
//   - all pull the same quote into their dispense pages: each gets its lines, the quote stays;
//   - half store invoices with stock, half store receipts paying two invoices each: every store
//     lands whole under its own number;
//   - half sell to a client and half take its payments while one more station merges that
//     client into another: nothing is posted to the removed account (a station that comes after
//     the merge is told to load the client again), and the sum of all balances before, plus the
//     sales, less the payments, is the sum after, to the cent.
// After each case every invariant of the database holds.
#include <QtTest>
#include <memory>

#include "dialogseam.h"
#include "docprint.h"
#include "invariants.h"
#include "stationlines.h"
#include "stationrun.h"

using ClientDocFixture::count;
using ClientDocFixture::value;

class TestConcurrency : public QObject {
    Q_OBJECT

    // Starts one station per argument list, lets them all go at one moment, waits for their end.
    static QList<StationRun::Outcome> together(const TestDb& db, const QList<QStringList>& stations)
    {
        QProcessEnvironment env = StationRun::environment(db);
        env.insert(QStringLiteral("CLINOVA_STATION_WAIT"), QStringLiteral("1"));
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QStringList& args : stations) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(StationRun::program(), QStringList{args.value(0), QStringLiteral("0")} + args.mid(1));
            processes.push_back(std::move(p));
        }
        for (auto& p : processes) {
            if (!p->waitForStarted(10000))
                return {};
            while (!p->canReadLine())
                if (!p->waitForReadyRead(30000))
                    return {};
            if (p->readLine().trimmed() != "ready")
                return {};
        }
        for (auto& p : processes)
            p->write("go\n");
        QList<StationRun::Outcome> outcomes;
        for (auto& p : processes) {
            p->waitForBytesWritten(10000);
            p->waitForFinished(180000);
            outcomes << StationRun::read(*p);
        }
        return outcomes;
    }

    static QString describe(const QList<StationRun::Outcome>& outcomes)
    {
        QStringList lines;
        for (const StationRun::Outcome& o : outcomes)
            lines << QStringLiteral("exit %1, %2, %3 %4").arg(o.exitCode).arg(o.done, o.boxes.join(QLatin1Char(';')), QString::fromUtf8(o.errors));
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
    }

    void stations_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("stations");
        for (TestDb::Dialect d : {TestDb::MySQL, TestDb::SQLite, TestDb::PostgreSQL})
            for (int n : {2, 8})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 stations").arg(TestDb::dialectName(d)).arg(n))) << int(d) << n;
    }

    void stations()
    {
        QFETCH(int, dialect);
        QFETCH(int, stations);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        const QString engine = TestDb::dialectName(TestDb::Dialect(dialect));

        // The same pending invoice completed at every station.
        const DispenseStore::Result pending = DispenseStore::store(StationLines::request(42, 420), StationLines::lines());
        QVERIFY(pending.committed());
        QList<QStringList> all;
        for (int i = 0; i < stations; ++i)
            all << QStringList{QStringLiteral("complete"), QStringLiteral("42"), QStringLiteral("420"), QString::number(pending.number)};
        QList<StationRun::Outcome> outcomes = together(db, all);
        QCOMPARE(outcomes.size(), stations);
        for (const StationRun::Outcome& o : outcomes)
            QVERIFY2(!o.killed && o.exitCode == 0 && o.boxes.isEmpty(), qPrintable(describe(outcomes)));
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("MyNumber=? AND Description='I'"), {pending.number}), 1);
        QCOMPARE(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=?"), {pending.number}).toString(), QStringLiteral("C"));
        QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        qInfo("%s, %d stations completing one invoice: posted once, no station shown a message", qPrintable(engine), stations);

        // The same pending invoice edited at every station.
        const double goods = value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1'")).toDouble();
        const DispenseStore::Result edited = DispenseStore::store(StationLines::request(42, 420), StationLines::lines());
        QVERIFY(edited.committed());
        all.clear();
        for (int i = 0; i < stations; ++i)
            all << QStringList{QStringLiteral("edit"), QStringLiteral("42"), QStringLiteral("420")};
        outcomes = together(db, all);
        QCOMPARE(outcomes.size(), stations);
        int winners = 0;
        QStringList told;
        for (const StationRun::Outcome& o : outcomes) {
            QVERIFY2(!o.killed && o.exitCode == 0, qPrintable(describe(outcomes)));
            if (o.done == QLatin1String("taken 3") && o.boxes.isEmpty())
                ++winners;
            else
                told << o.boxes;
        }
        QVERIFY2(winners == 1, qPrintable(describe(outcomes)));
        QCOMPARE(told.size(), stations - 1);
        for (const QString& box : told)
            QCOMPARE(box, QStringLiteral("Edit Invoice|There are no Items pending"));
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("MyNumber=?"), {edited.number}), 0);
        QCOMPARE(value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1'")).toDouble(), goods);
        violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        qInfo("%s, %d stations editing one pending invoice: one took its lines, %d were told \"%s\"", qPrintable(engine), stations,
            int(told.size()), qPrintable(told.value(0)));

        // The same quote pulled at every station.
        DispenseStore::Request quote = StationLines::request(42, 420);
        quote.ownInvoice = true;
        quote.stock = false;
        const DispenseStore::Result quoted = DispenseStore::store(quote, StationLines::lines());
        QVERIFY(quoted.committed());
        utils->documentMode = 1;
        utils->setDetails(42, 420);
        QCOMPARE(utils->processInvoice(quoted.number, false), 1);
        utils->documentMode = 0;
        all.clear();
        for (int i = 0; i < stations; ++i)
            all << QStringList{QStringLiteral("pull"), QStringLiteral("42"), QStringLiteral("420"), QString::number(quoted.number)};
        outcomes = together(db, all);
        QCOMPARE(outcomes.size(), stations);
        for (const StationRun::Outcome& o : outcomes)
            QVERIFY2(!o.killed && o.exitCode == 0 && o.boxes.isEmpty() && o.done == QLatin1String("pulled 3"), qPrintable(describe(outcomes)));
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceNumber=?"), {quoted.number}), 3);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("MyNumber=? AND Description='Q'"), {quoted.number}), 1);
        violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        qInfo("%s, %d stations pulling one quote: each took its 3 lines, the quote stays", qPrintable(engine), stations);

        // Invoices and receipts stored at once.
        all.clear();
        QList<int> pets;
        for (int i = 0; i < stations; ++i) {
            if (i % 2 == 0) {
                const int pet = 5000 + i;
                QVERIFY(StationLines::patient(pet, 42, QStringLiteral("Pet %1").arg(i)));
                pets << pet;
                all << QStringList{QStringLiteral("invoice"), QStringLiteral("42"), QString::number(pet)};
            } else {
                const int a = StationLines::completedInvoice(43, 430), b = StationLines::completedInvoice(43, 430);
                QVERIFY(a > 0 && b > 0);
                all << QStringList{QStringLiteral("receipt"), QStringLiteral("43"), QString::number(a), QString::number(b)};
            }
        }
        const int receipts = count(QStringLiteral("Receipt"));
        outcomes = together(db, all);
        QCOMPARE(outcomes.size(), stations);
        for (const StationRun::Outcome& o : outcomes)
            QVERIFY2(!o.killed && o.exitCode == 0 && o.boxes.isEmpty(), qPrintable(describe(outcomes)));
        for (int pet : pets) {
            QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=? AND Status='C'"), {pet}), 1);
            QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("PetNumber=?"), {pet}), 3);
        }
        QCOMPARE(count(QStringLiteral("Receipt")), receipts + stations / 2);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=43 AND Description='I' AND CrossRef=0")), 0);
        violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        qInfo("%s, %d stations storing invoices and receipts at once: every store whole", qPrintable(engine), stations);
        // A client merged away while the stations sell to it and take its payments: nothing is
        // posted to the removed account, and no amount is lost or doubled.
        const int from = 7000 + stations;
        QVERIFY(StationLines::owner(from, QStringLiteral("Merged")));
        all.clear();
        for (int i = 0; i < stations; ++i) {
            const int pet = from * 10 + i;
            QVERIFY(StationLines::patient(pet, from, QStringLiteral("Pet %1").arg(i)));
            if (i % 2 == 0) {
                all << QStringList{QStringLiteral("invoice"), QString::number(from), QString::number(pet)};
            } else {
                const int a = StationLines::completedInvoice(from, pet), b = StationLines::completedInvoice(from, pet);
                QVERIFY(a > 0 && b > 0);
                all << QStringList{QStringLiteral("receipt"), QString::number(from), QString::number(a), QString::number(b)};
            }
        }
        all.insert(stations / 2, QStringList{QStringLiteral("merge"), QString::number(from), QStringLiteral("42")});
        auto total = [](const QString& where) {
            return qRound64(value(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE ") + where).toDouble() * 100);
        };
        const QString counted = QStringLiteral("Description NOT IN ('Q','VI','VR','VF')");
        const qint64 balancesBefore = total(counted);
        const int lastJournal = value(QStringLiteral("SELECT COUNT(*) FROM Journal")).toInt();
        const int invoicesBefore = value(QStringLiteral("SELECT COALESCE(MAX(MyNumber),0) FROM Invoice")).toInt();
        const int receiptsBefore = value(QStringLiteral("SELECT COALESCE(MAX(MyNumber),0) FROM Receipt")).toInt();
        Q_UNUSED(lastJournal);
        outcomes = together(db, all);
        QCOMPARE(outcomes.size(), int(all.size()));
        int refused = 0;
        for (const StationRun::Outcome& o : outcomes) {
            QVERIFY2(!o.killed, qPrintable(describe(outcomes)));
            if (o.exitCode != 0) {
                // Only the merge's own message: the client was gone when the station wrote.
                QVERIFY2(!o.boxes.isEmpty() && o.boxes.join(QLatin1Char(' ')).contains(QLatin1String("load the client again")),
                         qPrintable(describe(outcomes)));
                ++refused;
            }
        }
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=?"), {from}), 0);
        for (const char* table : {"Journal", "Invoice", "Receipt", "Patient"})
            QCOMPARE(count(QLatin1String(table), QStringLiteral("AccountNumber=?"), {from}), 0);
        const qint64 sales = total(QStringLiteral("Description='I' AND MyNumber>") + QString::number(invoicesBefore));
        const qint64 payments = -total(QStringLiteral("Description='R' AND MyNumber>") + QString::number(receiptsBefore));
        QCOMPARE(total(counted), balancesBefore + sales - payments);
        violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        qInfo("%s, %d stations selling to and paying for a client merged meanwhile: %d refused, %.2f sold, %.2f paid, "
              "balances add up to the cent",
              qPrintable(engine), stations, refused, sales / 100.0, payments / 100.0);
    }
};

CLINOVA_TEST_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
