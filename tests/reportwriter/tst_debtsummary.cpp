// The three debt reports read through the ledger's summary equal the same reports read from the
// whole ledger, on a generated practice on SQLite, MariaDB and PostgreSQL: the debtors age
// analysis (all three filters), month end's debtors (for several months) and "Client
// Debt/Credit". Also when the summary is not whole (a trigger gone, or every trigger, as a
// restore or an upgrade stopped half-way by an earlier version left it) and the ledger has moved
// on since: the reports then read the ledger, never the stale table.
#include <QRandomGenerator>
#include <QtTest>

#include "accountsummary.h"
#include "ledgersummary.h"
#include "monthendqueries.h"
#include "reportfixture.h"
#include "reportreader.h"
#include "utility.h"

using namespace ReportFixture;

namespace {

// The month end's reads as the stations run them, without the cursor or the boxes.
class PlainReader : public ReportReader
{
public:
    void busy() override { }
    Read select(QSqlQuery& query, const QString& sql, const QVariantList& values) override
    {
        query = QSqlQuery();
        query.setForwardOnly(true);
        bool ok = query.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (!ok || !query.exec()) {
            failures << query.lastError().text();
            return Shown;
        }
        return Ok;
    }
    QStringList failures;
};

// A practice: clients with ledgers of every code over four years, some in credit, some handed
// over, rows without a date, an account without its client; the same seed gives the same rows.
bool practice(quint32 seed, int firstNumber)
{
    QRandomGenerator random(seed);
    const char* const codes[] = {"I", "I", "I", "R", "R", "RF", "Q", "VI", "VF", "VR", "IA", "CR"};
    int number = firstNumber;
    for (int account = 20; account < 90; ++account) {
        if (seed == 1
            && !owner(account, QStringLiteral("Client%1").arg(account % 7), QStringLiteral("Mr"), QStringLiteral("A"),
                      QStringLiteral("2021-01-01"), account % 9 == 0 ? QStringLiteral("Y") : QStringLiteral("N")))
            return false;
        const int rows = int(random.bounded(14));
        for (int i = 0; i < rows; ++i) {
            const QString code = QLatin1String(codes[random.bounded(12)]);
            const bool credit = code == QLatin1String("R") || code == QLatin1String("RF") || code == QLatin1String("CR")
                || code == QLatin1String("VR");
            const QString amount = QStringLiteral("%1%2.%3")
                                       .arg(credit ? QStringLiteral("-") : QString())
                                       .arg(random.bounded(400))
                                       .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
            const QString rounding =
                random.bounded(5) == 0 ? QStringLiteral("0.0%1").arg(random.bounded(5)) : QStringLiteral("0.00");
            if (random.bounded(30) == 0) {
                if (!run(
                        QStringLiteral(
                            "INSERT INTO Journal (AccountNumber,Description,Amount,Rounding,MyNumber) VALUES (?,?,?,?,?)"),
                        {account, code, amount, rounding, ++number}))
                    return false;
                continue;
            }
            const QString date = QDate(2021, 1, 1).addDays(int(random.bounded(4 * 365))).toString(Qt::ISODate);
            if (!journal(account, code, date, amount, ++number, rounding))
                return false;
        }
    }
    // A later pass voids a few invoices and moves a row to another account, as stations do.
    return run(QStringLiteral("UPDATE Journal SET Description='VI' WHERE Description='I' AND MyNumber IN (%1,%2)")
                   .arg(firstNumber + 3)
                   .arg(firstNumber + 17))
        && run(QStringLiteral("UPDATE Journal SET AccountNumber=21 WHERE MyNumber=%1").arg(firstNumber + 30))
        && journal(95, QStringLiteral("I"), QStringLiteral("2024-02-02"), QStringLiteral("77.00"), ++number);
}

// The three reports as text.
struct Reports {
    QStringList debtors;  // filters 0, 1, 2
    QStringList monthEnd; // for each month: "account balance payments invoices before..." lines
    QString debtCredit;
};

Reports reports(ReportFixture::Host& host, QStringList* failures)
{
    Reports r;
    for (int filter = 0; filter < 3; ++filter)
        r.debtors << utils->buildDebtors(filter);
    for (const QDate& month : {QDate(2022, 6, 15), QDate(2023, 12, 31), QDate(2024, 11, 30), QDate(2025, 3, 1)}) {
        PlainReader reader;
        MonthEndSource::Selection selection;
        selection.chosen = month;
        MonthEndQueries queries(reader, selection);
        QList<MonthEndSource::Debtor> debtors;
        queries.debtors(&debtors);
        *failures << reader.failures;
        QStringList lines;
        for (const MonthEndSource::Debtor& d : debtors)
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(d.account)
                         .arg(d.balance, 0, 'f', 2)
                         .arg(d.payments, 0, 'f', 2)
                         .arg(d.invoices, 0, 'f', 2)
                         .arg(d.before[0], 0, 'f', 2)
                         .arg(d.before[1], 0, 'f', 2)
                         .arg(d.before[2], 0, 'f', 2)
                         .arg(d.before[3], 0, 'f', 2);
        r.monthEnd << lines.join(QLatin1Char('\n'));
    }
    host.runReport(14);
    r.debtCredit = dump(host.list);
    return r;
}

} // namespace

class TestDebtSummary : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::set(QDateTime(QDate(2025, 3, 20), QTime(10, 0))); }
    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
    }

    void throughTheSummaryAsFromTheLedger_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("summary");
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d)
            for (const char* state : {"whole", "a trigger gone", "every trigger gone"})
                QTest::newRow(
                    qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(state)))
                    << d << QString::fromLatin1(state);
    }
    void throughTheSummaryAsFromTheLedger()
    {
        QFETCH(int, dialect);
        QFETCH(QString, summary);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QSqlDatabase d = db.database();
        QVERIFY(practice(1, 10000));
        QVERIFY(AccountSummary::kept(d));
        const QStringList drops = LedgerSummary::dropTriggerStatements(DbSchema::dialectOf(db.driver()));
        if (summary != QLatin1String("whole"))
            for (const QString& sql : summary == QLatin1String("a trigger gone") ? drops.mid(0, 1) : drops)
                QVERIFY(run(sql));
        // The ledger moves on after that.
        QVERIFY(practice(2, 20000));
        QCOMPARE(AccountSummary::kept(d), summary == QLatin1String("whole"));

        Host host;
        QStringList failures;
        const Reports read = reports(host, &failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY(read.debtors.at(2).count(QStringLiteral("<item")) > 10);
        QVERIFY(read.debtCredit.count(QLatin1Char('\n')) > 10);

        // The whole ledger: no summary at all.
        QVERIFY(run(QStringLiteral("DROP TABLE AccountSummary")));
        QVERIFY(!AccountSummary::kept(d));
        const Reports whole = reports(host, &failures);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        for (int filter = 0; filter < 3; ++filter)
            QCOMPARE(read.debtors.at(filter).split(QStringLiteral("<item")),
                     whole.debtors.at(filter).split(QStringLiteral("<item")));
        for (int m = 0; m < read.monthEnd.size(); ++m)
            QCOMPARE(read.monthEnd.at(m).split(QLatin1Char('\n')), whole.monthEnd.at(m).split(QLatin1Char('\n')));
        QCOMPARE(read.debtCredit.split(QLatin1Char('\n')), whole.debtCredit.split(QLatin1Char('\n')));
    }
};

CLINOVA_TEST_MAIN(TestDebtSummary)
#include "tst_debtsummary.moc"
