// Speed of the report writer's builders on the cached ten-year practice of each engine (CTest
// label "bench"; runs only with CLINOVA_BENCH=1, see tests/bench/benchsupport.h for the
// practice, the engines and the number of runs).
//
// Each report runs through its builder (ReportBuilder, as "Process" calls it) and its rows go
// into a report list, beside the bare-SQL floor of the same question (one grouped pass). The
// periods are the practice's last year (1 July 2024 to 30 June 2025) and its busiest month
// (March 2025); "today" is the practice's last day. Prints one table and writes it as CSV.
//
// CLINOVA_BENCH_ONLY: a pattern of report names to run (default every report).
// CLINOVA_BENCH_RUNS: timed runs per report (default here 5).
#include <QtTest>

#include <QRegularExpression>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

#include "benchsupport.h"
#include "clock.h"
#include "reportbuilder.h"
#include "reportsheet.h"
#include "utility.h"

namespace {

const QDate yearStart(2024, 7, 1);
const QDate yearEnd(2025, 6, 30);
// Any day of the month will do for the builders that take it. The floor queries spell out the
// matching bounds themselves, so a change here has to be carried into their date texts too.
const QDate month(2025, 3, 15); // in the busiest month

// Year first and zero-padded, so that text order is date order; the floor queries bind their
// period in this form.
QString text(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The counted sales of the period: lines whose document is an invoice or a return.
const QString salesJoin = QStringLiteral("FROM InvoiceItem JOIN Journal ON Journal.MyNumber=InvoiceItem.InvoiceNumber "
                                         "WHERE %1 AND InvoiceItem.MyDate>=? AND InvoiceItem.MyDate<? "
                                         "AND (Journal.Description='I' OR Journal.Description='RF') ");
// Fills the %1 of salesJoin, which has to be replaced before the text is run. The joined text then
// holds two ? markers: the first day of the period and the day after its last.
const QString stockIn = QStringLiteral("InvoiceItem.Category IN ('Goods','Hospital','Lab','Medication','Injection','Vaccination')");

// One grouped pass over the ledger: every account's balance.
bool ledgerPass()
{
    // The floor of the three reports that need a figure for every account, whatever the period: no
    // date limits the pass.
    return Bench::readAll(QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal GROUP BY AccountNumber"));
}

// One line of the benchmark: the builder call that is timed and the plain queries it is held
// against. The name labels the result and is also what CLINOVA_BENCH_ONLY is matched with, so
// renaming a report changes which patterns select it.
struct Case {
    const char* name;
    // Never null: reports() reads its first character to see whether there is a target, so a
    // report without one has "".
    const char* target; // the speed target, as the benchmark prints it
    // Gets a new builder and an empty sheet for each run. A false return ends that run before any
    // list is made.
    std::function<bool(ReportBuilder&, ReportSheet&)> build;
    std::function<bool()> floor; // empty: no floor
};

// The order here is the order of running and printing. The lambdas outlive this function, so those
// that need a period capture its list by value; a reference would dangle once the cases are
// returned.
QList<Case> cases()
{
    // The queries use >= and <, so the upper bound is the day after the period: yearEnd is 30 June
    // 2025 and 1 July 2025 is bound, which keeps the sales of the last day in.
    const QVariantList year{text(yearStart), text(yearEnd.addDays(1))};
    const QVariantList march{QStringLiteral("2025-03-01"), QStringLiteral("2025-04-01")};
    return {
        {"Goods Performance (monthly)", "< 3 s",
         [](ReportBuilder& b, ReportSheet& s) { return b.dispenseTotals(s, QStringLiteral("Goods"), true, month, false); },
         [] {
             // The six months' sums by item in one pass, and the active items.
             return Bench::readAll(QStringLiteral("SELECT Code,SUM(Quantity) FROM InvoiceItem WHERE Category='Goods' "
                                                  "AND MyDate>=? AND MyDate<? GROUP BY Code"),
                                   {QStringLiteral("2024-10-01"), QStringLiteral("2025-04-01")})
                 && Bench::readAll(QStringLiteral("SELECT Code,Description FROM Goods WHERE Active='Y'"));
         }},
        {"New Clients History", "", [](ReportBuilder& b, ReportSheet& s) { return b.newOwners(s, month); },
         [] {
             // Six months ending with the month of the report: October 2024 to March 2025, with 1
             // April as the excluded bound.
             return Bench::readAll(QStringLiteral("SELECT COUNT(*) FROM Owner WHERE Created>=? AND Created<?"),
                                   {QStringLiteral("2024-10-01"), QStringLiteral("2025-04-01")});
         }},
        {"New Clients Detailed (year)", "", [](ReportBuilder& b, ReportSheet& s) { return b.newOwnersDetailed(s, yearStart, yearEnd); },
         [year] { return Bench::readAll(QStringLiteral("SELECT Surname,AccountNumber,Created FROM Owner WHERE Created>=? AND Created<?"), year); }},
        {"Client Purchases (year)", "< 2 s", [](ReportBuilder& b, ReportSheet& s) { return b.productSales(s, yearStart, yearEnd); },
         [year] {
             // The condition goes in through arg() before the GROUP BY is added; the two dates are
             // bound later, in the order in which their markers stand in salesJoin.
             return Bench::readAll(QStringLiteral("SELECT InvoiceItem.PetNumber,InvoiceItem.Category,InvoiceItem.Description,"
                                                  "SUM(InvoiceItem.Quantity) ")
                                       + salesJoin.arg(stockIn)
                                       + QStringLiteral("GROUP BY InvoiceItem.PetNumber,InvoiceItem.Category,InvoiceItem.Description"),
                                   year);
         }},
        {"Monthly Client Expenditure", "", [](ReportBuilder& b, ReportSheet& s) { return b.ownerExpenditure(s, month); },
         [march] {
             // Limited to the one month, unlike ledgerPass(), which reads the accounts' whole
             // past.
             return Bench::readAll(QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal "
                                                  "WHERE MyDate>=? AND MyDate<? GROUP BY AccountNumber"),
                                   march);
         }},
        {"Full Client Expenditure", "< 5 s, <= 2x floor",
         [](ReportBuilder& b, ReportSheet& s) { return b.fullOwnerExpenditure(s, month); }, ledgerPass},
        {"Client Debt/Credit", "< 5 s, <= 2x floor", [](ReportBuilder& b, ReportSheet& s) { return b.ownerDebt(s, Clock::today()); },
         ledgerPass},
        {"Bad Debtors", "", [](ReportBuilder& b, ReportSheet& s) { return b.badDebtors(s); },
         [] { return Bench::readAll(QStringLiteral("SELECT AccountNumber,Surname FROM Owner WHERE BadDebt='Y'")); }},
        {"Stock Levels (Goods, checked)", "< 3 s",
         [](ReportBuilder& b, ReportSheet& s) { return b.stockLevels(s, QStringLiteral("Goods"), true); },
         [] {
             // The list and the three sums of the stock records by item.
             return Bench::readAll(QStringLiteral("SELECT Code,Description,Quantity,ReOrder,Active FROM Goods ORDER BY Description"))
                 && Bench::readAll(QStringLiteral("SELECT Code,SUM(Quantity) FROM StockTraceItem WHERE Category='Goods' GROUP BY Code"))
                 && Bench::readAll(QStringLiteral("SELECT InvoiceItem.Code,SUM(InvoiceItem.Quantity) FROM InvoiceItem JOIN Journal "
                                                  "ON Journal.MyNumber=InvoiceItem.InvoiceNumber WHERE InvoiceItem.Category='Goods' "
                                                  "AND (Journal.Description='I' OR Journal.Description='RF') GROUP BY InvoiceItem.Code"))
                 && Bench::readAll(QStringLiteral("SELECT InvoiceItem.Code,SUM(InvoiceItem.Quantity) FROM InvoiceItem JOIN Invoice "
                                                  "ON Invoice.MyNumber=InvoiceItem.InvoiceNumber WHERE InvoiceItem.Category='Goods' "
                                                  "AND Invoice.Status='P' GROUP BY InvoiceItem.Code"));
         }},
        {"Stock Values", "", [](ReportBuilder& b, ReportSheet& s) { return b.stockValues(s); },
         [] { return Bench::readAll(QStringLiteral("SELECT Code,Description,Quantity,Cost,Price FROM Goods")); }},
        {"Daily Activity (month)", "< 2 s",
         [](ReportBuilder& b, ReportSheet& s) { return b.dailyActivity(s, QDate(2025, 3, 1), QDate(2025, 3, 31)); },
         [march] {
             // Two reads, one for the invoices and one for their lines, and the floor is the time
             // of both. With && the second runs only when the first succeeded, so a failure can't
             // pass as a fast floor.
             return Bench::readAll(QStringLiteral("SELECT Invoice.MyNumber,Invoice.MyDate,Owner.Surname,Patient.Name FROM Invoice "
                                                  "JOIN Owner ON Owner.AccountNumber=Invoice.AccountNumber "
                                                  "JOIN Patient ON Patient.PetNumber=Invoice.PetNumber "
                                                  "WHERE Invoice.MyDate>=? AND Invoice.MyDate<?"),
                                   march)
                 && Bench::readAll(QStringLiteral("SELECT InvoiceItem.InvoiceNumber,InvoiceItem.Description,InvoiceItem.Price FROM InvoiceItem "
                                                  "JOIN Invoice ON Invoice.MyNumber=InvoiceItem.InvoiceNumber "
                                                  "WHERE Invoice.MyDate>=? AND Invoice.MyDate<?"),
                                   march);
         }},
        {"Pending Invoices", "", [](ReportBuilder& b, ReportSheet& s) { return b.pendingInvoices(s); },
         [] { return Bench::readAll(QStringLiteral("SELECT MyNumber,MyDate,AccountNumber FROM Invoice WHERE Status='P'")); }},
        {"All Clients", "< 5 s, <= 2x floor", [](ReportBuilder& b, ReportSheet& s) { return b.allOwners(s); }, ledgerPass},
        {"Commission (year)", "< 2 s", [](ReportBuilder& b, ReportSheet& s) { return b.commission(s, yearStart, yearEnd); },
         [year] {
             return Bench::readAll(QStringLiteral("SELECT InvoiceItem.Vet,SUM(InvoiceItem.Price) ")
                                       + salesJoin.arg(QStringLiteral("InvoiceItem.Category='Goods'"))
                                       + QStringLiteral("GROUP BY InvoiceItem.Vet"),
                                   year);
         }},
        {"Personnel Performance (year)", "< 2 s",
         [](ReportBuilder& b, ReportSheet& s) { return b.personnelPerformance(s, yearStart, yearEnd); },
         [year] {
             // The condition only drops lines without a category. It also gives salesJoin
             // something for its %1, which must not stay in the SQL.
             return Bench::readAll(QStringLiteral("SELECT InvoiceItem.Vet,InvoiceItem.Category,SUM(InvoiceItem.Price) ")
                                       + salesJoin.arg(QStringLiteral("InvoiceItem.Category IS NOT NULL"))
                                       + QStringLiteral("GROUP BY InvoiceItem.Vet,InvoiceItem.Category"),
                                   year);
         }},
        {"Drug Levels", "", [](ReportBuilder& b, ReportSheet& s) { return b.drugs(s, 0); },
         [] { return Bench::readAll(QStringLiteral("SELECT Code,Description,Quantity,Schedule FROM Medication WHERE Schedule>=0")); }},
    };
}

// Drops debug messages and sends warnings and worse to stderr, so that they stay visible without
// mixing with the table on stdout.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

// QtTest calls reports() once for each engine row that reports_data() adds, and cleanupTestCase()
// once after them all. The table is a member so that it gathers the results of every engine before
// it is reported.
class BenchReportWriter : public QObject
{
    Q_OBJECT

    Bench::Table table;

private slots:
    // The rows must carry an int column named "dialect", which reports() fetches.
    void reports_data()
    {
        Bench::addEngineRows();
    }
    // Times each selected report on one engine. Bench::measure() gets the builder's work and the
    // floor as two callables, and its result gets a note before it goes to the shared table.
    void reports()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        const QString engine = Bench::engineName(d);
        // Declared ahead of everything that is measured, so it lives until the function ends and
        // outlasts each builder and list made below.
        Bench::Session session;
        BENCH_SESSION_START(session, d);
        // An unset and an empty variable both give 5; Bench::runs() is asked only when there is a
        // value.
        const int runs = qEnvironmentVariableIsEmpty("CLINOVA_BENCH_RUNS") ? 5 : Bench::runs();
        // The pattern may match anywhere in a name and ignores case: "stock" runs Stock Levels and
        // Stock Values. Brackets in a report name are special characters in a pattern and need
        // escaping.
        const QRegularExpression only(qEnvironmentVariable("CLINOVA_BENCH_ONLY"), QRegularExpression::CaseInsensitiveOption);

        // The builders' debug traces stay out of the table.
        const QtMessageHandler previous = qInstallMessageHandler(quiet);
        for (const Case& c : cases()) {
            if (!only.pattern().isEmpty() && !only.match(QLatin1String(c.name)).hasMatch())
                continue;
            // Written from inside the timed body, so after the runs it holds the count of the last
            // one that filled a list; it stays 0 if none did.
            int rows = 0;
            bool ok = false;
            // What "Process" does: the builder fills a sheet, which goes into the report list.
            Bench::Result r = Bench::measure(
                QLatin1String(c.name), engine, runs,
                [&] {
                    // Builder, sheet and list are made anew inside the body. No run finds the rows
                    // of an earlier one, and setting them up is part of the measured work.
                    ReportBuilder builder(utils);
                    ReportSheet sheet;
                    if (!c.build(builder, sheet))
                        return false;
                    // Never shown, so the time covers filling the list but not painting it. As a
                    // widget it still needs the application object to exist.
                    QTreeWidget list;
                    ReportSheet::prepareList(&list);
                    ReportSheet::sortByFirstFigure(&list);
                    sheet.fill(&list);
                    // Counts top-level rows only; nested ones would not show in the note.
                    rows = list.topLevelItemCount();
                    return true;
                },
                c.floor, {}, &ok);
            // With 412 rows and the first case's target, the note reads "412 rows; target < 3 s".
            // Without a target it ends after "rows".
            r.note = QStringLiteral("%1 rows").arg(rows) + (*c.target ? QStringLiteral("; target ") + QLatin1String(c.target) : QString());
            table.add(r);
            // Printed as soon as a report is done, and flushed below, so that a long benchmark
            // shows its progress even when stdout is a pipe.
            std::printf("%s %-32s median %9.1f ms  floor %9.1f ms  %s\n", qPrintable(engine), c.name, r.median, r.floor,
                        qPrintable(r.note));
            std::fflush(stdout);
            // Checked after the result was added and printed, so a failing report still has its
            // line.
            QVERIFY2(ok, c.name);
        }
        qInstallMessageHandler(previous);
    }

    void cleanupTestCase()
    {
        table.report(QStringLiteral("bench_reportwriter"));
    }
};

CLINOVA_TEST_MAIN(BenchReportWriter)
#include "bench_reportwriter.moc"
