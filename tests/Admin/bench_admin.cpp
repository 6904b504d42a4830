// Speed of the price list's database work, as medians on generated data (fixed seed), on SQLite
// (WAL), MariaDB and PostgreSQL:
//   - loading "Goods" (1,800 items) with "Highlight Stock Inconsistencies" (Admin::categorySelected),
//     against its bare statements (the list and the three sums grouped by code);
//   - selecting an item with "Analyse Stock On Select" (Admin::itemSelected);
//   - the detailed trace of an item with 2,000 invoice lines (StockAudit::trace, and
//     Admin::stockLevelTrace with the box answered "Close"), against its two bare statements;
//   - a rename carried into those 2,000 invoice lines (PriceListStore::change), against the bare
//     UPDATE of the lines.
// Usage: bench_admin [invoices] (default 20000; 4 lines each besides the 2,000 of the traced item).
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "adminfixture.h"
#include "benchrows.h"
#include "priceliststore.h"
#include "stockaudit.h"

namespace {
using BenchRows::exec;
using BenchRows::median;
using BenchRows::time;



// Must match what generate writes for item 42: "B" and the number padded to four digits.
const QString traced = QStringLiteral("B0042");

// 1,800 Goods items with two receipts each; invoices of four lines (a tenth pending, the others
// with their journal row); the traced item on 2,000 further lines.
bool generate(int invoices, QRandomGenerator& random)
{
    // One transaction spans all the rows; a failed flush returns before the commit at the end.
    DbTransaction tx;
    QStringList rows;
    // Sends the collected value tuples as one multi-row INSERT and empties the list for the next
    // batch. An empty list counts as success, so the closing flushes need no check for leftovers.
    auto flush = [&](const QString& head) {
        const bool ok = rows.isEmpty() || exec(head + rows.join(QLatin1Char(',')));
        rows.clear();
        return ok;
    };
    const QString goods = QStringLiteral("INSERT INTO Goods (Code,Active,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,"
                                         "Price,MarkUp,Cost,Quantity,ReOrder,ToQuantity,Tax1,Tax2,Supplier,Remarks) VALUES ");
    const QString receipt = QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Category,Code,Quantity,UnitOfMeasure,Description,"
                                           "Batch,Schedule) VALUES ");
    QStringList receipts;
    for (int i = 0; i < 1800; ++i) {
        const QString code = QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0'));
        // The price runs from 1.00 to 500.99: a draw of 12345 gives 1 + 123.45 = 124.45. The
        // quantity on hand, 0 to 199, is drawn on its own and does not follow from the receipts
        // and invoices.
        rows << QStringLiteral("('%1','Y','Item %2','','each','',%3,1.5,10,%4,5,20,'Y','N','','')")
                    .arg(code)
                    .arg(i)
                    .arg(1 + random.bounded(50000) / 100.0, 0, 'f', 2)
                    .arg(random.bounded(200));
        // Both receipts of an item share one trace number, i + 1, and together bring in 150 units.
        receipts << QStringLiteral("(%1,'Goods','%2',100,'each','Item %3','',0)").arg(i + 1).arg(code).arg(i)
                 << QStringLiteral("(%1,'Goods','%2',50,'each','Item %3','',0)").arg(i + 1).arg(code).arg(i);
        // 1,800 items make three full batches of 500; the flush after the loop writes the last
        // 300.
        if (rows.size() == 500 && !flush(goods))
            return false;
    }
    if (!flush(goods))
        return false;
    // The receipts were held back because flush sends whatever is in rows, which the items were
    // using. All 3,600 go out in one statement.
    rows = receipts;
    if (!flush(receipt))
        return false;

    const QString invoice = QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) VALUES ");
    const QString item = QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,"
                                        "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) VALUES ");
    const QString journal = QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber) VALUES ");
    QStringList items;
    QStringList journals;
    // Adds one line of a single unit at price 10 to the invoice numbered n. It only collects the
    // text; the loop below decides when it is sent.
    auto line = [&](int n, const QString& date, int code) {
        const QString c = QStringLiteral("B%1").arg(code, 4, 10, QLatin1Char('0'));
        items << QStringLiteral("('%1',%2,1,'bench',1,'Goods','%3','each','',10,0,'ITEM %4','','Y','N','','')").arg(date).arg(n).arg(c).arg(code);
    };
    // The last 2,000 invoices carry one line each, all for the traced item. With the default of
    // 20,000 this gives 20,000 x 4 + 2,000 = 82,000 lines.
    for (int n = 1; n <= invoices + 2000; ++n) {
        const QString date = QDate(2015, 1, 1).addDays(n % 3650).toString(Qt::ISODate);
        // Every tenth invoice stays pending and gets no journal row, so a query that joins Journal
        // misses it and the sum over Status='P' has to pick it up.
        const bool pending = n % 10 == 0;
        rows << QStringLiteral("(%1,'%2',1,1,'%3',0.15,0,'bench')").arg(n).arg(date).arg(pending ? 'P' : 'C');
        if (!pending)
            journals << QStringLiteral("(1,'I','%1',10,%2)").arg(date).arg(n);
        if (n <= invoices) {
            // The random codes can also hit item 42, so the count printed for the traced item may
            // be somewhat above 2,000.
            for (int k = 0; k < 4; ++k)
                line(n, date, random.bounded(1800));
        } else {
            line(n, date, 42);
        }
        // A batch is 500 invoices with their lines (up to 2,000) and their 450 journal rows,
        // written in that order. Each flush leaves rows empty, so the swap that follows moves the
        // next list in and leaves that list empty for new entries.
        if (rows.size() >= 500) {
            if (!flush(invoice))
                return false;
            std::swap(rows, items);
            if (!flush(item))
                return false;
            std::swap(rows, journals);
            if (!flush(journal))
                return false;
        }
    }
    // The same three steps for what is left after the last full batch.
    if (!flush(invoice))
        return false;
    std::swap(rows, items);
    if (!flush(item))
        return false;
    std::swap(rows, journals);
    return flush(journal) && tx.commit();
}

// Runs all measurements on one database. A dialect that cannot be opened is reported as skipped,
// so the others can still be measured.
void run(TestDb::Dialect dialect, int invoices)
{
    TestDb db;
    QString why;
    if (db.open(dialect, &why) != TestDb::Ok) {
        printf("%s: skipped (%s)\n", qPrintable(TestDb::dialectName(dialect)), qPrintable(why));
        return;
    }
    if (!AdminFixture::start(db)) {
        printf("%s: no practice\n", qPrintable(TestDb::dialectName(dialect)));
        return;
    }
    // The seed is set anew for each dialect, so all of them get the same rows and their times can
    // be compared.
    QRandomGenerator random(24);
    QElapsedTimer made;
    made.start();
    if (!generate(invoices, random)) {
        AdminFixture::release();
        return;
    }
    // Gathers planner statistics after the bulk load; without them PostgreSQL could choose its
    // plans as if the tables were still nearly empty.
    if (db.dialect() == TestDb::PostgreSQL)
        exec(QStringLiteral("ANALYZE"));
    const double generated = made.elapsed() / 1000.0;
    const int lines = AdminFixture::count(QStringLiteral("InvoiceItem"));
    const int tracedLines = AdminFixture::count(QStringLiteral("InvoiceItem"), QStringLiteral("Code=?"), {traced});
    printf("%s: %d invoice lines (%d of %s), 1800 items, generated in %.1f s\n", qPrintable(TestDb::dialectName(dialect)), lines,
        tracedLines, qPrintable(traced), generated);

    auto w = AdminFixture::window();
    // On for the highlighted load only; it is switched off again before the selections are timed.
    w->checkBox9->setChecked(true);
    const double load = time(5, [&](int) { w->categorySelected(QStringLiteral("Goods")); });
    // The lower bound for the load: the same list and sums read with plain queries and no window.
    // The figures are all added into one hash to include the cost of grouping by code; the totals
    // are not stock levels.
    const double loadFloor = time(5, [&](int) {
        QSqlQuery list;
        // Forward-only lets the driver hand over rows without keeping them for going back.
        list.setForwardOnly(true);
        list.exec(QStringLiteral("SELECT Code,Description,Schedule,UnitOfMeasure,Cost,Price,Quantity,OnOrder,OrderDate,Active,ReOrder "
                                 "FROM Goods ORDER BY Active='N',Description"));
        QStringList codes;
        while (list.next())
            codes << list.value(0).toString();
        QHash<QString, double> levels;
        for (const char* sql : {"SELECT Code, SUM(Quantity) FROM StockTraceItem WHERE Category='Goods' GROUP BY Code",
                 "SELECT InvoiceItem.Code, SUM(InvoiceItem.Quantity) FROM InvoiceItem JOIN Invoice ON Invoice.MyNumber=InvoiceItem.InvoiceNumber "
                 "JOIN Journal ON Journal.MyNumber=Invoice.MyNumber WHERE Journal.Description IN ('I','RF') AND "
                 "InvoiceItem.Category='Goods' GROUP BY InvoiceItem.Code",
                 "SELECT InvoiceItem.Code, SUM(InvoiceItem.Quantity) FROM InvoiceItem,Invoice WHERE InvoiceItem.Category='Goods' "
                 "AND Invoice.MyNumber=InvoiceItem.InvoiceNumber AND Invoice.Status='P' GROUP BY InvoiceItem.Code"}) {
            QSqlQuery q;
            q.setForwardOnly(true);
            q.exec(QLatin1String(sql));
            while (q.next())
                levels[q.value(0).toString()] += q.value(1).toDouble();
        }
    });
    printf("  load Goods, highlighting: %.0f ms (bare statements %.0f ms)\n", load, loadFloor);
    w->checkBox9->setChecked(false);

    w->checkBox10->setChecked(true);
    // Stepping 37 rows per run makes the current item change each time; setting the item that is
    // already current would signal no change and measure nothing. 37 and 1,800 share no factor, so
    // rows do not repeat within 21 steps.
    const double select = time(21, [&](int i) {
        w->list->setCurrentItem(w->list->topLevelItem((i * 37) % w->list->topLevelItemCount()));
    });
    printf("  select an item, analysing: %.1f ms\n", select);

    StockAudit::Figures f;
    QSqlQuery failed;
    const double trace = time(21, [&](int) { StockAudit::trace(traced, QStringLiteral("Goods"), &f, &failed); });
    // The empty loop still fetches each joined row, so the bound includes the transfer and not
    // just the execution.
    const double traceFloor = time(21, [&](int) {
        QSqlQuery q;
        q.exec(QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Code='%1' AND Category='Goods'").arg(traced));
        q.next();
        q.exec(QStringLiteral("SELECT Quantity,InvoiceNumber,Status FROM InvoiceItem,Invoice WHERE Category='Goods' AND Code='%1' "
                              "AND Invoice.MyNumber=InvoiceNumber").arg(traced));
        while (q.next()) {
        }
    });
    // The list is ordered by description, so the traced item has to be found by its code in column
    // 0. It is made current before the clock starts.
    for (int i = 0; i < w->list->topLevelItemCount(); ++i)
        if (w->list->topLevelItem(i)->text(0) == traced)
            w->list->setCurrentItem(w->list->topLevelItem(i));
    // Replaces the fixture's queue of answers, which would run dry: here the box is answered the
    // same way in all 21 runs.
    DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return QStringLiteral("Close"); });
    const double tracePage = time(21, [&](int) { w->stockLevelTrace(); });
    printf("  detailed trace of %d lines: %.1f ms (page %.1f ms; bare statements without the journal counts %.1f ms); "
           "received %.2f, dispensed %.2f\n",
        tracedLines, trace, tracePage, traceFloor, f.received, f.dispensed);

    PriceListStore::Item item;
    item.code = traced;
    item.unit = QStringLiteral("each");
    item.price = 10;
    item.markup = 1.5;
    item.cost = 10;
    QString description = QStringLiteral("Item 42");
    // Each run must name the description the run before it left behind, so the new one is carried
    // over at the end. After "Item 42 v2" was written, the next change starts from "Item 42 v2"
    // and writes "Item 42 v3".
    const double rename = time(11, [&](int i) {
        const PriceListStore::Identity old{traced, description, QStringLiteral("0"), QStringLiteral("each")};
        item.description = QStringLiteral("Item 42 v%1").arg(i);
        if (!PriceListStore::change(QStringLiteral("Goods"), old, item, QStringLiteral("Modify Entry")))
            fprintf(stderr, "rename failed\n");
        description = item.description;
    });
    // The number in the description makes each UPDATE write new text; MariaDB does not rewrite
    // rows whose values stay the same.
    const double renameFloor = time(11, [&](int i) {
        exec(QStringLiteral("UPDATE InvoiceItem SET Code='%1',Description='BARE %2',UnitOfMeasure='each' WHERE Category='Goods' AND "
                            "Code='%1'").arg(traced).arg(i));
    });
    printf("  rename into %d lines: %.1f ms (bare UPDATE of the lines %.1f ms)\n",
        AdminFixture::count(QStringLiteral("InvoiceItem"), QStringLiteral("Code=?"), {traced}), rename, renameFloor);
    // The window goes before the practice it works on is released.
    w.reset();
    AdminFixture::release();
}
} // namespace

int main(int argc, char** argv)
{
    TestSupport::isolate();
    QApplication app(argc, argv);
    // An argument that is not a number reads as 0, which leaves just the 2,000 invoices of the
    // traced item.
    const int invoices = argc > 1 ? atoi(argv[1]) : 20000;
    for (TestDb::Dialect d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
        run(d, invoices);
    return 0;
}
