// Two dispensing stations at once on MariaDB (child processes started together):
//   - both save 50 invoices through their dispense pages, with the same items in opposite line
//     orders, every tenth store into one pending invoice that both share: every line is stored
//     once, each stock falls by exactly the sum, no two stores share an invoice number, and no
//     deadlock reaches a station (no store had to run again);
//   - one saves 50 times into a patient's pending invoice while the other keeps processing it:
//     each store lands in the invoice before it is completed or in a new pending one, so every
//     completed invoice is billed for exactly its lines;
//   - both void the same 40 invoices and 40 receipts at once: each document is voided once, its
//     stock put back once and the rows its receipt paid reopened, without a deadlock.
#include <QProcess>
#include <QtTest>

#include "dispensefixture.h"

using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

class TestDispenseStations : public QObject {
    Q_OBJECT

    // Starts the two stations, lets them go at once and checks that both ended well.
    static void runStations(const TestDb& db, const QStringList& first, const QStringList& second)
    {
        const Db::ConnectionSettings c = db.connectionSettings();
        const QString station = TestSupport::buildPath(QStringLiteral("tests/dispensing/dispensestation"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CLINOVA_STATION_PASSWORD"), c.password);
        const QStringList connection{c.host, QString::number(c.port), c.user, c.database};
        QProcess a, b;
        a.setProcessEnvironment(env);
        b.setProcessEnvironment(env);
        a.start(station, connection + first);
        b.start(station, connection + second);
        for (QProcess* p : {&a, &b}) {
            QVERIFY(p->waitForStarted(10000));
            while (!p->canReadLine())
                QVERIFY2(p->waitForReadyRead(30000), p->readAllStandardError().constData());
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        a.write("go\n");
        b.write("go\n");
        QVERIFY(a.waitForBytesWritten(10000));
        QVERIFY(b.waitForBytesWritten(10000));
        for (QProcess* p : {&a, &b}) {
            QVERIFY(p->waitForFinished(180000));
            const QByteArray errors = p->readAllStandardError();
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QVERIFY2(p->exitCode() == 0, errors.constData());
            // No transaction had to run again: the stations never deadlocked.
            QCOMPARE(p->readAllStandardOutput().trimmed(), QByteArray("retries 0"));
        }
    }

    bool start(TestDb& db)
    {
        QString why;
        if (!ClientDocFixture::start(db, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        if (!DispenseFixture::practice() || !run(QStringLiteral("UPDATE Goods SET Quantity=10000"))
            || !run(QStringLiteral("UPDATE Medication SET Quantity=10000")))
            return false;
        // The patients the stations sell to (a store confirms that its patient exists).
        QList<int> pets{777};
        for (int i = 0; i < 50; ++i)
            pets << 10000 + i << 20000 + i;
        for (int pet : pets)
            if (!DispenseFixture::patient(pet, 42, QStringLiteral("Pet %1").arg(pet)))
                return false;
        return true;
    }

private slots:
    void cleanup() { ClientDocFixture::release(); }

    void twoStations()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::MySQL);
        QVERIFY(start(db));
        QVERIFY(run(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                   "VALUES (5000,'2024-06-12',777,42,'P',0.14,0,'Sue')")));
        runStations(db,
            {QStringLiteral("A"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("10000"), QStringLiteral("save")},
            {QStringLiteral("B"), QStringLiteral("50"), QStringLiteral("1"), QStringLiteral("20000"), QStringLiteral("save")});
        if (QTest::currentTestFailed())
            return;

        // 100 stores of six lines; 90 invoices of their own, 10 stores in the shared one.
        QCOMPARE(count(QStringLiteral("InvoiceItem")), 600);
        QCOMPARE(count(QStringLiteral("Invoice")), 91);
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceNumber=5000")), 60);
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=777")), 1);
        // Every other invoice holds exactly one store: six lines of its own pet.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM (SELECT InvoiceNumber FROM InvoiceItem WHERE InvoiceNumber<>5000 "
                                      "GROUP BY InvoiceNumber HAVING COUNT(*)=6 AND COUNT(DISTINCT PetNumber)=1) t"))
                     .toInt(),
            90);
        QCOMPARE(
            value(QStringLiteral("SELECT COUNT(*) FROM Invoice i WHERE MyNumber<>5000 AND NOT EXISTS (SELECT 1 FROM InvoiceItem "
                                 "l WHERE l.InvoiceNumber=i.MyNumber AND l.PetNumber=i.PetNumber)"))
                .toInt(),
            0);
        // Station B's lines in its own (opposite) order.
        QCOMPARE(value(QStringLiteral("SELECT Category FROM InvoiceItem WHERE InvoiceNumber=(SELECT MIN(MyNumber) FROM Invoice "
                                      "WHERE Cashier='B') ORDER BY MyNumber LIMIT 1"))
                     .toString(),
            QStringLiteral("Medication"));
        // Each stock down by exactly the sum of its lines.
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Goods"), QStringLiteral("G1")), 10000.0 - 100);
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Goods"), QStringLiteral("G2")), 10000.0 - 200);
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Goods"), QStringLiteral("G3")), 10000.0 - 100);
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Goods"), QStringLiteral("G4")), 10000.0 - 300);
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Medication"), QStringLiteral("M2")), 10000.0 - 100);
    }

    void storeRacesCompletion()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::MySQL);
        QVERIFY(start(db));
        runStations(db,
            {QStringLiteral("A"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("save")},
            {QStringLiteral("R"), QStringLiteral("300"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("complete")});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("PetNumber=777")), 300);
        QCOMPARE(value(QStringLiteral("SELECT SUM(Price) FROM InvoiceItem WHERE PetNumber=777")).toDouble(), 50 * 532.5);
        // Reception completed several of them while the lines were coming in...
        QVERIFY(count(QStringLiteral("Journal"), QStringLiteral("Description='I'")) > 1);
        // ... and each completed invoice is billed for exactly its lines, once.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Invoice i WHERE Status='C' AND (SELECT COUNT(*) FROM Journal j WHERE "
                                      "j.MyNumber=i.MyNumber AND j.Description='I')<>1"))
                     .toInt(),
            0);
        QCOMPARE(
            value(QStringLiteral("SELECT COUNT(*) FROM Invoice i JOIN Journal j ON j.MyNumber=i.MyNumber AND j.Description='I' "
                                 "WHERE j.Amount<>(SELECT SUM(Price) FROM InvoiceItem l WHERE l.InvoiceNumber=i.MyNumber)"))
                .toInt(),
            0);
        // At most one invoice is still pending, and no store was split over two invoices.
        QVERIFY(count(QStringLiteral("Invoice"), QStringLiteral("Status='P'")) <= 1);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM (SELECT InvoiceNumber FROM InvoiceItem GROUP BY InvoiceNumber "
                                      "HAVING MOD(COUNT(*),6)<>0) t"))
                     .toInt(),
            0);
    }

    void voidsAtOnce()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::MySQL);
        QVERIFY(start(db));
        // Invoices 1001-1040 (three items in turning orders, a remarks line) and receipts
        // 1001-1040, each of which paid invoice 2000+i.
        const char* items[][3] = {{"Goods", "G1", "1"}, {"Medication", "M2", "2"}, {"Goods", "G3", "1"}};
        for (int i = 1; i <= 40; ++i) {
            const int number = 1000 + i;
            QVERIFY(run(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                       "VALUES (?,'2024-06-12',420,42,'C',0.14,0,'Sue')"),
                {number}));
            for (int k = 0; k < 3; ++k) {
                const auto& item = items[(i + k) % 3];
                QVERIFY(run(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Quantity,Category,Code,Price,"
                                           "Description) VALUES ('2024-06-12',?,420,?,?,?,10,'Item')"),
                    {number, QLatin1String(item[2]), QLatin1String(item[0]), QLatin1String(item[1])}));
            }
            QVERIFY(run(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Quantity,Category,Code,Price,"
                                       "Description) VALUES ('2024-06-12',?,420,0,'Remarks','',0,'Twice daily')"),
                {number}));
            QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,CrossRef) VALUES "
                                       "(42,'I','2024-06-12',30,?,0),(42,'R','2024-06-12',-15,?,0),"
                                       "(42,'I','2024-06-01',15,?,?)"),
                {number, number, 2000 + i, number}));
        }
        runStations(db,
            {QStringLiteral("A"), QStringLiteral("40"), QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("void")},
            {QStringLiteral("B"), QStringLiteral("40"), QStringLiteral("0"), QStringLiteral("1000"), QStringLiteral("void")});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='VI'")), 40);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='VR'")), 40);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND CrossRef<>0")), 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I'")), 40);
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Goods"), QStringLiteral("G1")), 10000.0 + 40);
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Medication"), QStringLiteral("M2")), 10000.0 + 80);
        QCOMPARE(DispenseFixture::stock(QStringLiteral("Goods"), QStringLiteral("G3")), 10000.0 + 40);
    }
};

CLINOVA_TEST_MAIN(TestDispenseStations)
#include "tst_dispensestations.moc"
