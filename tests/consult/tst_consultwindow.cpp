// The consultation window: its form, the pages in their tabs, settings kept in the real settings
// file, the tick (log-on, refreshes), the quit question, the locks and the move boxes.
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "client.h"
#include "clock.h"
#include "complaint.h"
#include "consult.h"
#include "consultfixture.h"
#include "diary.h"
#include "dispense.h"
#include "image.h"
#include "invoice.h"
#include "patient.h"
#include "patientgui.h"
#include "settingsfile.h"
#include "tools.h"
#include "vaccination.h"

using namespace ConsultFixture;

namespace {
// The settings as a second program would read them from the file.
QVariant fromFile(const QString& key)
{
    // QSettings puts off writing to the file, so the shared object is made to write first.
    settings->sync();
    // A key that is not in the file comes back as an invalid QVariant; callers use isValid() to
    // show that nothing was written yet.
    QScopedPointer<QSettings> file(SettingsFile::open());
    return file->value(key);
}
} // namespace

// Drives a Consult window directly, without the station start-up, on a new SQLite database for
// each test and data row. init() opens the database and starts the fixture on it; cleanup()
// releases the fixture and then deletes the database. The window and the tests share the globals
// utils and settings, and fromFile() shows what has reached the file. Ticks are made by calling
// checkQueuesTimeout() rather than by waiting, so their number is exact, and DialogSeam must be
// given its answers before the call that asks.
class TestConsultWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshWindow();
    void pagesInTheirTabs();
    void settingsKeptInTheFile();
    void quitQuestion_data();
    void quitQuestion();
    void tickLogsOnThenRefreshesEveryThird();
    void lockGui();
    void moveBoxesExcludeEachOther();
    void keys();
    void searchFromTheAppointmentBook();

private:
    // Made by init() and deleted by cleanup(), so entries and settings of one test do not meet the
    // next.
    TestDb* m_db = nullptr;
};

void TestConsultWindow::init()
{
    m_db = new TestDb;
    QString why;
    // The fixture is started only if the database opened, and whichever step fails explains itself
    // in why. A failure here keeps QTest from running the test body.
    if (m_db->open(TestDb::SQLite, &why) != TestDb::Ok || !ConsultFixture::start(*m_db, &why))
        QFAIL(qPrintable(why));
}

void TestConsultWindow::cleanup()
{
    // Comes before the delete, because the fixture was started on this database.
    release();
    delete m_db;
    m_db = nullptr;
    // A failed check leaves a test at once, before its own Clock::reset(), and the set time would
    // then last into the next test.
    Clock::reset();
}

void TestConsultWindow::freshWindow()
{
    Consult window(nullptr, "consult");
    QCOMPARE(window.objectName(), QStringLiteral("consult"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Clinova - Consult"));
    QCOMPARE(window.pos(), QPoint(2, 26));
    // 796 x 574, or wider where the pages need more room with the fonts at hand.
    QCOMPARE(window.size(), QSize(796, 574).expandedTo(window.minimumSizeHint()));
    // Fonts may widen the window but not heighten it: a hint taller than 574 passes the line above
    // and fails here.
    QVERIFY(window.height() == 574);
    // Widths and titles run in step with the column index. The list has nine columns, and the last
    // two, 7 and 8, are hidden.
    const int widths[] = {30, 60, 130, 100, 330, 60, 60};
    const char* titles[] = {"Vet", "QNumber", "Surname", "Patient", "Complaint", "Acc. #", "Pat. #"};
    QCOMPARE(window.queue_list->columnCount(), 9);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(window.queue_list->columnWidth(i), widths[i]);
        QCOMPARE(window.queue_list->headerItem()->text(i), QLatin1String(titles[i]));
        QVERIFY(!window.queue_list->isColumnHidden(i));
    }
    QVERIFY(window.queue_list->isColumnHidden(7));
    QVERIFY(window.queue_list->isColumnHidden(8));
    QCOMPARE(window.queue_list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!window.queue_list->isSortingEnabled());

    QStringList queues;
    for (int i = 0; i < window.queue_combo->count(); ++i)
        queues << window.queue_combo->itemText(i);
    // The order counts as well as the names, since queueChanged() is given an index into this
    // list.
    QCOMPARE(queues, Consult::queueKinds());
    // This first text has a space after the closing tag. A refresh sets it without that space, so
    // the two can be told apart in the tick test.
    QCOMPARE(window.queueLabel->text(), QStringLiteral("<font color=\"#ff0000\">C </font> H T R M"));
    QCOMPARE(window.dequeue_pb->text(), QStringLiteral("De-Queue"));
    QCOMPARE(window.dequeue_pb->palette().color(QPalette::ButtonText), utils->redPalette.color(QPalette::ButtonText));
    QCOMPARE(window.hospital_tb->text(), QStringLiteral("&Hospitalise on Save/Process"));
    QCOMPARE(window.theatre_tb->text(), QStringLiteral("Move to &Theatre on Save/Process"));
    QCOMPARE(window.show_proc_tb->toolTip(),
             QStringLiteral("Checking this radio buttonwill enable\nselection of processed patients"));
    QVERIFY(!window.icon_pb->icon().isNull());
    QCOMPARE(window.date_lcd->digitCount(), 10);
    // A single-shot timer does not fire again by itself, so a tick has to start it anew; the tick
    // test checks that it did.
    QVERIFY(window.tickTimer->isActive() && window.tickTimer->isSingleShot());
    QCOMPARE(window.tickTimer->interval(), 1000);
    // -1 means none, here and in the two numbers below: no claimed entry, no client, no patient.
    QCOMPARE(window.heldNumber, -1);
    QCOMPARE(utils->getAccountNumber(), -1);
    QCOMPARE(utils->getPatientNumber(), -1);
    QCOMPARE(window.queue_list->topLevelItemCount(), 0);
}

void TestConsultWindow::pagesInTheirTabs()
{
    Consult window;
    // The order of the captions is the order of the tabs, and pages below must list the same
    // order. The & marks the letter used with Alt.
    const QStringList captions{QStringLiteral("F2 &Dispense"), QStringLiteral("&Vaccination"), QStringLiteral("&Patient"),
                               QStringLiteral("&Client"), QStringLiteral("F10 C&omplaint"), QStringLiteral("Docu&ments"),
                               QStringLiteral("&Utility"), QStringLiteral("Ima&ges"), QStringLiteral("F11 Appointm&ents")};
    QCOMPARE(window.stack->count(), captions.size()); // the form's "Tab 1" is gone
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(window.stack->tabText(i), captions.at(i));
    const QList<QWidget*> pages{window.dispensePage, window.vaccinationPage, window.patientPage, window.clientPage,
                                window.complaintPage,  window.invoicePage,     window.toolsPage,
                                window.imagePage,      window.diaryPage};
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(window.stack->widget(i), pages.at(i));
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(pages.at(i)->parentWidget()->parentWidget(), qobject_cast<QWidget*>(window.stack));
    }
    // The dispensing page waits for a claimed entry.
    QVERIFY(!window.dispensePage->isEnabled());
    QVERIFY(window.complaintPage->isEnabled());
    QCOMPARE(window.clientPage->font(), QApplication::font());
    QCOMPARE(window.diaryPage->font(), QApplication::font());
}

void TestConsultWindow::settingsKeptInTheFile()
{
    {
        // The block ends this window's life before the file is read again, because the pane sizes
        // are written only by the destructor.
        Consult window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(40, 50);
        window.resize(900, 620);
        // Moving and resizing the window has not written the column widths; it takes the resized
        // column below to do that.
        QVERIFY(!fromFile(QStringLiteral("/Consult/AccountWidth")).isValid());
        // Column 5 is "Acc. #" and goes from 60 to 95. The columns left alone must be saved with
        // their old widths, 60 and 30.
        window.queue_list->header()->resizeSection(5, 95);
        // A resize writes the geometry and every width at once.
        QCOMPARE(fromFile(QStringLiteral("/Consult/AccountWidth")).toInt(), 95);
        QCOMPARE(fromFile(QStringLiteral("/Consult/PatientNoWidth")).toInt(), 60);
        QCOMPARE(fromFile(QStringLiteral("/Consult/VetWidth")).toInt(), 30);
        QCOMPARE(fromFile(QStringLiteral("/Consult/width")).toInt(), 900);
        // Compared with the real position, not with 40, as a window manager may place the window
        // elsewhere.
        QCOMPARE(fromFile(QStringLiteral("/Consult/left")).toInt(), window.x());
        QVERIFY(!fromFile(QStringLiteral("/Consult/split0")).isValid());
        // The splitter shares out the room it has, so the saved sizes need not be 200 and 300.
        // That is why the test reads both back and compares them with the next window's.
        window.splitter1->setSizes({200, 300});
    }
    // The destructor wrote the panes; the widths stay as the resize left them.
    const int pane0 = fromFile(QStringLiteral("/Consult/split0")).toInt();
    const int pane1 = fromFile(QStringLiteral("/Consult/split1")).toInt();
    QVERIFY(pane0 > 0 && pane1 > 0);
    // There are two panes, so a third key would mean that the destructor counted wrongly.
    QVERIFY(!fromFile(QStringLiteral("/Consult/split2")).isValid());
    QCOMPARE(fromFile(QStringLiteral("/Consult/height")).toInt(), 620);

    // Another start reads them back.
    Consult again;
    QCOMPARE(again.queue_list->columnWidth(5), 95);
    QCOMPARE(again.queue_list->columnWidth(6), 60);
    QCOMPARE(again.size(), QSize(900, 620));
    // A splitter has its final sizes only after the window is laid out, so the window is shown
    // before they are compared.
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.splitter1->sizes(), (QList<int>{pane0, pane1}));
}

void TestConsultWindow::quitQuestion_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("&No") << QVariant(QStringLiteral("&No")) << false;
    // An invalid answer means that nothing is queued: the box is then cancelled, as with Escape,
    // and the window must stay open.
    QTest::newRow("Escape") << QVariant() << false;
    QTest::newRow("&Yes") << QVariant(QStringLiteral("&Yes")) << true;
}

void TestConsultWindow::quitQuestion()
{
    QFETCH(QVariant, answer);
    QFETCH(bool, closes);
    Consult window;
    window.show();
    if (answer.isValid())
        DialogSeam::queue(answer);
    // close() returns whether the window agreed to close, so it must be false for "&No" and for
    // Escape.
    QCOMPARE(window.close(), closes);
    QCOMPARE(window.isVisible(), !closes);
    const DialogSeam::Record asked = DialogSeam::last();
    QCOMPARE(asked.icon, QMessageBox::Information);
    QCOMPARE(asked.caption, QStringLiteral("Consult"));
    QCOMPARE(asked.text, QStringLiteral("Are you sure you wish to quit ?"));
    QCOMPARE(asked.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
}

void TestConsultWindow::tickLogsOnThenRefreshesEveryThird()
{
    QVERIFY(operatorWithCode(QStringLiteral("doc"), QStringLiteral("DR"), QStringLiteral("2468")));
    QVERIFY(owner(20, QStringLiteral("Smith")) && patient(21, 20, QStringLiteral("Rex")));
    const Entry rex{QStringLiteral("Smith"), 20, QStringLiteral("Rex"), 21};
    QVERIFY(queue(QStringLiteral("ConsultQ"), rex) > 0);
    Consult window;
    // A wrong code is asked again; the right one logs on.
    DialogSeam::queue(QVariantList{QStringLiteral("1111"), QStringLiteral("2468")});
    window.checkQueuesTimeout();
    QCOMPARE(DialogSeam::history().size(), 2);
    QCOMPARE(window.windowTitle(), QStringLiteral("Consult - doc"));
    QCOMPARE(settings->value(QStringLiteral("/Consult/Initials")).toString(), QStringLiteral("DR"));
    QVERIFY(window.tickTimer->isActive());
    // The log-on tick counts as the first of three but does not fill the list, although an entry
    // is already waiting.
    QCOMPARE(window.queue_list->topLevelItemCount(), 0);
    window.checkQueuesTimeout();
    QCOMPARE(window.queue_list->topLevelItemCount(), 0);
    window.checkQueuesTimeout(); // third tick: the first refresh
    QCOMPARE(window.queue_list->topLevelItemCount(), 1);
    QCOMPARE(window.queueLabel->text(), QStringLiteral("<font color=\"#ff0000\">C </font>H T R M"));
    QVERIFY(window.tickTimer->isActive());
    QCOMPARE(DialogSeam::history().size(), 2); // the log-on ran once

    // The same patient queued twice makes two entries, not one. Ticks 4 and 5 still show one row,
    // and tick 6 shows both.
    QVERIFY(queue(QStringLiteral("ConsultQ"), rex) > 0);
    window.checkQueuesTimeout();
    window.checkQueuesTimeout();
    QCOMPARE(window.queue_list->topLevelItemCount(), 1);
    window.checkQueuesTimeout();
    QCOMPARE(window.queue_list->topLevelItemCount(), 2);

    // The clock follows a tick that does not fall on second 0.
    window.show();
    // The display cannot give back its text, so the check compares pictures: it grabs the display,
    // shows the expected text and grabs again. The expected text stays on the display afterwards,
    // so the true time has to be checked first; asking for 23:58 first would leave that on show
    // and spoil the check for 00:01.
    const auto shown = [&window](const QString& text) {
        const QImage now = window.time_lcd->grab().toImage();
        window.time_lcd->display(text);
        return now == window.time_lcd->grab().toImage();
    };
    // These are ticks 7 and 8, so no refresh falls among them. Seconds 30 and 17 show that the
    // display does not wait for a full minute, and the step from 23:58 to 00:01 crosses midnight.
    Clock::set(QDateTime(QDate(2024, 6, 12), QTime(23, 58, 30)));
    window.checkQueuesTimeout();
    Clock::set(QDateTime(QDate(2024, 6, 13), QTime(0, 1, 17)));
    window.checkQueuesTimeout();
    QVERIFY(shown(QStringLiteral("00:01")));
    QVERIFY(!shown(QStringLiteral("23:58")));
    Clock::reset();
}

void TestConsultWindow::lockGui()
{
    Consult window;
    const QList<QWidget*> locked{window.queue_list, window.dequeue_pb, window.queue_combo, window.show_proc_tb};
    // The message must be announced before the call, and the test fails if it does not come. The
    // letter tells whether the controls are usable afterwards: N for lockGui(true), Y for
    // lockGui(false).
    QTest::ignoreMessage(QtDebugMsg, "Lock Gui ? N");
    window.lockGui(true);
    for (QWidget* w : locked)
        QVERIFY(!w->isEnabled());
    // The two move boxes take effect on Save/Process, so they stay usable while the queue controls
    // are locked.
    QVERIFY(window.hospital_tb->isEnabled());
    QVERIFY(window.theatre_tb->isEnabled());
    QTest::ignoreMessage(QtDebugMsg, "Lock Gui ? Y");
    window.lockGui(false);
    for (QWidget* w : locked)
        QVERIFY(w->isEnabled());
}

void TestConsultWindow::moveBoxesExcludeEachOther()
{
    Consult window;
    window.theatre_tb->setChecked(true);
    window.hospital_tb->setChecked(true);
    QVERIFY(!window.theatre_tb->isChecked());
    window.theatre_tb->setChecked(true);
    QVERIFY(!window.hospital_tb->isChecked());
    // Switching one box off must not switch the other on: having neither is allowed, unlike in an
    // exclusive button group.
    window.theatre_tb->setChecked(false);
    QVERIFY(!window.hospital_tb->isChecked() && !window.theatre_tb->isChecked());
    // Showing the Hospital queue switches "Hospitalise" on; another queue switches it off.
    window.queue_combo->setCurrentIndex(1);
    window.queueChanged(1);
    QVERIFY(window.hospital_tb->isChecked());
    window.queue_combo->setCurrentIndex(2);
    window.queueChanged(2);
    QVERIFY(!window.hospital_tb->isChecked());
}

void TestConsultWindow::keys()
{
    Consult window;
    window.show();
    // Being exposed is not enough here: QApplication::focusWidget() gives null until the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.F11Action->trigger();
    QCOMPARE(window.stack->currentWidget(), qobject_cast<QWidget*>(window.diaryPage));
    window.F1Action->trigger();
    QCOMPARE(QApplication::focusWidget(), qobject_cast<QWidget*>(window.queue_list));
    // F12 is the tools panel's medical history, of no patient yet.
    window.F12Action->trigger();
    // A count of one also shows that F11 and F1 raised no box.
    QCOMPARE(DialogSeam::history().size(), 1);
    QCOMPARE(DialogSeam::last().caption + QLatin1Char('|') + DialogSeam::last().text,
             QStringLiteral("Medical History|You have not selected a valid patient."));
    window.stack->setCurrentWidget(window.clientPage);
    // The focus was on the queue list, so changing the tab has to move it. isAncestorOf() is false
    // for the page itself, hence the second test.
    QVERIFY(window.clientPage->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == window.clientPage);
}

void TestConsultWindow::searchFromTheAppointmentBook()
{
    QVERIFY(owner(30, QStringLiteral("Jones")) && patient(31, 30, QStringLiteral("Bella")));
    QVERIFY(queue(QStringLiteral("ConsultQ"), Entry{QStringLiteral("Jones"), 30, QStringLiteral("Bella"), 31}) > 0);
    Consult window;
    // The test emits the page's signal itself, with account, patient and initials, so no
    // appointment has to be made. The lines below then expect the client and patient pages to be
    // filled.
    emit window.diaryPage->doSearch(30, 31, QStringLiteral("DR"));
    QCOMPARE(utils->getAccountNumber(), 30);
    QCOMPARE(utils->getPatientNumber(), 31);
    QCOMPARE(window.clientPage->surname_tf->text(), QStringLiteral("Jones"));
    QCOMPARE(window.patientPage->name_tf->text(), QStringLiteral("Bella"));
    // No entry is claimed.
    QCOMPARE(window.heldNumber, -1);
    // In a new database the first entry has number 1. Its status is still "O", so the search
    // showed the patient without taking the entry from the queue.
    QCOMPARE(status(QStringLiteral("ConsultQ"), 1), QStringLiteral("O"));
}

CLINOVA_TEST_MAIN(TestConsultWindow)
#include "tst_consultwindow.moc"
