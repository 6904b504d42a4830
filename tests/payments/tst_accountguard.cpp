// Writes that post to an account against a merge committed by a second station (its own
// connection) between the station's reading of the client and its write, on each dialect:
// the write is refused with the message to load the client again and stores nothing; a write
// that comes first is moved by the merge with the rest; a purge whose questions a sale at another
// station overtakes refuses. And the receipt store: row, posting and
// links in one transaction, withdrawn whole when its document is closed, a leftover receipt
// without its posting removed and never counted.
#include <QtTest>

#include "accountguard.h"
#include "dbtransaction.h"
#include "invariants.h"
#include "ledgervoid.h"
#include "receiptstore.h"
#include "recordmerge.h"
#include "secondstation.h"
#include "stationlines.h"
#include "utility.h"

using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

namespace {
// The second station: its own connection to the test's database.
struct SecondStation : SecondConnection {
    using SecondConnection::SecondConnection;
    bool mergeClients(int from, int to)
    {
        return Db::transact([&](DbWork& w) { return RecordMerge::mergeClients(w, from, to); }, db).committed();
    }
};

QString money(const QVariant& v)
{
    return QString::number(v.toDouble(), 'f', 2);
}

QString balance(int account)
{
    return QString::number(utils->getBalBF(account, true), 'f', 2);
}

ReceiptStore::Request cash(int account, double amount)
{
    ReceiptStore::Request r;
    r.account = account;
    r.today = QStringLiteral("2026-12-01");
    r.cash = amount;
    r.tendered = amount;
    r.cashier = QStringLiteral("admin");
    return r;
}

// The last message shown names the merge and asks for the client to be loaded again.
bool toldToReload()
{
    return !DialogSeam::history().isEmpty() && DialogSeam::last().text == AccountGuard::goneText();
}
} // namespace

class TestAccountGuard : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
    }

    // The payment page shows client 20 owing 100.00; another station merges 20 into 21; the
    // cashier takes 100.00 cash: refused, nothing stored, client 21 still owes 100.00.
    void receiptForMergedClient_data() { addDialectRows(); }
    void receiptForMergedClient()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        QVERIFY(StationLines::owner(20, QStringLiteral("Smith")) && StationLines::owner(21, QStringLiteral("Smith")));
        QVERIFY(StationLines::patient(200, 20, QStringLiteral("Rex")));
        const DispenseStore::Result sale = DispenseStore::store(StationLines::request(20, 200),
                                                                {StationLines::line("Goods", "G1", "Dog Food 5kg", 1, 100.00)});
        QVERIFY(sale.committed());
        utils->setDetails(20, 200);
        QCOMPARE(utils->processInvoice(sale.number, false), 1);
        QCOMPARE(balance(20), QStringLiteral("100.00"));

        SecondStation other(db);
        QVERIFY(other.mergeClients(20, 21));

        ReceiptStore::Request r = cash(20, 100.00);
        r.links << ReceiptStore::OpenRow{QStringLiteral("I"), sale.number, 100.00, true};
        const ReceiptStore::Result paid = ReceiptStore::store(r);
        QVERIFY(!paid.committed());
        QCOMPARE(paid.tx.message, AccountGuard::goneText());
        QCOMPARE(count(QStringLiteral("Receipt")), 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=20")), 0);
        QCOMPARE(balance(21), QStringLiteral("100.00"));
        QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=? AND Description='I'"), {sale.number}).toInt(), 0);
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

        // Loaded again, the client (now 21) pays: whole.
        const ReceiptStore::Result again = ReceiptStore::store(cash(21, 100.00));
        QVERIFY(again.committed());
        QCOMPARE(balance(21), QStringLiteral("0.00"));
    }

    // After a merge of 42 into 43, a station still showing 42 stores a 250.00 line and completes
    // it: refused, no Invoice row and no posting for 42, also for the patient that now belongs
    // to 43; a line stored before the merge moves with it and completes on 43.
    void saleForMergedClient_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("pet");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s merchandise", d.first) << int(d.second) << -1;
            QTest::addRow("%s patient of the merged client", d.first) << int(d.second) << 420;
        }
    }
    void saleForMergedClient()
    {
        QFETCH(int, dialect);
        QFETCH(int, pet);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        const double before = utils->getBalBF(43, true);
        // A pending line of 42's pet, stored before the merge.
        QVERIFY(StationLines::patient(421, 42, QStringLiteral("Bobby")));
        const DispenseStore::Result early = DispenseStore::store(StationLines::request(42, 421),
                                                                 {StationLines::line("Goods", "G1", "Dog Food 5kg", 1, 22.50)});
        QVERIFY(early.committed());

        SecondStation other(db);
        QVERIFY(other.mergeClients(42, 43));

        DialogSeam::clearHistory();
        const DispenseStore::Result late = DispenseStore::store(StationLines::request(42, pet),
                                                                {StationLines::line("Goods", "G1", "Dog Food 5kg", 1, 250.00)});
        QVERIFY(!late.committed());
        QCOMPARE(late.tx.message, AccountGuard::goneText());
        utils->showTxError(late.tx);
        QVERIFY(toldToReload());
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("AccountNumber=42")), 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=42")), 0);
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("Price=250")), 0);

        // The invoice stored before the merge belongs to 43 now and completes there.
        utils->setDetails(42, 421);
        QCOMPARE(utils->processInvoice(early.number, false), 1);
        QCOMPARE(value(QStringLiteral("SELECT AccountNumber FROM Journal WHERE MyNumber=? AND Description='I'"), {early.number}).toInt(),
                 43);
        QCOMPARE(QString::number(utils->getBalBF(43, true) - before, 'f', 2), QStringLiteral("22.50"));
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // A completion, a void and a receipt for an account whose Owner row is gone store nothing.
    void postingsToAGoneAccount_data() { addDialectRows(); }
    void postingsToAGoneAccount()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        QVERIFY(StationLines::owner(50, QStringLiteral("Gone")));
        const DispenseStore::Result sale = DispenseStore::store(StationLines::request(50, -1),
                                                                {StationLines::line("Goods", "G1", "Dog Food 5kg", 1, 30.00)});
        QVERIFY(sale.committed());
        // The Owner row removed behind the station's back (a purge elsewhere).
        SecondStation other(db);
        QVERIFY(Db::transact([](DbWork& w) { return w.exec(QStringLiteral("DELETE FROM Owner WHERE AccountNumber=50")); },
                             other.db)
                    .committed());
        utils->setDetails(50, -1);
        DialogSeam::clearHistory();
        QCOMPARE(utils->processInvoice(sale.number, false), 0);
        QVERIFY(toldToReload());
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=50")), 0);
        QCOMPARE(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=?"), {sale.number}).toString().trimmed(),
                 QStringLiteral("P"));
        QVERIFY(!ReceiptStore::store(cash(50, 10)).committed());
        QCOMPARE(count(QStringLiteral("Receipt")), 0);
    }

    // A merge that waits for a write holding the account moves what the write stored.
    void mergeAfterAWrite_data() { addDialectRows(); }
    void mergeAfterAWrite()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        const int invoice = StationLines::completedInvoice(42, 420);
        QVERIFY(invoice > 0);
        ReceiptStore::Request r = cash(42, 122.50);
        r.links << ReceiptStore::OpenRow{QStringLiteral("I"), invoice, 122.50, true};
        const ReceiptStore::Result paid = ReceiptStore::store(r);
        QVERIFY(paid.committed());
        SecondStation other(db);
        QVERIFY(other.mergeClients(42, 43));
        QCOMPARE(count(QStringLiteral("Receipt"), QStringLiteral("AccountNumber=43")), 1);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=42")), 0);
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        // A merge into a client that is gone moves nothing.
        QVERIFY(!other.mergeClients(43, 42));
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=43")), 1);
    }

    // A purge whose questions are answered while another station sells to the client: the purge
    // finds the sale in its own transaction and refuses; nothing of the client is deleted.
    void purgeRacingASale_data() { addDialectRows(); }
    void purgeRacingASale()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        QVERIFY(StationLines::owner(60, QStringLiteral("Leaving")));
        SecondStation other(db);
        bool sold = false;
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (r.text.contains(QLatin1String("print a statement first"))) {
                // Meanwhile a second station posts a sale of 50.00 to the client.
                const TxResult tx = Db::transact(
                           [](DbWork& w) {
                               return AccountGuard::hold(w, 60)
                                   && w.exec(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,"
                                                            "Tax1,Tax2,Cashier) VALUES (6000,'2026-12-01',-1,60,'C',0,0,'sue')"))
                                   && w.exec(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Quantity,"
                                                            "Category,Code,Price,Description,Vet,UnitOfMeasure,UnitOfMeasure_A,"
                                                            "Description_A,Discount,Tax1,Tax2,Batch,Expiry) VALUES "
                                                            "('2026-12-01',6000,-1,1,'Notes','','50.00','Sale','AB','','','',"
                                                            "'0','N','N','','')"))
                                   && w.exec(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber) "
                                                            "VALUES (60,'I','2026-12-01','50.00',6000)"));
                           },
                           other.db);
                sold = tx.committed();
                if (!sold)
                    qWarning("%s: %s", qPrintable(tx.statement), qPrintable(tx.error.text()));
                return 1; // no statement
            }
            if (r.text.contains(QLatin1String("Confirm that you will purge")))
                return 0;
            return QVariant();
        });
        utils->setDetails(60, -1);
        DialogSeam::clearHistory();
        utils->purgeClient();
        QVERIFY(sold);
        QCOMPARE(DialogSeam::last().text,
                 QStringLiteral("This client has a non zero account balance. Purging not possible unless balance is 0.00"));
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=60")), 1);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=60")), 1);
        QCOMPARE(balance(60), QStringLiteral("50.00"));
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // Row, posting and links in one transaction; withdrawn whole; kept once a cash-up took it.
    void receiptStore_data() { addDialectRows(); }
    void receiptStore()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        const int a = StationLines::completedInvoice(43, 430), b = StationLines::completedInvoice(43, 430);
        QVERIFY(a > 0 && b > 0);
        const QList<ReceiptStore::OpenRow> rows{{QStringLiteral("I"), a, 122.50, true}, {QStringLiteral("I"), b, 122.50, true}};
        QCOMPARE(ReceiptStore::covered(rows, 200).size(), 1);
        QCOMPARE(ReceiptStore::covered(rows, 245).size(), 2);
        QCOMPARE(ReceiptStore::covered({{QStringLiteral("I"), a, 300, true}, {QStringLiteral("I"), b, 10, true}}, 100).size(), 0);

        ReceiptStore::Request r = cash(43, 245.00);
        r.links = ReceiptStore::covered(rows, 245);
        const ReceiptStore::Result paid = ReceiptStore::store(r);
        QVERIFY(paid.committed());
        QCOMPARE(money(value(QStringLiteral("SELECT Amount FROM Journal WHERE MyNumber=? AND Description='R'"), {paid.number})),
                 QStringLiteral("-245.00"));
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("CrossRef=?"), {paid.number}), 2);
        QVERIFY(ReceiptStore::isPosted(paid.number));
        // The document of the new receipt shows the balance before this payment.
        utils->setDetails(43, 430);
        const QString xml = utils->buildReceipt(paid.number, true, 245, 0);
        QVERIFY2(xml.contains(QLatin1String("outstanding=\"0.00\"")), qPrintable(xml));

        // Closed without printing: row, posting and links go.
        bool kept = true;
        QVERIFY(ReceiptStore::withdraw(paid.number, &kept).committed());
        QVERIFY(!kept);
        QCOMPARE(count(QStringLiteral("Receipt")), 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("CrossRef<>0")), 0);

        // Taken into a cash-up while shown: it stays.
        const ReceiptStore::Result second = ReceiptStore::store(r);
        QVERIFY(second.committed());
        QVERIFY(run(QStringLiteral("UPDATE Journal SET Status='P' WHERE MyNumber=? AND Description='R'"), {second.number}));
        QCOMPARE(int(ReceiptStore::withdraw(second.number, &kept).outcome), int(TxResult::Aborted));
        QVERIFY(kept);
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // A receipt row that a crash left without its posting: never counted, and removed by the
    // next station; a posted or voided one stays.
    void leftoverWithoutPosting_data() { addDialectRows(); }
    void leftoverWithoutPosting()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        const ReceiptStore::Result posted = ReceiptStore::store(cash(43, 10));
        QVERIFY(posted.committed());
        QVERIFY(run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,EFTAmount,PayRef,Cashier) "
                                   "VALUES (900,'2026-12-01',43,'50.00','SnapScan Auth: X1','admin')")));
        QCOMPARE(Invariants::check(db.database()).filter(QStringLiteral("receipt ledger rows")).size(), 1);
        QCOMPARE(count(QStringLiteral("Receipt r"), QStringLiteral("r.PayRef='SnapScan Auth: X1' AND ") + ReceiptStore::postedCondition(QStringLiteral("r"))), 0);
        QCOMPARE(ReceiptStore::clearUnposted(), 1);
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        QVERIFY(ReceiptStore::isPosted(posted.number));
        QCOMPARE(ReceiptStore::clearUnposted(), 0);
        const QStringList violations = Invariants::check(db.database());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }
};

CLINOVA_TEST_MAIN(TestAccountGuard)
#include "tst_accountguard.moc"
