// The reception window: its pages in their tabs and their wiring, the log-on at the first tick,
// the lock while the dispense page holds lines, the clear and its question, the keys, and the
// settings written on a column resize.
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "client.h"
#include "complaint.h"
#include "diary.h"
#include "dispense.h"
#include "dispensegui.h"
#include "image.h"
#include "invoice.h"
#include "ovedit.h"
#include "patient.h"
#include "receipt.h"
#include "receiptgui.h"
#include "receptionfixture.h"
#include "tools.h"
#include "vaccination.h"

using namespace ReceptionFixture;

// All of these tests run on SQLite alone. init() opens a fresh database for each one, and the test
// then builds its own window, which is destroyed before cleanup() takes the database away.
class TestReceptionWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesInTheirTabs();
    void logOnAtTheFirstTick();
    void clockOnEveryTick();
    void lockGui();
    void busyClearAnsweredNo();
    void clearReadiesTheNextCustomer();
    void keys();
    void sharedKeysGoToTheShownPage();
    void columnResizeWritesGeometryAndWidths();

private:
    TestDb* m_db = nullptr;
};

void TestReceptionWindow::init()
{
    m_db = new TestDb;
    QString why;
    // The fixture is started only on a database that did open; either step leaves its reason in
    // "why". When init() fails, Qt Test does not run the test function.
    if (m_db->open(TestDb::SQLite, &why) != TestDb::Ok || !ReceptionFixture::start(*m_db, &why))
        QFAIL(qPrintable(why));
}

void TestReceptionWindow::cleanup()
{
    // The fixture lets go first, while the database it was started on still exists.
    release();
    delete m_db;
    m_db = nullptr;
}

void TestReceptionWindow::pagesInTheirTabs()
{
    // The name given here must reach objectName(), as the start-up tests expect the same one.
    Reception window(nullptr, "reception");
    QCOMPARE(window.objectName(), QStringLiteral("reception"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Clinova - Reception"));
    const QStringList captions{QStringLiteral("F2 &Dispense"),   QStringLiteral("F9 &Receipt"), QStringLiteral("&Vaccination"),
                               QStringLiteral("&Patient"),       QStringLiteral("&Client"),     QStringLiteral("F10 C&omplaint"),
                               QStringLiteral("Docu&ments"),     QStringLiteral("&Utility"),    QStringLiteral("Ima&ges"),
                               QStringLiteral("F11 Appointm&ents")};
    // In step with the captions: page i belongs under caption i, so a new tab has to be entered at
    // the same place in both lists.
    const QList<QWidget*> pages{window.dispensePage, window.receiptPage, window.vaccinationPage, window.patientPage,
                                window.clientPage,   window.complaintPage, window.invoicePage,  window.toolsPage,
                                window.imagePage,    window.diaryPage};
    QCOMPARE(window.stack->count(), captions.size()); // the form's placeholder is gone
    // Caption and widget are compared together, which catches a page that sits under its
    // neighbour's title.
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(window.stack->tabText(i), captions.at(i));
        QCOMPARE(window.stack->widget(i), pages.at(i));
    }
    QCOMPARE(window.patient_list->columnCount(), 12);
    QCOMPARE(window.patient_list->headerItem()->text(0), QStringLiteral("Pat. #"));
    QCOMPARE(window.patient_list->headerItem()->text(11), QStringLiteral("Weight"));
    QCOMPARE(window.patient_list->columnWidth(4), 160);
    // The timer fires once per start, so each tick has to start it again; logOnAtTheFirstTick()
    // checks that it does.
    QVERIFY(window.timer->isActive() && window.timer->isSingleShot());
    // A new window has no client, and the shared account number says so with -1.
    QCOMPARE(utils->getAccountNumber(), -1);
    // The pole shows the address and the version once the dispense page is in.
    QVERIFY(pole()->bytes.contains(Reception::webAddress().toLatin1()));
    QVERIFY(pole()->bytes.contains("Clinova 4.20"));

    // The wiring: a voided document refreshes the payment page, a pulled quote reaches the
    // dispense page, the tools panel's invoice search and log-off reach the window.
    QVERIFY(QObject::disconnect(window.toolsPage, &Tools::doInvSearch, &window, &Reception::searchForInvoice));
    // disconnect() returns true only if this very connection existed, so each line proves one
    // piece of the wiring and removes it at the same time. For that reason these checks come last:
    // the window is no longer wired afterwards.
    QVERIFY(QObject::disconnect(window.toolsPage, &Tools::updateDB, &window, &Reception::reloadAll));
    QVERIFY(QObject::disconnect(window.toolsPage, &Tools::logOff, &window, &Reception::logOff));
    QVERIFY(QObject::disconnect(window.invoicePage, &Invoice::pullQuoteNo, &window, &Reception::pullQuote));
    QVERIFY(QObject::disconnect(window.dispensePage, &Dispense::processed, &window, &Reception::updateReceipt));
    QVERIFY(QObject::disconnect(window.dispensePage, &Dispense::guiLock, &window, &Reception::lockGui));
    QVERIFY(QObject::disconnect(window.clientPage, &Client::newUpdateDB, &window, &Reception::loadNewClient));
}

void TestReceptionWindow::logOnAtTheFirstTick()
{
    QVERIFY(operatorWithCode(QStringLiteral("admin"), QStringLiteral("AD"), QStringLiteral("2468")));
    // This is the operator's only Dispense permission, and it becomes the single entry in the
    // category list below. The Utility permission must not be counted there.
    QVERIFY(run(QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES ('admin','Dispense','Goods')")));
    QVERIFY(run(QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES ('admin','Utility','Statement')")));
    Reception::firstTick = true;
    Reception window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Clinova - Reception"));
    // A wrong code is asked again; the right one logs on.
    answers() << QStringLiteral("1111") << QStringLiteral("2468");
    // The tick is called directly, without waiting for the timer. Both codes are used up within
    // this one call: 1111 is refused, the question comes again, and 2468 is accepted.
    window.timeout();
    QCOMPARE(window.windowTitle(), QStringLiteral("Reception - admin"));
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));
    QCOMPARE(window.dispensePage->category_combo->count(), 1);
    // The tick has started the single-shot timer again, otherwise the clock would stand still
    // after the log-on.
    QVERIFY(window.timer->isActive());
    QVERIFY(pole()->bytes.endsWith(QByteArray("Please")) || pole()->bytes.contains("Next Customer"));
    // The number of boxes is noted so that the second tick can be shown to add none.
    const int asked = DialogSeam::history().size();
    window.timeout();
    QCOMPARE(DialogSeam::history().size(), asked); // the log-on ran once
    QVERIFY(!Reception::firstTick);
}

void TestReceptionWindow::clockOnEveryTick()
{
    // With the flag off, the ticks below go straight to the clock and no log-on question gets in
    // the way.
    Reception::firstTick = false;
    // Set before the window is built, two seconds before midnight, so that both the time and the
    // date have to change later.
    Clock::set(QDateTime(QDate(2024, 6, 10), QTime(23, 59, 58)));
    Reception window;
    window.show();
    // The displays need their final size, as their pictures are compared.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // What a display shows, compared as pictures (the display keeps no text).
    const auto shows = [](QLCDNumber* lcd, const QString& text) {
        // Takes a picture, has the display show the expected text, and takes another; equal
        // pictures mean the text was already there. The probe leaves its text on the display, so a
        // further tick is needed before the next look at the program's own output.
        const QImage now = lcd->grab().toImage();
        lcd->display(text);
        const bool same = now == lcd->grab().toImage();
        return same;
    };
    // A tick off second 0, past the hour after midnight: the time and the day follow.
    Clock::set(QDateTime(QDate(2024, 6, 11), QTime(1, 15, 31)));
    // Second 31 shows that the display does not wait for a tick that happens to fall on second 0,
    // which a delayed timer could miss.
    window.timeout();
    QVERIFY(shows(window.time_lcd, QStringLiteral("01:15")));
    window.timeout();
    // The expected answer is no, but the probe has now put 23:59 on the display; the next tick
    // draws the time again.
    QVERIFY(!shows(window.time_lcd, QStringLiteral("23:59")));
    window.timeout();
    // The date moved on although no tick took place at midnight itself.
    QVERIFY(shows(window.date_lcd, QStringLiteral("2024-06-11")));
}

void TestReceptionWindow::lockGui()
{
    Reception window;
    // All that could change the client or the patient while lines are waiting in the dispense
    // page: the patient list, the search fields and the pages that edit them.
    const QList<QWidget*> locked{window.patient_list, window.complaintPage, window.vaccinationPage, window.patientPage,
                                 window.clientPage,   window.toolsPage,     window.accNo_tf,         window.title_tf,
                                 window.initials_tf,  window.telh_tf,       window.telw_tf,          window.cell_tf,
                                 window.surname_combo, window.physical_tf,  window.postal_tf,        window.search_pb,
                                 window.checkBox1,    window.checkBox2};
    // These stay usable during the lock. isEnabled() is also false when a parent is disabled, so
    // the check shows that the pages are locked one by one and not through the tab widget.
    const QList<QWidget*> untouched{window.clear_pb,     window.icon_pb,     window.notes_tf, window.dispensePage,
                                    window.receiptPage,  window.invoicePage, window.imagePage, window.diaryPage};
    // Through the dispense page's signal, as the window is wired.
    emit window.dispensePage->guiLock(true);
    for (QWidget* w : locked)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QWidget* w : untouched)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    emit window.dispensePage->guiLock(false);
    // After unlocking both groups are checked, so nothing stays disabled from the lock.
    for (QWidget* w : locked + untouched)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
}

void TestReceptionWindow::busyClearAnsweredNo()
{
    QVERIFY(owner(20, QStringLiteral("Smith")) && patient(21, 20, QStringLiteral("Rex")));
    QVERIFY(journal(20, QStringLiteral("CR"), QStringLiteral("0.00"), QDate(2024, 6, 1)));
    Reception window;
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    QVERIFY(window.clientLoaded);
    // The line is put straight into the list, which owns it, and the busy flag is set by hand.
    // This gives the state of a half-finished dispensing without going through one.
    auto* line = new QTreeWidgetItem(window.dispensePage->list);
    line->setText(2, QStringLiteral("Consultation"));
    window.dispensePage->busy = true;
    // Clearing writes to the pole, so unchanged bytes prove that "No" stopped the clearing before
    // its first visible step.
    const QByteArray poleBefore = pole()->bytes;

    // The answer is queued before the click, because the question is asked and answered inside it.
    answers() << QStringLiteral("No");
    window.clear_pb->click();
    const DialogSeam::Record asked = DialogSeam::last();
    QCOMPARE(asked.icon, QMessageBox::Warning);
    QCOMPARE(asked.caption, QStringLiteral("Dispense"));
    QVERIFY(asked.text.startsWith(QStringLiteral("There are items in the Dispense tab.")));
    QCOMPARE(asked.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    // From here on everything has to be as it was: client, fields, patients, the dispense line,
    // the shared account number and the pole.
    QVERIFY(window.clientLoaded);
    QCOMPARE(window.accNo_tf->text(), QStringLiteral("20"));
    QCOMPARE(window.surname_combo->currentText(), QStringLiteral("Smith"));
    QCOMPARE(window.patient_list->topLevelItemCount(), 1); // Rex
    QCOMPARE(window.dispensePage->list->topLevelItemCount(), 1);
    QCOMPARE(utils->getAccountNumber(), 20);
    QCOMPARE(pole()->bytes, poleBefore);

    // "Yes" clears.
    answers() << QStringLiteral("Yes");
    window.clear_pb->click();
    // "Yes" takes away the client and the dispense lines together, so no line is left that could
    // go to the next client.
    QVERIFY(!window.clientLoaded);
    QCOMPARE(window.accNo_tf->text(), QString());
    QCOMPARE(window.dispensePage->list->topLevelItemCount(), 0);
    QCOMPARE(utils->getAccountNumber(), -1);
}

void TestReceptionWindow::clearReadiesTheNextCustomer()
{
    QVERIFY(owner(20, QStringLiteral("Smith")) && patient(21, 20, QStringLiteral("Rex")));
    QVERIFY(journal(20, QStringLiteral("CR"), QStringLiteral("0.00")));
    Reception window;
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    // Called directly and with an empty dispense page, so it goes through without asking.
    window.clearAll();
    QVERIFY(DialogSeam::history().isEmpty()); // nothing to lose: no question
    QCOMPARE(window.patient_list->topLevelItemCount(), 0);
    QCOMPARE(window.surname_combo->count(), 0);
    // The search mode returns to 0, so a pet search left in progress does not affect the next
    // customer.
    QCOMPARE(window.searchMode, 0);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));
    QVERIFY(pole()->bytes.contains("Next Customer"));
    QVERIFY(pole()->bytes.contains("Please"));
}

void TestReceptionWindow::keys()
{
    Reception window;
    window.show();
    // Qt reports a focus widget only for the active window, and the focus checks below depend on
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The actions are triggered directly, so this covers what they do; the delivery of real key
    // presses is tested in sharedKeysGoToTheShownPage().
    window.F11Action->trigger();
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.diaryPage));
    window.F10Action->trigger();
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.complaintPage));
    // F9 from another page passes false: the cash field stays empty; again on the page: true,
    // the amount due is offered as cash.
    QVERIFY(owner(20, QStringLiteral("Smith")) && patient(21, 20, QStringLiteral("Rex")));
    // The ledger row leaves 75.00 due, the amount that the second F9 is to offer.
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("75.00")));
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    window.F9Action->trigger();
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.receiptPage));
    QCOMPARE(window.receiptPage->CashAmountEdit->text(), QString());
    // The first F9 already puts the cursor into the cash field, so an amount can be typed at once.
    QCOMPARE(QApplication::focusWidget(), qobject_cast<QWidget*>(window.receiptPage->CashAmountEdit));
    window.F9Action->trigger();
    QCOMPARE(window.receiptPage->CashAmountEdit->text(), QStringLiteral("75.00"));
    window.F1Action->trigger();
    // The focus may be reported for the combo box or for the line edit inside it; both mean the
    // surname field.
    QVERIFY(window.surname_combo->isAncestorOf(QApplication::focusWidget())
            || QApplication::focusWidget() == window.surname_combo);
    window.F2Action->trigger();
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));
    // F12 asks the tools panel for the medical history, without changing the page.
    window.F12Action->trigger();
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.dispensePage));
}

void TestReceptionWindow::sharedKeysGoToTheShownPage()
{
    Reception window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit* colour = window.patientPage->colour_tf;
    // Alt+C: the colour while the patient page is shown (every press), the client tab elsewhere.
    window.stack->setCurrentWidget(window.patientPage);
    // Qt takes turns between shortcuts in one window that share a key, so one correct press proves
    // little. Three in a row show that the patient page gets the key every time.
    for (int press = 0; press < 3; ++press) {
        // The focus is moved away before each press, so finding it on the colour field is the work
        // of that press.
        window.patientPage->name_tf->setFocus();
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
        QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.patientPage));
        QCOMPARE(QApplication::focusWidget(), qobject_cast<QWidget*>(colour));
    }
    // On a page without an Alt+C of its own the window's meaning applies, and the client tab comes
    // up.
    window.stack->setCurrentWidget(window.vaccinationPage);
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.clientPage));
    // A key the window alone has keeps its meaning on every page.
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), qobject_cast<QWidget*>(window.accNo_tf));
}

void TestReceptionWindow::columnResizeWritesGeometryAndWidths()
{
    Reception window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Whatever was stored before is removed, so the keys found below were all written by the one
    // resize.
    settings->remove(QStringLiteral("/Reception"));
    // Column 4 is the one saved as BreedWidth; setting the section sends the header's resize
    // signal as dragging it does.
    window.patient_list->header()->resizeSection(4, 123);
    QStringList keys;
    // allKeys() gives names without a leading slash, while value() and contains() accept one;
    // hence the two spellings.
    for (const QString& key : settings->allKeys())
        if (key.startsWith(QLatin1String("Reception/")))
            keys << key;
    // Four values for the window's geometry and one width for each of the twelve columns: a single
    // resize saves them all.
    QCOMPARE(keys.size(), 4 + 12);
    QCOMPARE(settings->value(QStringLiteral("/Reception/BreedWidth")).toInt(), 123);
    // The pet column was not touched and is saved with the width it has, so an unchanged column is
    // written too.
    QCOMPARE(settings->value(QStringLiteral("/Reception/PetWidth")).toInt(), 48);
    QCOMPARE(settings->value(QStringLiteral("/Reception/width")).toInt(), window.width());
    QVERIFY(settings->contains(QStringLiteral("/Reception/left")));
    // The splitter's position is not part of what a column resize saves.
    QVERIFY(!settings->contains(QStringLiteral("/Reception/split0")));
}

CLINOVA_TEST_MAIN(TestReceptionWindow)
#include "tst_receptionwindow.moc"
