// The engine classes behind the pages, on their own without widgets, on each dialect over the
// installer's schema: the image page's reads (ImageRecords), the diary windows' rows
// (DiaryRecords), the dispense page's price-list reads (PriceLookup, DispenseStore::hasPending),
// the log-on reads (OperatorLogOn), the payment page's reads (ReceiptStore) and the balances of
// the queues (Money::balances), the stock pages' reads (StockLookup) and the station start's
// (PracticeRecords). Each main path, and a failed statement coming back as a failure
// with its error and statement.
#include "enginesupport.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include "codehash.h"
#include "diaryrecords.h"
#include "dispensestore.h"
#include "imagerecords.h"
#include "money.h"
#include "operatorlogon.h"
#include "practicerecords.h"
#include "pricelookup.h"
#include "receiptstore.h"
#include "stocklookup.h"
#include "storedtext.h"

namespace {
// Works on the default connection, since no database is named. Without values the statement is
// executed directly, otherwise it is prepared and the values are bound by position. A failure is
// logged with the statement and the driver's text, because QVERIFY(run(...)) alone would show only
// that something returned false.
bool run(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

// The first column of the first row. A failed statement and an empty result both give an invalid
// QVariant, which toInt() turns into 0, so a caller expecting a count should expect one above 0 to
// tell the cases apart.
QVariant value(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

// SMITH (account 20) with Rex (pet 21), a Canine; names stored as the suite stores them (rot13).
bool addPeople()
{
    // The accounts and pets used all through the tests refer to these two rows. The second insert
    // runs only if the first worked, so a false result leaves the first error in the log.
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,"
                              "TelHome,TelWork,Cell,Notes) VALUES (20,'FZVGU','J','Mr','','','','','','','','')"))
        && run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status,"
                              "Danger,Weight,BirthDay) VALUES (21,20,'Erk','','Boxer','Canine','Male','Black','A','N',12.5,"
                              "'2020-01-02')"));
}

// An ImageRecords handler that counts the failures it is handed.
struct Failures {
    int count = 0;
    QString statement;
    ImageRecords::OnError handler()
    {
        // The lambda holds a pointer to this struct and not a copy, so the counts of several calls
        // add up in one place. The struct must therefore outlive each call that is given the
        // handler.
        return [this](const QSqlQuery& q) {
            ++count;
            statement = q.lastQuery();
        };
    }
};
} // namespace

// Every test has a data function that lists the dialects, so each body runs once per dialect and
// has to use SQL that all of them accept. The tests share only m_db, which is made anew for every
// run.
class TestPageEngines : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void imageReads_data() { addDialectRows(); }
    void imageReads();
    void documents_data() { addDialectRows(); }
    void documents();
    void attachmentsAndDiaries_data() { addDialectRows(); }
    void attachmentsAndDiaries();
    void priceSearch_data() { addDialectRows(); }
    void priceSearch();
    void logOn_data() { addDialectRows(); }
    void logOn();
    void openRowsAndBalances_data() { addDialectRows(); }
    void openRowsAndBalances();
    void stockReads_data() { addDialectRows(); }
    void stockReads();
    void stationStart_data() { addDialectRows(); }
    void stationStart();
    void failures_data() { addDialectRows(); }
    void failures();

private:
    TestDb* m_db = nullptr;
};

// Called before each data row, not once per test: a dialect starts from its own new TestDb and
// cannot see rows written by the run before.
void TestPageEngines::init()
{
    m_db = new TestDb;
}

void TestPageEngines::cleanup()
{
    // The connection is taken out before the TestDb object behind it is deleted. The queries of
    // the test were local to its function and are gone by now; a query still alive would keep the
    // connection in use.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    delete m_db;
    m_db = nullptr;
}

// A macro and not a function, because QFETCH and QVERIFY leave the function they stand in when
// they fail: inside a helper they would end the helper and let the test run on without a database.
// The do/while makes it one statement and keeps the name "dialect" out of the test body.
#define START()                                                                                   \
    do {                                                                                          \
        QFETCH(int, dialect);                                                                     \
        TESTDB_INSTALLED(*m_db, TestDb::Dialect(dialect), TestSupport::freshSettings());          \
        QVERIFY(addPeople());                                                                     \
    } while (0)

void TestPageEngines::imageReads()
{
    START();
    // A patient X-ray, a client picture, a picture of another client, a row of an unknown kind.
    QVERIFY(run(QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,"
                               "TelHome,TelWork,Cell,Notes) VALUES (30,'WBARF','K','Ms','','','','','','','','')")));
    // Filled by store() with the number of the new record, and compared below with what the
    // listing returns.
    qint64 xray = 0, client = 0, other = 0;
    ImageRecords::NewPicture picture;
    picture.kind = QLatin1Char('X');
    picture.pet = 21;
    picture.account = 20; // the page's client; a patient's picture stores none
    picture.date = QStringLiteral("2024-05-06");
    // The text holds a backslash and the letter n, two characters and no line break. It must come
    // back from record() unchanged.
    picture.remarks = QStringLiteral("left\\nfore");
    picture.thumbnail = "thumb";
    picture.full = "full";
    QVERIFY(ImageRecords::store(picture, &xray).committed());
    // The same struct is reused with only the changed fields set again. Pet 0 makes it a picture
    // of the client and not of a patient; the third call differs from the second by the account
    // alone.
    picture.kind = QLatin1Char('O');
    picture.pet = 0;
    picture.account = 20;
    QVERIFY(ImageRecords::store(picture, &client).committed());
    picture.account = 30;
    QVERIFY(ImageRecords::store(picture, &other).committed());
    // Belongs to patient 21 like the X-ray, so the list of kinds passed to listing() is the one
    // thing that can keep it out.
    QVERIFY(run(QStringLiteral("INSERT INTO Images (AccountNumber,PetNumber,ImageType,DateDone,Remarks,Image) "
                               "VALUES (0,21,'Z','2024-05-06','','x')")));

    QList<ImageRecords::Listed> rows;
    // Account and patient together give the patient's pictures and those of the client: one X-ray
    // and one client picture out of four stored rows.
    QVERIFY(ImageRecords::listing(20, 21, QStringLiteral("XPLDO"), &rows));
    QCOMPARE(rows.size(), 2); // the unknown kind and the other client's picture left out
    QCOMPARE(rows.at(0).kind, QLatin1Char('X'));
    QCOMPARE(rows.at(0).id, int(xray));
    QCOMPARE(rows.at(1).kind, QLatin1Char('O'));
    QCOMPARE(rows.at(1).id, int(client));
    // Emptied between the calls, so the count below is that of the second call alone.
    rows.clear();
    QVERIFY(ImageRecords::listing(20, 0, QStringLiteral("XPLDO"), &rows)); // no patient: the client's own
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).id, int(client));

    QString date;
    QByteArray thumb;
    QVERIFY(ImageRecords::thumbnailRecord(int(xray), &date, &thumb));
    QCOMPARE(date, QStringLiteral("2024-05-06"));
    QCOMPARE(thumb, QByteArray("thumb"));
    // No record is reported as false here, the same as a failed read; a caller who needs to tell
    // them apart has to pass an error handler, as failures() does.
    QVERIFY(!ImageRecords::thumbnailRecord(9999, &date, &thumb)); // no such record

    ImageRecords::Record record;
    QVERIFY(ImageRecords::record(int(xray), &record));
    QCOMPARE(record.remarks, QStringLiteral("left\\nfore"));
    QCOMPARE(record.pet, 21);
    QVERIFY(!ImageRecords::record(9999, &record));

    QCOMPARE(ImageRecords::species(21), QStringLiteral("Canine"));
    // An unknown patient gives an empty text and no error of its own.
    QCOMPARE(ImageRecords::species(99), QString());
    // Names leave the engine in their stored form. Turning them into readable text is left to the
    // caller, so a comparison with "SMITH" would not hold here.
    const ImageRecords::OwnerNames owner = ImageRecords::owner(20);
    QCOMPARE(owner.surname, QStringLiteral("FZVGU")); // as stored
    QCOMPARE(owner.title, QStringLiteral("Mr"));
    const ImageRecords::PatientDetails pet = ImageRecords::patient(21);
    QCOMPARE(pet.name, QStringLiteral("Erk"));
    QCOMPARE(pet.breed, QStringLiteral("Boxer"));
    QCOMPARE(pet.sex, QStringLiteral("Male"));
    QVERIFY(ImageRecords::patient(99).name.isEmpty());
}

void TestPageEngines::documents()
{
    START();
    QString name;
    bool found = false;
    // Two answers come back: the return value says whether the read worked, "found" whether there
    // was a row. Patient 99 therefore gives true together with found = false.
    QVERIFY(DiaryRecords::patientName(21, &name, &found));
    QVERIFY(found);
    QCOMPARE(name, QStringLiteral("Erk"));
    QVERIFY(DiaryRecords::patientName(99, &name, &found));
    QVERIFY(!found);

    // -1 is no valid number, so a call that left its output untouched would be caught by the check
    // on the ids below.
    qint64 own = -1, general = -1, otherPet = -1;
    // Three documents cover the cases the lists have to separate: the patient's own, a shared one
    // filed under pet 31, and a private one of pet 31.
    QVERIFY(DiaryRecords::addDocument(QStringLiteral("Op notes"), QStringLiteral("Patient"), QStringLiteral("DR"), 21, &own).committed());
    QVERIFY(DiaryRecords::addDocument(QStringLiteral("Forms"), QStringLiteral("General"), QStringLiteral("DR"), 31, &general).committed());
    QVERIFY(DiaryRecords::addDocument(QStringLiteral("Other"), QStringLiteral("Patient"), QStringLiteral("DR"), 31, &otherPet).committed());
    QVERIFY(own > 0 && general > own && otherPet > general);

    QList<DiaryRecords::DocumentRow> rows;
    // The first argument chooses the list: 0 for the patient's own documents, 1 for the shared
    // ones. With 0 the patient number narrows the result, so the "Patient" document of pet 31
    // stays out.
    QVERIFY(DiaryRecords::documentRows(0, 21, &rows));
    QCOMPARE(rows.size(), 1); // only the patient's own "Patient" document
    // The category was given as "Patient" and is returned in capitals, so code that compares
    // categories from these rows has to expect capitals.
    QCOMPARE(rows.at(0).category, QStringLiteral("PATIENT"));
    QCOMPARE(rows.at(0).title, QStringLiteral("Op notes"));
    QCOMPARE(rows.at(0).id, own);
    rows.clear();
    QVERIFY(DiaryRecords::documentRows(1, 21, &rows));
    // The shared document was added for pet 31 and still appears when patient 21 is asked for.
    QCOMPARE(rows.size(), 1); // the shared ones, of any patient
    QCOMPARE(rows.at(0).category, QStringLiteral("GENERAL"));
    QCOMPARE(rows.at(0).id, general);

    QString html;
    // A document just added has no contents yet; reading it succeeds and gives an empty text.
    QVERIFY(DiaryRecords::documentContents(own, &html));
    QCOMPARE(html, QString());
    QVERIFY(DiaryRecords::saveContents(own, QStringLiteral("<p>sutures out</p>")));
    QVERIFY(DiaryRecords::documentContents(own, &html));
    QCOMPARE(html, QStringLiteral("<p>sutures out</p>"));
    // html still holds the saved text when the removed document is read. The call must empty it
    // and return true, or a page would go on showing the contents of a document that is gone.
    QVERIFY(DiaryRecords::removeDocument(own));
    QVERIFY(DiaryRecords::documentContents(own, &html));
    QCOMPARE(html, QString()); // gone: no row
    // Three added and one removed leave two: the removal touched no other document.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Documents")).toInt(), 2);
}

void TestPageEngines::attachmentsAndDiaries()
{
    START();
    DiaryRecords::Attachment row;
    row.date = QStringLiteral("2024-05-06");
    row.brief = QStringLiteral("Lab");
    row.vet = QStringLiteral("DR");
    row.file = QStringLiteral("lab.pdf");
    row.pet = 21;
    QVERIFY(DiaryRecords::addAttachment(20, row));
    // Copies of the first row with few changes, so each check depends on one difference: this one
    // belongs to the client (pet 0), the next one to pet 31.
    DiaryRecords::Attachment clientRow = row;
    clientRow.pet = 0;
    clientRow.date = QStringLiteral("2024-06-01");
    clientRow.file = QStringLiteral("id.png");
    clientRow.vet = QString(); // a null text is stored as empty
    QVERIFY(DiaryRecords::addAttachment(20, clientRow));
    DiaryRecords::Attachment otherPet = row;
    otherPet.pet = 31;
    QVERIFY(DiaryRecords::addAttachment(20, otherPet));

    QList<DiaryRecords::Attachment> rows;
    // Patient 21 sees the attachments of the patient and those of the client. The row of pet 31 is
    // under the same account 20, so filtering by account alone would return three.
    QVERIFY(DiaryRecords::attachments(20, 21, &rows));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).file, QStringLiteral("id.png")); // the newest first
    QCOMPARE(rows.at(0).pet, 0);
    QCOMPARE(rows.at(0).vet, QString());
    QCOMPARE(rows.at(1).date, QStringLiteral("2024-05-06"));
    QCOMPARE(rows.at(1).pet, 21);

    // No number identifies an attachment here; the row is found by its values. The one of pet 31
    // has the same date, text, vet and file, so the pet number must be part of the comparison or
    // both would go.
    QVERIFY(DiaryRecords::removeAttachment(20, row));
    rows.clear();
    QVERIFY(DiaryRecords::attachments(20, 21, &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Attachments")).toInt(), 2); // pet 31's stays

    // Cleared first, so the expected initials depend on nothing but the three rows inserted next.
    // Only operators with Diary set to 'Y' are listed, which leaves out CD.
    QVERIFY(run(QStringLiteral("DELETE FROM Operators")));
    QVERIFY(run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES ('a','AB','Y','1'),"
                               "('b','CD','N','2'),('c','EF','Y','3')")));
    QStringList diaries;
    QVERIFY(DiaryRecords::diaryOperators(&diaries));
    // The order of the list is not what is tested; sorting it keeps the comparison independent of
    // how a database returns the rows.
    diaries.sort();
    QCOMPARE(diaries, (QStringList{QStringLiteral("AB"), QStringLiteral("EF")}));
}

void TestPageEngines::priceSearch()
{
    START();
    // "Collar red" begins with the search word, "Big collar" contains it and "Collar old" is
    // inactive, so the steps of the search give different results on the same four rows.
    QVERIFY(run(QStringLiteral("INSERT INTO Goods (Code,Active,Description,Price,Quantity,UnitOfMeasure,Description_A,"
                               "UnitOfMeasure_A,Remarks,Supplier) VALUES "
                               "('G1','Y','Collar red',12.50,3,'each','','','',''),('G2','Y','Big collar',20,0,'each','','','',''),"
                               "('G3','N','Collar old',5,0,'each','','','',''),('G4','Y','Lead',7,1,'each','','','','')")));
    const QString driver = m_db->driver();
    // A failed search gives the one entry "failed" instead of an empty list, so it cannot be
    // mistaken for a search without matches.
    auto found = [&](int step, const QString& text) {
        QList<PriceLookup::Match> matches;
        QStringList codes;
        if (!PriceLookup::search(step, QStringLiteral("Goods"), text, QString(), driver, &matches))
            return QStringList{QStringLiteral("failed")};
        for (const PriceLookup::Match& m : matches)
            codes << m.code;
        return codes;
    };
    // Step 0 takes the whole text, either as the code or as the description: "G4" and "Lead" find
    // the same item.
    QCOMPARE(found(0, QStringLiteral("G4")), QStringList{QStringLiteral("G4")});
    QCOMPARE(found(0, QStringLiteral("Lead")), QStringList{QStringLiteral("G4")});
    // Step 1 matches the start of the description, step 2 any place in it. "Big collar" therefore
    // appears only from step 2 on, and comes before "Collar red" because the matches are in order
    // of description.
    QCOMPARE(found(1, QStringLiteral("collar")), QStringList{QStringLiteral("G1")}); // case-blind, active only
    QCOMPARE(found(2, QStringLiteral("collar")), (QStringList{QStringLiteral("G2"), QStringLiteral("G1")}));
    // The underscore stands for any one character in LIKE, so "c_llar" matches "collar". Were it
    // escaped, the search would find nothing.
    QCOMPARE(found(2, QStringLiteral("c_llar")), (QStringList{QStringLiteral("G2"), QStringLiteral("G1")})); // wildcard kept

    // An item's row as plain values, read in full: nothing of the statement is left to the page.
    PriceLookup::Item item;
    QVERIFY(PriceLookup::item(QStringLiteral("Goods"), QStringLiteral("G1"), QString(), &item));
    QVERIFY(item.found && item.priced);
    // Prices are floating point, so the value is brought to whole cents before it is compared.
    QCOMPARE(Money::nearestCents(item.price), 12.5);
    QCOMPARE(item.code, QStringLiteral("G1"));
    QCOMPARE(item.unit, QStringLiteral("each"));
    QCOMPARE(item.quantity, 3.0);
    QVERIFY(!item.scheduled);
    QCOMPARE(item.description, QStringLiteral("Collar red"));
    // A new Item and not the one filled for G1, so no earlier value can stand in for the result.
    // An inactive item is a successful read with found = false.
    PriceLookup::Item inactive;
    QVERIFY(PriceLookup::item(QStringLiteral("Goods"), QStringLiteral("G3"), QString(), &inactive));
    QVERIFY(!inactive.found);
    QString description;
    QVERIFY(PriceLookup::description(QStringLiteral("Goods"), QStringLiteral("G4"), &description));
    QCOMPARE(description, QStringLiteral("Lead"));
    // The inactive G3 gives true and an empty description, replacing the "Lead" left from the call
    // before.
    QVERIFY(PriceLookup::description(QStringLiteral("Goods"), QStringLiteral("G3"), &description));
    QCOMPARE(description, QString());
    // A read that fails says so, with the statement for the warning.
    StoreError error;
    QVERIFY(!PriceLookup::item(QStringLiteral("NoSuchTable"), QStringLiteral("G1"), QString(), &item, &error));
    QVERIFY(error.error.type() != QSqlError::NoError);
    QVERIFY(error.statement.contains(QStringLiteral("NoSuchTable")));

    // Procedures: codes are numbers; a text that is no number looks for the description only.
    QVERIFY(run(QStringLiteral("INSERT INTO AutoProc (Code,Description,Active) VALUES (7,'Spay','Y')")));
    QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity,Category,Code,Charge,ProcId) VALUES "
                               "(1,'Goods','G4','Y',7),(2,'Goods','G1','N',7)")));
    QList<PriceLookup::Match> procs;
    QVERIFY(PriceLookup::search(0, QStringLiteral("AutoProc"), QStringLiteral("7"), QString(), driver, &procs));
    QCOMPARE(procs.size(), 1);
    QCOMPARE(procs.first().description, QStringLiteral("Spay"));
    // "Spay" cannot be compared with a numeric code column on every database, so this call must
    // succeed and not merely find a match. The list is not emptied beforehand, and one entry after
    // two searches shows that search() replaces its contents.
    QVERIFY(PriceLookup::search(0, QStringLiteral("AutoProc"), QStringLiteral("Spay"), QString(), driver, &procs));
    QCOMPARE(procs.size(), 1);
    int procedure = 0;
    QVERIFY(PriceLookup::procedureCode(QStringLiteral("Spay"), &procedure));
    QCOMPARE(procedure, 7);
    QList<PriceLookup::Content> contents;
    // Contents come in the order they were inserted. Each is written as code/quantity/charge, so
    // G4 with quantity 1 and charge 'Y' becomes "G4/1/Y" and one comparison covers all three
    // fields.
    QVERIFY(PriceLookup::procedureContents(7, &contents));
    QStringList codes;
    for (const PriceLookup::Content& c : contents)
        codes << c.code + QLatin1Char('/') + QString::number(c.quantity) + QLatin1Char('/') + c.charge;
    QCOMPARE(codes, (QStringList{QStringLiteral("G4/1/Y"), QStringLiteral("G1/2/N")}));

    // Pending invoices of the patient.
    bool pending = true;
    QVERIFY(DispenseStore::hasPending(20, 21, &pending));
    QVERIFY(!pending);
    QVERIFY(run(QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status) VALUES ('2024-05-06',21,20,'P')")));
    QVERIFY(DispenseStore::hasPending(20, 21, &pending));
    QVERIFY(pending);
}

void TestPageEngines::logOn()
{
    START();
    // An old database's clear code is accepted and replaced by its hash and tag.
    QVERIFY(run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES ('Dr Who','DW','Y','4711')")));
    QString name, initials;
    QVERIFY(!OperatorLogOn::findOperator(QStringLiteral("4712"), &name, &initials));
    // This read also writes: a match on the clear code replaces it in the table. The wrong code
    // before it must match nothing.
    QVERIFY(OperatorLogOn::findOperator(QStringLiteral("4711"), &name, &initials));
    QCOMPARE(name, QStringLiteral("Dr Who"));
    QCOMPARE(initials, QStringLiteral("DW"));
    const QString stored = Db::storedText(value(QStringLiteral("SELECT id FROM Operators WHERE Operator='Dr Who'")));
    QVERIFY(CodeHash::isHash(stored));
    QVERIFY(!Db::storedText(value(QStringLiteral("SELECT CodeTag FROM Operators WHERE Operator='Dr Who'"))).isEmpty());
    // Cleared so that the name has to come from this second log-on, which no longer has the clear
    // code to compare with. Passing nullptr for the initials is allowed when the caller does not
    // need them.
    name.clear();
    QVERIFY(OperatorLogOn::findOperator(QStringLiteral("4711"), &name, nullptr)); // by the hash now
    QCOMPARE(name, QStringLiteral("Dr Who"));

    // Only two of the four rows fit both operator and class: 'Users' has another class, 'Diary'
    // another operator.
    QVERIFY(run(QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES "
                               "('Dr Who','Reception','Payments'),('Dr Who','Reception','Invoices'),"
                               "('Dr Who','Admin','Users'),('Nurse','Reception','Diary')")));
    bool ok = false;
    QCOMPARE(OperatorLogOn::rights(QStringLiteral("Dr Who"), QStringLiteral("Reception"), &ok),
             (QStringList{QStringLiteral("Payments"), QStringLiteral("Invoices")}));
    QVERIFY(ok);
    // An operator without rights gives an empty list with ok = true. failures() has the other
    // case, an empty list with ok = false, so callers must look at ok before taking "no rights" as
    // the answer.
    QVERIFY(OperatorLogOn::rights(QStringLiteral("Nobody"), QStringLiteral("Reception"), &ok).isEmpty());
    QVERIFY(ok);
}

void TestPageEngines::openRowsAndBalances()
{
    START();
    // Account 20: two open invoices, one linked, interest; a quote and a voided row never count.
    QVERIFY(run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,CrossRef) VALUES "
                               "(20,'I','2024-05-01',100.10,1,0.10,0),(20,'I','2024-05-02',50,2,0,0),"
                               "(20,'I','2024-05-03',30,3,0,9),(20,'IA','2024-05-04',2.50,-1,0,0),"
                               "(20,'Q','2024-05-04',999,4,0,0),(20,'VI','2024-05-04',77,5,0,0),"
                               "(30,'I','2024-05-04',10,6,0,0),(30,'R','2024-05-05',-10,7,0,0)")));
    QList<ReceiptStore::OpenRow> open;
    // Open rows leave out the linked invoice (CrossRef 9) besides the quote and the voided row, so
    // three of the six rows of account 20 remain.
    QVERIFY(ReceiptStore::openRows(20, &open));
    QCOMPARE(open.size(), 3);
    double sum = 0;
    QStringList codes;
    for (const ReceiptStore::OpenRow& row : open) {
        sum += row.amount;
        codes << row.code;
        QVERIFY(row.selected);
    }
    // The rounding is taken off the amount: 100.10 - 0.10 = 100, and 100 + 50 + 2.50 = 152.50.
    // Without that step the sum would be 152.60.
    QCOMPARE(Money::nearestCents(sum), 152.5);
    codes.sort();
    QCOMPARE(codes, (QStringList{QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("IA")}));

    QHash<int, double> balances;
    // A balance does count the linked invoice: 100 + 50 + 30 + 2.50 = 182.50. Account 30 comes to
    // 10 - 10 = 0. With false as the second argument the interest row of 2.50 is left out, which
    // gives the 180 below.
    QVERIFY(Money::balances({20, 30, 40}, true, &balances));
    QCOMPARE(balances.value(20), 182.5);
    QCOMPARE(balances.value(30), 0.0);
    QVERIFY(!balances.contains(40)); // no counted row
    balances.clear();
    QVERIFY(Money::balances({20}, false, &balances));
    QCOMPARE(balances.value(20), 180.0);
    // More accounts than one statement takes.
    QList<int> many;
    // 1100 accounts without any journal row, with account 20 put last. Its balance has to come
    // from the last portion asked for, so a loop that stopped early would return nothing.
    for (int account = 1000; account < 2100; ++account)
        many << account;
    many << 20;
    balances.clear();
    QVERIFY(Money::balances(many, true, &balances));
    QCOMPARE(balances.size(), 1);
    QCOMPARE(balances.value(20), 182.5);

    // A payment reference is taken only by a receipt with its live posting.
    QVERIFY(run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,PayRef) VALUES (7,'2024-05-05',30,'SNAP-1'),"
                               "(8,'2024-05-05',30,'SNAP-2')")));
    bool ok = false;
    QVERIFY(ReceiptStore::referenceTaken(QStringLiteral("SNAP-1"), &ok));
    QVERIFY(ok);
    QVERIFY(!ReceiptStore::referenceTaken(QStringLiteral("SNAP-2"), &ok)); // no posting
    QVERIFY(ok);
    // A reference no receipt carries is not taken either; ok tells this from a read that failed.
    QVERIFY(!ReceiptStore::referenceTaken(QStringLiteral("SNAP-3"), &ok));
}

void TestPageEngines::stockReads()
{
    START();
    QVERIFY(run(QStringLiteral("INSERT INTO Goods (Code,Active,Description,Price,MarkUp,Cost,OnOrder,Quantity,UnitOfMeasure,"
                               "Description_A,UnitOfMeasure_A,Remarks,Supplier,Tax1) VALUES "
                               "('G1','Y','Collar red',12.50,25,10,4,3,'each','','','','','Y'),"
                               "('G2','N','Collar old',5,0,4,0,0,'each','','','','','N'),"
                               "('G3','Y','Big collar',20,0,16,0,0,'box','','','','','N')")));
    QStringList descriptions, codes;
    QVERIFY(StockLookup::exactMatches(QStringLiteral("Goods"), QStringLiteral("G1"), QString(), &descriptions, &codes));
    QCOMPARE(codes, QStringList{QStringLiteral("G1")});
    // The list is emptied before the next search, so G1 cannot remain in it and the empty result
    // belongs to G2.
    codes.clear();
    // An inactive item by its code is not found; by its description it is.
    QVERIFY(StockLookup::exactMatches(QStringLiteral("Goods"), QStringLiteral("G2"), QString(), &descriptions, &codes));
    QVERIFY(codes.isEmpty());
    QVERIFY(StockLookup::exactMatches(QStringLiteral("Goods"), QStringLiteral("Collar old"), QString(), &descriptions, &codes));
    QCOMPARE(codes, QStringList{QStringLiteral("G2")});
    codes.clear();
    descriptions.clear();
    // "ollar" occurs in all three descriptions, but the inactive "Collar old" is left out here.
    // The other two come in order of description, so both the filter and the order are checked.
    QVERIFY(StockLookup::descriptionMatches(QStringLiteral("Goods"), QStringLiteral("ollar"), QString(), &descriptions, &codes));
    QCOMPARE(descriptions, (QStringList{QStringLiteral("Big collar"), QStringLiteral("Collar red")}));

    StockLookup::Details details;
    bool found = false;
    QVERIFY(StockLookup::details(QStringLiteral("Goods"), QStringLiteral("G1"), &details, &found));
    QVERIFY(found);
    QCOMPARE(details.unit, QStringLiteral("each"));
    // The numbers are kept as QVariant, since drivers return numeric columns in different types;
    // they are converted before the comparison.
    QCOMPARE(details.onOrder.toDouble(), 4.0);
    QCOMPARE(details.price.toDouble(), 12.5);
    QCOMPARE(details.cost.toDouble(), 10.0);
    // Tax1 was stored as 'Y' and becomes true. Tax2 was not given in the insert and must read as
    // false.
    QVERIFY(details.tax1);
    QVERIFY(!details.tax2);
    QVERIFY(StockLookup::details(QStringLiteral("Goods"), QStringLiteral("G9"), &details, &found));
    QVERIFY(!found);

    QStringList goods;
    // This list, unlike the search by part of a description, includes inactive goods: "Collar old"
    // is there.
    QVERIFY(StockLookup::goodsDescriptions(&goods));
    QCOMPARE(goods, (QStringList{QStringLiteral("Big collar"), QStringLiteral("Collar old"), QStringLiteral("Collar red")}));
    QString code;
    QVariant price;
    QVERIFY(StockLookup::goodsByDescription(QStringLiteral("Big collar"), &code, &price, &found));
    QVERIFY(found);
    QCOMPARE(code, QStringLiteral("G3"));
    QCOMPARE(price.toDouble(), 20.0);
    // An unknown description is a successful read without a row, so the caller has to look at
    // found and not only at the return value.
    QVERIFY(StockLookup::goodsByDescription(QStringLiteral("None"), &code, &price, &found));
    QVERIFY(!found);

    QVERIFY(run(QStringLiteral("INSERT INTO Supply (Company,Contact,Tel,Fax,Cell,Email) VALUES "
                               "('Acme','','','','',''),('Vetco','','','','','')")));
    QStringList suppliers;
    QVERIFY(StockLookup::suppliers(&suppliers));
    suppliers.sort();
    QCOMPARE(suppliers, (QStringList{QStringLiteral("Acme"), QStringLiteral("Vetco")}));

    QVERIFY(run(QStringLiteral("INSERT INTO StockTrace (MyDate,Notes,Supplier,InvoiceNumber,InvoiceTotal,Adjustment) VALUES "
                               "('2024-04-30','','Acme','A1',10,'N'),('2024-05-02','','Acme','A2',20.5,'N'),"
                               "('2024-05-03','','','',0,'Y')")));
    QList<StockLookup::Receipt> receipts;
    // The first row, of 2024-04-30, lies before the date asked for and drops out. The adjustment
    // was inserted last and so has the highest number, which puts it at the top.
    QVERIFY(StockLookup::receiptsSince(QStringLiteral("2024-05-01"), &receipts));
    QCOMPARE(receipts.size(), 2);
    QVERIFY(receipts.at(0).adjustment); // the newest number first
    QCOMPARE(receipts.at(1).invoice, QStringLiteral("A2"));
    QCOMPARE(receipts.at(1).total.toDouble(), 20.5);
    QVERIFY(receipts.at(0).number.toInt() > receipts.at(1).number.toInt());
}

void TestPageEngines::stationStart()
{
    START();
    // Without a WHERE, so it changes the settings row the installed schema comes with;
    // practiceRow() then has a row to read.
    QVERIFY(run(QStringLiteral("UPDATE SysInfo SET ALINE1='Vet Clinic', InvFooter='Thank you'")));
    QVariantList row;
    bool haveRow = false;
    // The caller names the columns, and the values come back in that order and number: index 0 is
    // ALINE1, index 1 InvFooter.
    QVERIFY(PracticeRecords::practiceRow({QStringLiteral("ALINE1"), QStringLiteral("InvFooter")}, &row, &haveRow));
    QVERIFY(haveRow);
    QCOMPARE(row.size(), 2);
    QCOMPARE(Db::storedText(row.at(0)), QStringLiteral("Vet Clinic"));
    QCOMPARE(Db::storedText(row.at(1)), QStringLiteral("Thank you"));
    // An empty settings table is no failure: the call returns true, haveRow turns false and the
    // row stays empty.
    QVERIFY(run(QStringLiteral("DELETE FROM SysInfo")));
    row.clear();
    QVERIFY(PracticeRecords::practiceRow({QStringLiteral("ALINE1")}, &row, &haveRow));
    QVERIFY(!haveRow);
    QVERIFY(row.isEmpty());

    // Starts as true, so the first check shows that the call itself writes false for an owner
    // without the language mark.
    bool alternative = true;
    QCOMPARE(PracticeRecords::alternativeLanguage(20, &alternative), PracticeRecords::Done);
    QVERIFY(!alternative);
    QVERIFY(run(QStringLiteral("UPDATE Owner SET Language='Y' WHERE AccountNumber=20")));
    QCOMPARE(PracticeRecords::alternativeLanguage(20, &alternative), PracticeRecords::Done);
    QVERIFY(alternative);
    // The variable is true from the owner before. An unknown account must set it back to false,
    // otherwise one client's language would be used for the next.
    QCOMPARE(PracticeRecords::alternativeLanguage(99, &alternative), PracticeRecords::Done);
    QVERIFY(!alternative);

    // Marked names become what the decoder gives, trimmed; the others stay.
    QVERIFY(run(QStringLiteral("UPDATE Owner SET Surname='#@#XjOaRpF' WHERE AccountNumber=20")));
    QVERIFY(run(QStringLiteral("UPDATE Patient SET Name='#@#Rx' WHERE PetNumber=21")));
    QStringList decoded;
    int readErrors = 0, writeErrors = 0;
    QVERIFY(PracticeRecords::rewriteMarkedNames(
        [&](const QString& name) {
            decoded << name;
            return QStringLiteral(" plain ") + name.mid(3) + QLatin1Char(' ');
        },
        [&](const StoreError&) { return ++readErrors, true; }, [&](const StoreError&) { ++writeErrors; }));
    // The decoder receives the name with its mark, once for each name, the owners before the
    // patients.
    QCOMPARE(decoded, (QStringList{QStringLiteral("#@#XjOaRpF"), QStringLiteral("#@#Rx")}));
    QCOMPARE(readErrors + writeErrors, 0);
    QCOMPARE(Db::storedText(value(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=20"))),
             QStringLiteral("plain XjOaRpF"));
    QCOMPARE(Db::storedText(value(QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=21"))), QStringLiteral("plain Rx"));
}

void TestPageEngines::failures()
{
    START();
    // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given; the
    // other dialects run the plain statement.
    const QString cascade = m_db->dialect() == TestDb::PostgreSQL ? QStringLiteral(" CASCADE") : QString();
    for (const char* table : {"Images", "Documents", "Attachments", "Journal", "Permissions", "Receipt"})
        QVERIFY(run(QStringLiteral("DROP TABLE ") + QLatin1String(table) + cascade));

    // One counter serves both calls: 1 after the listing and 2 after the record show that each
    // failure is reported exactly once.
    Failures failed;
    QList<ImageRecords::Listed> listed;
    QVERIFY(!ImageRecords::listing(20, 21, QStringLiteral("XPLDO"), &listed, failed.handler()));
    QCOMPARE(failed.count, 1);
    QVERIFY(failed.statement.contains(QLatin1String("FROM Images")));
    // A null record is enough here because the statement fails before there is anything to store
    // in it.
    QVERIFY(!ImageRecords::record(1, nullptr, failed.handler()));
    QCOMPARE(failed.count, 2);

    StoreError error;
    QList<DiaryRecords::DocumentRow> rows;
    QVERIFY(!DiaryRecords::documentRows(1, 21, &rows, &error));
    QVERIFY(error.error.type() != QSqlError::NoError);
    QVERIFY(error.statement.startsWith(QLatin1String("SELECT Category, Title, Vet, id FROM Documents")));
    // Reset before the next call, so the statement checked afterwards cannot be the one left by
    // the call before. The same is done between the later checks.
    error = StoreError();
    QVERIFY(!DiaryRecords::saveContents(1, QStringLiteral("x"), &error));
    QVERIFY(error.statement.startsWith(QLatin1String("UPDATE Documents")));
    // Any number but -1 would do: a failed insert must overwrite it, so that a caller cannot go on
    // with an old number as if it were the new document.
    qint64 id = 5;
    QVERIFY(!DiaryRecords::addDocument(QStringLiteral("t"), QStringLiteral("General"), QString(), 21, &id).committed());
    QCOMPARE(id, qint64(-1));
    error = StoreError();
    QVERIFY(!DiaryRecords::addAttachment(20, DiaryRecords::Attachment(), &error));
    QVERIFY(error.statement.startsWith(QLatin1String("INSERT INTO Attachments")));

    error = StoreError();
    QList<ReceiptStore::OpenRow> open;
    QVERIFY(!ReceiptStore::openRows(20, &open, &error));
    QVERIFY(open.isEmpty());
    QVERIFY(error.statement.contains(QLatin1String("FROM Journal")));
    // Preset to true for the same reason. "Not taken" with ok = false means the reference could
    // not be checked, which is not the same as a free one.
    bool ok = true;
    error = StoreError();
    QVERIFY(!ReceiptStore::referenceTaken(QStringLiteral("SNAP"), &ok, &error));
    QVERIFY(!ok);
    QVERIFY(error.statement.contains(QLatin1String("FROM Receipt")));

    error = StoreError();
    QHash<int, double> balances;
    QVERIFY(!Money::balances({20}, true, &balances, &error));
    QVERIFY(error.statement.contains(QLatin1String("FROM Journal")));
    // No balance at all is returned after a failed read, so an account cannot appear with a
    // partial sum.
    QVERIFY(balances.isEmpty());

    ok = true;
    QVERIFY(OperatorLogOn::rights(QStringLiteral("Dr Who"), QStringLiteral("Reception"), &ok).isEmpty());
    QVERIFY(!ok);

    // A table that cannot be read: the read error is handed over; when it is shown the start
    // stops (false), otherwise it goes on.
    QVERIFY(run(QStringLiteral("DROP TABLE Supply")));
    error = StoreError();
    QStringList suppliers;
    QVERIFY(!StockLookup::suppliers(&suppliers, &error));
    QVERIFY(error.statement.contains(QLatin1String("FROM Supply")));
    // Owner goes only now, with Patient left in place. The names can then fail to be read in the
    // first table and still be read in the second.
    QVERIFY(run(QStringLiteral("DROP TABLE Owner") + cascade));
    int readErrors = 0;
    const auto identity = [](const QString& name) { return name; };
    // The handler returns true, so the run ends at the first failed read and reports false. The
    // empty write handler is not called, since nothing gets written.
    QVERIFY(!PracticeRecords::rewriteMarkedNames(identity, [&](const StoreError&) { return ++readErrors, true; }, {}));
    QCOMPARE(readErrors, 1);
    readErrors = 0;
    // With false from the handler the run carries on to the patients, whose one name has no mark
    // and needs no change. The result is true and the count stays at 1, for the owners alone.
    QVERIFY(PracticeRecords::rewriteMarkedNames(identity, [&](const StoreError&) { return ++readErrors, false; }, {}));
    QCOMPARE(readErrors, 1); // the Patient names were read
    bool alternative = true;
    error = StoreError();
    const PracticeRecords::Read read = PracticeRecords::alternativeLanguage(20, &alternative, &error);
    // A driver that parses the statement while preparing it notices the missing table there, one
    // that puts this off notices on execution. Both results count as a failed read, and in both
    // the flag is set back to false and the statement handed over.
    QVERIFY(read == PracticeRecords::NotPrepared || read == PracticeRecords::Failed); // as the driver prepares
    QVERIFY(!alternative);
    QVERIFY(error.statement.contains(QLatin1String("FROM Owner")));
}

CLINOVA_ENGINE_TEST_MAIN(TestPageEngines)
#include "tst_pageengines.moc"
