// The price-list page on each dialect: the computed sales price, the next-code proposal, a
// change with its renames, refused codes, deletions with and without a stock adjustment, a new
// item with its flag, failures forced mid-way, remarks and the description search.
#include <QSqlError>
#include <QtTest>

#include "adminfixture.h"
#include "noteed.h"
#include "ovlistitem.h"
#include "priceliststore.h"

using namespace AdminFixture;

namespace {
// Sets the combo and then calls the page's handler itself, so the page follows whatever signal the
// combo sends or does not send for a change made from code. A category that findText() does not
// know gives index -1, which leaves the combo without a selection.
void choose(Admin& w, const QString& category)
{
    w.category_combo->setCurrentIndex(w.category_combo->findText(category));
    w.categorySelected(category);
}

// True only when the row is in the list and choosing it has also put its code into the code field,
// so one call checks both. The match is exact in case, and the category has to be chosen before,
// since just the rows now in the list are looked at.
bool select(Admin& w, const QString& code)
{
    for (int i = 0; i < w.list->topLevelItemCount(); ++i) {
        if (w.list->topLevelItem(i)->text(0) == code) {
            w.list->setCurrentItem(w.list->topLevelItem(i));
            return w.code_tf->text() == code;
        }
    }
    return false;
}

int countWhere(const QString& table, const QString& where, const QVariantList& values = {})
{
    return count(table, where, values);
}
} // namespace

// The tests drive the page through its own fields and slots and then read the tables directly. The
// script's answers and dialog handler stand in for the user, so they have to be set before the
// slot that asks is called.
class TestPriceList : public QObject {
    Q_OBJECT

    // VAT at 15 % as the first tax, no second tax.
    static bool vat()
    {
        // The table is changed first and initClass() runs after it. computedPrice() calls this
        // before window(), and the page's two tax boxes then follow these values: a rate of 0.15
        // enables the first, a rate of 0 disables the second.
        if (!run(QStringLiteral("UPDATE SysInfo SET Tax1=0.15, Tax1Name='VAT', Tax2=0, Tax2Name=''")))
            return false;
        return utils->initClass(false);
    }

private slots:
    // Rows added here are Qt Test's global data: each test runs once for each of them. A test with
    // data of its own multiplies them, so newRefused with its three rows runs three times per
    // dialect.
    void initTestCase_data() { addDialectRows(); }

    void computedPrice()
    {
        // This macro is the first statement of each test in the class and comes before any row is
        // stored. Rows that the first list has to show are then stored before window().
        ADMIN_START(db);
        QVERIFY(vat());
        auto w = window();
        QVERIFY(w->Tax1_checkBox->isEnabled() && w->Tax1_checkBox->isChecked());
        QVERIFY(!w->Tax2_checkBox->isEnabled());
        w->cost_tf->setText(QStringLiteral("10"));
        w->markup_tf->setText(QStringLiteral("1.5"));
        // Cost times markup times one plus the tax rate: 10 x 1.5 = 15, and 15 x 1.15 = 17.25.
        // Setting the fields from code is enough to trigger the computation; no slot is called
        // here.
        QCOMPARE(w->sell_tf->text(), QStringLiteral("17.25"));
        // A computed price is marked by a blue field background, so the colour is part of what the
        // page has to keep.
        QCOMPARE(w->sell_tf->palette().color(QPalette::Base), QColor(Qt::blue));
        // Taking the tick away computes the price anew without the tax: 10 x 1.5 = 15, shown with
        // two decimals.
        w->Tax1_checkBox->setChecked(false);
        QCOMPARE(w->sell_tf->text(), QStringLiteral("15.00"));
    }

    void listOrderAndColours()
    {
        ADMIN_START(db);
        // The rows are stored in an order that matches neither the expected list nor the alphabet.
        // The inactive item has the description that would come first if only the alphabet
        // counted.
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("Z1"), QStringLiteral("Zebra Toy")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("A1"), QStringLiteral("Antique Lead"), "0", "0", QStringLiteral("N")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("B1"), QStringLiteral("Bowl")));
        auto w = window();
        QCOMPARE(w->list->topLevelItemCount(), 3);
        QStringList order;
        for (int i = 0; i < 3; ++i)
            order << w->list->topLevelItem(i)->text(0);
        // Active items come first, by description (Bowl, Zebra Toy), and the inactive Antique Lead
        // goes to the end in spite of its A.
        QCOMPARE(order, (QStringList{"B1", "Z1", "A1"}));
        // Row 2 is the inactive A1, which has to carry the alternative look. The cast is unchecked
        // and relies on the page filling its list with OvListItem rows.
        QCOMPARE(static_cast<OvListItem*>(w->list->topLevelItem(2))->getAltVisual(), 1);
        QVERIFY(w->code_tf->text().isEmpty()); // the fields are emptied after the load
        choose(*w, QStringLiteral("Vaccination"));
        // isHidden() tells whether the widget itself was hidden, whereas isVisible() would also be
        // false while the window is not shown. The reminder label belongs to Vaccination and the
        // label button to Medication, so each choice shows one and hides the other.
        QVERIFY(!w->dtr_lab->isHidden() && w->rx_tb->isHidden());
        choose(*w, QStringLiteral("Medication"));
        QVERIFY(w->dtr_lab->isHidden() && !w->rx_tb->isHidden());
    }

    void nextCodeProposal()
    {
        ADMIN_START(db);
        // The codes are picked so that only one rule gives 124. As text, "5" would beat "123";
        // "abc" and "7x" are not numbers; 100001 is a number and the largest, yet it is passed
        // over. What remains is 123 + 1.
        for (const char* code : {"5", "123", "100001", "abc", "7x"})
            QVERIFY(item(QStringLiteral("Goods"), QLatin1String(code), QStringLiteral("Item ") + QLatin1String(code)));
        auto w = window();
        // The code field stays empty, as the load left it, and that is what makes newEntry()
        // propose a code.
        w->description_tf->setText(QStringLiteral("Lead"));
        w->supplier_combo->setCurrentIndex(0);
        script().answers = {QStringLiteral("&Yes"), QStringLiteral("&Yes")};
        w->newEntry();
        // Each entry of messages() is the caption, a bar and the text. The first one is the
        // question, so the proposed code is shown to the user before anything is stored.
        QCOMPARE(messages().first(), QStringLiteral("New Entry|Confirm you wish to add product Lead with code 124"));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Description FROM Goods WHERE Code='124'"))), QStringLiteral("Lead"));
        // A new item starts without stock. A missing row could also read as 0, so the description
        // compared just above is what proves that the row exists.
        QCOMPARE(value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='124'")).toDouble(), 0.0);
        QCOMPARE(w->list->currentItem()->text(0), QStringLiteral("124"));
    }

    void newRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        // With no row in Lab there is no highest code to count on from, so a blank code is refused
        // here, while nextCodeProposal() gets 124 for the same empty field.
        QTest::newRow("blank code (empty table)") << "" << "Lead" << "New Entry|You may not have a blank Code or Description";
        // A description of one space counts as blank, although the code is given and free.
        QTest::newRow("blank description") << "L9" << " " << "New Entry|You may not have a blank Code or Description";
        QTest::newRow("code held") << "L1" << "Other" << "New Entry|The product Blood Panel is already allocated Code L1";
    }
    void newRefused()
    {
        ADMIN_START(db);
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, shown);
        auto w = window();
        choose(*w, QStringLiteral("Lab"));
        // Only the "code held" row stores L1; the blank code case needs an empty table. The item
        // is stored after the category was chosen, so the list loaded by then does not show it
        // yet.
        if (!code.isEmpty() && code != QLatin1String("L9"))
            QVERIFY(item(QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("Blood Panel")));
        const int before = count(QStringLiteral("Lab"));
        w->code_tf->setText(code);
        w->description_tf->setText(description);
        script().answers = {QStringLiteral("&Yes"), QStringLiteral("&Yes")};
        w->newEntry();
        // The whole list is compared, not just its first entry: the refusal is the one message, so
        // no confirmation was asked for before it, although answers were ready.
        QCOMPARE(messages(), QStringList{shown});
        QCOMPARE(count(QStringLiteral("Lab")), before);
    }

    void newItemWithItsFlag()
    {
        ADMIN_START(db);
        auto w = window();
        choose(*w, QStringLiteral("Vaccination"));
        w->code_tf->setText(QStringLiteral("V1"));
        w->description_tf->setText(QStringLiteral("Rabies"));
        w->dtr_tf->setText(QStringLiteral("365"));
        w->cost_tf->setText(QStringLiteral("12.5"));
        w->markup_tf->setText(QStringLiteral("2"));
        // The price goes in last because a change of cost or markup computes it anew, which would
        // overwrite a price typed earlier.
        w->sell_tf->setText(QStringLiteral("25.00"));
        script().answers = {QStringLiteral("&Yes"), QStringLiteral("&Yes")};
        w->newEntry();
        // The reminder days exist for Vaccination and the label flag for Medication, so a new item
        // has to write the extra column of its own category along with the common ones.
        QCOMPARE(value(QStringLiteral("SELECT DaysToReminder FROM Vaccination WHERE Code='V1'")).toInt(), 365);
        QCOMPARE(value(QStringLiteral("SELECT Price FROM Vaccination WHERE Code='V1'")).toDouble(), 25.0);
        QCOMPARE(value(QStringLiteral("SELECT Cost FROM Vaccination WHERE Code='V1'")).toDouble(), 12.5);

        choose(*w, QStringLiteral("Medication"));
        w->code_tf->setText(QStringLiteral("M1"));
        w->description_tf->setText(QStringLiteral("Amoxicillin"));
        // Unchecked is the case worth storing: it has to arrive as "N" in the row.
        w->rx_tb->setChecked(false);
        script().answers = {QStringLiteral("&Yes"), QStringLiteral("&Yes")};
        w->newEntry();
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT doRxLabel FROM Medication WHERE Code='M1'"))), QStringLiteral("N"));
        QCOMPARE(w->code_tf->text(), QStringLiteral("M1")); // the new row is selected and loaded
    }

    // A rename reaches exactly the lines whose category, code, description and unit (stock lines:
    // also schedule) are the item's old ones; descriptions match without regard to case.
    void renameCarriedIntoLines()
    {
        ADMIN_START(db);
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food"), "3", "0", "Y", 0, QStringLiteral("bag")));
        // Three procedure lines for one rename: Goods G1 is the item's own, the second has another
        // category and the third another code. These lines are stored without description or unit,
        // so category and code alone decide.
        for (const auto& l : {std::pair{"Goods", "G1"}, std::pair{"Medication", "G1"}, std::pair{"Goods", "G2"}})
            QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity,Category,Code,ProcId) VALUES (1,?,?,1)"),
                {QLatin1String(l.first), QLatin1String(l.second)}));
        const QString trace = QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Category,Code,Description,Schedule,UnitOfMeasure,"
                                             "Quantity,Batch) VALUES (1,?,?,?,?,?,1,'')");
        // Of the three stock lines only this one fits. The next differs in schedule (1 instead of
        // the item's 0) and the third in description, so one is renamed and two keep G1.
        QVERIFY(run(trace, {"Goods", "G1", "Dog Food", 0, "bag"}));
        QVERIFY(run(trace, {"Goods", "G1", "Dog Food", 1, "bag"}));
        QVERIFY(run(trace, {"Goods", "G1", "Other Food", 0, "bag"}));
        const QString line = QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,Category,Code,Description,UnitOfMeasure,Quantity,"
                                            "Price,Vet,Description_A,UnitOfMeasure_A,Batch) VALUES (1,?,?,?,?,1,0,'','','','')");
        // Two of the four invoice lines fit: this one, in capitals, and the next. The third has
        // the unit "box" and the fourth the category Lab, so those two keep G1.
        QVERIFY(run(line, {"Goods", "G1", "DOG FOOD", "bag"}));
        QVERIFY(run(line, {"Goods", "G1", "Dog Food", "bag"}));
        QVERIFY(run(line, {"Goods", "G1", "Dog Food", "box"}));
        QVERIFY(run(line, {"Lab", "G1", "Dog Food", "bag"}));

        auto w = window();
        QVERIFY(select(*w, QStringLiteral("G1")));
        w->code_tf->setText(QStringLiteral("G1X"));
        w->description_tf->setText(QStringLiteral("Dog Food Premium"));
        script().answers = {QStringLiteral("&Yes"), QStringLiteral("&Yes")};
        w->modifyEntry();
        // The question names the entry by its old description and code, not by the values typed
        // over them.
        QCOMPARE(messages().first(),
            QStringLiteral("Modify Entry|Confirm that you will update the highlighted entry\nDog Food, Code G1\nwith the values shown ?"));
        QCOMPARE(count(QStringLiteral("Goods"), QStringLiteral("Code='G1X' AND Description='Dog Food Premium'")), 1);
        // The stock stays with the renamed item: a change of code and description must not reset
        // the quantity of 3.
        QCOMPARE(value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1X'")).toDouble(), 3.0);
        QCOMPARE(countWhere(QStringLiteral("AutoProcContents"), QStringLiteral("Code='G1X'")), 1);
        QCOMPARE(countWhere(QStringLiteral("AutoProcContents"), QStringLiteral("Code='G1'")), 1); // the Medication line
        QCOMPARE(countWhere(QStringLiteral("StockTraceItem"), QStringLiteral("Code='G1X' AND Description='Dog Food Premium'")), 1);
        QCOMPARE(countWhere(QStringLiteral("StockTraceItem"), QStringLiteral("Code='G1'")), 2);
        // Both lines get the new description as written, including the one that held the old
        // description in capitals.
        QCOMPARE(countWhere(QStringLiteral("InvoiceItem"), QStringLiteral("Code='G1X' AND Description='Dog Food Premium'")), 2);
        QCOMPARE(countWhere(QStringLiteral("InvoiceItem"), QStringLiteral("Code='G1'")), 2);
        QCOMPARE(w->list->currentItem()->text(0), QStringLiteral("G1X"));
    }

    // On MariaDB a rename takes only the item's own rows: another station holding the rows of
    // another item in every table the rename writes does not hold it up.
    void renameLocksOnlyItsRows()
    {
        ADMIN_START(db);
        if (db.dialect() != TestDb::MySQL)
            QSKIP("row locks are MariaDB's");
        const QString line = QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,Category,Code,Description,UnitOfMeasure,Quantity,"
                                            "Price,Vet,Description_A,UnitOfMeasure_A,Batch) VALUES (1,'Goods',?,?,'each',1,0,'','','','')");
        const QString trace = QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Category,Code,Description,UnitOfMeasure,Quantity,"
                                             "Batch) VALUES (1,'Goods',?,?,'each',1,'')");
        for (const char* code : {"G1", "G2"}) {
            const QString description = QStringLiteral("Item ") + QLatin1String(code);
            QVERIFY(item(QStringLiteral("Goods"), QLatin1String(code), description));
            // Twenty invoice lines for each code, so the rename has many rows of G1 to take while
            // as many of G2 lie beside them; the count at the end expects these 20.
            for (int i = 0; i < 20; ++i)
                QVERIFY(run(line, {QLatin1String(code), description}));
            QVERIFY(run(trace, {QLatin1String(code), description}));
            QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity,Category,Code,ProcId) VALUES (1,'Goods',?,1)"),
                {QLatin1String(code)}));
        }
        // Other items' lines, so the statements go by their indexes as on a real price list.
        QStringList lines, traces;
        // The remainder of 60 spreads the 600 rows over the codes F0 to F59, ten lines each, in
        // both tables.
        for (int i = 0; i < 600; ++i) {
            lines << QStringLiteral("(1,'Goods','F%1','Filler','each',1,0,'','','','')").arg(i % 60);
            traces << QStringLiteral("(1,'Goods','F%1','Filler','each',1,'')").arg(i % 60);
        }
        // Cuts the prepared statement after "VALUES " (six letters and a space, hence 7) and drops
        // its placeholders, so that all 600 rows go in with one statement.
        QVERIFY(run(line.left(line.indexOf(QLatin1String("VALUES")) + 7) + lines.join(QLatin1Char(','))));
        QVERIFY(run(trace.left(trace.indexOf(QLatin1String("VALUES")) + 7) + traces.join(QLatin1Char(','))));
        // Fresh statistics let the optimiser see that the code picks out few rows. An update that
        // scanned the table instead would ask for locks on rows it only passes, those of G2 among
        // them, and would wait.
        QVERIFY(run(QStringLiteral("ANALYZE TABLE InvoiceItem, StockTraceItem")));
        QSqlDatabase other = db.database();
        // This transaction stays open until the rollback after the rename, so its locks are held
        // for as long as change() runs.
        QVERIFY(other.transaction());
        QSqlQuery hold(other);
        // Another station in the middle of dispensing and receiving "G2": new lines of it, its
        // stock row, and a procedure line of it rewritten by key.
        for (const QString& sql : {line.left(line.indexOf(QLatin1String("VALUES")) + 7) + QStringLiteral("(1,'Goods','G2','Item G2','each',1,0,'','','','')"),
                 trace.left(trace.indexOf(QLatin1String("VALUES")) + 7) + QStringLiteral("(1,'Goods','G2','Item G2','each',1,'')"),
                 QStringLiteral("UPDATE Goods SET Quantity=Quantity-1 WHERE Code='G2'"),
                 QStringLiteral("UPDATE AutoProcContents SET Quantity=2 WHERE id=%1")
                     .arg(value(QStringLiteral("SELECT id FROM AutoProcContents WHERE Code='G2'")).toInt())})
            QVERIFY2(hold.exec(sql), qPrintable(hold.lastError().text()));
        // A blocked statement now gives up after one second instead of the much longer default, so
        // a rename that runs into the other station's locks shows up quickly as an error.
        QVERIFY(run(QStringLiteral("SET SESSION innodb_lock_wait_timeout=1")));

        PriceListStore::Item renamed;
        renamed.code = QStringLiteral("G1X");
        renamed.description = QStringLiteral("Item G1 Renamed");
        renamed.unit = QStringLiteral("each");
        // The braces hold the item's old identity: code, description, schedule and unit, the
        // values by which its lines are found. The store is called without the page because its
        // result tells how many tries were needed.
        const TxResult result = PriceListStore::change(QStringLiteral("Goods"),
            {QStringLiteral("G1"), QStringLiteral("Item G1"), QStringLiteral("0"), QStringLiteral("each")}, renamed,
            QStringLiteral("Modify Entry"));
        QVERIFY2(result.committed(), qPrintable(result.statement + QStringLiteral(": ") + result.error.text()));
        // Committing is not enough: a rename that was held up and repeated would report more than
        // one try.
        QCOMPARE(result.tries, 1);
        // Ends the other station's work before the counts; its extra G2 lines go with it.
        QVERIFY(other.rollback());
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("Code='G1X' AND Description='Item G1 Renamed'")), 20);
        QCOMPARE(count(QStringLiteral("StockTraceItem"), QStringLiteral("Code='G1X'")), 1);
        QCOMPARE(count(QStringLiteral("AutoProcContents"), QStringLiteral("Code='G1X'")), 1);
    }

    void codeHeldByAnotherRow()
    {
        ADMIN_START(db);
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("Dog Bowl")));
        auto w = window();
        QVERIFY(select(*w, QStringLiteral("G1")));
        w->code_tf->setText(QStringLiteral("G2"));
        script().answers = {QStringLiteral("&Yes"), QStringLiteral("&Yes")};
        w->modifyEntry();
        // The refusal names the product that holds the code, not the one being changed. It is the
        // last message, so nothing after it reports a success.
        QCOMPARE(messages().last(), QStringLiteral("Modify Entry|The product Dog Bowl is already allocated Code G2"));
        // Both rows are as before: G1 was not renamed, and G2 was neither overwritten nor doubled.
        QCOMPARE(count(QStringLiteral("Goods"), QStringLiteral("Code='G2'")), 1);
        QCOMPARE(count(QStringLiteral("Goods"), QStringLiteral("Code='G1'")), 1);
    }

    void deletion_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("traces");
        // The number is how many stock records the deletion has to leave: one for Goods, which
        // writes off its stock, and none for Proc, although its item is given a quantity as well.
        QTest::newRow("Goods") << "Goods" << 1;
        QTest::newRow("Proc") << "Proc" << 0;
    }
    void deletion()
    {
        ADMIN_START(db);
        QFETCH(QString, category);
        QFETCH(int, traces);
        QVERIFY(item(category, QStringLiteral("X1"), QStringLiteral("First"), "1"));
        // The middle row is the one deleted. Its quantity, schedule and unit differ from its
        // neighbours', so the stock line can only match if it was filled from this row.
        QVERIFY(item(category, QStringLiteral("X2"), QStringLiteral("Second"), "5", "0", "Y", 3, QStringLiteral("box")));
        QVERIFY(item(category, QStringLiteral("X3"), QStringLiteral("Third"), "1"));
        auto w = window();
        choose(*w, category);
        QVERIFY(select(*w, QStringLiteral("X2")));
        script().answers = {QStringLiteral("&Yes")};
        w->deleteEntry();
        QCOMPARE(messages().first(),
            QStringLiteral("Delete Entry|Confirm that you will delete the highlighted entry\nSecond, Code X2\nfrom the system?"));
        QCOMPARE(count(category, QStringLiteral("Code='X2'")), 0);
        QCOMPARE(count(QStringLiteral("StockTrace")), traces);
        QCOMPARE(count(QStringLiteral("StockTraceItem")), traces);
        if (traces) {
            // The record is marked as an adjustment made by Admin. The fixed day means that this
            // holds only while the program's date is 2024-06-12.
            QCOMPARE(count(QStringLiteral("StockTrace"), QStringLiteral("SP='Admin' AND Adjustment='Y' AND MyDate='2024-06-12'")), 1);
            // The table holds exactly one record by now, so no condition is needed. Its number is
            // what links the line checked next to it.
            const QVariant number = value(QStringLiteral("SELECT MyNumber FROM StockTrace"));
            // The line carries what was in stock when the item went: all 5 boxes, with the item's
            // description and schedule, since the item's own row can no longer be asked.
            QCOMPARE(count(QStringLiteral("StockTraceItem"),
                         QStringLiteral("TraceNumber=? AND Category='Goods' AND Quantity=5 AND UnitOfMeasure='box' AND "
                                        "Description='Second' AND Schedule=3"),
                         {number}),
                1);
        }
        // After a deletion the selection moves to the row that followed, so X3 and not the top of
        // the list.
        QCOMPARE(w->list->currentItem()->text(0), QStringLiteral("X3"));
    }

    // A statement that fails mid-way leaves everything as it was, and the error shows once.
    void failureChangesNothing()
    {
        ADMIN_START(db);
        QVERIFY(item(QStringLiteral("Vaccination"), QStringLiteral("V1"), QStringLiteral("Rabies")));
        QVERIFY(run(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,Category,Code,Description,UnitOfMeasure,Quantity,Price,Vet,"
                                   "Description_A,UnitOfMeasure_A,Batch) VALUES (1,'Vaccination','V1','Rabies','each',1,0,'','','','')")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Food"), "4"));
        auto w = window();
        choose(*w, QStringLiteral("Vaccination"));
        // Selected while the column still exists, since loading a vaccination also reads its
        // reminder days.
        QVERIFY(select(*w, QStringLiteral("V1")));
        // The last statement of a change (the DTR) cannot run any more.
        QVERIFY(run(QStringLiteral("ALTER TABLE Vaccination DROP COLUMN DaysToReminder")));
        w->code_tf->setText(QStringLiteral("V2"));
        script().answers = {QStringLiteral("&Yes"), QStringLiteral("&Yes")};
        w->modifyEntry();
        // The item and its invoice line both still have V1: whatever the change wrote before the
        // failing statement was rolled back.
        QCOMPARE(count(QStringLiteral("Vaccination"), QStringLiteral("Code='V1'")), 1);
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("Code='V1'")), 1);
        QCOMPARE(DialogSeam::history().last().icon, QMessageBox::Warning);

        // The last statement of a deletion (the stock row) runs after its record: take the
        // record's line table away.
        choose(*w, QStringLiteral("Goods"));
        QVERIFY(select(*w, QStringLiteral("G1")));
        QVERIFY(run(QStringLiteral("DROP TABLE StockTraceItem")));
        script().answers = {QStringLiteral("&Yes")};
        // Forgets the dialogs of the first half, so that the count at the end covers this deletion
        // alone.
        DialogSeam::clearHistory();
        w->deleteEntry();
        QCOMPARE(count(QStringLiteral("Goods"), QStringLiteral("Code='G1'")), 1);
        // The record's header went in before its line failed, so it has to be rolled back too, or
        // an adjustment without lines would stay behind.
        QCOMPARE(count(QStringLiteral("StockTrace")), 0);
        QCOMPARE(messages().size(), 2); // the question and one error
    }

    void remarks()
    {
        ADMIN_START(db);
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food")));
        auto w = window();
        QVERIFY(select(*w, QStringLiteral("G1")));
        QVERIFY(!w->remarksBlocked);
        // Question marks, both kinds of quotes, a backslash and a line break would each be altered
        // or misread if the text became part of the SQL; it has to come back character for
        // character.
        const QString text = QStringLiteral("DOSE ??DOSE (ML)??5?? twice\nSay \"it's\" \\ done");
        // Starts with a word that the editor cannot return for an item without remarks, so the
        // empty string found later proves that the dialog was opened and read.
        QString seen = QStringLiteral("none");
        // Runs in place of the user. The 1 returned is QDialog::Accepted, so the new text has to
        // be stored.
        script().dialog = [&](QDialog* d) {
            auto* editor = qobject_cast<NoteEd*>(d);
            seen = editor->getText();
            editor->setText(text);
            return 1;
        };
        w->pushButton30->click();
        QCOMPARE(seen, QString());
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Remarks FROM Goods WHERE Code='G1'"))), text);
        // The same editor closed with 0, QDialog::Rejected: it has to open with the stored text,
        // and what was typed into it is dropped.
        script().dialog = [&](QDialog* d) {
            seen = qobject_cast<NoteEd*>(d)->getText();
            qobject_cast<NoteEd*>(d)->setText(QStringLiteral("thrown away"));
            return 0;
        };
        w->noteEditor();
        QCOMPARE(seen, text);
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Remarks FROM Goods WHERE Code='G1'"))), text);
        // With the code edited away from the row the button ignores clicks.
        w->code_tf->setText(QStringLiteral("G9"));
        // The remarks belong to the loaded row. Once the code field names something else, they
        // could be stored under the wrong code, so the page blocks them.
        QVERIFY(w->remarksBlocked);
        script().dialog = [&](QDialog*) {
            seen = QStringLiteral("opened");
            return 0;
        };
        w->pushButton30->click();
        // The handler would have set "opened"; the old value shows that the click opened no
        // dialog.
        QCOMPARE(seen, text);
    }

    void searchByDescription()
    {
        ADMIN_START(db);
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("Dog Bowl")));
        auto w = window();
        // A lower-case part of a description, which equals neither item's text. Only Dog Bowl
        // contains it, so that item is loaded, and the message says that it is the closest match
        // and not an exact one.
        w->description_tf->setText(QStringLiteral("bowl"));
        w->seachDispense();
        QCOMPARE(w->code_tf->text(), QStringLiteral("G2"));
        QCOMPARE(messages().last(), QStringLiteral("Search By Description|The exact match of bowl was not found.\nThe closest match Dog "
                                                   "Bowl has been chosen"));
    }
};

CLINOVA_TEST_MAIN(TestPriceList)
#include "tst_pricelist.moc"
