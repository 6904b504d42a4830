// The account runs' widget-free classes on each dialect, called without a page: the interest
// posting (the month's charge to the cent, the rows it writes, a second run in the month, an
// account gone before the write), the purge (what goes and what stays, its refusals, a client
// gone or a sale stored at another station while the purge waits for its locks) and the
// selections of the mail and message runs (which clients get a statement, the newsletter, the
// e-mail, an SMS; which vaccinations are reminded, and the counters after).
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "accountguard.h"
#include "accountrows.h"
#include "dbtransaction.h"
#include "interestrun.h"
#include "invariants.h"
#include "mailqueries.h"
#include "purgerun.h"
#include "recordmerge.h"

using namespace Accounts;

namespace {
// The Interest rows and the "IA" ledger rows, as text.
QList<QStringList> interestRows()
{
    QList<QStringList> rows;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT AccountNumber,MyDate,D30,D60,D90,D120 FROM Interest ORDER BY AccountNumber,MyDate"));
    while (q.next())
        rows << QStringList{QString::number(q.value(0).toInt()), day(q.value(1)), money(q.value(2)), money(q.value(3)),
                            money(q.value(4)), money(q.value(5))};
    q.exec(QStringLiteral("SELECT AccountNumber,MyDate,Amount,Status,Satellite,MyNumber FROM Journal WHERE Description='IA' "
                          "ORDER BY MyNumber DESC"));
    while (q.next())
        rows << QStringList{QString::number(q.value(0).toInt()), day(q.value(1)), money(q.value(2)), text(q.value(3)),
                            text(q.value(4)), QString::number(q.value(5).toInt())};
    return rows;
}

// A ledger written as "code date amount" entries.
bool ledger(int account, const QStringList& entries)
{
    int number = account * 100;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        if (!journal(account, parts.at(0), parts.at(1), parts.at(2), ++number))
            return false;
    }
    return true;
}

// Runs `action` once, on the test's own connection (another station), just before the first
// statement of the default connection that starts with `prefix` and contains `part`.
struct OtherStation {
    OtherStation(const QString& prefix, const QString& part, std::function<void()> action)
    {
        Db::setStatementHook([=, done = false](const QString& sql) mutable {
            if (done || !sql.startsWith(prefix) || !sql.contains(part))
                return;
            done = true;
            action();
        });
    }
    ~OtherStation() { Db::setStatementHook(nullptr); }
};
} // namespace

class TestAccountRuns : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        Db::setStatementHook(nullptr);
        finishEngine();
    }

    // ---- interest on arrears (20 March 2024: the month that ended is February; debts are
    // aged at 31 January, 31 December, 30 November and 31 October)

    void interest_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("buckets"); // D30 D60 D90 D120, empty: nothing due
        QTest::addColumn<QString>("total");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            // 50 one month old: 1.00; 100 two months old: 2 x 2 % of 101.00; 70 not yet due.
            QTest::addRow("%s two buckets", d.first)
                << int(d.second) << "2" << QStringList{"I 2023-12-15 100.00", "I 2024-01-10 50.00", "I 2024-01-31 70.00"}
                << QStringList{"1.00", "4.04", "0.00", "0.00"} << "5.04";
            // 1.5 % of 33.33 is 0.49995: the half cent goes up.
            QTest::addRow("%s half cent", d.first)
                << int(d.second) << "1.5" << QStringList{"I 2024-01-15 33.33"} << QStringList{"0.50", "0.00", "0.00", "0.00"}
                << "0.50";
            // The payment covers the oldest debt first: 70 left four months old, 4 x 1 %.
            QTest::addRow("%s oldest first", d.first)
                << int(d.second) << "1" << QStringList{"I 2023-10-01 100.00", "R 2024-03-01 -30.00"}
                << QStringList{"0.00", "0.00", "0.00", "2.80"} << "2.80";
            // A return lowers the debt it ages with; receipts of other codes do not count.
            QTest::addRow("%s return", d.first)
                << int(d.second) << "2" << QStringList{"I 2024-01-05 80.00", "RF 2024-01-06 -30.00", "Q 2024-01-06 500.00"}
                << QStringList{"1.00", "0.00", "0.00", "0.00"} << "1.00";
            QTest::addRow("%s paid up", d.first)
                << int(d.second) << "2" << QStringList{"I 2024-01-10 50.00", "R 2024-03-10 -50.00"} << QStringList() << "";
        }
    }
    void interest()
    {
        QFETCH(int, dialect);
        QFETCH(QString, rate);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, buckets);
        QFETCH(QString, total);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(ledger(42, entries));
        const QDate today(2024, 3, 20);

        const InterestRun::Result charge = InterestRun::charge(42, today, rate.toDouble());
        QCOMPARE(charge.monthEnd, QDate(2024, 2, 29));
        const InterestRun::Result result = InterestRun::post(42, today, rate.toDouble(), true);
        if (buckets.isEmpty()) {
            QCOMPARE(charge.outcome, InterestRun::Result::NothingDue);
            QCOMPARE(result.outcome, InterestRun::Result::NothingDue);
            QVERIFY(interestRows().isEmpty());
            return;
        }
        QCOMPARE(charge.outcome, InterestRun::Result::Posted);
        QCOMPARE(result.outcome, InterestRun::Result::Posted);
        QCOMPARE(AccountMath::plain(result.charge.total()), total);
        QCOMPARE(result.number, -1);
        const QList<QStringList> expected{QStringList{"42", "2024-02-29"} + buckets,
                                          {"42", "2024-02-29", total, "C", "Y", "-1"}};
        QCOMPARE(interestRows(), expected);

        // Run again in the month: the same two rows, the same number.
        QCOMPARE(InterestRun::post(42, today.addDays(5), rate.toDouble(), true).outcome, InterestRun::Result::Posted);
        QCOMPARE(interestRows(), expected);
        // Another account takes the next number down.
        QVERIFY(owner(43));
        QVERIFY(ledger(43, entries));
        const InterestRun::Result other = InterestRun::post(43, today, rate.toDouble(), false);
        QCOMPARE(other.number, -2);
        QCOMPARE(interestRows().size(), 4);
        QCOMPARE(interestRows().last(), QStringList({"43", "2024-02-29", total, "C", "N", "-2"}));
    }

    // Accounts that bear none, that do not exist, or that go at another station before the
    // write: nothing is posted, nothing fails.
    void interestNotPosted_data() { addDialectRows(); }
    void interestNotPosted()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        Client c;
        c.account = 42;
        c.interest = QStringLiteral("N");
        QVERIFY(owner(c));
        QVERIFY(owner(44));
        QVERIFY(ledger(42, {"I 2023-12-15 100.00"}));
        QVERIFY(ledger(44, {"I 2023-12-15 100.00"}));
        const QDate today(2024, 3, 20);
        QCOMPARE(InterestRun::post(42, today, 2, false).outcome, InterestRun::Result::NotBearing);
        QCOMPARE(InterestRun::post(99, today, 2, false).outcome, InterestRun::Result::NotBearing);
        {
            QSqlDatabase other = db.database();
            OtherStation station(QStringLiteral("BEGIN"), QString(), [&] {
                QSqlQuery q(other);
                QVERIFY(q.exec(QStringLiteral("DELETE FROM Owner WHERE AccountNumber=44")));
            });
            const InterestRun::Result gone = InterestRun::post(44, today, 2, false);
            QCOMPARE(gone.outcome, InterestRun::Result::Gone);
            QCOMPARE(gone.tx.outcome, TxResult::Aborted);
        }
        QVERIFY(interestRows().isEmpty());

        // A failed read is handed back, not posted.
        QVERIFY(run(QStringLiteral("DROP TABLE Interest")));
        QVERIFY(run(QStringLiteral("UPDATE Owner SET Interest='Y'")));
        const InterestRun::Result failed = InterestRun::post(42, today, 2, false);
        QCOMPARE(failed.outcome, InterestRun::Result::WriteFailed);
        QVERIFY(failed.tx.error.isValid());
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='IA'")), 0);
    }

    // ---- the purge

    // Refused while a patient is not purged (any status, NULL included) or the balance is not
    // 0.00 to the cent; allowed when cents sum to 0.
    void purgeCheck_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("check");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        const QStringList settled{"I 2023-01-01 0.10", "I 2023-01-02 0.20", "R 2023-01-03 -0.30"};
        for (const auto& d : dialects) {
            QTest::addRow("%s settled", d.first) << int(d.second) << QVariant(QStringLiteral("X")) << settled
                                                 << int(PurgeRun::Purgeable);
            QTest::addRow("%s living", d.first) << int(d.second) << QVariant(QStringLiteral("A")) << settled
                                                << int(PurgeRun::PatientsLeft);
            QTest::addRow("%s null status", d.first) << int(d.second) << QVariant() << settled << int(PurgeRun::PatientsLeft);
            QTest::addRow("%s owing a cent", d.first) << int(d.second) << QVariant(QStringLiteral("X"))
                                                      << QStringList{"I 2023-01-01 0.01"} << int(PurgeRun::Owing);
            QTest::addRow("%s in credit", d.first) << int(d.second) << QVariant(QStringLiteral("X"))
                                                   << QStringList{"R 2023-01-01 -0.01"} << int(PurgeRun::Owing);
        }
    }
    void purgeCheck()
    {
        QFETCH(int, dialect);
        QFETCH(QVariant, status);
        QFETCH(QStringList, entries);
        QFETCH(int, check);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(patient(420, 42, QStringLiteral("Rex"), QStringLiteral("X")));
        QVERIFY(patient(421, 42, QStringLiteral("Bles"), status));
        QVERIFY(ledger(42, entries));
        QSqlQuery failed;
        QCOMPARE(int(PurgeRun::check(42, &failed)), check);
        // The transaction makes the same checks itself.
        const TxResult result = PurgeRun::purge(42);
        QCOMPARE(result.committed(), check == PurgeRun::Purgeable);
        if (check != PurgeRun::Purgeable) {
            QCOMPARE(result.caption, PurgeRun::caption());
            QCOMPARE(result.message, check == PurgeRun::Owing ? PurgeRun::owingText() : PurgeRun::patientsLeftText());
            QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=42")), 1);
            QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("AccountNumber=42")), 2);
        }
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=42")), check == PurgeRun::Purgeable ? 0 : int(entries.size()));

        QVERIFY(run(QStringLiteral("DROP TABLE Journal")));
        QCOMPARE(int(PurgeRun::check(42, &failed)), int(status == QVariant(QStringLiteral("X")) || check == PurgeRun::Purgeable
                                                            ? PurgeRun::ReadFailed
                                                            : PurgeRun::PatientsLeft));
    }

    // What goes: the client's rows in the patient tables (by its patients) and the account
    // tables; what stays: another client's rows, weights, documents and interest rows.
    void purgeRows_data() { addDialectRows(); }
    void purgeRows()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        for (int account : {42, 43}) {
            QVERIFY(owner(account));
            QVERIFY(ledger(account, {"I 2023-01-01 10.00", "R 2023-01-02 -10.00"}));
            QVERIFY(run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,CashAmount,PayRef) "
                                       "VALUES (?,'2023-01-02',?,'10.00','')"),
                        {account * 100 + 2, account}));
            QVERIFY(run(QStringLiteral("INSERT INTO Interest (AccountNumber,MyDate) VALUES (?,'2023-01-31')"), {account}));
            const int pet = account * 10;
            QVERIFY(patient(pet, account, QStringLiteral("Rex"), QStringLiteral("X")));
            QVERIFY(invoice(pet, account, pet, QStringLiteral("2023-01-01")));
            QVERIFY(item(pet, pet, QStringLiteral("Consult"), QStringLiteral("Visit"), QStringLiteral("1"), QStringLiteral("10.00")));
            QVERIFY(run(QStringLiteral("UPDATE InvoiceItem SET PetNumber=? WHERE MyNumber=?"), {pet, pet}));
            QVERIFY(vaccination(pet, pet, QStringLiteral("2023-01-01"), QStringLiteral("2024-01-01"), 0, null()));
            QVERIFY(run(QStringLiteral("INSERT INTO ConsultQ (Vet,Surname,AccountNumber,PetName,PetNumber,Status,Complaint) "
                                       "VALUES ('','S',?,'P',?,'C','')"),
                        {account, pet}));
            QVERIFY(run(QStringLiteral("INSERT INTO WeightHistory (PetNumber,Weight) VALUES (?,'4.50')"), {pet}));
        }
        QVERIFY(PurgeRun::purge(42).committed());
        QStringList left;
        for (const QString& table : PurgeRun::patientTables())
            left << QStringLiteral("%1 %2/%3").arg(table).arg(count(table, QStringLiteral("PetNumber=420")))
                        .arg(count(table, QStringLiteral("PetNumber=430")));
        for (const QString& table : PurgeRun::accountTables())
            left << QStringLiteral("%1 %2/%3").arg(table).arg(count(table, QStringLiteral("AccountNumber=42")))
                        .arg(count(table, QStringLiteral("AccountNumber=43")));
        QCOMPARE(left, QStringList({"ConsultQ 0/1", "HospitalQ 0/0", "Invoice 0/1", "InvoiceItem 0/1", "MiscQ 0/0",
                                    "TheatreQ 0/0", "RxQ 0/0", "Patient 0/1", "VacHistory 0/1", "Images 0/0", "Receipt 0/1",
                                    "Journal 0/2", "Owner 0/1"}));
        QCOMPARE(count(QStringLiteral("WeightHistory")), 2);
        QCOMPARE(count(QStringLiteral("Interest")), 2);
        // Purged already: the account is gone.
        const TxResult again = PurgeRun::purge(42);
        QVERIFY(!again.committed());
        QCOMPARE(again.message, AccountGuard::goneText());
    }

    // A patient moved to another client before a purge: only what belongs to the purged
    // account goes. Client 42 sold Rex (420) 122.50 and Rex moved to client 43. Purging 43 keeps
    // 42's invoice, its lines and its debt; purging 42 instead (once it was paid) takes 42's
    // invoice with its lines, and Rex stays with 43.
    void purgeAfterAPatientMoved_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("purged");
        const QPair<const char*, TestDb::Dialect> dialects[] = {{"SQLite", TestDb::SQLite},
                                                                {"MariaDB", TestDb::MySQL},
                                                                {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s the new client", d.first) << int(d.second) << 43;
            QTest::addRow("%s the former client", d.first) << int(d.second) << 42;
        }
    }
    void purgeAfterAPatientMoved()
    {
        QFETCH(int, dialect);
        QFETCH(int, purged);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42) && owner(43, QStringLiteral("Botha")));
        QVERIFY(patient(420, 42, QStringLiteral("Rex")));
        QVERIFY(invoice(4201, 42, 420, QStringLiteral("2024-03-01")));
        QVERIFY(item(1, 4201, QStringLiteral("Consult"), QStringLiteral("Visit"), QStringLiteral("1"),
                     QStringLiteral("100.00")));
        QVERIFY(item(2, 4201, QStringLiteral("Goods"), QStringLiteral("Dog food"), QStringLiteral("1"),
                     QStringLiteral("22.50")));
        QVERIFY(run(QStringLiteral("UPDATE InvoiceItem SET PetNumber=420")));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("2024-03-01"), QStringLiteral("122.50"), 4201));
        if (purged == 42) {
            QVERIFY(run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,CashAmount,PayRef) "
                                       "VALUES (4202,'2024-03-02',42,'122.50','')")));
            QVERIFY(journal(42, QStringLiteral("R"), QStringLiteral("2024-03-02"), QStringLiteral("-122.50"), 4202));
            QVERIFY(run(QStringLiteral("UPDATE Journal SET CrossRef=4202 WHERE MyNumber=4201 AND Description='I'")));
        }
        QVERIFY(Db::transact([](DbWork& w) { return RecordMerge::transferPatient(w, 420, 43); }).committed());
        if (purged == 43)
            QVERIFY(run(QStringLiteral("UPDATE Patient SET Status='X' WHERE PetNumber=420")));
        QSqlQuery failed;
        QCOMPARE(PurgeRun::check(purged, &failed), PurgeRun::Purgeable);

        const TxResult result = PurgeRun::purge(purged);
        QVERIFY2(result.committed(), qPrintable(result.error.text() + result.message));
        const int kept = purged == 42 ? 43 : 42;
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=?"), {purged}), 0);
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=?"), {kept}), 1);
        // The former client's invoice and its lines go or stay with its ledger row.
        const int invoiceKept = purged == 43 ? 1 : 0;
        QCOMPARE(count(QStringLiteral("Invoice"), QStringLiteral("MyNumber=4201")), invoiceKept);
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceNumber=4201")), 2 * invoiceKept);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("MyNumber=4201")), invoiceKept);
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("PetNumber=420")), purged == 43 ? 0 : 1);
        if (purged == 43)
            QCOMPARE(money(value(QStringLiteral("SELECT SUM(Amount) FROM Journal WHERE AccountNumber=42"))),
                     QStringLiteral("122.50"));
        const QStringList violations = Invariants::check();
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    // Another station removes the client between the questions and the purge: the purge
    // fails with the account's message and deletes nothing.
    void purgeClientGone_data() { addDialectRows(); }
    void purgeClientGone()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(patient(420, 42, QStringLiteral("Rex"), QStringLiteral("X")));
        QVERIFY(ledger(42, {"I 2023-01-01 10.00", "R 2023-01-02 -10.00"}));
        QSqlQuery failed;
        QCOMPARE(PurgeRun::check(42, &failed), PurgeRun::Purgeable);
        QSqlDatabase other = db.database();
        TxResult result;
        {
            OtherStation station(QStringLiteral("BEGIN"), QString(), [&] {
                QSqlQuery q(other);
                QVERIFY(q.exec(QStringLiteral("DELETE FROM Owner WHERE AccountNumber=42")));
            });
            result = PurgeRun::purge(42);
        }
        QCOMPARE(result.outcome, TxResult::Failed);
        QCOMPARE(result.caption, PurgeRun::caption());
        QCOMPARE(result.message, AccountGuard::goneText());
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("AccountNumber=42")), 1);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=42")), 2);
    }

    // A sale that another station stores while the purge waits for the client's Owner row
    // (the sale held it) is seen by the purge's checks: the purge is refused and the sale
    // stays. MariaDB reads from the snapshot of a transaction's first plain read: the purge
    // takes the Owner row before it reads anything, so that snapshot holds the sale. (SQLite:
    // the purge's BEGIN IMMEDIATE keeps other writers out altogether.)
    void purgeLateSale_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addRow("MariaDB") << int(TestDb::MySQL);
        QTest::addRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }
    void purgeLateSale()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(patient(420, 42, QStringLiteral("Rex"), QStringLiteral("X")));
        QVERIFY(ledger(42, {"I 2023-01-01 10.00", "R 2023-01-02 -10.00"}));
        QSqlDatabase other = db.database();
        TxResult result;
        {
            OtherStation station(QStringLiteral("SELECT AccountNumber FROM Owner"), QStringLiteral("FOR UPDATE"), [&] {
                QSqlQuery q(other);
                QVERIFY(q.exec(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                              "VALUES (42,'I','2024-03-20',25.00,0,900)")));
            });
            result = PurgeRun::purge(42);
        }
        QCOMPARE(result.outcome, TxResult::Failed);
        QCOMPARE(result.message, PurgeRun::owingText());
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=42")), 3);
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=42")), 1);
    }

    // ---- the mail and message runs' selections

    // Statements: the 19th is a mid-month run ("M" and other codes), the 20th a month-end run
    // ("E" and other codes); more than 1.00 owed, interest included; never handed over; in
    // surname order.
    void statementAccounts_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<QList<int>>("accounts");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s 19th", d.first) << int(d.second) << 19 << QList<int>{64, 63, 67, 61};
            QTest::addRow("%s 20th", d.first) << int(d.second) << 20 << QList<int>{64, 63, 60};
        }
    }
    void statementAccounts()
    {
        QFETCH(int, dialect);
        QFETCH(int, dayOfMonth);
        QFETCH(QList<int>, accounts);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, dayOfMonth));
        const struct {
            int account;
            const char* surname;
            const char* cycle;
            const char* handOver;
            const char* owed;
        } rows[] = {{60, "Cole", "E", "N", "1.01"}, {61, "Dean", "M", "N", "20.00"}, {62, "Eve", "E", "N", "1.00"},
                    {63, "Brown", "", "N", "5.00"}, {64, "Adams", "X", "N", "8.00"},  {65, "Ford", "M", "Y", "90.00"},
                    {66, "Gray", "M", "N", "-5.00"}, {67, "Cox", "M", "N", "0.90"}};
        for (const auto& r : rows) {
            Client c;
            c.account = r.account;
            c.surname = QLatin1String(r.surname);
            c.statement = QLatin1String(r.cycle);
            c.handOver = QLatin1String(r.handOver);
            QVERIFY(owner(c));
            QVERIFY(journal(r.account, QStringLiteral("I"), QStringLiteral("2024-03-01"), QLatin1String(r.owed), r.account));
        }
        // 0.90 and 0.15 of interest: over 1.00.
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                   "VALUES (67,'IA','2024-02-29',0.15,0,-1)")));
        QCOMPARE(MailQueries::isMidMonth(Clock::today()), dayOfMonth == 19);
        MailQueries queries;
        QList<int> chosen;
        QVERIFY(queries.statementAccounts(MailQueries::isMidMonth(Clock::today()), &chosen));
        QCOMPARE(chosen, accounts);
    }

    // The newsletter (agreed, an address with "@", surname order), the e-mail to all (every
    // address given), the bulk SMS (agreed, a ledger row since the month's start).
    void receivers_data() { addDialectRows(); }
    void receivers()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        const struct {
            int account;
            const char* surname;
            const char* popia;
            const char* email;
            const char* lastRow;
        } rows[] = {{70, "Zulu", "Y", "z@example.com", "2024-03-01"},  {71, "Abel", "Y", " a@example.com ", "2024-02-29"},
                    {72, "Moss", "N", "m@example.com", "2024-03-05"},  {73, "Khan", "Y", "no address", "2024-03-02"},
                    {74, "Lamb", "Y", "", "2024-03-03"}};
        for (const auto& r : rows) {
            Client c;
            c.account = r.account;
            c.surname = QLatin1String(r.surname);
            c.popia = QLatin1String(r.popia);
            c.email = QLatin1String(r.email);
            QVERIFY(owner(c));
            QVERIFY(journal(r.account, QStringLiteral("I"), QLatin1String(r.lastRow), QStringLiteral("1.00"), r.account));
        }
        QString error;
        MailQueries queries([&error](const QSqlQuery& failed) {
            error = failed.lastError().text();
            return true;
        });
        QList<int> newsletter;
        QVERIFY2(queries.newsletterAccounts(&newsletter), qPrintable(error));
        QCOMPARE(newsletter, QList<int>({71, 70}));
        QStringList addresses;
        QVERIFY(queries.emailAddresses(&addresses));
        std::sort(addresses.begin(), addresses.end());
        QCOMPARE(addresses, QStringList({"a@example.com", "m@example.com", "no address", "z@example.com"}));
        QList<MailQueries::SmsReceiver> sms;
        QVERIFY2(queries.bulkSmsReceivers(QDate(2024, 3, 1), &sms), qPrintable(error));
        QList<int> smsAccounts;
        for (const MailQueries::SmsReceiver& r : sms) {
            smsAccounts << r.account;
            QCOMPARE(QString(r.cell).remove(QLatin1Char(' ')), QStringLiteral("0825551234"));
        }
        std::sort(smsAccounts.begin(), smsAccounts.end());
        QCOMPARE(smsAccounts, QList<int>({70, 73, 74}));
        QString cell;
        bool found = false;
        QVERIFY(queries.clientCell(72, &cell, &found));
        QVERIFY(found);
        QVERIFY(queries.clientCell(99, &cell, &found));
        QVERIFY(!found);
        MailQueries::SmsClient client;
        QVERIFY(queries.smsClient(74, &client));
        QCOMPARE(QStringList({client.title, client.initials, client.surname}), QStringList({"Mrs", "A", "Lamb"}));
    }

    // Reminders: the rows in the window today of living patients, reminded fewer times than
    // allowed; counted with today's date; the sweep after the run.
    void reminders_data() { addDialectRows(); }
    void reminders()
    {
        QFETCH(int, dialect);
        TestDb db;
        ACCOUNTS_ENGINE_START(db, TestDb::Dialect(dialect), QDate(2024, 3, 20));
        QVERIFY(owner(42));
        QVERIFY(patient(420, 42, QStringLiteral("Rex")));
        QVERIFY(patient(421, 42, QStringLiteral("Gone"), QStringLiteral("X")));
        QVERIFY(vaccination(1, 420, QStringLiteral("2023-03-30"), QStringLiteral("2024-03-30"), 0, null())); // due in 10 days
        QVERIFY(vaccination(2, 420, QStringLiteral("2023-05-30"), QStringLiteral("2024-05-30"), 0, null())); // too early
        QVERIFY(vaccination(3, 421, QStringLiteral("2023-03-30"), QStringLiteral("2024-03-30"), 0, null())); // patient purged
        QVERIFY(vaccination(4, 420, QStringLiteral("2023-03-30"), QStringLiteral("2024-03-30"), 3, null())); // reminded enough
        QVERIFY(vaccination(5, 420, QStringLiteral("2023-03-30"), QStringLiteral("2024-03-30"), 0, null(), QStringLiteral("U"),
                            QStringLiteral("C"))); // closed
        QVERIFY(vaccination(6, 420, QStringLiteral("2023-03-10"), QStringLiteral("2024-03-10"), 0, null())); // overdue
        int reports = 0;
        MailQueries queries([&](const QSqlQuery&) { return ++reports > 0; });
        QList<MailQueries::DueVaccination> rows;
        QVERIFY(queries.dueVaccinations(true, 3, Clock::today(), &rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, 1);
        QCOMPARE(rows.first().account, 42);
        QCOMPARE(rows.first().dueText, QStringLiteral("2024-03-30"));
        QCOMPARE(rows.first().patientName, QStringLiteral("Rex"));
        QVERIFY(queries.countReminder(1, Clock::today()));
        QCOMPARE(day(value(QStringLiteral("SELECT LastSent FROM VacHistory WHERE id=1"))), QStringLiteral("2024-03-20"));
        QCOMPARE(value(QStringLiteral("SELECT NoSent FROM VacHistory WHERE id=1")).toInt(), 1);
        // Reminded a week ago: not again today.
        QVERIFY(queries.dueVaccinations(false, 3, Clock::today().addDays(3), &rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(run(QStringLiteral("UPDATE VacHistory SET NoSent=4 WHERE id=4")));
        QVERIFY(queries.reminderSweep(Clock::today(), 3));
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT id,Status FROM VacHistory ORDER BY id")));
        QStringList statuses;
        while (q.next())
            statuses << QString::number(q.value(0).toInt()) + text(q.value(1));
        QCOMPARE(statuses, QStringList({"1U", "2U", "3U", "4I", "5U", "6O"}));
        QCOMPARE(reports, 0);

        // A failed read: reported; the report decides whether the run ends.
        QVERIFY(run(QStringLiteral("DROP TABLE VacHistory")));
        QVERIFY(!queries.dueVaccinations(false, 3, Clock::today(), &rows));
        QCOMPARE(reports, 1);
        MailQueries goesOn([&](const QSqlQuery&) {
            ++reports;
            return false;
        });
        QVERIFY(goesOn.dueVaccinations(false, 3, Clock::today(), &rows));
        QVERIFY(rows.isEmpty());
        QCOMPARE(reports, 2);
    }
};

CLINOVA_ENGINE_TEST_MAIN(TestAccountRuns)
#include "tst_accountruns.moc"
