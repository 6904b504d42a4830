// The 24 report builders on real SQLite, MariaDB and PostgreSQL: the figures, rows, colours,
// order and texts of each report, and one practice whose every report has the same cells on
// all three.
#include <QtTest>

#include "reportbuilder.h"
#include "reportfixture.h"
#include "utility.h"

using namespace ReportFixture;

namespace {
// Filled by collect() while that handler is installed. It outlives a test run, so debt() clears it
// first; otherwise lines from an earlier dialect could satisfy its contains() checks.
QStringList debugLines;

// Has the signature qInstallMessageHandler() needs. Messages of other types are dropped while it
// is installed, so the caller should put the previous handler back straight after the code it
// listens to.
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines << text;
}

// The stored form of a name (the marker, then each letter rot13 with a filler after it).
QString storedName(const QString& plain)
{
    // "Jones" becomes "#@#Wxbxaxrxfx": J to W, o to b, n to a, e to r, s to f, with an x after
    // each. The reports are expected to show such a name in plain form again.
    QString stored = QStringLiteral("#@#");
    for (QChar c : plain) {
        const ushort u = c.unicode();
        // c is the loop's own copy, so it can be changed without touching plain. Characters
        // outside A-Z and a-z, such as digits, spaces or Ł, match neither branch and are kept as
        // they are.
        if ((u >= 'A' && u <= 'M') || (u >= 'a' && u <= 'm'))
            c = QChar(u + 13);
        else if ((u >= 'N' && u <= 'Z') || (u >= 'n' && u <= 'z'))
            c = QChar(u - 13);
        // The filler follows unchanged characters as well, so the result has 3 + 2 * plain.size()
        // characters; an empty name gives the bare marker.
        stored += c;
        stored += QLatin1Char('x');
    }
    return stored;
}

// A small practice that every report has something to say about.
bool seedPractice()
{
    // Each && chain stops at the first insert that fails, and the later blocks start with "ok &&",
    // so a failure ends the seeding and returns false. The creation dates are chosen for
    // clients(): 3 and 31 March are the two ends of its period. The names hold markup characters,
    // non-ASCII letters and one stored form, which the reports must show as plain text.
    bool ok = owner(10, QStringLiteral("Smith"), QStringLiteral("Mr"), QStringLiteral("J"), QStringLiteral("2021-02-10"),
                    QStringLiteral("Y"), QStringLiteral("021 111"), QStringLiteral("1 Main Rd\nTown"))
        && owner(11, QStringLiteral("<b>Smith & Co"), QStringLiteral("Ms"), QStringLiteral("A"), QStringLiteral("2021-03-03"))
        && owner(12, storedName(QStringLiteral("Jones")), QStringLiteral("Dr"), QStringLiteral("K"), QStringLiteral("2020-12-31"))
        && owner(13, QStringLiteral("Łódź Kennels"), QStringLiteral("Mrs"), QStringLiteral("Ż"), QStringLiteral("2021-03-31"), QStringLiteral("Y"))
        && patient(20, 10, QStringLiteral("Rex")) && patient(21, 11, QStringLiteral("Tom"), QStringLiteral("4.25"), QStringLiteral("F"), QStringLiteral("Siamese"))
        && patient(22, 12, storedName(QStringLiteral("Fido"))) && patient(23, 13, QStringLiteral("Bella"));
    // The figures after the description are the quantity and the cost, as the stock list shows
    // them: 12.00 at 1.500 is a value of 18.00. G3 carries "N" and M1 a re-order level of -1.00,
    // two different reasons for a report to leave an item out. The quote in the code O'N breaks an
    // SQL text that is put together without escaping or binding.
    ok = ok && item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("12.00"), QStringLiteral("1.500"))
        && item(QStringLiteral("Goods"), QStringLiteral("O'N"), QStringLiteral("Muzzle"), QStringLiteral("3.00"), QStringLiteral("4.000"))
        && item(QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("Lead"), QStringLiteral("1.00"), QStringLiteral("1.000"), QStringLiteral("2.00"), QStringLiteral("N"))
        && item(QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("Morphine"), QStringLiteral("5.00"), QStringLiteral("3.000"),
                QStringLiteral("9.00"), QStringLiteral("Y"), QStringLiteral("-1.00"), 7)
        && item(QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("Amoxil"), QStringLiteral("8.00"), QStringLiteral("0.500"),
                QStringLiteral("1.00"), QStringLiteral("Y"), QStringLiteral("0.00"), 2)
        && item(QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("Consultation"))
        && received(1, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("15.00"))
        && received(1, QStringLiteral("Goods"), QStringLiteral("O'N"), QStringLiteral("3.00"));
    // The figure after the initials is the commission rate in percent. Sales lines refer to staff
    // by initials, not by name, which the tests on shared names and shared initials build on.
    ok = ok && staff(QStringLiteral("Jan van Wyk"), QStringLiteral("JvW"), QStringLiteral("12.50"), QStringLiteral("h1"))
        && staff(QStringLiteral("Sue Nel"), QStringLiteral("SN"), QStringLiteral("10.00"), QStringLiteral("h2"));
    // Invoices of March 2021 with their ledger rows, a quote, a return, a pending invoice.
    ok = ok && sale(100, 10, 20, QStringLiteral("2021-03-01"), QStringLiteral("I"), QStringLiteral("120.00"))
        && line(100, 20, QStringLiteral("2021-03-01"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("2.00"),
                QStringLiteral("40.00"))
        && line(100, 20, QStringLiteral("2021-03-01"), QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("Consultation"), QStringLiteral("1.00"),
                QStringLiteral("80.00"), QStringLiteral("SN"))
        && sale(101, 11, 21, QStringLiteral("2021-03-02"), QStringLiteral("I"), QStringLiteral("35.50"))
        && line(101, 21, QStringLiteral("2021-03-02"), QStringLiteral("Goods"), QStringLiteral("O'N"), QStringLiteral("Muzzle"), QStringLiteral("1.00"),
                QStringLiteral("35.50"))
        && sale(102, 12, 22, QStringLiteral("2021-03-03"), QStringLiteral("Q"), QStringLiteral("99.00"))
        && line(102, 22, QStringLiteral("2021-03-03"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("9.00"))
        && sale(103, 10, 20, QStringLiteral("2021-03-03"), QStringLiteral("RF"), QStringLiteral("-20.00"))
        && line(103, 20, QStringLiteral("2021-03-03"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("-1.00"),
                QStringLiteral("-20.00"))
        && invoice(104, 13, 23, QStringLiteral("2021-03-03"), QStringLiteral("P"))
        && line(104, 23, QStringLiteral("2021-03-03"), QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("Amoxil\ntwice a day"),
                QStringLiteral("2.00"), QStringLiteral("2.00"), QStringLiteral("XX"))
        && journal(10, QStringLiteral("R"), QStringLiteral("2021-03-05"), QStringLiteral("-50.00"))
        && journal(11, QStringLiteral("I"), QStringLiteral("2020-11-15"), QStringLiteral("80.00"), 90)
        && journal(12, QStringLiteral("R"), QStringLiteral("2021-01-10"), QStringLiteral("-15.25"))
        && journal(13, QStringLiteral("R"), QStringLiteral("2021-02-01"), QStringLiteral("-5.00"));
    return ok;
}

// The whole list, headers included, for the comparison of the dialects.
QString runAll(TestDb::Dialect dialect)
{
    // One host runs the whole series, so a report that left columns, sorting or a title extension
    // behind would show up in the dump of the next one.
    Host host;
    QStringList out;
    // A standing responder is used instead of queued answers because the loop runs the reports
    // without knowing which of them ask something. A getItem that offers "Monthly" is the period
    // question; another getItem gets "Goods", which suits the stock category.
    DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
        if (r.kind == QLatin1String("getItem"))
            return r.buttons.contains(QStringLiteral("Monthly")) ? QStringLiteral("Monthly") : QStringLiteral("Goods");
        // The lowest schedule, so that the drug report lists as many drugs as it can and the
        // dialects have more rows to compare.
        if (r.kind == QLatin1String("getInt"))
            return 0;
        // An invalid QVariant stands for a cancelled dialog, as in the tests that queue one.
        return QVariant();
    });
    // The loop follows typeCount and typeNames(), so a report added to the page joins the
    // comparison without a change here.
    for (int type = 0; type < ReportPage::typeCount; ++type) {
        host.runReport(type, QDate(2021, 3, 3), QDate(2021, 3, 31));
        // The title line names the report and its extension, so a difference between two dialects
        // can be traced to its report, and a wrong extension counts as a difference too.
        out << QStringLiteral("== %1%2").arg(ReportPage::typeNames().at(type), host.page->reportTitleExt) << dump(host.list);
    }
    // Without the reset this responder would stay in place and could answer the dialogs of a later
    // test.
    DialogSeam::reset();
    Q_UNUSED(dialect);
    return out.join(QLatin1Char('\n'));
}
} // namespace

// The data-driven tests open a database for one dialect, seed it, run a report through the page's
// Host and compare the tree with its expected text. In that text the header line is "title:width"
// and a row starts with its colour mark in brackets. Reports are picked by number, so renumbering
// the page's types breaks these tests. sameOnEveryDialect() has no data rows because it needs the
// results of the dialects side by side.
class TstReportBuilders : public QObject
{
    Q_OBJECT

private slots:
    // The debt report ages invoices from today, so today is pinned. The last day of a 31-day month
    // also puts the month arithmetic to the test: one month back from 31 May is 30 April.
    void init() { Clock::set(QDateTime(QDate(2021, 5, 31), QTime(10, 0))); }
    // Qt Test runs this after each data row, also when a failed QVERIFY or QCOMPARE has returned
    // early from the test, so the clean-up belongs here and not at the end of the tests.
    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
    }

    // Gives the test one row per dialect, in the "dialect" column that QFETCH reads as an int and
    // the test casts back to TestDb::Dialect.
    void performance_data() { addDialectRows(); }
    void performance()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // An item whose figures add up to 0, an item sold only outside the window, a line on the
        // first and one on the day after the window.
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G5"), QStringLiteral("Collar")));
        // With the next line the collar has +2.00 on 26 February and -2.00 on 2 March. Within the
        // six days they add up to 0 and the row is left out; the monthly run to February sees just
        // the +2.00 and lists it.
        QVERIFY(line(100, 20, QStringLiteral("2021-02-26"), QStringLiteral("Goods"), QStringLiteral("G5"), QStringLiteral("Collar"), QStringLiteral("2.00")));
        QVERIFY(line(100, 20, QStringLiteral("2021-03-02"), QStringLiteral("Goods"), QStringLiteral("G5"), QStringLiteral("Collar"), QStringLiteral("-2.00")));
        // 26 February is the first of the six days up to 3 March, so these 4 count. The 7 of 4
        // March on the next line fall one day outside.
        QVERIFY(line(100, 20, QStringLiteral("2021-02-26"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("4.00")));
        QVERIFY(line(100, 20, QStringLiteral("2021-03-04"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("7.00")));
        // The lead is inside the window with a quantity of 1, but its item is seeded with "N", and
        // the expected rows have no lead.
        QVERIFY(line(100, 20, QStringLiteral("2021-03-01"), QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("Lead"), QStringLiteral("1.00")));

        Host host;
        // The report asks while it runs, so the answer has to be queued before runReport().
        DialogSeam::queue(QStringLiteral("Daily"));
        // One date is enough: it is the last of six days. In the expected headers the month has
        // two digits but a day below 10 has one, as in "2021-03-1".
        host.runReport(0, QDate(2021, 3, 3));
        // Copied now, because the later runs in this test open dialogs of their own and last()
        // would then give those.
        const DialogSeam::Record ask = DialogSeam::last();
        QCOMPARE(ask.kind, QStringLiteral("getItem"));
        QCOMPARE(ask.caption, QStringLiteral("Clinova Reports"));
        QCOMPARE(ask.text, QStringLiteral("Select mode for Report"));
        QCOMPARE(ask.buttons, (QStringList{QStringLiteral("Daily"), QStringLiteral("Monthly")}));
        // Sorted by the first day's figure: the muzzle (0.00) before the bandage (4.00); the
        // quote's 9 bandages count (performance counts invoice lines whatever their document).
        QCOMPARE(headers(host.list),
                 QStringLiteral(
                     "Description | 2021-02-26 | 2021-02-27 | 2021-02-28 | 2021-03-1 | 2021-03-2 | 2021-03-3"));
        // The bandage's last day is 8.00: the quote's 9 less the 1 returned. section() drops the
        // header line, checked above, and comparing lists of lines makes QCOMPARE name the first
        // line that differs instead of printing two long texts.
        QCOMPARE(dump(host.list).section(QLatin1Char('\n'), 1).split(QLatin1Char('\n')),
                 QString(QStringLiteral("[0] Muzzle | 0.00 | 0.00 | 0.00 | 0.00 | 1.00 | 0.00\n"
                                        "[0] Bandage | 4.00 | 0.00 | 0.00 | 2.00 | 0.00 | 8.00"))
                     .split(QLatin1Char('\n')));
        QCOMPARE(ReportSheet::alignment(host.list, 1), Qt::Alignment(Qt::AlignRight));
        // Every daily header shows whole (70 pixels cut "2021-02-26" to "2021-02-2..."), the
        // sorted first day with its arrow, and so does a column the user sorts by; no column is
        // narrower than the report asks.
        QCOMPARE(cutHeaders(host.list), QStringList());
        for (int c = 1; c <= 6; ++c)
            QVERIFY(ReportSheet::width(host.list, c) >= 70);
        // The sort arrow takes room in the header it stands in. Moving it to another column shows
        // that the widths allow for it there too, not just in the column the report sorts by
        // first.
        host.list->sortByColumn(3, Qt::DescendingOrder);
        QCOMPARE(cutHeaders(host.list), QStringList());

        DialogSeam::queue(QStringLiteral("Monthly"));
        // A month counts whole, whatever day is given: the rows below have the 4 bandages and 2
        // collars of 26 February although the date asked for is the 14th.
        host.runReport(0, QDate(2021, 2, 14));
        QCOMPARE(ReportSheet::header(host.list, 1), QStringLiteral("2020-09"));
        QCOMPARE(ReportSheet::header(host.list, 6), QStringLiteral("2021-02"));
        QCOMPARE(dump(host.list).section(QLatin1Char('\n'), 1).split(QLatin1Char('\n')), QString(QStringLiteral("[0] Bandage | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 4.00\n"
                                "[0] Collar | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 2.00")).split(QLatin1Char('\n')));

        // Counting lines: three consultations of one code on one day are 3.00.
        QVERIFY(line(101, 21, QStringLiteral("2021-03-01"), QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("Consultation"), QStringLiteral("5.00")));
        QVERIFY(line(101, 21, QStringLiteral("2021-03-01"), QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("Consultation"), QStringLiteral("2.00")));
        DialogSeam::queue(QStringLiteral("Daily"));
        host.runReport(2, QDate(2021, 3, 1));
        QCOMPARE(row(host.list, 0), (QStringList{QStringLiteral("Consultation"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                                                QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("3.00")}));

        // Cancelling the mode leaves the list as it was.
        const QString before = dump(host.list);
        // The invalid answer cancels the question. The click goes through the page's own button
        // with report 2 still selected, so the old rows must not be cleared before the mode is
        // known.
        DialogSeam::queue(QVariant());
        host.process->click();
        QCOMPARE(dump(host.list), before);
    }

    // Quantities keep their third decimal on every report that shows them: a collar sold by
    // the eighth shows 0.125, not 0.13, in the performance, the purchases and the day's activity.
    void quantitiesAsStored_data() { addDialectRows(); }
    void quantitiesAsStored()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G5"), QStringLiteral("Collar")));
        // 0.125 is the smallest eighth, and it needs three decimals. It lies on 1 March, inside
        // the periods of the three runs below.
        QVERIFY(line(100, 20, QStringLiteral("2021-03-01"), QStringLiteral("Goods"), QStringLiteral("G5"),
                     QStringLiteral("Collar"), QStringLiteral("0.125")));
        // Finds the first row whose key cell matches and gives another cell of it, so the test
        // doesn't depend on row order. A missing row gives "<no row>", which fails the comparison
        // with a readable text instead of reading a null item.
        const auto cellOf = [](const QTreeWidget* list, int keyColumn, const QString& key, int valueColumn) {
            for (int r = 0; r < list->topLevelItemCount(); ++r)
                if (list->topLevelItem(r)->text(keyColumn) == key)
                    return list->topLevelItem(r)->text(valueColumn);
            return QStringLiteral("<no row>");
        };
        Host host;
        DialogSeam::queue(QStringLiteral("Daily"));
        host.runReport(0, QDate(2021, 3, 1));
        // Column 0 is the description and columns 1 to 6 are the days, so column 6 is 1 March, the
        // date asked for.
        QCOMPARE(cellOf(host.list, 0, QStringLiteral("Collar"), 6), QStringLiteral("0.125"));
        // The purchases have the description in column 3 and the quantity in column 4. The daily
        // activity below has them the other way round in a wider table: description in 5, quantity
        // in 3.
        host.runReport(11, QDate(2021, 3, 1), QDate(2021, 3, 31));
        QCOMPARE(cellOf(host.list, 3, QStringLiteral("Collar"), 4), QStringLiteral("0.125"));
        host.runReport(18, QDate(2021, 3, 1), QDate(2021, 3, 1));
        QCOMPARE(cellOf(host.list, 5, QStringLiteral("Collar"), 3), QStringLiteral("0.125"));
    }

    // The start is a static calculation, so no database is needed. Daily (true) goes five days
    // back: 3 March gives 26 February, and 2 January crosses into the year before. Monthly (false)
    // gives the first day of the month five months back, so 31 March gives 1 October and the
    // missing 31st of shorter months does no harm.
    void periodStarts()
    {
        QCOMPARE(ReportBuilder::firstPeriod(QDate(2021, 3, 3), true), QDate(2021, 2, 26));
        QCOMPARE(ReportBuilder::firstPeriod(QDate(2021, 3, 12), true), QDate(2021, 3, 7));
        QCOMPARE(ReportBuilder::firstPeriod(QDate(2021, 1, 2), true), QDate(2020, 12, 28));
        QCOMPARE(ReportBuilder::firstPeriod(QDate(2021, 3, 31), false), QDate(2020, 10, 1));
        QCOMPARE(ReportBuilder::firstPeriod(QDate(2021, 2, 1), false), QDate(2020, 9, 1));
    }

    void clientPurchases_data() { addDialectRows(); }
    void clientPurchases()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // A second bandage line on the end date, one the day after.
        QVERIFY(line(100, 20, QStringLiteral("2021-03-31"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("3.00")));
        QVERIFY(line(100, 20, QStringLiteral("2021-04-01"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("50.00")));
        // Jones has otherwise just a quote, so this invoice brings him his one row. The quantity
        // of 1.50 shows that part units are kept.
        QVERIFY(sale(105, 12, 22, QStringLiteral("2021-03-10"), QStringLiteral("I"), QStringLiteral("5.00")));
        QVERIFY(line(105, 22, QStringLiteral("2021-03-10"), QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("Amoxil"), QStringLiteral("1.50")));
        // Smith's second animal's bandage counts for Smith; a line without a patient and one of a
        // patient whose client is gone are left out.
        QVERIFY(patient(25, 10, QStringLiteral("Max")));
        QVERIFY(sale(106, 10, 25, QStringLiteral("2021-03-11"), QStringLiteral("I"), QStringLiteral("5.00")));
        QVERIFY(line(106, 25, QStringLiteral("2021-03-11"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("1.00")));
        // This line names no animal. Its 7.00 would turn Smith's 5.00 into 12.00 if the report
        // took the client from the invoice instead of from the patient.
        QVERIFY(sale(107, 10, 0, QStringLiteral("2021-03-11"), QStringLiteral("I"), QStringLiteral("5.00")));
        QVERIFY(line(107, 0, QStringLiteral("2021-03-11"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("7.00")));
        // There is no client 99, so the 9 bandages for this animal have nobody to be listed under.
        QVERIFY(patient(26, 99, QStringLiteral("Stray")));
        QVERIFY(sale(108, 99, 26, QStringLiteral("2021-03-11"), QStringLiteral("I"), QStringLiteral("5.00")));
        QVERIFY(line(108, 26, QStringLiteral("2021-03-11"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("9.00")));
        Host host;
        // Purchases differ from the performance report: the quote's 9 bandages are not counted,
        // and neither is the Amoxil on the pending invoice, so Łódź Kennels has no row.
        host.runReport(11, QDate(2021, 3, 1), QDate(2021, 3, 31));
        // Rex's bandages: 2 + 3 - 1 (the return), and Max's 1; no quote, no consultation, nothing
        // of April.
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Client:200 | Acc No.:80 | Category:80 | Description:300 | Quantity:120\n"
                                "[0] Smith  Mr J | 10 | Goods | Bandage | 5.00\n"
                                "[0] <b>Smith & Co  Ms A | 11 | Goods | Muzzle | 1.00\n"
                                "[0] Jones  Dr K | 12 | Medication | Amoxil | 1.50")).split(QLatin1Char('\n')));
        // The button is disabled for this report, yet graphQuery() is also called directly, so the
        // page must refuse by itself and not rely on the button.
        QVERIFY(!host.graph->isEnabled());
        host.page->graphQuery();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("It makes no sense to graph this report"));
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Graph Results"));
    }

    void clients_data() { addDialectRows(); }
    void clients()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // Account 1 is not seeded here; it is there from the fixture. Its date moves to the first
        // day of the first month shown, which gives that month its 1.
        QVERIFY(run(QStringLiteral("UPDATE Owner SET Created='2020-09-01' WHERE AccountNumber=1")));
        Host host;
        // The six months end with February, so the two clients created in March are in no column.
        // Jones, created on 31 December, falls in 2020-12 and Smith in 2021-02.
        host.runReport(9, QDate(2021, 2, 14));
        QCOMPARE(headers(host.list),
                 QStringLiteral("Description | 2020-09 | 2020-10 | 2020-11 | 2020-12 | 2021-01 | 2021-02"));
        QCOMPARE(dump(host.list).section(QLatin1Char('\n'), 1),
                 QStringLiteral("[0] New Clients | 1 | 0 | 0 | 1 | 0 | 1"));
        QCOMPARE(cutHeaders(host.list), QStringList()); // the sorted month with its arrow
        QVERIFY(host.graph->isEnabled());

        // One client was created on the first day and one on the last, so both ends of the period
        // are inclusive.
        host.runReport(10, QDate(2021, 3, 3), QDate(2021, 3, 31));
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Client:500 | Acc No.:80 | Initial Visit:100\n"
                                                 "[0] Ms  A <b>Smith & Co | 11 | 2021-03-03\n"
                                                 "[0] Mrs  Ż Łódź Kennels | 13 | 2021-03-31")).split(QLatin1Char('\n')));
        QVERIFY(!host.graph->isEnabled());

        // An account with a negative number must not be listed: the five rows are account 1 and
        // the four seeded clients.
        QVERIFY(owner(-5, QStringLiteral("Nobody"), QString(), QString()));
        host.runReport(20);
        QCOMPARE(host.list->topLevelItemCount(), 5);
        QCOMPARE(column(host.list, 1), (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("11"),
                                                   QStringLiteral("12"), QStringLiteral("13")}));
        QCOMPARE(column(host.list, 0).at(1), QStringLiteral("Mr J Smith"));
        // Jones is stored in the marked form, so this checks that the client list decodes names.
        QCOMPARE(column(host.list, 0).at(3), QStringLiteral("Dr K Jones"));
        QCOMPARE(column(host.list, 6).at(1), QStringLiteral("1 Main Rd\nTown"));
        // The last column agrees with the newest ledger date of the client. Smith's receipt of 5
        // March wins over his return of the 3rd, and Jones's quote counts. Łódź Kennels stays at 1
        // February, because the pending invoice of 3 March was seeded without a ledger row. A
        // client without entries shows "Unknown".
        QCOMPARE(column(host.list, 9), (QStringList{QStringLiteral("Unknown"), QStringLiteral("2021-03-05"), QStringLiteral("2021-03-02"),
                                                   QStringLiteral("2021-03-03"), QStringLiteral("2021-02-01")}));
    }

    void expenditure_data() { addDialectRows(); }
    void expenditure()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // A month total of exactly 0.01 (not shown), one that returns outweigh (not shown).
        QVERIFY(owner(14, QStringLiteral("Penny"), QStringLiteral("Mr"), QStringLiteral("P")));
        // 5.03 less 5.02 is 0.01, the largest total the monthly report still leaves out. Doubles
        // don't hold these amounts exactly, so the limit has to work on a rounded total.
        QVERIFY(journal(14, QStringLiteral("I"), QStringLiteral("2021-03-09"), QStringLiteral("5.03"), 200));
        QVERIFY(journal(14, QStringLiteral("RF"), QStringLiteral("2021-03-10"), QStringLiteral("-5.02"), 201));
        // 10.00 less 12.00 gives Jones -2.00 for March. His quote of 99.00 in the same month must
        // not count, or he would appear with a positive total.
        QVERIFY(journal(12, QStringLiteral("I"), QStringLiteral("2021-03-20"), QStringLiteral("10.00"), 202));
        QVERIFY(journal(12, QStringLiteral("RF"), QStringLiteral("2021-03-21"), QStringLiteral("-12.00"), 203));
        // The last argument is the rounding, which is taken off: 35.50 - 0.02 = 35.48. The 2 cents
        // also put this client behind the one with a plain 35.50.
        QVERIFY(journal(13, QStringLiteral("I"), QStringLiteral("2021-03-31"), QStringLiteral("35.50"), 204, QStringLiteral("0.02")));
        Host host;
        host.runReport(12, QDate(2021, 3, 15));
        // Smith has 120.00 less the return of 20.00. His receipt of 50.00 is a payment, not
        // spending, and leaves the 100.00 alone. The largest amount comes first.
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Client:200 | Acc No.:80 | Expenditure for Mar 2021:170\n"
                                                 "[0] Smith  Mr J | 10 | 100.00\n"
                                                 "[0] <b>Smith & Co  Ms A | 11 | 35.50\n"
                                                 "[0] Łódź Kennels  Mrs Ż | 13 | 35.48")).split(QLatin1Char('\n')));
        // The order comes from the report, not from a sorted column, so no header has the arrow.
        // Sorting still has to be enabled, or the user could not sort by clicking a header.
        QCOMPARE(host.list->sortColumn(), ReportSheet::unsortedColumn);
        QVERIFY(host.list->isSortingEnabled());

        // This list is ordered by the total to date, so the client with 115.50 moves ahead of
        // Smith: 35.50 of this year plus 80.00 of November 2020, which the year column leaves out.
        // Unlike report 12 it also shows the 0.01 and the negative total.
        host.runReport(13, QDate(2021, 3, 15));
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Client:200 | Acc No.:80 | Expenditure for Mar 2021:170 | Expenditure for 2021:170 | "
                                                 "Total Expenditure to date.:170\n"
                                                 "[0] <b>Smith & Co  Ms A | 11 | 35.50 | 35.50 | 115.50\n"
                                                 "[0] Smith  Mr J | 10 | 100.00 | 100.00 | 100.00\n"
                                                 "[0] Łódź Kennels  Mrs Ż | 13 | 35.48 | 35.48 | 35.48\n"
                                                 "[0] Penny  Mr P | 14 | 0.01 | 0.01 | 0.01\n"
                                                 "[0] Jones  Dr K | 12 | -2.00 | -2.00 | -2.00")).split(QLatin1Char('\n')));
        QCOMPARE(host.list->sortColumn(), ReportSheet::unsortedColumn);
    }

    void debt_data() { addDialectRows(); }
    void debt()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        // Run on 31 May 2021 (the clock). Account 30: 500 five months back, 200 ten days back,
        // payments of -300; account 31: 100 seventy days back, payments of -150.
        QVERIFY(owner(30, QStringLiteral("Debtor"), QStringLiteral("Mr"), QStringLiteral("D"), QStringLiteral("2020-01-01"), QStringLiteral("N"),
                      QStringLiteral("021 300")));
        // The invoice falls under 120+, and the 300 of payments are set against it, the oldest
        // debt: 500 - 300 = 200 there. The 200 of ten days ago stays whole as current, for a total
        // of 400.
        QVERIFY(journal(30, QStringLiteral("I"), QStringLiteral("2020-12-31"), QStringLiteral("500.00"), 1));
        QVERIFY(journal(30, QStringLiteral("I"), QStringLiteral("2021-05-21"), QStringLiteral("200.00"), 2));
        QVERIFY(journal(30, QStringLiteral("R"), QStringLiteral("2021-01-15"), QStringLiteral("-200.00")));
        QVERIFY(journal(30, QStringLiteral("RF"), QStringLiteral("2021-02-15"), QStringLiteral("-100.00"), 3));
        // A quote is not a debt; its 999.00 must show in no column.
        QVERIFY(journal(30, QStringLiteral("Q"), QStringLiteral("2021-02-15"), QStringLiteral("999.00"), 4));
        QVERIFY(owner(31, QStringLiteral("Creditor"), QStringLiteral("Ms"), QStringLiteral("C")));
        // The payments exceed the invoice by 50. The old columns end at 0.00 and the credit goes
        // to the current column as -50.00.
        QVERIFY(journal(31, QStringLiteral("I"), QStringLiteral("2021-03-22"), QStringLiteral("100.00"), 5));
        QVERIFY(journal(31, QStringLiteral("R"), QStringLiteral("2021-03-25"), QStringLiteral("-150.00")));
        // The one-month cut-off on 31 May is 30 April: 40.00 on that day is current, 60.00 a day
        // earlier is 30 days old.
        QVERIFY(owner(32, QStringLiteral("Cutoff"), QStringLiteral("Mr"), QStringLiteral("E")));
        QVERIFY(journal(32, QStringLiteral("I"), QStringLiteral("2021-04-30"), QStringLiteral("40.00"), 6));
        QVERIFY(journal(32, QStringLiteral("I"), QStringLiteral("2021-04-29"), QStringLiteral("60.00"), 7));
        // A zero balance and an account of only a quote: no row.
        QVERIFY(owner(33, QStringLiteral("Square"), QStringLiteral("Mr"), QStringLiteral("S")));
        // In doubles 0.10 + 0.20 - 0.30 is about 5.6e-17 and not 0, so an account like this is
        // kept out only if the balance is rounded before it is tested.
        QVERIFY(journal(33, QStringLiteral("I"), QStringLiteral("2021-01-01"), QStringLiteral("0.10"), 8));
        QVERIFY(journal(33, QStringLiteral("I"), QStringLiteral("2021-01-02"), QStringLiteral("0.20"), 9));
        QVERIFY(journal(33, QStringLiteral("R"), QStringLiteral("2021-01-03"), QStringLiteral("-0.30")));
        QVERIFY(owner(34, QStringLiteral("Quoted"), QStringLiteral("Mr"), QStringLiteral("Q")));
        QVERIFY(journal(34, QStringLiteral("Q"), QStringLiteral("2021-01-01"), QStringLiteral("10.00"), 10));
        // Invoice and receipt cancel out on account 1. It gets no row, but its balance is written
        // to the debug output, checked below.
        QVERIFY(journal(1, QStringLiteral("I"), QStringLiteral("2021-05-30"), QStringLiteral("10.00"), 11));
        QVERIFY(journal(1, QStringLiteral("R"), QStringLiteral("2021-05-30"), QStringLiteral("-10.00")));

        Host host;
        // A date far before the data would change the figures if the report used the page's start
        // date instead of the clock.
        host.start->setDate(QDate(1999, 1, 1)); // not read
        debugLines.clear();
        // The handler is swapped for the run alone and put back before the first check: a failing
        // QCOMPARE returns at once and would leave collect() installed for the rest of the
        // program.
        const QtMessageHandler previous = qInstallMessageHandler(collect);
        host.runReport(14);
        qInstallMessageHandler(previous);
        // Debts and credits are totalled apart, not set off: 400 + 100 = 500 in one row and -50 in
        // the other. Column by column the debts are 200, 60 and 200 + 40 = 240. In this list the
        // debtors have mark 2, the creditor 0 and the totals 1.
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Client:150 | Acc #:60 | Tel Home:80 | Tel Work:80 | 120+ :52 | 90   :52 | 60   :52 | 30   :52 | Curr.:52 | Total:60\n"
                                "[2] Debtor  Mr D | 30 | 021 300 | 021 222 | 200.00 | 0.00 | 0.00 | 0.00 | 200.00 | 400.00\n"
                                "[0] Creditor  Ms C | 31 |  | 021 222 | 0.00 | 0.00 | 0.00 | 0.00 | -50.00 | -50.00\n"
                                "[2] Cutoff  Mr E | 32 |  | 021 222 | 0.00 | 0.00 | 0.00 | 60.00 | 40.00 | 100.00\n"
                                "[1] zzz- Debt Totals -zzz |  |  |  | 200.00 | 0.00 | 0.00 | 60.00 | 240.00 | 500.00\n"
                                "[1] zzz- Credit Totals -zzz |  |  |  | 0.00 | 0.00 | 0.00 | 0.00 | -50.00 | -50.00")).split(QLatin1Char('\n')));
        QVERIFY(debugLines.contains(QStringLiteral("Cash Acc, Bal: 0.000000")));
        // The texts are matched in full, with the six decimals of a plain %f, so a change to the
        // wording or format of these debug messages fails here.
        QVERIFY(debugLines.contains(QStringLiteral("Acc: 30, Bal 400.000000")));
        QVERIFY(debugLines.contains(QStringLiteral("Add Item for Acc 31")));
        // The account that balances out must not even reach the step that adds a row.
        QVERIFY(!debugLines.contains(QStringLiteral("Add Item for Acc 33")));

        // Nothing listed: the two totals rows with 0.00.
        QVERIFY(run(QStringLiteral("DELETE FROM Journal")));
        host.runReport(14);
        QCOMPARE(dump(host.list).section(QLatin1Char('\n'), 1).split(QLatin1Char('\n')), QString(QStringLiteral("[1] zzz- Debt Totals -zzz |  |  |  | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00\n"
                                "[1] zzz- Credit Totals -zzz |  |  |  | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00")).split(QLatin1Char('\n')));
    }

    // The report reads only the accounts whose summary shows a balance and the last months of
    // invoices: its list is the one of the former whole-ledger statement (a database without the
    // summary), row for row, on a ledger of every code, zero and credit balances, voided rows
    // alone and rows without a date.
    void debtSameAsWholeLedger_data() { addDialectRows(); }
    void debtSameAsWholeLedger()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        // The two arrays belong together by index: code i is entered with amount i. A code added
        // to one needs an amount in the other and a higher limit in the inner loop.
        const char* const codes[] = {"I", "R", "RF", "Q", "VI", "VF", "VR", "IA", "CR"};
        const char* const amounts[] = {"120.00", "-45.50", "-10.00", "300.00", "33.00", "-12.00", "-7.00", "2.25", "-1.00"};
        int number = 100;
        for (int account = 40; account < 52; ++account) {
            // Twelve accounts share five names, so several clients have the same name and the two
            // forms of the report must also agree on the order among them.
            QVERIFY(owner(account, QStringLiteral("Client%1").arg(account % 5), QStringLiteral("Mr"), QStringLiteral("A")));
            for (int i = 0; i < 9; ++i) {
                // Leaves out three of the nine codes per account, and which three depends on
                // account % 3. Account 40 has no entry for i = 2, 5 and 8, account 42 none for 0,
                // 3 and 6, so the balances are built from different mixes of codes.
                if ((account + i) % 3 == 0)
                    continue;
                const QString date = QDate(2020, 1, 1).addDays(account * 37 + i * 41).toString(Qt::ISODate);
                // Just the first code gets a rounding, so the two forms must also treat the
                // Rounding column alike. The number is raised for each entry and stays unique in
                // the ledger.
                QVERIFY(journal(account, QLatin1String(codes[i]), date, QLatin1String(amounts[i]), ++number,
                                i == 0 ? QStringLiteral("0.05") : QStringLiteral("0.00")));
            }
        }
        QVERIFY(owner(60, QStringLiteral("Voided"), QStringLiteral("Mr"), QStringLiteral("V")));
        // The one entry of this account has a voided code, and the account is still expected in
        // the list below.
        QVERIFY(journal(60, QStringLiteral("VI"), QStringLiteral("2021-01-01"), QStringLiteral("15.00"), ++number));
        QVERIFY(owner(61, QStringLiteral("Square"), QStringLiteral("Mr"), QStringLiteral("S")));
        QVERIFY(journal(61, QStringLiteral("I"), QStringLiteral("2021-01-01"), QStringLiteral("0.10"), ++number));
        QVERIFY(journal(61, QStringLiteral("I"), QStringLiteral("2021-01-02"), QStringLiteral("0.20"), ++number));
        QVERIFY(journal(61, QStringLiteral("R"), QStringLiteral("2021-01-03"), QStringLiteral("-0.30"), ++number));
        QVERIFY(owner(62, QStringLiteral("Undated"), QStringLiteral("Mr"), QStringLiteral("U")));
        // Written as plain SQL because journal() takes a date and this row must have none. A date
        // comparison with NULL is not true, so a query that narrows by date can easily lose the
        // 19.99.
        QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,Amount,MyNumber,Rounding) VALUES (62,'I',19.99,?,0)"),
                    {++number}));
        QVERIFY(journal(1, QStringLiteral("I"), QStringLiteral("2021-05-30"), QStringLiteral("10.00"), ++number));

        Host host;
        host.runReport(14);
        // Kept as text, since the second run fills the same list.
        const QString summed = dump(host.list);
        // The comparison below would also pass if both forms lost the same rows. These three
        // checks make sure the special accounts are in the list, or out of it, in the first place.
        QVERIFY(summed.contains(QStringLiteral("Voided  Mr V | 60")));
        QVERIFY(summed.contains(QStringLiteral("Undated  Mr U | 62")));
        QVERIFY(!summed.contains(QStringLiteral("Square")));
        // The former form: a database without the summary is summed whole.
        QVERIFY(run(QStringLiteral("DROP TABLE AccountSummary")));
        host.runReport(14);
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), summed.split(QLatin1Char('\n')));
    }

    void badDebtors_data() { addDialectRows(); }
    void badDebtors()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // Has the same "Y" as Smith and Łódź Kennels but no ledger entries; the other two clients
        // have entries but no "Y". A row needs both.
        QVERIFY(owner(15, QStringLiteral("Flagged"), QStringLiteral("Mr"), QStringLiteral("F"), QStringLiteral("2021-01-01"), QStringLiteral("Y")));
        Host host;
        // The address "1 Main Rd\nTown" splits its row over two lines of the dump. The expected
        // text is split in the same way, so the comparison still fits.
        host.runReport(15);
        // Sorted by the client text; Smith has 120 - 20 - 50 = 50.00, Łódź is in credit, the
        // flagged client without entries is missing.
        QCOMPARE(dump(host.list).section(QLatin1Char('\n'), 1).split(QLatin1Char('\n')), QString(QStringLiteral("[0] 10 | Mr J Smith | 50.00 | ID1 | 021 111 | 021 222 | 082 1 | 1 Main Rd\nTown | PO Box 1 | note\n"
                                "[0] 13 | Mrs Ż Łódź Kennels | -5.00 | ID1 |  | 021 222 | 082 1 |  | PO Box 1 | note")).split(QLatin1Char('\n')));
    }

    void stockLevels_data() { addDialectRows(); }
    void stockLevels()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // Muzzle: 3.00 stored, 3 received, 1 sold, 1.0004 more received: the level is compared
        // as the quantity columns keep it (three decimals), so 3.0004 reads 3.00.
        QVERIFY(received(2, QStringLiteral("Goods"), QStringLiteral("O'N"), QStringLiteral("1.0004")));
        // Active and in stock, but the re-order level of -1.00 keeps it off the list.
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G6"), QStringLiteral("Off the list"), QStringLiteral("1.00"), QStringLiteral("1.000"),
                     QStringLiteral("2.00"), QStringLiteral("Y"), QStringLiteral("-1.00")));
        Host host;
        // The answer becomes part of the title extension, checked below with the blank before the
        // closing bracket.
        DialogSeam::queue(QStringLiteral("Goods"));
        host.runReport(16);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova Stock Levels"));
        QCOMPARE(DialogSeam::last().buttons, ReportBuilder::stockCategories());
        QCOMPARE(host.page->reportTitleExt, QStringLiteral(" (Goods )"));
        // Bandage: 15 received, 2 sold, 1 returned on a return document (-1), the quote's 9 and
        // the pending lines do not count: level 14.00 against 12.00 stored.
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Code:50 | Item:285 | UOM:100 | Price:80 | Cost:80 | Quantity:80 | Value OH:80\n"
                                                 "[1] G1 | Bandage | each | 2.00 | 1.500 | 12.00(14.00) | 18.00\n"
                                                 "[0] O'N | Muzzle | each | 2.00 | 4.000 | 3.00 | 12.00")).split(QLatin1Char('\n')));
        // The level can be had for one code or for a whole category at once, by separate calls,
        // and the two must agree. O'N is included because its quote has to get through both
        // queries.
        for (const QString& code : {QStringLiteral("G1"), QStringLiteral("O'N")}) {
            bool ok = false;
            const double one = utils->getStockLevelFromTrace(code, QStringLiteral("Goods"), &ok);
            QVERIFY(ok);
            QHash<QString, double> all;
            ReportBuilder builder(utils);
            QVERIFY(builder.stockLevelsFromTrace(QStringLiteral("Goods"), &all));
            // value() gives 0 for a code that is missing from the hash, so a lost code also shows
            // up here as a wrong figure. Two decimals are compared, as the report shows them.
            QCOMPARE(utils->numStr(all.value(code), 2), utils->numStr(one, 2));
        }

        // The stored quantity of 10 against a level of 12: the Part's example.
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Quantity='10.00' WHERE Code='G1'")));
        // Takes the level from 14 to 12: a negative receipt lowers it. The same step further down
        // brings it to 10.
        QVERIFY(received(3, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("-2.00")));
        DialogSeam::queue(QStringLiteral("Goods"));
        host.runReport(16);
        QCOMPARE(row(host.list, 0).at(5), QStringLiteral("10.00(12.00)"));
        // And the other way round: 12 stored against a level of 10, marked light grey.
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Quantity='12.00' WHERE Code='G1'")));
        QVERIFY(received(4, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("-2.00")));
        DialogSeam::queue(QStringLiteral("Goods"));
        host.runReport(16);
        QCOMPARE(row(host.list, 0).at(5), QStringLiteral("12.00(10.00)"));
        // Row 0 is the bandage, whose figures differ, and row 1 the muzzle, whose figures agree to
        // three decimals.
        QCOMPARE(dynamic_cast<OvListItem*>(host.list->topLevelItem(0))->getAltVisual(), 1);
        QCOMPARE(dynamic_cast<OvListItem*>(host.list->topLevelItem(1))->getAltVisual(), 0);
        QVERIFY(run(QStringLiteral("UPDATE Goods SET Quantity='10.00' WHERE Code='G1'")));

        settings->setValue(QStringLiteral("/Global/AnalyseProcessStock"), false);
        DialogSeam::queue(QStringLiteral("Goods"));
        host.runReport(16);
        QCOMPARE(row(host.list, 0).at(5), QStringLiteral("10.00"));
        QCOMPARE(dynamic_cast<OvListItem*>(host.list->topLevelItem(0))->getAltVisual(), 0);

        // Cancelled: the headers, no rows, no title extension.
        DialogSeam::queue(QVariant());
        // Unlike the performance report, which keeps its old list on a cancel, this one has
        // already set up its seven columns and cleared the rows. The extension of the previous run
        // must go too, or the title would name a category that is not shown.
        host.runReport(16);
        QCOMPARE(host.list->topLevelItemCount(), 0);
        QCOMPARE(ReportSheet::namedColumns(host.list).size(), 7);
        QCOMPARE(host.page->reportTitleExt, QString());
    }

    void stockValuesAndDrugs_data() { addDialectRows(); }
    void stockValuesAndDrugs()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // Schedule 7 and in stock, but seeded with "N", so it may show up neither in the stock
        // value nor in the drug list.
        QVERIFY(item(QStringLiteral("Medication"), QStringLiteral("M3"), QStringLiteral("Ketamine"), QStringLiteral("2.00"), QStringLiteral("1.000"),
                     QStringLiteral("1.00"), QStringLiteral("N"), QStringLiteral("0.00"), 7));
        // Leaves the schedule and the figures out of the insert, so a row with missing values
        // meets both reports. It must not upset the Medication sum, and even the drug list from
        // schedule 0 leaves it out.
        QVERIFY(run(QStringLiteral("INSERT INTO Medication (Code,Active,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,Supplier,Remarks) "
                                   "VALUES ('M4','Y','No schedule','','each','','','')")));
        Host host;
        // Goods are 12 * 1.5 + 3 * 4 = 30.00, without the inactive lead. Categories that have no
        // stock keep their row with 0.00.
        host.runReport(17);
        // Medication: only Amoxil (8 x 0.5); Morphine's re-order level is -1.
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Category:100 | Value OH:100\n"
                                                 "[0] Hospital | 0.00\n[0] Lab | 0.00\n[0] Injection | 0.00\n[0] Vaccination | 0.00\n"
                                                 "[0] Medication | 4.00\n[0] Goods | 30.00")).split(QLatin1Char('\n')));

        // A drug kept in millilitres: its stock shows as stored, not rounded to 299.88.
        QVERIFY(item(QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Pentobarbital"),
                     QStringLiteral("299.875"), QStringLiteral("1.000"), QStringLiteral("2.00"), QStringLiteral("Y"),
                     QStringLiteral("5.00"), 7));
        // The answer is a lower limit: 6 brings the two drugs of schedule 7 and leaves out Amoxil,
        // which has 2. Morphine is listed here although its re-order level keeps it out of the
        // stock value.
        DialogSeam::queue(6);
        host.runReport(23);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Drug Report"));
        QCOMPARE(DialogSeam::last().value, QStringLiteral("6"));
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')),
                 QString(QStringLiteral("Code:50 | Item:285 | UOM:100 | Schedule:80 | Quantity:80\n"
                                        "[0] M1 | Morphine | each | 7 | 5.00\n"
                                        "[0] M6 | Pentobarbital | each | 7 | 299.875"))
                     .split(QLatin1Char('\n')));
        // With the limit at 0 Amoxil joins the list. The three rows are in the order of their
        // descriptions.
        DialogSeam::queue(0);
        host.runReport(23);
        QCOMPARE(column(host.list, 1),
                 (QStringList{QStringLiteral("Amoxil"), QStringLiteral("Morphine"), QStringLiteral("Pentobarbital")}));
        // On a cancel this report leaves the three rows of the previous run in place.
        DialogSeam::queue(QVariant());
        host.runReport(23);
        QCOMPARE(host.list->topLevelItemCount(), 3);
    }

    void dailyActivity_data() { addDialectRows(); }
    void dailyActivity()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // The report must still give this invoice its client and patient rows, with the texts
        // empty, so a query that drops invoices without a matching client would fail here.
        QVERIFY(invoice(106, 77, 78, QStringLiteral("2021-03-03"))); // no such client or patient
        Host host;
        host.runReport(18, QDate(2021, 3, 2), QDate(2021, 3, 3));
        // An invoice is a block of rows: client, patient, then its lines. Sorting by a column
        // would tear the blocks apart, so it has to be off.
        QCOMPARE(host.list->isSortingEnabled(), false);
        // The mark changes from invoice to invoice, which sets the blocks apart. The client row
        // carries the first day of the period, not the invoice's date: Jones shows 2021-03-02 for
        // a quote of the 3rd. Quotes, returns and pending invoices are listed too, and initials
        // that belong to nobody, XX, are shown as they are.
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Date:100 | Vet:50 | Category:100 | Quantity:80 | UOM:80 | Description:480\n"
                                "[1] 2021-03-02 |  | Client |  |  | <b>Smith & Co  Ms A\n"
                                "[1]  |  | Patient |  |  | Tom : 4.25Kg F Siamese\n"
                                "[1] 2021-03-02 | JvW | Goods | 1.00 | each | Muzzle\n"
                                "[0] 2021-03-02 |  | Client |  |  | Jones  Dr K\n"
                                "[0]  |  | Patient |  |  | Fido : 12.50Kg M Collie\n"
                                "[0] 2021-03-03 | JvW | Goods | 9.00 | each | Bandage\n"
                                "[1] 2021-03-02 |  | Client |  |  | Smith  Mr J\n"
                                "[1]  |  | Patient |  |  | Rex : 12.50Kg M Collie\n"
                                "[1] 2021-03-03 | JvW | Goods | -1.00 | each | Bandage\n"
                                "[0] 2021-03-02 |  | Client |  |  | Łódź Kennels  Mrs Ż\n"
                                "[0]  |  | Patient |  |  | Bella : 12.50Kg M Collie\n"
                                "[0] 2021-03-03 | XX | Medication | 2.00 | each | Amoxil\ntwice a day\n"
                                "[1] 2021-03-02 |  | Client |  |  | \n"
                                "[1]  |  | Patient |  |  |  : Kg  ")).split(QLatin1Char('\n')));
        // An end before the start is an empty period: the six columns are set up and there are no
        // rows.
        host.runReport(18, QDate(2021, 3, 4), QDate(2021, 3, 3));
        QCOMPARE(host.list->topLevelItemCount(), 0);
        QCOMPARE(ReportSheet::namedColumns(host.list).size(), 6);
    }

    void pendingInvoices_data() { addDialectRows(); }
    void pendingInvoices()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // Gives one client two pending invoices. They must stay two rows, in the order of their
        // numbers, with Smith's 108 ahead of both because the client comes first in the order.
        QVERIFY(invoice(107, 13, 23, QStringLiteral("2021-03-04"), QStringLiteral("P")));
        QVERIFY(invoice(108, 10, 20, QStringLiteral("2021-03-04"), QStringLiteral("P")));
        Host host;
        host.runReport(19);
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Client:200 | Acc No.:80 | Invoice No.:80\n"
                                                 "[0] Smith  Mr J | 10 | 108\n"
                                                 "[0] Łódź Kennels  Mrs Ż | 13 | 104\n"
                                                 "[0] Łódź Kennels  Mrs Ż | 13 | 107")).split(QLatin1Char('\n')));
        // With no pending invoice left the header line is the whole dump, so the columns are set
        // up even when there is nothing to list.
        QVERIFY(run(QStringLiteral("UPDATE Invoice SET Status='C'")));
        host.runReport(19);
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Client:200 | Acc No.:80 | Invoice No.:80")).split(QLatin1Char('\n')));
    }

    void staffSales_data() { addDialectRows(); }
    void staffSales()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // Goods of 40 + 35.50 - 20 (return) + 144.50 by JvW: 200.00 at 12.5 %; a voided invoice
        // and a line by initials of nobody count nowhere; a second "Sue Nel" shares her row.
        QVERIFY(sale(110, 10, 20, QStringLiteral("2021-03-05"), QStringLiteral("I"), QStringLiteral("144.50")));
        QVERIFY(line(110, 20, QStringLiteral("2021-03-05"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("1.00"),
                     QStringLiteral("144.50")));
        // The line keeps its 1000.00 although the invoice is voided, so the report must look at
        // the code of the invoice and not just add up the lines.
        QVERIFY(sale(111, 10, 20, QStringLiteral("2021-03-05"), QStringLiteral("VI"), QStringLiteral("0.00")));
        QVERIFY(line(111, 20, QStringLiteral("2021-03-05"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("1.00"),
                     QStringLiteral("1000.00")));
        QVERIFY(line(101, 21, QStringLiteral("2021-03-05"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("1.00"),
                     QStringLiteral("7.00"), QStringLiteral("ZZ")));
        // Same name, other initials, other rate. Her goods of 3.00 at 5 % give 0.15; the 10 % of
        // the first Sue Nel would give 0.30.
        QVERIFY(staff(QStringLiteral("Sue Nel"), QStringLiteral("SN2"), QStringLiteral("5.00"), QStringLiteral("h3")));
        QVERIFY(line(101, 21, QStringLiteral("2021-03-06"), QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("Smear"), QStringLiteral("1.00"),
                     QStringLiteral("15.00"), QStringLiteral("SN2")));
        QVERIFY(line(101, 21, QStringLiteral("2021-03-06"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), QStringLiteral("1.00"),
                     QStringLiteral("3.00"), QStringLiteral("SN2")));
        Host host;
        host.runReport(21, QDate(2021, 3, 1), QDate(2021, 3, 31));
        // Commission is on goods alone. Sue Nel's consultation of 80.00 and lab test of 15.00 are
        // missing here and appear in the next report: 3 + 80 + 15 = 98.00.
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Sales Person:150 | Total Sales.:150 | Commission:150\n"
                                                 "[0] Sue Nel | 3.00 | 0.15\n"
                                                 "[0] Jan van Wyk | 200.00 | 25.00")).split(QLatin1Char('\n')));
        host.runReport(22, QDate(2021, 3, 1), QDate(2021, 3, 31));
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')), QString(QStringLiteral("Personnel:100 | Goods:75 | Hospital:75 | Consult:75 | Diagnosis:75 | Injection:75 | Lab:75 | Medication:75 | "
                                "Proc:75 | Vaccination:75 | Total Sales.:80\n"
                                "[0] Sue Nel | 3.00 | 0.00 | 80.00 | 0.00 | 0.00 | 15.00 | 0.00 | 0.00 | 0.00 | 98.00\n"
                                "[0] Jan van Wyk | 200.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 200.00\n"
                                "[0] Grand Total |  |  |  |  |  |  |  |  |  | 298.00")).split(QLatin1Char('\n')));
        // A period without sales gives the commission report no rows, while the performance report
        // below still ends with its grand total of 0.00.
        host.runReport(21, QDate(2021, 4, 1), QDate(2021, 4, 1));
        QCOMPARE(host.list->topLevelItemCount(), 0);
        host.runReport(22, QDate(2021, 4, 1), QDate(2021, 4, 1));
        QCOMPARE(dump(host.list).section(QLatin1Char('\n'), 1).split(QLatin1Char('\n')), QString(QStringLiteral("[0] Grand Total |  |  |  |  |  |  |  |  |  | 0.00")).split(QLatin1Char('\n')));
    }

    // Two operators with the same initials (an older database let them be made): a sale by
    // those initials counts once in the commission and the performance, under one name.
    void staffSharedInitials_data() { addDialectRows(); }
    void staffSharedInitials()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(seedPractice());
        // Both have the same rate, so a wrong commission can come only from counting the sale
        // twice.
        QVERIFY(staff(QStringLiteral("John Smith"), QStringLiteral("JS"), QStringLiteral("10.00"), QStringLiteral("h7")));
        QVERIFY(staff(QStringLiteral("Jane Small"), QStringLiteral("JS"), QStringLiteral("10.00"), QStringLiteral("h8")));
        // The sale is in May, away from the March data, so it is the one sale in both reports.
        // Joining lines to staff by initials without care would find two operators and make 200.00
        // of it.
        QVERIFY(sale(120, 10, 20, QStringLiteral("2021-05-05"), QStringLiteral("I"), QStringLiteral("100.00")));
        QVERIFY(line(120, 20, QStringLiteral("2021-05-05"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"),
                     QStringLiteral("1.00"), QStringLiteral("100.00"), QStringLiteral("JS")));
        Host host;
        // The sale goes to John Smith, who was added first, although Jane Small comes first in the
        // alphabet.
        host.runReport(21, QDate(2021, 5, 1), QDate(2021, 5, 31));
        QCOMPARE(dump(host.list).split(QLatin1Char('\n')),
                 QString(QStringLiteral("Sales Person:150 | Total Sales.:150 | Commission:150\n"
                                        "[0] John Smith | 100.00 | 10.00")).split(QLatin1Char('\n')));
        host.runReport(22, QDate(2021, 5, 1), QDate(2021, 5, 31));
        QCOMPARE(dump(host.list).section(QLatin1Char('\n'), 1).split(QLatin1Char('\n')),
                 QString(QStringLiteral("[0] John Smith | 100.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 0.00 | 100.00\n"
                                        "[0] Grand Total |  |  |  |  |  |  |  |  |  | 100.00")).split(QLatin1Char('\n')));
    }

    // Every report of one practice on the three dialects: the same cells.
    void sameOnEveryDialect()
    {
        // The two lists grow together, so names.at(i) is the dialect of dumps.at(i) even when a
        // server was passed over.
        QStringList dumps;
        QStringList names;
        for (TestDb::Dialect dialect : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
            TestDb db;
            QString why;
            const TestDb::Result opened = db.open(dialect, &why);
            // On a developer's machine a missing server is passed over. In CI it isn't, and the
            // next check then fails, so the comparison can't quietly shrink there.
            if (opened == TestDb::Missing && !TestSupport::inCI())
                continue;
            QVERIFY2(opened == TestDb::Ok, qPrintable(why));
            // The start function is called directly because the database changes inside one test,
            // and its text goes into the failure message.
            QVERIFY2(ClientDocFixture::start(db, &why), qPrintable(why));
            QVERIFY(seedPractice());
            dumps << runAll(dialect);
            names << TestDb::dialectName(dialect);
            // Must come before the end of the loop body, where db is destroyed, and before the
            // next start. cleanup() calls release() again after the test, so a second call has to
            // be harmless.
            ClientDocFixture::release();
        }
        QVERIFY(dumps.size() >= 1);
        // With the variable set, the first dump is written to the file it names, to be read or
        // kept. A file that can't be opened doesn't fail the test.
        if (!qEnvironmentVariableIsEmpty("CLINOVA_REPORT_DUMP")) {
            QFile file(qEnvironmentVariable("CLINOVA_REPORT_DUMP"));
            if (file.open(QIODevice::WriteOnly))
                file.write(dumps.first().toUtf8());
        }
        // Equal dumps could all have lost the same letters, so the non-ASCII name is checked by
        // itself.
        QVERIFY(dumps.first().contains(QStringLiteral("Łódź Kennels")));
        // The first dialect that was opened is the standard for the others. With a single database
        // the loop has no round, and the checks above are what is left.
        for (int i = 1; i < dumps.size(); ++i) {
            const QStringList a = dumps.first().split(QLatin1Char('\n'));
            const QStringList b = dumps.at(i).split(QLatin1Char('\n'));
            // Runs to the shorter length so that at() stays in range. The message gives the
            // dialect, the line number counted from 0 and both texts; a cell with a line break
            // takes up two of these lines.
            for (int l = 0; l < std::min(a.size(), b.size()); ++l)
                QVERIFY2(a.at(l) == b.at(l), qPrintable(names.at(i) + QStringLiteral(" line ") + QString::number(l) + QStringLiteral(": ")
                                                       + a.at(l) + QStringLiteral(" / ") + b.at(l)));
            // Checked last on purpose: a missing row is easier to find from the first line that
            // differs than from two counts.
            QCOMPARE(a.size(), b.size());
        }
    }
};

// The .moc file has to be included below because the Q_OBJECT class is declared in a .cpp; without
// it the class's meta-object code would be missing when linking.
CLINOVA_TEST_MAIN(TstReportBuilders)
#include "tst_reportbuilders.moc"
