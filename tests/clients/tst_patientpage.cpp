// The patient page on each dialect: new patients and changes with their weight of the day and
// queue entries, each in one transaction; the weight rule; loading (purged patients included);
// the breed look-up; the identity-chip reader run as a real program.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "clientsfixture.h"
#include "clock.h"
#include "patient.h"

using namespace ClientsFixture;

namespace {
// Each test opens a TestDb, fills it, builds a Patient page and drives it through its own widgets
// and slots, then compares what the page shows, which messages DialogSeam recorded, how often
// updateDB was emitted and what the tables hold. Tests that need a client call start(), which
// freezes the clock, inserts an owner with one pet and selects them in utils before the page is
// built. An answer has to be queued before the call that asks the question, because the slot asks
// and writes within one call. cleanup() then puts the shared state back for the next test.
const char* const queueTables[] = {"ConsultQ", "HospitalQ", "MiscQ", "TheatreQ", "RxQ"};

// A client with one animal; the account number and the pet's number.
bool clientWithPet(int* account, int* pet)
{
    // The account number is left to the database and read back as the highest one, which finds
    // this row as long as no other owner is added in between.
    if (!run(QStringLiteral("INSERT INTO Owner (Surname, Initials, Title, Email, IDno, TelHome, TelWork, Cell, Notes, "
                            "VatNo) VALUES ('Venter', 'P', 'Mr', '', '', '', '', '', '', '')")))
        return false;
    *account = value(QStringLiteral("SELECT MAX(AccountNumber) FROM Owner")).toInt();
    // The weight of 20 goes into Patient alone, with no WeightHistory row beside it. Tests can
    // therefore count history rows from zero, and a loaded page shows "20.00".
    if (!run(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, BirthDay, "
                            "Danger, Status, Weight) VALUES (?, 'Rex', '111', 'Beagle', 'Canine', 'Male', 'Brown', "
                            "'2019-04-01', 'N', 'A', 20)"),
             {*account}))
        return false;
    *pet = value(QStringLiteral("SELECT MAX(PetNumber) FROM Patient")).toInt();
    // A failed look-up turns into 0 through toInt(), so a pet number of 0 is reported as a failure
    // too.
    return *pet > 0;
}

// Fills the three required fields and the rest of the form except the weight, which each test sets
// for itself. The combo indexes count from 0: species 0 is stored as "Canine" and sex 3 as
// "Spayed". The breed is typed text, so it need not be an item of the list.
void typePatient(Patient& page)
{
    page.name_tf->setText(QStringLiteral("Bella"));
    page.colour_tf->setText(QStringLiteral("Black"));
    page.bday_tf->setText(QStringLiteral("2020-02-29"));
    page.idno_tf->setText(QStringLiteral("985112000123456"));
    page.breed_combo->setEditText(QStringLiteral("Labrador"));
    page.species_combo->setCurrentIndex(0);
    page.sex_combo->setCurrentIndex(3);
}

// The items keep their order, so one comparison checks content, order and count together.
QStringList breedItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A reader script in the folder; the path is the whole "IDScanner" setting.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // An empty path tells the caller that the script could not be written; chipReader() checks for
    // it before storing the setting.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n" + body);
    // Closing writes out the buffered text and gives up the write handle. The system may refuse to
    // run a file that is still open for writing.
    file.close();
    // The script is started directly as a program, so it needs the execute bit; without it every
    // reader row would behave like a program that cannot start.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

// One object runs all the slots below, so its members outlive a single test. The tests build their
// own database and page as locals, which keeps widgets and rows from leaking between data rows.
class TestPatientPage : public QObject
{
    Q_OBJECT

    int account = 0;
    // Refilled by start(), together with account. The value stays behind after a test, so a test
    // that does not call start() must not rely on it.
    int pet = 0;

    // Has to follow CLIENTDOC_START, since it inserts at once. It returns a bool because a QVERIFY
    // in here would leave just this helper; the caller wraps the call in QVERIFY and so stops the
    // test itself.
    bool start(TestDb& db)
    {
        // The frozen date is what the tests later look for as the weight of the day, "2024-03-05".
        // With the real date those look-ups would find no row.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        if (!clientWithPet(&account, &pet))
            return false;
        // Makes the new pair the current client and patient before any page exists.
        utils->setDetails(account, pet);
        // Empties the message record, so that a test can compare messages().size() with the exact
        // number it causes.
        DialogSeam::clearHistory();
        Q_UNUSED(db);
        return true;
    }

    // Returns an empty string when there is no row, which keeps a missing entry apart from a
    // stored zero ("0.00"). Formatting to two decimals makes the dialects comparable: 450.5 and
    // 450.50 both give "450.50".
    QString weightOn(int id, const QString& day)
    {
        const QVariant v = value(QStringLiteral("SELECT Weight FROM WeightHistory WHERE PetNumber=? AND DateDone=?"), {id, day});
        return v.isValid() ? QString::number(v.toDouble(), 'f', 2) : QString();
    }

private slots:
    // QtTest calls this after each test and each data row, also after a failure. That matters for
    // state kept outside the test's own objects: the German locale of commaWeight(), the frozen
    // clock and the 1500 ms limit set in chipReader().
    void cleanup()
    {
        plainLocale();
        release();
        Clock::reset();
        Patient::setIdScannerLimit(30000);
    }

    // New patients: status "A" whatever the list shows, the weight of the day when one is typed.
    void newPatient_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("stored");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        // Three dialects with two weights each make six rows. The dialect travels as an int
        // because that is the declared column type, and the test casts it back. Without a typed
        // weight the patient is still stored with 0.00.
        for (const auto& d : dialects) {
            QTest::addRow("%s no weight", d.first) << int(d.second) << "" << "0.00";
            QTest::addRow("%s horse", d.first) << int(d.second) << "450.5" << "450.50";
        }
    }
    void newPatient()
    {
        QFETCH(int, dialect);
        QFETCH(QString, weight);
        QFETCH(QString, stored);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        Patient page(nullptr, nullptr);
        typePatient(page);
        page.weightEdit->setText(weight);
        // Item 2 is the one that loading() gets for a stored "I". Finding "A" in the new row
        // therefore shows that the list was not read for a new patient.
        page.status_combo->setCurrentIndex(2);
        page.vicious_tb->setChecked(true);
        // The spy must be connected before the call, since it records just the signals emitted
        // after its creation.
        QSignalSpy changed(&page, &Patient::updateDB);
        // newPatient() asks for confirmation before it returns, so the answer has to be waiting
        // already.
        DialogSeam::queue(QStringLiteral("&Yes"));
        page.newPatient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("New Patient"));
        QCOMPARE(messages().first().text, QStringLiteral("Confirm that you wish to add a new pet called Bella"));
        // One signal for the whole addition, although a patient and a weight may both have been
        // written.
        QCOMPARE(changed.size(), 1);

        QSqlQuery q;
        // The account and the name pick out the new row, as the client's other animal is called
        // Rex. The columns are read by position below, so a change to this list moves the indexes.
        QVERIFY(q.exec(QStringLiteral("SELECT PetNumber, Name, IDno, Breed, Species, Sex, Colour, BirthDay, Danger, Status, "
                                      "Weight, Satellite FROM Patient WHERE AccountNumber=%1 AND Name='Bella'")
                           .arg(account)));
        QVERIFY(q.next());
        const int newPet = q.value(0).toInt();
        QCOMPARE(page.petno_lab->text().toInt(), newPet); // the page shows the stored patient, F6 Update changes it
        QCOMPARE(text(q.value(2)), QStringLiteral("985112000123456"));
        QCOMPARE(text(q.value(3)), QStringLiteral("Labrador"));
        QCOMPARE(text(q.value(4)), QStringLiteral("Canine"));
        QCOMPARE(text(q.value(5)), QStringLiteral("Spayed"));
        QCOMPARE(text(q.value(6)), QStringLiteral("Black"));
        QCOMPARE(dateOf(q.value(7)), QStringLiteral("2020-02-29"));
        QCOMPARE(text(q.value(8)), QStringLiteral("Y"));
        QCOMPARE(text(q.value(9)), QStringLiteral("A"));
        QCOMPARE(QString::number(q.value(10).toDouble(), 'f', 2), stored);
        QCOMPARE(text(q.value(11)), QStringLiteral("N"));
        // An empty weight field gives a weight of 0.00 in Patient but no history row: zero there
        // means "not weighed" and must not appear as a measurement.
        QCOMPARE(count(QStringLiteral("WeightHistory"), QStringLiteral("PetNumber=?"), {newPet}), weight.isEmpty() ? 0 : 1);
        if (!weight.isEmpty())
            QCOMPARE(weightOn(newPet, QStringLiteral("2024-03-05")), stored);
    }

    // One page goes through the refusals in turn, each step repairing what stopped the one before.
    // The row counts and the signal spy span the whole sequence, so the three checks at the end
    // hold for every step.
    void newPatientRefused()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(start(db));
        Patient page(nullptr, nullptr);
        // Taken after start(), so it already includes Rex; the comparison at the end needs no
        // fixed number.
        const int patients = count(QStringLiteral("Patient"));
        QSignalSpy changed(&page, &Patient::updateDB);

        // No client: the warning comes before the field check.
        utils->setDetails(-1, -1);
        page.newPatient();
        page.changePatient();
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().at(0).caption, QStringLiteral("Clinova - New Patient"));
        QCOMPARE(messages().at(0).text, QStringLiteral("You can not add a Patient without first selecting a client"));
        QCOMPARE(messages().at(1).caption, QStringLiteral("Clinova - Change Patient"));
        QCOMPARE(messages().at(1).text, QStringLiteral("You can not change a Patient without first selecting a client"));

        // A field missing: all three named. Blanks count as typed.
        utils->setDetails(account, -1);
        typePatient(page);
        page.colour_tf->clear();
        DialogSeam::clearHistory();
        page.newPatient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, QStringLiteral("You need to fill in at least the following fields..\nName, Colour, and Birth Day"));

        // A weight no column holds: a message, no question, nothing written.
        page.colour_tf->setText(QStringLiteral(" "));
        // 1e9 is readable as a number, 1000000000, but lies above the largest storable weight of
        // 99999999.99. The colour is a single blank by now, so the field check passes and the
        // weight is what stops the call.
        page.weightEdit->setText(QStringLiteral("1e9"));
        DialogSeam::clearHistory();
        page.newPatient();
        // No answer is queued here. A confirmation would have been recorded as a second message,
        // so a size of 1 also shows that the weight is checked before the question.
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - New Patient"));
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        QVERIFY2(messages().first().text.contains(QLatin1String("\"1e9\"")), qPrintable(messages().first().text));

        // "&No" at the confirmation: cancelled.
        page.weightEdit->clear();
        DialogSeam::clearHistory();
        DialogSeam::queue(QStringLiteral("&No"));
        page.newPatient();
        // The question and the notice of cancellation are recorded separately.
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().caption, QStringLiteral("New Patient"));
        QCOMPARE(messages().last().text, QStringLiteral("Operation cancelled"));

        QCOMPARE(count(QStringLiteral("Patient")), patients);
        QCOMPARE(count(QStringLiteral("WeightHistory")), 0);
        QCOMPARE(changed.size(), 0);
    }

    // Changes: the weight of the day replaced, the queue entries renamed with their state kept.
    void changePatient_data() { addDialectRows(); }
    // Saves the same patient repeatedly on one frozen day and follows the effect through Patient,
    // WeightHistory and the five queue tables. The steps build on each other: the history counts
    // further down depend on the saves before them.
    void changePatient()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        // An entry of the day before. It has to survive the saves below, which may replace the
        // entry of 2024-03-05 but no other.
        QVERIFY(run(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, 19.5, '2024-03-04')"), {pet}));
        // Matched with queueTables by position: HospitalQ gets "C", MiscQ "B", TheatreQ "P", and
        // the first and last "O". Different states make it visible if a change wrote one fixed
        // status into the queues.
        const QStringList statuses = {QStringLiteral("O"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("P"),
                                      QStringLiteral("O")};
        // A table name cannot be bound as a parameter, so it is put into the text with arg(); the
        // values are still bound.
        for (int i = 0; i < 5; ++i)
            QVERIFY(run(QStringLiteral("INSERT INTO %1 (Vet, Surname, AccountNumber, PetName, PetNumber, Danger, Complaint, "
                                       "Status, MyDate) VALUES ('JvW', 'Venter', ?, 'Rex', ?, 'N', 'Limping', ?, '2024-03-05')")
                            .arg(QLatin1String(queueTables[i])),
                        {account, pet, statuses.at(i)}));

        Patient page(nullptr, nullptr);
        page.fillInDetails(pet);
        QCOMPARE(page.petno_lab->text(), QString::number(pet));
        QCOMPARE(page.weightEdit->text(), QStringLiteral("20.00"));
        // The apostrophe, the accented letter and the backslash are characters on which quoting
        // and encoding differ between databases. MySQL, for one, treats a backslash in a string
        // literal as an escape by default. The name has to come back unchanged from each of them.
        page.name_tf->setText(QStringLiteral("Rex O'Néil \\ Jr"));
        page.vicious_tb->setChecked(true);
        page.status_combo->setCurrentIndex(1);
        // The first of two weights on the same day. The save of 450.5 must replace this 21,
        // leaving one row for 2024-03-05 and not two.
        page.weightEdit->setText(QStringLiteral("21"));
        QSignalSpy changed(&page, &Patient::updateDB);
        page.changePatient();
        page.weightEdit->setText(QStringLiteral("450.5"));
        page.changePatient();
        QCOMPARE(messages().size(), 0); // no question
        // Both saves went through and each emitted the signal once.
        QCOMPARE(changed.size(), 2);

        QCOMPARE(text(value(QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=?"), {pet})), QStringLiteral("Rex O'Néil \\ Jr"));
        // List item 1 is stored as "Y"; loading() shows the neighbours, with "A" at item 0 and "I"
        // at item 2.
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Patient WHERE PetNumber=?"), {pet})), QStringLiteral("Y"));
        QCOMPARE(text(value(QStringLiteral("SELECT Danger FROM Patient WHERE PetNumber=?"), {pet})), QStringLiteral("Y"));
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), {pet}).toDouble(), 450.5);
        // Saving changes the patient's details but must leave it with its owner.
        QCOMPARE(value(QStringLiteral("SELECT AccountNumber FROM Patient WHERE PetNumber=?"), {pet}).toInt(), account);
        // Emptying the form first makes sure that the name checked next was read from the database
        // and is not left over from typing.
        page.clearAll();
        page.fillInDetails(pet);
        QCOMPARE(page.name_tf->text(), QStringLiteral("Rex O'Néil \\ Jr"));
        QCOMPARE(count(QStringLiteral("WeightHistory"), QStringLiteral("PetNumber=? AND DateDone='2024-03-05'"), {pet}), 1);
        QCOMPARE(weightOn(pet, QStringLiteral("2024-03-05")), QStringLiteral("450.50"));
        QCOMPARE(weightOn(pet, QStringLiteral("2024-03-04")), QStringLiteral("19.50"));

        for (int i = 0; i < 5; ++i) {
            const QString table = QLatin1String(queueTables[i]);
            QSqlQuery q;
            // No WHERE is needed, as each queue table holds just the one row inserted above.
            QVERIFY(q.exec(QStringLiteral("SELECT PetName, Danger, Status FROM %1").arg(table)));
            QVERIFY(q.next());
            // The prescription queue is the exception: its entry keeps the old name "Rex" and the
            // old danger flag "N", while the other four take over the new ones.
            const bool rx = table == QLatin1String("RxQ");
            QCOMPARE(text(q.value(0)), rx ? QStringLiteral("Rex") : QStringLiteral("Rex O'Néil \\ Jr"));
            QCOMPARE(text(q.value(1)), rx ? QStringLiteral("N") : QStringLiteral("Y"));
            QCOMPARE(text(q.value(2)), statuses.at(i)); // the queue's own state stays
        }

        // An empty weight leaves the history alone and stores 0.
        page.weightEdit->clear();
        page.changePatient();
        // The two rows are the 19.5 of 4 March and the 450.5 of 5 March; clearing the field did
        // not remove the entry of the day.
        QCOMPARE(count(QStringLiteral("WeightHistory"), QStringLiteral("PetNumber=?"), {pet}), 2);
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), {pet}).toDouble(), 0.0);

        // A weight beyond the columns: refused, nothing written.
        page.name_tf->setText(QStringLiteral("Not Stored"));
        page.weightEdit->setText(QStringLiteral("1000000000"));
        // The earlier saves have already been counted by this spy, so it starts again from zero.
        changed.clear();
        page.changePatient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - Change Patient"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(text(value(QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=?"), {pet})), QStringLiteral("Rex O'Néil \\ Jr"));
        QCOMPARE(count(QStringLiteral("WeightHistory"), QStringLiteral("PetNumber=?"), {pet}), 2);
    }

    // A statement that fails rolls the whole change back and emits nothing.
    void changeRollsBack_data() { addDialectRows(); }
    // Covers both ways of writing a weight, a change and a new patient, with the history table
    // made to refuse inserts. Each has already written something when the insert fails, so an
    // intact database shows that the earlier steps were undone.
    void changeRollsBack()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        // Dated on the frozen day, so that the change has an entry to replace. Without it there
        // would be no deletion whose undoing could be checked.
        QVERIFY(run(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, 19.5, '2024-03-05')"), {pet}));
        // Has to come after the row above, which would otherwise be refused as well.
        QVERIFY(refuseInserts(TestDb::Dialect(dialect), QStringLiteral("WeightHistory")));
        Patient page(nullptr, nullptr);
        page.fillInDetails(pet);
        page.name_tf->setText(QStringLiteral("Changed"));
        page.weightEdit->setText(QStringLiteral("22"));
        QSignalSpy changed(&page, &Patient::updateDB);
        page.changePatient();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(messages().size(), 1);
        // The text of the database error must reach the user inside the message.
        QVERIFY2(messages().first().text.contains(QLatin1String("refused by test")), qPrintable(messages().first().text));
        QCOMPARE(text(value(QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=?"), {pet})), QStringLiteral("Rex"));
        QCOMPARE(weightOn(pet, QStringLiteral("2024-03-05")), QStringLiteral("19.50")); // the delete rolled back too

        // A new patient likewise: no Patient row without its weight.
        const int patients = count(QStringLiteral("Patient"));
        page.clearAll();
        typePatient(page);
        page.weightEdit->setText(QStringLiteral("3"));
        DialogSeam::clearHistory();
        // The question is answered with yes, so the addition really starts and fails at the
        // database, not at the confirmation.
        DialogSeam::queue(QStringLiteral("&Yes"));
        page.newPatient();
        QCOMPARE(changed.size(), 0);
        // The weight of 3 could not be stored, so the patient inserted with it must be gone too.
        QCOMPARE(count(QStringLiteral("Patient")), patients);
    }

    // start() has made a pet current in utils, but the page never loaded it with fillInDetails().
    // The change is refused although the form is filled in: the selection in utils does not decide
    // which patient is overwritten.
    void changeWithoutPatient()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(start(db));
        Patient page(nullptr, nullptr);
        typePatient(page);
        QSignalSpy changed(&page, &Patient::updateDB);
        page.changePatient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - Change Patient"));
        QCOMPARE(messages().first().text,
                 QStringLiteral("You did not select an existing Patient\n\nPerhaps you meantto add a new patient."));
        QCOMPARE(changed.size(), 0);
    }

    // A weight typed with a decimal comma is stored as a plain decimal and shown again so.
    void commaWeight_data() { addDialectRows(); }
    void commaWeight()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        // Set before the page loads the patient, because the locale shapes the shown text as well:
        // the stored 20 appears as "20,00".
        utils->setLocale(QStringLiteral("de_DE"));
        Patient page(nullptr, nullptr);
        page.fillInDetails(pet);
        QCOMPARE(page.weightEdit->text(), QStringLiteral("20,00"));
        page.weightEdit->setText(QStringLiteral("12,5"));
        page.changePatient();
        // Read as a number, so "12,5" must have arrived as 12.5; a lost comma would give 125.
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=?"), {pet}).toDouble(), 12.5);
        QCOMPARE(weightOn(pet, QStringLiteral("2024-03-05")), QStringLiteral("12.50"));
    }

    // Loading: the stored values by the rules of the form; a purged patient empties the rest.
    void loading()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(start(db));
        // Each field of this purged patient has a value of its own and the status is "X". Whatever
        // the page leaves empty later was therefore left out on purpose and not missing in the
        // row.
        QVERIFY(run(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, BirthDay, "
                                   "Danger, Status, Weight) VALUES (?, 'Ghost', '222', 'Siamese', 'Martian', 'Spayed', ' ', "
                                   "'2010-01-01', 'Y', 'X', 4)"),
                    {account}));
        const int purged = value(QStringLiteral("SELECT MAX(PetNumber) FROM Patient")).toInt();
        QVERIFY(run(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, BirthDay, "
                                   "Danger, Status, Weight) VALUES (?, 'Odd', '', 'Mix', 'Unknown', 'Unknown', ' ', "
                                   "'2011-01-01', 'N', 'I', 4)"),
                    {account}));
        const int odd = value(QStringLiteral("SELECT MAX(PetNumber) FROM Patient")).toInt();
        Patient page(nullptr, nullptr);
        page.fillInDetails(pet);
        QCOMPARE(page.name_tf->text(), QStringLiteral("Rex"));
        QCOMPARE(page.species_combo->currentText(), QStringLiteral("Canine"));
        QCOMPARE(page.sex_combo->currentText(), QStringLiteral("Male"));
        // The list of breeds holds just the patient's own breed after loading; more come from a
        // look-up.
        QCOMPARE(breedItems(page.breed_combo), QStringList{QStringLiteral("Beagle")});
        QCOMPARE(page.colour_tf->text(), QStringLiteral("Brown"));
        QCOMPARE(page.bday_tf->text(), QStringLiteral("2019-04-01"));
        QCOMPARE(page.status_combo->currentIndex(), 0);

        // A species and sex that are no items keep the selection; a blank colour shows empty;
        // "I" is "Ignored".
        page.fillInDetails(odd);
        QCOMPARE(page.species_combo->currentText(), QStringLiteral("Canine"));
        QCOMPARE(page.sex_combo->currentText(), QStringLiteral("Male"));
        QCOMPARE(page.colour_tf->text(), QString());
        QCOMPARE(page.status_combo->currentIndex(), 2);

        // Rex is loaded again first, so that the fields hold a colour, birthday and weight which
        // the purged patient has to clear.
        page.fillInDetails(pet);
        page.fillInDetails(purged);
        QCOMPARE(page.petno_lab->text(), QString::number(purged));
        QCOMPARE(page.name_tf->text(), QStringLiteral("Ghost"));
        QCOMPARE(page.idno_tf->text(), QStringLiteral("222"));
        QCOMPARE(page.species_combo->currentIndex(), 14);
        // The row says "Spayed", which is item 3 in typePatient(), yet item 5 is selected. For a
        // purged patient the species and sex lists go to fixed items and do not follow the row.
        QCOMPARE(page.sex_combo->currentIndex(), 5);
        QCOMPARE(page.status_combo->currentText(), QStringLiteral("Alive"));
        QCOMPARE(page.breed_combo->count(), 0);
        QCOMPARE(page.breed_combo->currentText(), QString());
        QCOMPARE(page.colour_tf->text(), QString());
        QCOMPARE(page.bday_tf->text(), QString());
        QCOMPARE(page.weightEdit->text(), QString());
        QVERIFY(!page.vicious_tb->isChecked());
        // So "F6 Update" cannot write Rex's details into it.
        page.changePatient();
        QCOMPARE(messages().last().text, QStringLiteral("You need to fill in at least the following fields..\nName, Colour, and Birth Day"));
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Patient WHERE PetNumber=?"), {purged})), QStringLiteral("X"));

        // A number without a row changes nothing; clearAll keeps the three lists.
        page.fillInDetails(pet);
        // Item 4 differs from the loaded "Canine" at item 0, so the later check can tell a kept
        // selection from a reset one.
        page.species_combo->setCurrentIndex(4);
        page.fillInDetails(999999);
        QCOMPARE(page.name_tf->text(), QStringLiteral("Rex"));
        page.clearAll();
        QCOMPARE(page.species_combo->currentIndex(), 4);
        QCOMPARE(page.sex_combo->currentText(), QStringLiteral("Male"));
        QVERIFY(page.name_tf->text().isEmpty());
        QVERIFY(page.petno_lab->text().isEmpty());
        QCOMPARE(page.breed_combo->count(), 0);
    }

    // The breed look-up: exact (nothing changes), part (the containing breeds), none (empty).
    void breeds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("shown");
        // "Extra" is not in the breeds table. Seeing it afterwards proves that an exact match
        // leaves the old list alone, where a refill would have dropped it.
        QTest::newRow("exact") << "Beagle" << QStringList{"Beagle", "Extra"} << "Beagle";
        // Both breeds contain "Retr" and appear in the order they were inserted, not by alphabet.
        // The first of them takes the place of the typed text.
        QTest::newRow("part") << "Retr" << QStringList{"Labrador Retriever", "Golden Retriever"} << "Labrador Retriever";
        // Without a match the typed text is cleared along with the list.
        QTest::newRow("none") << "Zebra" << QStringList() << "";
    }
    void breeds()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, items);
        QFETCH(QString, shown);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(start(db));
        for (const char* breed : {"Labrador Retriever", "Beagle", "Golden Retriever"})
            QVERIFY(run(QStringLiteral("INSERT INTO breeds (Description) VALUES (?)"), {QString::fromLatin1(breed)}));
        Patient page(nullptr, nullptr);
        // The list held before the look-up: "Beagle" typed over a list of two.
        page.breed_combo->addItems({QStringLiteral("Beagle"), QStringLiteral("Extra")});
        page.breed_combo->setEditText(typed);
        // Enter in the field starts the look-up.
        QTest::keyClick(page.breed_combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(breedItems(page.breed_combo), items);
        QCOMPARE(page.breed_combo->currentText(), shown);
    }

    // The chip reader: a real program, no shell, stopped at its time limit.
    void chipReader_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("idno");
        // The blanks before the number and the line break after it must be trimmed before the
        // number reaches the field.
        QTest::newRow("read") << QByteArray("printf '  985112\\n'\nexit 0\n") << "985112";
        // Prints the same number but ends with exit code 1. Output of a failed reader is not used,
        // so the old text stays.
        QTest::newRow("failed") << QByteArray("printf '  985112\\n'\nexit 1\n") << "old";
        // Sleeps far longer than the limit of 1500 ms, so this row finishes in time just when the
        // reader is stopped.
        QTest::newRow("hung") << QByteArray("sleep 300\n") << "old";
        // Prints its text when it was started with no arguments at all. Had the path been split at
        // its blanks, the pieces would have come in as arguments, if the program started at all.
        QTest::newRow("argument") << QByteArray("[ $# -eq 0 ] && echo 'no arguments'\n") << "no arguments";
    }
    void chipReader()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, idno);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        // Blanks and "$(x)" in the folder name, with quotes and another blank in the file name,
        // would be split or expanded by a shell. The program is found just when the whole setting
        // is used as one path.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/id reader $(x) XXXXXX"));
        const QString program = script(dir, QStringLiteral("scan 'chip'.sh"), body);
        QVERIFY(!program.isEmpty());
        // Stored before the page is built, since the button's enabled state is checked right after
        // construction.
        settings->setValue(utils->appGroup + QStringLiteral("IDScanner"), program);
        Patient::setIdScannerLimit(1500);
        // Focus is meaningful in a visible window, so the page gets a parent that is shown, and
        // the test waits until it is exposed.
        QWidget window;
        Patient page(&window, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(page.idno_pb->isEnabled());
        page.idno_tf->setText(QStringLiteral("old"));
        // The focus starts on the name, so finding it in the chip field afterwards shows that the
        // reading moved it.
        page.name_tf->setFocus();
        QElapsedTimer clock;
        clock.start();
        page.readIDScanner();
        // Far above the limit of 1.5 seconds to leave room for slow machines, yet far below the
        // 300 seconds of the hung script.
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed()))); // a hung scanner is let go
        QCOMPARE(page.idno_tf->text(), idno);
        if (idno != QLatin1String("old"))
            QCOMPARE(QApplication::focusWidget(), page.idno_tf);
    }

    // Two ways of having no usable reader: no setting, which disables the button, and a setting
    // whose program is missing, which does not. The slot is called directly in both cases and must
    // leave the field as it was.
    void noChipReader()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        {
            // The inner block ends this page before the setting changes, so the second page is
            // built with the new value.
            Patient page(nullptr, nullptr);
            QVERIFY(!page.idno_pb->isEnabled());
            QCOMPARE(page.idno_pb->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
            page.idno_tf->setText(QStringLiteral("kept"));
            page.readIDScanner();
            QCOMPARE(page.idno_tf->text(), QStringLiteral("kept"));
        }
        // A program that cannot be started leaves the field as it was.
        settings->setValue(utils->appGroup + QStringLiteral("IDScanner"), QStringLiteral("/nonexistent/reader"));
        Patient page(nullptr, nullptr);
        // The button follows the setting alone; whether the program exists shows when it is
        // started.
        QVERIFY(page.idno_pb->isEnabled());
        page.idno_tf->setText(QStringLiteral("kept"));
        page.readIDScanner();
        QCOMPARE(page.idno_tf->text(), QStringLiteral("kept"));
    }
};

CLINOVA_TEST_MAIN(TestPatientPage)
#include "tst_patientpage.moc"
