// The date picker, the small dialogs and the text edit, on real widgets.
#include "testsupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "clock.h"
#include "datedialog.h"
#include "infodialog.h"
#include "ovedit.h"
#include "ovlistdialog.h"
#include "ui_dategui.h"
#include "utility.h"
#include "corefixture.h"

namespace {
// Months count from 1 here but the group's ids start at 0, so March is id 2. QButtonGroup::button
// gives null for an id it does not hold and the callers use the result at once, so month must lie
// between 1 and 12.
QAbstractButton* monthButton(DateDialog& d, int month)
{
    return d.monthButtons->button(month - 1);
}

// The months whose button shows the marked colours.
QList<int> markedMonths(DateDialog& d)
{
    // The whole year is scanned, not just the expected month, so comparing the result with a
    // one-element list also proves that the other eleven buttons have lost their mark.
    QList<int> out;
    for (int m = 1; m <= 12; ++m) {
        // Both colours must match: a button with red text on another background does not count as
        // marked.
        const QPalette p = monthButton(d, m)->palette();
        if (p.color(QPalette::ButtonText) == QColor(Qt::red) && p.color(QPalette::Button) == QColor(51, 153, 255))
            out << m;
    }
    return out;
}

// Runs the steps on the dialog: "+", "-", "first", "last", "m<n>" (month button n), "t<date>"
// (a date typed into the field).
void run(DateDialog& d, const QStringList& steps)
{
    // Steps run in list order on the same dialog, so a later step sees what an earlier one left.
    // "first" and "last" call the dialog's methods directly, the others go through the widgets.
    // For "m7", mid(1) gives "7" and button id 6 is clicked. A step that fits no branch is passed
    // over silently, so a misspelt one shows up only through a wrong end date.
    for (const QString& s : steps) {
        if (s == "+")
            QTest::mouseClick(d.ui->toolButton1, Qt::LeftButton);
        else if (s == "-")
            QTest::mouseClick(d.ui->toolButton2, Qt::LeftButton);
        else if (s == "first")
            d.setFirstDayOfMonth();
        else if (s == "last")
            d.setLastDayOfMonth();
        else if (s.startsWith('m'))
            QTest::mouseClick(monthButton(d, s.mid(1).toInt()), Qt::LeftButton);
        else if (s.startsWith('t'))
            d.ui->dateEdit1->setDate(QDate::fromString(s.mid(1), "yyyy-MM-dd"));
    }
}
}

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. The tests share the settings, the utils object and the clock, so each one
// sets the values it depends on before it builds its widget. Widgets live on the stack and take
// simulated mouse and key events, and the checks read their visible state.
class TestWidgets : public QObject
{
    Q_OBJECT
    TestDb db;

private slots:
    void initTestCase()
    {
        CORE_PREPARE(db, TestDb::SQLite);
        // The name matches the "Reception" settings group that listDialog fills to change the
        // button fonts, so the two have to change together.
        utils = new Utility(QStringLiteral("Reception"));
    }
    void cleanupTestCase()
    {
        // The date tests pin the clock to fixed days; this undoes the last of those settings.
        Clock::reset();
        CoreFixture::release();
    }
    // Qt Test calls this before each test and before each data row. Without it the AutoCase value
    // stored by one editCapitals row would still be there for a later row that wants the key
    // missing.
    void init() { settings->remove("Global"); }

    void dateOpens()
    {
        // The clock has to be set before the dialog is built, because the dialog is expected to
        // open on the clock's date, not the machine's.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        DateDialog d;
        d.show();
        QCOMPARE(d.windowTitle(), QString("Date Selection"));
        QCOMPARE(d.objectName(), QString("DateGui"));
        QVERIFY(d.isModal());
        QCOMPARE(d.selectedDate(), QDate(2024, 3, 15));
        QCOMPARE(d.ui->buttonGroup1->title(), QString("2024-03"));
        QCOMPARE(markedMonths(d), QList<int>{3});
        QCOMPARE(monthButton(d, 1)->text(), QString("Jan."));
        QCOMPARE(monthButton(d, 12)->text(), QString("Dec."));
        // Only lower bounds are checked, since fonts and styles can make the layout larger.
        QVERIFY(d.width() >= 290 && d.height() >= 217);
    }

    void datePicks_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QDate>("result");
        // A day that the new month lacks is cut to that month's last day: 31 January becomes 28
        // February, or 29 in the leap year of the next row.
        QTest::newRow("31 Jan to Feb") << QDate(2023, 1, 31) << QStringList{"m2"} << QDate(2023, 2, 28);
        QTest::newRow("31 Jan to Feb, leap year") << QDate(2024, 1, 31) << QStringList{"m2"} << QDate(2024, 2, 29);
        // Without "last" the day number is carried over, so 30 April gives 30 May although 30 was
        // the end of April. The next row adds "last", and then the end of the month is what is
        // kept, giving 31 May.
        QTest::newRow("30 Apr to May") << QDate(2024, 4, 30) << QStringList{"m5"} << QDate(2024, 5, 30);
        QTest::newRow("30 Apr to May, last day") << QDate(2024, 4, 30) << QStringList{"last", "m5"} << QDate(2024, 5, 31);
        // "+" and "-" move by one year. 29 February has no counterpart in 2025 or 2023, so both
        // directions end on the 28th.
        QTest::newRow("29 Feb plus") << QDate(2024, 2, 29) << QStringList{"+"} << QDate(2025, 2, 28);
        QTest::newRow("29 Feb minus") << QDate(2024, 2, 29) << QStringList{"-"} << QDate(2023, 2, 28);
        // Here "last" leaves the date at 28 February 2023 but is remembered, so a year later the
        // result is the 29th and not the 28th.
        QTest::newRow("28 Feb last day plus") << QDate(2023, 2, 28) << QStringList{"last", "+"} << QDate(2024, 2, 29);
        // The date goes from 1 March 2024 to 1 March 2025, then 1 July 2025, then 1 July 2024: the
        // first day holds through year and month steps alike.
        QTest::newRow("first day kept") << QDate(2024, 3, 15) << QStringList{"first", "+", "m7", "-"} << QDate(2024, 7, 1);
        // The later choice replaces the earlier one: 31 March, then 1 March, then 1 April. Had
        // "last" stayed in force, the result would be 30 April.
        QTest::newRow("first after last") << QDate(2024, 3, 15) << QStringList{"last", "first", "m4"} << QDate(2024, 4, 1);
        QTest::newRow("month keeps year") << QDate(2021, 3, 15) << QStringList{"m12"} << QDate(2021, 12, 15);
        // A typed date becomes the new starting point, so the month button keeps its year 2022 and
        // day 9 and not those of today.
        QTest::newRow("typed date") << QDate(2024, 3, 15) << QStringList{"t2022-08-09", "m1"} << QDate(2022, 1, 9);
        QTest::newRow("period end after start") << QDate(2024, 3, 15) << QStringList{"first", "m6", "last"} << QDate(2024, 6, 30);
    }
    void datePicks()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, steps);
        QFETCH(QDate, result);
        Clock::set(QDateTime(today, QTime(12, 0)));
        DateDialog d;
        d.show();
        run(d, steps);
        // The field, the stored date, the group title and the marked button are four views of one
        // date, and each has to follow after every kind of step.
        QCOMPARE(d.selectedDate(), result);
        QCOMPARE(d.chosenDate, result);
        QCOMPARE(d.ui->buttonGroup1->title(), result.toString("yyyy-MM"));
        QCOMPARE(markedMonths(d), QList<int>{result.month()});
    }

    void dateEscapeKeepsField()
    {
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        DateDialog d;
        // exec() blocks until the dialog closes, so the clicks are queued with a zero timer and
        // run once its event loop has started.
        QTimer::singleShot(0, &d, [&d] {
            // Id 10 is November, counted from 0, which is why 15 November is expected below.
            QTest::mouseClick(d.monthButtons->button(10), Qt::LeftButton);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        // Escape rejects the dialog but does not put the date back, so a caller has to look at the
        // result of exec() before it uses selectedDate().
        QCOMPARE(d.selectedDate(), QDate(2024, 11, 15));
        // The same dialog is run a second time: an earlier rejection must not stop it from being
        // accepted.
        QTimer::singleShot(0, &d, [&d] { QTest::mouseClick(d.ui->pushButton15, Qt::LeftButton); });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
    }

    void dateGuiSlotsDoNothing()
    {
        DateGui g(nullptr, "picker");
        QCOMPARE(g.objectName(), QString("picker"));
        // The date is read before the clicks and compared with itself afterwards, so the test does
        // not depend on what the bare form starts with.
        const QDate shown = g.ui->dateEdit1->date();
        QTest::mouseClick(g.ui->toolButton1, Qt::LeftButton);
        QTest::mouseClick(g.ui->Button5, Qt::LeftButton);
        QCOMPARE(g.ui->dateEdit1->date(), shown);
        // The title is still the form's own text; the year and month seen in dateOpens come from
        // DateDialog, not from this class.
        QCOMPARE(g.ui->buttonGroup1->title(), QString("buttonGroup1"));
    }

    void editCapitals_data()
    {
        QTest::addColumn<QString>("setting"); // empty: key missing
        QTest::addColumn<bool>("autoCase");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        // An empty setting leaves the key out, and capitals are still made: a missing key counts
        // as on.
        QTest::newRow("hello world") << "" << true << "hello world" << "Hello World";
        QTest::newRow("setting Yes") << "Yes" << true << "hello world" << "Hello World";
        QTest::newRow("setting No") << "No" << true << "hello world" << "hello world";
        // The value is compared with case: "yes" in small letters does not switch the capitals on.
        QTest::newRow("setting yes") << "yes" << true << "hello world" << "hello world";
        QTest::newRow("autoCase off") << "Yes" << false << "hello world" << "hello world";
        // A second blank in a row is dropped, and blanks before the first word vanish altogether
        // in the next row. Blanks alone shrink to a single one, because the last space typed stays
        // until another key follows.
        QTest::newRow("two spaces") << "" << true << "a  b" << "A B";
        QTest::newRow("leading spaces") << "" << true << "   ab" << "Ab";
        QTest::newRow("only spaces") << "" << true << "   " << " ";
        QTest::newRow("after a line break") << "" << true << "one\ntwo three" << "One\nTwo Three";
    }
    void editCapitals()
    {
        QFETCH(QString, setting);
        QFETCH(bool, autoCase);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        // The setting is written before the editor is built, so it counts whether it is read then
        // or at each key. QSettings ignores the leading slash, so init() clears this same key when
        // it removes "Global".
        if (!setting.isEmpty())
            settings->setValue("/Global/AutoCase", setting);
        OvEdit edit;
        edit.autoCase = autoCase;
        edit.show();
        // Keys are sent one by one because the editor reworks its text as they arrive. A line
        // break goes in as the Return key, as a user would press it.
        for (QChar c : keys) {
            if (c == '\n')
                QTest::keyClick(&edit, Qt::Key_Return);
            else
                QTest::keyClicks(&edit, QString(c));
        }
        QCOMPARE(edit.toPlainText(), text);
        // Rewriting the text could throw the cursor back, and the next letter would then land in
        // the wrong place.
        QCOMPARE(edit.textCursor().position(), text.size()); // the cursor stays at the end
    }

    void editOtherKeys()
    {
        OvEdit edit;
        edit.show();
        QTest::keyClicks(&edit, "ab ");
        QCOMPARE(edit.toPlainText(), QString("Ab "));
        QTest::keyClick(&edit, Qt::Key_Left); // a key that is not the space bar drops the blank
        QCOMPARE(edit.toPlainText(), QString("Ab"));

        edit.setPlainText("   ");
        // setPlainText leaves the cursor at the start, so it is moved behind the blanks before the
        // keys are tried.
        edit.moveCursor(QTextCursor::End);
        QTest::keyClick(&edit, Qt::Key_Shift); // a modifier key changes nothing
        QCOMPARE(edit.toPlainText(), QString("   "));
        // End does not move the cursor here, yet it is no modifier, so the blanks before the
        // cursor go and nothing is left.
        QTest::keyClick(&edit, Qt::Key_End);
        QCOMPARE(edit.toPlainText(), QString());

        edit.setPlainText("abc");
        edit.moveCursor(QTextCursor::Start);
        // Right takes the cursor from 0 to 1, and the letter it has passed turns into a capital.
        // The position checked below shows that this change does not push the cursor any further.
        QTest::keyClick(&edit, Qt::Key_Right);
        QCOMPARE(edit.toPlainText(), QString("Abc"));
        QCOMPARE(edit.textCursor().position(), 1);
        edit.setPlainText("abc");
        edit.moveCursor(QTextCursor::Start);
        QTest::keyClick(&edit, Qt::Key_Home); // cursor at the very start: nothing more
        QCOMPARE(edit.toPlainText(), QString("abc"));
    }

    // Typing as a keyboard sends it (Shift and Ctrl pressed as keys of their own, selections
    // made and replaced): the text stays as typed.
    void editTypedAsTyped_data()
    {
        QTest::addColumn<QString>("steps"); // text, or <Shift>, <Ctrl>, <Ctrl+A>, <Home>, <End>, <Back>, <Del>, <S-Left>
        QTest::addColumn<QString>("text");
        QTest::newRow("Shift for a capital after a blank") << "zel <Shift>T<Shift>own" << "Zel Town";
        QTest::newRow("Shift for every capital") << "<Shift>Zel <Shift>Town <Shift>Hall" << "Zel Town Hall";
        QTest::newRow("Ctrl alone") << "zel <Ctrl>town" << "Zel Town";
        QTest::newRow("Ctrl+A, Backspace deletes all") << "zel town<Ctrl><Ctrl+A><Back>" << "";
        QTest::newRow("Ctrl+A, Delete deletes all") << "zel town<Ctrl+A><Del>" << "";
        QTest::newRow("Ctrl+A after a blank, Backspace") << "zel <Ctrl><Ctrl+A><Back>" << "";
        // After the replacement "new" stands at the start of the text, so its first letter is
        // raised like that of any first word.
        QTest::newRow("Ctrl+A, typing replaces all") << "zel town<Ctrl+A>new" << "New";
        QTest::newRow("a word selected and replaced") << "zel town<S-Left><S-Left><S-Left><S-Left>city" << "Zel City";
        // Five steps left select "town " with its blank. Deleting that leaves "Zel ", and since
        // Backspace is not the space bar, the blank now at the end goes too.
        QTest::newRow("a selection after a blank deleted") << "zel town <S-Left><S-Left><S-Left><S-Left><S-Left><Back>" << "Zel";
        // Four steps right from the start select "Abc " and Delete removes it. The word left over
        // moves to the start and gets its capital.
        QTest::newRow("Shift and arrows select, Delete") << "abc def<Home><S-Right><S-Right><S-Right><S-Right><Del>" << "Def";
    }
    void editTypedAsTyped()
    {
        QFETCH(QString, steps);
        QFETCH(QString, text);
        OvEdit edit;
        edit.show();
        // A match is either one whole name in angle brackets or one single character, so "l
        // <Shift>T" splits into l, a blank, <Shift> and T. A bracketed name without a branch below
        // would be typed as plain text, so a new name needs its own branch.
        static const QRegularExpression token(QStringLiteral("<[^>]+>|[^<]"));
        for (auto it = token.globalMatch(steps); it.hasNext();) {
            const QString t = it.next().captured();
            if (t == "<Shift>")
                QTest::keyClick(&edit, Qt::Key_Shift, Qt::ShiftModifier);
            else if (t == "<Ctrl>")
                QTest::keyClick(&edit, Qt::Key_Control, Qt::ControlModifier);
            else if (t == "<Ctrl+A>")
                QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
            else if (t == "<Home>")
                QTest::keyClick(&edit, Qt::Key_Home);
            else if (t == "<End>")
                QTest::keyClick(&edit, Qt::Key_End);
            else if (t == "<Back>")
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else if (t == "<Del>")
                QTest::keyClick(&edit, Qt::Key_Delete);
            else if (t == "<S-Left>")
                QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
            else if (t == "<S-Right>")
                QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
            else
                QTest::keyClicks(&edit, t);
        }
        QCOMPARE(edit.toPlainText(), text);
    }

    // A selection made with Ctrl+A stays whole while modifier keys are pressed.
    void editSelectionKept()
    {
        OvEdit edit;
        edit.show();
        QTest::keyClicks(&edit, "zel town");
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(&edit, Qt::Key_Control, Qt::ControlModifier);
        // The text was typed in small letters; the selection shows the capitals and still covers
        // both words after the two modifier keys.
        QCOMPARE(edit.textCursor().selectedText(), QString("Zel Town"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.toPlainText(), QString());
    }

    // Capitals typed with Shift, as people type them: the Shift pressed on its own before the
    // letter changes nothing, so the blank before the word stays; so do Control, Alt and
    // Caps Lock.
    void editShiftKeepsBlanks_data()
    {
        QTest::addColumn<int>("modifier");
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Control") << int(Qt::Key_Control);
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock);
    }
    void editShiftKeepsBlanks()
    {
        QFETCH(int, modifier);
        OvEdit edit;
        edit.show();
        // The sample has capitals after blanks, after a full stop and after a line break, so a
        // blank lost at any of these places shows in the comparison.
        const QString typed = QStringLiteral("5 Main Road\nP.O. Box 12");
        for (QChar c : typed) {
            if (c == QLatin1Char('\n')) {
                QTest::keyClick(&edit, Qt::Key_Return);
                continue;
            }
            if (c.isUpper()) {
                // The modifier goes down before the letter and up after it, so the editor sees it
                // as a key event of its own while a blank may stand just before the cursor.
                QTest::keyPress(&edit, Qt::Key(modifier));
                // Only Shift is passed along with the letter. With Control or Alt the key would
                // count as a shortcut and not as text, and the letter is already a capital.
                QTest::keyClick(&edit, c.toLatin1(), modifier == Qt::Key_Shift ? Qt::ShiftModifier : Qt::NoModifier);
                QTest::keyRelease(&edit, Qt::Key(modifier));
            } else {
                QTest::keyClicks(&edit, QString(c));
            }
        }
        QCOMPARE(edit.toPlainText(), QStringLiteral("5 Main Road\nP.O. Box 12"));
        // A modifier after a blank at the end keeps it; the next word still gets its capital.
        QTest::keyClick(&edit, Qt::Key_Space);
        QTest::keyClick(&edit, Qt::Key(modifier));
        QTest::keyClicks(&edit, QStringLiteral("east"));
        QCOMPARE(edit.toPlainText(), QStringLiteral("5 Main Road\nP.O. Box 12 East"));
        // Ctrl+A selects the whole text, and what is typed next replaces it.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        // Sizes are compared and not the texts, because selectedText() gives a line break as the
        // Unicode paragraph separator while toPlainText() gives a newline.
        QCOMPARE(edit.textCursor().selectedText().size(), edit.toPlainText().size());
        QTest::keyClicks(&edit, QStringLiteral("farm"));
        QCOMPARE(edit.toPlainText(), QStringLiteral("Farm"));
    }

    void editTabMovesOn()
    {
        QWidget form;
        // Both fields are children of the form, which deletes them when it goes out of scope.
        auto* edit = new OvEdit(&form, "notes_tf");
        auto* next = new QLineEdit(&form);
        QWidget::setTabOrder(edit, next);
        form.show();
        // A widget reports focus only while its window is active, so the hasFocus() check below
        // would fail without this and the wait.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        edit->setPlainText("some notes");
        edit->moveCursor(QTextCursor::End);
        // Tab must leave the editor and not enter a tab character. It also raises both words,
        // though they were set by code and never typed.
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(edit->toPlainText(), QString("Some Notes"));
        QVERIFY(next->hasFocus());
        QCOMPARE(edit->minimumHeight(), 72);
        QCOMPARE(edit->minimumWidth(), 124);
        QCOMPARE(edit->lineWrapMode(), QTextEdit::NoWrap);
    }

    void listDialog_data()
    {
        QTest::addColumn<bool>("withKeys");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        // With no keys stored the buttons use bold Arial in size 10. The second row shows that all
        // three values come from the settings, a stored weight of 50 giving a font that is not
        // bold.
        QTest::newRow("defaults") << false << "Arial" << 10 << true;
        QTest::newRow("program group keys") << true << "Courier" << 14 << false;
    }
    void listDialog()
    {
        QFETCH(bool, withKeys);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(bool, bold);
        // init() clears only "Global", so this group is emptied here; otherwise keys from another
        // row could hide the defaults.
        settings->remove("Reception");
        if (withKeys) {
            settings->setValue("Reception/TitleFont", "Courier");
            settings->setValue("Reception/TitleFontSize", 14);
            settings->setValue("Reception/TitleFontWeight", 50);
        }
        OvListDialog d;
        QCOMPARE(d.okButton()->text(), QString("OK"));
        QCOMPARE(d.cancelButton()->text(), QString("CANCEL"));
        QCOMPARE(d.okButton()->font().family(), family);
        QCOMPARE(d.okButton()->font().pointSize(), size);
        QCOMPARE(d.cancelButton()->font().bold(), bold);
        QVERIFY(d.isModal());
        QVERIFY(d.getListBox()->count() == 0);
        d.getListBox()->addItems({"one", "two"});
        // Cancel is tried first and OK afterwards on the same dialog, so the list must keep its
        // items between the two runs. Row 1 is then "two", counted from 0.
        QTimer::singleShot(0, &d, [&d] { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); });
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        QTimer::singleShot(0, &d, [&d] {
            d.getListBox()->setCurrentRow(1);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QCOMPARE(d.getListBox()->currentItem()->text(), QString("two"));
    }

    void infoDialog()
    {
        InfoDialog d;
        QCOMPARE(d.size(), QSize(400, 305));
        QVERIFY(!d.isModal());
        QVERIFY(d.view->isReadOnly());
        QCOMPARE(d.PushButton_1->text(), QString("Close"));
        // The view must also be found by its object name and be the very object the member points
        // to.
        QCOMPARE(d.findChild<QTextEdit*>("view"), d.view);
        d.view->setHtml("<b>Backup</b> done");
        QTimer::singleShot(0, &d, [&d] { QTest::mouseClick(d.PushButton_1, Qt::LeftButton); });
        // A result left over from before must not come through: closing with the button has to
        // give 0, not 5.
        d.setResult(5);
        QCOMPARE(d.exec(), 0);
    }
};

CLINOVA_TEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
