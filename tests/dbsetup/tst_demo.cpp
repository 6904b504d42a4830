// The demonstration practice of "dbsetup --install --demo" (the run command's database): installed
// through the installer on SQLite with its settings, and its rows made by the schema's create on
// every dialect. A new user must be able to try the whole day in it: "admin" holds every right,
// every item has a schedule, a stock level and a quantity to order up to, vaccines have numeric
// codes and the days to their next dose, vets keep a diary with a clinic's hours, stock has a
// supplier, and every document is previewed and printed on pages.
#include "testsupport.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

#include "codehash.h"
#include "dayplan.h"
#include "dbinstaller.h"
#include "dbschema.h"
#include "demopractice.h"
#include "dialogseam.h"
#include "installeddb.h"
#include "invariants.h"
#include "permissionvocabulary.h"
#include "settingsfile.h"

namespace {
const QStringList itemTables{"Consult", "Diagnosis", "Goods", "Hospital", "Injection", "Lab", "Medication", "Proc",
                             "Vaccination"};
const QStringList stockTables{"Goods", "Hospital", "Lab", "Medication", "Injection", "Vaccination"};

QStringList column(QSqlDatabase db, const QString& sql)
{
    QStringList values;
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// The rows every new user relies on, whichever engine holds them.
void checkRows(QSqlDatabase db)
{
    // admin: every right of every class, in the vocabulary's order (the practice names VAT).
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Class, Description FROM Permissions WHERE Operator='admin' ORDER BY keynum")));
    QList<QPair<QString, QString>> rights;
    while (q.next())
        rights.append({q.value(0).toString(), q.value(1).toString()});
    QCOMPARE(rights, PermissionVocabulary::fullGrant(true));
    QCOMPARE(column(db, QStringLiteral("SELECT Description FROM Permissions WHERE Operator='admin' AND Class='Utility'")).size(),
             38);

    // The price list: every dispensing category has items, each with a schedule the operators'
    // schedule rights admit, a price, a quantity to order up to and a re-order level (so the
    // cash-up counts its sales); stock items are in stock and come from a supplier.
    const QStringList suppliers = column(db, QStringLiteral("SELECT Company FROM Supply"));
    QVERIFY(suppliers.contains(DemoPractice::wholesaler()));
    QVERIFY(suppliers.contains(DemoPractice::laboratory()));
    QCOMPARE(column(db, QStringLiteral("SELECT Lab FROM Supply WHERE Company='Zelmarton Veterinary Laboratory'")),
             QStringList{"Y"});
    for (const QString& table : itemTables) {
        QVERIFY2(q.exec(QStringLiteral("SELECT Code, Schedule, Price, ToQuantity, ReOrder, Quantity, Supplier, Active "
                                       "FROM %1").arg(table)),
                 qPrintable(q.lastError().text()));
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QString what = table + QLatin1Char(' ') + q.value(0).toString();
            QVERIFY2(!q.value(1).isNull() && q.value(1).toInt() >= 0 && q.value(1).toInt() <= 7, qPrintable(what));
            QVERIFY2(!q.value(2).isNull(), qPrintable(what));
            QVERIFY2(q.value(3).toDouble() > 0, qPrintable(what + QStringLiteral(": ToQuantity")));
            QVERIFY2(q.value(4).toDouble() >= 0, qPrintable(what + QStringLiteral(": ReOrder")));
            QCOMPARE(q.value(7).toString(), QStringLiteral("Y"));
            if (stockTables.contains(table)) {
                QVERIFY2(q.value(5).toDouble() > 0, qPrintable(what + QStringLiteral(": Quantity")));
                QVERIFY2(q.value(3).toDouble() > q.value(4).toDouble(), qPrintable(what));
                QVERIFY2(suppliers.contains(q.value(6).toString()), qPrintable(what + QStringLiteral(": Supplier")));
            }
        }
        QVERIFY2(rows >= 2, qPrintable(table));
    }
    // One item is due for ordering from the wholesaler.
    QCOMPARE(column(db, QStringLiteral("SELECT Code FROM Goods WHERE Quantity+OnOrder <= ReOrder AND ToQuantity > 0")),
             QStringList{"G002"});
    // Vaccines: numeric codes (the vaccination page stores a code as a number) and the days to
    // their next dose.
    QVERIFY(q.exec(QStringLiteral("SELECT Code, DaysToReminder FROM Vaccination")));
    while (q.next()) {
        bool number = false;
        QVERIFY2(q.value(0).toString().toInt(&number) > 0 && number, qPrintable(q.value(0).toString()));
        QVERIFY2(q.value(1).toInt() >= 21, qPrintable(q.value(0).toString()));
    }
    QCOMPARE(column(db, QStringLiteral("SELECT DaysToReminder FROM Vaccination WHERE Description='Rabies vaccination'")),
             QStringList{"365"});

    // The vets keep the diary; nobody knows their codes, and they hold every right too.
    QCOMPARE(column(db, QStringLiteral("SELECT Initials FROM Operators WHERE Diary='Y' ORDER BY Initials")),
             (QStringList{"AP", "SD"}));
    QCOMPARE(column(db, QStringLiteral("SELECT Initials FROM Operators WHERE Operator='admin'")), QStringList{"ADM"});
    const QStringList ids = column(db, QStringLiteral("SELECT id FROM Operators"));
    QCOMPARE(ids.size(), 3);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    for (const QString& id : ids) {
        QVERIFY(CodeHash::isHash(id));
        for (const char* guess : {"AP", "SD", "admin", "0000", "1234"})
            QVERIFY(!CodeHash::verify(QLatin1String(guess), id));
    }
    for (const char* vet : {"Anna Pretorius", "Sipho Dlamini"})
        QCOMPARE(column(db, QStringLiteral("SELECT keynum FROM Permissions WHERE Operator='%1'").arg(QLatin1String(vet))).size(),
                 rights.size());
    // The breeds list holds every breed of the demonstration's patients.
    const QStringList breeds = column(db, QStringLiteral("SELECT Description FROM breeds"));
    QVERIFY(breeds.size() >= 10);
    for (const QString& breed : column(db, QStringLiteral("SELECT Breed FROM Patient WHERE Name<>'Merchandise'")))
        QVERIFY2(breeds.contains(breed), qPrintable(breed));
    // The day's bookings, within the diary's hours, and Bella's vaccination due in a week.
    const QStringList booked = column(db, QStringLiteral("SELECT Vet FROM Diary ORDER BY Entry"));
    QCOMPARE(booked, (QStringList{"AP", "SD", "AP"}));
    QCOMPARE(column(db, QStringLiteral("SELECT Code FROM VacHistory")), QStringList{"102"});
}
} // namespace

class TestDemo : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        DialogSeam::reset();
        std::unique_ptr<QSettings> s(TestSupport::freshSettings());
    }

    // The run command's install: the installer on a new SQLite file writes the demonstration
    // rows and, with the connection settings, the demonstration's settings.
    void installer()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("demo.sqlite"));
        std::unique_ptr<QSettings> store(SettingsFile::open());
        // A station that printed on slips before: the demonstration previews on pages.
        store->setValue(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("slip40"));
        store->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("OFF"));
        store->sync();
        DbInstaller::Options o;
        o.driver = QStringLiteral("QSQLITE");
        o.database = file;
        o.operatorCode = QStringLiteral("246810");
        o.demo = true;
        {
            DbInstaller installer(store.get());
            QCOMPARE(int(installer.install(o)), int(DbInstaller::Installed));
            QCOMPARE(installer.failures(), 0);
            QCOMPARE(DialogSeam::history().size(), 0);
        }
        QSqlDatabase::database().close();

        // What every station reads (a settings object of its own, as a station has).
        std::unique_ptr<QSettings> station(SettingsFile::open());
        QCOMPARE(station->value(QStringLiteral("/Global/DBName")).toString(), file);
        for (const char* group : {"InvoicePrinter", "ReceiptPrinter", "MailPrinter"})
            QCOMPARE(station->value(QStringLiteral("/%1/Mode").arg(QLatin1String(group))).toString(), QStringLiteral("page"));
        for (const char* group : {"InvoicePrinter", "ReceiptPrinter"})
            QCOMPARE(station->value(QStringLiteral("/%1/Preview").arg(QLatin1String(group))).toString(), QStringLiteral("ON"));
        for (const char* vet : {"Global", "AP", "SD"}) {
            const DayPlan plan = DayPlan::read(station.get(), QLatin1String(vet));
            QCOMPARE(plan.start, QTime(8, 0));
            QCOMPARE(plan.stop, QTime(13, 0));
            QCOMPARE(plan.resume, QTime(14, 0));
            QCOMPARE(plan.end, QTime(17, 30));
            QCOMPARE(plan.period, 15);
            QCOMPARE(plan.slotTimes().size(), 38);
            QVERIFY(plan.inBreak(QTime(13, 30)) && !plan.inBreak(QTime(12, 45)) && !plan.inBreak(QTime(14, 0)));
        }

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            checkRows(db);
            QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM Owner")), QStringList{"4"});
            QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM Patient WHERE Name<>'Merchandise'")), QStringList{"4"});
            // The administrator logs on with the installer's code.
            const QStringList admin = column(db, QStringLiteral("SELECT id FROM Operators WHERE Operator='admin'"));
            QCOMPARE(admin.size(), 1);
            QVERIFY(CodeHash::verify(QStringLiteral("246810"), admin.first()));
            // The bookings fall on slots of the day's plan.
            for (const QString& entry : column(db, QStringLiteral("SELECT Entry FROM Diary"))) {
                const QTime time = QDateTime::fromString(entry.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss")).time();
                QVERIFY2(DayPlan::read(station.get(), QStringLiteral("AP")).slotTimes().contains(time), qPrintable(entry));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    }

    // A database without the demonstration gets none of its rows or settings.
    void withoutDemo()
    {
        QTemporaryDir dir;
        std::unique_ptr<QSettings> store(SettingsFile::open());
        DbInstaller::Options o;
        o.driver = QStringLiteral("QSQLITE");
        o.database = dir.filePath(QStringLiteral("plain.sqlite"));
        o.operatorCode = QStringLiteral("246810");
        {
            DbInstaller installer(store.get());
            QCOMPARE(int(installer.install(o)), int(DbInstaller::Installed));
        }
        QSqlDatabase db = QSqlDatabase::database();
        QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM Permissions")), QStringList{"0"});
        QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM Supply")), QStringList{"0"});
        db.close();
        std::unique_ptr<QSettings> station(SettingsFile::open());
        QVERIFY(!station->contains(QStringLiteral("/InvoicePrinter/Preview")));
        QVERIFY(!station->contains(QStringLiteral("/Global/AppointmentStart")));
    }

    // A fresh demonstration practice, installed by the installer itself on each engine, keeps
    // every invariant of the books: its stock came in through stock receipts, so each item's
    // stock and the scheduled-drug register agree with the receipts.
    void demoKeepsTheInvariants_data() { addDialectRows(); }
    void demoKeepsTheInvariants()
    {
        QFETCH(int, dialect);
        InstalledDb installed;
        QString why;
        const TestDb::Result r = installed.install(TestDb::Dialect(dialect), &why, true);
        if (r == TestDb::Missing) {
            if (TestSupport::inCI())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        QVERIFY2(r == TestDb::Ok, qPrintable(why));
        QSqlDatabase db = installed.database();
        const QStringList violations = Invariants::check(db);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        // The stock as the price list promises it, received from its suppliers.
        QCOMPARE(column(db, QStringLiteral("SELECT Quantity FROM Goods WHERE Code='G002'")).value(0).toDouble(), 4.0);
        QCOMPARE(column(db, QStringLiteral("SELECT Quantity FROM Medication WHERE Code='M001'")).value(0).toDouble(),
                 500.0);
        QCOMPARE(column(db, QStringLiteral("SELECT Supplier FROM StockTrace ORDER BY MyNumber")),
                 (QStringList{DemoPractice::wholesaler(), DemoPractice::laboratory()}));
        QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM StockTraceItem")), QStringList{"16"});
        QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM Goods WHERE OnOrder<>0")), QStringList{"0"});
    }

    // The same rows on every engine (the schema's create runs them in one transaction).
    void everyEngine_data() { addDialectRows(); }
    void everyEngine()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QSqlDatabase target = db.database();
        QString why;
        QVERIFY2(DbSchema::create(target, db.driver(), &why, CodeHash::hash(QStringLiteral("246810")), true),
                 qPrintable(why));
        checkRows(target);
        // Müller keeps its umlaut and O'Neill its apostrophe.
        QCOMPARE(column(target, QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber>1 ORDER BY AccountNumber")),
                 (QStringList{"Botha", "O'Neill", QString::fromUtf8("Müller")}));
    }
};

CLINOVA_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
