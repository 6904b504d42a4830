// The month end and the period performance through Utility::monthEnd and
// Utility::periodPerformance: the three documents, the VAT-return file, the debtors' ages, the
// stock valuation, the failure paths and the period prompts; on SQLite, MariaDB and PostgreSQL.
#include <QApplication>
#include <QDateEdit>
#include <QStatusBar>

#include "formsdata.h"
#include "monthenddocuments.h"
#include "reportharness.h"

using namespace ClientDocFixture;
using namespace ReportData;

namespace {
// The time the March tests take as now. Date prompts left alone open on this day, so March 2024 is
// the month closed and also the current month, for which stock is valued.
const QDateTime march20(QDate(2024, 3, 20), QTime(17, 0));

// Builds a callback for h.onDate that answers the date prompt. The date is captured by value
// because the callback runs later, inside monthEnd, when the argument is gone. The dialog must
// hold a QDateEdit child.
std::function<void(DateDialog*)> pick(const QDate& date)
{
    return [date](DateDialog* d) { d->findChild<QDateEdit*>()->setDate(date); };
}

// n counts from 0 among the elements of that tag, so attr(xml, "item", 5, "description") reads the
// sixth item.
QString attr(const QString& xml, const char* tag, int n, const char* name)
{
    return ReportHarness::attribute(xml, QLatin1String(tag), n, QLatin1String(name));
}
} // namespace

// The database tests share one path: open a database in the wanted dialect, start the harness at a
// fixed time, insert rows, run the reports through utils, then read what the harness caught.
// h.documents holds the XML texts in the order shown, h.dates the captions of the prompts and
// h.shownTypes the document types.
class TestMonthEnd : public QObject
{
    Q_OBJECT

    ReportHarness h;

private slots:
    // Qt Test calls init() before each data row, not once per test function, so the document
    // counts below start afresh for each dialect.
    void init() { h.reset(); }
    // Runs after a failed row too, as a failing check only leaves the test function.
    void cleanup()
    {
        h.stop();
        QCOMPARE(QApplication::overrideCursor(), nullptr); // no wait cursor left
    }

    void emptyMonth_data() { addDialectRows(); }
    // A month without ledger rows pins the shape of the three documents: the attribute names in
    // their order, the rows that are there even at zero, and the texts used for zero and for
    // nothing.
    void emptyMonth()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, march20));
        QVERIFY(practice());
        QStatusBar bar;
        // The bar lives on this function's stack, so utils may hold its address only until the
        // reset after monthEnd. No check stands between the two, because a failing QCOMPARE
        // returns at once and would leave utils pointing at a destroyed bar.
        utils->statusBar = &bar;
        QStringList progress;
        // messageChanged carries an empty text when the message is cleared. That is the last entry
        // expected below: the month end has to clear the bar when it is done.
        connect(&bar, &QStatusBar::messageChanged, [&](const QString& text) { progress << text; });
        utils->monthEnd(false);
        utils->statusBar = nullptr;
        QCOMPARE(h.dates, QStringList({"Month End"}));
        QCOMPARE(progress, QStringList({"Processing Month End", "Processing debtors", ""}));
        QCOMPARE(h.documents.size(), 3);
        QCOMPARE(h.shownTypes, QStringList({"Monthend1", "Monthend2", "Monthend3"}));
        QVERIFY(ReportHarness::messages().isEmpty());

        const QString& daily = h.documents.at(0);
        // QStringList compares by position, so this fixes the order of the attributes as well as
        // their names. The order differs between the three documents.
        QCOMPARE(ReportHarness::attributeNames(daily, QStringLiteral("head")),
                 QStringList({"type", "logo", "clogo", "date", "aline1", "aline2", "aline3", "aline4", "aline5", "aline6",
                              "aline7", "summary", "printer", "roving", "auto"}));
        QCOMPARE(attr(daily, "head", 0, "date"), QStringLiteral("2024-03-20"));
        QCOMPARE(attr(daily, "head", 0, "summary"), QStringLiteral("March 2024"));
        // The name is in the list checked above, so this is an attribute with an empty value and
        // not one left out.
        QCOMPARE(attr(daily, "head", 0, "roving"), QString());
        // A month without invoices still gets one row, dated the first of the month with a count
        // of 0.
        QCOMPARE(daily.count(QStringLiteral("  <item")), 1);
        QCOMPARE(attr(daily, "item", 0, "date"), QStringLiteral("2024-03-01"));
        QCOMPARE(attr(daily, "item", 0, "count"), QStringLiteral("0"));
        QCOMPARE(ReportHarness::attributeNames(daily, QStringLiteral("item")),
                 QStringList({"date", "count", "invtotal", "rectotal", "invave", "recave"}));
        QVERIFY(!daily.contains(QLatin1String("<tail")));
        QVERIFY(!daily.contains(QLatin1String("  />")));
        QVERIFY(daily.endsWith(QLatin1String("\n />\n</orlenda>\n")));

        const QString& income = h.documents.at(1);
        QCOMPARE(ReportHarness::attributeNames(income, QStringLiteral("head")),
                 QStringList({"type", "logo", "clogo", "date", "aline1", "aline2", "aline3", "aline4", "aline5", "aline6",
                              "aline7", "printer", "auto", "summary", "roving"}));
        // The two fixed rows come first, then the nine categories in alphabetical order, which
        // makes 11. performance() expects the same list.
        const QStringList rows{"Rounding", "Interest On Arrears", "Consult", "Diagnosis", "Goods", "Hospital",
                               "Injection", "Lab", "Medication", "Proc", "Vaccination"};
        QCOMPARE(income.count(QStringLiteral("  <item")), 11);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(attr(income, "item", i, "description"), rows.at(i));
            QCOMPARE(attr(income, "item", i, "value"), QStringLiteral("0.00"));
            // The month's total is zero, so a percentage has no divisor; the row still has to read
            // 0.00.
            QCOMPARE(attr(income, "item", i, "percent"), QStringLiteral("0.00"));
        }
        QVERIFY(!income.contains(QLatin1String("<tail")));

        const QString& summary = h.documents.at(2);
        QCOMPARE(ReportHarness::attributeNames(summary, QStringLiteral("head")),
                 QStringList({"type", "logo", "clogo", "date", "aline1", "aline2", "aline3", "aline4", "aline5", "aline6",
                              "aline7", "tax1name", "tax2name", "summary", "roving", "invtax1total", "invtax2total",
                              "invexmtotal", "tax1total", "tax2total", "roundingtotal", "total", "auto", "printer"}));
        QCOMPARE(summary.count(QStringLiteral("  <item")), 6);
        QCOMPARE(attr(summary, "item", 5, "description"), QStringLiteral("Bad Debit"));
        QCOMPARE(ReportHarness::attributeNames(summary, QStringLiteral("tail")),
                 QStringList({"rectotal", "disctotal", "badtotal", "inttotal", "total", "day120", "day90", "day60", "day30",
                              "current", "balance", "goods", "hospital", "lab", "medication", "injection", "vaccination"}));
        QCOMPARE(attr(summary, "tail", 0, "total"), QStringLiteral("0.00"));
        QCOMPARE(attr(summary, "tail", 0, "disctotal"), QStringLiteral("0.00")); // never "-0.00"
        QCOMPARE(attr(summary, "tail", 0, "goods"), QStringLiteral("0.00"));      // the current month: valued
        QCOMPARE(attr(summary, "head", 0, "roundingtotal"), QStringLiteral("0.00"));
    }

    void vatFile_data() { addDialectRows(); }
    // Follows a past month into both the CSV file and the summary. 1140.00 + 57.00 = 1197.00 with
    // tax, which is 1050.00 net and 147.00 tax at 14 percent. The Lab line of 20.00 is exempt and
    // stays outside both.
    void vatFile()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, march20));
        QVERIFY(practice(QStringLiteral("VAT No <GB> & 987654321")));
        QVERIFY(owner(2, QStringLiteral("Smith")));
        QVERIFY(sale(101, 2, QStringLiteral("2024-02-10"), QStringLiteral("1140.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(sale(102, 2, QStringLiteral("2024-02-29"), QStringLiteral("57.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food"), QStringLiteral("1.00"), QStringLiteral("0.02")));
        QVERIFY(line(102, QStringLiteral("2024-02-29"), QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("Test"),
                     QStringLiteral("1.00"), QStringLiteral("20.00"), QStringLiteral("N"), QStringLiteral("N")));
        QVERIFY(run(QStringLiteral("DROP TABLE Goods"))); // no stock statement outside the current month
        settings->setValue(QStringLiteral("/Global/HMRC"), true);
        // The month end doesn't create this folder, as noDocumentsFolder() shows, so the test has
        // to make it before the file can be written.
        QVERIFY(QDir().mkpath(ReportHarness::documentsFolder()));
        // The 14th only names the month. The figures, the file name and the PERIODEND line run to
        // its last day, 29 February in the leap year 2024, so the invoice of the 29th counts.
        h.onDate = pick(QDate(2024, 2, 14));
        utils->monthEnd(false);
        QCOMPARE(h.documents.size(), 3);
        QVERIFY(ReportHarness::messages().isEmpty());
        const QByteArray file = ReportHarness::fileBytes(ReportHarness::documentsFolder() + QStringLiteral("/hmrc_vat_2024_02_29.csv"));
        // Compared byte for byte, blanks and commas included. Box 3 is 147.00 + 0 and box 5 is
        // 147.00 - 0. Box 6 is the net of the taxed lines, without the exempt 20.00. The last line
        // takes only the part of the VAT line after its last blank.
        const QByteArray expected =
            ",VAT RETURN TEMPLATE ,,,,,,,,,\n"
            ",BOX1,VAT due in this period on sales and other outputs,,,,,,,,147.00\n"
            ",BOX2,VAT due in this period on acquisitions from other EC Member States,,,,,,,, 0\n"
            ",BOX3,Total VAT due (the sum of boxes 1 and 2),,,,,,,,147.00\n"
            ",BOX4,VAT reclaimed in this period on purchases and other inputs (including acquisitions from the EC),,,,,,,, 0\n"
            ",BOX5,Net VAT to be paid to Customs or reclaimed by you (Difference between boxes 3 and 4),,,,,,,,147.00\n"
            ",BOX6,Total value of sales and all other outputs excluding any VAT. Include your box 8 figure.,,,,,,,,1050.00\n"
            ",BOX7,Total value of purchases and all other inputs excluding any VAT. Include your box 9 figure.,,,,,,,, 0\n"
            ",BOX8,Total value of all supplies of goods and related costs excluding any VAT to other EC Member States,,,,,,,, 0\n"
            ",BOX9,Total value of acquisitions of goods and related costs excluding any VAT from other EC Member States,,,,,,,, 0\n"
            "PERIODEND,29/02/2024\n"
            ",VRNVERIFY,987654321\n";
        QCOMPARE(file, expected);
        const QString& summary = h.documents.at(2);
        QCOMPARE(attr(summary, "head", 0, "summary"), QStringLiteral("February 2024"));
        QCOMPARE(attr(summary, "head", 0, "tax1total"), QStringLiteral("147.00"));
        QCOMPARE(attr(summary, "head", 0, "invexmtotal"), QStringLiteral("20.00"));
        QCOMPARE(attr(summary, "head", 0, "roundingtotal"), QStringLiteral("-0.02"));
        // The total takes in the rounding, whose sign is turned: 1050.00 + 147.00 + 20.00 - 0.02 =
        // 1216.98.
        QCOMPARE(attr(summary, "head", 0, "total"), QStringLiteral("1216.98"));
        // On 20 March February isn't the current month, so the stock values read n/a. A stock
        // statement would fail on the dropped table and keep the summary from showing, as the
        // stock rows of failures() do with Lab.
        for (const char* stock : {"goods", "hospital", "lab", "medication", "injection", "vaccination"})
            QCOMPARE(attr(summary, "tail", 0, stock), QStringLiteral("n/a"));

        // "/Global/HMRC" off: the file stays as it is.
        settings->setValue(QStringLiteral("/Global/HMRC"), false);
        // The first run's file has to go, or the check for an empty folder couldn't tell it from
        // one written by the second run.
        QVERIFY(QFile::remove(ReportHarness::documentsFolder() + QStringLiteral("/hmrc_vat_2024_02_29.csv")));
        utils->monthEnd(false);
        QVERIFY(QDir(ReportHarness::documentsFolder()).isEmpty());
    }

    // The rule behind the rows: the text after the last blank is the number if it has at least
    // five characters. "12345" passes; "1234" doesn't, and the whole line comes back. A line
    // without a blank and an empty line come back unchanged.
    void vatNumber_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("number");
        QTest::newRow("label and number") << "VAT Reg 123456789" << "123456789";
        QTest::newRow("five after the blank") << "VAT 12345" << "12345";
        QTest::newRow("four after the blank") << "VAT 1234" << "VAT 1234";
        QTest::newRow("no blank") << "GB123456789" << "GB123456789";
        QTest::newRow("empty") << "" << "";
    }
    void vatNumber()
    {
        QFETCH(QString, line);
        QFETCH(QString, number);
        QCOMPARE(MonthEndDocuments::vatNumber(line), number);
    }

    void debtorsAge_data() { addDialectRows(); }
    // An invoice dated on a cut belongs to the younger age: 30 January is day120, 31 January
    // already day90, 29 February day60, 31 March day30 and 30 April current. The five invoices of
    // 10.00 on those days put 10.00 in each age.
    void debtorsAge()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        // Today lies in the chosen month here, so the stock is valued and goods reads 0.00 at the
        // end, not n/a.
        QVERIFY(h.start(db, QDateTime(QDate(2024, 5, 31), QTime(18, 0))));
        QVERIFY(practice());
        QVERIFY(owner(2, QStringLiteral("Smith")) && owner(3, QStringLiteral("Level")) && owner(4, QStringLiteral("Paid up")));
        // 31 May 2024 cuts at 2024-01-31, 02-29, 03-31 and 04-30: each invoice falls in one age.
        int number = 100;
        for (const char* date : {"2024-01-30", "2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"})
            QVERIFY(sale(++number, 2, QLatin1String(date), QStringLiteral("10.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                         QStringLiteral("Food")));
        QVERIFY(sale(++number, 2, QStringLiteral("2024-05-02"), QStringLiteral("99.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food"))); // in the month: not owed before it
        QVERIFY(sale(++number, 3, QStringLiteral("2023-12-01"), QStringLiteral("30.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(receipt(301, 3, QStringLiteral("2024-01-02"), 30)); // balance 0: no debtor
        QVERIFY(sale(++number, 4, QStringLiteral("2023-12-01"), QStringLiteral("30.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(sale(++number, 4, QStringLiteral("2024-04-15"), QStringLiteral("25.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        // The 40.00 pays the 30.00 of December in full and 10.00 of the 25.00 of 15 April,
        // although the receipt is dated before that invoice.
        QVERIFY(receipt(302, 4, QStringLiteral("2024-01-02"), 40)); // covers the oldest first
        h.onDate = pick(QDate(2024, 5, 31));
        utils->monthEnd(false);
        QCOMPARE(h.documents.size(), 3);
        const QString& summary = h.documents.at(2);
        QCOMPARE(attr(summary, "tail", 0, "day120"), QStringLiteral("10.00"));
        QCOMPARE(attr(summary, "tail", 0, "day90"), QStringLiteral("10.00"));
        QCOMPARE(attr(summary, "tail", 0, "day60"), QStringLiteral("10.00"));
        // Account 4's payment covers its December invoice first: its April invoice is 15.00 owed.
        QCOMPARE(attr(summary, "tail", 0, "day30"), QStringLiteral("25.00"));
        QCOMPARE(attr(summary, "tail", 0, "current"), QStringLiteral("10.00")); // the invoice of 30 April
        // The balance is the sum of the five ages, 10.00 + 10.00 + 10.00 + 25.00 + 10.00, without
        // the 99.00 of May.
        QCOMPARE(attr(summary, "tail", 0, "balance"), QStringLiteral("65.00"));
        QCOMPARE(attr(summary, "tail", 0, "goods"), QStringLiteral("0.00"));
    }

    // Month end reads the accounts that the summary shows owing now and those with rows of the
    // month or later: its documents are those of the former whole-ledger statements (a
    // database without the summary), byte for byte; an account paid up
    // after the month still owes at its end.
    void debtorsSameAsWholeLedger_data() { addDialectRows(); }
    // Runs the same month end twice on the same rows, first with the AccountSummary table and then
    // without it, and wants equal documents. The accounts include one owing now, one paid since,
    // one level, one in credit and two without a client.
    void debtorsSameAsWholeLedger()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        // Today is 15 July and the chosen month is May, so what an account owes now can differ
        // from what it owed at the month's end.
        QVERIFY(h.start(db, QDateTime(QDate(2024, 7, 15), QTime(18, 0))));
        QVERIFY(practice());
        QVERIFY(owner(2, QStringLiteral("Smith")) && owner(3, QStringLiteral("Level")) && owner(4, QStringLiteral("Paid later"))
                && owner(5, QStringLiteral("Credit")) && owner(6, QStringLiteral("Smith")));
        int number = 100;
        for (const char* date : {"2024-01-30", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-02"})
            QVERIFY(sale(++number, 2, QLatin1String(date), QStringLiteral("10.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                         QStringLiteral("Food")));
        QVERIFY(sale(++number, 3, QStringLiteral("2023-12-01"), QStringLiteral("30.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(receipt(301, 3, QStringLiteral("2024-01-02"), 30));
        QVERIFY(sale(++number, 4, QStringLiteral("2024-03-01"), QStringLiteral("45.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(receipt(302, 4, QStringLiteral("2024-06-10"), 45)); // after May: owed at its end, not now
        // A receipt without an invoice puts account 5 at 12.00 in credit. It isn't set against
        // what the others owe: the balance below is 92.50, not 80.50.
        QVERIFY(receipt(303, 5, QStringLiteral("2024-02-10"), 12));
        QVERIFY(sale(++number, 6, QStringLiteral("2024-04-01"), QStringLiteral("7.50"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,Amount,Rounding,MyNumber) VALUES (6,'I',4.00,0,990)")));
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                   "VALUES (2,'VI','2024-02-01',8.00,0,991)")));
        // Ledger rows of an account without a client (7): no debtor, whether it owes now or paid
        // since.
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                   "VALUES (7,'I','2024-03-05',20.00,0,992)")));
        // Account 8 is level again through its receipt of 5 June, so only that later row can bring
        // it in, where account 7 comes in by owing now. Neither has an owner, so both have to be
        // left out.
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                   "VALUES (8,'I','2024-03-05',20.00,0,993)")));
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                   "VALUES (8,'R','2024-06-05',-20.00,0,994)")));
        h.onDate = pick(QDate(2024, 5, 31));
        utils->monthEnd(false);
        QCOMPARE(h.documents.size(), 3);
        // A copy, not a reference: h.documents is cleared before the second run, and this list has
        // to keep the first run's texts.
        const QStringList summed = h.documents;
        // 40.00 of account 2 (not its invoice of May nor its voided one), 45.00 of account 4, 7.50 of
        // account 6 (not its invoice without a date).
        QCOMPARE(attr(summed.at(2), "tail", 0, "balance"), QStringLiteral("92.50"));

        // The former form: a database without the summary is summed whole.
        QVERIFY(run(QStringLiteral("DROP TABLE AccountSummary")));
        // Otherwise the second run's three documents would follow the first three and the lists
        // would differ in length.
        h.documents.clear();
        h.onDate = pick(QDate(2024, 5, 31));
        utils->monthEnd(false);
        QCOMPARE(h.documents, summed);
    }

    void stock_data() { addDialectRows(); }
    // Each of the six tables gets an item A of 2.345 at 1.00 to 6.00, and an item B of 100.000 at
    // 5.00 flagged N. B has to stay out, as it alone would add 500.00.
    void stock()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, march20));
        QVERIFY(practice());
        const char* tables[] = {"Goods", "Hospital", "Lab", "Medication", "Injection", "Vaccination"};
        for (int t = 0; t < 6; ++t) {
            QVERIFY(stockItem(QLatin1String(tables[t]), QStringLiteral("A"), QStringLiteral("1.00"), QStringLiteral("0.00"),
                              QStringLiteral("2.345"), QString::number(t + 1) + QStringLiteral(".00")));
            QVERIFY(stockItem(QLatin1String(tables[t]), QStringLiteral("B"), QStringLiteral("1.00"), QStringLiteral("0.00"),
                              QStringLiteral("100.000"), QStringLiteral("5.00"), QStringLiteral("N")));
        }
        // No date callback is set, so the prompt's own date, 20 March, stands. The argument true
        // asks for the roving clinics and fills the roving text of the heads, which emptyMonth()
        // finds empty with false.
        utils->monthEnd(true);
        QCOMPARE(h.documents.size(), 3);
        const QString& summary = h.documents.at(2);
        // 2.345 times 1 to 6, to two decimals with halves rounded up: 2.345 gives 2.35, 7.035
        // gives 7.04 and 11.725 gives 11.73. The other three need no rounding.
        const QStringList values{"2.35", "4.69", "7.04", "9.38", "11.73", "14.07"};
        const char* names[] = {"goods", "hospital", "lab", "medication", "injection", "vaccination"};
        for (int t = 0; t < 6; ++t)
            QCOMPARE(attr(summary, "tail", 0, names[t]), values.at(t));
        QCOMPARE(attr(summary, "head", 0, "roving"), QStringLiteral("Includes Roving Clinics"));
        QCOMPARE(attr(h.documents.at(0), "head", 0, "roving"), QStringLiteral("Includes Roving Clinics"));
    }

    // The rows trace the order of the work: days, income, invoices with the VAT file, then
    // receipts, debtors and stock for the summary. A dropped Journal stops it before the first
    // document, Interest after the first, Invoice after the second. From Receipt on the file is
    // already written, but the summary isn't shown.
    void failures_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("vatWritten");
        // Counts through the enum, so the dialects must keep consecutive values from SQLite to
        // PostgreSQL.
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QString n = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(n + QStringLiteral(" ledger"))) << d << "DROP TABLE Journal" << 0 << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" interest"))) << d << "DROP TABLE Interest" << 1 << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" invoices"))) << d << "DROP TABLE Invoice" << 2 << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" receipts"))) << d << "DROP TABLE Receipt" << 2 << true;
            QTest::newRow(qPrintable(n + QStringLiteral(" debtors"))) << d << "DROP TABLE Owner" << 2 << true;
            QTest::newRow(qPrintable(n + QStringLiteral(" stock"))) << d << "DROP TABLE Lab" << 2 << true;
        }
    }
    void failures()
    {
        QFETCH(int, dialect);
        QFETCH(QString, statement);
        QFETCH(int, shown);
        QFETCH(bool, vatWritten);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, march20));
        QVERIFY(FormsData::month());
        settings->setValue(QStringLiteral("/Global/HMRC"), true);
        QVERIFY(QDir().mkpath(ReportHarness::documentsFolder()));
        // The table goes after the fixture has been filled, so that the month end is what meets
        // its absence.
        QVERIFY(run(statement));
        utils->monthEnd(false);
        QCOMPARE(h.documents.size(), shown);
        // One box and no more: the run stops at the first failed read.
        QCOMPARE(ReportHarness::messages().size(), 1);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(QFile::exists(ReportHarness::documentsFolder() + QStringLiteral("/hmrc_vat_2024_03_31.csv")), vatWritten);
    }

    // A failed category sum leaves its rows out; the document still shows.
    void categoryFails()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, march20));
        QVERIFY(FormsData::month());
        // Renaming the column breaks the sum by category. Unlike the dropped tables of failures(),
        // this doesn't stop the run: one box appears and all three documents follow.
        QVERIFY(run(QStringLiteral("ALTER TABLE InvoiceItem RENAME COLUMN Category TO Kind")));
        utils->monthEnd(false);
        QCOMPARE(ReportHarness::messages().size(), 1);
        QCOMPARE(h.documents.size(), 3);
        QCOMPARE(h.documents.at(1).count(QStringLiteral("  <item")), 2); // rounding and interest
    }

    void noDocumentsFolder()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, march20));
        QVERIFY(FormsData::month());
        settings->setValue(QStringLiteral("/Global/HMRC"), true);
        // Has to stand before monthEnd. Qt Test then expects the message and fails the test if it
        // never comes, so this is a check as well as a filter.
        QTest::ignoreMessage(QtDebugMsg, "UK TAX EXPORT Failed");
        utils->monthEnd(false);
        QCOMPARE(h.documents.size(), 3);
        const auto shown = ReportHarness::messages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).caption, QStringLiteral("File Create Error"));
        QCOMPARE(shown.at(0).text, ReportHarness::documentsFolder() + QStringLiteral("/hmrc_vat_2024_03_31.csv"));
        QVERIFY(!QFileInfo::exists(ReportHarness::documentsFolder()));
    }

    void printed()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, march20));
        QVERIFY(FormsData::month());
        // The folder and the PDFs in it are deleted when out leaves scope, so their texts are read
        // inside this function.
        QTemporaryDir out;
        // Picks the document by its place in the run: 3 is the summary, whose text is read back
        // from summary.pdf.
        h.printPreview = 3;
        h.printFile = out.filePath(QStringLiteral("summary.pdf"));
        utils->monthEnd(false);
        const QString text = ReportHarness::pdfText(h.printFile);
        QVERIFY2(text.contains(QLatin1String("Month-end summary")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("March 2024")));
        QVERIFY(text.contains(QLatin1String("Bad Debit")));
        QVERIFY(text.contains(QLatin1String("Owed at the start of the month")));
        QVERIFY(text.contains(QLatin1String("19.99")));

        // The period performance printed.
        h.shownTypes.clear();
        // The period performance shows a single document, so it is number 1. The list of shown
        // types is emptied first because it still holds the three entries of the month end.
        h.printPreview = 1;
        h.printFile = out.filePath(QStringLiteral("period.pdf"));
        // Both prompts are left as they open, which gives the whole month, 1 to 31 March.
        utils->periodPerformance();
        const QString income = ReportHarness::pdfText(h.printFile);
        QVERIFY2(income.contains(QLatin1String("Income by category")), qPrintable(income));
        QVERIFY(income.contains(QLatin1String("2024-03-01 - 2024-03-31")));
        QVERIFY(income.contains(QLatin1String("Interest On Arrears")));
    }

    // ---- on a slip printer ----

    // The mail printer group on a slip printer (the preferences' default "slip40" once saved):
    // the month end and the period performance render their slips, with no missing template.
    void slipPrinter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("slip") << "slip";
        QTest::newRow("slip40") << "slip40";
    }
    void slipPrinter()
    {
        QFETCH(QString, mode);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(h.start(db, march20));
        QVERIFY(practice());
        settings->setValue(QStringLiteral("/MailPrinter/Mode"), mode);
        utils->monthEnd(false);
        QCOMPARE(h.shownTypes, QStringList({"Monthend1", "Monthend2", "Monthend3"}));
        utils->periodPerformance();
        // The list isn't cleared in between, so the period performance adds a fourth entry to the
        // month end's three.
        QCOMPARE(h.shownTypes.size(), 4);
        // The boxes are joined into one text so that a failure prints their captions and words.
        QStringList boxes;
        for (const DialogSeam::Record& r : ReportHarness::messages())
            boxes << r.caption + QStringLiteral(": ") + r.text;
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QCOMPARE(utils->docPrint->slip40Mode, mode == QLatin1String("slip40"));
        const QByteArray slip = utils->docPrint->slipBytes8();
        QVERIFY(slip.contains("Income by category"));
        QVERIFY(slip.contains("Interest On Arrears"));
    }

    // ---- the period performance ----

    void performance_data() { addDialectRows(); }
    // Tests both ends of the period 1 to 31 March: invoice 103 on the first day and 101 late on
    // the last day count, 102 on 1 April and 104 on 29 February don't. The invoiced amount is
    // 30.00 + 10.00 = 40.00.
    void performance()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(h.start(db, march20));
        QVERIFY(practice() && owner(2, QStringLiteral("Smith")));
        // The last day counts (a SQLite time part too), the day after not.
        QVERIFY(sale(101, 2, QStringLiteral("2024-03-31 23:30:00"), QStringLiteral("30.00"), QStringLiteral("Lab"), QStringLiteral("L1"),
                     QStringLiteral("Test"), QStringLiteral("1.00"), QStringLiteral("0.05")));
        QVERIFY(sale(102, 2, QStringLiteral("2024-04-01"), QStringLiteral("70.00"), QStringLiteral("Lab"), QStringLiteral("L1"),
                     QStringLiteral("Test")));
        QVERIFY(sale(103, 2, QStringLiteral("2024-03-01"), QStringLiteral("10.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food"), QStringLiteral("1.00"), QStringLiteral("-0.05")));
        QVERIFY(sale(104, 2, QStringLiteral("2024-02-29"), QStringLiteral("90.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                     QStringLiteral("Food")));
        QVERIFY(interest(2, QStringLiteral("2024-03-31"), QStringLiteral("4.00")));
        utils->periodPerformance();
        QCOMPARE(h.dates, QStringList({"Perfomance Start", "Perfomance End"}));
        QCOMPARE(h.documents.size(), 1);
        // Shares its type with the month end's income document, but its head has no roving
        // attribute and its summary gives the two dates instead of a month's name.
        QCOMPARE(h.shownTypes, QStringList({"Monthend2"}));
        const QString& xml = h.documents.at(0);
        QCOMPARE(ReportHarness::attributeNames(xml, QStringLiteral("head")),
                 QStringList({"type", "logo", "clogo", "date", "aline1", "aline2", "aline3", "aline4", "aline5", "aline6",
                              "aline7", "printer", "auto", "summary"}));
        QCOMPARE(attr(xml, "head", 0, "summary"), QStringLiteral("2024-03-01 - 2024-03-31"));
        const QStringList rows{"Rounding", "Interest On Arrears", "Consult", "Diagnosis", "Goods", "Hospital",
                               "Injection", "Lab", "Medication", "Proc", "Vaccination"};
        QCOMPARE(xml.count(QStringLiteral("  <item")), 11);
        for (int i = 0; i < 11; ++i)
            QCOMPARE(attr(xml, "item", i, "description"), rows.at(i));
        QCOMPARE(attr(xml, "item", 0, "value"), QStringLiteral("0.00"));     // +0.05 and -0.05
        QCOMPARE(attr(xml, "item", 1, "value"), QStringLiteral("4.00"));
        // The interest is measured against the invoices and isn't part of that base: 4.00 of 40.00
        // is 10.00, where 4.00 of 44.00 would be 9.09. The percentages can therefore add up to
        // more than 100.
        QCOMPARE(attr(xml, "item", 1, "percent"), QStringLiteral("10.00"));  // of 40.00
        QCOMPARE(attr(xml, "item", 4, "value"), QStringLiteral("10.00"));
        QCOMPARE(attr(xml, "item", 7, "value"), QStringLiteral("30.00"));
        QCOMPARE(attr(xml, "item", 7, "percent"), QStringLiteral("75.00"));
        QVERIFY(!xml.contains(QLatin1String("<tail")));
        QVERIFY(xml.endsWith(QLatin1String("\n />\n</orlenda>\n")));

        // A first day in February: the second prompt opens on the 29th; a period without
        // invoices gives 0.00 throughout.
        h.documents.clear();
        QDate offered;
        int prompt = 0;
        // The callback holds references to offered and prompt, so it must not run after this
        // function returns. On the first call it sets the start; on the second it only reads the
        // date offered and leaves it.
        h.onDate = [&](DateDialog* d) {
            if (++prompt == 1)
                d->findChild<QDateEdit*>()->setDate(QDate(2023, 2, 10));
            else
                offered = d->selectedDate();
        };
        utils->periodPerformance();
        // 2023 isn't a leap year, so the end offered for a start on 10 February is the 28th, the
        // last day of that month.
        QCOMPARE(offered, QDate(2023, 2, 28));
        const QString& empty = h.documents.at(0);
        QCOMPARE(attr(empty, "head", 0, "summary"), QStringLiteral("2023-02-10 - 2023-02-28"));
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(attr(empty, "item", i, "value"), QStringLiteral("0.00"));
            QCOMPARE(attr(empty, "item", i, "percent"), QStringLiteral("0.00"));
        }
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output is included after it, where
// the class is known.
CLINOVA_TEST_MAIN(TestMonthEnd)
#include "tst_monthend.moc"
