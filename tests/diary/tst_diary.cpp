// The appointment book page: the day plan, the calendar, the keys, and booking, removing and
// searching on each dialect (two pages on one database, a slot taken by another connection).
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include "beeper.h"
#include "clock.h"
#include "dayplan.h"
#include "diary.h"
#include "diaryfixture.h"
#include "ovlistitem.h"

using namespace ClientDocFixture;
using namespace DiaryFixture;

namespace {
// Drives the Diary page through its methods, widgets and shortcuts and compares the rows it shows
// with the rows stored in the Diary table. The helpers find a list row by its time text and turn
// stored bookings into strings. The database tests keep one order: start the database, call
// addRows, which also fixes the clock, and then construct the page, which fills its list while
// being built. The tests share the global utils, settings, DialogSeam, Beeper and Clock, so init
// and cleanup put dialogs, beeps, statement hook and clock back around them.
QTreeWidget* listOf(Diary* page)
{
    return page->findChild<QTreeWidget*>(QStringLiteral("list"));
}

// Compares the text of column 0 exactly, so the time needs its leading zero: "07:30" is found,
// "7:30" is not. Returns null when the current plan has no such row.
QTreeWidgetItem* rowAt(Diary* page, const QString& time)
{
    QTreeWidget* list = listOf(page);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == time)
            return list->topLevelItem(i);
    return nullptr;
}

// Replaces the selection instead of adding to it, so rows left selected by an earlier step do not
// join the next run. Every time passed must be a row of the current plan, because rowAt's result
// is used directly.
void selectRows(Diary* page, const QStringList& times)
{
    listOf(page)->clearSelection();
    for (const QString& t : times)
        rowAt(page, t)->setSelected(true);
}

// Gives one string per booking in time order, for example "2026-12-20 07:30:00 42/420 JV itch". It
// reads the table on the default connection and not the page, so it shows what was really stored.
QStringList bookedEntries()
{
    QStringList entries;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT Entry, AccountNumber, PetNumber, Vet, Complaint FROM Diary ORDER BY Entry"));
    while (q.next()) {
        const QVariant v = q.value(0);
        // A driver may hand Entry back as a date-time or as plain text. Both end in the same
        // format, so one set of expected strings serves all dialects.
        const QString entry = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                                                 : v.toString();
        // The arguments go in with a single arg() call, which replaces the markers in one pass.
        // With chained calls a "%1" inside a complaint would itself be replaced.
        entries << QStringLiteral("%1 %2/%3 %4 %5").arg(entry, q.value(1).toString(), q.value(2).toString(),
                                                        Utility::storedText(q.value(3)), Utility::storedText(q.value(4)));
    }
    return entries;
}
} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the test
// of the same name, and init and cleanup run around each row. addRows stays outside the slots
// section so that it is not run as a test.
class TestDiary : public QObject
{
    Q_OBJECT
private:
    // The vet "JV" in the book (and "XX" not), client 42 with patient 420, the clock on
    // 20 December 2026.
    static bool addRows()
    {
        // The page opens on the clock's date, which is why the expected bookings below carry
        // 2026-12-20.
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        return addOperator(QStringLiteral("jvw"), QStringLiteral("JV"), QStringLiteral("Y")) &&
               addOperator(QStringLiteral("off"), QStringLiteral("XX"), QStringLiteral("N")) &&
               addClient(42, QStringLiteral("Mr"), QStringLiteral("J"), QStringLiteral("O'Brien")) &&
               addPatient(420, 42, QStringLiteral("Rex"));
    }

private slots:
    void init()
    {
        // Scripted dialogs are recorded and answered from a queue, so a message cannot stop the
        // run waiting for a click.
        DialogSeam::setScripted(true);
        DialogSeam::reset();
        Beeper::resetCount();
    }
    void cleanup()
    {
        // The hook set in booking captures that test's local variables by reference. A failed
        // check returns from the test early, so the hook is dropped here as well.
        Db::setStatementHook({});
        release();
        Clock::reset();
    }

    void dayPlan_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("expected");
        // The end is exclusive: 07:30 and 07:45 fit, while 08:00 is the end itself and gets no
        // slot.
        QTest::newRow("two") << "07:30" << "08:00" << 15 << QStringList{"07:30", "07:45"};
        // A step of zero or less would never reach the end, so the expected plan is empty instead
        // of an endless loop.
        QTest::newRow("period 0 ends") << "07:30" << "19:00" << 0 << QStringList();
        QTest::newRow("negative period") << "07:30" << "19:00" << -5 << QStringList();
        // The slot after 23:50 would be 00:15, which as a time of day is before the end again. The
        // plan has to stop at midnight and not wrap round.
        QTest::newRow("to midnight") << "23:00" << "23:59" << 25 << QStringList{"23:00", "23:25", "23:50"};
        QTest::newRow("end before start") << "12:00" << "08:00" << 15 << QStringList();
        QTest::newRow("seconds and one digit") << "7:30:00" << "7:50" << 10 << QStringList{"07:30", "07:40"};
    }
    void dayPlan()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, period);
        QFETCH(QStringList, expected);
        // Uses a settings store of its own, which this test deletes at the end, so the plan
        // depends on the three values written here.
        QSettings* store = TestSupport::freshSettings();
        store->setValue(QStringLiteral("/Global/AppointmentStart"), start);
        store->setValue(QStringLiteral("/Global/AppointmentEnd"), end);
        store->setValue(QStringLiteral("/Global/AppointmentPeriod"), period);
        QStringList got;
        for (const QTime& t : DayPlan::read(store, QStringLiteral("Global")).slotTimes())
            got << t.toString(QStringLiteral("hh:mm"));
        QCOMPARE(got, expected);
        delete store;
    }

    void defaultPlanAndVetPlan()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        Diary page;
        QTreeWidget* list = listOf(&page);
        QCOMPARE(page.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("JV"));
        // Steps of 15 minutes: row 45 is 45 x 15 = 675 minutes after 07:30, which is 18:45.
        QCOMPARE(list->topLevelItemCount(), 46);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("07:30"));
        QCOMPARE(list->topLevelItem(45)->text(0), QStringLiteral("18:45"));
        // The grey band runs from 10:00 up to but not including 15:00, which is 5 hours x 4 = 20
        // rows. Checking 15:00 separately pins down where it ends.
        int grey = 0;
        for (int i = 0; i < 46; ++i) {
            auto* row = static_cast<OvListItem*>(list->topLevelItem(i));
            if (row->getAltVisual() == 1) {
                ++grey;
                QVERIFY(row->text(0) >= QLatin1String("10:00") && row->text(0) <= QLatin1String("14:45"));
            }
        }
        QCOMPARE(grey, 20);
        QCOMPARE(static_cast<OvListItem*>(rowAt(&page, QStringLiteral("15:00")))->getAltVisual(), 0);
        QVERIFY(!list->isSortingEnabled());
        QVERIFY(page.complaintText().isNull());

        // The vet's own period; another vet keeps the global plan.
        settings->setValue(QStringLiteral("/JV/AppointmentPeriod"), 20);
        // A changed setting reaches the list when vetChanged reads the plan again. Only the period
        // was set for JV, so the start stays 07:30 and the second row moves to 07:50.
        page.vetChanged();
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("07:30"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("07:50"));
        QVERIFY(addOperator(QStringLiteral("pk"), QStringLiteral("PK"), QStringLiteral("Y")));
        auto* vets = page.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        page.vetChanged(); // refills the box
        vets->setCurrentIndex(vets->findText(QStringLiteral("PK")));
        page.vetChanged();
        // The refill inside vetChanged must keep the chosen vet; falling back to the first entry
        // would show JV's 20 minute plan.
        QCOMPARE(vets->currentText(), QStringLiteral("PK"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("07:45"));
        QCOMPARE(vets->findText(QStringLiteral("XX")), -1); // not in the book
    }

    void calendar()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        Diary page;
        // March 2025 begins on a Saturday: day 1 is the last button of the first row.
        page.showCal(QDate(2025, 3, 12));
        // Buttons are found by object name, weekday plus row number. Rows begin on Sunday, so in
        // March 2025 sun6 is the 30th and mon6 the 31st.
        auto button = [&](const char* name) { return page.findChild<QToolButton*>(QString::fromLatin1(name)); };
        QCOMPARE(button("sat1")->text(), QStringLiteral("1"));
        // The page is not shown in this test, so isVisible() would be false for all the buttons.
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(!button("sat1")->isHidden());
        QVERIFY(button("fri1")->isHidden());
        QCOMPARE(button("sun6")->text(), QStringLiteral("30"));
        QCOMPARE(button("mon6")->text(), QStringLiteral("31"));
        QVERIFY(button("tue6")->isHidden());
        QCOMPARE(button("wed3")->text(), QStringLiteral("12"));
        QCOMPARE(button("wed3")->palette(), utils->redPalette);
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("yearLabel"))->text(), QStringLiteral("2025"));

        // Back from 31 March 2024 gives 29 February, marked.
        page.diaryDate = QDate(2024, 3, 31);
        page.dateBack();
        QCOMPARE(page.diaryDate, QDate(2024, 2, 29));
        page.dateForward();
        QCOMPARE(page.diaryDate, QDate(2024, 3, 29));
        // The step forward left March on display, so going back again redraws February before its
        // 29th is looked up.
        page.dateBack();
        QToolButton* marked = nullptr;
        for (QToolButton* b : page.dayButtons)
            if (b->text() == QLatin1String("29"))
                marked = b;
        QVERIFY(marked);
        QCOMPARE(marked->palette(), utils->redPalette);

        // The button ids: 6 x column + week; tue3 is 15 and picks its day.
        QSignalSpy clicked(page.dayGroup, &QButtonGroup::idClicked);
        page.showCal(QDate(2025, 3, 1));
        // The drawn month and diaryDate are both set to March 2025, so that the click is expected
        // to give 11 March. With Sunday as column 0, Tuesday is column 2 and tue3 is 6 x 2 + 3 =
        // 15.
        page.diaryDate = QDate(2025, 3, 1);
        button("tue3")->click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 15);
        QCOMPARE(page.diaryDate, QDate(2025, 3, 11));
    }

    void keys()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        Diary page;
        page.show();
        page.activateWindow();
        // Shortcuts and keyboard focus work only in an active window, so the keys must wait for
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        listOf(&page)->setFocus();
        const struct {
            Qt::Key key;
            const char* text;
        } cases[] = {{Qt::Key_F7, "Please first select empty time slot (s)"},
                     {Qt::Key_F5, "No time slot (s) selected to remove"},
                     {Qt::Key_F6, "This time slot not used"}};
        // With a client and patient set, F7 gets as far as complaining about the missing slot
        // selection.
        utils->setDetails(42, 420);
        for (const auto& c : cases) {
            // The history is emptied for each key so that the message of the previous one cannot
            // satisfy the check.
            DialogSeam::clearHistory();
            QTest::keyClick(listOf(&page), c.key);
            QTRY_COMPARE(DialogSeam::last().text, QString::fromLatin1(c.text)); // a shortcut clicks after a moment
        }
        QTest::keyClick(&page, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), page.findChild<QLineEdit*>(QStringLiteral("LineEdit1")));
    }

    void booking_data() { addDialectRows(); }
    void booking()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(addRows());
        // Declared before the pages so that the status bar they write to through utils outlives
        // them.
        QMainWindow window;
        utils->statusBar = window.statusBar();
        Diary page;
        Diary other; // a second station on the same database
        utils->setDetails(42, 420);
        // An apostrophe ends an SQL string literal and a backslash is an escape character in some
        // dialects. The complaint has to come back unchanged from the table and in the list.
        page.findChild<QLineEdit*>(QStringLiteral("LineEdit1"))->setText(QStringLiteral("Dog's ear \\ itch"));

        // 07:30 to 08:00: three rows from 07:30:00.
        selectRows(&page, {"07:30", "07:45", "08:00"});
        page.addEntry();
        QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::last().text));
        QCOMPARE(bookedEntries(), (QStringList{"2026-12-20 07:30:00 42/420 JV Dog's ear \\ itch",
                                               "2026-12-20 07:45:00 42/420 JV Dog's ear \\ itch",
                                               "2026-12-20 08:00:00 42/420 JV Dog's ear \\ itch"}));
        QCOMPARE(rowAt(&page, "07:45")->text(1), QStringLiteral("Mr J O'Brien"));
        QCOMPARE(rowAt(&page, "07:45")->text(2), QStringLiteral("Rex"));
        QCOMPARE(rowAt(&page, "07:45")->text(3), QStringLiteral("Dog's ear \\ itch"));
        QVERIFY(!rowAt(&page, "07:30")->isSelected());
        QVERIFY(rowAt(&page, "08:15")->text(1).isEmpty());
        other.updateDiaryDisplay();
        QCOMPARE(rowAt(&other, "08:00")->text(1), QStringLiteral("Mr J O'Brien"));

        // Over a booked slot nothing is stored.
        selectRows(&page, {"08:00", "08:15"});
        page.addEntry();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("The selected time slot is used"));
        QCOMPARE(bookedEntries().size(), 3);

        // Another station takes 08:45 while this run is being stored: no row of the run stays.
        QSqlDatabase second = QSqlDatabase::cloneDatabase(db.database(), QStringLiteral("second"));
        QVERIFY(second.open());
        bool taken = false;
        int inserts = 0;
        const bool sqlite = dialect == TestDb::SQLite;
        // Puts the rival booking in while addEntry is at work. SQLite allows one writer at a time,
        // so there it must go in at BEGIN, before the run's first insert takes the write lock.
        // Elsewhere it goes in at the second insert, when the run has already stored a row that
        // must be rolled back. The taken flag limits it to one booking.
        Db::setStatementHook([&](const QString& statement) {
            const bool now = sqlite ? statement == QLatin1String("BEGIN")
                                    : statement.startsWith(QLatin1String("INSERT INTO Diary")) && ++inserts == 2;
            if (!now || taken)
                return;
            taken = true;
            QSqlQuery q(second);
            q.prepare(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES (?, 7, 70, 'JV', '')"));
            q.addBindValue(QStringLiteral("2026-12-20 08:45:00"));
            // A failure here returns from the lambda and not from the test, which runs on but is
            // still marked as failed.
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        });
        DialogSeam::clearHistory();
        selectRows(&page, {"08:30", "08:45", "09:00"});
        page.addEntry();
        Db::setStatementHook({});
        QVERIFY(taken);
        QCOMPARE(DialogSeam::history().size(), 1); // the error, once
        // Three earlier bookings plus the rival's make 4; neither 08:30 nor 09:00 of the failed
        // run may remain.
        const QStringList afterRace = bookedEntries();
        QCOMPARE(afterRace.size(), 4);
        QVERIFY(afterRace.last().startsWith(QLatin1String("2026-12-20 08:45:00 7/70")));
        QVERIFY(rowAt(&page, "08:30")->text(1).isEmpty());
        QCOMPARE(rowAt(&page, "08:45")->text(1), QStringLiteral("7")); // no client row: the account
        second.close();

        // Search: the booked slot's client, patient and vet; its complaint.
        QSignalSpy search(&page, &Diary::doSearch);
        listOf(&page)->setCurrentItem(rowAt(&page, "07:45"));
        page.searchEntry();
        QCOMPARE(search.count(), 1);
        QCOMPARE(search.at(0).at(0).toInt(), 42);
        QCOMPARE(search.at(0).at(1).toInt(), 420);
        QCOMPARE(search.at(0).at(2).toString(), QStringLiteral("JV"));
        QCOMPARE(page.complaintText(), QStringLiteral("Dog's ear \\ itch"));
        listOf(&page)->setCurrentItem(rowAt(&page, "12:00"));
        page.searchEntry();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("This time slot not used"));

        // Without a client: "Yes" books account 1, patient 0, which shows and can be removed.
        utils->setDetails(-1, -1);
        // The answer has to be queued before addEntry, which asks its question during the call.
        DialogSeam::queue(QStringLiteral("Yes"));
        selectRows(&page, {"11:00"});
        page.addEntry();
        QCOMPARE(DialogSeam::history().at(DialogSeam::history().size() - 1).caption, QStringLiteral("Clinova - Diary"));
        QCOMPARE(utils->getAccountNumber(), 1);
        QCOMPARE(rowAt(&page, "11:00")->text(1), QStringLiteral("Cash"));
        QCOMPARE(bookedEntries().size(), 5);
        // 11:15 is free, but the run starts on a booked row, so the removal goes ahead and the
        // count drops from 5 to 4.
        selectRows(&page, {"11:00", "11:15"});
        page.removeEntry();
        QCOMPARE(bookedEntries().size(), 4);
        QVERIFY(rowAt(&page, "11:00")->text(1).isEmpty());

        // Removing a run whose first row is free is refused; a booked run goes as a whole.
        selectRows(&page, {"09:00", "09:15"});
        page.removeEntry();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Unused Time Slot"));
        // The free 08:15 at the end does no harm. Three bookings go, and 4 - 3 leaves the other
        // station's 08:45.
        selectRows(&page, {"07:30", "07:45", "08:00", "08:15"});
        page.removeEntry();
        QCOMPARE(bookedEntries().size(), 1);
        other.updateDiaryDisplay();
        QVERIFY(rowAt(&other, "08:00")->text(1).isEmpty());

        // The merchandise patient is refused.
        utils->setDetails(1, 1);
        selectRows(&page, {"16:00"});
        page.addEntry();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("You may not add MERCHANDISE"));
        QCOMPARE(bookedEntries().size(), 1);
    }

    void bookingBetweenSlots_data() { addDialectRows(); }
    void bookingBetweenSlots()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(addRows());
        QMainWindow window;
        utils->statusBar = window.statusBar();
        // Must be set before the page is constructed, because the constructor already reads the
        // plan. The rows are then 07:30, 07:50, 08:10 and so on, so 07:45 matches none of them and
        // 07:50 matches one.
        settings->setValue(QStringLiteral("/Global/AppointmentPeriod"), 20);
        QVERIFY(run(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES (?, 42, 420, 'JV', 'x')"),
                    {QStringLiteral("2026-12-20 07:45:00")}));
        QVERIFY(run(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES (?, 42, 420, 'JV', 'y')"),
                    {QStringLiteral("2026-12-20 07:50:00")}));
        // The day before and the day after stay out.
        QVERIFY(run(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES (?, 42, 420, 'JV', 'z')"),
                    {QStringLiteral("2026-12-19 07:30:00")}));
        QVERIFY(run(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES (?, 42, 420, 'JV', 'z')"),
                    {QStringLiteral("2026-12-21 00:00:00")}));
        // Counting starts just before the constructor, whose own drawing already meets the 07:45
        // entry. The test accepts one or more beeps there, and then requires exactly one more for
        // a single redraw.
        Beeper::resetCount();
        Diary page;
        const int first = Beeper::count();
        QVERIFY(first >= 1);
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Duplicate diary entry at 07:45:00\nCheck preferences"));
        page.updateDiaryDisplay();
        QCOMPARE(Beeper::count(), first + 1);
        // The entry at 07:45 is reported and not moved to the nearest earlier row.
        QVERIFY(rowAt(&page, "07:30")->text(1).isEmpty());
        QCOMPARE(rowAt(&page, "07:50")->text(3), QStringLiteral("y"));
        // Counts the rows with a client name over the whole list, so an entry placed on an
        // unexpected row would be noticed too.
        int shown = 0;
        for (int i = 0; i < listOf(&page)->topLevelItemCount(); ++i)
            shown += listOf(&page)->topLevelItem(i)->text(1).isEmpty() ? 0 : 1;
        QCOMPARE(shown, 1);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
CLINOVA_TEST_MAIN(TestDiary)
#include "tst_diary.moc"
