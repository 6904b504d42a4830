// Speed of the accounts documents on generated data (not the suite's ten-year set): the
// statement of an average account (about 20 ledger rows, one month, detail and interest on)
// up to the engine's hand-off, its journal and audit trails, and the debtors report of the
// whole database; each beside the bare SQL that is its floor. Prints medians.
//
// Run: ctest -C Bench -L bench (or the program itself); CLINOVA_BENCH_ACCOUNTS sets the
// number of generated accounts (default 5000, 20 ledger rows and 24 invoice lines each).
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>

#include "accountsfixture.h"
#include "money.h"

using namespace Accounts;

namespace {
// Takes a copy, since sorting would reorder the caller's samples. An even count gives the upper of
// the two middle values: 1, 2, 3, 4 gives 3. The sample counts used here, 41 and 5, have a true
// middle.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Returns milliseconds: 2,500,000 ns gives 2.5. What f returns is dropped, so the callers' lambdas
// pass their document out through a captured variable.
template <typename F>
double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Rows written as multi-row inserts of literal numbers and dates (generated here, no outside
// text), a few hundred rows a statement.
class RowWriter
{
public:
    // The head must end in "VALUES ", as the rows are appended straight to it. Nothing is sent on
    // destruction, so the owner must call flush() after the last add().
    RowWriter(const QString& head)
        : m_head(head)
    {
    }
    bool add(const QString& values)
    {
        m_rows << values;
        // True while rows are only being collected; the 500th row sends the batch, and a database
        // error shows up in that call.
        return m_rows.size() < 500 || flush();
    }
    bool flush()
    {
        // When the row count is a multiple of 500 the last flush() finds nothing left, and a head
        // without rows would be a syntax error.
        if (m_rows.isEmpty())
            return true;
        QSqlQuery q;
        const bool ok = q.exec(m_head + m_rows.join(QLatin1Char(',')));
        if (!ok)
            qWarning("%s", qPrintable(q.lastError().text()));
        // Cleared after a failure too, so a failed batch is not sent again; the caller has to stop
        // on false.
        m_rows.clear();
        return ok;
    }

private:
    QString m_head;
    QStringList m_rows;
};

// Accounts from 1000 on, ten years of ledger up to today: twelve invoices (two lines each),
// eight receipts, the last invoice within the month.
bool generate(int accounts, const QDate& today)
{
    // A fixed seed gives each dialect and each run the same rows, so their times can be compared.
    QRandomGenerator random(42);
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction around all the batches, so the database does not commit each of them
    // separately.
    if (!db.transaction())
        return false;
    // The writers fill at different rates: journal sends a batch every 25 accounts, owner every
    // 500. Ledger rows therefore arrive before their owners, which a foreign key checked at once
    // would refuse.
    RowWriter owner(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                                   "TelHome,TelWork,Cell,Notes,VatNo,Language) VALUES "));
    RowWriter journal(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) VALUES "));
    RowWriter invoice(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                                     "VALUES "));
    RowWriter line(QStringLiteral("INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,"
                                  "Code,UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,"
                                  "Batch,Expiry) VALUES "));
    // Invoices count up from 100001 and receipts from 5000001. At twelve invoices an account the
    // two ranges stay apart up to about 408,000 accounts.
    int document = 100000, lineNumber = 1, receipt = 5000000;
    for (int a = 0; a < accounts; ++a) {
        const int account = 1000 + a;
        // The surname's number is padded to five digits: 42 gives Surname00042.
        if (!owner.add(QStringLiteral("(%1,'Mr','B','Surname%2','','','','','','','','','','N')")
                           .arg(account)
                           .arg(random.bounded(100000), 5, 10, QLatin1Char('0'))))
            return false;
        for (int i = 0; i < 20; ++i) {
            // Remainders 1 and 3 are receipts, 8 of the 20 rows. Row 19 has remainder 4, so the
            // last row is an invoice.
            const bool isInvoice = i % 5 != 1 && i % 5 != 3;
            // Steps of 180 days with up to 89 added keep the dates rising. Row 18 lies at least
            // 321 days back and row 19 at most 24, so a one-month statement finds just that last
            // invoice.
            const QDate date = i == 19 ? today.addDays(-int(random.bounded(25)))
                                       : today.addDays(-3650 + i * 180 + int(random.bounded(90)));
            const QString day = date.toString(Qt::ISODate);
            // From 1.00 to 200.99.
            const double amount = (random.bounded(20000) + 100) / 100.0;
            const int number = isInvoice ? ++document : ++receipt;
            if (!journal.add(QStringLiteral("(%1,'%2','%3',%4,0.00,%5)")
                                 .arg(account)
                                 .arg(isInvoice ? QStringLiteral("I") : QStringLiteral("R"), day,
                                      Money::sqlAmount(isInvoice ? amount : -amount * 0.9))
                                 .arg(number)))
                return false;
            if (!isInvoice)
                continue;
            if (!invoice.add(QStringLiteral("(%1,%2,0,'C','%3',0.1400,0.0000,'')").arg(number).arg(account).arg(day)))
                return false;
            // The two lines add up to the invoice: 150.00 becomes 140.00 and 10. The sum holds
            // below 10 as well, where the first line is negative.
            for (int l = 0; l < 2; ++l)
                if (!line.add(QStringLiteral("(%1,%2,0,'%3','jvw',1,'Goods','G1','each','',%4,0,'Item','','N','N','','')")
                                  .arg(lineNumber++)
                                  .arg(number)
                                  .arg(day, Money::sqlAmount(l == 0 ? amount - 10 : 10))))
                    return false;
        }
    }
    // Sends the incomplete last batches; the commit is reached only if all of them went in.
    return owner.flush() && journal.flush() && invoice.flush() && line.flush() && db.commit();
}
} // namespace

class BenchAccounts : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row, also when a check ended documents() early. The local TestDb is
    // already gone by then.
    void cleanup() { finish(); }

    void documents_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("SQLite") << int(TestDb::SQLite);
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
    }
    void documents()
    {
        QFETCH(int, dialect);
        // An unset, unreadable, zero or negative value gives the default.
        const int accounts = qEnvironmentVariableIntValue("CLINOVA_BENCH_ACCOUNTS") > 0
            ? qEnvironmentVariableIntValue("CLINOVA_BENCH_ACCOUNTS")
            : 5000;
        const QDate today(2024, 3, 20);
        TestDb db;
        ACCOUNTS_START(db, TestDb::Dialect(dialect), today);
        // Set after the start, which provides the settings object, and before the first statement
        // is built.
        settings->setValue(QStringLiteral("/Global/ArrearsInterest"), QStringLiteral("2"));
        settings->setValue(QStringLiteral("/Global/StatementDetail"), 1);
        utils->loginKey = QStringLiteral("bench");
        QElapsedTimer made;
        made.start();
        QVERIFY(generate(accounts, today));
        qInfo("%s: %d accounts, %d ledger rows, %d invoice lines made in %lld ms", QTest::currentDataTag(), accounts,
              count(QStringLiteral("Journal")), count(QStringLiteral("InvoiceItem")), made.elapsed());
        // Refreshes the planner's statistics after the bulk insert, so that stale ones do not
        // distort the times. MariaDB answers with a result set, which finish() releases.
        QSqlQuery analyse;
        analyse.exec(dialect == TestDb::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE TABLE Journal, InvoiceItem, Owner"));
        analyse.finish();

        QList<double> statement, statementFloor, journal, journalFloor, audit, auditFloor;
        // A seed of its own, so each dialect measures the same accounts in the same order.
        QRandomGenerator random(7);
        for (int i = 0; i < 41; ++i) {
            const int account = 1000 + int(random.bounded(accounts));
            // The three builds below take no account number; they work on the client chosen here,
            // outside the timing.
            utils->setDetails(account, 0);
            QString xml;
            statement << timed([&] { xml = utils->buildStatement(false, false); });
            QVERIFY(parse(xml).tail.hasAttribute(QStringLiteral("total")));
            // The floor reads the same month of ledger, from 2024-02-20 on. The empty loop fetches
            // each row, so the time covers reading and not just running the query.
            statementFloor << timed([&] {
                QSqlQuery q;
                q.prepare(QStringLiteral("SELECT MyDate,Description,MyNumber,Amount-Rounding FROM Journal WHERE AccountNumber=? "
                                         "AND MyDate>=? ORDER BY MyDate,Description,MyNumber"));
                q.addBindValue(account);
                q.addBindValue(today.addMonths(-1).toString(Qt::ISODate));
                q.exec();
                while (q.next()) {
                }
            });
            journal << timed([&] { xml = utils->buildJournalTrail(); });
            QVERIFY(parse(xml).items.size() >= 20); // and the interest rows just charged
            journalFloor << timed([&] {
                QSqlQuery q;
                q.prepare(QStringLiteral("SELECT MyDate,MyNumber,Description,Amount,Rounding,CrossRef FROM Journal WHERE "
                                         "AccountNumber=? ORDER BY MyDate"));
                q.addBindValue(account);
                q.exec();
                while (q.next()) {
                }
            });
            audit << timed([&] { xml = utils->buildAuditTrail(); });
            // Twelve invoices of two lines each; receipts and interest rows have no invoice lines.
            QVERIFY(parse(xml).items.size() == 24);
            auditFloor << timed([&] {
                QSqlQuery q;
                q.prepare(QStringLiteral("SELECT DATE(MyDate),Vet,PetNumber,Description,Quantity,Price,Category FROM InvoiceItem "
                                         "WHERE InvoiceNumber IN (SELECT MyNumber FROM Journal WHERE AccountNumber=? AND "
                                         "Description='I') ORDER BY MyDate"));
                q.addBindValue(account);
                q.exec();
                while (q.next()) {
                }
            });
        }
        // No answers are scripted, so a message would be dismissed as if cancelled, and the build
        // it cut short could still look like a fast one.
        QVERIFY2(shown().isEmpty(), qPrintable(captions().join(QLatin1Char('\n'))));
        QList<double> debtors, debtorsFloor;
        for (int i = 0; i < 5; ++i) {
            QString xml;
            debtors << timed([&] { xml = utils->buildDebtors(2); });
            QVERIFY(!parse(xml).items.isEmpty());
            // One pass over the whole ledger, giving one balance per account.
            debtorsFloor << timed([&] {
                QSqlQuery q;
                q.exec(QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal GROUP BY AccountNumber"));
                while (q.next()) {
                }
            });
        }
        // The gap between a median and its floor is the program's own work above the SQL. The
        // times are only printed: a slow run does not fail.
        qInfo("%s medians (ms): statement %.2f (floor %.2f), journal trail %.2f (floor %.2f), audit trail %.2f (floor %.2f), "
              "debtors %.1f (floor %.1f)",
              QTest::currentDataTag(), median(statement), median(statementFloor), median(journal), median(journalFloor),
              median(audit), median(auditFloor), median(debtors), median(debtorsFloor));
    }
};

CLINOVA_TEST_MAIN(BenchAccounts)
#include "bench_accounts.moc"
