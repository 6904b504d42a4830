// The client, patient and vaccination stores on each dialect, without widgets (no Utility
// object and no page either: a core application): records read back as they were stored, the
// rules that refuse a record before anything is written, and the writes for a client or patient
// that a second station merged or removed meanwhile, refused with nothing stored.
#include <QCoreApplication>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "accountguard.h"
#include "clientstore.h"
#include "clock.h"
#include "enginesupport.h"
#include "patientstore.h"
#include "recordmerge.h"
#include "secondstation.h"
#include "sqlrows.h"
#include "storedtext.h"
#include "vaccinationstore.h"

using SqlRows::count;
using SqlRows::run;
using SqlRows::value;

namespace {
// The second station: its own connection to the test's database.
struct SecondStation : SecondConnection {
    using SecondConnection::SecondConnection;
    // Runs body as one transaction on this connection, not the default one. True means it was
    // committed, so a caller's QVERIFY stops the test when the second station's change did not go
    // through.
    bool change(const std::function<bool(DbWork&)>& body) { return Db::transact(body, db).committed(); }
};

// A valid client whose values each put the store to a test: blanks around the initials and the
// home number for trimming, a line break in the address, both kinds of quote in the notes. Only
// the surname varies, so tests tell their clients apart by it.
ClientStore::Record someClient(const QString& surname)
{
    ClientStore::Record r;
    r.surname = surname;
    r.initials = QStringLiteral("  A.B ");
    r.title = QStringLiteral("Mrs");
    r.physical = QStringLiteral("12 Long Street\nCape Town");
    r.postal = QStringLiteral("P.O. Box 7");
    r.email = QStringLiteral("anna@example.com");
    r.idno = QStringLiteral("7001010001");
    r.telHome = QStringLiteral(" 021 555 0101 ");
    r.telWork = QStringLiteral("021 555 0102");
    r.cell = QStringLiteral("082 555 0103");
    r.notes = QStringLiteral("Pays on Fridays; \"Tuesday\" is 't'");
    r.vatNo = QStringLiteral("4010101010");
    // interest is the one flag left false, so a store that swapped it with another flag would read
    // back wrong.
    r.badDebt = true;
    r.altLanguage = true;
    r.interest = false;
    r.popia = true;
    r.handedOver = true;
    r.midMonth = true;
    // The three discounts take different shapes: "12.5" reads back as "12.50", an empty one as
    // "0.00", and "100", the highest value allowed, as "100.00".
    r.discount = QStringLiteral("12.5");
    r.medDiscount = QStringLiteral("");
    r.servDiscount = QStringLiteral("100");
    return r;
}

// The weight is a parameter because it decides whether a weighing is written: a number adds a
// WeightHistory row, a null string adds none.
PatientStore::Record somePatient(const QString& name, const QString& weight)
{
    PatientStore::Record r;
    r.name = name;
    r.idno = QStringLiteral("985112000123456");
    r.species = QStringLiteral("Canine");
    r.breed = QStringLiteral(" Labrador ");
    r.sex = QStringLiteral("Spayed");
    r.colour = QStringLiteral("Black");
    // A leap day, which exists in 2020 and must survive storing as it is.
    r.birthday = QStringLiteral("2020-02-29");
    r.status = PatientStore::Deceased; // a new patient is alive whatever the record says
    r.dangerous = true;
    r.weight = weight;
    return r;
}

// Adds a client and gives its account number, or -1 when the insert was not committed. Callers
// check for a number above 0 before they build on it.
int newClient(const QString& surname)
{
    int account = -1;
    return ClientStore::insert(someClient(surname), false, &account) ? account : -1;
}

// Adds a patient without a weight and gives its number, or -1 on failure. Tests that later expect
// WeightHistory to be empty rely on the null weight here.
int newPatient(int account, const QString& name)
{
    int pet = -1;
    return PatientStore::insert(account, somePatient(name, QString()), false, &pet) ? pet : -1;
}

// Makes a raw column value comparable as text. Comparing the result with an empty string does not
// tell NULL from empty, so tests that care also look at isNull().
QString text(const QVariant& v)
{
    return Db::storedText(v);
}
} // namespace

// Each data row works on its own TestDb: it calls start(), writes through a store, then checks the
// outcome both through the store and by SQL on the tables, so an error shared by a store's write
// and read still shows. The settings pointer is owned here, filled by start() and released by
// cleanup().
class TestClientStore : public QObject
{
    Q_OBJECT

    QSettings* settings = nullptr;

    // Fresh settings, the database as the default connection with the suite's schema; no
    // Utility object.
    bool start(TestDb& db)
    {
        // Made first because makeDefault() takes them. They belong to the test object, so they
        // outlive the test's local database and go in cleanup().
        settings = TestSupport::freshSettings();
        QString why;
        if (!db.makeDefault(settings) || !db.applySchema(&why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        // The day is fixed so that dated rows can be predicted: a weight entered now must be
        // stored under 2024-03-05.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        return true;
    }

private slots:
    // Asks for the class by its name, so the test needs no GUI header to prove that the stores run
    // under a plain core application.
    void initTestCase() { QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication")); }
    // Qt Test calls this after each data row, a failed one included, so the fixed clock never
    // leaks into the next row. With the pointer set back to null, a row that ends before start()
    // deletes nothing twice.
    void cleanup()
    {
        Clock::reset();
        delete settings;
        settings = nullptr;
    }

    // A new client: its Owner row, the "Merchandise" pseudo-patient and the opening "CR" row;
    // read back trimmed, the discounts with two decimals; an update rewrites every field.
    void clientInsertReadUpdate_data() { addDialectRows(); }
    // One client goes through insert, read, update and read again, then through a missing account
    // and the home number search. The steps build on each other: the update starts from the record
    // just read, and the search expects the surname that the update wrote.
    void clientInsertReadUpdate()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        int account = -1;
        // The second argument is true here and must show up as Satellite "Y" in the Owner row. The
        // surname has a letter outside ASCII to prove that the text survives each driver.
        const TxResult added = ClientStore::insert(someClient(QString::fromUtf8("Le Roux-Müller")), true, &account);
        QVERIFY2(added.committed(), qPrintable(added.error.text()));
        QVERIFY(account > 0);
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=?"), {account}), 1);
        QCOMPARE(text(value(QStringLiteral("SELECT Satellite FROM Owner WHERE AccountNumber=?"), {account})), QStringLiteral("Y"));
        // Looked up by SQL because insert() hands back only the account number. The opening "CR"
        // row must carry this patient's number in MyNumber, which ties the three rows together.
        const int merchandise = value(QStringLiteral("SELECT PetNumber FROM Patient WHERE AccountNumber=? AND Name='Merchandise'"),
                                      {account}).toInt();
        QVERIFY(merchandise > 0);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=? AND Description='CR' AND MyNumber=?"),
                       {account, merchandise}),
                 1);

        ClientStore::Record r;
        bool found = false;
        // read() gives two answers: its return value tells whether the query worked, found tells
        // whether there was such a row. Both have to be checked, since a missing account is no
        // failure.
        QVERIFY(ClientStore::read(account, &r, &found));
        QVERIFY(found);
        QCOMPARE(r.surname, QString::fromUtf8("Le Roux-Müller"));
        QCOMPARE(r.initials, QStringLiteral("A.B"));
        QCOMPARE(r.physical, QStringLiteral("12 Long Street\nCape Town"));
        QCOMPARE(r.telHome, QStringLiteral("021 555 0101"));
        QCOMPARE(r.notes, QStringLiteral("Pays on Fridays; \"Tuesday\" is 't'"));
        QCOMPARE(r.discount, QStringLiteral("12.50"));
        QCOMPARE(r.medDiscount, QStringLiteral("0.00"));
        QCOMPARE(r.servDiscount, QStringLiteral("100.00"));
        QVERIFY(r.badDebt && r.altLanguage && !r.interest && r.popia && r.handedOver && r.midMonth);

        // Starting from the record as read means that fields left alone go back in their stored
        // form, as the program would send them. All six flags are then turned round, so a flag
        // that update() left out would keep its old value and show.
        ClientStore::Record changed = r;
        changed.surname = QStringLiteral("Venter");
        changed.badDebt = false;
        changed.altLanguage = false;
        changed.interest = true;
        changed.popia = false;
        changed.handedOver = false;
        changed.midMonth = false;
        changed.discount = QStringLiteral("0");
        // A null string, to see what the store makes of a field the user cleared: the column must
        // end up empty but not NULL.
        changed.email = QString();
        const TxResult updated = ClientStore::update(account, changed, false);
        QVERIFY2(updated.committed(), qPrintable(updated.error.text()));
        ClientStore::Record again;
        QVERIFY(ClientStore::read(account, &again, &found));
        QVERIFY(found);
        QCOMPARE(again.surname, QStringLiteral("Venter"));
        QCOMPARE(again.email, QString());
        QCOMPARE(again.discount, QStringLiteral("0.00"));
        QVERIFY(!again.badDebt && !again.altLanguage && again.interest && !again.popia && !again.handedOver
                && !again.midMonth);
        QCOMPARE(text(value(QStringLiteral("SELECT Email FROM Owner WHERE AccountNumber=?"), {account})), QString());
        // The comparison above passes for NULL as well, so only this line proves that an empty
        // text was stored.
        QVERIFY(!value(QStringLiteral("SELECT Email FROM Owner WHERE AccountNumber=?"), {account}).isNull());

        // No such account: found false, the record left alone.
        ClientStore::Record untouched;
        // Filled beforehand so that a read which finds nothing can be seen to leave the record
        // untouched. The number account + 1000 lies far beyond the client added here.
        untouched.surname = QStringLiteral("kept");
        QVERIFY(ClientStore::read(account + 1000, &untouched, &found));
        QVERIFY(!found);
        QCOMPARE(untouched.surname, QStringLiteral("kept"));

        // The home number as stored, typed with blanks around it.
        ClientStore::HomeNumberHolder holder;
        // The number went in as " 021 555 0101 " and was stored trimmed, and the update did not
        // change it. Typed with leading blanks it must still match, and the holder must carry the
        // new surname, not the one from the insert.
        QVERIFY(ClientStore::findHomeNumber(QStringLiteral("  021 555 0101"), &holder, &found));
        QVERIFY(found);
        QCOMPARE(holder.account, account);
        QCOMPARE(holder.surname, QStringLiteral("Venter"));
        QVERIFY(ClientStore::findHomeNumber(QStringLiteral("021 555 0199"), &holder, &found));
        QVERIFY(!found);
    }

    // A discount outside 0 to 100 is refused with its message; nothing is written.
    void clientRefused_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("discount");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        // Two bad discounts on three dialects give six rows. "100.01" lies just past the upper
        // limit, while the "100" in someClient() is accepted, so together they pin down where the
        // limit is.
        for (const auto& d : dialects) {
            QTest::addRow("%s above 100", d.first) << int(d.second) << "100.01";
            QTest::addRow("%s negative", d.first) << int(d.second) << "-5";
        }
    }
    // The same bad record goes through check(), insert() and update(). All must turn it down, and
    // insert() must report the very message that check() gave.
    void clientRefused()
    {
        QFETCH(int, dialect);
        QFETCH(QString, discount);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        const int account = newClient(QStringLiteral("Venter"));
        QVERIFY(account > 0);
        // Counted after the first client was added, because that client brings an Owner row and a
        // "Merchandise" patient of its own.
        const int owners = count(QStringLiteral("Owner"));
        const int patients = count(QStringLiteral("Patient"));

        ClientStore::Record bad = someClient(QStringLiteral("Botha"));
        // Only this discount is bad and the rest of the record is valid, so nothing else can be
        // the cause of the refusal.
        bad.medDiscount = discount;
        QString message;
        QVERIFY(!ClientStore::check(bad, &message));
        QVERIFY(message.contains(discount));
        // Starts at 0, so the -1 expected below proves that insert() sets the number even when it
        // refuses.
        int added = 0;
        const TxResult refused = ClientStore::insert(bad, false, &added);
        QVERIFY(!refused);
        // Tells a broken rule from a transaction that failed for another reason; the clientGone
        // test expects the opposite answer for a vanished account.
        QVERIFY(ClientStore::isRefusal(refused));
        QCOMPARE(refused.message, message);
        QCOMPARE(added, -1);
        QCOMPARE(count(QStringLiteral("Owner")), owners);
        // Covers the "Merchandise" patient, which a half-done insert could leave behind.
        QCOMPARE(count(QStringLiteral("Patient")), patients);

        // The account exists and the record holds the surname "Botha", so finding "Venter"
        // afterwards shows that not even the valid fields were written.
        const TxResult notUpdated = ClientStore::update(account, bad, false);
        QVERIFY(ClientStore::isRefusal(notUpdated));
        QCOMPARE(text(value(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=?"), {account})),
                 QStringLiteral("Venter"));
    }

    // A client merged into another or deleted at a second station: the update is refused with
    // the reload message, no row comes back and the other client stays as it was.
    void clientGone_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("merge");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s merged", d.first) << int(d.second) << true;
            QTest::addRow("%s deleted", d.first) << int(d.second) << false;
        }
    }
    // Both ways of losing an account must look the same to the first station, which still holds
    // the old number. The order matters: both clients exist first, the second station commits its
    // change, and only then does the first station write.
    void clientGone()
    {
        QFETCH(int, dialect);
        QFETCH(bool, merge);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        const int from = newClient(QStringLiteral("Botha"));
        const int to = newClient(QStringLiteral("Venter"));
        QVERIFY(from > 0 && to > 0);
        {
            // The inner block ends the second station's object before the first station writes, so
            // the update meets a committed change and not an open one.
            SecondStation other(db);
            QVERIFY(other.change([&](DbWork& w) {
                // The merge moves the client into the other account, while the other branch
                // removes just the Owner row. In both cases no Owner row with the number in from
                // is left.
                if (merge)
                    return RecordMerge::mergeClients(w, from, to);
                return w.exec(QStringLiteral("DELETE FROM Owner WHERE AccountNumber=?"), {from});
            }));
        }
        const TxResult result = ClientStore::update(from, someClient(QStringLiteral("Botha again")), false);
        QVERIFY(!result);
        // The record itself is valid, so this is not a refusal by the rules; the caption and text
        // must be the ones AccountGuard gives for something that is gone.
        QVERIFY(!ClientStore::isRefusal(result));
        QCOMPARE(result.caption, AccountGuard::goneCaption());
        QCOMPARE(result.message, AccountGuard::goneText());
        // Shows that update() did not bring the account back by inserting it anew.
        QCOMPARE(count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=?"), {from}), 0);
        QCOMPARE(text(value(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=?"), {to})),
                 QStringLiteral("Venter"));

        // A patient for the client that is gone is refused as well, and none is added.
        const int patients = count(QStringLiteral("Patient"));
        int pet = 0;
        const TxResult noPatient = PatientStore::insert(from, somePatient(QStringLiteral("Bella"), QString()), false, &pet);
        QVERIFY(!noPatient);
        QCOMPARE(noPatient.message, AccountGuard::goneText());
        QCOMPARE(pet, -1);
        QCOMPARE(count(QStringLiteral("Patient")), patients);
    }

    // A new patient is alive with its weight of the day; read back as stored; a change replaces
    // the day's weighing and renames nothing else.
    void patientInsertReadUpdate_data() { addDialectRows(); }
    // The patient is stored with a weight, changed on the same day, then marked as purged. The
    // clock stands still throughout, which is what makes the second weight replace the first.
    void patientInsertReadUpdate()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        const int account = newClient(QStringLiteral("Venter"));
        QVERIFY(account > 0);
        int pet = -1;
        const TxResult added = PatientStore::insert(account, somePatient(QString::fromUtf8("Zoë"), QStringLiteral("24.5")),
                                                    false, &pet);
        QVERIFY2(added.committed(), qPrintable(added.error.text()));
        QVERIFY(pet > 0);
        // The date is the day set in start(), not today's, so the row proves that the store takes
        // its day from Clock.
        QCOMPARE(count(QStringLiteral("WeightHistory"), QStringLiteral("PetNumber=? AND DateDone='2024-03-05'"), {pet}), 1);

        PatientStore::Record r;
        bool found = false;
        QVERIFY(PatientStore::read(pet, &r, &found));
        QVERIFY(found);
        // somePatient() does not set pet, so the number can only come from read().
        QCOMPARE(r.pet, pet);
        QCOMPARE(r.name, QString::fromUtf8("Zoë"));
        QCOMPARE(r.breed, QStringLiteral("Labrador"));
        QCOMPARE(r.birthday, QStringLiteral("2020-02-29"));
        // The inserted record said Deceased: insert() overrides the status, while update() further
        // down has to accept the one it is given.
        QCOMPARE(r.status, PatientStore::Alive);
        QVERIFY(r.dangerous);
        QCOMPARE(r.weight, QStringLiteral("24.50"));
        QVERIFY(!r.purged);

        r.status = PatientStore::Ignored;
        r.dangerous = false;
        r.colour = QStringLiteral(" ");
        r.weight = QStringLiteral("26");
        const TxResult changed = PatientStore::update(pet, r, false);
        QVERIFY2(changed.committed(), qPrintable(changed.error.text()));
        // Counted without a date, so a second weighing under any day would show. The 24.5 written
        // by the insert must be gone and 26 in its place.
        QCOMPARE(count(QStringLiteral("WeightHistory"), QStringLiteral("PetNumber=?"), {pet}), 1);
        // Compared as a number because drivers may hand a decimal back in different forms, such as
        // 26 or 26.00.
        QCOMPARE(value(QStringLiteral("SELECT Weight FROM WeightHistory WHERE PetNumber=?"), {pet}).toDouble(), 26.0);
        PatientStore::Record again;
        QVERIFY(PatientStore::read(pet, &again, &found));
        QCOMPARE(again.status, PatientStore::Ignored);
        QVERIFY(!again.dangerous);
        QCOMPARE(again.colour, QString()); // a single blank shows empty

        // A purged patient: its number, name and chip number only.
        QVERIFY(run(QStringLiteral("UPDATE Patient SET Status='X' WHERE PetNumber=?"), {pet}));
        PatientStore::Record purged;
        QVERIFY(PatientStore::read(pet, &purged, &found));
        QVERIFY(found && purged.purged);
        QCOMPARE(purged.name, QString::fromUtf8("Zoë"));
        QCOMPARE(purged.breed, QString());
    }

    // A weight that the columns cannot hold is refused; nothing is written, the day's weight stays.
    void patientRefused_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("weight");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            // Three kinds of bad weight: text that is no number, a number below zero, and a proper
            // number with too many digits for the columns.
            QTest::addRow("%s not a number", d.first) << int(d.second) << "heavy";
            QTest::addRow("%s negative", d.first) << int(d.second) << "-3";
            QTest::addRow("%s too large", d.first) << int(d.second) << "100000000";
        }
    }
    // Tries each weight on a new patient and on an existing one, since both paths must refuse
    // before they write.
    void patientRefused()
    {
        QFETCH(int, dialect);
        QFETCH(QString, weight);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        const int account = newClient(QStringLiteral("Venter"));
        // Created without a weight, so WeightHistory starts empty and the count of 0 at the end
        // covers both refused calls.
        const int pet = newPatient(account, QStringLiteral("Rex"));
        QVERIFY(pet > 0);
        const int patients = count(QStringLiteral("Patient"));

        int added = 0;
        const TxResult refused = PatientStore::insert(account, somePatient(QStringLiteral("Bella"), weight), false, &added);
        QVERIFY(PatientStore::isRefusal(refused));
        QVERIFY(refused.message.contains(QLatin1String("weight")));
        QCOMPARE(added, -1);
        QCOMPARE(count(QStringLiteral("Patient")), patients);

        // The record has a new name beside the bad weight. The patient must still be "Rex",
        // because a refusal covers the whole record and not just the weight.
        const TxResult notChanged = PatientStore::update(pet, somePatient(QStringLiteral("Renamed"), weight), false);
        QVERIFY(PatientStore::isRefusal(notChanged));
        QCOMPARE(text(value(QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=?"), {pet})), QStringLiteral("Rex"));
        QCOMPARE(count(QStringLiteral("WeightHistory")), 0);
    }

    // A patient merged into another at a second station: the change is refused, the other
    // patient keeps its name.
    void patientGone_data() { addDialectRows(); }
    // Same order as in clientGone: both patients exist, the second station merges one away, then
    // the first station saves under the number that is gone.
    void patientGone()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        const int account = newClient(QStringLiteral("Venter"));
        const int from = newPatient(account, QStringLiteral("Rex"));
        const int to = newPatient(account, QStringLiteral("Max"));
        QVERIFY(from > 0 && to > 0);
        {
            SecondStation other(db);
            QVERIFY(other.change([&](DbWork& w) { return RecordMerge::mergePatients(w, from, to); }));
        }
        // The weight "3" is valid, so the rules cannot be what stops the update. It also gives the
        // store something to write, and the empty WeightHistory below shows that no weighing was
        // left for the lost number.
        const TxResult result = PatientStore::update(from, somePatient(QStringLiteral("Rex again"), QStringLiteral("3")), false);
        QVERIFY(!result);
        QCOMPARE(result.message, AccountGuard::goneText());
        QCOMPARE(count(QStringLiteral("Patient"), QStringLiteral("PetNumber=?"), {from}), 0);
        QCOMPARE(text(value(QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=?"), {to})), QStringLiteral("Max"));
        QCOMPARE(count(QStringLiteral("WeightHistory")), 0);
    }

    // The breed look-up: a stored breed is known; otherwise the breeds holding the text.
    void breeds_data() { addDialectRows(); }
    void breeds()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        // Emptied first so that breeds already in the table cannot match and upset the exact lists
        // expected below.
        QVERIFY(run(QStringLiteral("DELETE FROM breeds")));
        for (const char* breed : {"Labrador Retriever", "Golden Retriever", "Beagle"})
            QVERIFY(run(QStringLiteral("INSERT INTO breeds (Description) VALUES (?)"), {QString::fromLatin1(breed)}));
        bool known = false;
        QStringList matches;
        // The blanks around the name must not matter. An exact hit sets known and leaves the list
        // of suggestions empty.
        QVERIFY(PatientStore::lookUpBreed(QStringLiteral(" Beagle "), &known, &matches));
        QVERIFY(known);
        QVERIFY(matches.isEmpty());
        // "Retriever" is part of two breeds and equal to none, so known is false and both come
        // back.
        QVERIFY(PatientStore::lookUpBreed(QStringLiteral("Retriever"), &known, &matches));
        QVERIFY(!known);
        // Sorted here so that the test does not depend on the order in which a database returns
        // its rows.
        matches.sort();
        QCOMPARE(matches, QStringList({QStringLiteral("Golden Retriever"), QStringLiteral("Labrador Retriever")}));
        QVERIFY(PatientStore::lookUpBreed(QStringLiteral("Poodle"), &known, &matches));
        QVERIFY(!known && matches.isEmpty());
    }

    // Vaccinations: inserted, listed, read, updated (reminded again) and deleted, each bound to
    // the pet; the vaccine's code from its description, 0 for one the price list lacks.
    void vaccinations_data() { addDialectRows(); }
    // Two entries for one pet, the second with a vaccine that the price list does not have, and a
    // second pet with none. That other pet's number is then tried on the first entry to show that
    // reading and deleting need the right pet, not only the right id.
    void vaccinations()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        const int account = newClient(QStringLiteral("Venter"));
        const int pet = newPatient(account, QStringLiteral("Rex"));
        const int otherPet = newPatient(account, QStringLiteral("Max"));
        QVERIFY(pet > 0 && otherPet > 0);
        // Put in by SQL to give the description a known code. Doubled quotes stand for one quote
        // each in SQL, so the stored text is O'Neil's Mix, which would break any statement that
        // pasted it in without escaping.
        QVERIFY(run(QStringLiteral("INSERT INTO Vaccination (Code, Description, Description_A, UnitOfMeasure, "
                                   "UnitOfMeasure_A, Supplier, Remarks) VALUES ('5', 'O''Neil''s Mix', '', '', '', '', '')")));
        QStringList vaccines;
        QVERIFY(VaccinationStore::vaccines(&vaccines));
        QVERIFY(vaccines.contains(QStringLiteral("O'Neil's Mix")));

        VaccinationStore::Entry e;
        e.done = QStringLiteral("2024-03-05");
        e.due = QStringLiteral(" 2025-03-05 ");
        e.noSent = QStringLiteral("2");
        e.vaccine = QStringLiteral("O'Neil's Mix");
        e.status = VaccinationStore::UpToDate;
        QVERIFY(VaccinationStore::insert(account, pet, e).committed());
        // e is used again, so the second entry differs from the first only in its vaccine and its
        // date.
        e.vaccine = QStringLiteral("SPECULATIVE");
        e.done = QStringLiteral("2023-01-01");
        QVERIFY(VaccinationStore::insert(account, pet, e).committed());

        QList<VaccinationStore::Dated> dated;
        QVERIFY(VaccinationStore::entries(pet, &dated));
        QCOMPARE(dated.size(), 2);
        // The list still holds the two entries from the call before, so a size of 0 also proves
        // that entries() clears it.
        QVERIFY(VaccinationStore::entries(otherPet, &dated));
        QCOMPARE(dated.size(), 0);
        QVERIFY(VaccinationStore::entries(pet, &dated));
        // No order of the entries is assumed: whichever is dated 2024-03-05 becomes first and the
        // remaining one second.
        const int first = dated.at(0).date == QLatin1String("2024-03-05") ? dated.at(0).id : dated.at(1).id;
        const int second = dated.at(0).id == first ? dated.at(1).id : dated.at(0).id;

        VaccinationStore::Entry read;
        bool found = false;
        QVERIFY(VaccinationStore::read(first, pet, &read, &found));
        QVERIFY(found);
        QVERIFY(read.vaccineKnown);
        QCOMPARE(read.vaccine, QStringLiteral("O'Neil's Mix"));
        QCOMPARE(read.due, QStringLiteral("2025-03-05"));
        QCOMPARE(read.lastSent, QString());
        QCOMPARE(read.noSent, QStringLiteral("2"));
        QCOMPARE(read.status, VaccinationStore::UpToDate);
        // A new entry has NULL in Info. The update further down must fill it, which makes the two
        // cases distinguishable in the table.
        QVERIFY(value(QStringLiteral("SELECT Info FROM VacHistory WHERE id=?"), {first}).isNull());
        QVERIFY(VaccinationStore::read(second, pet, &read, &found));
        QVERIFY(found && !read.vaccineKnown);
        // Trimmed because a fixed-width column may come back padded with blanks.
        QCOMPARE(text(value(QStringLiteral("SELECT Code FROM VacHistory WHERE id=?"), {second})).trimmed(), QStringLiteral("0"));
        // Another pet's number reads nothing of it.
        QVERIFY(VaccinationStore::read(first, otherPet, &read, &found));
        QVERIFY(!found);

        // e still holds the second entry's vaccine and date, so those are written to the first
        // entry too; the checks look only at the status, which must arrive as "O" in both Info and
        // Status.
        e.status = VaccinationStore::Overdue;
        e.lastSent = QStringLiteral("2025-02-01");
        QVERIFY(VaccinationStore::update(first, pet, e).committed());
        QCOMPARE(text(value(QStringLiteral("SELECT Info FROM VacHistory WHERE id=?"), {first})), QStringLiteral("O"));
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM VacHistory WHERE id=?"), {first})), QStringLiteral("O"));
        // Bound to the pet: the other pet's number changes and deletes nothing.
        QVERIFY(VaccinationStore::remove(first, otherPet).committed());
        QCOMPARE(count(QStringLiteral("VacHistory")), 2);
        QVERIFY(VaccinationStore::remove(first, pet).committed());
        QCOMPARE(count(QStringLiteral("VacHistory")), 1);
    }

    // An entry with a field that is no date or no number of reminders is refused; nothing is
    // written.
    void vaccinationRefused_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("noSent");
        QTest::addColumn<QString>("named");
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            // Each row has one bad field, and named is the part of the message that points to it.
            // 30 February exists in no year, leap years included.
            QTest::addRow("%s no date", d.first) << int(d.second) << "2024-02-30" << "1" << "is not a date";
            QTest::addRow("%s negative reminders", d.first) << int(d.second) << "2024-02-28" << "-1" << "number of reminders";
            // The empty date is accepted, which leaves the number to be refused: 32768 is one more
            // than a signed 16-bit integer can hold.
            QTest::addRow("%s too many reminders", d.first) << int(d.second) << "" << "32768" << "number of reminders";
        }
    }
    void vaccinationRefused()
    {
        QFETCH(int, dialect);
        QFETCH(QString, done);
        QFETCH(QString, noSent);
        QFETCH(QString, named);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        const int account = newClient(QStringLiteral("Venter"));
        const int pet = newPatient(account, QStringLiteral("Rex"));
        QVERIFY(pet > 0);
        // Only the two fields under test are filled. The vaccine and the due date stay as a new
        // Entry has them, and the message check below makes sure that the refusal is about the
        // intended field.
        VaccinationStore::Entry e;
        e.done = done;
        e.noSent = noSent;
        const TxResult refused = VaccinationStore::insert(account, pet, e);
        QVERIFY(VaccinationStore::isRefusal(refused));
        QVERIFY2(refused.message.contains(named), qPrintable(refused.message));
        // The database is new for this row and nothing else here writes an entry, so the whole
        // table can be counted.
        QCOMPARE(count(QStringLiteral("VacHistory")), 0);
    }
};

CLINOVA_ENGINE_TEST_MAIN(TestClientStore)

#include "tst_clientstore.moc"
