// The stores of the practice set-up pages on their own, without a window: the automatic
// procedures, the suppliers, the practice details, the operators' lists and rights and the
// price list's reads, on each dialect over the installer's schema. Each store is driven as its
// page drives it; the main paths, a failed statement (its query handed back for the page to
// show) and the input a store refuses with nothing stored.
#include "enginesupport.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

#include "autoprocstore.h"
#include "codehash.h"
#include "dbtransaction.h"
#include "operatorstore.h"
#include "priceliststore.h"
#include "racingstation.h"
#include "supplierstore.h"
#include "sysinfostore.h"

namespace {
// Runs on the default connection, so START() must have come first. Values are bound in the order
// of the question marks. A failure is printed with its SQL and returned as false, for QVERIFY to
// stop the test.
bool run(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql); // PostgreSQL cannot prepare DDL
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
// QVariant, which reads as 0 or as an empty string.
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

// A table name cannot be bound as a value, so it is joined to the text; callers pass fixed names.
int count(const QString& table)
{
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// Trims the value, so that comparisons do not depend on blanks at its ends; no row gives an empty
// string.
QString text(const QString& sql, const QVariantList& values = QVariantList())
{
    return value(sql, values).toString().trimmed();
}

// A row of a category table with the columns the pages read.
bool item(const QString& table, const QString& code, const QString& description, double price,
          const QString& active = QStringLiteral("Y"))
{
    // Only the table name is put into the text, the four varying values are bound. Quantity and
    // cost are 0 and the markup is 1; a column that only one category has, such as DaysToReminder,
    // is left to the schema and set by the test that needs it.
    return run(QStringLiteral(
                   "INSERT INTO %1 (Code,Active,Description,Description_A,Schedule,UnitOfMeasure,UnitOfMeasure_A,"
                   "Price,MarkUp,Cost,Quantity,ReOrder,ToQuantity,OnOrder,Tax1,Tax2,Supplier,Remarks) "
                   "VALUES (?,?,?,'',0,'each','',?,1,0,0,0,0,0,'N','N','','')")
                   .arg(table),
               {code, active, description, price});
}

// The failed query a store handed back carries the database's error.
bool failedWithError(const QSqlQuery& failed)
{
    // A query that never ran has no error. This is how a test tells input refused before any
    // statement from a statement that the database rejected.
    return failed.lastError().type() != QSqlError::NoError;
}
} // namespace

// Each test has a _data() slot of its own that adds the dialect rows, so it runs once per dialect,
// with init() and cleanup() around each run. The tests can therefore drop tables without harm to
// the next one.
class TestSetupStores : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void autoProcs_data() { addDialectRows(); }
    void autoProcs();
    void autoProcLines_data() { addDialectRows(); }
    void autoProcLines();
    void autoProcErrors_data() { addDialectRows(); }
    void autoProcErrors();
    void suppliers_data() { addDialectRows(); }
    void suppliers();
    void sysInfo_data() { addDialectRows(); }
    void sysInfo();
    void operatorRights_data() { addDialectRows(); }
    void operatorRights();
    void priceListReads_data() { addDialectRows(); }
    void priceListReads();
    void twoOperatorsAtOnce_data() { addDialectRows(); }
    void twoOperatorsAtOnce();

private:
    // Created by init(), filled by START() inside the test and deleted by cleanup(), so it lives
    // for one run of one test.
    TestDb* m_db = nullptr;
};

void TestSetupStores::init()
{
    m_db = new TestDb;
}

void TestSetupStores::cleanup()
{
    // The connection goes before the database object behind it. The test function has returned by
    // now, so its local queries, which would keep the connection in use, are gone.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    delete m_db;
    m_db = nullptr;
}

// A fresh database of the dialect with the installer's schema as the default connection.
#define START()                                                                                                        \
    do {                                                                                                               \
        QFETCH(int, dialect);                                                                                          \
        TESTDB_INSTALLED(*m_db, TestDb::Dialect(dialect), TestSupport::freshSettings());                               \
    } while (0)

void TestSetupStores::autoProcs()
{
    START();
    QSqlQuery failed;
    // The blanks around the name are taken off before storing: names() and key() below know the
    // procedure as "Spay".
    QVERIFY(AutoProcStore::add(QStringLiteral("  Spay "), &failed));
    QVERIFY(AutoProcStore::add(QStringLiteral("Castrate"), &failed));
    // An empty name is refused: nothing stored, no statement run.
    QVERIFY(!AutoProcStore::add(QStringLiteral("   "), &failed));
    QVERIFY(!failedWithError(failed));
    QCOMPARE(count(QStringLiteral("AutoProc")), 2);

    QStringList names;
    QVERIFY(AutoProcStore::names(&names, &failed));
    // Sorted by name, not by the order of adding, in which Spay came first.
    QCOMPARE(names, (QStringList{QStringLiteral("Castrate"), QStringLiteral("Spay")}));

    bool ok = false;
    const int spay = AutoProcStore::key(QStringLiteral("Spay"), &ok, &failed);
    QVERIFY(ok);
    QVERIFY(spay >= 0);
    // -1 means that no procedure has the name, and ok stays true because the read itself worked.
    // autoProcErrors() shows the same -1 with ok false after a failed read.
    QCOMPARE(AutoProcStore::key(QStringLiteral("Nothing"), &ok, &failed), -1);
    QVERIFY(ok);

    // The key stays the same under a new name, so the lines added below with the old variable
    // still belong to this procedure.
    QVERIFY(AutoProcStore::rename(spay, QStringLiteral(" Spay (cat) "), &failed));
    QCOMPARE(text(QStringLiteral("SELECT Description FROM AutoProc WHERE Code=?"), {spay}),
             QStringLiteral("Spay (cat)"));

    // A procedure goes with its lines, and only its own.
    const int castrate = AutoProcStore::key(QStringLiteral("Castrate"), &ok, &failed);
    // Both procedures get the same item, so only the procedure's key tells the two lines apart. No
    // item A exists in Goods; adding a line does not ask for one.
    QVERIFY(AutoProcStore::addLine(spay, QStringLiteral("Goods"), QStringLiteral("A"), 1, &failed));
    QVERIFY(AutoProcStore::addLine(castrate, QStringLiteral("Goods"), QStringLiteral("A"), 1, &failed));
    const TxResult removed = AutoProcStore::remove(spay);
    QVERIFY(removed.committed());
    QCOMPARE(count(QStringLiteral("AutoProc")), 1);
    QCOMPARE(count(QStringLiteral("AutoProcContents")), 1);
    // The line left over has to be Castrate's. A removal that went by the item would have taken it
    // too.
    QCOMPARE(value(QStringLiteral("SELECT ProcId FROM AutoProcContents")).toInt(), castrate);
}

void TestSetupStores::autoProcLines()
{
    START();
    QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Collar"), 12.5));
    QVERIFY(item(QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("Tablets"), 0.75));
    QVERIFY(item(QStringLiteral("Medication"), QStringLiteral("M2"), QStringLiteral("Amoxil"), 2));
    QSqlQuery failed;
    QVERIFY(AutoProcStore::add(QStringLiteral("Spay"), &failed));
    bool ok = false;
    const int key = AutoProcStore::key(QStringLiteral("Spay"), &ok, &failed);

    // The descriptions of a category, in order; a word that is no table reads nothing.
    QStringList descriptions;
    QVERIFY(AutoProcStore::descriptions(QStringLiteral("Medication"), &descriptions, &failed));
    QCOMPARE(descriptions, (QStringList{QStringLiteral("Amoxil"), QStringLiteral("Tablets")}));
    descriptions.clear();
    // The category becomes a table name inside the SQL and cannot be bound, so a word that is not
    // a known category is turned away before a statement is built from it.
    QVERIFY(!AutoProcStore::descriptions(QStringLiteral("Goods WHERE 1=1;--"), &descriptions, &failed));
    QVERIFY(descriptions.isEmpty());
    QCOMPARE(AutoProcStore::itemCode(QStringLiteral("Medication"), QStringLiteral("Tablets"), &ok, &failed),
             QStringLiteral("M1"));
    QVERIFY(ok);
    // An unknown description is an answer and not a failure: the code is empty and ok is true.
    QCOMPARE(AutoProcStore::itemCode(QStringLiteral("Medication"), QStringLiteral("None"), &ok, &failed), QString());
    QVERIFY(ok);
    // An unknown category is treated in the same way here, while descriptions() returns false for
    // one.
    QCOMPARE(AutoProcStore::itemCode(QStringLiteral("Nothing"), QStringLiteral("Tablets"), &ok, &failed), QString());
    QVERIFY(ok);

    QVERIFY(AutoProcStore::addLine(key, QStringLiteral("Goods"), QStringLiteral("G1"), 2, &failed));
    QVERIFY(AutoProcStore::addLine(key, QStringLiteral("Medication"), QStringLiteral("M1"), 1.5, &failed));
    // The third line names a category without a table. It is marked as charged, so the price of 0
    // expected below comes from the missing item and not from the charge flag.
    QVERIFY(run(QStringLiteral(
                    "INSERT INTO AutoProcContents (Quantity,Category,Code,Charge,ProcId) VALUES (1,'Gone','X','Y',?)"),
                {key}));

    // In the order of adding, with the items as they are now; a word that is no table is a
    // missing item.
    QList<AutoProcStore::Line> lines;
    QVERIFY(AutoProcStore::lines(key, &lines, &failed));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).category, QStringLiteral("Goods"));
    QCOMPARE(lines.at(0).description, QStringLiteral("Collar"));
    // Quantity times the item's present price: 2 x 12.5 = 25.
    QCOMPARE(lines.at(0).linePrice(), 25.0);
    QCOMPARE(lines.at(1).code, QStringLiteral("M1"));
    QCOMPARE(lines.at(1).quantity, 1.5);
    // 1.5 x 0.75 = 1.125: the price of a line is not rounded to cents.
    QCOMPARE(lines.at(1).linePrice(), 1.125);
    // The line is kept in the list with an empty description and a price of 0, so the page can
    // still show it and take it away.
    QCOMPARE(lines.at(2).description, QString());
    QCOMPARE(lines.at(2).linePrice(), 0.0);

    // A line is found by what the list shows of it; the uncharged line costs nothing.
    bool found = false;
    // The line as it was read serves as the search key, followed by the new item, quantity and
    // charge. The line held 1.5 of M1 and becomes 3 of M2, not charged.
    QVERIFY(AutoProcStore::updateLine(key, lines.at(1), QStringLiteral("Medication"), QStringLiteral("M2"), 3, false,
                                      &found, &failed));
    QVERIFY(found);
    AutoProcStore::Line stale = lines.at(0);
    stale.quantity = 7; // no line holds that quantity: nothing changes
    // True with found false: the statement ran but no line fitted. This is what the page gets when
    // the line changed after its list was loaded.
    QVERIFY(AutoProcStore::updateLine(key, stale, QStringLiteral("Medication"), QStringLiteral("M2"), 9, true, &found,
                                      &failed));
    QVERIFY(!found);
    lines.clear();
    QVERIFY(AutoProcStore::lines(key, &lines, &failed));
    // Still 2: the stale update, which would have set 9, reached no line.
    QCOMPARE(lines.at(0).quantity, 2.0);
    QCOMPARE(lines.at(1).description, QStringLiteral("Amoxil"));
    QCOMPARE(lines.at(1).charge, QStringLiteral("N"));
    // 3 x 2 would be 6, but a line with charge "N" costs nothing.
    QCOMPARE(lines.at(1).linePrice(), 0.0);

    // Goes by category and code within the procedure. Of the three lines, the changed Medication
    // line and the one of the unknown category remain.
    QVERIFY(AutoProcStore::removeLines(key, QStringLiteral("Goods"), QStringLiteral("G1"), &failed));
    QCOMPARE(count(QStringLiteral("AutoProcContents")), 2);
}

void TestSetupStores::autoProcErrors()
{
    START();
    QVERIFY(item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Collar"), 1));
    QSqlQuery failed;
    QVERIFY(AutoProcStore::add(QStringLiteral("Spay"), &failed));
    bool ok = false;
    const int key = AutoProcStore::key(QStringLiteral("Spay"), &ok, &failed);
    // The order of these two lines matters: the Medication line is the older one, so the Goods
    // line has already been read when the older one fails.
    QVERIFY(AutoProcStore::addLine(key, QStringLiteral("Medication"), QStringLiteral("M1"), 1, &failed));
    QVERIFY(AutoProcStore::addLine(key, QStringLiteral("Goods"), QStringLiteral("G1"), 1, &failed));

    // An item's read fails: the lines read before it (the newer ones) are kept, the failure
    // handed back.
    QVERIFY(run(QStringLiteral("DROP TABLE Medication")));
    QList<AutoProcStore::Line> lines;
    // Medication is a known category, so its statement is run and fails on the dropped table. The
    // unknown category in autoProcLines() never gets that far and counts as a missing item.
    QVERIFY(!AutoProcStore::lines(key, &lines, &failed));
    QVERIFY(failedWithError(failed));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).description, QStringLiteral("Collar"));

    // The table of the lines is gone: the procedure's removal rolls back whole.
    QVERIFY(run(QStringLiteral("DROP TABLE AutoProcContents")));
    // The result names the statement that failed, and the procedure's own row is still there: a
    // procedure must not go while its lines could not be removed.
    const TxResult removed = AutoProcStore::remove(key);
    QCOMPARE(removed.outcome, TxResult::Failed);
    QVERIFY(removed.statement.contains(QLatin1String("AutoProcContents")));
    QCOMPARE(count(QStringLiteral("AutoProc")), 1);
    // From here on each call gets a new query, so an error found in it comes from that call and
    // was not left by an earlier one.
    QSqlQuery failedLine;
    QVERIFY(!AutoProcStore::addLine(key, QStringLiteral("Goods"), QStringLiteral("G1"), 1, &failedLine));
    QVERIFY(failedWithError(failedLine));

    QVERIFY(run(QStringLiteral("DROP TABLE AutoProc")));
    QSqlQuery failedKey;
    // -1 as for an unknown name, but with ok false. A caller that looked at the key alone would
    // take a database error for a missing procedure.
    QCOMPARE(AutoProcStore::key(QStringLiteral("Spay"), &ok, &failedKey), -1);
    QVERIFY(!ok);
    QVERIFY(failedWithError(failedKey));
    QSqlQuery failedNames;
    QStringList names;
    QVERIFY(!AutoProcStore::names(&names, &failedNames));
    QVERIFY(failedWithError(failedNames));
}

void TestSetupStores::suppliers()
{
    START();
    SupplierStore::Supplier acme;
    acme.company = QStringLiteral(" ACME ");
    acme.contact = QStringLiteral("Jo");
    acme.email = QStringLiteral("jo@acme.test");
    // The blank at the end goes, as do those around the company name, but the line break inside
    // the address has to stay.
    acme.postal = QStringLiteral("PO Box 1\nTown ");
    acme.lab = true;
    QSqlQuery failed;
    QVERIFY2(SupplierStore::add(acme, &failed), qPrintable(failed.lastError().text()));
    SupplierStore::Supplier lower;
    // Differs from the first supplier only in case and blanks, and still counts as another
    // supplier.
    lower.company = QStringLiteral("acme");
    QVERIFY(SupplierStore::add(lower, &failed));
    QVERIFY(SupplierStore::add(lower, &failed)); // the same name twice: the table has no key

    QList<QStringList> rows;
    QVERIFY(SupplierStore::all(&rows, &failed));
    QCOMPARE(rows.size(), 3);
    QStringList first;
    // Searched for and not taken by position, since where "ACME" stands beside "acme" depends on
    // how the database sorts case.
    for (const QStringList& row : std::as_const(rows))
        if (row.at(0) == QLatin1String("ACME"))
            first = row;
    // A row is nine texts in the order of the table's columns: company, contact, e-mail,
    // telephone, fax, cell, postal address, physical address and lab. Fields that were not set are
    // empty, and the lab flag is "Y" or "N".
    QCOMPARE(first,
             (QStringList{QStringLiteral("ACME"), QStringLiteral("Jo"), QStringLiteral("jo@acme.test"), QString(),
                          QString(), QString(), QStringLiteral("PO Box 1\nTown"), QString(), QStringLiteral("Y")}));

    // The name is matched exactly: "ACME" is not "acme" (MariaDB included).
    acme.company = QStringLiteral("ACME Ltd");
    acme.lab = false;
    // The first argument is the name the row has now, the second holds the new contents with the
    // new name, so a supplier can be renamed and changed in one step.
    QVERIFY(SupplierStore::update(QStringLiteral("ACME"), acme, &failed));
    QCOMPARE(count(QStringLiteral("Supply")), 3);
    // No row is called ACME any more, so this count is 2 even where the database ignores case in a
    // comparison.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Supply WHERE Company='acme'")).toInt(), 2);
    QCOMPARE(text(QStringLiteral("SELECT Lab FROM Supply WHERE Company='ACME Ltd'")), QStringLiteral("N"));

    // One row of the name goes, not both.
    QVERIFY(SupplierStore::remove(QStringLiteral("acme"), &failed));
    // With no key to tell the two equal rows apart, the removal has to limit itself to one of
    // them.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Supply WHERE Company='acme'")).toInt(), 1);
    // Removing a name that is not there succeeds, so a supplier already removed elsewhere is no
    // error.
    QVERIFY(SupplierStore::remove(QStringLiteral("ACME"), &failed)); // no such row: nothing goes
    // ACME Ltd and the remaining acme.
    QCOMPARE(count(QStringLiteral("Supply")), 2);

    QVERIFY(run(QStringLiteral("DROP TABLE Supply")));
    QSqlQuery failedAdd;
    QVERIFY(!SupplierStore::add(acme, &failedAdd));
    QVERIFY(failedWithError(failedAdd));
    QSqlQuery failedAll;
    rows.clear();
    QVERIFY(!SupplierStore::all(&rows, &failedAll));
    QVERIFY(failedWithError(failedAll));
}

void TestSetupStores::sysInfo()
{
    START();
    SysInfoStore::Details details;
    // Each column gets a text made from its own name, such as " ALINE1 text ", so a value stored
    // in the wrong column would show. The blanks at both ends have to be gone when it is read
    // back.
    for (const QString& column : SysInfoStore::columns())
        details.texts.insert(column, QStringLiteral(" %1 text ").arg(column));
    details.tax1 = 0.15;
    details.tax2 = 0;
    QSqlQuery failed;
    // The flag chooses the language: false writes the main texts, true the second ones. Both calls
    // write the tax rates.
    QVERIFY(SysInfoStore::write(false, details, &failed));
    details.texts.insert(QStringLiteral("ALINE1"), QStringLiteral("Zweite Sprache"));
    details.tax1 = 0.2;
    QVERIFY(SysInfoStore::write(true, details, &failed));

    QHash<QString, QString> main;
    bool found = false;
    QVERIFY(SysInfoStore::read(false, &main, &found, &failed));
    QVERIFY(found);
    // The main text survived the write of the second language, in which ALINE1 was "Zweite
    // Sprache".
    QCOMPARE(main.value(QStringLiteral("ALINE1")), QStringLiteral("ALINE1 text"));
    QCOMPARE(main.value(QStringLiteral("LABEL3")), QStringLiteral("LABEL3 text"));
    // The first write stored 0.15 and the second 0.2. There is one pair of rates for both
    // languages, so the last write holds.
    QCOMPARE(value(QStringLiteral("SELECT Tax1 FROM SysInfo")).toDouble(), 0.2); // the rates are shared
    QHash<QString, QString> alt;
    QVERIFY(SysInfoStore::read(true, &alt, &found, &failed));
    QCOMPARE(alt.value(QStringLiteral("ALINE1")), QStringLiteral("Zweite Sprache"));
    // The second language has its own column, the same name with _A at the end.
    QCOMPARE(text(QStringLiteral("SELECT ALINE1_A FROM SysInfo")), QStringLiteral("Zweite Sprache"));

    // A rate that is no fraction from 0 to 1 is refused; nothing is stored.
    for (double bad : {1.5, -0.01, qQNaN()}) {
        // A valid text is changed along with the bad rate, so that a write which stored the texts
        // before checking the rates would show up below.
        SysInfoStore::Details wrong = details;
        wrong.texts.insert(QStringLiteral("ALINE1"), QStringLiteral("Changed"));
        wrong.tax2 = bad;
        // NaN needs its own case: every ordering comparison with it is false, so a check written
        // as "below 0 or above 1" would let it through.
        QVERIFY(!SysInfoStore::write(false, wrong, &failed));
    }
    QCOMPARE(text(QStringLiteral("SELECT ALINE1 FROM SysInfo")), QStringLiteral("ALINE1 text"));
    QCOMPARE(value(QStringLiteral("SELECT Tax2 FROM SysInfo")).toDouble(), 0.0);

    // No row: nothing found, nothing changed in *texts.
    QVERIFY(run(QStringLiteral("DELETE FROM SysInfo")));
    QHash<QString, QString> none;
    // The read succeeds without a row, so its return value speaks for the statement and found for
    // the row.
    QVERIFY(SysInfoStore::read(false, &none, &found, &failed));
    QVERIFY(!found);
    QVERIFY(none.isEmpty());
    QVERIFY(run(QStringLiteral("DROP TABLE SysInfo")));
    QSqlQuery failedRead;
    QVERIFY(!SysInfoStore::read(false, &none, &found, &failedRead));
    QVERIFY(failedWithError(failedRead));
}

void TestSetupStores::operatorRights()
{
    START();
    OperatorStore::Operator vet;
    vet.name = QStringLiteral("Vet");
    vet.initials = QStringLiteral("VT");
    vet.code = QStringLiteral("secret-1");
    vet.diary = true;
    vet.commission = 5;
    // Creates the operator and the listed rights in one call; each right is a pair of two words,
    // here Reception and Invoice.
    QVERIFY(OperatorStore::create(vet, {{QStringLiteral("Reception"), QStringLiteral("Invoice")}}).committed());
    // The name differs from the first only in case, which is allowed. The initials need a real
    // difference, because they are compared without regard to case, as twoOperatorsAtOnce() shows.
    OperatorStore::Operator other = vet;
    other.name = QStringLiteral("VET");
    other.initials = QStringLiteral("V2");
    other.code = QStringLiteral("secret-2");
    other.diary = false;
    QVERIFY(OperatorStore::create(other, {}).committed());

    QStringList names;
    QSqlQuery failed;
    QVERIFY(OperatorStore::names(&names, &failed));
    // Looks for the two names instead of comparing the whole list, so other operators in the
    // schema would not matter.
    QVERIFY(names.contains(QStringLiteral("Vet")));
    QVERIFY(names.contains(QStringLiteral("VET")));

    // The details of the name matched exactly; the code itself is never read back.
    OperatorStore::Details details;
    bool found = false;
    QVERIFY(OperatorStore::details(QStringLiteral("VET"), &details, &found, &failed));
    QVERIFY(found);
    QCOMPARE(details.initials, QStringLiteral("V2"));
    QVERIFY(!details.diary);
    // What comes back is neither the code that was typed nor empty: the table keeps another form
    // of it, and the page can at most see that a code is set.
    QVERIFY(details.storedCode != other.code);
    QVERIFY(!details.storedCode.isEmpty());
    // "vet" is neither "Vet" nor "VET", so nothing is found; the call still succeeds.
    QVERIFY(OperatorStore::details(QStringLiteral("vet"), &details, &found, &failed));
    QVERIFY(!found);

    bool ok = false;
    QVERIFY(OperatorStore::hasRight(QStringLiteral("Vet"), QStringLiteral("Reception"), QStringLiteral("Invoice"), &ok,
                                    &failed));
    QVERIFY(ok);
    // False with ok true is a plain no: the right given to "Vet" does not count for "VET". With ok
    // false the answer would say nothing about the right.
    QVERIFY(!OperatorStore::hasRight(QStringLiteral("VET"), QStringLiteral("Reception"), QStringLiteral("Invoice"), &ok,
                                     &failed));
    QVERIFY(ok);
    QVERIFY(OperatorStore::grant(QStringLiteral("VET"), QStringLiteral("Admin"), QStringLiteral("Users"), &failed));
    QVERIFY(
        OperatorStore::grant(QStringLiteral("VET"), QStringLiteral("Reception"), QStringLiteral("Invoice"), &failed));
    // A right for no operator is refused, nothing stored.
    const int before = count(QStringLiteral("Permissions"));
    // A right stored without a name would belong to nobody and appear in no operator's list.
    QVERIFY(!OperatorStore::grant(QString(), QStringLiteral("Admin"), QStringLiteral("Users"), &failed));
    QCOMPARE(count(QStringLiteral("Permissions")), before);

    QList<QPair<QString, QString>> rights;
    QVERIFY(OperatorStore::rights(QStringLiteral("VET"), &rights, &failed));
    // Compared as a list, so the order counts as well: by the first word of the pair, Admin before
    // Reception.
    QCOMPARE(rights,
             (QList<QPair<QString, QString>>{{QStringLiteral("Admin"), QStringLiteral("Users")},
                                             {QStringLiteral("Reception"), QStringLiteral("Invoice")}}));
    // Taking a right from "VET" leaves "Vet"'s.
    QVERIFY(
        OperatorStore::revoke(QStringLiteral("VET"), QStringLiteral("Reception"), QStringLiteral("Invoice"), &failed));
    QVERIFY(!OperatorStore::hasRight(QStringLiteral("VET"), QStringLiteral("Reception"), QStringLiteral("Invoice"), &ok,
                                     &failed));
    QVERIFY(OperatorStore::hasRight(QStringLiteral("Vet"), QStringLiteral("Reception"), QStringLiteral("Invoice"), &ok,
                                    &failed));

    QVERIFY(run(QStringLiteral("DROP TABLE Permissions")));
    QSqlQuery failedRead;
    QVERIFY(!OperatorStore::hasRight(QStringLiteral("Vet"), QStringLiteral("Reception"), QStringLiteral("Invoice"), &ok,
                                     &failedRead));
    // A failed read gives no right and says so through ok, so the caller can show the error
    // instead of a refusal.
    QVERIFY(!ok);
    QVERIFY(failedWithError(failedRead));
    QSqlQuery failedGrant;
    QVERIFY(
        !OperatorStore::grant(QStringLiteral("Vet"), QStringLiteral("Admin"), QStringLiteral("Users"), &failedGrant));
    QVERIFY(failedWithError(failedGrant));
}

// Two administrators add an operator with the same initials at the same moment: the second
// station's write starts while the first has made its check and is about to store. One operator
// gets the initials; the other write is refused with the message the page shows.
void TestSetupStores::twoOperatorsAtOnce()
{
    START();
    // The administrator, who alone runs the operators page.
    QVERIFY(run(QStringLiteral(
                    "INSERT INTO Operators (Operator,Initials,Diary,Commission,id) VALUES ('admin','ADM','N',0,?)"),
                {CodeHash::hash(QStringLiteral("admin-code"))}));
    OperatorStore::Operator first;
    first.name = QStringLiteral("Anna Pretorius");
    first.initials = QStringLiteral("AP");
    first.code = QStringLiteral("anna-code");
    OperatorStore::Operator second = first;
    second.name = QStringLiteral("Adam Pillay");
    // Small letters on purpose: "ap" has to collide with "AP".
    second.initials = QStringLiteral("ap");
    second.code = QStringLiteral("adam-code");

    // Written by the station's thread and read here only after wait(), so the two threads do not
    // touch it at the same time.
    TxResult theirs;
    // Also serves as the mark that the race has been started: while it is empty, the hook has not
    // fired yet.
    std::unique_ptr<RacingStation> station;
    QThread* const own = QThread::currentThread();
    Db::setStatementHook([&](const QString& sql) {
        // Three conditions: the race starts once; the station's own statements, which come through
        // the same hook on its thread, start no further station; and the moment is the first
        // station's insert, after its check of the initials.
        if (station || QThread::currentThread() != own || !sql.startsWith(QLatin1String("INSERT INTO Operators")))
            return;
        // The second create() gets a connection of its own. On the shared one it would be part of
        // the first station's transaction, and there would be no race.
        station = std::make_unique<RacingStation>(m_db->connectionSettings(), [&](QSqlDatabase db) {
            theirs = OperatorStore::create(second, {}, db);
        });
        station->start();
        // Waits until the other write is blocked or finished, not just finished: it may be waiting
        // for a lock that this transaction gives up only after the hook returns, and waiting for
        // its end would then hang both.
        QVERIFY(station->waitUntilWaitingOrDone());
    });
    const TxResult mine = OperatorStore::create(first, {});
    // Taken off before the locals that it captures by reference go out of scope.
    Db::setStatementHook(nullptr);
    // Proves that the hook fired; without a race the checks below would mean nothing. The thread
    // has to end before its result is read.
    QVERIFY(station);
    station->wait();
    QVERIFY2(mine.committed(), qPrintable(mine.error.text() + mine.message));
    QVERIFY(!theirs.committed());
    QCOMPARE(theirs.caption, QStringLiteral("New User"));
    // The refusal repeats the initials as the second administrator typed them and names the
    // operator who now holds them, so the second station saw the committed row of the first.
    QCOMPARE(theirs.message, OperatorStore::initialsInUseText(QStringLiteral("ap"), QStringLiteral("Anna Pretorius")));
    // Counted in capitals, so that "ap" and "AP" together may make only one row.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Operators WHERE UPPER(Initials)='AP'")).toInt(), 1);
}

void TestSetupStores::priceListReads()
{
    START();
    // Stored as inactive and first, so the list order expected below differs from the order of
    // storing.
    QVERIFY(
        item(QStringLiteral("Vaccination"), QStringLiteral("V2"), QStringLiteral("Rabies"), 30, QStringLiteral("N")));
    QVERIFY(item(QStringLiteral("Vaccination"), QStringLiteral("V1"), QStringLiteral("Parvo"), 20));
    QVERIFY(item(QStringLiteral("Vaccination"), QStringLiteral("V3"), QStringLiteral("Distemper"), 25));
    // The reminder days are set on one item only, to be found again in the last column of its row.
    QVERIFY(run(QStringLiteral("UPDATE Vaccination SET DaysToReminder=365 WHERE Code='V1'")));
    QVERIFY(run(QStringLiteral("INSERT INTO Supply (Company,Contact,Email,Tel,Fax,Cell,PostalAddr,PhysicalAddr,Lab) "
                               "VALUES ('ACME','','','','','','','','N')")));

    QStringList suppliers;
    QSqlQuery failed;
    QVERIFY(PriceListStore::suppliers(&suppliers, &failed));
    QCOMPARE(suppliers, QStringList{QStringLiteral("ACME")});

    // Active items first, by description.
    QList<QVariantList> rows;
    QVERIFY(PriceListStore::listRows(QStringLiteral("Vaccination"), &rows, &failed));
    QCOMPARE(rows.size(), 3);
    // Column 1 is the description. The active Distemper and Parvo come before Rabies, which is
    // inactive.
    QCOMPARE(rows.at(0).at(1).toString(), QStringLiteral("Distemper"));
    QCOMPARE(rows.at(1).at(1).toString(), QStringLiteral("Parvo"));
    QCOMPARE(rows.at(2).at(1).toString(), QStringLiteral("Rabies"));
    // The page reads its columns by position, so their number and order are fixed: 11 for a list
    // row, 19 for the full row of a vaccination.
    QCOMPARE(rows.at(0).size(), 11);

    QVariantList row;
    bool found = false;
    QVERIFY(PriceListStore::itemRow(QStringLiteral("Vaccination"), QStringLiteral("V1"), &row, &found, &failed));
    QVERIFY(found);
    QCOMPARE(row.size(), 19);
    // Position 4 is the price. Position 18, the last, holds the reminder days, the extra column of
    // this category.
    QCOMPARE(row.at(4).toDouble(), 20.0);
    QCOMPARE(row.at(18).toInt(), 365);
    // Emptied first, so that the check below shows that a code which is not found puts nothing
    // into the row.
    row.clear();
    QVERIFY(PriceListStore::itemRow(QStringLiteral("Vaccination"), QStringLiteral("none"), &row, &found, &failed));
    QVERIFY(!found);
    QVERIFY(row.isEmpty());

    // Blanks and line breaks at the ends are cut; the read below gives "yearly".
    QVERIFY(PriceListStore::storeRemarks(QStringLiteral("Vaccination"), QStringLiteral("V1"),
                                         QStringLiteral(" yearly \n"), &failed));
    QString remarks;
    QVERIFY(PriceListStore::remarks(QStringLiteral("Vaccination"), QStringLiteral("V1"), &remarks, &failed));
    QCOMPARE(remarks, QStringLiteral("yearly"));

    // A word that is no category table reaches no statement.
    const QString bad = QStringLiteral("Vaccination SET Remarks='x' --");
    // Put into an update unchecked, this word would set the remarks of every vaccination to x,
    // because the rest of the statement would become a comment. All four calls that take a
    // category have to refuse it.
    QVERIFY(!PriceListStore::listRows(bad, &rows, &failed));
    QVERIFY(!PriceListStore::itemRow(bad, QStringLiteral("V1"), &row, &found, &failed));
    QVERIFY(!PriceListStore::remarks(bad, QStringLiteral("V1"), &remarks, &failed));
    QVERIFY(!PriceListStore::storeRemarks(bad, QStringLiteral("V1"), QStringLiteral("x"), &failed));
    // The remark stored before is still there, so neither the forged category nor the "x" passed
    // with it reached the table.
    QCOMPARE(text(QStringLiteral("SELECT Remarks FROM Vaccination WHERE Code='V1'")), QStringLiteral("yearly"));

    QVERIFY(run(QStringLiteral("DROP TABLE Supply")));
    QSqlQuery failedRead;
    // The list still holds ACME from the first read, so the return value and the query's error are
    // what report the failure.
    QVERIFY(!PriceListStore::suppliers(&suppliers, &failedRead));
    QVERIFY(failedWithError(failedRead));
}

// No widgets: the stores need none.
CLINOVA_ENGINE_TEST_MAIN(TestSetupStores)
#include "tst_setupstores.moc"
