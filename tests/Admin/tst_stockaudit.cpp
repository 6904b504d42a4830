// The price list's stock-level audit on each dialect: the detailed trace's figures and buttons,
// "Adjust", the quiet check on selection and the highlighting of a category's rows.
#include <QtTest>

#include "adminfixture.h"
#include "ovlistitem.h"
#include "stockaudit.h"

using namespace AdminFixture;

// Checks how the stock audit sets receipts against dispensed quantities, first through
// StockAudit::trace alone and then through the admin window. Each test stores its own goods with
// records(), and the window tests open a window only after that, so the list loads with the rows
// in place. select() then makes an item current, which runs the quiet check, and the scripted
// answer decides which button the trace box gets. Results are read back from the box, the stock
// field, the row marks and the Goods table.
class TestStockAudit : public QObject {
    Q_OBJECT

    // "G1": receipts of 4 and 6, an invoice of 3 posted to the journal, 1 on a pending invoice,
    // 2 on a voided invoice; "G2" with no records at all.
    static bool records(const QString& stored)
    {
        // Only the quantity is bound, since both receipts belong to G1. With 4 and 6 the received
        // total is 10.
        const QString receipt = QStringLiteral(
            "INSERT INTO StockTraceItem (TraceNumber,Category,Code,Quantity,Batch,UnitOfMeasure,Description) VALUES (1,'Goods','G1',?,'','','')");
        const QString invoice = QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,AccountNumber,PetNumber,Status) VALUES (?,'2024-06-01',1,1,?)");
        const QString line = QStringLiteral(
            "INSERT INTO InvoiceItem (InvoiceNumber,Category,Code,Quantity,Description,UnitOfMeasure,Price,Vet,Description_A,"
            "UnitOfMeasure_A,Batch) VALUES (?,'Goods','G1',?,'','',0,'','','','')");
        // The journal entry is what separates a posted invoice from a voided one here: invoices 10
        // and 12 both have status C, but 10 is journalled as "I" and 12 as "VI".
        const QString journal = QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber) VALUES (1,?,'2024-06-01',0,?)");
        // The && chain stops at the first insert that fails, so a true result means the whole set
        // is stored. Dispensed comes to 3 posted + 1 pending = 4, the 2 on the voided invoice
        // being left out, and 10 - 4 leaves 6 on hand. The stored argument is G1's own Quantity,
        // which a test sets to 6 to agree or 7 to differ.
        return item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food"), stored)
            && item(QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("Dog Bowl"), QStringLiteral("0"))
            && run(receipt, {4}) && run(receipt, {6}) && run(invoice, {10, "C"}) && run(line, {10, 3}) && run(journal, {"I", 10})
            && run(invoice, {11, "P"}) && run(line, {11, 1}) && run(invoice, {12, "C"}) && run(line, {12, 2})
            && run(journal, {"VI", 12});
    }

    static bool select(Admin& w, const QString& code)
    {
        for (int i = 0; i < w.list->topLevelItemCount(); ++i)
            if (w.list->topLevelItem(i)->text(0) == code) {
                // Making the row current is what fills the edit fields, so the code field is
                // compared afterwards to prove that the page followed the selection.
                w.list->setCurrentItem(w.list->topLevelItem(i));
                return w.code_tf->text() == code;
            }
        return false;
    }

private slots:
    // Rows added here are global test data, so QtTest runs every test function once per dialect,
    // and detailedTrace once per dialect for each of its own rows.
    void initTestCase_data() { addDialectRows(); }

    void figures()
    {
        ADMIN_START(db);
        QVERIFY(records(QStringLiteral("6")));
        StockAudit::Figures f;
        QSqlQuery failed;
        QVERIFY(StockAudit::trace(QStringLiteral("G1"), QStringLiteral("Goods"), &f, &failed));
        QCOMPARE(f.received, 10.0);
        QCOMPARE(f.dispensed, 4.0);
        bool ok = false;
        // The same records seen through the application object: 10 received - 4 dispensed = 6,
        // with ok telling a real result from a failed query.
        QCOMPARE(utils->getStockLevelFromTrace(QStringLiteral("G1"), QStringLiteral("Goods"), &ok), 6.0);
        QVERIFY(ok);
    }

    void detailedTrace_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("mismatch");
        // G1's records always give 6, so a stored 6 agrees and a stored 7 is one too many.
        QTest::newRow("agrees") << "6" << false;
        QTest::newRow("differs") << "7" << true;
    }
    void detailedTrace()
    {
        ADMIN_START(db);
        QFETCH(QString, stored);
        QFETCH(bool, mismatch);
        QVERIFY(records(stored));
        auto w = window();
        QVERIFY(select(*w, QStringLiteral("G1")));
        // The quiet check on selection coloured the stock field.
        QCOMPARE(w->quantity_tf->palette().color(QPalette::Base), mismatch ? QColor(255, 0, 0) : QColor(0, 0, 255));
        // The history is emptied so that first() below is the box raised by this click. The answer
        // has to be queued before the click, because the box is answered while click() is still
        // running.
        DialogSeam::clearHistory();
        script().answers = {mismatch ? QStringLiteral("Adjust") : QStringLiteral("Close")};
        w->pushButton29->click();
        const DialogSeam::Record shown = DialogSeam::history().first();
        QCOMPARE(shown.caption, QStringLiteral("Stock level Calculation"));
        QCOMPARE(shown.icon, mismatch ? QMessageBox::Warning : QMessageBox::Information);
        // "Adjust" is offered only when the stored level and the trace differ.
        QCOMPARE(shown.buttons, mismatch ? (QStringList{"Close", "Trace", "Adjust"}) : (QStringList{"Close", "Trace"}));
        const QString figures = QStringLiteral("G1 - Dog Food \nReceived: 10.00\nDispensed: 4.00\nOn Hand: 6.00");
        QCOMPARE(messages().first(),
            QStringLiteral("Stock level Calculation|") + (mismatch ? QStringLiteral("Stock Level Calculation Mismatch\n") : QString()) + figures);
        // Both rows end at 6: the agreeing one was 6 already and is closed unchanged, while the
        // differing one goes from 7 to 6 through "Adjust".
        QCOMPARE(value(QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G1'")).toDouble(), 6.0);
        if (mismatch) {
            // "Adjust" must bring the open page up to date as well as the table, turning the field
            // from red to blue without a new selection.
            QCOMPARE(w->quantity_tf->text(), QStringLiteral("6.00"));
            QCOMPARE(w->quantity_tf->palette().color(QPalette::Base), QColor(0, 0, 255));
            QVERIFY(!w->checkLevelTrace()); // a later quiet check agrees
        }
    }

    void noRecords()
    {
        ADMIN_START(db);
        QVERIFY(records(QStringLiteral("6")));
        auto w = window();
        // G2 has a stored level of 0 and nothing to add up, so the totals must come out as 0.00
        // and agree, which leaves "Adjust" off the box.
        QVERIFY(select(*w, QStringLiteral("G2")));
        script().answers = {QStringLiteral("Close")};
        w->stockLevelTrace();
        QCOMPARE(DialogSeam::history().last().buttons, (QStringList{"Close", "Trace"}));
        QVERIFY(messages().last().endsWith(QStringLiteral("Received: 0.00\nDispensed: 0.00\nOn Hand: 0.00")));
    }

    void highlight()
    {
        ADMIN_START(db);
        QVERIFY(records(QStringLiteral("7")));
        // G3 and G4 both hold 9 with no records behind them, a mismatch by figures alone. They
        // show that switched-off stock control suppresses the mark and that an inactive item gets
        // the inactive mark, not the mismatch one.
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("Off Control"), "9", "0", "Y", 0,
            QStringLiteral("each"), QStringLiteral("-1")));
        QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G4"), QStringLiteral("Old Stock"), "9", "0", "N"));
        auto w = window();
        w->checkBox9->setChecked(true); // reloads with the check
        QHash<QString, int> states;
        for (int i = 0; i < w->list->topLevelItemCount(); ++i)
            states.insert(w->list->topLevelItem(i)->text(0), static_cast<OvListItem*>(w->list->topLevelItem(i))->getAltVisual());
        // A mark of 2 is a mismatch: G1 is stored as 7 against a traced 6.
        QCOMPARE(states.value(QStringLiteral("G1")), 2);
        QCOMPARE(states.value(QStringLiteral("G2")), 0);
        QCOMPARE(states.value(QStringLiteral("G3")), 0); // stock control off
        QCOMPARE(states.value(QStringLiteral("G4")), 1); // inactive
        w->checkBox9->setChecked(false);
        // Unticking the box takes the marks off again, so the row is fetched afresh from the list
        // and must read 0.
        QCOMPARE(static_cast<OvListItem*>(w->list->topLevelItem(0))->getAltVisual(), 0);
    }
};

CLINOVA_TEST_MAIN(TestStockAudit)
#include "tst_stockaudit.moc"
