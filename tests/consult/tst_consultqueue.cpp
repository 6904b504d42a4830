// The queue protocol between stations: one Consult window on the default connection, and the
// other station's statements on a second connection to the same database, on each dialect.
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "client.h"
#include "clientgui.h"
#include "clientsfixture.h"
#include "consult.h"
#include "consultfixture.h"
#include "consultpictures.h"
#include "ovlistitem.h"

using namespace ConsultFixture;

namespace {
const QString consultQ = QStringLiteral("ConsultQ");

// The test's rows: SMITH with Rex (entry 12), JONES with Bella (entry 13), Brown with Max.
bool addPeople()
{
    return owner(20, QStringLiteral("SMITH")) && patient(21, 20, QStringLiteral("Rex")) && owner(30, QStringLiteral("JONES"))
        && patient(31, 30, QStringLiteral("Bella")) && owner(40, QStringLiteral("Brown")) && patient(41, 40, QStringLiteral("Max"));
}

// The braces fill surname, account, pet and patient number in that order. The fields left out keep
// the Entry defaults, which the tests rely on: vet DR, complaint Check-up, danger N and the
// waiting status O.
const Entry smith{QStringLiteral("SMITH"), 20, QStringLiteral("Rex"), 21};
const Entry jones{QStringLiteral("JONES"), 30, QStringLiteral("Bella"), 31};
const Entry brown{QStringLiteral("Brown"), 40, QStringLiteral("Max"), 41};

// Works on a copy, so the shared constants above keep their waiting status from one test to the
// next.
Entry withStatus(Entry e, const QString& status)
{
    e.status = status;
    return e;
}

// Gives the colour state of a listed entry: 0 normal, 1 grey, 2 red, 3 green. A missing row, or
// one that is not an OvListItem, gives -1, so it cannot pass for a normal row.
int stateOf(Consult& window, int number)
{
    auto* row = dynamic_cast<OvListItem*>(rowOf(window, number));
    return row ? row->getAltVisual() : -1;
}

QString busyText(int number, const QString& surname, const QString& pet)
{
    // Surname and pet go in through one two-argument arg() call, so a percent marker inside a
    // surname would not be replaced by the pet's name.
    return QStringLiteral("Queue # %1 - %2 - %3 busy, process anyway ?").arg(number).arg(surname, pet);
}
} // namespace

class TestConsultQueue : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void indicatorAndColours_data() { addDialectRows(); }
    void indicatorAndColours();
    void balancesEqualTheLedger_data() { addDialectRows(); }
    void balancesEqualTheLedger();
    void claimAndBusyQuestion_data();
    void claimAndBusyQuestion();
    void releaseOnSelection_data();
    void releaseOnSelection();
    void closingTheWindowReleases_data() { addDialectRows(); }
    void closingTheWindowReleases();
    void closeInPlace_data();
    void closeInPlace();
    void move_data();
    void move();
    void failedMoveChangesNothing_data() { addDialectRows(); }
    void failedMoveChangesNothing();
    void closeNeedsTheHeldEntry_data() { addDialectRows(); }
    void closeNeedsTheHeldEntry();
    void processedEntriesShownUnchanged_data() { addDialectRows(); }
    void processedEntriesShownUnchanged();
    void heldRowCurrentAgain_data() { addDialectRows(); }
    void heldRowCurrentAgain();
    void queueTablesByPosition_data() { addDialectRows(); }
    void queueTablesByPosition();

private:
    // Owned by the test object: created in init(), opened by START and deleted in cleanup().
    TestDb* m_db = nullptr;
};

void TestConsultQueue::init()
{
    // Only the object is made here. START opens it, once the test body has fetched its dialect.
    m_db = new TestDb;
}

void TestConsultQueue::cleanup()
{
    // The fixture was started on this database, so it lets go before the object is deleted. This
    // also runs after a failed or skipped test, where START may have stopped before the fixture
    // was started.
    ConsultFixture::release();
    delete m_db;
    m_db = nullptr;
}

// A fresh database of the dialect (skipped when its server is missing), the fixture, the people.
#define START(dialect)                                                                            \
    do {                                                                                          \
        TESTDB_OPEN(*m_db, TestDb::Dialect(dialect));                                             \
        QString startWhy_;                                                                        \
        QVERIFY2(ConsultFixture::start(*m_db, &startWhy_), qPrintable(startWhy_));                \
        QVERIFY(addPeople());                                                                     \
    } while (0)

// Checks which entries are listed, their colours and the letters of the queue indicator, first
// with waiting entries only and then with processed ones shown. Five ConsultQ rows go in, and
// three of them may appear at first.
void TestConsultQueue::indicatorAndColours()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, smith, 12) > 0);                                         // owes: red
    QVERIFY(queue(consultQ, jones, 13) > 0);                                         // settled: normal
    QVERIFY(queue(consultQ, withStatus(brown, QStringLiteral("P")), 14) > 0);        // pending: green
    QVERIFY(queue(consultQ, withStatus(jones, QStringLiteral("B")), 15) > 0);        // another station's
    QVERIFY(queue(consultQ, withStatus(smith, QStringLiteral("C")), 16) > 0);        // closed
    QVERIFY(queue(QStringLiteral("MiscQ"), brown) > 0);
    QVERIFY(queue(QStringLiteral("HospitalQ"), withStatus(brown, QStringLiteral("C"))) > 0); // only closed rows
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("150.00")));
    QVERIFY(journal(30, QStringLiteral("I"), QStringLiteral("80.00")));
    // Brings account 30 to 80.00 - 80.00 = 0, so entry 13 keeps the normal colour. The quote below
    // would turn it red if it were counted.
    QVERIFY(journal(30, QStringLiteral("R"), QStringLiteral("-80.00")));
    QVERIFY(journal(30, QStringLiteral("Q"), QStringLiteral("500.00"))); // quotes are owed by nobody

    Consult window;
    window.refreshQueue();
    // A letter is red when its queue holds entries that count in the current view. C and M have
    // waiting entries, while H stays plain because its one row is closed.
    QCOMPARE(window.queueLabel->text(),
             QStringLiteral("<font color=\"#ff0000\">C </font>H T R <font color=\"#ff0000\">M</font>"));
    QCOMPARE(window.queue_list->topLevelItemCount(), 3);
    QVERIFY(!rowOf(window, 15)); // held elsewhere
    QVERIFY(!rowOf(window, 16)); // closed, not shown
    QCOMPARE(stateOf(window, 12), 2);
    QCOMPARE(stateOf(window, 13), 0);
    QCOMPARE(stateOf(window, 14), 3);
    // Both values follow the rows actually listed: three of them, the last being 14, although 15
    // and 16 exist in the table.
    QCOMPARE(window.rowCount, 3);
    QCOMPARE(window.lastNumber, 14);
    QTreeWidgetItem* row = rowOf(window, 12);
    const QStringList texts{QStringLiteral("DR"), QStringLiteral("12"), QStringLiteral("SMITH"), QStringLiteral("Rex"),
                            QStringLiteral("Check-up"), QStringLiteral("20"), QStringLiteral("21"),
                            QStringLiteral("2024-05-06"), QStringLiteral("N")};
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(row->text(i), texts.at(i));

    // With processed entries shown: the closed row in grey, every queue counted.
    window.show_proc_tb->setChecked(true);
    // Called directly, so the check does not depend on which signal of the button leads to the
    // slot.
    window.viewChanged();
    QCOMPARE(window.queueLabel->text(),
             QStringLiteral("<font color=\"#ff0000\">C </font><font color=\"#ff0000\">H </font>T R "
                            "<font color=\"#ff0000\">M</font>"));
    // Entry 16 belongs to SMITH, who owes 150.00, yet it is grey and not red: being processed
    // outranks the debt. Entry 15 stays hidden in this view too, because another station holds it.
    QCOMPARE(stateOf(window, 16), 1);
    QVERIFY(!rowOf(window, 15));

    // The interest on arrears counts for the station.
    QVERIFY(journal(30, QStringLiteral("IA"), QStringLiteral("3.50")));
    window.refreshQueue();
    // The balance is now 80.00 - 80.00 + 3.50 = 3.50, so the same entry turns from normal to red
    // on a plain refresh.
    QCOMPARE(stateOf(window, 13), 2);
    // An empty queue: no rows, plain letter.
    window.queue_combo->setCurrentIndex(3);
    window.queueChanged(3);
    QCOMPARE(window.queue_list->topLevelItemCount(), 0);
    QVERIFY(window.queueLabel->text().contains(QStringLiteral("T R <font")));
}

// The window fetches the balances of many accounts in one call. They must agree with
// utils->getBalBF(), which works on one account at a time, or the queue colours would contradict
// the ledger.
void TestConsultQueue::balancesEqualTheLedger()
{
    QFETCH(int, dialect);
    START(dialect);
    struct Row {
        int account;
        const char* code;
        const char* amount;
        const char* rounding;
    };
    // Account 30 adds 0.10, 0.20 and -0.30, which is zero in decimals but can leave a residue in
    // binary doubles. QCOMPARE's tolerance for doubles is relative, so it gives almost no slack
    // there. Account 50 has nothing but a quote.
    const Row rows[] = {{20, "I", "100.10", "0.02"}, {20, "R", "-50.05", "0.00"},  {20, "IA", "1.33", "0.00"},
                        {20, "Q", "99.00", "0.00"},  {20, "VI", "10.00", "0.00"},  {30, "I", "0.10", "0.00"},
                        {30, "I", "0.20", "0.00"},   {30, "R", "-0.30", "0.00"},   {40, "RF", "-12.00", "0.00"},
                        {40, "VR", "-5.00", "0.00"}, {40, "CR", "0.00", "0.00"},   {50, "Q", "10.00", "0.00"}};
    for (const Row& r : rows)
        QVERIFY(journal(r.account, QLatin1String(r.code), QLatin1String(r.amount), QLatin1String(r.rounding)));
    // Account 60 has no journal rows at all, so the list also covers an account that the ledger
    // does not know.
    const QList<int> accounts{20, 30, 40, 50, 60};
    bool ok = false;
    const QHash<int, double> balances = Consult::balances(accounts, &ok);
    QVERIFY(ok);
    // An account absent from the hash counts as 0, which is what getBalBF() has to give for it as
    // well.
    for (int account : accounts)
        QCOMPARE(balances.value(account, 0), utils->getBalBF(account, true));
    // A fixed figure, so that both routes cannot be wrong together: 100.10 - 50.05 + 1.33 = 51.38,
    // less the rounding of 0.02 gives 51.36. The Q and VI rows add nothing.
    QCOMPARE(balances.value(20), 51.36);
    QVERIFY(messages().isEmpty());
}

// Status and answer are paired, not crossed: O goes with No and P with Yes, so each dialect gives
// two rows and both waiting statuses are claimed.
void TestConsultQueue::claimAndBusyQuestion_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("answer");
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(TestDb::Dialect(d));
        QTest::newRow(qPrintable(name + QStringLiteral(" O &No"))) << d << QStringLiteral("O") << QStringLiteral("&No");
        QTest::newRow(qPrintable(name + QStringLiteral(" P &Yes"))) << d << QStringLiteral("P") << QStringLiteral("&Yes");
    }
}

// A claim is an UPDATE that matches only while the status is still O or P, so of two stations just
// one changes a row. The test plays both sides, then lets this station select an entry it lost and
// answer the question that follows.
void TestConsultQueue::claimAndBusyQuestion()
{
    QFETCH(int, dialect);
    QFETCH(QString, waiting);
    QFETCH(QString, answer);
    START(dialect);
    QVERIFY(queue(consultQ, withStatus(smith, waiting), 12) > 0);
    QVERIFY(queue(consultQ, withStatus(jones, waiting), 13) > 0);
    Consult window;
    window.refreshQueue();

    // This station claims 13 first; the other station's claim changes nothing.
    QVERIFY(select(window, 13));
    QCOMPARE(status(consultQ, 13), QStringLiteral("B"));
    QCOMPARE(window.heldNumber, 13);
    QCOMPARE(window.heldQueue, QStringLiteral("Consult"));
    QCOMPARE(utils->getAccountNumber(), 30);
    QCOMPARE(utils->getPatientNumber(), 31);
    QCOMPARE(window.clientPage->surname_tf->text(), QStringLiteral("JONES"));
    // Runs on the test database's own connection and so acts as the other station. The window and
    // the fixture's status() do not share this query.
    QSqlQuery other(m_db->database());
    QVERIFY(other.exec(QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=13 AND (Status='O' OR Status='P')")));
    // Zero rows affected is how the loser learns that the entry is taken: 13 is already B, so the
    // WHERE clause no longer matches it.
    QCOMPARE(other.numRowsAffected(), 0);

    // The other station takes 12 while this one still lists it.
    QVERIFY(other.exec(QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=12 AND (Status='O' OR Status='P')")));
    QCOMPARE(other.numRowsAffected(), 1);
    DialogSeam::reset();
    // The answer must be queued before the selection, because the question is asked and answered
    // inside select().
    DialogSeam::queue(answer);
    QVERIFY(select(window, 12));
    const QList<DialogSeam::Record> asked = messages();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().caption, QStringLiteral("Consult"));
    QCOMPARE(asked.first().text, busyText(12, QStringLiteral("SMITH"), QStringLiteral("Rex")));
    QCOMPARE(asked.first().buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    QCOMPARE(asked.first().icon, QMessageBox::Warning);
    // 13 was released on the way.
    QCOMPARE(status(consultQ, 13), QStringLiteral("O"));
    // The status is B after either answer. With No the other station keeps its claim, and with Yes
    // this one joins an entry that is already marked.
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    if (answer == QLatin1String("&No")) {
        // Refusing leaves the window holding nothing: no selection, no current client and the
        // listing counters at their empty values, although 13 has been given up already.
        QCOMPARE(window.heldNumber, -1);
        QVERIFY(window.queue_list->selectedItems().isEmpty());
        QCOMPARE(window.rowCount, 0);
        QCOMPARE(window.lastNumber, -1);
        QCOMPARE(utils->getAccountNumber(), -1);
        QVERIFY(window.clientPage->surname_tf->text().isEmpty());
        // The other station's entry leaves this station's list at the next refresh.
        window.refreshQueue();
        QVERIFY(!rowOf(window, 12));
        QVERIFY(rowOf(window, 13));
    } else {
        QCOMPARE(window.heldNumber, 12);
        QCOMPARE(utils->getAccountNumber(), 20);
        QCOMPARE(window.clientPage->surname_tf->text(), QStringLiteral("SMITH"));
        window.refreshQueue();
        QVERIFY(rowOf(window, 12)); // its own held entry stays listed
        // Grey also marks the entry this window holds, so state 1 does not by itself mean
        // processed.
        QCOMPARE(stateOf(window, 12), 1);
    }

    // A name that looks like markup shows as written.
    QVERIFY(run(QStringLiteral("UPDATE ConsultQ SET Surname=?, Status='O' WHERE QNumber=13"), {QStringLiteral("<b>Jo</b>")}));
    window.refreshQueue();
    QVERIFY(other.exec(QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=13")));
    DialogSeam::reset();
    DialogSeam::queue(QStringLiteral("&No"));
    QVERIFY(select(window, 13));
    const QString shown = DialogSeam::last().text;
    // The surname must reach the message with its angle brackets escaped, or the message box could
    // take it for rich text and drop the tags from view.
    QVERIFY2(shown.contains(QStringLiteral("&lt;b&gt;Jo&lt;/b&gt;")), qPrintable(shown));
}

// Invoices here are on account 20, and pendingPet says which pet they name: 21 is Rex, the entry's
// own pet, -1 is no pet and 31 is Bella. The first two turn the released entry to P, while an
// invoice for 31 leaves it at O.
void TestConsultQueue::releaseOnSelection_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<int>("pendingPet"); // 0: no pending invoice
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::addColumn<QString>("after");
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(TestDb::Dialect(d));
        QTest::newRow(qPrintable(name + QStringLiteral(" none"))) << d << 0 << false << QStringLiteral("O");
        QTest::newRow(qPrintable(name + QStringLiteral(" the pet's"))) << d << 21 << false << QStringLiteral("P");
        QTest::newRow(qPrintable(name + QStringLiteral(" no pet's"))) << d << -1 << false << QStringLiteral("P");
        QTest::newRow(qPrintable(name + QStringLiteral(" another pet's"))) << d << 31 << false << QStringLiteral("O");
        QTest::newRow(qPrintable(name + QStringLiteral(" closed meanwhile"))) << d << 21 << true << QStringLiteral("C");
    }
}

void TestConsultQueue::releaseOnSelection()
{
    QFETCH(int, dialect);
    QFETCH(int, pendingPet);
    QFETCH(bool, closedMeanwhile);
    QFETCH(QString, after);
    START(dialect);
    QVERIFY(queue(consultQ, smith, 12) > 0);
    QVERIFY(queue(consultQ, jones, 13) > 0);
    if (pendingPet != 0)
        QVERIFY(invoice(20, pendingPet, QStringLiteral("P")));
    QVERIFY(invoice(20, 21, QStringLiteral("C"))); // a completed one never counts
    Consult window;
    window.refreshQueue();
    QVERIFY(select(window, 12));
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    // The appointment book moves the current patient elsewhere: the held entry's own pet decides.
    window.searchFromQueue(30, 31, QStringLiteral("DR"));
    // The release may write only while the entry is still B. Here a pending invoice exists as
    // well, so an unconditional release would turn C into P and bring a finished entry back.
    if (closedMeanwhile)
        QVERIFY(setStatus(consultQ, 12, QStringLiteral("C")));
    QVERIFY(select(window, 13));
    QCOMPARE(status(consultQ, 12), after);
    QCOMPARE(status(consultQ, 13), QStringLiteral("B"));
    QCOMPARE(window.heldNumber, 13);
    QVERIFY(messages().isEmpty());
}

// The inner blocks end the window's life, so its destructor does the releasing before the status
// is read. Leaving the window returns the entry to O, unlike selecting another entry, which would
// give P for the same invoice.
void TestConsultQueue::closingTheWindowReleases()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, smith, 12) > 0);
    QVERIFY(queue(consultQ, jones, 13) > 0);
    QVERIFY(invoice(20, 21, QStringLiteral("P"))); // the window's end ignores pending invoices
    {
        Consult window;
        window.refreshQueue();
        QVERIFY(select(window, 12));
        QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    }
    QCOMPARE(status(consultQ, 12), QStringLiteral("O"));
    {
        Consult window;
        window.refreshQueue();
        QVERIFY(select(window, 13));
        QVERIFY(setStatus(consultQ, 13, QStringLiteral("C"))); // discharged at reception meanwhile
    }
    QCOMPARE(status(consultQ, 13), QStringLiteral("C"));
}

void TestConsultQueue::closeInPlace_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("pending");
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(TestDb::Dialect(d));
        QTest::newRow(qPrintable(name + QStringLiteral(" closed"))) << d << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" pending"))) << d << true;
    }
}

// With neither Hospitalise nor Theatre checked, the entry stays in its queue and only its status
// changes: C normally, P when an invoice is still pending. In both cases the window lets go of the
// entry and empties the client page.
void TestConsultQueue::closeInPlace()
{
    QFETCH(int, dialect);
    QFETCH(bool, pending);
    START(dialect);
    QVERIFY(queue(consultQ, smith, 12) > 0);
    QVERIFY(queue(consultQ, jones, 13) > 0);
    if (pending)
        QVERIFY(invoice(20, 21, QStringLiteral("P")));
    Consult window;
    window.refreshQueue();
    QVERIFY(select(window, 12));
    window.dequeue_pb->click();
    QCOMPARE(status(consultQ, 12), pending ? QStringLiteral("P") : QStringLiteral("C"));
    QCOMPARE(window.heldNumber, -1);
    QCOMPARE(utils->getAccountNumber(), -1);
    QVERIFY(window.clientPage->surname_tf->text().isEmpty());
    QVERIFY(messages().isEmpty());
    // Read again: a pending entry stays listed (green), a closed one is gone.
    QCOMPARE(rowOf(window, 12) != nullptr, pending);
    QCOMPARE(status(consultQ, 13), QStringLiteral("O"));
}

void TestConsultQueue::move_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("theatre");
    QTest::addColumn<bool>("pending");
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(TestDb::Dialect(d));
        QTest::newRow(qPrintable(name + QStringLiteral(" hospital"))) << d << false << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" hospital pending"))) << d << false << true;
        QTest::newRow(qPrintable(name + QStringLiteral(" theatre"))) << d << true << false;
    }
}

// Closing with a target button checked moves the entry: a new row in the target queue and none
// left in ConsultQ. Every field has to survive the copy, and the held status B must not travel
// with it.
void TestConsultQueue::move()
{
    QFETCH(int, dialect);
    QFETCH(bool, theatre);
    QFETCH(bool, pending);
    START(dialect);
    Entry rex = smith;
    rex.vet = QStringLiteral("dR");
    // The apostrophe, backslash, line break and double quotes must arrive unchanged. Dialects
    // differ on them inside SQL literals; MySQL by default treats a backslash as an escape, for
    // instance.
    rex.complaint = QStringLiteral("Dog's ear \\ left\nand \"limping\"");
    rex.danger = QStringLiteral("Y");
    QVERIFY(queue(consultQ, rex, 12) > 0);
    if (pending)
        QVERIFY(invoice(20, 21, QStringLiteral("P")));
    Consult window;
    window.refreshQueue();
    QVERIFY(select(window, 12));
    QCOMPARE(window.icon_pb->icon().pixmap(32).toImage(), ConsultPictures::dangerous().toImage());
    (theatre ? window.theatre_tb : window.hospital_tb)->setChecked(true);
    window.closeQueueEntry(); // as the dispensing page's processed() or saved() will
    QVERIFY(messages().isEmpty());

    const QString target = theatre ? QStringLiteral("TheatreQ") : QStringLiteral("HospitalQ");
    QCOMPARE(count(consultQ), 0);
    QCOMPARE(count(target), 1);
    QSqlQuery moved;
    QVERIFY(moved.exec(QStringLiteral("SELECT Vet,Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,Status,MyDate FROM ")
                       + target));
    QVERIFY(moved.next());
    // The vet went in as dR and arrives in capitals, so the code is normalised along the way,
    // while the complaint is compared letter for letter.
    QCOMPARE(Utility::storedText(moved.value(0)), QStringLiteral("DR"));
    QCOMPARE(Utility::storedText(moved.value(1)), QStringLiteral("SMITH"));
    QCOMPARE(moved.value(2).toInt(), 20);
    QCOMPARE(Utility::storedText(moved.value(3)), QStringLiteral("Rex"));
    QCOMPARE(moved.value(4).toInt(), 21);
    QCOMPARE(Utility::storedText(moved.value(5)), QStringLiteral("Y"));
    QCOMPARE(Utility::storedText(moved.value(6)), rex.complaint);
    // The moved entry waits again in its new queue: O, or P when the invoice is still pending. If
    // B were copied, no station could claim it with the usual UPDATE.
    QCOMPARE(Utility::storedText(moved.value(7)), pending ? QStringLiteral("P") : QStringLiteral("O"));
    // The entry keeps the date it was queued with and does not take the day of the move.
    QCOMPARE(moved.value(8).toDate(), QDate(2024, 5, 6));
    // "Hospitalise" goes off unless the Hospital queue is shown; "Theatre" keeps its state.
    QVERIFY(!window.hospital_tb->isChecked());
    QCOMPARE(window.theatre_tb->isChecked(), theatre);
    QCOMPARE(window.heldNumber, -1);
    QCOMPARE(window.queue_list->topLevelItemCount(), 0);
    QCOMPARE(window.icon_pb->icon().pixmap(32).toImage(), ConsultPictures::window().toImage());
}

// The insert into the target queue is made to fail. The entry must then remain in ConsultQ, still
// B and still held, with the button checked and the client current, so that the user can try again
// or close it another way.
void TestConsultQueue::failedMoveChangesNothing()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, smith, 12) > 0);
    QVERIFY(ClientsFixture::refuseInserts(TestDb::Dialect(dialect), QStringLiteral("HospitalQ")));
    Consult window;
    window.refreshQueue();
    QVERIFY(select(window, 12));
    window.hospital_tb->setChecked(true);
    window.closeQueueEntry();
    const QList<DialogSeam::Record> shown = messages();
    // One failure gives one message, and it carries the database's own error text.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.contains(QStringLiteral("refused by test")), qPrintable(shown.first().text));
    QCOMPARE(count(QStringLiteral("HospitalQ")), 0);
    QCOMPARE(count(consultQ), 1);
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    QCOMPARE(window.heldNumber, 12);
    QVERIFY(window.hospital_tb->isChecked());
    QCOMPARE(utils->getAccountNumber(), 20);
    // Without the move the entry closes in place.
    window.hospital_tb->setChecked(false);
    window.closeQueueEntry();
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
}

// Closing acts on the entry the window holds, not on whichever row is current. Both ways of having
// a row situation without a held entry must end in the warning and leave the tables alone.
void TestConsultQueue::closeNeedsTheHeldEntry()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, smith, 12) > 0);
    QVERIFY(queue(consultQ, jones, 13) > 0);
    Consult window;
    window.refreshQueue();
    const QString warning = QStringLiteral("You have not selected any entries in the queue to close");

    // No current row (the dispensing page reporting a store with nothing selected).
    window.closeQueueEntry();
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova"));
    QCOMPARE(DialogSeam::last().text, warning);

    // The current row is an entry another station holds: refused at the busy question.
    QSqlQuery other(m_db->database());
    QVERIFY(other.exec(QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=12")));
    DialogSeam::reset();
    DialogSeam::queue(QStringLiteral("&No"));
    QVERIFY(select(window, 12));
    // After No the row is no longer selected but remains the list's current item. A close that
    // trusted currentItem() would take the other station's entry.
    QCOMPARE(window.queue_list->currentItem()->text(1), QStringLiteral("12"));
    // With the move requested, a wrong close would show as a row in HospitalQ and one fewer in
    // ConsultQ; the counts below rule out both.
    window.hospital_tb->setChecked(true);
    window.closeQueueEntry();
    QCOMPARE(DialogSeam::last().text, warning);
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    QCOMPARE(count(QStringLiteral("HospitalQ")), 0);
    QCOMPARE(count(consultQ), 2);
}

// Processed entries can be looked at without being claimed. The window records them as held and
// loads the client, but their status is never set to B, and leaving them writes nothing.
void TestConsultQueue::processedEntriesShownUnchanged()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, withStatus(smith, QStringLiteral("C")), 12) > 0);
    QVERIFY(queue(consultQ, withStatus(jones, QStringLiteral("I")), 13) > 0);
    QVERIFY(queue(consultQ, brown, 14) > 0);
    Consult window;
    window.show_proc_tb->setChecked(true);
    window.viewChanged();
    QCOMPARE(window.queue_list->topLevelItemCount(), 3);
    QVERIFY(select(window, 13));
    QVERIFY(messages().isEmpty()); // no question
    QCOMPARE(window.heldNumber, 13);
    QCOMPARE(utils->getAccountNumber(), 30);
    QCOMPARE(status(consultQ, 13), QStringLiteral("I"));
    QVERIFY(select(window, 12));
    QCOMPARE(status(consultQ, 13), QStringLiteral("I")); // looking at it did not open it again
    QVERIFY(select(window, 14));
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
    QCOMPARE(status(consultQ, 14), QStringLiteral("B"));
}

// After a refresh the held entry is found again by its number, not by its place in the list. With
// 12 deleted, 13 moves from index 1 to index 0, and index 1 now belongs to 14.
void TestConsultQueue::heldRowCurrentAgain()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, smith, 12) > 0);
    QVERIFY(queue(consultQ, jones, 13) > 0);
    QVERIFY(queue(consultQ, brown, 14) > 0);
    Consult window;
    window.refreshQueue();
    QVERIFY(select(window, 13));
    QCOMPARE(window.queue_list->indexOfTopLevelItem(window.queue_list->currentItem()), 1);
    QVERIFY(run(QStringLiteral("DELETE FROM ConsultQ WHERE QNumber=12")));
    window.refreshQueue();
    QCOMPARE(window.queue_list->topLevelItemCount(), 2);
    QTreeWidgetItem* current = window.queue_list->currentItem();
    QVERIFY(current);
    QCOMPARE(current->text(1), QStringLiteral("13"));
    QVERIFY(current->isSelected());
    QCOMPARE(window.heldNumber, 13);
    QCOMPARE(status(consultQ, 13), QStringLiteral("B"));
    // Rebuilding the list must not claim a neighbour: had the old index been restored, 14 would
    // have become B and 13 would have been released.
    QCOMPARE(status(consultQ, 14), QStringLiteral("O"));
    QVERIFY(messages().isEmpty());
}

void TestConsultQueue::queueTablesByPosition()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(QStringLiteral("TheatreQ"), smith) > 0);
    Consult window;
    // A translated chooser still reaches the tables by position.
    window.queue_combo->setItemText(2, QStringLiteral("Teater"));
    window.queue_combo->setCurrentIndex(2);
    window.queueChanged(2);
    QCOMPARE(window.currentKind(), QStringLiteral("Theatre"));
    QCOMPARE(window.queue_list->topLevelItemCount(), 1);
    // No number was given when queueing, so the test reads it from the row's second column.
    const int number = window.queue_list->topLevelItem(0)->text(1).toInt();
    QVERIFY(select(window, number));
    QCOMPARE(window.heldQueue, QStringLiteral("Theatre"));
    QCOMPARE(status(QStringLiteral("TheatreQ"), number), QStringLiteral("B"));
    QVERIFY(messages().isEmpty());
    // An unknown name gives an empty string. A table name cannot be bound as a query parameter, so
    // only names from the fixed set may become part of a statement, and a translated label is not
    // one of them.
    QCOMPARE(Consult::queueTable(QStringLiteral("Teater")), QString());
    QCOMPARE(Consult::queueTable(QStringLiteral("Consult; DROP TABLE Owner")), QString());
    // Another queue releases the entry.
    window.queue_combo->setCurrentIndex(0);
    window.queueChanged(0);
    // The release has to go to the table the entry was claimed in, although the chooser already
    // points at another queue. That is why the window keeps heldQueue beside heldNumber.
    QCOMPARE(status(QStringLiteral("TheatreQ"), number), QStringLiteral("O"));
    QCOMPARE(window.heldNumber, -1);
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
CLINOVA_TEST_MAIN(TestConsultQueue)
#include "tst_consultqueue.moc"
