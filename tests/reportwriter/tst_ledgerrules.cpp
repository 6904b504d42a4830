// Every reader of the ledger gives the figure that the ledger's rules (LedgerRules) give for a
// generated practice, on SQLite, MariaDB and PostgreSQL, with the ledger's summary and after it
// is taken away (the readers then sum the whole ledger): each account's balance (with and
// without interest, one by one and many at once, the summary's figures, the payment page's
// open rows), the debtors age analysis, "Client Debt/Credit" and "Bad Debtors", month end's
// debtors and income, and every item's stock level (the stock documents, the report writer,
// the stock audit). The rules' own figure is one grouped statement built from the rule's
// condition alone.
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "accountdocuments.h"
#include "accountsummary.h"
#include "dbschema.h"
#include "ledgerdocs.h"
#include "ledgerrules.h"
#include "ledgersummary.h"
#include "money.h"
#include "monthendqueries.h"
#include "practicegen.h"
#include "receiptstore.h"
#include "reportbuilder.h"
#include "reportreader.h"
#include "reportsheet.h"
#include "stockaudit.h"
#include "testsupport.h"
#include "utility.h"

namespace {

// The month end's reads without the cursor or the boxes.
class PlainReader : public ReportReader
{
public:
    void busy() override { }
    // Runs one statement with its values bound by position, and leaves the query ready for the
    // caller to step through.
    Read select(QSqlQuery& query, const QString& sql, const QVariantList& values) override
    {
        // A new query on the default connection drops any result the caller's query still held.
        // Forward-only has to be set before the statement is run to have effect.
        query = QSqlQuery();
        query.setForwardOnly(true);
        bool ok = query.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        // A statement that could not be prepared is not run. The error is kept instead of shown,
        // so that the test can report it.
        if (!ok || !query.exec()) {
            failures << query.lastError().text();
            return Shown;
        }
        return Ok;
    }
    // Errors of all the statements run through this reader. monthEnd() adds them to its
    // differences, so a failed read fails the test even where the figures happen to agree.
    QStringList failures;
};

// Turns a figure into text after rounding it to the nearest cent. Sums made in a different order
// can differ in the last bits of a double, as 0.1+0.2 and 0.3 do, and comparing the texts ignores
// that.
QString cents(double value)
{
    return Money::sqlAmount(Money::nearestCents(value));
}

// The rules' figure of every account: the sum of Amount-Rounding over the rows that meet the
// condition (and the bound values), to the cent.
QHash<int, double> byRule(const QString& condition, const QVariantList& values = {})
{
    // Accounts without a matching row are absent from the result. Callers that use value() read
    // them as 0; those for which "no rows" and "sums to 0" differ ask contains() first.
    QHash<int, double> sums;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT AccountNumber,SUM(%1) FROM Journal WHERE %2 GROUP BY AccountNumber")
                  .arg(LedgerRules::value(), condition));
    // The values fill the question marks in the order they stand in the condition, so a condition
    // joined from several parts needs its values in that same order.
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A failed statement is logged and gives an empty result. Every account then reads as 0, which
    // shows up as differences from the readers.
    if (!q.exec())
        qWarning("%s: %s", qPrintable(condition), qPrintable(q.lastError().text()));
    while (q.next())
        sums.insert(q.value(0).toInt(), Money::nearestCents(q.value(1).toDouble()));
    return sums;
}

// The condition is put into the statement as written, so it has to be plain SQL from this file.
// Without one, every client is listed, those without any ledger row included.
QList<int> owners(const QString& where = QString())
{
    QList<int> list;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT AccountNumber FROM Owner")
           + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where)
           + QStringLiteral(" ORDER BY AccountNumber"));
    while (q.next())
        list << q.value(0).toInt();
    return list;
}

// The stock level of every item of a table by the rules: received less the lines of the sales
// less the lines of the pending invoices, by code.
QHash<QString, double> levelsByRule(const QString& table)
{
    QHash<QString, double> levels;
    QSqlQuery q;
    // Each part is a sum of its own, because joining receipts, sales and pending invoices in one
    // statement would repeat rows and multiply the quantities. An item without rows in a part
    // gives NULL, which COALESCE turns into 0, or the whole level would become NULL. With 10
    // received, 3 sold and 2 on pending invoices the level is 10 - 3 - 2 = 5.
    q.prepare(
        QStringLiteral("SELECT s.Code, COALESCE((SELECT SUM(t.Quantity) FROM StockTraceItem t WHERE t.Category=? "
                       "AND t.Code=s.Code),0) - COALESCE((SELECT SUM(it.Quantity) FROM InvoiceItem it "
                       "JOIN Invoice i ON i.MyNumber=it.InvoiceNumber JOIN Journal j ON j.MyNumber=i.MyNumber "
                       "WHERE %2 AND it.Category=? AND it.Code=s.Code),0) - COALESCE((SELECT SUM(it.Quantity) "
                       "FROM InvoiceItem it JOIN Invoice i ON i.MyNumber=it.InvoiceNumber WHERE %3 AND it.Category=? "
                       "AND it.Code=s.Code),0) FROM %1 s")
            .arg(table, LedgerRules::stockSold(QStringLiteral("j")), LedgerRules::stockHeld(QStringLiteral("i"))));
    // The table's name is also the category in the stock records, so the same value fills all
    // three question marks.
    q.addBindValue(table);
    q.addBindValue(table);
    q.addBindValue(table);
    if (!q.exec())
        qWarning("%s", qPrintable(q.lastError().text()));
    while (q.next())
        levels.insert(Db::storedText(q.value(0)), q.value(1).toDouble());
    return levels;
}

// Levels are compared as text to three decimals, so 5 and 5.0000001 both read "5.000".
QString level(double value)
{
    return QString::number(value, 'f', 3);
}

// Each account's balance, one by one and at once, and the summary's figures when it is kept.
QStringList balances()
{
    QStringList differ;
    // Each figure is one grouped statement over the whole Journal, made before the loop, so the
    // expected values do not pass through any of the readers under test.
    const QHash<int, double> balance = byRule(LedgerRules::countsInBalance());
    const QHash<int, double> noInterest = byRule(LedgerRules::countsInBalance(QString(), false));
    const QHash<int, double> entries = byRule(LedgerRules::entry());
    const QHash<int, double> paid = byRule(LedgerRules::payment());
    const QHash<int, double> invoiced = byRule(LedgerRules::is(LedgerCode::Invoice));
    const QHash<int, double> open = byRule(LedgerRules::open());
    const QList<int> accounts = owners();
    QHash<int, double> many, manyNoInterest;
    // The balances of all accounts in one call each, to be held against the same rule as the
    // one-by-one reads below.
    Money::balances(accounts, true, &many);
    Money::balances(accounts, false, &manyNoInterest);
    // Adds a line only when the two figures differ by the cent, naming the reader so that a
    // failure shows which one is off.
    const auto same = [&differ](const QString& what, int account, double read, double rule) {
        if (cents(read) != cents(rule))
            differ
                << QStringLiteral("%1 of %2: read %3, rules %4").arg(what).arg(account).arg(cents(read), cents(rule));
    };
    // Clients without ledger rows take part too: the rule gives 0 for them, and each reader has to
    // give 0 as well.
    for (int account : accounts) {
        same(QStringLiteral("getBalBF"), account, utils->getBalBF(account, true), balance.value(account));
        same(QStringLiteral("getBalBF without interest"), account, utils->getBalBF(account, false),
             noInterest.value(account));
        same(QStringLiteral("balances"), account, many.value(account), balance.value(account));
        same(QStringLiteral("balances without interest"), account, manyNoInterest.value(account),
             noInterest.value(account));
        // The payment page shows single rows, not a total, so their amounts are added up here
        // before the comparison.
        QList<ReceiptStore::OpenRow> rows;
        ReceiptStore::openRows(account, &rows);
        double owed = 0;
        for (const ReceiptStore::OpenRow& r : rows)
            owed += r.amount;
        same(QStringLiteral("open rows"), account, owed, open.value(account));
    }
    // Once the summary has been removed there is no table to select from, so the second pass skips
    // this part.
    if (AccountSummary::kept()) {
        QSqlQuery q;
        q.exec(QStringLiteral("SELECT AccountNumber,Balance,Voided,Paid,Invoiced FROM AccountSummary"));
        // The accounts come from the summary itself and not from the clients, so a ledger account
        // without a client is compared as well.
        while (q.next()) {
            const int account = q.value(0).toInt();
            same(QStringLiteral("summary balance"), account, q.value(1).toDouble(), balance.value(account));
            // Voided rows are entries but do not count in the balance, so the two columns together
            // give the sum of all entries: a balance of 100.00 with 20.00 voided has to match
            // entries of 120.00.
            same(QStringLiteral("summary entries"), account, q.value(1).toDouble() + q.value(2).toDouble(),
                 entries.value(account));
            same(QStringLiteral("summary paid"), account, q.value(3).toDouble(), paid.value(account));
            same(QStringLiteral("summary invoiced"), account, q.value(4).toDouble(), invoiced.value(account));
        }
    }
    return differ;
}

// The debtors age analysis (every filter): the owing accounts, each with invoices plus payments.
QStringList debtors()
{
    QStringList differ;
    const QHash<int, double> balance = byRule(LedgerRules::countsInBalance());
    const QHash<int, double> paid = byRule(LedgerRules::payment());
    const QHash<int, double> invoiced = byRule(LedgerRules::is(LedgerCode::Invoice));
    AccountDocuments::Style style;
    // A fixed locale keeps the machine's own number format out of the figures that are compared as
    // text below.
    style.locale = QLocale::c();
    // The short match (.*?) stops at the first balance after an account, so one client is not
    // paired with the figure of a later one. The option lets a match run across line breaks
    // between the two attributes.
    static const QRegularExpression item(QStringLiteral("account=\"(\\d+)\".*?balance=\"([^\"]*)\""),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (int filter = 0; filter <= 2; ++filter) {
        // Filter 0 takes the clients not handed over, 1 those handed over and 2 everyone.
        const QString where = filter == 0 ? QStringLiteral("HandOver!='Y'")
            : filter == 1                 ? QStringLiteral("HandOver='Y'")
                                          : QString();
        QStringList expected, read;
        // The balance decides who is listed, but the figure shown is invoices plus payments, so
        // the two can differ for one account. Payments are negative in the ledger: invoices of
        // 100.00 and payments of -40.00 give 60.00. The limit of half a cent lets 0.01 in and
        // keeps 0.00 out.
        for (int account : owners(where))
            if (balance.value(account) > 0.005)
                expected << QStringLiteral("%1 %2").arg(account).arg(
                    cents(invoiced.value(account) + paid.value(account)));
        const QString xml =
            AccountDocuments::debtors(QStringLiteral("<orlenda\n"), filter, LedgerDocs::today(), Db::currentDriver(),
                                      style, [](const QSqlQuery&) { return true; });
        auto it = item.globalMatch(xml);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            read << QStringLiteral("%1 %2").arg(m.captured(1), m.captured(2));
        }
        // Both lists are sorted as text, so the order of the document is not part of this check.
        expected.sort();
        read.sort();
        // An empty result counts as a difference too, or a pattern that no longer fits the
        // document could pass against an empty expectation.
        if (read != expected || read.isEmpty())
            differ << QStringLiteral("debtors %1: read %2, rules %3")
                          .arg(filter)
                          .arg(read.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    }
    return differ;
}

// "Client Debt/Credit" (every account whose entries do not sum to 0, with its invoices plus
// payments) and "Bad Debtors" (the flagged accounts with their entries' sum).
QStringList debtReports()
{
    QStringList differ;
    const QHash<int, double> entries = byRule(LedgerRules::entry());
    const QHash<int, double> paid = byRule(LedgerRules::payment());
    const QHash<int, double> invoiced = byRule(LedgerRules::is(LedgerCode::Invoice));
    QStringList expected, read;
    // The exact comparison with 0 works because byRule() has already rounded each sum to the cent.
    // An account in credit is listed as well as one that owes.
    for (int account : owners())
        if (entries.contains(account) && entries.value(account) != 0)
            expected << QStringLiteral("%1 %2").arg(account).arg(cents(invoiced.value(account) + paid.value(account)));
    ReportBuilder builder(utils);
    ReportSheet sheet;
    if (!builder.ownerDebt(sheet, LedgerDocs::today()))
        differ << QStringLiteral("Client Debt/Credit did not run");
    // Cell 1 holds the account and cell 9 the figure. Rows with an empty account cell are passed
    // over, as they belong to no single client.
    for (const ReportSheet::Row& row : sheet.rows())
        if (!row.cells.at(1).isEmpty())
            read << row.cells.at(1) + QLatin1Char(' ') + cents(row.cells.at(9).toDouble());
    expected.sort();
    read.sort();
    if (read != expected || read.isEmpty())
        differ << QStringLiteral("Client Debt/Credit: read %1, rules %2")
                      .arg(read.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));

    QStringList flagged, listed;
    // A flagged client without any ledger row is not expected in the report. The test for
    // contains() is needed here, since value() would give 0 and add a line for it.
    for (int account : owners(QStringLiteral("BadDebt='Y' AND AccountNumber>0")))
        if (entries.contains(account))
            flagged << QStringLiteral("%1 %2").arg(account).arg(cents(entries.value(account)));
    ReportSheet bad;
    if (!builder.badDebtors(bad))
        differ << QStringLiteral("Bad Debtors did not run");
    // In this report the account is in cell 0 and the sum of its entries in cell 2.
    for (const ReportSheet::Row& row : bad.rows())
        listed << row.cells.at(0) + QLatin1Char(' ') + cents(row.cells.at(2).toDouble());
    flagged.sort();
    listed.sort();
    if (listed != flagged || listed.isEmpty())
        differ << QStringLiteral("Bad Debtors: read %1, rules %2")
                      .arg(listed.join(QLatin1Char(',')), flagged.join(QLatin1Char(',')));
    return differ;
}

// Month end's debtors (the balance, payments, invoices before the month and the invoices
// before each cut-off) and its income (the month's sales).
QStringList monthEnd(const QDate& chosen)
{
    QStringList differ;
    const QString from = DateRange::month(chosen).from;
    // The date is bound as text in each use. A row whose date is NULL does not meet the
    // comparison, so it is left out of all the figures before the month.
    const QString before = QStringLiteral(" AND MyDate<?");
    const QHash<int, double> balance = byRule(LedgerRules::countsInBalance() + before, {from});
    const QHash<int, double> paid = byRule(LedgerRules::payment() + before, {from});
    const QHash<int, double> invoiced = byRule(LedgerRules::is(LedgerCode::Invoice) + before, {from});
    QHash<int, double> band[4];
    // band[0] holds the invoices before the chosen day less one month, band[3] those before it
    // less four. QDate moves to the last day of a shorter month: from 2025-05-31 the cut-offs are
    // 2025-04-30, 2025-03-31, 2025-02-28 and 2025-01-31. An old invoice is in several bands, since
    // each one counts everything before its date.
    for (int k = 4; k >= 1; --k)
        band[k - 1] = byRule(LedgerRules::is(LedgerCode::Invoice) + before, {DateRange::text(chosen.addMonths(-k))});
    QStringList expected, read;
    for (int account : owners()) {
        // Accounts at 0 or in credit at the start of the month are not debtors and must not appear
        // in the list read below either.
        if (balance.value(account) <= 0)
            continue;
        QString line =
            QStringLiteral("%1 %2 %3 %4")
                .arg(account)
                .arg(cents(balance.value(account)), cents(paid.value(account)), cents(invoiced.value(account)));
        // The bands are written from one month back to four, the same order as the debtor's
        // before[] below, or equal figures would compare as different.
        for (int k = 0; k < 4; ++k)
            line += QLatin1Char(' ') + cents(band[k].value(account));
        expected << line;
    }
    PlainReader reader;
    // The same reader also serves the income further down, so its list of errors covers both.
    MonthEndQueries queries(reader, MonthEndSource::Selection{chosen, false});
    QList<MonthEndSource::Debtor> debtors;
    queries.debtors(&debtors);
    for (const MonthEndSource::Debtor& d : debtors) {
        QString line =
            QStringLiteral("%1 %2 %3 %4").arg(d.account).arg(cents(d.balance), cents(d.payments), cents(d.invoices));
        for (int k = 0; k < 4; ++k)
            line += QLatin1Char(' ') + cents(d.before[k]);
        read << line;
    }
    expected.sort();
    read.sort();
    if (read != expected || read.isEmpty())
        differ << QStringLiteral("month end debtors %1: read %2, rules %3")
                      .arg(chosen.toString(Qt::ISODate), read.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));

    // The month's sales outside the roving clinics.
    const QDate first(chosen.year(), chosen.month(), 1);
    double sales = 0;
    // byRule() groups by account, so the month's sales are the sum over all of them. The last day
    // is found as the day before the next month's first, which gives 29 February in 2024 and 28 in
    // 2025.
    for (double v : byRule(LedgerRules::sale() + QStringLiteral(" AND ") + LedgerRules::notRoving()
                               + QStringLiteral(" AND ") + DateRange::condition(QStringLiteral("MyDate")),
                           DateRange::days(first, first.addMonths(1).addDays(-1)).values()))
        sales += v;
    MonthEndSource::Income income;
    queries.income(first, first.addMonths(1).addDays(-1), true, &income);
    if (cents(income.total) != cents(sales))
        differ << QStringLiteral("month end income %1: read %2, rules %3")
                      .arg(chosen.toString(Qt::ISODate), cents(income.total), cents(sales));
    // Errors of the reads join the differences, so a month end whose statement failed cannot pass.
    differ << reader.failures;
    return differ;
}

// Every item's stock level from its records.
QStringList stockLevels()
{
    QStringList differ;
    for (const QString& table : ReportBuilder::stockCategories()) {
        // The rule's levels are the measure, and only codes found in the price list itself have
        // one.
        const QHash<QString, double> rule = levelsByRule(table);
        ReportBuilder builder(utils);
        QHash<QString, double> report, audit;
        // Two of the readers work out a whole table at once; the other two are asked for each code
        // inside the loop.
        builder.stockLevelsFromTrace(table, &report);
        QSqlQuery failed;
        StockAudit::levels(table, &audit, &failed);
        for (auto it = rule.constBegin(); it != rule.constEnd(); ++it) {
            bool ok = false;
            const double one = utils->getStockLevelFromTrace(it.key(), table, &ok);
            StockAudit::Figures figures;
            StockAudit::trace(it.key(), table, &figures, &failed);
            // The four readings in order: the single-item read, the report writer, the stock
            // audit's list and the stock audit's trace of one item. A code missing from one of the
            // lists reads as 0.000. The audit's list has keys of its own form, so the code has to
            // go through levelKey().
            const QStringList read{level(one), level(report.value(it.key())),
                                   level(audit.value(StockAudit::levelKey(it.key()))), level(figures.onHand())};
            // Each reading that is off adds a line, and the line shows all four, so one item can
            // appear more than once.
            for (const QString& r : read)
                if (r != level(it.value()))
                    differ << QStringLiteral("stock of %1 %2: read %3, rules %4")
                                  .arg(table, it.key(), read.join(QLatin1Char('/')), level(it.value()));
        }
    }
    return differ;
}

} // namespace

// One test per database engine: it checks all readers with the summary in place, removes the
// summary, and checks the account readers again on the same rows.
class TestLedgerRules : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each engine's row, also when a check ended the test early, so the next row does
    // not start with the Utility object of the last one.
    void cleanup() { LedgerDocs::stop(); }

    void readers_data() { addDialectRows(); }
    void readers()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QString why;
        QVERIFY2(LedgerDocs::start(db, &why), qPrintable(why));
        // The first pass has to start with the summary in use, or both passes would read the
        // ledger and compare the same path twice.
        QVERIFY(AccountSummary::kept());
        for (int pass = 0; pass < 2; ++pass) {
            const QString name =
                pass == 0 ? QStringLiteral("with the summary: ") : QStringLiteral("without the summary: ");
            QStringList differ;
            // Three months are checked: one around the generator's busiest, the current one, and
            // one chosen on a 31st, whose cut-offs fall in shorter months.
            differ << balances() << debtors() << debtReports() << monthEnd(PracticeGen::busiestMonth().addDays(13))
                   << monthEnd(LedgerDocs::today()) << monthEnd(QDate(2025, 5, 31));
            // The summary holds figures of accounts, not of stock, so the levels are checked in
            // one pass.
            if (pass == 0)
                differ << stockLevels();
            // All differences of the pass are gathered before the check, and the first 20 are
            // shown, which keeps the message readable when one rule is off for many accounts.
            QVERIFY2(differ.isEmpty(), qPrintable(name + differ.mid(0, 20).join(QLatin1Char('\n'))));
            QSqlDatabase c = db.database();
            // This also runs at the end of the second pass, when the summary is already gone, so
            // remove() has to succeed with nothing left to take away.
            QVERIFY2(LedgerSummary::remove(c, DbSchema::dialectOf(db.driver()), &why), qPrintable(why));
            QVERIFY(!AccountSummary::kept());
        }
    }
};

CLINOVA_TEST_MAIN(TestLedgerRules)
#include "tst_ledgerrules.moc"
