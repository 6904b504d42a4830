// The practice of the reliability tests and the stores their stations make: two clients with a
// pet each, goods and a scheduled medicine whose stock comes from a stock receipt (so that stock
// equals its trace from the start), the operator "admin" with the dispensing rights.
#ifndef STATIONLINES_H
#define STATIONLINES_H

#include <QDate>

#include "clientdocfixture.h"
#include "clock.h"
#include "dialogseam.h"
#include "dispensestore.h"
#include "docprint.h"
#include "schematables.h"
#include "stockreceipt.h"

namespace StationLines {

inline DispenseStore::Request request(int account, int pet)
{
    DispenseStore::Request r;
    r.account = account;
    r.pet = pet;
    r.tax1 = 0.14;
    r.cashier = QStringLiteral("admin");
    r.today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    return r;
}

inline DispenseStore::Line line(const char* category, const char* code, const char* description, double quantity, double price)
{
    DispenseStore::Line l;
    l.vet = QStringLiteral("AB");
    l.quantity = quantity;
    l.description = QString::fromUtf8(description);
    l.price = price;
    l.category = QLatin1String(category);
    l.code = QLatin1String(code);
    l.unit = QStringLiteral("each");
    l.date = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    l.tax1 = QStringLiteral("Y");
    l.tax2 = QStringLiteral("N");
    return l;
}

// Two goods and the scheduled medicine (the register counts it by name).
inline QList<DispenseStore::Line> lines()
{
    return {line("Goods", "G1", "Dog Food 5kg", 1, 22.50), line("Medication", "M5", "Morphine 10mg", 1, 80.00),
        line("Goods", "G3", "Cat Food", 2, 20.00)};
}

inline StockReceipt stockReceipt(const QString& notes, double goods = 5, double medicine = 3)
{
    StockReceipt r;
    r.notes = notes;
    r.supplier = QStringLiteral("Vet Supplies");
    r.invoiceNumber = QStringLiteral("SI-") + notes;
    r.login = QStringLiteral("admin");
    r.invoiceTotal = 100;
    r.date = Clock::today();
    StockReceiptLine g;
    g.category = QStringLiteral("Goods");
    g.code = QStringLiteral("G1");
    g.description = QStringLiteral("Dog Food 5kg");
    g.uom = QStringLiteral("each");
    g.batch = QStringLiteral("B1");
    g.quantity = goods;
    g.cost = 10;
    g.price = 22.50;
    StockReceiptLine m = g;
    m.category = QStringLiteral("Medication");
    m.code = QStringLiteral("M5");
    m.description = QStringLiteral("Morphine 10mg");
    m.quantity = medicine;
    m.price = 80;
    m.schedule = 5;
    r.lines << g << m;
    if (goods > 100) { // the opening receipt: every stock item
        StockReceiptLine cat = g;
        cat.code = QStringLiteral("G3");
        cat.description = QStringLiteral("Cat Food");
        r.lines << cat;
    }
    return r;
}

inline bool owner(int account, const QString& surname)
{
    return ClientDocFixture::run(
        QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,TelHome,"
                       "TelWork,Cell,Notes,VatNo,Language,Discount) VALUES (?,'Mr','A',?,'','','','','','','','','','N','0')"),
        {account, surname});
}

inline bool patient(int pet, int account, const QString& name)
{
    return ClientDocFixture::run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                                                "VALUES (?,?,?,'','','Canine','Male','','A')"),
        {pet, account, name});
}

inline bool item(const char* table, const char* code, const char* description, const char* price, int schedule)
{
    return ClientDocFixture::run(
        QStringLiteral("INSERT INTO %1 (Code,Active,Description,Description_A,Schedule,UnitOfMeasure,UnitOfMeasure_A,"
                       "Price,Quantity,ReOrder,ToQuantity,Tax1,Tax2,Supplier,Remarks) "
                       "VALUES (?,'Y',?,?,?,'each','each',?,'0','0','0','Y','N','Vet Supplies','')")
            .arg(QLatin1String(table)),
        {QLatin1String(code), QString::fromUtf8(description), QString::fromUtf8(description), schedule, QLatin1String(price)});
}

// The practice on the default connection (after ClientDocFixture::start): clients 42 and 43
// with pets 420 and 430, the items, the opening stock receipt, the rights of "admin".
inline bool practice()
{
    Clock::set(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    if (!item("Goods", "G1", "Dog Food 5kg", "22.50", 0) || !item("Goods", "G3", "Cat Food", "10.00", 0)
        || !item("Medication", "M5", "Morphine 10mg", "80.00", 5) || !owner(42, QStringLiteral("Smith"))
        || !owner(43, QStringLiteral("Botha")) || !patient(420, 42, QStringLiteral("Rex")) || !patient(430, 43, QStringLiteral("Bles")))
        return false;
    for (const char* right : {"Goods", "Medication", "Price Overide", "Notes"})
        if (!ClientDocFixture::run(QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES ('admin','Dispense',?)"),
                {QLatin1String(right)}))
            return false;
    if (!ClientDocFixture::run(QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES ('admin','Schedule','5')")))
        return false;
    return StationLines::stockReceipt(QStringLiteral("opening"), 100000, 100000).store().committed();
}

// The practice over a fresh database as the default connection, with the Utility object of a
// station: templates from the source tree, previews on and answered "processed", operator "admin".
inline bool start(TestDb& db)
{
    QString why;
    if (!ClientDocFixture::start(db, &why)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    utils->login = QStringLiteral("admin");
    DialogSeam::setResponder(
        [](DialogSeam::Record& r) -> QVariant { return qobject_cast<DocPrint*>(r.object) ? QVariant(1) : QVariant(); });
    return practice() && utils->initClass(false);
}

// A new invoice of the three lines for the pet, completed as a station completes it.
inline int completedInvoice(int account, int pet)
{
    const DispenseStore::Result stored = DispenseStore::store(request(account, pet), lines());
    if (!stored.committed())
        return -1;
    utils->setDetails(account, pet);
    return utils->processInvoice(stored.number, false) == 1 ? stored.number : -1;
}

// The rows of each of the suite's tables.
inline QHash<QString, int> tableCounts(QSqlDatabase db)
{
    QHash<QString, int> counts;
    for (const QString& t : SchemaTables::names()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + t) && q.next())
            counts.insert(t, q.value(0).toInt());
    }
    return counts;
}

// Deletes every row of the suite's tables (a target for a restore).
inline bool empty(QSqlDatabase db)
{
    for (const QString& t : SchemaTables::names()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DELETE FROM ") + t))
            return false;
    }
    return true;
}

} // namespace StationLines

#endif
