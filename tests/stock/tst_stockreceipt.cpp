// Receiving stock: the opening dialog, the receipt window (finding items, the operator's rights,
// the running total, taking lines back) and storing a receipt in one transaction, on each dialect.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <QSqlDriver>
#include <sqlite3.h>

#include "startstock.h"
#include "stockorder.h"
#include "stockfixture.h"
#include "stockxml.h"

using namespace StockFixture;

namespace {
// Reorders the arguments for the constructor, which takes the notes first. The rights are read by
// checkPermissions before the window is shown, so a grant must be in the database before this
// call; tests that grant a right later call checkPermissions again on the open window.
Stock* openWindow(const QString& supplier, const QString& invoice, double total, const QString& notes = QString())
{
    auto* window = new Stock(notes, supplier, invoice, total, nullptr, nullptr);
    window->checkPermissions();
    window->show();
    return window;
}

// The operator's choice of a category (the window's own changes do not clear the entry).
void chooseCategory(Stock* w, const QString& table)
{
    // findText gives -1 for an unknown name. QVERIFY returns from this helper only, so the calling
    // test records the failure but still runs on with the old category.
    const int index = w->CategoryComboBox->findText(table);
    QVERIFY(index >= 0);
    w->CategoryComboBox->setCurrentIndex(index);
    // Called directly because setCurrentIndex emits no change when the index stays the same.
    // nothingFound() depends on this: it chooses the category that is already current and expects
    // the entry to be cleared.
    w->categoryChanged(index);
}

// Types into the item field and presses Return.
void typeItem(Stock* w, const QString& text)
{
    // Replaces the whole text in one step, without needing the focus. The search itself only
    // starts with the Return sent to the line edit inside the combo box.
    w->ItemComboBox->setEditText(text);
    QTest::keyClick(w->ItemComboBox->lineEdit(), Qt::Key_Return);
}

// Finds the item, types quantity (and cost), Return in the quantity adds the line.
void addLine(Stock* w, const QString& table, const QString& item, const QString& quantity, const QString& cost = QString())
{
    // The category goes first because the item is looked up in the current one, and choosing a
    // category clears the entry. When the table already matches, the choice is skipped.
    if (w->currentTable() != table)
        chooseCategory(w, table);
    typeItem(w, item);
    // Set after the item is found, because finding it fills this field with the quantity on order
    // (2 for G1) and would overwrite a quantity typed earlier. The same order holds for the cost
    // below.
    w->QuantityEdit->setText(quantity);
    // Tests for null, not for empty: the default argument leaves the cost that came with the item,
    // while an empty but non-null string would blank the field.
    if (!cost.isNull())
        w->costEdit->setText(cost);
    QTest::keyClick(w->QuantityEdit, Qt::Key_Return);
}

// Column 10 is "Code", the last of the eleven headers that texts() checks; moving a column means
// changing this index. The codes come in list order, which traceCodes() is compared with.
QStringList listCodes(Stock* w)
{
    QStringList codes;
    for (int i = 0; i < w->listView1->topLevelItemCount(); ++i)
        codes << w->listView1->topLevelItem(i)->text(10);
    return codes;
}

// Sorting by id gives the rows in the order they were inserted, so the result can be compared
// directly with listCodes(). If the query fails, next() returns false and the list stays empty,
// which shows up as a mismatch in the caller.
QStringList traceCodes()
{
    QStringList codes;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT Code FROM StockTraceItem ORDER BY id"));
    while (q.next())
        codes << Utility::storedText(q.value(0));
    return codes;
}

// The statements SQLite runs, with their values.
QStringList executed;
// For a statement event SQLite passes the prepared statement as the third argument. The expanded
// text has the bound values written in as literals, which lockOrder() needs to read the item
// codes; the plain SQL would show only placeholders.
int traceExpanded(unsigned type, void*, void* statement, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        // The expansion can come back null, for instance when memory runs out, and is then left
        // out. The text belongs to the caller, so it is copied into the QString and then freed;
        // sqlite3_free accepts null.
        if (sql)
            executed << QString::fromUtf8(sql);
        sqlite3_free(sql);
    }
    return 0;
}

// Switches the recording for the default connection, which must be an SQLite one: the driver
// handle is read as a sqlite3 pointer, and other drivers keep a different type there.
void traceSqlite(bool on)
{
    const QVariant handle = QSqlDatabase::database().driver()->handle();
    // data() gives the address of the pointer stored in the variant, not the pointer itself, hence
    // the one dereference.
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    // Cleared when switching on only, so that the statements can still be read after the recording
    // has been switched off.
    if (on)
        executed.clear();
    sqlite3_trace_v2(h, on ? SQLITE_TRACE_STMT : 0, on ? traceExpanded : nullptr, nullptr);
}

// Reads the field's background from its palette, where the window shows whether the running total
// matches the invoice: red while they differ, dark green once they agree.
QColor baseOf(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Base);
}
} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies its rows. Tests
// with dialect rows run once per database dialect; the others open SQLite only. Every run sets up
// its own TestDb, so no test relies on rows left by another, and the seam member holds the
// scripted answers to questions for the current run.
class TestStockReceipt : public QObject
{
    Q_OBJECT

    Seam seam;

    // The four numbers are quantity, quantity on order, cost and price, so G1 reads back as
    // "4.00/2.00" from stockOf. The tests calculate with these figures: changing one means
    // recalculating their expected totals. G9 starts at -4 on order to show the floor at 0. The
    // chain stops at the first item that cannot be added.
    bool items()
    {
        return addItem(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage roll"), 4, 2, 50, 75))
            && addItem(item(QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("Collar, small"), 0, 1, 20, 30))
            && addItem(item(QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("Lead"), 1, 10, 8, 12))
            && addItem(item(QStringLiteral("Goods"), QStringLiteral("G9"), QStringLiteral("Old stock"), 0, -4, 1, 1))
            && addItem(item(QStringLiteral("Hospital"), QStringLiteral("H1"), QStringLiteral("Drip set"), 20, 0, 3, 5));
    }

private slots:
    // Runs before every test and every data row, so answers scripted by one run do not reach the
    // next.
    void init()
    {
        seam = Seam();
    }
    // Qt Test calls this after every row, also when a failed check has made the test function
    // return early, so the release does not depend on the test reaching its end.
    void cleanup()
    {
        StockFixture::release();
    }

    // Invoice 120 with lines 2 x 50 and 1 x 20: red, then green; one receipt row, the lines in
    // list order, the login cut to its column; a line of 12 against 10 on order leaves 0 on order.
    void receipt_data() { addDialectRows(); }
    void receipt()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QVERIFY(items());
        utils->login = QStringLiteral("receptionist"); // 12 characters; SP holds 10

        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-77"), 120);
        QCOMPARE(w->lineEdit8->text(), QStringLiteral("120.00"));
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("0.00"));
        QCOMPARE(baseOf(w->lineEdit9), QColor(Qt::red));

        // No cost is typed, so the line takes the item's own 50: 2 x 50 = 100.00, still 20 short
        // of the invoice.
        addLine(w, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("100.00"));
        QCOMPARE(baseOf(w->lineEdit9), QColor(Qt::red));
        // "Collar" is only the start of "Collar, small". As the one match it is taken straight
        // away, and 1 x 20 brings the total to 120.00.
        addLine(w, QStringLiteral("Goods"), QStringLiteral("Collar"), QStringLiteral("1"));
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("120.00"));
        QCOMPARE(baseOf(w->lineEdit9), QColor(Qt::darkGreen));
        QCOMPARE(w->listView1->topLevelItemCount(), 2);
        // Read before processing, because a successful store empties the list. It is compared with
        // the stored lines further down.
        const QStringList shown = listCodes(w);

        w->pushButton1->click();
        // The message argument may be evaluated even when the check passes, and first() must not
        // be called on an empty list, hence the second test for empty. On failure the text of the
        // unexpected message appears in the test log.
        QVERIFY2(messages().isEmpty(), messages().isEmpty() ? "" : qPrintable(messages().first().text));
        QVERIFY(!w->isVisible()); // closed with result 0, the list emptied
        QCOMPARE(w->result(), 0);
        QCOMPARE(w->listView1->topLevelItemCount(), 0);

        QCOMPARE(count(QStringLiteral("StockTrace")), 1);
        QSqlQuery trace;
        QVERIFY(trace.exec(QStringLiteral("SELECT Adjustment, InvoiceTotal, SP, Supplier, InvoiceNumber, MyDate FROM StockTrace")));
        QVERIFY(trace.next());
        QCOMPARE(Utility::storedText(trace.value(0)), QStringLiteral("N"));
        QCOMPARE(QString::number(trace.value(1).toDouble(), 'f', 2), QStringLiteral("120.00"));
        QCOMPARE(Utility::storedText(trace.value(2)), QStringLiteral("receptioni"));
        QCOMPARE(Utility::storedText(trace.value(3)), QStringLiteral("Vet Supplies"));
        QCOMPARE(Utility::storedText(trace.value(4)), QStringLiteral("INV-77"));
        QCOMPARE(StockXml::dateText(trace.value(5)), QStringLiteral("2026-12-20"));
        QCOMPARE(traceCodes(), shown);
        // Received stock moves from on order to in stock: G1 goes from 4 to 4 + 2 = 6 and from 2
        // on order to 0, G2 from 0 to 1 and from 1 on order to 0.
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G1")), QStringLiteral("6.00/0.00"));
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G2")), QStringLiteral("1.00/0.00"));
        // The floor after the store: every negative OnOrder of the table is 0.
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G9")), QStringLiteral("0.00/0.00"));
        // The trace line holds the cost of one unit, 50.00, not the 100.00 that the line adds to
        // the total.
        QCOMPARE(figure(QStringLiteral("SELECT Cost FROM StockTraceItem WHERE Code='G1'")), QStringLiteral("50.00"));
        QCOMPARE(figure(QStringLiteral("SELECT Price FROM StockTraceItem WHERE Code='G1'")), QStringLiteral("75.00"));

        // A receipt with invoice total 0 is not compared: 12 received against 10 on order.
        w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-78"), 0);
        addLine(w, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("12"));
        w->ok();
        QVERIFY(messages().isEmpty());
        // In stock 1 + 12 = 13. On order 10 - 12 would be -2 and is stored as 0.
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G3")), QStringLiteral("13.00/0.00"));
        QCOMPARE(count(QStringLiteral("StockTrace")), 2);
    }

    // The one stock order: by Code, then category word; changes of one row keep their order.
    void stockOrder()
    {
        // The last number is the position in the list and is what the result shows. The rows hold
        // both kinds of tie: code X in two categories, and Goods G3 twice.
        QList<StockChange> changes{{"Hospital", "X", 1, 0}, {"Goods", "G3", 2, 1}, {"Goods", "X", 3, 2},
                                   {"Goods", "G1", 4, 3}, {"Goods", "G3", 5, 4}, {"Lab", "A9", 6, 5}};
        StockOrder::sort(changes);
        QStringList order;
        for (const StockChange& c : changes)
            order << c.category + QLatin1Char('/') + c.code + QLatin1Char('/') + QString::number(c.line);
        // Code outranks category, so Lab/A9 comes first although Lab is the last category word.
        // For X, Goods precedes Hospital. The two G3 changes stay as 1 then 4, which needs a
        // stable sort or the line number as the last key.
        QCOMPARE(order, QStringList({"Lab/A9/5", "Goods/G1/3", "Goods/G3/1", "Goods/G3/4", "Goods/X/2", "Hospital/X/0"}));
    }

    // The receipt takes its locks in the suite's order: the receipt row, its lines in list
    // order, then the category rows by Code and category word.
    void lockOrder()
    {
        TestDb db;
        // SQLite only, because the statements are recorded through SQLite's own trace hook.
        STOCK_START(db, TestDb::SQLite);
        QVERIFY(items());
        // Gives code H1 to a second category, so that the order of the two H1 updates is decided
        // by the category word alone.
        QVERIFY(addItem(item(QStringLiteral("Goods"), QStringLiteral("H1"), QStringLiteral("Same code"), 0, 0, 1, 1)));
        StockReceipt receipt;
        receipt.date = QDate(2026, 12, 20);
        receipt.login = QStringLiteral("sue");
        // The receipt is filled by hand, without a window. With this flag on, the price of 99 in
        // each line is written to its item, which the last check reads back for Hospital H1.
        receipt.adjustPrices = true;
        // The first element is spelled out as a pair so that the type of the list can be deduced;
        // the braces after it follow that type. The order is deliberately unsorted: trace lines
        // kept in list order and stock updates sorted by code then give different sequences.
        for (const auto& [table, code] : {std::pair{"Hospital", "H1"}, {"Goods", "G3"}, {"Goods", "H1"}, {"Goods", "G1"}}) {
            StockReceiptLine line;
            line.category = QLatin1String(table);
            line.code = QLatin1String(code);
            line.description = QStringLiteral("x");
            line.quantity = 1;
            line.price = 99;
            receipt.lines << line;
        }
        // Recording covers store() alone, so the inserts that set up the items do not appear among
        // the writes.
        traceSqlite(true);
        QVERIFY(receipt.store().committed());
        traceSqlite(false);
        QStringList writes;
        for (const QString& sql : executed) {
            // The space after the table name matters: without it the inserts into StockTraceItem
            // would match here too and be taken for receipt rows.
            if (sql.startsWith(QLatin1String("INSERT INTO StockTrace ")))
                writes << QStringLiteral("trace");
            else if (sql.startsWith(QLatin1String("INSERT INTO StockTraceItem")))
                writes << QStringLiteral("line ") + sql.section(QLatin1Char('\''), -2, -2);
            else if (sql.startsWith(QLatin1String("UPDATE")) && sql.contains(QLatin1String("Quantity=Quantity")))
                writes << sql.section(QLatin1Char(' '), 1, 1) + QLatin1Char(' ') + sql.section(QLatin1Char('\''), -2, -2);
        }
        // After the receipt row come the four lines as listed, then the stock rows sorted: G1, G3,
        // and H1 in Goods before H1 in Hospital.
        QCOMPARE(writes, QStringList({"trace", "line H1", "line G3", "line H1", "line G1", "Goods G1", "Goods G3", "Goods H1", "Hospital H1"}));
        QCOMPARE(figure(QStringLiteral("SELECT Price FROM Hospital WHERE Code='H1'")), QStringLiteral("99.00"));
    }

    // A stock level adjustment of -5: (20, 0) becomes (15, 5) and the trace row holds -5;
    // a supplier receipt refuses negative quantities.
    void adjustment_data() { addDialectRows(); }
    void adjustment()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QVERIFY(items());

        Stock* receipt = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-1"), 10);
        addLine(receipt, QStringLiteral("Hospital"), QStringLiteral("H1"), QStringLiteral("-3"));
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Receive Stock"));
        QCOMPARE(messages().first().text, QStringLiteral("Check your quantity, negative values are not accepted.\n"));
        QCOMPARE(receipt->listView1->topLevelItemCount(), 0);
        // The history is shared by all windows. Without clearing it, the refusal above would still
        // be there when the adjustment is checked for having no messages.
        DialogSeam::clearHistory();

        Stock* w = openWindow(QStringLiteral("Stock Level Adjustment"), QString(), 0, QStringLiteral("Count 1 Dec"));
        // The window is told of an adjustment by nothing but the supplier text, the same words the
        // opening dialog offers as its first entry. Changing the text in one place would turn
        // adjustments into ordinary receipts, which refuse negative quantities.
        QVERIFY(w->adjustment);
        QCOMPARE(w->textLabel1->text(), QStringLiteral("<h1>Stock Level Adjustment</h1>"));
        addLine(w, QStringLiteral("Hospital"), QStringLiteral("H1"), QStringLiteral("-5"));
        // -5 x the cost of 3 gives a negative total. It causes no refusal, as the total passed to
        // the window is 0 and is then not compared.
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("-15.00"));
        w->ok();
        QVERIFY(messages().isEmpty());
        // A negative quantity runs through the same sums as a receipt: 20 + (-5) = 15 in stock and
        // 0 - (-5) = 5 on order.
        QCOMPARE(stockOf(QStringLiteral("Hospital"), QStringLiteral("H1")), QStringLiteral("15.00/5.00"));
        QCOMPARE(figure(QStringLiteral("SELECT Quantity FROM StockTraceItem WHERE Code='H1'")), QStringLiteral("-5.00"));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Adjustment FROM StockTrace"))), QStringLiteral("Y"));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Notes FROM StockTrace"))), QStringLiteral("Count 1 Dec"));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Category FROM StockTraceItem"))), QStringLiteral("Hospital"));
    }

    // The totals agree to the cent: 99.99 against 100 is refused, 99.999 is stored; a line
    // whose prices changed updates the item, one that did not leaves it alone.
    void totals_data() { addDialectRows(); }
    void totals()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QVERIFY(items());
        // Granted before the window opens, because openWindow reads the rights. It lets the cost
        // be typed and ticks the box for adjusting stock prices, without which the new cost would
        // not reach the item.
        QVERIFY(grant(QStringLiteral("noone"), QStringLiteral("Stock"), QStringLiteral("Price Adjustment")));

        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-9"), 100);
        QVERIFY(w->checkBox2->isChecked());
        // 3 x 33.33 = 99.99, one cent below the invoice.
        addLine(w, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("3"), QStringLiteral("33.33"));
        w->ok();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QStringLiteral("The received stock value does not match the Invoice value"));
        // The refusal comes before anything is written, and the window stays open with its line so
        // that it can be corrected.
        QCOMPARE(count(QStringLiteral("StockTrace")), 0);
        QVERIFY(w->isVisible());
        DialogSeam::clearHistory();

        // Take the only line back (the entry shows the item's stored details) and enter it at a
        // cost that reaches 100.00 at two decimals.
        w->listView1->setCurrentItem(w->listView1->topLevelItem(0));
        w->removeItem();
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("0.00"));
        // The entry is filled from the item, not from the line taken back: 2 on order instead of
        // the 3 entered, and a cost of 50.00 instead of 33.33.
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("2"));
        QCOMPARE(w->costEdit->text(), QStringLiteral("50.00"));
        QCOMPARE(w->codeLabel->text(), QStringLiteral("G1"));
        w->QuantityEdit->setText(QStringLiteral("1"));
        w->costEdit->setText(QStringLiteral("99.999"));
        // Set after the cost, because changing the cost recalculates the price. Putting the stored
        // 75.00 back leaves the cost as the only change to the item.
        w->priceEdit->setText(QStringLiteral("75.00"));
        w->addItem();
        // A line of quantity 0 is accepted and adds nothing to the total. It is here as the line
        // whose prices did not change, so G2 must still cost 20.00 afterwards.
        addLine(w, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("0"));
        // 1 x 99.999 shows as 100.00 at two decimals, and the comparison with the invoice passes
        // at that precision.
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("100.00"));
        w->ok();
        QVERIFY2(messages().isEmpty(), messages().isEmpty() ? "" : qPrintable(messages().first().text));
        QCOMPARE(count(QStringLiteral("StockTrace")), 1);
        // Read with three decimals, since two would show 100.00 and hide whether the cost was
        // rounded on its way to the database.
        QCOMPARE(QString::number(value(QStringLiteral("SELECT Cost FROM StockTraceItem WHERE Code='G1'")).toDouble(), 'f', 3),
                 QStringLiteral("99.999"));
        QCOMPARE(QString::number(value(QStringLiteral("SELECT Cost FROM Goods WHERE Code='G1'")).toDouble(), 'f', 3),
                 QStringLiteral("99.999"));
        QCOMPARE(figure(QStringLiteral("SELECT Price FROM Goods WHERE Code='G1'")), QStringLiteral("75.00"));
        QCOMPARE(figure(QStringLiteral("SELECT Cost FROM Goods WHERE Code='G2'")), QStringLiteral("20.00"));
    }

    // The second trace row is refused: nothing at all is stored, the window keeps its three
    // lines; processing again once the database takes the rows stores each line once.
    void failedStore_data() { addDialectRows(); }
    void failedStore()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QVERIFY(items());

        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-5"), 0);
        addLine(w, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("1"));
        addLine(w, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("2"));
        addLine(w, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("3"));
        const QStringList shown = listCodes(w);
        QCOMPARE(shown.size(), 3);
        QStringList disarm;
        // The statements returned make the database refuse the row for the second code, and those
        // collected in disarm undo this. Refusing the middle one of three lines means the receipt
        // row and the first line are already written when the error comes, so a missing rollback
        // would leave rows behind.
        for (const QString& sql : refuseTraceRows(TestDb::Dialect(dialect), shown.at(1), &disarm))
            QVERIFY(run(sql));

        w->ok();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Receive Stock"));
        // The database's own error text has to reach the operator's message, so the test looks for
        // the words of the refusal in it.
        QVERIFY2(messages().first().text.contains(QLatin1String("trace row refused")), qPrintable(messages().first().text));
        QVERIFY(w->isVisible());
        QCOMPARE(w->listView1->topLevelItemCount(), 3);
        QCOMPARE(count(QStringLiteral("StockTrace")), 0);
        QCOMPARE(count(QStringLiteral("StockTraceItem")), 0);
        // All three items still hold their starting figures, including G1, whose line came before
        // the refused one.
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G1")), QStringLiteral("4.00/2.00"));
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G2")), QStringLiteral("0.00/1.00"));
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G3")), QStringLiteral("1.00/10.00"));

        for (const QString& sql : disarm)
            QVERIFY(run(sql));
        DialogSeam::clearHistory();
        // The same window is processed again with nothing entered anew, so its lines must have
        // survived the failure unchanged.
        w->ok();
        QVERIFY(messages().isEmpty());
        QCOMPARE(count(QStringLiteral("StockTrace")), 1);
        QCOMPARE(traceCodes(), shown);
        // Counted once: G1 4 + 1 = 5 with 2 - 1 = 1 on order, G2 0 + 2 = 2 with 1 - 2 floored to
        // 0, G3 1 + 3 = 4 with 10 - 3 = 7. Any stock left over from the failed attempt would show
        // here as too much.
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G1")), QStringLiteral("5.00/1.00"));
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G2")), QStringLiteral("2.00/0.00"));
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("G3")), QStringLiteral("4.00/7.00"));
    }

    // A fraction received is stored and counted with its three decimals; a quantity that
    // cannot be read as typed ("60,5" here, a fourth decimal) adds no line, with a message.
    void fractionsAndUnreadableQuantities_data() { addDialectRows(); }
    void fractionsAndUnreadableQuantities()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QVERIFY(addItem(item(QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("Test strip"), 5, 0, 1, 2)));
        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-3"), 0);
        // Three ways to be unreadable: a comma as the decimal sign, a fourth decimal, and a point
        // without digits. None is rounded or cut to something near it.
        for (const QString& typed : {QStringLiteral("60,5"), QStringLiteral("0.1255"), QStringLiteral(".")}) {
            DialogSeam::clearHistory();
            addLine(w, QStringLiteral("Lab"), QStringLiteral("L1"), typed);
            QCOMPARE(w->listView1->topLevelItemCount(), 0);
            QCOMPARE(messages().size(), 1);
            QVERIFY2(messages().first().text.startsWith(QStringLiteral("The quantity \"") + typed + QLatin1Char('"')),
                     qPrintable(messages().first().text));
            // The field keeps what was typed, so the operator can correct it in place.
            QCOMPARE(w->QuantityEdit->text(), typed);
        }
        DialogSeam::clearHistory();
        addLine(w, QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("2.125"));
        QCOMPARE(w->listView1->topLevelItemCount(), 1);
        w->ok();
        QVERIFY(messages().isEmpty());
        // 5 + 2.125 = 7.125. Three decimals are compared, because figure() shows two and would
        // hide a rounded quantity.
        QCOMPARE(QString::number(value(QStringLiteral("SELECT Quantity FROM Lab WHERE Code='L1'")).toDouble(), 'f', 3),
                 QStringLiteral("7.125"));
        QCOMPARE(QString::number(value(QStringLiteral("SELECT Quantity FROM StockTraceItem")).toDouble(), 'f', 3),
                 QStringLiteral("2.125"));
    }

    // Two items with one description: only the line's own code receives the stock.
    void sameDescription_data() { addDialectRows(); }
    void sameDescription()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QVERIFY(addItem(item(QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("Test strip"), 5, 0, 1, 2)));
        QVERIFY(addItem(item(QStringLiteral("Lab"), QStringLiteral("L2"), QStringLiteral("Test strip"), 7, 0, 1, 2)));

        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-2"), 0);
        chooseCategory(w, QStringLiteral("Lab"));
        typeItem(w, QStringLiteral("Test strip"));
        QCOMPARE(w->ItemComboBox->count(), 2);
        // Both entries have the same text, so the text passed to itemSelected cannot tell them
        // apart. L2 can only be found through the position in the list, which must therefore be
        // set first.
        w->ItemComboBox->setCurrentIndex(1);
        w->itemSelected(w->ItemComboBox->currentText());
        QCOMPARE(w->codeLabel->text(), QStringLiteral("L2"));
        w->QuantityEdit->setText(QStringLiteral("10"));
        w->addItem();
        w->ok();
        QVERIFY(messages().isEmpty());
        QCOMPARE(stockOf(QStringLiteral("Lab"), QStringLiteral("L1")), QStringLiteral("5.00/0.00"));
        // 7 + 10 = 17 for L2, while L1 keeps its 5. An update that went by description would have
        // changed both.
        QCOMPARE(stockOf(QStringLiteral("Lab"), QStringLiteral("L2")), QStringLiteral("17.00/0.00"));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Code FROM StockTraceItem"))), QStringLiteral("L2"));
    }

    // Finding items: an exact code leads to the quantity; part of a description lists the active
    // matches; an inactive item only by its exact description; an operator limited to schedules
    // 2 and 5 finds no schedule-3 medicine, not even by its exact code.
    void finding_data() { addDialectRows(); }
    void finding()
    {
        QFETCH(int, dialect);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        // The one record is stored twice with code, description and schedule changed in between,
        // so both medicines share the same quantities and prices.
        Item med = item(QStringLiteral("Medication"), QStringLiteral("M3"), QStringLiteral("Ketamine 10ml"), 2, 6, 40, 90);
        med.schedule = 3;
        QVERIFY(addItem(med));
        med.code = QStringLiteral("M2");
        med.description = QStringLiteral("Ketoprofen 50ml");
        med.schedule = 2;
        QVERIFY(addItem(med));
        QVERIFY(addItem(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage roll"), 4, 2, 50, 75)));
        QVERIFY(addItem(item(QStringLiteral("Goods"), QStringLiteral("G4"), QStringLiteral("Bandage tape"), 0, 0, 5, 9)));
        Item old = item(QStringLiteral("Goods"), QStringLiteral("G5"), QStringLiteral("Bandage, discontinued"), 0, 0, 5, 9);
        old.active = QStringLiteral("N");
        QVERIFY(addItem(old));

        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-3"), 0);
        typeItem(w, QStringLiteral("G1"));
        // The typed code is replaced by the item's description, while the code itself moves to its
        // label.
        QCOMPARE(w->ItemComboBox->currentText(), QStringLiteral("Bandage roll"));
        QCOMPARE(w->codeLabel->text(), QStringLiteral("G1"));
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("2")); // the quantity on order
        // The quantity is selected, so the operator's first key replaces it instead of being added
        // to it.
        QCOMPARE(w->QuantityEdit->selectedText(), QStringLiteral("2"));
        QCOMPARE(w->scheduleLabel->text(), QString());
        QVERIFY(w->itemValid);

        // The match is on any part of the description, here from the second letter. G5 also
        // contains these letters but is inactive and left out.
        typeItem(w, QStringLiteral("andag"));
        QCOMPARE(w->ItemComboBox->count(), 2);
        QCOMPARE(w->ItemComboBox->itemText(0), QStringLiteral("Bandage roll"));
        QCOMPARE(w->ItemComboBox->itemText(1), QStringLiteral("Bandage tape"));
        // codeList runs parallel to the entries of the combo box, so an index in one is valid in
        // the other.
        QCOMPARE(w->codeList, QStringList({QStringLiteral("G1"), QStringLiteral("G4")}));
        // An inactive item is not found by its code. The search then leaves no entries and puts
        // the quantity back to 1.
        typeItem(w, QStringLiteral("G5"));
        QVERIFY(!w->itemValid);
        QCOMPARE(w->ItemComboBox->count(), 0);
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
        typeItem(w, QStringLiteral("Bandage, discontinued"));
        QCOMPARE(w->codeLabel->text(), QStringLiteral("G5"));

        // Nothing found: adding reports it.
        typeItem(w, QStringLiteral("zzz"));
        DialogSeam::clearHistory();
        w->addItem();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QStringLiteral("No valid items to receive."));

        // Schedules 2 and 5 only (and a right that names no number, which is left out).
        for (const char* s : {"2", "5", "two"})
            QVERIFY(grant(QStringLiteral("noone"), QStringLiteral("Stock Schedule"), QLatin1String(s)));
        // The rights are read only when this runs; the grants above have no effect on an open
        // window until then.
        w->checkPermissions();
        // The filter begins with AND because it is added to an existing condition, and the
        // brackets keep the OR from taking in the rest of that condition. "two" adds no term, so
        // text that is not a number never reaches the SQL.
        QCOMPARE(w->scheduleFilter, QStringLiteral(" AND (Schedule=2 OR Schedule=5)"));
        chooseCategory(w, QStringLiteral("Medication"));
        typeItem(w, QStringLiteral("M3"));
        QVERIFY(!w->itemValid);
        typeItem(w, QStringLiteral("Ketamine 10ml"));
        QVERIFY(!w->itemValid);
        // Matches Ketoprofen, which has schedule 2 and is allowed.
        typeItem(w, QStringLiteral("Keto"));
        QCOMPARE(w->ItemComboBox->count(), 1);
        typeItem(w, QStringLiteral("M2"));
        QVERIFY(w->itemValid);
        QCOMPARE(w->scheduleLabel->text(), QStringLiteral("S 2"));
        // A category chosen clears the entry.
        chooseCategory(w, QStringLiteral("Lab"));
        QVERIFY(!w->itemValid);
        QCOMPARE(w->codeLabel->text(), QString());
    }

    // A text that finds nothing, typed into an empty item field and confirmed with Return: the
    // field is cleared as choosing a category clears it, and the add arrow then reports that
    // there is nothing to receive. Choosing a category clears a half-typed text too.
    void nothingFound_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("before"); // what the operator did first
        // Three dialects with three starting states each give nine rows. The dialect goes through
        // as an int because the data column is one, and the test casts it back.
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + QStringLiteral(": fresh window"))) << d << QString();
            QTest::newRow(qPrintable(name + QStringLiteral(": Lab chosen"))) << d << QStringLiteral("Lab");
            QTest::newRow(qPrintable(name + QStringLiteral(": an item shown, then Lab"))) << d << QStringLiteral("G1,Lab");
        }
    }
    void nothingFound()
    {
        QFETCH(int, dialect);
        QFETCH(QString, before);
        TestDb db;
        STOCK_START(db, TestDb::Dialect(dialect));
        QVERIFY(items());
        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-9"), 0);
        // The keys and clicks below go to a focused field of a window on screen, so the test waits
        // until it is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The steps run from left to right: a step that names a category chooses it, anything else
        // is typed as an item, so "G1,Lab" finds G1 and then moves to Lab. Skipping empty parts
        // makes the fresh window's empty text mean no steps at all.
        for (const QString& step : before.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (w->CategoryComboBox->findText(step) >= 0)
                chooseCategory(w, step);
            else
                typeItem(w, step);
        }
        // All three beginnings must end in the same state, no valid item and no entries, before
        // the actual checks start.
        QVERIFY(!w->itemValid);
        QCOMPARE(w->ItemComboBox->count(), 0);

        // Choosing a category with a half-typed text clears it.
        w->ItemComboBox->lineEdit()->setFocus();
        // Typed key by key and without Return, unlike typeItem, so the text is still unconfirmed
        // when the category is chosen.
        QTest::keyClicks(w->ItemComboBox->lineEdit(), QStringLiteral("Band"));
        QCOMPARE(w->ItemComboBox->currentText(), QStringLiteral("Band"));
        chooseCategory(w, w->currentTable());
        QCOMPARE(w->ItemComboBox->currentText(), QString());
        QCOMPARE(w->ItemComboBox->lineEdit()->text(), QString());

        // Batch and quantity are filled first so that their clearing can be seen: the failed
        // search must put the quantity back to 1 and empty the batch.
        w->batchEdit->setText(QStringLiteral("B-7"));
        w->QuantityEdit->setText(QStringLiteral("4"));
        w->ItemComboBox->lineEdit()->setFocus();
        QTest::keyClicks(w->ItemComboBox->lineEdit(), QStringLiteral("NOTHING AT ALL"));
        QTest::keyClick(w->ItemComboBox->lineEdit(), Qt::Key_Return);
        QVERIFY(!w->itemValid);
        QCOMPARE(w->ItemComboBox->count(), 0);
        QCOMPARE(w->ItemComboBox->currentText(), QString());
        QCOMPARE(w->ItemComboBox->lineEdit()->text(), QString());
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
        QCOMPARE(w->batchEdit->text(), QString());
        QCOMPARE(w->codeLabel->text(), QString());

        DialogSeam::clearHistory();
        QTest::mouseClick(w->addPushButton, Qt::LeftButton);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Receive Stock"));
        QCOMPARE(messages().first().text, QStringLiteral("No valid items to receive."));
        QCOMPARE(w->listView1->topLevelItemCount(), 0);
    }

    // The rights: none hides the prices, "Cost Price View" shows cost and price read-only,
    // "Price Adjustment" opens them and the automatic price (cost x mark-up plus tax).
    void rights()
    {
        TestDb db;
        STOCK_START(db, TestDb::SQLite);
        // The last argument is the mark-up, 1.5, which the calculated prices below are based on.
        QVERIFY(addItem(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage roll"), 4, 2, 10, 15, 1.5)));
        utils->tax1 = 0.15;
        Stock* w = openWindow(QStringLiteral("Vet Supplies"), QStringLiteral("INV-3"), 0);
        QVERIFY(!w->costEdit->isVisible() && !w->markUpEdit->isVisible() && !w->priceEdit->isVisible());
        QVERIFY(!w->checkBox2->isVisible());
        QVERIFY(w->priceAdjustCheckBox->isVisible());
        // Without the right the box stays in view but is disabled and unticked, while the cost,
        // mark-up and price fields are hidden altogether.
        QVERIFY(!w->priceAdjustCheckBox->isEnabled() && !w->priceAdjustCheckBox->isChecked());

        QVERIFY(grant(QStringLiteral("noone"), QStringLiteral("Stock"), QStringLiteral("Cost Price View")));
        w->checkPermissions();
        QVERIFY(w->costEdit->isVisible() && w->priceEdit->isVisible() && !w->markUpEdit->isVisible());
        QVERIFY(w->costEdit->isReadOnly());

        QVERIFY(grant(QStringLiteral("noone"), QStringLiteral("Stock"), QStringLiteral("Price Adjustment")));
        w->checkPermissions();
        QVERIFY(w->markUpEdit->isVisible() && !w->costEdit->isReadOnly() && w->checkBox2->isChecked());
        QVERIFY(w->priceAdjustCheckBox->isChecked());
        typeItem(w, QStringLiteral("G1"));
        QCOMPARE(w->priceEdit->text(), QStringLiteral("15.00")); // the stored price, set last
        // Changing the text is enough to recalculate: 12 x 1.5 = 18.00.
        w->costEdit->setText(QStringLiteral("12"));
        QCOMPARE(w->priceEdit->text(), QStringLiteral("18.00"));
        w->tax1Flag = true;
        // The same cost written differently: setting "12" again would emit no change, and the flag
        // alone does not recalculate the price. With tax it is 12 x 1.5 x 1.15 = 20.70.
        w->costEdit->setText(QStringLiteral("12.0"));
        QCOMPARE(w->priceEdit->text(), QStringLiteral("20.70"));
    }

    // The window's texts, the messages, taking back the only line, and abandoning.
    void texts()
    {
        TestDb db;
        STOCK_START(db, TestDb::SQLite);
        QVERIFY(items());
        // The name holds characters with a meaning in rich text. The heading is HTML, so they must
        // appear escaped there or part of the name would be read as a tag.
        Stock* w = openWindow(QStringLiteral("Smith & <Sons>"), QStringLiteral("INV-1"), 20);
        QCOMPARE(w->windowTitle(), QStringLiteral("Receive Stock"));
        QCOMPARE(w->textLabel1->text(), QStringLiteral("<h1><u>Supplier</u></h1><p><h2>Smith &amp; &lt;Sons&gt;</h2>"));
        QCOMPARE(w->pushButton1->text(), QStringLiteral("Process"));
        QCOMPARE(w->pushButton2->text(), QStringLiteral("Cancel"));
        QCOMPARE(w->addPushButton->toolTip(), QStringLiteral("Hint: Use Ctrl+I to activate Insert"));
        QCOMPARE(w->remPushButton->toolTip(), QStringLiteral("Hint: Use Ctrl+R to activate Remove"));
        QCOMPARE(w->addPushButton->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
        QCOMPARE(w->remPushButton->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
        QCOMPARE(w->checkBox2->text(), QStringLiteral("Adjust stock prices if required"));
        QCOMPARE(w->priceAdjustCheckBox->text(), QStringLiteral("Automatically Adjust Price"));
        QStringList headers;
        for (int i = 0; i < w->listView1->columnCount(); ++i)
            headers << w->listView1->headerItem()->text(i);
        QCOMPARE(headers, QStringList({"Type", "Qty.", "UOM", "Item", "Cost", "Schedule", "Batch", "Expiry", "Price", "Markup", "Code"}));
        QStringList categories;
        for (int i = 0; i < w->CategoryComboBox->count(); ++i)
            categories << w->CategoryComboBox->itemText(i);
        QCOMPARE(categories, QStringList({"Goods", "Hospital", "Lab", "Medication", "Vaccination", "Injection"}));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!w->isModal());
        QCOMPARE(w->expiryEdit->maxLength(), 12);

        // The list is empty, but the total is compared first: 0.00 against 20 gives the mismatch
        // message, not the one about the empty list.
        w->ok();
        QCOMPARE(messages().last().text, QStringLiteral("The received stock value does not match the Invoice value"));
        w->removeItem();
        QCOMPARE(messages().last().text, QStringLiteral("The recieved stock list is empty"));
        typeItem(w, QStringLiteral("G2"));
        // G2 is found and then marked as not valid by hand. With an entry in the combo box, adding
        // reports an item that was not validated instead of "No valid items to receive."
        w->itemValid = false;
        w->addItem();
        QCOMPARE(messages().last().text, QStringLiteral("You have not validated this item\nYou can not receive unknown stock\n\n"));
        for (const DialogSeam::Record& r : messages()) {
            QCOMPARE(r.caption, QStringLiteral("Receive Stock"));
            QCOMPARE(r.icon, QMessageBox::Warning);
        }

        // Adjustment of an empty receipt: the list is checked for rows.
        Stock* adjust = openWindow(QStringLiteral("Stock Level Adjustment"), QString(), 0);
        // With a total of 0 the comparison is skipped, so this is the way to reach the check for
        // an empty list.
        adjust->ok();
        QCOMPARE(messages().last().text, QStringLiteral("The recieved stock list is empty"));

        // Take back the only line: the entry shows the item's stored details.
        typeItem(w, QStringLiteral("G2"));
        w->QuantityEdit->setText(QStringLiteral("1"));
        w->batchEdit->setText(QStringLiteral("B-7"));
        w->addItem();
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("20.00"));
        QCOMPARE(baseOf(w->lineEdit9), QColor(Qt::darkGreen));
        // The test selects no row itself, unlike totals(); with a single line in the list, that
        // line is the one taken back.
        w->removeItem();
        QCOMPARE(w->listView1->topLevelItemCount(), 0);
        QCOMPARE(w->lineEdit9->text(), QStringLiteral("0.00"));
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1")); // the quantity on order
        QCOMPARE(w->codeLabel->text(), QStringLiteral("G2"));
        QVERIFY(w->itemValid);

        // Abandoning with lines asks; "No" keeps everything, "Yes" closes.
        w->addItem();
        DialogSeam::clearHistory();
        // An answer is the index of the button in the order asked, here Yes, No, so 1 is "No" and
        // 0 is "Yes". The answers can be changed later without installing the seam again, as
        // happens below.
        seam.answers = {1};
        seam.install();
        w->cancel();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QStringLiteral("You have not processed this stock\nDo you want to abandon receiving stock ?"));
        QCOMPARE(messages().first().buttons, QStringList({"Yes", "No"}));
        QVERIFY(w->isVisible());
        QCOMPARE(w->listView1->topLevelItemCount(), 1);
        seam.answers = {0};
        w->cancel();
        QVERIFY(!w->isVisible());
        // Abandoning closes with result 1, processing with 0, so a caller can tell the two apart.
        QCOMPARE(w->result(), 1);
        QCOMPARE(count(QStringLiteral("StockTrace")), 0);
    }

    // The opening dialog: the supplier list, the enabled fields, the two boxes, what is handed
    // to the new window and what is kept for the next opening.
    void opening()
    {
        TestDb db;
        STOCK_START(db, TestDb::SQLite);
        QVERIFY(addSupplier(QStringLiteral("Vet Supplies")));
        QVERIFY(addSupplier(QStringLiteral("O'Neill Pharma")));
        QVERIFY(utils->startStock);
        StartStock* dialog = utils->startStock;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Receive Stock"));
        // The first entry is the adjustment, which needs neither invoice number nor value, so both
        // fields stay disabled until a supplier is chosen.
        QVERIFY(!dialog->lineEdit7->isEnabled() && !dialog->lineEdit8->isEnabled());
        dialog->refresh();
        // The fixed first entry plus two suppliers. They appear in the order they were added, not
        // by alphabet, so O'Neill Pharma is at index 2; its apostrophe also has to survive being
        // stored and read.
        QCOMPARE(dialog->SupplierComboBox->count(), 3);
        QCOMPARE(dialog->SupplierComboBox->itemText(0), QStringLiteral("Stock Level Adjustment"));
        QCOMPARE(dialog->SupplierComboBox->itemText(2), QStringLiteral("O'Neill Pharma"));
        QCOMPARE(dialog->pushButton1->text(), QStringLiteral("Proceed"));
        // In a dialog, Return presses an auto-default button. With this off, Return in one of the
        // fields does not proceed or cancel by accident.
        QVERIFY(!dialog->pushButton1->autoDefault() && !dialog->pushButton2->autoDefault());

        // Finds the receipt windows by type among all top-level widgets. Hidden ones do not count,
        // so a closed window that still exists is not taken for an open one.
        auto windows = [] {
            QList<Stock*> list;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<Stock*>(w))
                    if (s->isVisible())
                        list << s;
            return list;
        };

        // A supplier without an invoice number: refused, or asked when zero totals are allowed.
        dialog->SupplierComboBox->setCurrentIndex(2);
        dialog->supplierChanged(2);
        QVERIFY(dialog->lineEdit7->isEnabled() && dialog->lineEdit8->isEnabled());
        dialog->lineEdit8->setText(QStringLiteral("55.5"));
        dialog->textEdit1->setPlainText(QStringLiteral("Box damaged"));
        dialog->ok();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Receive Stock"));
        QCOMPARE(messages().first().text, QStringLiteral("You have to enter an Invoice number\nand Value to receive stock.\n"));
        QCOMPARE(messages().first().buttons.size(), 1);
        QVERIFY(windows().isEmpty());

        settings->setValue(QStringLiteral("/Global/AllowZeroTotal"), true);
        DialogSeam::clearHistory();
        seam.install();
        // Index 1 is "&No": the question is declined and no window may open.
        seam.answers = {1};
        dialog->ok();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text,
                 QStringLiteral("The Invoice Total is <b>zero</b>, no verification can be done!<br>do you wish to continue anyway ?"));
        QCOMPARE(messages().first().buttons, QStringList({"&Yes", "&No"}));
        QVERIFY(windows().isEmpty());

        dialog->lineEdit7->setText(QStringLiteral("  "));
        // No answer is scripted, because no question is expected this time.
        seam.answers = {};
        DialogSeam::clearHistory();
        dialog->ok(); // blanks count as a number
        QVERIFY(messages().isEmpty());
        QCOMPARE(windows().size(), 1);
        Stock* w = windows().first();
        QCOMPARE(w->supplier, QStringLiteral("O'Neill Pharma"));
        QCOMPARE(w->invoiceNumber, QStringLiteral("  "));
        QCOMPARE(w->invoiceValue, 55.5);
        QCOMPARE(w->notes, QStringLiteral("Box damaged"));
        QVERIFY(!w->adjustment);
        // Once the window has taken over the values, the dialog is emptied and goes back to the
        // first entry, so the next receipt does not start with this one's number or notes.
        QVERIFY(dialog->textEdit1->toPlainText().isEmpty() && dialog->lineEdit7->text().isEmpty());
        QCOMPARE(dialog->SupplierComboBox->currentIndex(), 0);

        // Entry 0 proceeds at once as an adjustment with total 0, whatever the fields hold.
        dialog->lineEdit8->setText(QStringLiteral("99"));
        dialog->ok();
        QCOMPARE(windows().size(), 2);
        // topLevelWidgets promises no order, so the new window is picked as the one that is not w.
        Stock* adjust = windows().first() == w ? windows().last() : windows().first();
        QVERIFY(adjust->adjustment);
        QCOMPARE(adjust->invoiceValue, 0.0);
        QCOMPARE(adjust->invoiceNumber, QString());

        // Cancel keeps what was typed for the next opening.
        dialog->textEdit1->setPlainText(QStringLiteral("later"));
        dialog->cancel();
        QVERIFY(addSupplier(QStringLiteral("New Supplier")));
        DialogSeam::reset();
        DialogSeam::setScripted(true);
        utils->inputStock(); // refreshed, then run (the scripted run is rejected)
        // The three entries from before plus the new supplier: the list is read again at each
        // opening, while the notes left by Cancel stay.
        QCOMPARE(dialog->SupplierComboBox->count(), 4);
        QCOMPARE(dialog->textEdit1->toPlainText(), QStringLiteral("later"));
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("dialog"));
        QCOMPARE(DialogSeam::last().object, dialog);
    }
};

// The generated moc code is included after this because the class with Q_OBJECT is defined in a
// .cpp file, and that code needs the full class definition above it.
CLINOVA_TEST_MAIN(TestStockReceipt)
#include "tst_stockreceipt.moc"
