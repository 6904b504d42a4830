// The library's pages in the consultation window: where they stand, what the window calls on
// them (log-on, claims and releases, keys, the appointment-book search, pulling a quote),
// dispensing on a claimed entry and the store closing it, the queue controls locked while lines
// are unsaved, refused notes keeping the entry, keys the shown page shares with the window; the
// account history following the loaded client and its quotes pulled into dispensing; the tools
// panel's log-on and log-off, its rights, F12 and its database changes reading the queue again.
// Real widgets offscreen, the real document engine, each dialect where the database matters; the
// dialogs are answered through the seam.
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include "accounthistory.h"
#include "client.h"
#include "clientgui.h"
#include "clock.h"
#include "complaint.h"
#include "consult.h"
#include "consultfixture.h"
#include "diary.h"
#include "dispense.h"
#include "dispensefixture.h"
#include "docprint.h"
#include "historyfixture.h"
#include "image.h"
#include "invoice.h"
#include "ovedit.h"
#include "patient.h"
#include "patientgui.h"
#include "tools.h"
#include "vaccination.h"

using ClientDocFixture::count;
using ConsultFixture::queue;
using ConsultFixture::rowOf;
using ConsultFixture::select;
using ConsultFixture::status;
using DispenseFixture::choose;
using DispenseFixture::dispense;

namespace {
const QString consultQ = QStringLiteral("ConsultQ");
const QString clearAllText = QStringLiteral(
    "<b>Are you sure you wish to clear the active invoice ?</b><p>Current Notes/Remarks will be removed permanently.");

// The practice's clients as queue entries: Smith with Rex, Botha with Bles.
const ConsultFixture::Entry rex{QStringLiteral("Smith"), 42, QStringLiteral("Rex"), 420};
const ConsultFixture::Entry bles{QStringLiteral("Botha"), 43, QStringLiteral("Bles"), 430};

QString invoiceStatus(int pet)
{
    return Utility::storedText(
               ClientDocFixture::value(QStringLiteral("SELECT Status FROM Invoice WHERE PetNumber=? ORDER BY MyNumber DESC"), {pet}))
        .trimmed();
}

// The queue controls that the dispensing page's unsaved lines lock.
QList<QWidget*> lockedControls(Consult& window)
{
    return {window.queue_list, window.dequeue_pb, window.queue_combo, window.show_proc_tb};
}

// The document numbers a list of the account-history page shows, top to bottom.
QStringList numbers(const QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

QPushButton* toolsButton(Consult& window, const char* name)
{
    return window.toolsPage->findChild<QPushButton*>(QLatin1String(name));
}

const QString dispenseQuestion = QStringLiteral(
    "There are items in the Dispense tab. Using clear they will be lost forever !\nMost likely you still need to press "
    "Process, If not, are you sure you want to clear everything ?\n\n");

bool controlsEnabled(Consult& window, bool enabled)
{
    for (QWidget* w : lockedControls(window))
        if (w->isEnabled() != enabled)
            return false;
    return window.hospital_tb->isEnabled() && window.theatre_tb->isEnabled();
}
} // namespace

// The practice on a fresh database of the dialect.
#define PRACTICE(db, dialect)                                                                     \
    TestDb db;                                                                                    \
    TESTDB_OPEN(db, TestDb::Dialect(dialect));                                                    \
    QVERIFY(start(db))

class TestConsultPages : public QObject
{
    Q_OBJECT

    QVariantList answers; // message boxes, in order (button text); then the escape button
    int previews = 0;

    // The practice of the dispensing tests on the dialect, the station's program group, the
    // engine's templates from the source tree, every dialog answered here.
    bool start(TestDb& db)
    {
        QString why;
        if (!ConsultFixture::start(db, &why) || !DispenseFixture::practice()) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        utils->login = DispenseFixture::vet();
        Clock::set(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("dialog") && qobject_cast<DocPrint*>(r.object)) {
                ++previews;
                return 1; // printed
            }
            if (r.kind == QLatin1String("message"))
                return answers.isEmpty() ? QVariant() : answers.takeFirst();
            return QVariant();
        });
        return true;
    }

    static QStringList shown()
    {
        QStringList texts;
        for (const DialogSeam::Record& r : ConsultFixture::messages())
            texts << r.caption + QLatin1Char('|') + r.text;
        return texts;
    }

    // A window logged on as the practice's vet (the first tick's work without the dialog).
    static void logOn(Consult& window)
    {
        window.firstTick = false;
        window.toolsPage->checkPermissions();
        window.dispensePage->checkPermissions();
    }

    // Logged on, the list read, the entry claimed.
    static bool claim(Consult& window, int number)
    {
        logOn(window);
        window.refreshQueue();
        return select(window, number);
    }

private slots:
    void init()
    {
        answers.clear();
        previews = 0;
    }
    void cleanup()
    {
        ClientDocFixture::release();
        Clock::reset();
    }

    void logOnShowsTheDispensingPage();
    void dispensingPageFollowsTheEntry();
    void storeClosesTheHeldEntry_data();
    void storeClosesTheHeldEntry();
    void storeWithoutAHeldEntry();
    void refusedNotesKeepTheEntry_data() { addDialectRows(); }
    void refusedNotesKeepTheEntry();
    void busyPageAtARefreshAndAQueueChange_data() { addDialectRows(); }
    void busyPageAtARefreshAndAQueueChange();
    void functionKeys();
    void searchFillsTheComplaintPage();
    void pullQuote();
    void sharedKeysGoToTheShownPage();
    void accountHistoryFollowsTheClient();
    void pullQuoteFromTheHistoryPage();
    void logOnAndLogOffThroughTheToolsPanel();
    void toolsDatabaseChangeReadsTheQueueAgain_data() { addDialectRows(); }
    void toolsDatabaseChangeReadsTheQueueAgain();
};

void TestConsultPages::logOnShowsTheDispensingPage()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(ConsultFixture::operatorWithCode(DispenseFixture::vet(), QStringLiteral("JV"), QStringLiteral("2468")));
    settings->setValue(QStringLiteral("/Consult/Initials"), QStringLiteral("JV"));
    Consult window;
    window.stack->setCurrentWidget(window.clientPage);
    QCOMPARE(window.dispensePage->category_combo->count(), 0); // no operator yet
    window.dispensePage->vet_tf->clear();
    DialogSeam::queue(QStringLiteral("2468"));
    window.checkQueuesTimeout(); // the first tick: the log-on
    QCOMPARE(window.windowTitle(), QStringLiteral("Consult - O'Brien"));
    // The operator's categories, the page shown and cleared for the next sale.
    QVERIFY(window.dispensePage->category_combo->findText(QStringLiteral("Medication")) >= 0);
    QVERIFY(window.dispensePage->category_combo->findText(QStringLiteral("Lab")) < 0);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));
    QCOMPARE(window.dispensePage->vet_tf->text(), QStringLiteral("JV"));
    QVERIFY(!window.dispensePage->isEnabled()); // still waiting for an entry
}

void TestConsultPages::dispensingPageFollowsTheEntry()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    QVERIFY(queue(consultQ, bles, 13) > 0);
    Consult window;
    logOn(window);
    Dispense& page = *window.dispensePage;
    QVERIFY(!page.isEnabled());
    window.refreshQueue();

    // A claim enables the page and clears it for the entry (clearAll(false): lines stay).
    DispenseFixture::line(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food 5kg"),
                          QStringLiteral("1"), QStringLiteral("22.50"));
    page.busy = false;
    QVERIFY(select(window, 12));
    QVERIFY(page.isEnabled());
    QCOMPARE(page.list->topLevelItemCount(), 1);
    page.clearTheInvoice();

    // "&No" at the busy question: cleared and disabled again.
    QSqlQuery other(db.database());
    QVERIFY(other.exec(QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=13")));
    answers << QStringLiteral("&No");
    DispenseFixture::line(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog Food 5kg"),
                          QStringLiteral("1"), QStringLiteral("22.50"));
    page.busy = false;
    QVERIFY(select(window, 13));
    QVERIFY(!page.isEnabled());
    QCOMPARE(page.list->topLevelItemCount(), 0);
    QCOMPARE(window.heldNumber, -1);

    // "Show Processed Entries" disables it; closing an entry leaves it as it was.
    QVERIFY(select(window, 12));
    QVERIFY(page.isEnabled());
    window.show_proc_tb->click();
    QVERIFY(!page.isEnabled());
    window.show_proc_tb->click();
    QVERIFY(select(window, 12));
    QVERIFY(page.isEnabled());
    window.dequeue_pb->click();
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
    QVERIFY(page.isEnabled());
    QCOMPARE(shown(), QStringList{QStringLiteral("Consult|Queue # 13 - Botha - Bles busy, process anyway ?")});
}

void TestConsultPages::storeClosesTheHeldEntry_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("saveOnly");
    QTest::addColumn<bool>("hospital");
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(TestDb::Dialect(d));
        QTest::newRow(qPrintable(name + QStringLiteral(" process"))) << d << false << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" save"))) << d << true << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" process hospitalise"))) << d << false << true;
        QTest::newRow(qPrintable(name + QStringLiteral(" save hospitalise"))) << d << true << true;
    }
}

void TestConsultPages::storeClosesTheHeldEntry()
{
    QFETCH(int, dialect);
    QFETCH(bool, saveOnly);
    QFETCH(bool, hospital);
    PRACTICE(db, dialect);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    QVERIFY(queue(consultQ, bles, 13) > 0);
    Consult window;
    QVERIFY(claim(window, 12));
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    QVERIFY(controlsEnabled(window, true));

    // Dispensing locks the queue controls; the move boxes stay usable.
    Dispense& page = *window.dispensePage;
    dispense(page, QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("1"));
    dispense(page, QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("2"));
    QCOMPARE(page.list->topLevelItemCount(), 2);
    QVERIFY(page.isBusy());
    QVERIFY(controlsEnabled(window, false));
    if (hospital)
        window.hospital_tb->click();

    QSignalSpy stored(&page, saveOnly ? &Dispense::saved : &Dispense::processed);
    (saveOnly ? page.save_pb : page.process_pb)->click(); // "F7 Save" or "F8 Process"
    QCOMPARE(stored.size(), 1);
    QCOMPARE(shown(), QStringList());
    QCOMPARE(previews, saveOnly ? 0 : 1);
    // The invoice is the held entry's client and patient's; the entry closes as the pending
    // test says: "P" while the saved invoice waits for reception, else "C".
    QCOMPARE(invoiceStatus(420), saveOnly ? QStringLiteral("P") : QStringLiteral("C"));
    QCOMPARE(ClientDocFixture::value(QStringLiteral("SELECT AccountNumber FROM Invoice WHERE PetNumber=420")).toInt(), 42);
    QCOMPARE(DispenseFixture::stock(QStringLiteral("Medication"), QStringLiteral("M2")), 28.0);
    if (hospital) {
        QCOMPARE(count(consultQ, QStringLiteral("QNumber=12")), 0);
        QCOMPARE(count(QStringLiteral("HospitalQ"), QStringLiteral("PetNumber=420 AND Status=?"),
                       {saveOnly ? QStringLiteral("P") : QStringLiteral("O")}),
                 1);
        QVERIFY(!window.hospital_tb->isChecked());
    } else {
        QCOMPARE(status(consultQ, 12), saveOnly ? QStringLiteral("P") : QStringLiteral("C"));
    }
    QCOMPARE(status(consultQ, 13), QStringLiteral("O"));
    QCOMPARE(window.heldNumber, -1);
    QCOMPARE(utils->getAccountNumber(), -1);
    QVERIFY(window.clientPage->surname_tf->text().isEmpty());
    QVERIFY(controlsEnabled(window, true));
    QVERIFY(!page.isBusy());
    QCOMPARE(page.list->topLevelItemCount(), 0);
    // The list read again: a saved entry stays listed (pending), a processed one is gone.
    QCOMPARE(rowOf(window, 12) != nullptr, saveOnly && !hospital);
}

void TestConsultPages::storeWithoutAHeldEntry()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    Consult window;
    QVERIFY(claim(window, 12));
    window.dequeue_pb->click(); // closed: the page stays enabled, nothing is held
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
    QCOMPARE(window.heldNumber, -1);
    Dispense& page = *window.dispensePage;
    dispense(page, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("1"));
    // A cash sale is stored and printed; the close finds no entry of this station's.
    answers << QStringLiteral("Yes");
    page.process_pb->click();
    QCOMPARE(previews, 1);
    QCOMPARE(ClientDocFixture::value(QStringLiteral("SELECT AccountNumber FROM Invoice")).toInt(), 1);
    QCOMPARE(shown().last(), QStringLiteral("Clinova|You have not selected any entries in the queue to close"));
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
    QCOMPARE(count(QStringLiteral("HospitalQ")), 0);
}

void TestConsultPages::refusedNotesKeepTheEntry()
{
    QFETCH(int, dialect);
    PRACTICE(db, dialect);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    QVERIFY(queue(consultQ, bles, 13) > 0);
    QVERIFY(queue(QStringLiteral("HospitalQ"), bles, 30) > 0);
    Consult window;
    QVERIFY(claim(window, 12));
    Dispense& page = *window.dispensePage;
    choose(page, QStringLiteral("Notes"));
    const QString notes = QStringLiteral("Rex: left ear inflamed");
    page.editor->setPlainText(notes);
    QVERIFY(!page.isBusy()); // notes alone lock nothing

    // Each way of leaving the entry asks first; "&No" leaves everything as it was.
    const auto keeps = [&](const char* what) {
        const QList<DialogSeam::Record> asked = ConsultFixture::messages();
        QVERIFY2(!asked.isEmpty() && asked.last().caption == QLatin1String("Clear All"), what);
        QCOMPARE(asked.last().text, clearAllText);
        QCOMPARE(page.editor->toPlainText(), notes);
        QCOMPARE(window.heldNumber, 12);
        QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
        QCOMPARE(status(consultQ, 13), QStringLiteral("O"));
        QCOMPARE(utils->getAccountNumber(), 42);
        QCOMPARE(utils->getPatientNumber(), 420);
        QCOMPARE(window.clientPage->surname_tf->text(), QStringLiteral("Smith"));
        QCOMPARE(window.queue_list->currentItem(), rowOf(window, 12));
        QVERIFY(rowOf(window, 12)->isSelected());
        QVERIFY(page.isEnabled());
    };
    answers << QStringLiteral("&No");
    QVERIFY(select(window, 13));
    keeps("another entry");
    answers << QStringLiteral("&No");
    window.queue_combo->setCurrentIndex(1);
    window.queueChanged(1);
    keeps("another queue");
    QCOMPARE(window.queue_combo->currentIndex(), 0);
    QCOMPARE(window.queue_list->topLevelItemCount(), 2);
    answers << QStringLiteral("&No");
    window.show_proc_tb->click();
    keeps("processed entries");
    QVERIFY(!window.show_proc_tb->isChecked());
    answers << QStringLiteral("&No");
    window.dequeue_pb->click();
    keeps("De-Queue");
    answers << QStringLiteral("&No");
    emit window.diaryPage->doSearch(43, 430, QStringLiteral("JV"));
    keeps("appointment book");
    window.refreshQueue();
    QCOMPARE(ConsultFixture::messages().size(), 5); // a refresh asks nothing

    // "&Yes": the notes go and the station moves on.
    answers << QStringLiteral("&Yes");
    QVERIFY(select(window, 13));
    QVERIFY(page.editor->toPlainText().isEmpty());
    QCOMPARE(ConsultFixture::messages().size(), 6);
    QCOMPARE(status(consultQ, 12), QStringLiteral("O"));
    QCOMPARE(status(consultQ, 13), QStringLiteral("B"));
    QCOMPARE(utils->getAccountNumber(), 43);
}

void TestConsultPages::busyPageAtARefreshAndAQueueChange()
{
    QFETCH(int, dialect);
    PRACTICE(db, dialect);
    QVERIFY(queue(consultQ, bles, 11) > 0);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    Consult window;
    QVERIFY(claim(window, 12));
    Dispense& page = *window.dispensePage;
    dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
    choose(page, QStringLiteral("Goods"));
    page.itemEdit->setText(QStringLiteral("G3"));
    page.itemReturnPressed();
    page.quantity_tf->setText(QStringLiteral("3")); // an editor line half done
    QVERIFY(page.isBusy());

    // The entry above leaves the queue: the held row is current again; the entry stays held
    // and the page keeps its lines and its editor line.
    QVERIFY(ClientDocFixture::run(QStringLiteral("DELETE FROM ConsultQ WHERE QNumber=11")));
    window.refreshQueue();
    QCOMPARE(window.queue_list->topLevelItemCount(), 1);
    QCOMPARE(window.queue_list->currentItem(), rowOf(window, 12));
    QVERIFY(rowOf(window, 12)->isSelected());
    QCOMPARE(window.heldNumber, 12);
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    QCOMPARE(page.list->topLevelItemCount(), 1);
    QCOMPARE(page.quantity_tf->text(), QStringLiteral("3"));
    QCOMPARE(page.codeLabel->text(), QStringLiteral("G3"));
    QVERIFY(page.isBusy());
    QVERIFY(controlsEnabled(window, false));
    QCOMPARE(shown(), QStringList());

    // A queue change that comes anyway (the tools panel's updateDB()): released, the lines
    // cleared with the page's own question only for notes; the controls unlocked.
    window.viewChanged();
    QCOMPARE(status(consultQ, 12), QStringLiteral("O"));
    QCOMPARE(window.heldNumber, -1);
    QCOMPARE(page.list->topLevelItemCount(), 0);
    QVERIFY(!page.isBusy());
    QVERIFY(!page.isEnabled());
    QVERIFY(controlsEnabled(window, true));
    QCOMPARE(shown(), QStringList());
}

void TestConsultPages::functionKeys()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(DispenseFixture::right(DispenseFixture::vet(), QStringLiteral("Utility"), QStringLiteral("Medical")));
    QVERIFY(queue(consultQ, rex, 12) > 0);
    Consult window;
    logOn(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.refreshQueue();
    QVERIFY(select(window, 12));
    Dispense& page = *window.dispensePage;
    page.itemEdit->setText(QStringLiteral("DOG"));
    window.stack->setCurrentWidget(window.clientPage);
    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(&page));
    QVERIFY(page.itemEdit->hasFocus());
    QCOMPARE(page.itemEdit->selectedText(), QStringLiteral("DOG"));
    window.stack->setCurrentWidget(window.patientPage);
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(&page));
    QCOMPARE(QApplication::focusWidget(), qobject_cast<QWidget*>(page.category_combo));
    QTest::keyClick(&window, Qt::Key_F10);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.complaintPage));
    QCOMPARE(window.stack->indexOf(window.complaintPage), window.stack->indexOf(window.clientPage) + 1);

    // F12: one medical history of the loaded patient for each press, whichever page shows (the
    // panel's own "F12 Medical" button gives its key up to the window's).
    int expected = 0;
    for (QWidget* shownPage : QList<QWidget*>{window.dispensePage, window.toolsPage, window.clientPage}) {
        window.stack->setCurrentWidget(shownPage);
        QTest::keyClick(&window, Qt::Key_F12);
        QCOMPARE(previews, ++expected);
    }
    QCOMPARE(utils->docPrint->currentDocumentType(), QStringLiteral("MedHistory"));
    QCOMPARE(shown(), QStringList());
    // Without the right: nothing at all.
    QVERIFY(ClientDocFixture::run(QStringLiteral("DELETE FROM Permissions WHERE Class='Utility'")));
    window.toolsPage->checkPermissions();
    QTest::keyClick(&window, Qt::Key_F12);
    QCOMPARE(previews, expected);
    QCOMPARE(shown(), QStringList());
}

void TestConsultPages::searchFillsTheComplaintPage()
{
    PRACTICE(db, TestDb::SQLite);
    // "AB" first in the vet choice, out of the appointment book.
    QVERIFY(ClientDocFixture::run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES ('ab','AB','N','x')")));
    QVERIFY(ConsultFixture::operatorWithCode(QStringLiteral("jv"), QStringLiteral("JV"), QStringLiteral("2468")));
    QVERIFY(ClientDocFixture::run(QStringLiteral("INSERT INTO Diary (Entry,AccountNumber,PetNumber,Vet,Complaint) "
                                                 "VALUES ('2024-06-12 09:00:00',42,420,'JV',?)"),
                                  {QStringLiteral("Dog's ear \\ itch")}));
    Consult window;
    logOn(window);
    Complaint& complaint = *window.complaintPage;
    QCOMPARE(complaint.vetCombo->currentText(), QStringLiteral("AB"));
    Dispense& page = *window.dispensePage;
    page.quantity_tf->setText(QStringLiteral("5"));

    // The booked slot searched from the appointment book.
    window.diaryPage->updateDiaryDisplay();
    auto* book = window.diaryPage->findChild<QTreeWidget*>(QStringLiteral("list"));
    QVERIFY(book);
    QTreeWidgetItem* slot = nullptr;
    for (int i = 0; i < book->topLevelItemCount() && !slot; ++i)
        if (book->topLevelItem(i)->text(0) == QLatin1String("09:00"))
            slot = book->topLevelItem(i);
    QVERIFY(slot);
    book->setCurrentItem(slot);
    window.diaryPage->searchEntry();
    QCOMPARE(utils->getAccountNumber(), 42);
    QCOMPARE(utils->getPatientNumber(), 420);
    QCOMPARE(window.clientPage->surname_tf->text(), QStringLiteral("Smith"));
    QCOMPARE(window.patientPage->name_tf->text(), QStringLiteral("Rex"));
    QCOMPARE(complaint.symptomsField->text(), QStringLiteral("Dog's ear \\ itch"));
    QCOMPARE(complaint.vetCombo->currentText(), QStringLiteral("JV"));
    // The dispensing page is cleared but keeps its state; nothing is claimed.
    QCOMPARE(page.quantity_tf->text(), QStringLiteral("1"));
    QVERIFY(!page.isEnabled());
    QCOMPARE(window.heldNumber, -1);
    QCOMPARE(shown(), QStringList());
}

void TestConsultPages::pullQuote()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    QVERIFY(ClientDocFixture::run(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,"
                                                 "Cashier) VALUES (900,'2024-05-01',420,42,'C',0.14,0,'Sue')")));
    QVERIFY(ClientDocFixture::run(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,"
                                                 "Code,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry,"
                                                 "UnitOfMeasure,UnitOfMeasure_A) VALUES (900,420,'2024-05-01','JV',2,'Goods',"
                                                 "'G4',240,0,'GROOMING BRUSH','','Y','N','','','','')")));
    Consult window;
    QVERIFY(claim(window, 12));
    window.stack->setCurrentWidget(window.imagePage);
    window.pullQuote(900); // what the account-history page's pullQuoteNo(900) will ask
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));
    QCOMPARE(DispenseFixture::column(*window.dispensePage, Dispense::DescriptionColumn),
             QStringList{QStringLiteral("Grooming Brush")});
    QVERIFY(controlsEnabled(window, false)); // unsaved lines
    QCOMPARE(shown(), QStringList());
}

void TestConsultPages::sharedKeysGoToTheShownPage()
{
    PRACTICE(db, TestDb::SQLite);
    Consult window;
    logOn(window);
    window.dispensePage->setEnabled(true); // as when an entry is claimed
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit* colour = window.patientPage->colour_tf;

    // Alt+C: the colour while the patient page is shown (every press), the client tab elsewhere.
    window.stack->setCurrentWidget(window.patientPage);
    for (int press = 0; press < 3; ++press) {
        window.patientPage->name_tf->setFocus();
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.patientPage));
        QCOMPARE(QApplication::focusWidget(), qobject_cast<QWidget*>(colour));
    }
    window.stack->setCurrentWidget(window.vaccinationPage);
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.clientPage));

    // Alt+T: the line type on the dispensing page, the theatre box elsewhere.
    window.stack->setCurrentWidget(window.dispensePage);
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), qobject_cast<QWidget*>(window.dispensePage->category_combo));
    }
    QTest::qWait(200); // an animated click would have landed by now
    QVERIFY(!window.theatre_tb->isChecked());
    window.stack->setCurrentWidget(window.clientPage);
    QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
    QTRY_VERIFY(window.theatre_tb->isChecked());
    // Keys that are not shared keep their one meaning.
    window.stack->setCurrentWidget(window.patientPage);
    QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.vaccinationPage));
    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(window.hospital_tb->isChecked());
    QVERIFY(!window.theatre_tb->isChecked());
}

void TestConsultPages::accountHistoryFollowsTheClient()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    QVERIFY(queue(consultQ, bles, 13) > 0);
    QVERIFY(HistoryFixture::invoice(120, 42, 420, "2024-05-10") && HistoryFixture::journal(42, "I", 120, "2024-05-10", "345.00"));
    QVERIFY(HistoryFixture::invoice(200, 42, 420, "2024-05-11") && HistoryFixture::journal(42, "Q", 200, "2024-05-11", "67.50"));
    QVERIFY(HistoryFixture::invoice(121, 43, 430, "2024-05-12") && HistoryFixture::journal(43, "I", 121, "2024-05-12", "80.00"));
    Consult window;
    logOn(window);
    Invoice& history = *window.invoicePage;
    history.HistoryComboBox->setCurrentIndex(AccountHistory::Forever);
    window.refreshQueue();
    const auto empty = [&history] {
        for (QTreeWidget* list : {history.InvoiceListView, history.ReceiptListView, history.QuoteListView, history.ReturnListView})
            if (list->topLevelItemCount() != 0)
                return false;
        return true;
    };

    // Each claimed entry lists its client's documents.
    QVERIFY(select(window, 13));
    QCOMPARE(numbers(history.InvoiceListView), QStringList{QStringLiteral("121")});
    QVERIFY(numbers(history.QuoteListView).isEmpty());
    QVERIFY(select(window, 12));
    QCOMPARE(numbers(history.InvoiceListView), QStringList{QStringLiteral("120")});
    QCOMPARE(numbers(history.QuoteListView), QStringList{QStringLiteral("200")});
    QCOMPARE(history.InvoiceListView->topLevelItem(0)->text(2), QStringLiteral("345.00"));

    // "&No" at the busy question clears it with the other pages.
    QSqlQuery other(db.database());
    QVERIFY(other.exec(QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=13")));
    answers << QStringLiteral("&No");
    QVERIFY(select(window, 13));
    QCOMPARE(window.heldNumber, -1);
    QVERIFY(empty());

    // De-Queue clears it; the appointment book's search fills it without a claim; a queue
    // change clears it.
    QVERIFY(select(window, 12));
    QCOMPARE(numbers(history.InvoiceListView), QStringList{QStringLiteral("120")});
    window.dequeue_pb->click();
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
    QVERIFY(empty());
    emit window.diaryPage->doSearch(43, 430, QStringLiteral("JV"));
    QCOMPARE(numbers(history.InvoiceListView), QStringList{QStringLiteral("121")});
    QCOMPARE(window.heldNumber, -1);
    window.queue_combo->setCurrentIndex(1);
    window.queueChanged(1);
    QVERIFY(empty());
    QCOMPARE(shown(), QStringList{QStringLiteral("Consult|Queue # 13 - Botha - Bles busy, process anyway ?")});
}

void TestConsultPages::pullQuoteFromTheHistoryPage()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(queue(consultQ, rex, 12) > 0);
    QVERIFY(HistoryFixture::invoice(200, 42, 420, "2024-04-02")
            && HistoryFixture::line(200, "Goods", "G1", "3", "67.50", "DOG FOOD 5KG")
            && HistoryFixture::journal(42, "Q", 200, "2024-04-02", "67.50"));
    Consult window;
    logOn(window);
    Invoice& history = *window.invoicePage;
    Dispense& page = *window.dispensePage;
    history.HistoryComboBox->setCurrentIndex(AccountHistory::Forever);
    const auto pull = [&] {
        window.stack->setCurrentWidget(&history);
        history.QuoteListView->setCurrentItem(history.QuoteListView->topLevelItem(0));
        history.PullQuoteButton->click();
    };

    // The client found in the appointment book, no entry claimed: the dispensing page could
    // neither store nor clear the lines, so nothing is pulled.
    emit window.diaryPage->doSearch(42, 420, QStringLiteral("JV"));
    QCOMPARE(numbers(history.QuoteListView), QStringList{QStringLiteral("200")});
    pull();
    QCOMPARE(shown(), QStringList{QStringLiteral("Pull Quote|Select the patient's entry in the queue before pulling a quote")});
    QCOMPARE(page.list->topLevelItemCount(), 0);
    QVERIFY(!page.isBusy());
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(&history));
    QVERIFY(controlsEnabled(window, true));

    // The claimed entry: the quote's lines in the dispensing page, shown, the queue locked.
    window.refreshQueue();
    QVERIFY(select(window, 12));
    pull();
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(&page));
    QCOMPARE(DispenseFixture::column(page, Dispense::CodeColumn), QStringList{QStringLiteral("G1")});
    QCOMPARE(DispenseFixture::column(page, Dispense::QtyColumn), QStringList{QStringLiteral("3.00")});
    QVERIFY(controlsEnabled(window, false));
    QCOMPARE(shown().size(), 1);
}

void TestConsultPages::logOnAndLogOffThroughTheToolsPanel()
{
    PRACTICE(db, TestDb::SQLite);
    QVERIFY(ConsultFixture::operatorWithCode(DispenseFixture::vet(), QStringLiteral("JV"), QStringLiteral("2468")));
    QVERIFY(ConsultFixture::operatorWithCode(QStringLiteral("Sue"), QStringLiteral("SU"), QStringLiteral("1357")));
    QVERIFY(DispenseFixture::right(DispenseFixture::vet(), QStringLiteral("Utility"), QStringLiteral("Medical")));
    QVERIFY(DispenseFixture::right(QStringLiteral("Sue"), QStringLiteral("Utility"), QStringLiteral("Purge Patient")));
    QVERIFY(DispenseFixture::rights(QStringLiteral("Sue"), {QStringLiteral("Goods")}, {}));
    QVERIFY(queue(consultQ, rex, 12) > 0);
    Consult window;
    QPushButton* medical = toolsButton(window, "medicalButton");
    QPushButton* purge = toolsButton(window, "purgePatientButton");
    QPushButton* logOffButton = toolsButton(window, "logOffButton");
    QVERIFY(medical && purge && logOffButton);

    // What each log-on question sees: the tools panel shown, its rights cleared.
    QStringList codes;
    QList<QWidget*> pageAsked;
    QList<bool> medicalAsked;
    DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
        if (r.kind == QLatin1String("getText")) {
            pageAsked << window.stack->currentWidget();
            medicalAsked << medical->isEnabled();
            return codes.isEmpty() ? QVariant() : QVariant(codes.takeFirst());
        }
        if (r.kind == QLatin1String("message"))
            return answers.isEmpty() ? QVariant() : answers.takeFirst();
        return QVariant();
    });
    codes << QStringLiteral("2468");
    window.checkQueuesTimeout(); // the first tick
    QCOMPARE(window.windowTitle(), QStringLiteral("Consult - O'Brien"));
    QCOMPARE(pageAsked, QList<QWidget*>{window.toolsPage});
    QCOMPARE(medicalAsked, QList<bool>{false});
    QVERIFY(medical->isEnabled());
    QVERIFY(!purge->isEnabled());
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));

    // The panel's "Log Off": the next operator's rights; the held entry and its pages stay.
    window.refreshQueue();
    QVERIFY(select(window, 12));
    window.stack->setCurrentWidget(window.toolsPage);
    answers << QStringLiteral("&Yes");
    codes << QStringLiteral("1357");
    logOffButton->click();
    QCOMPARE(shown(), QStringList{QStringLiteral("Clinova Log Off|Are you sure you wish to log off ?")});
    QCOMPARE(window.windowTitle(), QStringLiteral("Consult - Sue"));
    QCOMPARE(pageAsked.size(), 2);
    QCOMPARE(pageAsked.last(), qobject_cast<QWidget*>(window.toolsPage));
    QCOMPARE(medicalAsked.last(), false);
    QVERIFY(!medical->isEnabled());
    QVERIFY(purge->isEnabled());
    QVERIFY(window.dispensePage->category_combo->findText(QStringLiteral("Goods")) >= 0);
    QVERIFY(window.dispensePage->category_combo->findText(QStringLiteral("Medication")) < 0);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));
    QCOMPARE(window.heldNumber, 12);
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    QCOMPARE(window.clientPage->surname_tf->text(), QStringLiteral("Smith"));

    // "&No" at the panel's question: still Sue, no log-on asked.
    answers << QStringLiteral("&No");
    logOffButton->click();
    QCOMPARE(window.windowTitle(), QStringLiteral("Consult - Sue"));
    QCOMPARE(pageAsked.size(), 2);
}

void TestConsultPages::toolsDatabaseChangeReadsTheQueueAgain()
{
    QFETCH(int, dialect);
    PRACTICE(db, dialect);
    QVERIFY(DispenseFixture::right(DispenseFixture::vet(), QStringLiteral("Utility"), QStringLiteral("Purge Patient")));
    QVERIFY(queue(consultQ, rex, 12) > 0);
    QVERIFY(queue(consultQ, bles, 13) > 0);
    Consult window;
    QVERIFY(claim(window, 12));
    Dispense& page = *window.dispensePage;
    QPushButton* purge = toolsButton(window, "purgePatientButton");
    QVERIFY(purge && purge->isEnabled());
    const QString confirm = QStringLiteral("Purge Patient|<font color=\"red\">Confirm that you will purge Patient number 420</font>");
    const QString cancelled = QStringLiteral("Purge Patient|Operation cancelled");
    const auto released = [&] {
        QCOMPARE(status(consultQ, 12), QStringLiteral("O"));
        QCOMPARE(window.heldNumber, -1);
        QCOMPARE(utils->getAccountNumber(), -1);
        QVERIFY(window.clientPage->surname_tf->text().isEmpty());
        QVERIFY(!page.isEnabled());
        QVERIFY(!page.isBusy());
        QCOMPARE(page.list->topLevelItemCount(), 0);
        QVERIFY(controlsEnabled(window, true));
        QCOMPARE(window.queue_list->topLevelItemCount(), 2);
    };

    // A purge cancelled at its question still reads the queue again: released, pages cleared.
    answers << QStringLiteral("&No");
    purge->click();
    QCOMPARE(shown(), QStringList({confirm, cancelled}));
    released();

    // Unsaved lines: the vet is asked first; "No" keeps the entry held with its lines.
    QVERIFY(select(window, 12));
    dispense(page, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("2"));
    QVERIFY(page.isBusy());
    answers << QStringLiteral("&No") << QStringLiteral("OK") << QStringLiteral("No");
    purge->click();
    QCOMPARE(shown().mid(2), QStringList({confirm, cancelled, QStringLiteral("Dispense|") + dispenseQuestion}));
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    QCOMPARE(window.heldNumber, 12);
    QCOMPARE(utils->getAccountNumber(), 42);
    QCOMPARE(window.clientPage->surname_tf->text(), QStringLiteral("Smith"));
    QCOMPARE(DispenseFixture::column(page, Dispense::CodeColumn), QStringList{QStringLiteral("G1")});
    QVERIFY(page.isBusy() && page.isEnabled());
    QVERIFY(controlsEnabled(window, false));

    // "Yes": the lines go and the entry is released.
    answers << QStringLiteral("&No") << QStringLiteral("OK") << QStringLiteral("Yes");
    purge->click();
    QCOMPARE(shown().size(), 8);
    released();

    // A purge done: the patient purged, the entry released.
    QVERIFY(select(window, 12));
    answers << QStringLiteral("&Yes") << QStringLiteral("&No"); // no history first
    purge->click();
    QCOMPARE(Utility::storedText(ClientDocFixture::value(QStringLiteral("SELECT Status FROM Patient WHERE PetNumber=420"))).trimmed(),
             QStringLiteral("X"));
    released();
}

CLINOVA_TEST_MAIN(TestConsultPages)
#include "tst_consultpages.moc"
