// The period reports built from the library's grouped, range-filtered statements and from the
// statements one per account, invoice, receipt, line, category, kind and debtor with LIKE
// filters, on one busy day and month with the edge cases: every document and every file line
// must be the same text, on each dialect.
#include "cashupdocuments.h"
#include "formsdata.h"
#include "monthenddocuments.h"
#include "rowforms.h"
#include "reportrun.h"

#include "clock.h"

#include <QHash>

using namespace ClientDocFixture;

namespace {
// Every document of a cash-up and the two files' texts, in order.
QStringList cashUpTexts(CashUpSource& source, const CashUpSource::Selection& s)
{
    // The same CashUpDocuments code builds the texts whichever source feeds it, so a difference
    // between two lists comes from the source's rows. A failed read returns one entry that names
    // the step, too short to match a full list.
    CashUpDocuments docs(utils, s, true);
    QStringList out;
    QList<CashUpSource::Account> accounts;
    if (!source.accounts(&accounts))
        return {QStringLiteral("accounts failed")};
    out << docs.accounts(accounts);
    QList<CashUpSource::Invoice> invoices;
    if (!source.invoices(&invoices))
        return {QStringLiteral("invoices failed")};
    QString file;
    // invoices() fills file while it builds its document, so file is appended after it. The full
    // list has eight entries: accounts, invoices and their file, receipts and their file,
    // discounts, totals, sales.
    out << docs.invoices(invoices, &file) << file;
    QList<CashUpSource::Receipt> receipts;
    if (!source.receipts(&receipts))
        return {QStringLiteral("receipts failed")};
    out << docs.receipts(receipts, &file) << file << docs.discounts(receipts) << docs.totals();
    // The sales form one document over the categories: beginSales() comes first, each category
    // adds its lines in turn, and endSales() hands over the text.
    docs.beginSales();
    for (const QString& category : CashUpQueries::saleCategories()) {
        QList<CashUpSource::Sale> lines;
        if (!source.sales(category, &lines))
            return {QStringLiteral("sales failed")};
        docs.addSales(category, lines);
    }
    out << docs.endSales();
    return out;
}

QStringList monthEndTexts(MonthEndSource& source, const MonthEndSource::Selection& s)
{
    MonthEndDocuments docs(utils, s);
    QStringList out;
    QList<MonthEndSource::DayRows> days;
    if (source.dayRows(&days) != MonthEndSource::Ok)
        return {QStringLiteral("days failed")};
    out << docs.daily(days);
    const QDate first(s.chosen.year(), s.chosen.month(), 1);
    MonthEndSource::Income income;
    if (source.income(first, first.addMonths(1).addDays(-1), !s.roving, &income) != MonthEndSource::Ok)
        return {QStringLiteral("income failed")};
    out << docs.income(income);
    QList<MonthEndSource::TaxInvoice> invoices;
    if (source.taxInvoices(&invoices) != MonthEndSource::Ok)
        return {QStringLiteral("tax failed")};
    // vatFile() is given no rows, so the invoices have to go into docs through taxTotals() first.
    // The list runs daily, income, VAT file, summary, then three periods.
    docs.taxTotals(invoices);
    out << docs.vatFile();
    MonthEndSource::Receipts receipts;
    QList<MonthEndSource::Debtor> debtors;
    MonthEndSource::Stock stock;
    if (source.receipts(&receipts) != MonthEndSource::Ok || source.debtors(&debtors) != MonthEndSource::Ok
        || source.stock(&stock) != MonthEndSource::Ok)
        return {QStringLiteral("summary failed")};
    // The month's interest is used here, before the loop below reuses income for other periods.
    out << docs.summary(receipts, debtors, &stock, income.interest);
    // Three spans: the whole month, a single day with the start equal to the end, and 1 September
    // 2023 to 7 March 2024, which crosses a year and stops inside a month.
    for (const auto& period : {qMakePair(first, first.addMonths(1).addDays(-1)), qMakePair(QDate(2024, 3, 4), QDate(2024, 3, 4)),
                               qMakePair(QDate(2023, 9, 1), QDate(2024, 3, 7))}) {
        if (source.income(period.first, period.second, false, &income) != MonthEndSource::Ok)
            return {QStringLiteral("period failed")};
        out << MonthEndDocuments::performance(utils, period.first, period.second, income);
    }
    return out;
}

// The texts of the first dialect run for each selection: the others must give the same.
QHash<QString, QStringList>& firstDialect()
{
    // Lives as long as the process, so it carries the texts from one data row to the next. A row
    // run alone becomes the reference itself, and then only the grouped and per-row forms are
    // compared.
    static QHash<QString, QStringList> texts;
    return texts;
}

void sameOnEveryDialect(const QString& selection, const QStringList& texts)
{
    if (qEnvironmentVariableIsSet("CLINOVA_SHOW_REPORTS"))
        qInfo("%s", qPrintable(texts.join(QStringLiteral("\n=====\n"))));
    // operator[] adds an empty list for a new selection, and an empty list means that there is no
    // reference yet.
    QStringList& first = firstDialect()[selection];
    if (first.isEmpty()) {
        first = texts;
        return;
    }
    // The lengths come first because at(i) needs the index in range in both lists. A failing check
    // returns from this helper only; the calling test runs on.
    QCOMPARE(texts.size(), first.size());
    for (int i = 0; i < texts.size(); ++i) {
        // Prints both texts whole, since QCOMPARE shortens long strings in its own report.
        if (texts.at(i) != first.at(i))
            qWarning("text %d\n--- here ---\n%s\n--- first dialect ---\n%s", i, qPrintable(texts.at(i)), qPrintable(first.at(i)));
        QCOMPARE(texts.at(i), first.at(i));
    }
}

void compare(const QStringList& mine, const QStringList& parts)
{
    QCOMPARE(mine.size(), parts.size());
    for (int i = 0; i < mine.size(); ++i) {
        if (mine.at(i) != parts.at(i)) {
            qWarning("text %d differs\n--- grouped ---\n%s\n--- per row ---\n%s", i, qPrintable(mine.at(i)),
                     qPrintable(parts.at(i)));
            QFAIL("the two forms differ");
        }
    }
}
} // namespace

// Both tests feed the same rows through two sources, one with grouped statements and one with a
// statement per row, and want equal texts. The grouped texts are then held against those of the
// first dialect.
class TestReportForms : public QObject
{
    Q_OBJECT
private slots:
    // Runs after a failed row too, so a fixed clock doesn't reach the next one.
    void cleanup()
    {
        release();
        Clock::reset();
    }

    void cashUp_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("daily");
        QTest::addColumn<bool>("roving");
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + QStringLiteral(" daily"))) << d << true << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" daily roving"))) << d << true << true;
            QTest::newRow(qPrintable(name + QStringLiteral(" by date"))) << d << false << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" by date roving"))) << d << false << true;
        }
    }
    void cashUp()
    {
        QFETCH(int, dialect);
        QFETCH(bool, daily);
        QFETCH(bool, roving);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        Clock::set(QDateTime(QDate(2024, 3, 4), QTime(18, 0)));
        QVERIFY(FormsData::day());
        const CashUpSource::Selection s{daily ? CashUpSource::Selection::Daily : CashUpSource::Selection::ByDate,
                                        QDate(2024, 3, 4), roving};
        ReportRun run(utils);
        CashUpQueries grouped(run, s);
        RowForms::CashUp perRow(s);
        const QStringList mine = cashUpTexts(grouped, s);
        compare(mine, cashUpTexts(perRow, s));
        // The key names the selection without the dialect, "1 0" for daily without roving, so the
        // rows of the three dialects meet under one key.
        sameOnEveryDialect(QStringLiteral("%1 %2").arg(daily).arg(roving), mine);
        QVERIFY(DialogSeam::history().isEmpty());
        // The day has rows in every document.
        QVERIFY(mine.at(0).count(QStringLiteral("<item")) >= 4);
        // These floors keep two empty results from passing as equal. Entries 1, 3, 5 and 7 are
        // invoices, receipts, discounts and sales; 2 and 4 are file texts and 6 the totals.
        QVERIFY(mine.at(1).count(QStringLiteral("<item")) >= 5);
        QVERIFY(mine.at(3).count(QStringLiteral("<item")) >= 4);
        QVERIFY(mine.at(5).count(QStringLiteral("<item")) >= 2);
        QVERIFY(mine.at(7).count(QStringLiteral("<item")) >= 5);
    }

    void monthEnd_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<bool>("roving");
        // The three days lie in March 2024 and the clock stands at the 20th, so the chosen day
        // falls after today as well as before it.
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + QStringLiteral(" 31st"))) << d << QDate(2024, 3, 31) << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" 1st roving"))) << d << QDate(2024, 3, 1) << true;
            QTest::newRow(qPrintable(name + QStringLiteral(" 15th"))) << d << QDate(2024, 3, 15) << false;
        }
    }
    void monthEnd()
    {
        QFETCH(int, dialect);
        QFETCH(QDate, chosen);
        QFETCH(bool, roving);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        Clock::set(QDateTime(QDate(2024, 3, 20), QTime(18, 0)));
        QVERIFY(FormsData::month());
        const MonthEndSource::Selection s{chosen, roving};
        ReportRun run(utils);
        MonthEndQueries grouped(run, s);
        RowForms::MonthEnd perRow(s);
        const QStringList mine = monthEndTexts(grouped, s);
        compare(mine, monthEndTexts(perRow, s));
        sameOnEveryDialect(chosen.toString() + QString::number(roving), mine);
        QVERIFY(DialogSeam::history().isEmpty());
        QVERIFY(mine.at(0).count(QStringLiteral("<item")) >= 6);
        QVERIFY(!mine.at(3).contains(QStringLiteral("day120=\"0.00\""))); // a debtor is aged
    }
};

CLINOVA_TEST_MAIN(TestReportForms)
#include "tst_reportforms.moc"
