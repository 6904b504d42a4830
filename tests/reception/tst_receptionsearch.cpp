// The reception window's client searches and the display of what they find, on each dialect:
// telephone numbers with blanks, pet names and numbers, "Ignore Aged" against the set clock,
// the surname list of one search only, the client's marks, the patient list's states, the pole
// greeting, and the reloads that search the account field directly.
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dbreconnect.h"

#include "beeper.h"
#include "ovedit.h"
#include "ovlistitem.h"
#include "patient.h"
#include "patientgui.h"
#include "receptionfixture.h"
#include "receptionpictures.h"

using namespace ReceptionFixture;

namespace {
// Copies the entries in display order. A test that compares the result directly also checks that
// order; one where the order does not matter sorts the list first.
QStringList listed(Reception& window)
{
    QStringList out;
    for (int i = 0; i < window.surname_combo->count(); ++i)
        out << window.surname_combo->itemText(i);
    return out;
}

// Reads the palette instead of grabbing pixels, so the check also works on a window that was never
// shown.
bool pink(QWidget* w, const Reception& window)
{
    return w->palette().color(QPalette::Base) == window.highlightColour;
}

// An active client: a ledger row a few days before the clock's today.
bool client(int account, const QString& surname, const QVariantMap& more = QVariantMap())
{
    // The ledger row is written only when the owner row went in, and a failure of either reaches
    // the caller's QVERIFY. 2024-06-01 is nine days before the tests' today, far inside the limit
    // that ignoreAged() pins down, so these clients are listed whether "Ignore Aged" is on or off.
    // Further owner columns go in by name through "more", for example TelHome.
    return owner(account, surname, more) && journal(account, QStringLiteral("CR"), QStringLiteral("0.00"), QDate(2024, 6, 1));
}
} // namespace

// Every test builds its own database first and its window after it, so the window is destroyed
// before the database it reads from. Tests with a dialect column run once per row and start from
// fresh tables each time; the others fix SQLite or bring their own rows.
class TestReceptionSearch : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every function and every data row, also after a failed one. By then
    // the test's local window and database are already gone.
    void cleanup() { release(); }
    // The rows carry the dialect as an int in the "dialect" column; the test body fetches it under
    // that name and casts it back to the enum.
    void phoneWithBlanks_data() { addDialectRows(); }
    void phoneWithBlanks();
    void petNames_data() { addDialectRows(); }
    void petNames();
    void petNameOverManyClients();
    void petNumberOrName_data() { addDialectRows(); }
    void petNumberOrName();
    void ignoreAged_data() { addDialectRows(); }
    void ignoreAged();
    void secondSearchListsItsOwn_data() { addDialectRows(); }
    void secondSearchListsItsOwn();
    void accountNumbers_data() { addDialectRows(); }
    void accountNumbers();
    void marksOfAClient_data() { addDialectRows(); }
    void marksOfAClient();
    void patientStates();
    void poleGreeting_data();
    void poleGreeting();
    void reloadsSearchTheAccountDirectly();
    void statementThatCannotBePrepared_data() { addDialectRows(); }
    void statementThatCannotBePrepared();
    void searchDuringAnOutage_data();
    void searchDuringAnOutage();
};

// The blank stands in a different place in the stored and the typed number. Without blanks 5551
// 2345 becomes 55512345 and 555 12 becomes 55512, which Smith's number starts with and Jones's
// 55612345 does not. A comparison of the texts as typed would miss Smith.
void TestReceptionSearch::phoneWithBlanks()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith"), {{QStringLiteral("TelHome"), QStringLiteral("5551 2345")}}));
    QVERIFY(client(21, QStringLiteral("Jones"), {{QStringLiteral("TelHome"), QStringLiteral("5561 2345")}}));
    Reception window;
    window.telh_tf->setText(QStringLiteral("555 12"));
    window.searchField(ClientSearch::TelHome);
    // A single match is loaded at once: the list holds that one client, the account field is
    // filled, and the telephone field now shows the stored spelling in place of the typed one.
    QVERIFY(window.clientLoaded);
    QCOMPARE(listed(window), QStringList{QStringLiteral("Smith")});
    QCOMPARE(window.accNo_tf->text(), QStringLiteral("20"));
    QCOMPARE(window.telh_tf->text(), QStringLiteral("5551 2345"));
    QCOMPARE(utils->getAccountNumber(), 20);

    // No match: told, the field searched by keeps its text.
    window.telh_tf->setText(QStringLiteral("999"));
    window.searchField(ClientSearch::TelHome);
    // Smith was loaded before this search, so these checks also show that a failed search takes
    // the old client off the window. The shared account number goes back to -1, the value for no
    // client, and other pages cannot go on with account 20.
    QVERIFY(!window.clientLoaded);
    QCOMPARE(DialogSeam::last().text, QStringLiteral("Could not find any match for search"));
    QCOMPARE(window.telh_tf->text(), QStringLiteral("999"));
    QCOMPARE(window.accNo_tf->text(), QString());
    QCOMPARE(utils->getAccountNumber(), -1);
}

void TestReceptionSearch::petNames()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith")) && patient(201, 20, QStringLiteral("Rex")));
    QVERIFY(client(21, QStringLiteral("Jones")) && patient(211, 21, QStringLiteral("Remy")));
    // Jones gets a second pet whose name fits none of the patterns below.
    QVERIFY(patient(212, 21, QStringLiteral("Bella")));
    Reception window;
    // The mode is set before each pet search, so that no search here depends on what the one
    // before left in it.
    window.searchMode = 1;
    window.searchByPatient(QStringLiteral("Rex"));
    QCOMPARE(listed(window), QStringList{QStringLiteral("Smith")});
    // A pet search also selects the pet, not just its owner: the patient list stands on Rex and
    // the shared patient number is 201.
    QCOMPARE(window.selectedPatientName(), QStringLiteral("Rex"));
    QCOMPARE(utils->getPatientNumber(), 201);

    window.searchMode = 1;
    // The per cent sign works as a wildcard: "Re%" fits Rex and Remy but not Bella. Two clients
    // are found and each is listed once. The result is sorted because the order is not the point
    // here.
    window.searchByPatient(QStringLiteral("Re%"));
    QStringList both = listed(window);
    both.sort();
    QCOMPARE(both, (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));

    // An empty name finds nothing.
    DialogSeam::clearHistory();
    window.searchMode = 1;
    window.searchByPatient(QString());
    // The history was cleared just before, so this box can only come from the search for the empty
    // name.
    QCOMPARE(DialogSeam::last().text, QStringLiteral("Could not locate a match"));
}

// The matching pets belong to more clients than ClientSearch checks in one batch. The test shows
// that the batches are joined without losing or repeating a client, with the age filter off and
// on.
void TestReceptionSearch::petNameOverManyClients()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    // More clients than one client check takes; every other one idle for two years.
    const int clients = ClientSearch::clientCheckBatch() + 20;
    // One transaction holds the three inserts per client. Without it SQLite would commit each
    // insert separately, which is slow for this many rows. It is committed before the window
    // searches.
    QSqlDatabase::database().transaction();
    for (int i = 0; i < clients; ++i) {
        const int account = 100 + i;
        // The number is padded to four digits, so i = 7 gives Owner0007 and every client has a
        // surname of its own.
        QVERIFY(owner(account, QStringLiteral("Owner%1").arg(i, 4, 10, QLatin1Char('0'))));
        QVERIFY(patient(10000 + i, account, QStringLiteral("Bella")));
        // An even i gets a row of this month, an odd i one of two years ago. Accounts start at
        // 100, so the account number has the same parity as i: 100 is recent, 101 is idle.
        QVERIFY(journal(account, QStringLiteral("CR"), QStringLiteral("0.00"), i % 2 ? QDate(2022, 6, 1) : QDate(2024, 6, 1)));
    }
    // This pet matches the name but must add no entry; the counts below are exactly the number of
    // clients.
    QVERIFY(patient(99999, 9999, QStringLiteral("Bella"))); // a pet without its client
    QSqlDatabase::database().commit();
    Reception window;
    window.checkBox2->setChecked(false);
    window.searchMode = 1;
    window.searchByPatient(QStringLiteral("Bella"));
    // With the filter off the idle clients are listed too. The list of names and the list of
    // account numbers have to stay the same length, as an entry's account is found by its
    // position.
    QCOMPARE(window.surname_combo->count(), clients);
    QCOMPARE(window.accountList.size(), clients);
    window.checkBox2->setChecked(true);
    window.searchMode = 1;
    window.searchByPatient(QStringLiteral("Bella"));
    // Half of the clients are recent. The integer division gives the number of even i only while
    // the batch size, and with it the total, is even.
    QCOMPARE(window.surname_combo->count(), clients / 2);
    // The count alone could be right with the wrong half, so every account kept is checked to be
    // an even one, which means a recent one.
    for (int i = 0; i < window.accountList.size(); ++i)
        QVERIFY(window.accountList.at(i).toInt() % 2 == 0);
    // Several matches do not leave the window without a client; one of them is loaded.
    QVERIFY(window.clientLoaded);
}

void TestReceptionSearch::petNumberOrName()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith")) && patient(1234, 20, QStringLiteral("Rex")));
    QVERIFY(client(21, QStringLiteral("Jones")) && patient(77, 21, QStringLiteral("1234")));
    QVERIFY(client(22, QStringLiteral("Brown")) && patient(12345, 22, QStringLiteral("Spot")));
    Reception window;
    window.searchMode = 1;
    window.searchByPatient(QStringLiteral("1234"));
    // The text "1234" is tried as a number and as a name: it finds Rex by number 1234 and Jones's
    // pet, number 77, by its name. Spot's number 12345 only begins with these digits and must stay
    // out, so the number is compared as a whole.
    QStringList found = listed(window);
    found.sort();
    QCOMPARE(found, (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    // Digits in another script are a name, never a number.
    window.searchMode = 1;
    // These are the Arabic-Indic digits for 1234. Read as a number they would find Rex, and turned
    // into plain digits as a name they would find Jones's pet; both pets exist, so either reading
    // would fail the check.
    window.searchByPatient(QStringLiteral("١٢٣٤"));
    QCOMPARE(DialogSeam::last().text, QStringLiteral("Could not locate a match"));
}

void TestReceptionSearch::ignoreAged()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    // Today is 2024-06-10: 2023-06-10 lies 366 days back, 2023-06-11 365.
    QVERIFY(owner(20, QStringLiteral("Idle")) && patient(201, 20, QStringLiteral("Old")));
    // The leap day of February 2024 makes a calendar year 366 days long here. The two clients sit
    // on either side of the limit: 366 days without a ledger row counts as aged, 365 does not.
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("10.00"), QDate(2023, 6, 10)));
    QVERIFY(owner(21, QStringLiteral("Iffy")) && patient(211, 21, QStringLiteral("Young")));
    QVERIFY(journal(21, QStringLiteral("I"), QStringLiteral("10.00"), QDate(2023, 6, 11)));
    Reception window;
    window.checkBox2->setChecked(true);
    // The one letter fits both surnames, so only the age of the ledger rows decides who is listed.
    window.surname_combo->setEditText(QStringLiteral("I"));
    window.searchField(ClientSearch::Surname);
    QCOMPARE(listed(window), QStringList{QStringLiteral("Iffy")});
    // By pet name too.
    window.searchMode = 1;
    // "Old" belongs to the aged client. The pet exists and its name fits, but its owner is
    // filtered out, so the search ends as if nothing had been found.
    window.searchByPatient(QStringLiteral("Old"));
    QCOMPARE(DialogSeam::last().text, QStringLiteral("Could not locate a match"));
    // Off: both.
    window.checkBox2->setChecked(false);
    // The surname is typed again because the searches before this one have used the same combo box
    // for their results.
    window.surname_combo->setEditText(QStringLiteral("I"));
    window.searchField(ClientSearch::Surname);
    // Compared unsorted, so the order counts as well: Idle comes before Iffy.
    QCOMPARE(listed(window), (QStringList{QStringLiteral("Idle"), QStringLiteral("Iffy")}));
}

void TestReceptionSearch::secondSearchListsItsOwn()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    // Two surnames share the beginning "Sm" and one does not, so the second search has a result
    // that overlaps nowhere with the first.
    QVERIFY(client(20, QStringLiteral("Smith")) && client(21, QStringLiteral("Smythe")) && client(22, QStringLiteral("Jones")));
    Reception window;
    window.surname_combo->setEditText(QStringLiteral("Sm"));
    window.searchField(ClientSearch::Surname);
    QCOMPARE(listed(window), (QStringList{QStringLiteral("Smith"), QStringLiteral("Smythe")}));
    // The account numbers run in step with the names: position 0 is Smith and 20, position 1 is
    // Smythe and 21.
    QCOMPARE(window.accountList, (QStringList{QStringLiteral("20"), QStringLiteral("21")}));
    window.surname_combo->setEditText(QStringLiteral("Jo"));
    window.searchField(ClientSearch::Surname);
    QCOMPARE(listed(window), QStringList{QStringLiteral("Jones")});
    // Both lists must be emptied before they are filled again. Were Jones only appended, position
    // 0 would still lead to Smith's account 20.
    QCOMPARE(window.accountList, QStringList{QStringLiteral("22")});
    // The shared account number follows the new search, so the other pages work with Jones.
    QCOMPARE(utils->getAccountNumber(), 22);
}

void TestReceptionSearch::accountNumbers()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith")));
    Reception window;
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    QVERIFY(window.clientLoaded);
    QCOMPARE(window.surname_combo->currentText(), QStringLiteral("Smith"));
    // What is no number finds nothing (the field keeps it).
    window.accNo_tf->setText(QStringLiteral("20 OR 1=1"));
    // The text starts with a valid account number and would be a true condition for every row if
    // it were put into the statement. It must be refused as a whole, neither cut down to 20 nor
    // run as a condition.
    window.searchField(ClientSearch::Account);
    // Client 20 was on the window before, so this also shows that the refused search unloads it.
    QVERIFY(!window.clientLoaded);
    QCOMPARE(window.accNo_tf->text(), QStringLiteral("20 OR 1=1"));
}

void TestReceptionSearch::marksOfAClient()
{
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    // Account 20 carries the two marks from its owner row and, with the 50.00 ledger row below,
    // money owing. Account 21 has only its 0.00 row and serves as the unmarked counterpart.
    QVERIFY(client(20, QStringLiteral("Smith"),
                   {{QStringLiteral("HandOver"), QStringLiteral("Y")}, {QStringLiteral("BadDebt"), QStringLiteral("x")}}));
    QVERIFY(patient(201, 20, QStringLiteral("Rex")));
    QVERIFY(journal(20, QStringLiteral("I"), QStringLiteral("50.00")));
    QVERIFY(client(21, QStringLiteral("Plain")) && patient(211, 21, QStringLiteral("Bella")));
    Reception window;
    // Reset after the window is built, so that only beeps from the search are counted.
    Beeper::resetCount();
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    // Three beeps go with the three things to warn about: the HandOver mark, the BadDebt mark and
    // the amount owed.
    QCOMPARE(Beeper::count(), 3);
    // The combo box is checked through its inner line edit, because that is the widget that shows
    // the surname. The object name in the failure message tells which field kept its ordinary
    // colour.
    for (QWidget* w : QList<QWidget*>{window.initials_tf, window.title_tf, window.telh_tf, window.cell_tf, window.accNo_tf,
                                      window.notes_tf, window.surname_combo->lineEdit()})
        QVERIFY2(pink(w, window), qPrintable(w->objectName()));
    // QPixmap has no comparison operator, so both pictures are turned into images and compared
    // pixel by pixel.
    QCOMPARE(window.bad_lab->pixmap().toImage(), ReceptionPictures::warning().toImage());
    QCOMPARE(window.owe_lab->pixmap().toImage(), ReceptionPictures::warning().toImage());

    // The same window goes on to the unmarked client, so colours or warning pictures left over
    // from account 20 would show up here.
    Beeper::resetCount();
    window.accNo_tf->setText(QStringLiteral("21"));
    window.searchField(ClientSearch::Account);
    QCOMPARE(Beeper::count(), 0);
    QVERIFY(!pink(window.title_tf, window) && !pink(window.accNo_tf, window) && !pink(window.initials_tf, window));
    QCOMPARE(window.bad_lab->pixmap().toImage(), ReceptionPictures::blank().toImage());
    QCOMPARE(window.owe_lab->pixmap().toImage(), ReceptionPictures::blank().toImage());
}

void TestReceptionSearch::patientStates()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(client(20, QStringLiteral("Smith")));
    // Ghost is stored with "Y" as deceased and is therefore missing from the list until the check
    // box below is clicked.
    QVERIFY(patient(201, 20, QStringLiteral("Alpha")) && patient(202, 20, QStringLiteral("Bravo"))
            && patient(203, 20, QStringLiteral("Charlie")) && patient(204, 20, QStringLiteral("Ghost"), QStringLiteral("Y")));
    // Bravo has a pending invoice; Charlie also lies in hospital.
    for (int pet : {202, 203})
        QVERIFY(run(QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status) VALUES ('2024-06-10',?,20,'P')"),
                    {pet}));
    // Charlie has both the pending invoice and the hospital row, which settles the precedence: the
    // hospital state wins over the invoice state.
    QVERIFY(run(QStringLiteral("INSERT INTO HospitalQ (Vet,Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,Status,"
                               "MyDate) VALUES ('dr','Smith',20,'Charlie',203,'N','','O','2024-06-10')")));
    // Alpha's vaccination row is from January, before the clock's today in June, and makes column
    // 8 read "Overdue". It does not change the row's visual state, which stays 0 below.
    QVERIFY(run(QStringLiteral("INSERT INTO VacHistory (PetNumber,DateDone,Status) VALUES (201,'2024-01-01','O')")));
    Reception window;
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    QCOMPARE(column(window.patient_list, 1),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
    // The cast is unchecked and relies on the list holding OvListItem rows. The comparison of the
    // names above ends the test if a row is missing, so rows 0 to 2 exist when this is called.
    auto state = [&](int row) { return static_cast<OvListItem*>(window.patient_list->topLevelItem(row))->getAltVisual(); };
    // The states are 0 for an ordinary patient, 2 for a pending invoice and 3 for a patient in
    // hospital.
    QCOMPARE(state(0), 0);
    QCOMPARE(state(1), 2);
    QCOMPARE(state(2), 3);
    QCOMPARE(window.patient_list->topLevelItem(0)->text(8), QStringLiteral("Overdue"));
    QCOMPARE(window.patient_list->topLevelItem(0)->text(9), QStringLiteral("Alive"));
    // "Show Deceased/Ignored" lists the deceased pet too.
    window.checkBox1->click();
    // click() sends the button's signals as a press by the user does. The list has to fill itself
    // again from that alone, without another searchField().
    QCOMPARE(window.patient_list->topLevelItemCount(), 4);
}

void TestReceptionSearch::poleGreeting_data()
{
    // The same client is loaded under two log-ons; only the log-on name decides whether the pole
    // display greets.
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("greeted");
    QTest::newRow("Cash") << QStringLiteral("Cash") << true;
    QTest::newRow("Admin") << QStringLiteral("Admin") << false;
}

void TestReceptionSearch::poleGreeting()
{
    QFETCH(QString, login);
    QFETCH(bool, greeted);
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(client(20, QStringLiteral("Smith")) && patient(201, 20, QStringLiteral("Rex")));
    utils->login = login;
    Reception window;
    // Building the window already writes to the pole, so those bytes are dropped and only the
    // output of the search is examined.
    pole()->bytes.clear();
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    QVERIFY(window.clientLoaded);
    // One comparison covers both rows: the greeting has to be present for Cash and absent for
    // Admin.
    QCOMPARE(pole()->bytes.contains("Welcome"), greeted);
    // The test gives only the surname; title and initial are what the fixture's owner row brings
    // along.
    if (greeted)
        QVERIFY(pole()->bytes.contains("Mr J Smith"));
}

void TestReceptionSearch::reloadsSearchTheAccountDirectly()
{
    TestDb db;
    RECEPTION_START(db, TestDb::SQLite);
    QVERIFY(client(20, QStringLiteral("Smith")) && patient(201, 20, QStringLiteral("Rex")));
    QVERIFY(patient(202, 20, QStringLiteral("Spot")));
    QVERIFY(client(21, QStringLiteral("Jones")) && patient(211, 21, QStringLiteral("Bella")));
    Reception window; // never shown, never active
    // The pet asked for is the second one of the client, so a reload that simply selected the
    // first row would not pass.
    window.searchFromQueue(20, 202);
    QVERIFY(window.clientLoaded);
    QCOMPARE(window.selectedPetNumber(), 202);
    QCOMPARE(utils->getPatientNumber(), 202);

    // The row is changed behind the window's back. reloadAll() must read it from the database
    // again, and must put the selection back on pet 202 after refilling the list.
    QVERIFY(run(QStringLiteral("UPDATE Owner SET Initials='K' WHERE AccountNumber=20")));
    window.reloadAll();
    QCOMPARE(window.initials_tf->text(), QStringLiteral("K"));
    QCOMPARE(window.selectedPetNumber(), 202);

    // Another account than the loaded one is given directly, so nothing has to be typed and no
    // field needs the focus.
    window.loadNewClient(21);
    QCOMPARE(window.surname_combo->currentText(), QStringLiteral("Jones"));
    QCOMPARE(utils->getAccountNumber(), 21);
}

void TestReceptionSearch::statementThatCannotBePrepared()
{
    // The client table is gone: the search's statement cannot be prepared. The user sees the
    // database's own error once, not a parameter mismatch and then "no match".
    QFETCH(int, dialect);
    TestDb db;
    RECEPTION_START(db, TestDb::Dialect(dialect));
    QVERIFY(client(20, QStringLiteral("Smith"), {{QStringLiteral("TelHome"), QStringLiteral("5551 2345")}}));
    Reception window;
    // Dropped only after the window is up, so the search is the first to meet the missing table.
    QVERIFY(run(QStringLiteral("DROP TABLE Owner")));
    window.telh_tf->setText(QStringLiteral("5551"));
    DialogSeam::clearHistory();
    window.searchField(ClientSearch::TelHome);
    QVERIFY(!window.clientLoaded);
    QCOMPARE(utils->getAccountNumber(), -1);
    // A copy, because the history is cleared again before the pet search further down.
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    // Every box is printed, so a wrong count in the next check can be understood from the log.
    for (const DialogSeam::Record& r : shown)
        qInfo().noquote() << "shown:" << r.caption << "|" << r.text;
    QCOMPARE(shown.size(), 1);
    QVERIFY2(!shown.first().text.contains(QLatin1String("Parameter count mismatch")), qPrintable(shown.first().text));
    // The database's message has to name the missing table. Case is ignored because PostgreSQL
    // folds unquoted names and reports "owner".
    QVERIFY2(shown.first().text.contains(QLatin1String("Owner"), Qt::CaseInsensitive), qPrintable(shown.first().text));
    QCOMPARE(window.telh_tf->text(), QStringLiteral("5551")); // the typed text stays

    // The same for the searches that list the clients of a patient.
    DialogSeam::clearHistory();
    window.searchMode = 1;
    window.searchByPatient(QStringLiteral("Rex"));
    for (const DialogSeam::Record& r : DialogSeam::history())
        QVERIFY2(!r.text.contains(QLatin1String("Parameter count mismatch")), qPrintable(r.text));
    // Looser than above: the pet search may show one box or none, but never a second one after the
    // database error.
    QVERIFY(DialogSeam::history().size() <= 1);
}

void TestReceptionSearch::searchDuringAnOutage_data()
{
    // Only the two server dialects have rows. SQLite works on a file in the same process, so there
    // is no server that could drop the connection.
    QTest::addColumn<int>("dialect");
    QTest::newRow("MariaDB") << int(TestDb::MySQL);
    QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
}

// The station's connection was dropped by the server: the next search opens it again and finds
// the client without a word. The server then stays unreachable: the search tells the user so,
// and the client on screen, its patients and the typed text stay as they were (the payment page
// goes on with the client it shows).
void TestReceptionSearch::searchDuringAnOutage()
{
    QFETCH(int, dialect);
    const TestDb::Dialect d = TestDb::Dialect(dialect);
    TestDb db;
    RECEPTION_START(db, d);
    QVERIFY(client(20, QStringLiteral("Smith")) && patient(201, 20, QStringLiteral("Rex")));
    QVERIFY(client(21, QStringLiteral("Jones")) && patient(211, 21, QStringLiteral("Bella")));
    Reception window;
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    QVERIFY(window.clientLoaded);
    QCOMPARE(window.patient_list->topLevelItemCount(), 1);

    // Dropped by the server: found again without a box.
    QSqlDatabase station = QSqlDatabase::database();
    // The connection asks for its own id, which it alone can do: each server reports the id of the
    // session that runs the query.
    QSqlQuery id(station);
    QVERIFY(id.exec(d == TestDb::MySQL ? QStringLiteral("SELECT CONNECTION_ID()")
                                       : QStringLiteral("SELECT pg_backend_pid()"))
            && id.next());
    const qint64 own = id.value(0).toLongLong();
    // The finished statement is let go before the connection under it is killed.
    id = QSqlQuery();
    QString why;
    // The kill is sent apart from the window's own queries, so the station learns of it only when
    // its next search fails.
    QVERIFY2(TestSupport::serverExec(d,
                                     (d == TestDb::MySQL ? QStringLiteral("KILL CONNECTION %1")
                                                         : QStringLiteral("SELECT pg_terminate_backend(%1)"))
                                         .arg(own),
                                     &why),
             qPrintable(why));
    DialogSeam::clearHistory();
    window.accNo_tf->setText(QStringLiteral("21"));
    window.searchField(ClientSearch::Account);
    // An empty history means that reconnecting and repeating the search happened without telling
    // the user anything.
    QVERIFY(DialogSeam::history().isEmpty());
    QVERIFY(window.clientLoaded);
    QCOMPARE(utils->getAccountNumber(), 21);
    QCOMPARE(window.patient_list->topLevelItem(0)->text(1), QStringLiteral("Bella"));

    // Unreachable: its port now answers nothing (the connection closed, a port nobody listens
    // on), for longer than the reconnect window.
    Db::setReconnectWindowMs(1000);
    // The block below finds a port number on which nothing listens.
    int dead = 0;
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port in it is 0, which asks the system to pick a free port at bind().
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        QVERIFY(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length);
        // getsockname() has filled in the port that was picked, in network byte order, and ntohs()
        // turns it into the number setPort() takes. After the socket is closed a connection to it
        // is refused.
        dead = ntohs(a.sin_port);
        ::close(probe); // nobody listens there now
    }
    // Kept so that the connection can be opened again at the end.
    const int port = station.port();
    // Host and port take effect only when the connection is opened, so it is closed before they
    // change.
    station.close();
    // The numeric address matters: for the name "localhost" the MySQL client library uses a Unix
    // socket and would ignore the port.
    station.setHostName(QStringLiteral("127.0.0.1"));
    station.setPort(dead);
    DialogSeam::clearHistory();
    window.accNo_tf->setText(QStringLiteral("20"));
    window.searchField(ClientSearch::Account);
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    // One box in total: the failed reconnection is reported once, with no "no match" after it.
    QCOMPARE(shown.size(), 1);
    qInfo().noquote() << "shown:" << shown.first().caption << "|" << shown.first().text.simplified();
    // Jones, account 21, was loaded before and stays, although the search was for account 20. This
    // differs from a search that ran and found nothing, which unloads the client.
    QVERIFY(window.clientLoaded);
    QCOMPARE(utils->getAccountNumber(), 21);
    QCOMPARE(window.patient_list->topLevelItemCount(), 1);
    QCOMPARE(window.patient_list->topLevelItem(0)->text(1), QStringLiteral("Bella"));
    QCOMPARE(window.accNo_tf->text(), QStringLiteral("20")); // the typed text stays for another try

    // The old reconnect window and port come back and the connection is opened again while the
    // window and the database object still exist, so both are cleared away over a working
    // connection.
    Db::setReconnectWindowMs(0);
    station.setPort(port);
    QVERIFY(Db::reopen(station));
}

// The class with Q_OBJECT is declared in the source file itself, so moc's output is included below
// it, where the full declaration is known.
CLINOVA_TEST_MAIN(TestReceptionSearch)
#include "tst_receptionsearch.moc"
