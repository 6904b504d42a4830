// The complaint page on each dialect: the refresh (states, hidden closed entries, the signal,
// the real timer's third tick, number order), queueing with the weight in one transaction,
// update, remove (questions, rights, unlock, discharge), search, the column widths, the keys,
// and the entry an operation acts on while another station changes the queue.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include "accountguard.h"
#include "clinicalfixture.h"
#include "clock.h"
#include "complaint.h"
#include "ovlistitem.h"

using namespace ClinicalFixture;

namespace {
// The item has to be a non-null OvListItem, because the cast is unchecked. The callers pass rows
// of the page's queue list, and the returned number selects the row's colour: 0 normal, 1 grey, 2
// red, 3 green.
int stateOf(const QTreeWidgetItem* item)
{
    return static_cast<const OvListItem*>(item)->getAltVisual();
}

// Reads the top-level rows from top to bottom, so comparing the result checks the display order as
// well as the contents. An empty list gives an empty QStringList.
QStringList column(const QTreeWidget* list, int c)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(c);
    return texts;
}

// Column 1 holds the queue number. It is compared as a number, and null means that no row shows
// the entry, which is how the tests check that an entry is hidden.
QTreeWidgetItem* rowOf(const QTreeWidget* list, int number)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).toInt() == number)
            return list->topLevelItem(i);
    return nullptr;
}

// The table name is put into the statement text because SQL cannot bind an identifier; the number
// is bound. Trimming makes the result independent of blanks that a fixed-width column may add.
// "(gone)" stands for a missing row, so a deleted entry can be compared like any status.
QString statusOf(const QString& table, int number)
{
    const QVariant v = value(QStringLiteral("SELECT Status FROM %1 WHERE QNumber=?").arg(table), { number });
    return v.isValid() ? text(v).trimmed() : QStringLiteral("(gone)");
}
} // namespace

// A fresh database of the dialect with the rows start() writes.
#define START_ON(db, dialect)                                                                                         \
    CLIENTDOC_START(db, TestDb::Dialect(dialect));                                                                     \
    QVERIFY(start())

// Each test creates its own TestDb, fills it with START_ON and only then builds the page. The
// order matters: start() sets the clock, the countdown and the login the page works with, and
// since locals are destroyed in reverse, the page goes before its database. Entries written
// through db.database() play the part of another station.
class TestComplaint : public QObject {
    Q_OBJECT

    int account = 0;
    // Both numbers are assigned anew by each start(); 0 means that the row could not be added.
    int pet = 0;

    // A fixed day, three operators (one without initials), the client "O'Brien" with "Rex".
    bool start()
    {
        // The date must stay 2024-03-05, because the tests compare stored dates and the "weight of
        // the day" with that literal.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        // The countdown is static, so it outlives a page. Without this reset a value left by an
        // earlier test would shift the tick on which the timer test expects its refresh.
        Complaint::setRefreshCountdown(3);
        // The third argument is the code that remove_data() types into the override question. The
        // empty initials of the third operator are deliberate: construction() expects the vet
        // choice to leave that operator out.
        if (!addOperator(QStringLiteral("admin"), QStringLiteral("AD"), QStringLiteral("root1"))
            || !addOperator(QStringLiteral("jane"), QStringLiteral("JvW"), QStringLiteral("jane1"))
            || !addOperator(QStringLiteral("temp"), QStringLiteral(""), QStringLiteral("temp1")))
            return false;
        // The apostrophe in the surname makes queue() fail if a name is pasted into a statement
        // without quoting.
        account = addClient(QStringLiteral("O'Brien"));
        pet = account ? addPet(account, QStringLiteral("Rex"), QStringLiteral("Y")) : 0;
        if (!pet)
            return false;
        // Complaint::queue() takes the client and patient from here, not from the selected row.
        // The default login is an operator without the right to remove busy entries; remove()
        // replaces it where a row of its table needs the administrator.
        utils->setDetails(account, pet);
        utils->login = QStringLiteral("jane");
        // The tests count boxes from zero, so anything recorded while the rows were written must
        // go.
        DialogSeam::clearHistory();
        return true;
    }

    // A page whose timer does not run (the tests refresh it themselves).
    static void still(Complaint& page) { page.refreshTimer->stop(); }

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one. That
    // matters for queueWeightInLocale(), whose German locale would otherwise change how later
    // tests read numbers.
    void cleanup()
    {
        plainLocale();
        release();
        Clock::reset();
    }

    // Construction: the vet choice from the operators' initials, the five kinds, the widths.
    void construction()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        // Both settings are written before the page is built, because the constructor reads them:
        // 155 must come back as the width of column 2, and "lb" in the label beside the weight
        // field.
        settings->setValue(QStringLiteral("/Admin/ComplaintSurnameWidth"), 155);
        settings->setValue(QStringLiteral("/Global/Weight"), QStringLiteral("lb"));
        Complaint page(nullptr, "complaint");
        still(page);
        QStringList vets;
        for (int i = 0; i < page.vetCombo->count(); ++i)
            vets << page.vetCombo->itemText(i);
        // Sorted first, so that the check covers which initials are offered and not the order in
        // which the database returned the operators.
        vets.sort();
        QCOMPARE(vets, QStringList({ QStringLiteral("AD"), QStringLiteral("JvW") }));
        QStringList kinds;
        for (int i = 0; i < page.queueCombo->count(); ++i)
            kinds << page.queueCombo->itemText(i);
        QCOMPARE(kinds, QStringList({ "Consult", "Hospital", "Theatre", "Rx", "Misc" }));
        // Building the page does not fill the list; that is left to the first refresh.
        QCOMPARE(column(page.queueList, 0), QStringList());
        QCOMPARE(page.queueList->headerItem()->text(3), QStringLiteral("Pet Name"));
        const QHeaderView* header = page.queueList->header();
        QCOMPARE(header->sectionSize(0), 30);
        QCOMPARE(header->sectionSize(2), 155);
        QCOMPARE(header->sectionSize(4), 390);
        QCOMPARE(page.removeButton->text(), QStringLiteral("F5 Remove"));
        QCOMPARE(page.queueButton->shortcut(), QKeySequence(Qt::Key_F7));
        QVERIFY(!page.procBox->isChecked());
        QCOMPARE(page.focusProxy(), page.symptomsField);
        // The unit label is found by its whole text, as this test has no member to reach it by.
        bool unitShown = false;
        for (const QLabel* label : page.findChildren<QLabel*>())
            unitShown = unitShown || label->text() == QLatin1String("lb.  Queue");
        QVERIFY(unitShown);

        // setDr() matches the case exactly. "jvw" leaves the choice as it was, "JvW" selects it,
        // and the unknown "XX" leaves "JvW" in place instead of clearing the field.
        const QString before = page.vetCombo->currentText();
        page.setDr(QStringLiteral("jvw"));
        QCOMPARE(page.vetCombo->currentText(), before);
        page.setDr(QStringLiteral("JvW"));
        QCOMPARE(page.vetCombo->currentText(), QStringLiteral("JvW"));
        page.setDr(QStringLiteral("XX"));
        QCOMPARE(page.vetCombo->currentText(), QStringLiteral("JvW"));
        page.setSymtomsText(QStringLiteral("Vomiting"));
        QCOMPARE(page.symptomsField->text(), QStringLiteral("Vomiting"));

        // Resizing one column writes all five widths.
        page.queueList->header()->resizeSection(3, 120);
        // Only the pet name column was resized, yet the other four keys are written too: 30, 60
        // and 390 are widths that were never set here, and 155 is the value stored at the start.
        QCOMPARE(settings->value(QStringLiteral("/Admin/ComplaintVetWidth")).toInt(), 30);
        QCOMPARE(settings->value(QStringLiteral("/Admin/ComplaintNumberWidth")).toInt(), 60);
        QCOMPARE(settings->value(QStringLiteral("/Admin/ComplaintSurnameWidth")).toInt(), 155);
        QCOMPARE(settings->value(QStringLiteral("/Admin/ComplaintPetNameWidth")).toInt(), 120);
        QCOMPARE(settings->value(QStringLiteral("/Admin/ComplaintComplaintWidth")).toInt(), 390);
    }

    // One entry per status: states 0, 1, 3, 2 and the settled closed entry hidden until Proc.
    void refresh_data() { addDialectRows(); }
    void refresh()
    {
        QFETCH(int, dialect);
        TestDb db;
        START_ON(db, dialect);
        // The two balances sit on either side of the limit: 1.00 counts as owing, 0.99 as settled.
        // The closed entries of these two clients therefore get different treatment, although
        // their status is the same.
        const int owes = addClient(QStringLiteral("Owes"));
        const int settled = addClient(QStringLiteral("Settled"));
        QVERIFY(addJournal(owes, 9001, 1.00));
        QVERIFY(addJournal(settled, 9002, 0.99));
        // A second handle on the database, so that the rows change without the page being told and
        // it has to find out by refreshing.
        const QSqlDatabase other = db.database();
        const int waiting
            = addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("jvw"), QStringLiteral("O"), account, pet);
        const int busy
            = addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("ad"), QStringLiteral("B"), owes, pet);
        const int pending
            = addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("ad"), QStringLiteral("P"), account, pet);
        const int closedOwing
            = addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("ad"), QStringLiteral("C"), owes, pet);
        const int closedSettled
            = addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("ad"), QStringLiteral("C"), settled, pet);
        const int alive
            = addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("ad"), QStringLiteral("A"), account, pet);
        // The last entry must have a higher number than the hidden one. It shows that the refresh
        // passes over a hidden entry and goes on, and does not stop there.
        QVERIFY(alive > closedSettled);
        // An entry in another table, which must not turn up while the consult queue is shown.
        addEntry(other, QStringLiteral("HospitalQ"), QStringLiteral("ad"), QStringLiteral("O"), account, pet);

        Complaint page(nullptr, nullptr);
        still(page);
        // queueChanged is overloaded: the signal without arguments is spied on here, while the
        // version with an index is the one called below to switch queues.
        QSignalSpy changed(&page, qOverload<>(&Complaint::queueChanged));
        page.checkQueues();
        QCOMPARE(changed.size(), 1);
        const QTreeWidget* list = page.queueList;
        // Six entries are in ConsultQ and the settled closed one is hidden, which leaves five.
        QCOMPARE(list->topLevelItemCount(), 5);
        QTreeWidgetItem* first = rowOf(list, waiting);
        QVERIFY(first);
        // The vet was stored as "jvw"; the list shows it in capitals.
        QCOMPARE(first->text(0), QStringLiteral("JVW"));
        // The client is called O'Brien, so this surname can only come from the queue row itself.
        // The list shows what the entry stores and does not look the client up again.
        QCOMPARE(first->text(2), QStringLiteral("Venter"));
        QCOMPARE(first->text(3), QStringLiteral("Rex"));
        QCOMPARE(first->text(4), QStringLiteral("Limping"));
        QCOMPARE(first->text(5), QString::number(account));
        QCOMPARE(first->text(6), QString::number(pet));
        QCOMPARE(first->text(7), QStringLiteral("2024-03-05"));
        QCOMPARE(first->text(8), QStringLiteral("N"));
        QCOMPARE(stateOf(first), 0);
        QCOMPARE(stateOf(rowOf(list, busy)), 1); // busy and owing: still grey
        QCOMPARE(stateOf(rowOf(list, pending)), 3);
        QCOMPARE(stateOf(rowOf(list, closedOwing)), 2);
        // Status "A" is none of the four that have a meaning here and falls back to the normal
        // colour.
        QCOMPARE(stateOf(rowOf(list, alive)), 0);
        QVERIFY(!rowOf(list, closedSettled));

        // An unchanged table emits nothing; a status change only recolours.
        page.checkQueues();
        // The signal reports a change in which entries are listed. Still 1 here because the second
        // refresh found the same rows; the change to "B" below alters only the colour and leaves
        // it at 1 as well.
        QCOMPARE(changed.size(), 1);
        QVERIFY(runOn(other, QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=?"), { waiting }));
        page.checkQueues();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(stateOf(rowOf(list, waiting)), 1);

        // Proc shows the settled closed entry in grey, and emits though the rest is as before.
        page.procBox->setChecked(true);
        // Toggling the box refreshes at once, without waiting for the timer, and counts as a
        // change in both directions: 1 to 2 when the hidden row appears, 2 to 3 when it goes.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(list->topLevelItemCount(), 6);
        // Grey although it is closed: red is kept for closed entries whose client still owes.
        QCOMPARE(stateOf(rowOf(list, closedSettled)), 1);
        page.procBox->setChecked(false);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(list->topLevelItemCount(), 5);

        // Another queue at once; an empty table empties the list and emits once.
        page.queueCombo->setCurrentIndex(1);
        // The switch emits once in all, taking the count from 3 to 4. The hospital table has the
        // single row added at the start.
        page.queueChanged(1);
        QCOMPARE(page.shownKind(), 1);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(changed.size(), 4);
        QVERIFY(runOn(other, QStringLiteral("DELETE FROM HospitalQ")));
        page.checkQueues();
        QCOMPARE(list->topLevelItemCount(), 0);
        // Emptying the list is a change like any other, but refreshing an already empty list is
        // not, so the count stays at 5 afterwards.
        QCOMPARE(changed.size(), 5);
        page.checkQueues();
        QCOMPARE(changed.size(), 5);
    }

    // Rows are added sorted by vet; a refresh that adds none rewrites them in number order.
    void order()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        const QSqlDatabase other = db.database();
        // Inserted in this order the entries get the numbers 1, 2 and 3, so vet order (2, 3, 1)
        // and number order differ and the two refreshes can be told apart.
        for (const char* vet : { "zz", "aa", "mm" })
            QVERIFY(addEntry(other, QStringLiteral("ConsultQ"), QLatin1String(vet), QStringLiteral("O"), account, pet));
        Complaint page(nullptr, nullptr);
        still(page);
        page.checkQueues();
        QCOMPARE(column(page.queueList, 0), QStringList({ "AA", "MM", "ZZ" }));
        page.checkQueues();
        QCOMPARE(column(page.queueList, 0), QStringList({ "ZZ", "AA", "MM" }));
        QCOMPARE(column(page.queueList, 1), QStringList({ "1", "2", "3" }));
        // A header click sorts by that column (numbers by value).
        QVERIFY(addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("bb"), QStringLiteral("O"), account, pet));
        // The new entry is in the table but not yet in the list, so the sort covers just the three
        // known rows. The refresh after it brings in number 4 and keeps the chosen column and
        // direction, which puts 4 at the top.
        page.queueList->header()->setSortIndicator(1, Qt::DescendingOrder);
        QCOMPARE(column(page.queueList, 1), QStringList({ "3", "2", "1" }));
        page.checkQueues();
        QCOMPARE(column(page.queueList, 1), QStringList({ "4", "3", "2", "1" }));
    }

    // The real timer: the first refresh on the third tick, then every third.
    void timer()
    {
        // The one test that leaves the page's timer running, so it does not call still().
        TestDb db;
        START_ON(db, TestDb::SQLite);
        QVERIFY(addEntry(
            db.database(), QStringLiteral("ConsultQ"), QStringLiteral("ad"), QStringLiteral("O"), account, pet));
        Complaint page(nullptr, nullptr);
        // Being single-shot, the timer stops after each tick and has to be started again by the
        // page. A path that forgot this would end all further refreshes.
        QVERIFY(page.refreshTimer->isSingleShot());
        QCOMPARE(page.refreshTimer->interval(), 1000);
        QSignalSpy ticks(page.refreshTimer, &QTimer::timeout);
        QSignalSpy changed(&page, qOverload<>(&Complaint::queueChanged));
        // The timeout is generous for ticks one second apart, so that a slow machine does not fail
        // the test.
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 2, 5000);
        QCOMPARE(page.queueList->topLevelItemCount(), 0);
        // The countdown starts at 3 and drops by one per tick: 2 after the first, 1 after the
        // second. The third tick refreshes and puts it back to 3.
        QCOMPARE(Complaint::refreshCountdownValue(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 3, 5000);
        QCOMPARE(page.queueList->topLevelItemCount(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(Complaint::refreshCountdownValue(), 3);
        QVERIFY(page.refreshTimer->isActive()); // armed again after the refresh
        QVERIFY(addEntry(
            db.database(), QStringLiteral("ConsultQ"), QStringLiteral("ad"), QStringLiteral("O"), account, pet));
        // Ticks four and five only count down, so the new entry stays unseen until tick six.
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 5, 5000);
        QCOMPARE(page.queueList->topLevelItemCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 6, 5000);
        QCOMPARE(page.queueList->topLevelItemCount(), 2);
        QCOMPARE(changed.size(), 2);
    }

    // Queueing: the checks, the entry in plain text, the weight, the choice back on "Consult".
    void queue_data() { addDialectRows(); }
    void queue()
    {
        QFETCH(int, dialect);
        TestDb db;
        START_ON(db, dialect);
        Complaint page(nullptr, nullptr);
        still(page);
        QSignalSpy done(&page, &Complaint::queueDone);
        QSignalSpy changed(&page, qOverload<>(&Complaint::queueChanged));

        // With -1 for both numbers no client is chosen, and queueing stops with a message before
        // it touches a table.
        utils->setDetails(-1, -1);
        page.queue();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Complaint"));
        QCOMPARE(messages().first().text, QStringLiteral("No client selected"));

        // The merchandise pseudo-patient, in the two spellings that are refused.
        for (const QString& name : { QStringLiteral("Merchandise"), QStringLiteral("MERCHANDISE") }) {
            const int goods = addPet(account, name);
            utils->setDetails(account, goods);
            DialogSeam::clearHistory();
            page.queue();
            QCOMPARE(messages().size(), 1);
            QCOMPARE(messages().first().caption, QStringLiteral("Queue Patient"));
            QCOMPARE(messages().first().text, QStringLiteral("You may not queue Merchandise"));
        }
        utils->setDetails(1, 1); // the installer's own "Merchandise" row
        page.queue();
        QCOMPARE(messages().last().text, QStringLiteral("You may not queue Merchandise"));
        // None of the four refused attempts above left an entry behind.
        QCOMPARE(count(QStringLiteral("ConsultQ")), 0);
        // The refusal goes by exact spelling, so a pet whose name is all in lower case is queued
        // like any other patient. This entry stays in ConsultQ and is the single row seen there
        // later in the test.
        const int lower = addPet(account, QStringLiteral("merchandise"));
        utils->setDetails(account, lower);
        DialogSeam::clearHistory();
        page.queue();
        QCOMPARE(messages().size(), 0);
        QCOMPARE(count(QStringLiteral("ConsultQ"), QStringLiteral("PetName='merchandise'")), 1);
        QCOMPARE(done.size(), 1);

        // Into the hospital queue, with a vet's apostrophe and a weight.
        utils->setDetails(account, pet);
        page.queueCombo->setCurrentIndex(1);
        // The vet field can be edited, so a name that belongs to no operator is accepted. The
        // apostrophe checks that it reaches the table unchanged.
        page.vetCombo->setEditText(QStringLiteral("D'Arcy"));
        page.symptomsField->setText(QStringLiteral("Not eating"));
        page.weightField->setText(QStringLiteral("12.5"));
        // Cleared after the earlier successful queueing, so that the count below belongs to the
        // next call alone.
        changed.clear();
        page.queue();
        QCOMPARE(messages().size(), 0);
        QCOMPARE(done.size(), 2);
        QCOMPARE(changed.size(), 1);
        QSqlQuery q;
        QVERIFY(q.exec(
            QStringLiteral("SELECT Vet, Surname, AccountNumber, PetName, PetNumber, Danger, Complaint, Status, MyDate "
                           "FROM HospitalQ")));
        QVERIFY(q.next());
        // Values are stored as typed: no doubled apostrophe and no escape characters may appear in
        // the row.
        QCOMPARE(text(q.value(0)), QStringLiteral("D'Arcy"));
        QCOMPARE(text(q.value(1)), QStringLiteral("O'Brien"));
        QCOMPARE(q.value(2).toInt(), account);
        QCOMPARE(text(q.value(3)), QStringLiteral("Rex"));
        QCOMPARE(q.value(4).toInt(), pet);
        QCOMPARE(text(q.value(5)), QStringLiteral("Y"));
        QCOMPARE(text(q.value(6)), QStringLiteral("Not eating"));
        QCOMPARE(text(q.value(7)), QStringLiteral("O"));
        QCOMPARE(dateOf(q.value(8)), QStringLiteral("2024-03-05"));
        QVERIFY(!q.next());
        // One new history row for the day, and the same figure in the patient's own record: both
        // places have to be written together.
        QCOMPARE(count(QStringLiteral("WeightHistory"), QStringLiteral("PetNumber=?"), { pet }), 1);
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM WeightHistory WHERE PetNumber=? AND DateDone='2024-03-05'"),
                     { pet })
                     .toDouble(),
            12.5);
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), { pet }).toDouble(), 12.5);
        // After queueing the page returns to the first queue, so the list shows the consult entry
        // and not the hospital entry that was just made. Complaint and weight are emptied, but the
        // vet stays for the next patient.
        QCOMPARE(page.queueCombo->currentIndex(), 0);
        QCOMPARE(page.shownKind(), 0);
        QCOMPARE(page.queueList->topLevelItemCount(), 1); // the Consult queue
        QVERIFY(page.symptomsField->text().isEmpty());
        QVERIFY(page.weightField->text().isEmpty());
        QCOMPARE(page.vetCombo->currentText(), QStringLiteral("D'Arcy"));

        // A patient without a row (merged or purged away at another station): refused with the
        // message to load the client again, and no entry names it.
        utils->setDetails(account, 99999);
        DialogSeam::clearHistory();
        page.queue();
        QCOMPARE(count(QStringLiteral("ConsultQ"), QStringLiteral("PetNumber=99999")), 0);
        QCOMPARE(done.size(), 2);
        QVERIFY(!DialogSeam::history().isEmpty());
        QCOMPARE(DialogSeam::last().text, AccountGuard::goneText());
    }

    // A weight the columns cannot hold is refused before anything is written; a failed weight
    // row rolls the entry back and keeps the fields.
    void queueRefused_data() { addDialectRows(); }
    void queueRefused()
    {
        QFETCH(int, dialect);
        TestDb db;
        START_ON(db, dialect);
        Complaint page(nullptr, nullptr);
        still(page);
        QSignalSpy done(&page, &Complaint::queueDone);
        QSignalSpy changed(&page, qOverload<>(&Complaint::queueChanged));
        page.symptomsField->setText(QStringLiteral("Cough"));
        // Nine digits are more than the weight columns take. The message quotes the text as typed,
        // so the user can see which field is meant.
        page.weightField->setText(QStringLiteral("123456789"));
        page.queue();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Queue Patient"));
        QVERIFY(messages().first().text.contains(QLatin1String("\"123456789\"")));
        QCOMPARE(count(QStringLiteral("ConsultQ")), 0);

        // From here on inserts into WeightHistory fail with "refused by test". The weight 8 is
        // valid in itself, so the entry is only stopped once the database is writing.
        QVERIFY(refuseInserts(TestDb::Dialect(dialect), QStringLiteral("WeightHistory")));
        page.weightField->setText(QStringLiteral("8"));
        DialogSeam::clearHistory();
        page.queue();
        QCOMPARE(messages().size(), 1);
        QVERIFY2(
            messages().first().text.contains(QLatin1String("refused by test")), qPrintable(messages().first().text));
        QCOMPARE(count(QStringLiteral("ConsultQ")), 0);
        // 20 is the weight the patient had before. An 8 here, or a row in ConsultQ above, would
        // mean that part of the work was kept after the failure.
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), { pet }).toDouble(), 20.0);
        // The fields keep their text so the user can try again, and neither signal is sent,
        // because nothing was queued.
        QCOMPARE(page.symptomsField->text(), QStringLiteral("Cough"));
        QCOMPARE(page.weightField->text(), QStringLiteral("8"));
        QCOMPARE(done.size(), 0);
        QCOMPARE(changed.size(), 0);
    }

    // The weight typed in the locale's notation.
    void queueWeightInLocale()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        // In this locale the dot groups thousands and the comma marks the decimals, so "1.234,5"
        // is 1234.5. Read in plain notation, the text would not give that number.
        utils->setLocale(QStringLiteral("de_DE"));
        Complaint page(nullptr, nullptr);
        still(page);
        page.weightField->setText(QStringLiteral("1.234,5"));
        page.queue();
        QCOMPARE(messages().size(), 0);
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), { pet }).toDouble(), 1234.5);
    }

    // Update: vet, complaint and the day's weights of the entry's pet; no weight row added.
    void update_data() { addDialectRows(); }
    void update()
    {
        QFETCH(int, dialect);
        TestDb db;
        START_ON(db, dialect);
        // A second pet, while Rex stays the selected patient. This shows that change() writes the
        // weight to the pet of the queue entry and not to the one selected elsewhere.
        const int other = addPet(account, QStringLiteral("Bella"));
        // One weight on the fixed day and one on the day before. Only the first may change, from 7
        // to 7.25; the 6 has to survive.
        QVERIFY(
            run(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, 7, '2024-03-05'), "
                               "(?, 6, '2024-03-04')"),
                { other, other }));
        const int number = addEntry(
            db.database(), QStringLiteral("TheatreQ"), QStringLiteral("AD"), QStringLiteral("B"), account, other);
        Complaint page(nullptr, nullptr);
        still(page);
        page.queueCombo->setCurrentIndex(2);
        page.queueChanged(2);
        QSignalSpy changed(&page, qOverload<>(&Complaint::queueChanged));

        // No row is selected yet, so change() has nothing to act on and must say so.
        page.change();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Change"));
        QCOMPARE(messages().first().text, QStringLiteral("No Queue entry selected"));

        page.queueList->setCurrentItem(rowOf(page.queueList, number));
        page.vetCombo->setEditText(QStringLiteral("JvW"));
        page.weightField->setText(QStringLiteral("7.25"));
        DialogSeam::clearHistory();
        page.change(); // the complaint field is empty: the complaint is blanked
        QCOMPARE(messages().size(), 0);
        QCOMPARE(
            text(value(QStringLiteral("SELECT Vet FROM TheatreQ WHERE QNumber=?"), { number })), QStringLiteral("JvW"));
        QCOMPARE(
            text(value(QStringLiteral("SELECT Complaint FROM TheatreQ WHERE QNumber=?"), { number })), QString(""));
        // Changing an entry leaves its status alone: a busy entry stays busy.
        QCOMPARE(statusOf(QStringLiteral("TheatreQ"), number), QStringLiteral("B"));
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM WeightHistory WHERE PetNumber=? AND DateDone='2024-03-05'"),
                     { other })
                     .toDouble(),
            7.25);
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM WeightHistory WHERE PetNumber=? AND DateDone='2024-03-04'"),
                     { other })
                     .toDouble(),
            6.0);
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), { other }).toDouble(), 7.25);
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), { pet }).toDouble(), 20.0);
        // Still the two rows from the start: the day's weight was overwritten, not added a second
        // time.
        QCOMPARE(count(QStringLiteral("WeightHistory")), 2);
        QVERIFY(page.weightField->text().isEmpty());
        QCOMPARE(page.shownKind(), 2); // the queue choice stays
        // The refresh after the update must find the entry again by its number, otherwise a second
        // change would meet "No Queue entry selected".
        QCOMPARE(page.selectedEntry().number, number); // and so does the selection
        QCOMPARE(page.queueList->currentItem()->text(0), QStringLiteral("JVW"));

        // A failing statement rolls the whole update back; the fields keep their text.
        QVERIFY(run(QStringLiteral("DROP TABLE WeightHistory")));
        page.vetCombo->setEditText(QStringLiteral("AD"));
        page.symptomsField->setText(QStringLiteral("Stitches"));
        page.weightField->setText(QStringLiteral("8"));
        changed.clear();
        page.change();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(
            text(value(QStringLiteral("SELECT Vet FROM TheatreQ WHERE QNumber=?"), { number })), QStringLiteral("JvW"));
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), { other }).toDouble(), 7.25);
        QCOMPARE(page.symptomsField->text(), QStringLiteral("Stitches"));
        QCOMPARE(page.weightField->text(), QStringLiteral("8"));
        QCOMPARE(changed.size(), 0);
    }

    // Remove: the questions, the rights and the three outcomes, by queue and status.
    void remove_data()
    {
        // The order of the columns is the order in which the rows below stream their values, after
        // the dialect that the helper puts in first. Qt Test matches them by position and checks
        // their types.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("login");
        // Used up in order: a button text answers a question, and any other text is the code typed
        // into the override box.
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QString>("after"); // the entry's status afterwards, "(gone)" when deleted
        QTest::addColumn<QStringList>("shown"); // captions of the boxes, "code" for the override
        const QString remove = QStringLiteral("Remove Queued Item");
        const QPair<const char*, TestDb::Dialect> dialects[]
            = { { "SQLite", TestDb::SQLite }, { "MariaDB", TestDb::MySQL }, { "PostgreSQL", TestDb::PostgreSQL } };
        for (const auto& d : dialects) {
            // Starts a row with the dialect already filled in. It returns a pointer because a
            // plain auto return type would drop the reference and try to copy QTestData, which
            // cannot be copied.
            auto row = [&](const char* name) { return &(QTest::addRow("%s %s", d.first, name) << int(d.second)); };
            *row("waiting, one question") << 0 << "O"
                                          << "jane" << QVariantList { "&Yes" } << "(gone)" << QStringList { remove };
            *row("busy by admin") << 0 << "B"
                                  << "admin" << QVariantList { "&Yes", "&Yes" } << "(gone)"
                                  << QStringList { remove, remove };
            *row("busy, override") << 3 << "B"
                                   << "jane" << QVariantList { "&Yes", "root1", "&Yes" } << "(gone)"
                                   << QStringList { remove, "code", remove };
            *row("busy, override refused")
                << 0 << "B"
                << "jane" << QVariantList { "&Yes", "jane1" } << "B" << QStringList { remove, "code", remove };
            *row("busy, unlock") << 4 << "B"
                                 << "admin" << QVariantList { "&Yes", "&Unlock" } << "P"
                                 << QStringList { remove, remove };
            *row("closed, no") << 0 << "C"
                               << "admin" << QVariantList { "&Yes", "&No" } << "C" << QStringList { remove, remove };
            *row("declined") << 0 << "O"
                             << "jane" << QVariantList { "&No" } << "O" << QStringList { remove };
            *row("discharge") << 1 << "B"
                              << "jane" << QVariantList { "&Yes" } << "C" << QStringList { "Theatre Queued Patient" };
        }
    }
    void remove()
    {
        QFETCH(int, dialect);
        QFETCH(int, kind);
        QFETCH(QString, status);
        QFETCH(QString, login);
        QFETCH(QVariantList, answers);
        QFETCH(QString, after);
        QFETCH(QStringList, shown);
        TestDb db;
        START_ON(db, dialect);
        utils->login = login;
        // The same order as the queue choice on the page, so one index picks both the table and
        // the entry in the combo box.
        const QStringList tables = { "ConsultQ", "HospitalQ", "TheatreQ", "RxQ", "MiscQ" };
        const QString table = tables.at(kind);
        const int number
            = addEntry(db.database(), table, QStringLiteral("AD"), status, account, pet, QStringLiteral("Ear"));
        Complaint page(nullptr, nullptr);
        still(page);
        page.queueCombo->setCurrentIndex(kind);
        // The client here has no journal entry and so owes nothing, which would hide a closed
        // entry. With the box ticked the "closed, no" row can select its entry, and a discharged
        // one stays in the list.
        page.procBox->setChecked(true); // closed entries of settled accounts too
        page.queueList->setCurrentItem(rowOf(page.queueList, number));
        // Text that the page clears only when the removal did something; it is compared at the
        // end.
        page.symptomsField->setText(QStringLiteral("typed"));
        // The answers must be waiting before remove() is called, since the boxes open and are
        // answered inside that call.
        DialogSeam::queue(answers);
        page.remove();
        // An answer left over would mean that an expected question was not asked.
        QCOMPARE(DialogSeam::pending(), 0);
        QStringList captions;
        for (const DialogSeam::Record& r : DialogSeam::history())
            captions << (r.kind == QLatin1String("getText") ? QStringLiteral("code") : r.caption);
        // Only the refused override ends with status "B", and its last box is the notice of the
        // refusal. In the other rows with several boxes, the last is the second question, which
        // offers unlocking besides yes and no.
        if (after == QLatin1String("B"))
            QCOMPARE(DialogSeam::last().text, QStringLiteral("operation aborted"));
        else if (shown.size() > 1)
            QCOMPARE(DialogSeam::last().buttons, QStringList({ "&Yes", "&No", "&Unlock" }));
        QCOMPARE(captions, shown);
        QCOMPARE(statusOf(table, number), after);
        // Unlocking (B to P), discharge (B to C) and deletion change the status and clear the
        // field. After "No" or a refused code the status is as before and the typed text must
        // stay.
        const bool acted = after != status;
        QCOMPARE(page.symptomsField->text(), acted ? QString() : QStringLiteral("typed"));
        // Only a deleted entry leaves the list; one that was unlocked or discharged is still there
        // with its new status.
        QCOMPARE(page.queueList->topLevelItemCount(), after == QLatin1String("(gone)") ? 0 : 1);
    }

    // The entry selected when an operation starts is the one it acts on, though another
    // station deletes entries above it meanwhile; the selection follows its entry across
    // refreshes and goes when the entry is gone.
    void actsOnSelectedEntry_data() { addDialectRows(); }
    void actsOnSelectedEntry()
    {
        QFETCH(int, dialect);
        TestDb db;
        START_ON(db, dialect);
        const QSqlDatabase other = db.database();
        // Four entries with the same vet, so that the rows stand in number order and a row's
        // position can be set against the entry it holds.
        int n[4];
        for (int& number : n)
            number
                = addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("AD"), QStringLiteral("O"), account, pet);
        Complaint page(nullptr, nullptr);
        still(page);
        page.checkQueues();
        page.queueList->setCurrentItem(page.queueList->topLevelItem(2));
        QCOMPARE(page.selectedEntry().number, n[2]);

        QVERIFY(runOn(other, QStringLiteral("DELETE FROM ConsultQ WHERE QNumber=?"), { n[0] }));
        page.checkQueues();
        QCOMPARE(page.queueList->selectedItems().size(), 1);
        QCOMPARE(page.queueList->selectedItems().first()->text(1).toInt(), n[2]);
        // The selected entry moved up from position 2 to 1, and the selection went with it: it is
        // kept by number, not by position.
        QCOMPARE(page.queueList->indexOfTopLevelItem(page.queueList->currentItem()), 1);

        // While the question is open, another station deletes the entry above and the timer
        // refreshes the list.
        DialogSeam::setResponder([&](DialogSeam::Record&) -> QVariant {
            // Runs while remove() waits for its answer. Deleting n[1] moves n[2] to position 0 and
            // n[3] to position 1, where n[2] stood when the question was opened. A removal by
            // position would now delete n[3].
            runOn(other, QStringLiteral("DELETE FROM ConsultQ WHERE QNumber=?"), { n[1] });
            page.checkQueues();
            return QStringLiteral("&Yes");
        });
        page.remove();
        // The responder captures locals of this test by reference, so it must be taken out before
        // they end.
        DialogSeam::setResponder(nullptr);
        QCOMPARE(statusOf(QStringLiteral("ConsultQ"), n[2]), QStringLiteral("(gone)"));
        QCOMPARE(statusOf(QStringLiteral("ConsultQ"), n[3]), QStringLiteral("O"));
        QCOMPARE(column(page.queueList, 1), QStringList { QString::number(n[3]) });
        // Once its entry is gone the selection is dropped. It must not slide to the neighbour, or
        // the next key press would act on a patient nobody chose.
        QVERIFY(page.queueList->selectedItems().isEmpty());

        // Search of the selected entry; the entry deleted elsewhere: no selection, nothing to do.
        QSignalSpy search(&page, &Complaint::doSearch);
        page.queueList->setCurrentItem(page.queueList->topLevelItem(0));
        page.search();
        QCOMPARE(search.size(), 1);
        // The signal carries the client's number first and the pet's second.
        QCOMPARE(search.first().at(0).toInt(), account);
        QCOMPARE(search.first().at(1).toInt(), pet);
        QVERIFY(runOn(other, QStringLiteral("DELETE FROM ConsultQ WHERE QNumber=?"), { n[3] }));
        page.checkQueues();
        QVERIFY(page.queueList->selectedItems().isEmpty());
        DialogSeam::clearHistory();
        page.search();
        page.remove();
        // No further signal: without a selection search() only shows its message. Its box has the
        // caption "Change", that of remove() "Delete".
        QCOMPARE(search.size(), 1);
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().at(0).caption, QStringLiteral("Change"));
        QCOMPARE(messages().at(1).caption, QStringLiteral("Delete"));
        QCOMPARE(messages().at(1).text, QStringLiteral("No Queue entry selected"));
    }

    // The table comes from the position of the queue choice, whatever text it shows.
    void tableFromPosition()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        Complaint page(nullptr, nullptr);
        still(page);
        // Position 3 belongs to RxQ. With a text that matches no table, an entry can only arrive
        // there if the page goes by position.
        page.queueCombo->setItemText(3, QStringLiteral("Apotheek"));
        page.queueCombo->setCurrentIndex(3);
        page.queue();
        QCOMPARE(messages().size(), 0);
        QCOMPARE(count(QStringLiteral("RxQ")), 1);
        page.clearAll();
        QCOMPARE(page.queueCombo->currentIndex(), 0);
    }

    // The four colour states as painted: waiting normal, busy grey, closed and owing red with
    // yellow text, pending green. With CLINOVA_SHOT_DIR set the page is saved there as a PNG.
    void colourStates()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        // The entries are chosen so that sorting by vet puts them in the order of their states:
        // the two of AD first (waiting, busy), then the two of JvW (closed and owing, pending).
        // The loop below relies on row i having state i.
        const int owes = addClient(QStringLiteral("Owes"));
        QVERIFY(addJournal(owes, 9001, 250));
        const QSqlDatabase other = db.database();
        QVERIFY(addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("AD"), QStringLiteral("O"), account, pet,
            QStringLiteral("Waiting: vomiting since last night")));
        QVERIFY(addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("AD"), QStringLiteral("B"), account, pet,
            QStringLiteral("Busy in a consulting room")));
        QVERIFY(addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("JvW"), QStringLiteral("C"), owes, pet,
            QStringLiteral("Closed, the client still owes")));
        QVERIFY(addEntry(other, QStringLiteral("ConsultQ"), QStringLiteral("JvW"), QStringLiteral("P"), account, pet,
            QStringLiteral("Pending invoice")));
        Complaint page(nullptr, nullptr);
        still(page);
        page.resize(1000, 320);
        page.symptomsField->setText(QStringLiteral("Limping, front left"));
        page.weightField->setText(QStringLiteral("12.5"));
        page.show();
        // The pixels are compared later, so the window has to be on screen and laid out before it
        // is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.checkQueues();
        QCOMPARE(column(page.queueList, 0), QStringList({ "AD", "AD", "JVW", "JVW" }));
        QApplication::processEvents();
        const QImage shot = page.grab().toImage();
        // The picture is saved only when the variable is set; an ordinary run leaves no files.
        const QString folder = qEnvironmentVariable("CLINOVA_SHOT_DIR");
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + QStringLiteral("/complaint-states.png")));

        // The waiting row has no colour of its own, so its expected value comes from the palette
        // in use and not from a fixed number.
        const QColor light = page.queueList->palette().color(QPalette::Light);
        const QColor expected[] = { light, QColor(230, 230, 230), QColor(Qt::red), QColor(Qt::darkGreen) };
        for (int i = 0; i < 4; ++i) {
            QTreeWidgetItem* row = page.queueList->topLevelItem(i);
            QCOMPARE(stateOf(row), i == 0 ? 0 : i == 1 ? 1 : i == 2 ? 2 : 3);
            const QRect cell = page.queueList->visualItemRect(row);
            // A point near the right edge, at half height, where these short complaints do not
            // reach, so that the background is measured and not a letter.
            const QPoint inList(cell.right() - 15, cell.center().y());
            // visualItemRect() counts from the list's viewport while the picture covers the whole
            // page, so the point has to be mapped. On a scaled display the picture also has more
            // pixels than the page has units, hence the factor in the comparison.
            const QPoint onPage = page.queueList->viewport()->mapTo(&page, inList);
            QCOMPARE(QColor(shot.pixel(onPage * shot.devicePixelRatio())).rgb(), expected[i].rgb());
        }
    }

    // F7 and Ctrl+Q queue, F5 removes, F6 updates, a double click searches.
    void keys()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        const int number = addEntry(
            db.database(), QStringLiteral("ConsultQ"), QStringLiteral("AD"), QStringLiteral("O"), account, pet);
        Complaint page(nullptr, nullptr);
        still(page);
        page.resize(900, 300);
        page.show();
        page.activateWindow();
        // Shortcuts work only in the active window; without this wait the key presses could be
        // lost.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QSignalSpy done(&page, &Complaint::queueDone);
        QSignalSpy search(&page, &Complaint::doSearch);
        QTest::keyClick(&page, Qt::Key_F7);
        QTRY_COMPARE(done.size(), 1);
        QTest::keyClick(&page, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(done.size(), 2);
        // The entry made at the start plus one for each of the two shortcuts.
        QCOMPARE(count(QStringLiteral("ConsultQ")), 3);
        // With nothing selected, F5 and F6 lead straight to their "nothing selected" messages, and
        // the captions show which operation each key started. No question has to be answered.
        page.queueList->clearSelection();
        DialogSeam::clearHistory();
        QTest::keyClick(&page, Qt::Key_F5);
        QTRY_COMPARE(messages().size(), 1);
        QCOMPARE(messages().last().caption, QStringLiteral("Delete"));
        QTest::keyClick(&page, Qt::Key_F6);
        QTRY_COMPARE(messages().size(), 2);
        QCOMPARE(messages().last().caption, QStringLiteral("Change"));

        QTreeWidgetItem* row = rowOf(page.queueList, number);
        const QRect cell = page.queueList->visualItemRect(row);
        // The view reports a double click only on the row that was pressed before, so a single
        // click on the same spot comes first. It also selects the entry that the search then uses.
        QTest::mouseClick(page.queueList->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(page.queueList->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(search.size(), 1);
        QCOMPARE(search.first().at(1).toInt(), pet);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included here, after the class.
CLINOVA_TEST_MAIN(TestComplaint)
#include "tst_complaint.moc"
