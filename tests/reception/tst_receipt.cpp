// The payment page in the reception window, on each dialect: the open items and interest rows,
// the tender split and the change, the stored receipt and its ledger row, the links of the
// items the payment covers, and a cancelled preview whose number the next payment takes.
#include "testsupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "accountguard.h"
#include "cashupqueries.h"
#include "dbtransaction.h"
#include "invariants.h"
#include "ledgervoid.h"
#include "money.h"
#include "ptypair.h"
#include "receipt.h"
#include "receiptgui.h"
#include "receptionfixture.h"
#include "recordmerge.h"
#include "serialport.h"

using namespace ReceptionFixture;

namespace {
// The window with the client shown, published for the page.
struct Desk {
    Reception window;
    Receipt* page;
    // The window is published before the search, so whatever the search loads already finds it
    // through receptionWindow. The account search fills the payment page as well, which is why the
    // tests read its balance and list directly after building a Desk.
    explicit Desk(int account)
    {
        receptionWindow = &window;
        window.accNo_tf->setText(QString::number(account));
        window.searchField(ClientSearch::Account);
        page = window.receiptPage;
    }
    // The destructor body runs before the member window is destroyed, so the global is cleared
    // first and does not point at a window that is being torn down.
    ~Desk() { receptionWindow = nullptr; }
};

// Amounts as texts with two decimals, so that they compare directly with the strings of the data
// rows. The first five come from the Receipt row; posted is the amount of its "R" row in the
// Journal.
struct Stored {
    QString cash, card, tendered, change, balance, posted;
};

// The newest receipt is the one with the highest number. On an empty table no row matches and the
// texts stay empty, which fails a comparison with an amount instead of passing as 0.00.
Stored lastReceipt()
{
    const int number = value(QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")).toInt();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT CashAmount,CardAmount,Tendered,ChangeDue,Balance FROM Receipt WHERE MyNumber=?"));
    q.addBindValue(number);
    Stored s;
    if (!q.exec() || !q.next())
        return s;
    // The order here must follow the column order of the SELECT above and the member order of
    // Stored, since the members are filled by position. The posted amount is read separately by
    // the receipt's number.
    s = {money(q.value(0)), money(q.value(1)), money(q.value(2)), money(q.value(3)), money(q.value(4)), QString()};
    s.posted = money(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='R' AND MyNumber=?"), {number}));
    return s;
}

// The pet's number is ten times the account, so account 20 gets pet 200. completedInvoice() counts
// on this rule for its own pet number, so call client() for the account first.
bool client(int account, const QString& surname)
{
    return owner(account, surname) && patient(account * 10, account, QStringLiteral("Rex"));
}

// A completed invoice of one consultation line (no stock), its ledger row "I" open.
bool completedInvoice(int number, int account, const QString& amount)
{
    // The three rows have to tell the same story: one number, one account and pet, and a line of
    // quantity 1 without discount or tax, so that its price equals the ledger amount. The tests
    // that end with Invariants::check build their invoice here, not with a bare journal() row.
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                              "VALUES (?,?,?,'C','2024-06-01',0,0,'Cash')"),
               {number, account, account * 10})
        && run(QStringLiteral(
                   "INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                   "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                   "VALUES (?,?,'2024-06-01','AB',1,'Consult','C1','each','each',?,0,'Consultation','','N','N','','')"),
               {number, account * 10, amount})
        && journal(account, QStringLiteral("I"), amount, QDate(2024, 6, 1), number);
}

// The preview of the next document: "F8 Print" pressed when print is set, then "Close" when the
// preview is still open.
void closeAfterPrint(bool print)
{
    // This replaces the responder that the fixture installed, so call it after RECEPTION_START and
    // before the click that opens the preview. The flag is captured by value because the responder
    // outlives this call.
    DialogSeam::setResponder([print](DialogSeam::Record& r) -> QVariant {
        auto* engine = qobject_cast<DocPrint*>(r.object);
        // Message boxes get an invalid answer, which takes their escape button. The kind "print"
        // falls through here as well, whereas the fixture's own responder answers it with false.
        if (r.kind != QLatin1String("dialog") || !engine)
            return QVariant();
        ++previews();
        // The presses are queued before exec(), because exec() blocks in its own event loop and
        // the timer can only fire inside it. Naming the engine as context drops the call if the
        // engine is gone by then.
        QTimer::singleShot(0, engine, [engine, print] {
            if (print)
                engine->pushButton1->click();
            if (engine->isVisible())
                engine->pushButton4->click();
        });
        return engine->exec();
    });
}

// Looks for a part of the text in every recorded dialog, whatever their order or number. The
// history reaches back to its last clearing, so a test clears it just before the click it wants to
// judge.
bool shown(const QString& text)
{
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.text.contains(text))
            return true;
    return false;
}

// A second station: its own connection to the test's database.
struct OtherStation {
    QSqlDatabase db;
    explicit OtherStation(const TestDb& test)
    {
        // The connection name is fixed, so let only one OtherStation live at a time: cloning under
        // a name in use would replace the first connection.
        db = QSqlDatabase::cloneDatabase(test.database(), QStringLiteral("other_desk"));
        db.open();
        // SQLite locks the whole database for a write. With the timeout this connection waits up
        // to five seconds for the lock instead of failing at once while the window's connection
        // holds it.
        if (test.dialect() == TestDb::SQLite)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout=5000"));
    }
    ~OtherStation()
    {
        // The order matters to Qt: removeDatabase() expects that no QSqlDatabase object still
        // refers to the connection, so the member is closed and then overwritten with an empty one
        // before the name is removed.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other_desk"));
    }
};
// Smith (account 20) with one open invoice of 100.00.
bool owesHundred()
{
    // Only a ledger row, without an invoice document behind it. Its number comes from the
    // fixture's running counter, so tests that need to name the invoice insert their own row with
    // a given number.
    return client(20, QStringLiteral("Smith")) && journal(20, QStringLiteral("I"), QStringLiteral("100.00"));
}
} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and data row, even when a failed QVERIFY has left
    // the test early. The test's locals are gone by then, so the ports are deleted after the
    // window, which still writes to the pole while it is destroyed.
    void cleanup() { release(); }
    void tenders_data();
    void tenders();
    void amountFieldsJudgeTheWholeText_data();
    void amountFieldsJudgeTheWholeText();
    void openItemsAndInterest();
    void openItemsSortedAndSelected();
    void linksOnlyWhatIsCoveredInOrder_data() { addDialectRows(); }
    void linksOnlyWhatIsCoveredInOrder();
    void cancelledPreviewHoldsTheNumber_data() { addDialectRows(); }
    void cancelledPreviewHoldsTheNumber();
    void heldNumberTakenMeanwhile();
    void failedPrintKeepsThePayment_data();
    void failedPrintKeepsThePayment();
    void paidAtAnotherDesk_data() { addDialectRows(); }
    void paidAtAnotherDesk();
    void voidedInvoiceLeavesCredit_data() { addDialectRows(); }
    void voidedInvoiceLeavesCredit();
    void heldByARunningCashUp_data() { addDialectRows(); }
    void heldByARunningCashUp();
    void paymentAfterAMergeElsewhere_data() { addDialectRows(); }
    void paymentAfterAMergeElsewhere();
    void amountsFromTheRowsRead();
    void noClient();
    void poleAndDrawerOnSerialLines();
    void fastCashFromShippedNotes_data();
    void fastCashFromShippedNotes();
};

void TestReceipt::tenders_data()
{
    // The two typed texts and the credit flag are the input; the remaining columns are what the
    // page shows or the tables hold afterwards, written with two decimals as money() formats them.
    // The client owes 100.00 in every row.
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("cashTyped");
    QTest::addColumn<QString>("cardTyped");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("posted");
    for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
        const QByteArray n = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
        // The change leaves the cash: 120.00 typed less 20.00 change stores 100.00 cash, while
        // Tendered keeps the 120.00. The ledger credits the 100.00 that stayed.
        QTest::newRow(n + " cash over") << d << "120.00" << "" << false << "100.00" << "0.00" << "120.00" << "20.00"
                                        << "0.00" << "-100.00";
        // With the credit box ticked no change is given. All 120.00 is stored and posted, and the
        // 20.00 too much shows as a balance of -20.00.
        QTest::newRow(n + " credit") << d << "120.00" << "" << true << "120.00" << "0.00" << "120.00" << "0.00"
                                     << "-20.00" << "-120.00";
        // Change on a card payment is still paid out of the drawer, so the cash amount goes
        // negative: 120.00 card and -20.00 cash make the 100.00 that is posted.
        QTest::newRow(n + " card over") << d << "" << "120.00" << false << "-20.00" << "120.00" << "120.00" << "20.00"
                                        << "0.00" << "-100.00";
        // Less than is owed: 100.00 less 40.00 leaves a balance of 60.00, there is no change, and
        // only the 40.00 is posted.
        QTest::newRow(n + " part") << d << "40.00" << "" << false << "40.00" << "0.00" << "40.00" << "0.00" << "60.00"
                                   << "-40.00";
    }
}

// The six amount fields take only amounts, however the text comes about: typed with the cursor
// at the start, pasted, or left by a deletion.
void TestReceipt::amountFieldsJudgeTheWholeText_data()
{
    // The texts are the object names of the line edits; the test finds each field by name, so
    // renaming a widget breaks its row here.
    QTest::addColumn<QString>("field");
    for (const char* field : {"CashAmountEdit", "CardAmountEdit", "ChequeAmountEdit", "DiscountAmountEdit", "EFTAmountEdit",
                              "BadDebtAmountEdit"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

void TestReceipt::amountFieldsJudgeTheWholeText()
{
    QFETCH(QString, field);
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(owesHundred());
    Desk desk(20);
    Receipt& page = *desk.page;
    auto* edit = page.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // Everything is selected first, so the pasted text replaces the content and is judged alone. A
    // refused paste leaves the former text standing, which is what the comparisons below look for.
    auto paste = [edit](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    };
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("25"));
    QTest::keyClick(edit, Qt::Key_Home);
    // Typed at the start, the minus would turn 25 into -25. The character is refused and the 25
    // stays.
    QTest::keyClicks(edit, QStringLiteral("-"));
    QCOMPARE(edit->text(), QStringLiteral("25"));
    paste(QStringLiteral("1-5"));
    QCOMPARE(edit->text(), QStringLiteral("25"));
    // Three decimals are refused as a whole, not cut to 12.34; the field still holds the 25 from
    // before. The next paste, with two decimals, is taken.
    paste(QStringLiteral("12.345"));
    QCOMPARE(edit->text(), QStringLiteral("25"));
    paste(QStringLiteral("12.34"));
    QCOMPARE(edit->text(), QStringLiteral("12.34"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("12.34"));

    // A comma where the locale groups thousands: no receipt, the field kept for correction.
    utils->setLocale(QStringLiteral("en_US"));
    edit->clear();
    // The field lets this text through while it is typed, so the refusal has to come from the
    // Process button.
    QTest::keyClicks(edit, QStringLiteral("60,5"));
    QCOMPARE(edit->text(), QStringLiteral("60,5"));
    // Cleared so that the count of one below covers only the box that this click raises.
    DialogSeam::clearHistory();
    page.ProcessButton->click();
    QCOMPARE(DialogSeam::history().size(), 1);
    QCOMPARE(DialogSeam::last().text, QStringLiteral("The amount \"60,5\" cannot be read as a number.\nType it with \".\" for "
                                                     "the decimals, as in 1,234.50; nothing was stored."));
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
    QCOMPARE(edit->text(), QStringLiteral("60,5"));
    // The whole amount is left selected, so the next key typed replaces it.
    QCOMPARE(edit->selectedText(), QStringLiteral("60,5"));
}

void TestReceipt::tenders()
{
    QFETCH(int, dialect);
    QFETCH(QString, cashTyped);
    QFETCH(QString, cardTyped);
    QFETCH(bool, credit);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(owesHundred());
    Desk desk(20);
    Receipt& page = *desk.page;
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("100.00"));
    QCOMPARE(column(page.PayListView, 1), QStringList{QStringLiteral("100.00")});
    // Ticked before the amounts are set, so the page works out change and balance in credit mode
    // from the first amount on.
    if (credit)
        page.checkBox1->click();
    // Setting the text is enough to make the page recalculate: change and balance are read right
    // after, with no focus change or key press in between.
    page.CashAmountEdit->setText(cashTyped);
    page.CardAmountEdit->setText(cardTyped);
    QFETCH(QString, change);
    QFETCH(QString, balance);
    QCOMPARE(page.ChangeEdit->text(), change);
    QCOMPARE(page.OutBalEdit->text(), balance);
    // The change field is hidden exactly when the surplus stays as credit. isHidden() reads the
    // widget's own flag, so the check does not depend on the window being on the screen.
    QCOMPARE(page.ChangeEdit->isHidden(), credit);
    // Drops what the port has recorded so far, so that bytes found after the click come from this
    // payment.
    drawer()->bytes.clear();
    page.ProcessButton->click();
    // The click returns only after the nested event loop of the preview has ended, so the count
    // and the stored rows can be read at once without waiting.
    QCOMPARE(previews(), 1);
    const Stored s = lastReceipt();
    QTEST(s.cash, "cash");
    QTEST(s.card, "card");
    QTEST(s.tendered, "tendered");
    QCOMPARE(s.change, change);
    QCOMPARE(s.balance, balance);
    QTEST(s.posted, "posted");
    QVERIFY(!drawer()->bytes.isEmpty()); // the drawer opened
    // The ledger and the receipt agree: the six amounts add up to what the "R" row credits.
    const double six = value(QStringLiteral("SELECT CashAmount+ChequeAmount+CardAmount+EFTAmount+DiscountAmount+BadDebtAmount "
                                            "FROM Receipt")).toDouble();
    QCOMPARE(Money::sqlAmount(-six), s.posted);
}

void TestReceipt::openItemsAndInterest()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(client(20, QStringLiteral("Smith")));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("100.00"), QDate(2024, 5, 1), 7));
    // Interest rows carry the number 0. journal() draws a number of its own only for a negative
    // argument, so the 0 is stored as given.
    QVERIFY(journal(20, QStringLiteral("IA"), QStringLiteral("12.50"), QDate(2024, 5, 31), 0));
    // CrossRef 99 marks the row as settled, but no "R" row pays for it. The open list therefore
    // leaves it out while the balance still counts its 30.00.
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("30.00"), QDate(2024, 4, 1), 5, 99)); // paid already
    QVERIFY(client(21, QStringLiteral("Other")));
    // The same code and the same number 0 as the interest row of client 20, so a link made without
    // regard to the account would show up on this row.
    QVERIFY(journal(21, QStringLiteral("IA"), QStringLiteral("3.00"), QDate(2024, 5, 31), 0));
    Desk desk(20);
    Receipt& page = *desk.page;
    // An interest row is listed by its code, as its number 0 would tell the cashier nothing.
    QCOMPARE(column(page.PayListView, 0), (QStringList{QStringLiteral("7"), QStringLiteral("IA")}));
    QCOMPARE(column(page.PayListView, 1), (QStringList{QStringLiteral("100.00"), QStringLiteral("12.50")}));
    // The balance (142.50 with the paid invoice) exceeds the selection: the selection is due.
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("112.50"));
    QCOMPARE(page.OutBalEdit->text(), QStringLiteral("112.50"));
    // Only the interest row selected.
    page.PayListView->topLevelItem(0)->setSelected(false);
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("12.50"));
    page.CashAmountEdit->setText(QStringLiteral("12.50"));
    page.ProcessButton->click();
    const int receipt = value(QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")).toInt();
    // Paying the 12.50 with only the interest row selected links that row alone. The invoice 7
    // stays open though it is older, and so does the interest of client 21.
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE AccountNumber=20 AND Description='IA'")).toInt(), receipt);
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE AccountNumber=20 AND MyNumber=7")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE AccountNumber=21")).toInt(), 0);
}

void TestReceipt::openItemsSortedAndSelected()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(client(20, QStringLiteral("Smith")));
    // Inserted out of order and with one, two and three digits: sorted as text they would come out
    // as 10, 100, 11, 9, so the expected list proves a sort by number. The interest row follows
    // last although its number is 0.
    for (int number : {10, 9, 100, 11})
        QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("1.00"), QDate(2024, 5, 1), number));
    QVERIFY(journal(20, QStringLiteral("IA"), QStringLiteral("2.00"), QDate(2024, 5, 1), 0));
    Desk desk(20);
    Receipt& page = *desk.page;
    QCOMPARE(column(page.PayListView, 0), (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                                                       QStringLiteral("100"), QStringLiteral("IA")}));
    // Loading selects every open item, so the amount due starts as the sum of the list: four times
    // 1.00 and 2.00 make 6.00.
    QCOMPARE(page.PayListView->selectedItems().size(), 5);
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("6.00"));
    // Deselecting every item: nothing is due.
    page.PayListView->clearSelection();
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(page.OutBalEdit->text(), QStringLiteral("0.00"));
}

void TestReceipt::linksOnlyWhatIsCoveredInOrder()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith")));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("100.00"), QDate(2024, 5, 1), 3));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("80.00"), QDate(2024, 5, 2), 4));
    // Another client's open row of the same number is not touched.
    QVERIFY(client(21, QStringLiteral("Other")));
    QVERIFY(journal(21, QStringLiteral("IA"), QStringLiteral("5.00"), QDate(2024, 5, 2), 3));
    Desk desk(20);
    Receipt& page = *desk.page;
    QCOMPARE(column(page.PayListView, 0), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    // 150.00 covers invoice 3 with its 100.00 and leaves 50.00, too little for the 80.00 of
    // invoice 4. Invoice 4 therefore gets no link, although the full 150.00 is credited to the
    // account.
    page.CashAmountEdit->setText(QStringLiteral("150.00"));
    page.ProcessButton->click();
    const int receipt = value(QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")).toInt();
    QVERIFY(receipt > 0);
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE AccountNumber=20 AND MyNumber=3")).toInt(), receipt);
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE AccountNumber=20 AND MyNumber=4")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE AccountNumber=21")).toInt(), 0);
    // The reload lists the 80.00 invoice again, 30.00 owed.
    QCOMPARE(column(page.PayListView, 0), QStringList{QStringLiteral("4")});
    // Here the balance, 180.00 less 150.00, is smaller than the selected 80.00, so the balance is
    // what is due. In openItemsAndInterest the selection was the smaller of the two and was shown
    // instead.
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("30.00"));
}

void TestReceipt::cancelledPreviewHoldsTheNumber()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(owesHundred());
    Desk desk(20);
    Receipt& page = *desk.page;
    page.CashAmountEdit->setText(QStringLiteral("100.00"));
    // The responder reads this switch when the preview opens, so it has to be set before the
    // click.
    processPreview() = false;
    drawer()->bytes.clear();
    page.ProcessButton->click();
    QCOMPARE(previews(), 1);
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
    QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='R'")), 0);
    QVERIFY(drawer()->bytes.isEmpty());
    // The page keeps the number of the cancelled receipt in this member; -1 means that none is
    // held.
    const int held = page.pendingReceiptNumber;
    QVERIFY(held > 0);
    // The page says so: nothing is on the books.
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova - Receipt"));
    QVERIFY2(DialogSeam::last().text.contains(QLatin1String("so the payment was not taken")),
             qPrintable(DialogSeam::last().text));

    processPreview() = true;
    page.CashAmountEdit->setText(QStringLiteral("100.00"));
    page.ProcessButton->click();
    // The second payment uses the held number, so the cancelled attempt leaves no gap in the
    // receipt numbers, and the member goes back to -1.
    QCOMPARE(value(QStringLiteral("SELECT MyNumber FROM Receipt")).toInt(), held);
    QCOMPARE(page.pendingReceiptNumber, -1);
    QCOMPARE(money(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='R' AND MyNumber=?"), {held})),
             QStringLiteral("-100.00"));
    QVERIFY(!drawer()->bytes.isEmpty());
    // Settled: the window is ready for the next customer.
    QVERIFY(!desk.window.clientLoaded);
}

void TestReceipt::heldNumberTakenMeanwhile()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(owesHundred());
    Desk desk(20);
    Receipt& page = *desk.page;
    page.CashAmountEdit->setText(QStringLiteral("100.00"));
    processPreview() = false;
    page.ProcessButton->click();
    const int held = page.pendingReceiptNumber;
    QVERIFY(held > 0);
    // Another station's receipt took the number meanwhile (SQLite hands a freed number out again).
    QVERIFY(run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,CashAmount,PayRef,Cashier) VALUES (?,'2024-06-10',1,5,'','')"),
                {held}));
    processPreview() = true;
    page.CashAmountEdit->setText(QStringLiteral("100.00"));
    page.ProcessButton->click();
    QCOMPARE(count(QStringLiteral("Receipt")), 2);
    // Found by account, because the new number is not known beforehand. It only has to differ from
    // the held one, which now belongs to the receipt of account 1.
    const int mine = value(QStringLiteral("SELECT MyNumber FROM Receipt WHERE AccountNumber=20")).toInt();
    QVERIFY(mine != held && mine > 0);
    // The other station's receipt still holds its own 5.00, so the payment here did not overwrite
    // it.
    QCOMPARE(money(value(QStringLiteral("SELECT CashAmount FROM Receipt WHERE MyNumber=?"), {held})), QStringLiteral("5.00"));
}

void TestReceipt::failedPrintKeepsThePayment_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("mode");    // "page" or "slip"
    QTest::addColumn<bool>("unattended"); // printed as the document is read, not by "F8 Print"
    QTest::addColumn<QString>("error");
    for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
        const QByteArray n = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
        QTest::newRow(n + " page, F8") << d << "page" << false << "Error starting printout";
        QTest::newRow(n + " slip, F8") << d << "slip" << false << "Error opening printer /nonexistent/lp0";
        QTest::newRow(n + " slip, unattended") << d << "slip" << true << "Error opening printer /nonexistent/lp0";
    }
}

// No working printer: a page printer that cannot start, or a slip printer whose device is not
// there. The print fails, the preview stays open and is closed. The payment was taken (the
// cash is in the drawer): it stays on the books, and the receptionist is told how to print the
// receipt again.
void TestReceipt::failedPrintKeepsThePayment()
{
    QFETCH(int, dialect);
    QFETCH(QString, mode);
    QFETCH(bool, unattended);
    QFETCH(QString, error);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (mode == QLatin1String("slip")) {
        // Both branches change the printer setup after RECEPTION_START, and before the Desk is
        // built and the receipt is printed.
        settings->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        settings->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("/nonexistent/lp0"));
    } else {
        utils->docPrint->receiptPrinter->setOutputFormat(QPrinter::PdfFormat);
        // The folder "missing" is not created inside the temporary folder, so the PDF file cannot
        // be opened and the printout fails at its start.
        utils->docPrint->receiptPrinter->setOutputFileName(folder.filePath(QStringLiteral("missing/receipt.pdf")));
    }
    // RECEPTION_START has set the preview to "ON"; this overrides it, and the document prints
    // without a key press. The preview count is still 1 below, because the failed print leaves the
    // preview open to be closed.
    if (unattended)
        settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("OFF"));
    QVERIFY(client(20, QStringLiteral("Smith")) && completedInvoice(41, 20, QStringLiteral("100.00")));
    Desk desk(20);
    Receipt& page = *desk.page;
    page.CashAmountEdit->setText(QStringLiteral("100.00"));
    // In the unattended row the print has already been tried, so the responder only closes the
    // preview; in the others it presses "F8 Print" first.
    closeAfterPrint(!unattended);
    DialogSeam::clearHistory();
    page.ProcessButton->click();
    QCOMPARE(previews(), 1);
    QVERIFY2(shown(error), qPrintable(error));
    const int number = value(QStringLiteral("SELECT MyNumber FROM Receipt")).toInt();
    QVERIFY(number > 0);
    QCOMPARE(count(QStringLiteral("Receipt")), 1);
    QCOMPARE(money(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='R' AND MyNumber=?"), {number})),
             QStringLiteral("-100.00"));
    QCOMPARE(money(utils->getBalBF(20, true)), QStringLiteral("0.00"));
    QVERIFY(shown(QStringLiteral("Receipt # %1 was not printed, but the payment is taken and stays on the account.\n"
                                 "To print the receipt, select it on the Documents page and press \"View Receipt\".")
                      .arg(number)));
    QVERIFY(!shown(QStringLiteral("so the payment was not taken")));
    // The number belongs to a stored receipt now, so it must not be held for the next payment.
    QCOMPARE(page.pendingReceiptNumber, -1);
    const QStringList violations = Invariants::check(db.database());
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
}

// Two desks show client 20 owing 815.00. The other desk (its own connection) takes the whole
// amount first; this one then takes it too: refused with the message, nothing stored, and the
// page shows the account as it stands now (settled).
void TestReceipt::paidAtAnotherDesk()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith")));
    QVERIFY(completedInvoice(41, 20, QStringLiteral("815.00")));
    Desk desk(20);
    Receipt& page = *desk.page;
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("815.00"));
    QCOMPARE(column(page.PayListView, 0), QStringList{QStringLiteral("41")});
    {
        // The block ends the other station's connection before this desk takes its payment, so
        // what follows rests on the stored rows alone and not on an open connection.
        OtherStation other(db);
        ReceiptStore::Request r;
        r.account = 20;
        r.today = QStringLiteral("2024-06-10");
        // Cash and tendered are equal, so this payment has no change. The link names the open row
        // by code, number and amount, as this desk's page lists it.
        r.cash = r.tendered = 815.00;
        r.cashier = QStringLiteral("Sue");
        r.links << ReceiptStore::OpenRow{QStringLiteral("I"), 41, 815.00, true};
        QVERIFY(ReceiptStore::store(r, other.db).committed());
    }
    page.CashAmountEdit->setText(QStringLiteral("815.00"));
    DialogSeam::clearHistory();
    page.ProcessButton->click();
    // No preview was opened: the refusal comes before the receipt is shown. The one receipt
    // counted below is the other desk's.
    QCOMPARE(previews(), 0);
    QCOMPARE(DialogSeam::last().text, ReceiptStore::paidElsewhereText());
    QCOMPARE(count(QStringLiteral("Receipt")), 1);
    QCOMPARE(money(utils->getBalBF(20, true)), QStringLiteral("0.00"));
    // Shown anew: nothing open, nothing owed.
    QCOMPARE(page.PayListView->topLevelItemCount(), 0);
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("0.00"));
    const QStringList violations = Invariants::check(db.database());
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
}

// An invoice of 122.50 paid in full, then voided: the payment becomes credit on the account.
// The voided invoice names no receipt, the statement shows the receipt as a credit with the
// account in credit, and the payment page offers the credit back as a refund.
void TestReceipt::voidedInvoiceLeavesCredit()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith")));
    QVERIFY(completedInvoice(41, 20, QStringLiteral("122.50")));
    Desk desk(20);
    Receipt& page = *desk.page;
    page.CashAmountEdit->setText(QStringLiteral("122.50"));
    page.ProcessButton->click();
    const int receipt = value(QStringLiteral("SELECT MyNumber FROM Receipt")).toInt();
    QVERIFY(receipt > 0);
    // Proves that the payment was linked in the first place; without this the 0 found after the
    // void would say nothing.
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=41 AND Description='I'")).toInt(),
             receipt);

    QVERIFY(LedgerVoid::voidWithStock(LedgerVoid::InvoiceDocument, 41).committed());
    // Voiding changes the row's code from "I" to "VI", so the row has to be looked up under the
    // new code.
    QCOMPARE(value(QStringLiteral("SELECT CrossRef FROM Journal WHERE MyNumber=41 AND Description='VI'")).toInt(), 0);
    const QStringList violations = Invariants::check(db.database());
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

    // Pet 200 is the one client() made for account 20. The payment cleared the window, so the
    // client is set again here for the statement.
    utils->setDetails(20, 200);
    const QString statement = utils->buildStatement(false, false);
    QVERIFY(statement.contains(QStringLiteral("description=\"Receipt #%1\"").arg(receipt)));
    QVERIFY(statement.contains(QLatin1String("credit=\"122.50\"")));
    QVERIFY(!statement.contains(QLatin1String("Invoice #41")));
    QVERIFY(statement.contains(QLatin1String("total=\"-122.50\"")));

    // Loaded directly, as the settled payment has cleared the window. No open item is left, so the
    // balance of -122.50 is due, and the page itself puts the negative amount into the cash field
    // as the refund.
    page.loadInvoices(20);
    QCOMPARE(page.PayListView->topLevelItemCount(), 0);
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("-122.50"));
    QCOMPARE(page.CashAmountEdit->text(), QStringLiteral("-122.50"));
}

// While the receipt's preview is open, the daily cash-up starts at another station (its own
// connection) and holds the day's receipts. The preview is then closed without printing: the
// withdrawal is refused with a message and the payment stays, as the cash-up counts it.
void TestReceipt::heldByARunningCashUp()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith")) && completedInvoice(41, 20, QStringLiteral("100.00")));
    Desk desk(20);
    Receipt& page = *desk.page;
    page.CashAmountEdit->setText(QStringLiteral("100.00"));
    OtherStation other(db);
    bool held = false;
    // The cash-up runs after the preview is asked for and before it is shown. By then the receipt
    // must be committed, or the other connection would find nothing to hold. The locals captured
    // by reference stay alive through the click below.
    DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
        auto* engine = qobject_cast<DocPrint*>(r.object);
        if (r.kind != QLatin1String("dialog") || !engine)
            return QVariant();
        ++previews();
        held = Db::transact([](DbWork& w) { return CashUpQueries::holdReceipts(w, QDate(2024, 6, 10)); }, other.db)
                   .committed();
        QTimer::singleShot(0, engine, [engine] { engine->pushButton4->click(); });
        return engine->exec();
    });
    DialogSeam::clearHistory();
    page.ProcessButton->click();
    QCOMPARE(previews(), 1);
    // Checked apart from the messages: if the other station's transaction had not committed, the
    // rest of the test would judge an ordinary cancelled preview.
    QVERIFY(held);
    const int number = value(QStringLiteral("SELECT MyNumber FROM Receipt")).toInt();
    QVERIFY(number > 0);
    QVERIFY(shown(QStringLiteral("Receipt # %1 was taken into a cash-up or voided while it was shown, so it stays.")
                      .arg(number)));
    QVERIFY(!shown(QStringLiteral("so the payment was not taken")));
    QCOMPARE(money(value(QStringLiteral("SELECT Amount FROM Journal WHERE Description='R' AND MyNumber=?"), {number})),
             QStringLiteral("-100.00"));
    // The row still carries the status that the cash-up gave it, so the refused withdrawal changed
    // nothing. Blanks that pad the column are trimmed before the comparison.
    QCOMPARE(value(QStringLiteral("SELECT Status FROM Journal WHERE Description='R' AND MyNumber=?"), {number})
                 .toString()
                 .trimmed(),
             CashUpQueries::heldStatus());
    QCOMPARE(page.pendingReceiptNumber, -1);
    const QStringList violations = Invariants::check(db.database());
    QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
}

// The page shows client 20 owing 100.00; another station (its own connection) merges 20 into
// 21; the cashier takes 100.00 cash: refused with the message to load the client again; no
// receipt, no posting for the removed account, and client 21 still owes the 100.00.
void TestReceipt::paymentAfterAMergeElsewhere()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(owesHundred());
    QVERIFY(client(21, QStringLiteral("Smith")));
    Desk desk(20);
    Receipt& page = *desk.page;
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("100.00"));
    {
        // The handle lives in this block so that it is gone when removeDatabase() is called below;
        // Qt expects no object to refer to the connection then.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db.database(), QStringLiteral("other_station"));
        QVERIFY(other.open());
        QVERIFY(Db::transact([](DbWork& w) { return RecordMerge::mergeClients(w, 20, 21); }, other).committed());
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other_station"));
    DialogSeam::clearHistory();
    page.CashAmountEdit->setText(QStringLiteral("100.00"));
    page.ProcessButton->click();
    QCOMPARE(DialogSeam::last().text, AccountGuard::goneText());
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
    // The merge moved the open invoice to account 21, so any row left under 20 would be a posting
    // of the refused payment.
    QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=20")), 0);
    QCOMPARE(money(utils->getBalBF(21, true)), QStringLiteral("100.00"));
    // What was typed stays on the page.
    QCOMPARE(page.CashAmountEdit->text(), QStringLiteral("100.00"));
}

// The list shows the open rows; the amounts due and linked are those of the rows the page read,
// whatever the list's texts say (they are for the eye: a column may show a currency sign).
void TestReceipt::amountsFromTheRowsRead()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(client(20, QStringLiteral("Smith")));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("100.00"), QDate(2024, 5, 1), 3));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("80.00"), QDate(2024, 5, 2), 4));
    Desk desk(20);
    Receipt& page = *desk.page;
    QCOMPARE(column(page.PayListView, 1), (QStringList{QStringLiteral("100.00"), QStringLiteral("80.00")}));
    QTreeWidgetItem* eighty = page.PayListView->topLevelItem(1);
    for (int i = 0; i < page.PayListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = page.PayListView->topLevelItem(i);
        // A text such as "R 100.00" no longer reads as a number, so a page that took its sums from
        // the list would lose these amounts.
        item->setText(1, QStringLiteral("R ") + item->text(1));
    }
    eighty->setSelected(false);
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("100.00"));
    eighty->setSelected(true);
    QCOMPARE(page.CurBalEdit->text(), QStringLiteral("180.00"));
    page.CashAmountEdit->setText(QStringLiteral("180.00"));
    page.ProcessButton->click();
    const int receipt = value(QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")).toInt();
    QVERIFY(receipt > 0);
    // The full 180.00 covers both rows, so both carry the receipt's number: the links, too, used
    // the amounts read from the database.
    QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("Description='I' AND CrossRef=?"), {receipt}), 2);
    QCOMPARE(money(utils->getBalBF(20, true)), QStringLiteral("0.00"));
}

void TestReceipt::noClient()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    Reception window;
    receptionWindow = &window;
    // An amount is entered so that the missing client is what stands in the way of the payment,
    // not an empty field.
    window.receiptPage->CashAmountEdit->setText(QStringLiteral("10.00"));
    window.receiptPage->ProcessButton->click();
    // No Desk clears the pointer here. It is reset before the comparisons, since a failing one
    // returns at once and would leave the global pointing at a destroyed window.
    receptionWindow = nullptr;
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova - Receipt"));
    QCOMPARE(DialogSeam::last().icon, QMessageBox::Critical);
    QCOMPARE(count(QStringLiteral("Receipt")), 0);
}

void TestReceipt::poleAndDrawerOnSerialLines()
{
    PtyPair poleLine;
    PtyPair drawerLine;
    QString why;
    if (!poleLine.start(&why) || !drawerLine.start(&why))
        QFAIL(qPrintable(why));
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    // The recording ports are deleted before their pointers are replaced; release() later deletes
    // the new ones through the same pointers. Do not call pole() or drawer() in this test, as they
    // cast to the recording type.
    delete utils->polePort;
    delete utils->drawerPort;
    utils->polePort = SerialPort::create(poleLine.writeEnd(), "9600", false);
    utils->drawerPort = SerialPort::create(drawerLine.writeEnd(), "9600", false);
    QVERIFY(owesHundred());
    {
        Desk desk(20);
        QVERIFY(poleLine.drain(300).contains("Welcome"));
        // Opening the window and loading a client must not open the drawer; only the payment below
        // may send anything on its line.
        QVERIFY(drawerLine.drain(100).isEmpty());
        desk.page->CashAmountEdit->setText(QStringLiteral("100.00"));
        desk.page->ProcessButton->click();
        // The drawer is opened by six carriage returns.
        QCOMPARE(drawerLine.read(6), QByteArray(6, '\r'));
        // Settled: the next customer is asked for.
        const QByteArray shown = poleLine.drain(300);
        QVERIFY(shown.contains("Next Customer"));
    }
    // Read after the block has destroyed the window, because closing it is what writes this text
    // to the pole.
    QVERIFY(poleLine.drain(300).contains("Till Closed"));
}

void TestReceipt::fastCashFromShippedNotes_data()
{
    // Stored keys of note 1 and note 3 (an invalid value: the key is absent), the notes shown,
    // and the cash after note 3 is pressed twice and note 1 once.
    QTest::addColumn<QVariant>("logo1");
    QTest::addColumn<QVariant>("value3");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("cash");
    // One character per button from 1 to 6, "1" for shown and "." for hidden. The cash is twice
    // note 3 plus note 1: 2 x 50 + 10 = 110.00.
    QTest::newRow("fresh install") << QVariant() << QVariant() << "11111." << "110.00";
    QTest::newRow("after preferences OK") << QVariant() << QVariant(50.0) << "11111." << "110.00";
    // The stored value replaces the one of the shipped note, decimals included: 2 x 45.50 + 10 =
    // 101.00.
    QTest::newRow("value changed") << QVariant() << QVariant(45.5) << "11111." << "101.00";
    // Note 1 is hidden and not pressed, so only note 3 counts: 2 x 50 = 100.00.
    QTest::newRow("note 1 removed") << QVariant(QString()) << QVariant(50.0) << ".1111." << "100.00";
    QTest::newRow("own picture") << QVariant(QStringLiteral("own")) << QVariant() << "11111." << "110.00";
}

// The build folder as the install folder: its share/BankNotes holds the pictures the build drew.
void TestReceipt::fastCashFromShippedNotes()
{
    QFETCH(QVariant, logo1);
    QFETCH(QVariant, value3);
    QFETCH(QString, shown);
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QTemporaryDir own;
    QVERIFY(own.isValid());
    // Replaces the source tree that RECEPTION_START has set as the install folder. This and the
    // note keys are written before the Desk builds the window.
    settings->setValue(QStringLiteral("/Global/InstallDir"), QStringLiteral(CLINOVA_BINARY_DIR));
    if (logo1.isValid()) {
        QString path = logo1.toString();
        if (path == QLatin1String("own")) {
            // The word "own" in the data row is only a marker. The picture is drawn here with
            // other proportions than the button, 300 by 100, to see that the button keeps its
            // size.
            path = own.filePath(QStringLiteral("ten.png"));
            QImage picture(300, 100, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QVERIFY(picture.save(path, "PNG"));
        }
        settings->setValue(QStringLiteral("/Global/BankNote1Logo"), path);
    }
    if (value3.isValid())
        settings->setValue(QStringLiteral("/Global/BankNote3Value"), value3);
    QVERIFY(owesHundred());
    Desk desk(20);
    Receipt& page = *desk.page;
    QPushButton* notes[6] = {page.bankNoteButton1, page.bankNoteButton2, page.bankNoteButton3,
                             page.bankNoteButton4, page.bankNoteButton5, page.bankNoteButton6};
    QString seen;
    for (QPushButton* note : notes)
        seen += note->isHidden() ? QLatin1Char('.') : QLatin1Char('1');
    QCOMPARE(seen, shown);
    // The sixth note is hidden in each data row, so the loop stops after the fifth.
    for (int n = 0; n < 5; ++n) {
        if (notes[n]->isHidden())
            continue;
        QCOMPARE(notes[n]->size(), QSize(128, 70));
        QVERIFY(!notes[n]->icon().isNull());
    }
    // The field may already hold an amount from loading the client; emptied, it shows just the sum
    // of the notes pressed.
    page.CashAmountEdit->clear();
    notes[2]->click();
    notes[2]->click();
    // click() also works on a hidden button, so the test has to leave out the removed note itself.
    if (!notes[0]->isHidden())
        notes[0]->click();
    QTEST(page.CashAmountEdit->text(), "cash");
}

CLINOVA_TEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
