// The accounts tests' rows helpers (QtSql only, for the engine tests too): clients, patients,
// the ledger, invoices and vaccinations written as a clinic's stations write them, values read
// back as text; and the engine tests' practice: fresh settings, the database as the default
// connection with the suite's schema, the practice's lines, the clock on the given day, no
// Utility object.
#ifndef ACCOUNTROWS_H
#define ACCOUNTROWS_H

#include <QDate>
#include <QSettings>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "clock.h"
#include "enginesupport.h"
#include "settingsfile.h"
#include "sqlrows.h"
#include "storedtext.h"

namespace Accounts {
using SqlRows::count;
using SqlRows::run;
using SqlRows::value;

// Only account has no default, so a plain "Client c;" leaves it unset until assigned, while
// Client{7} fills the rest from here. A null email means "make one up from the account number"; an
// empty one is kept as it is.
struct Client {
    int account;
    QString surname = QStringLiteral("Smith");
    QString statement = QStringLiteral("E");
    QString handOver = QStringLiteral("N");
    QString interest = QStringLiteral("Y");
    QString popia = QStringLiteral("Y");
    QString cell = QStringLiteral("082 555 1234");
    QString email;
    QString title = QStringLiteral("Mrs");
    QString initials = QStringLiteral("A");
};

inline bool owner(const Client& c)
{
    // The bound values follow the column list by position, 18 of each, so a new column needs its
    // mark and its value at the same place. The isNull() test lets a test pass an empty, non-null
    // text to write an owner with no e-mail.
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,TelHome,"
                              "TelWork,Cell,Notes,VatNo,Language,Statement,HandOver,Interest,Popia) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {c.account, c.title, c.initials, c.surname, QStringLiteral("PO Box 5"), QStringLiteral("1 Main Road"),
                c.email.isNull() ? QStringLiteral("client%1@example.com").arg(c.account) : c.email, QStringLiteral(""),
                QStringLiteral("021 111 0000"), QStringLiteral("021 222 0000"), c.cell, QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("N"), c.statement, c.handOver, c.interest, c.popia});
}

inline bool owner(int account, const QString& surname = QStringLiteral("Smith"))
{
    Client c;
    c.account = account;
    c.surname = surname;
    return owner(c);
}

// The status is a QVariant, not a text, so that null() can write SQL NULL.
inline bool patient(int pet, int account, const QString& name, const QVariant& status = QStringLiteral("A"))
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                              "VALUES (?,?,?,?,?,?,?,?,?)"),
               {pet, account, name, QStringLiteral(""), QStringLiteral("Labrador"), QStringLiteral("Canine"),
                QStringLiteral("Male"), QStringLiteral("Yellow"), status});
}

// Amounts are bound as text, so no double rounds them on the way in. The sign is the caller's to
// give: a receipt of 150 is written as "-150.00".
inline bool journal(int account, const QString& code, const QString& date, const QString& amount, int number,
                    const QString& rounding = QStringLiteral("0.00"), int crossRef = 0)
{
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber,CrossRef) "
                              "VALUES (?,?,?,?,?,?,?)"),
               {account, code, date, amount, rounding, number, crossRef});
}

// Writes the heading row alone. Its lines come from item() with the same invoice number, and its
// ledger row from journal() with code "I" and that number.
inline bool invoice(int number, int account, int pet, const QString& date)
{
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                              "VALUES (?,?,?,'C',?,'0.1400','0.0000','Sue')"),
               {number, account, pet, date});
}

inline bool item(int myNumber, int invoiceNumber, const QString& category, const QString& description, const QString& quantity,
                 const QString& price, const QString& date = QStringLiteral("2024-03-01"),
                 const QString& discount = QStringLiteral("0"), const QString& descriptionAlt = QStringLiteral(""))
{
    // The parameters are in a different order from the columns: date is bound third, before
    // quantity and category. Nearly all are texts, so a swapped pair would compile and store wrong
    // rows.
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                              "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                              "VALUES (?,?,0,?,'jvw',?,?,'C1','each','stuk',?,?,?,?,'N','N','','')"),
               {myNumber, invoiceNumber, date, quantity, category, price, discount, description, descriptionAlt});
}

// The dates are QVariants so that null() can stand for a date not set. lastSent comes before
// status and info here but is bound last, as in the column list.
inline bool vaccination(int id, int pet, const QVariant& done, const QVariant& due, int noSent, const QVariant& lastSent,
                        const QVariant& status = QStringLiteral("U"), const QVariant& info = QStringLiteral("O"))
{
    return run(QStringLiteral("INSERT INTO VacHistory (id,PetNumber,Code,DateDone,DateDue,NoSent,Status,Info,LastSent) "
                              "VALUES (?,?,'RAB',?,?,?,?,?,?)"),
               {id, pet, done, due, noSent, status, info, lastSent});
}

// SQL NULL for the rows helpers.
inline QVariant null() { return QVariant(); }

inline QString text(const QVariant& v)
{
    return Db::storedText(v).trimmed();
}
// NULL and unreadable text both give "0.00", so a test that must tell NULL from zero has to look
// at the value itself. "12.5" reads as "12.50".
inline QString money(const QVariant& v)
{
    return QString::number(v.toDouble(), 'f', 2);
}
// Drivers may return a date as a QDate or as text. Either way ten characters come back:
// "2024-03-01 00:00:00" gives "2024-03-01".
inline QString day(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) : text(v).left(10);
}

// A refusing trigger on a table for an event ("INSERT", "DELETE"), per dialect.
inline QStringList refuse(TestDb::Dialect dialect, const QString& event, const QString& table)
{
    // The name holds the table but not the event, so one table can carry one of these triggers at
    // a time: INSERT and DELETE on Journal would both be refuse_journal.
    const QString name = QStringLiteral("refuse_") + table.toLower();
    // ABORT undoes the refused statement but leaves an open transaction open, so the code under
    // test must still roll back.
    if (dialect == TestDb::SQLite)
        return {QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                    .arg(name, event, table)};
    if (dialect == TestDb::MySQL)
        return {QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW SIGNAL SQLSTATE '45000' "
                               "SET MESSAGE_TEXT = 'refused by test'")
                    .arg(name, event, table)};
    // PostgreSQL triggers call a function, so this dialect needs two statements, and the function
    // must exist before the trigger names it.
    return {QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused by test'; END $$ "
                           "LANGUAGE plpgsql")
                .arg(name),
            QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table)};
}

// Stops at the first failure and leaves the earlier statements in force. An empty list succeeds.
inline bool runAll(const QStringList& statements)
{
    for (const QString& sql : statements)
        if (!run(sql))
            return false;
    return true;
}

// The engine tests' practice (see the head of this file); finishEngine() undoes it.
inline QSettings*& engineSettings()
{
    // One pointer for the whole program, returned by reference so that startEngine() can set it
    // and finishEngine() can clear it.
    static QSettings* store = nullptr;
    return store;
}

// The order matters: the store exists before the database is registered in it, and the schema
// before SysInfo is updated. A failure leaves the earlier steps in place, so finishEngine() is due
// then too. why must not be null.
inline bool startEngine(TestDb& db, const QDate& today, QString* why)
{
    engineSettings() = TestSupport::freshSettings();
    QSettings* store = engineSettings();
    if (!db.makeDefault(store)) {
        *why = QStringLiteral("no default connection");
        return false;
    }
    if (!db.applySchema(why))
        return false;
    store->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    // Writes the settings out now instead of waiting for the event loop.
    store->sync();
    SettingsFile::setShared(store);
    Clock::set(QDateTime(today, QTime(9, 30)));
    // There is no WHERE: the row must already come with the schema, as an UPDATE that matches
    // nothing still succeeds.
    return run(QStringLiteral("UPDATE SysInfo SET ALINE1=?, ALINE2=?, StatementFooter1=?, StatementFooter2=?, "
                              "StatementFooter3=?, HandOverFooter=?"),
               {QStringLiteral("Riverside Vets"), QStringLiteral("12 River Road"), QStringLiteral("Pay within 30 days"),
                QStringLiteral("Bank: First Bank"), QStringLiteral("Thank you"),
                QStringLiteral("Handed over to Collectors & Co")},
               why);
}

inline void finishEngine()
{
    // The shared pointer is dropped before the store is deleted, or it would dangle. A store that
    // a test shared in its place is left alone. After a failed start or a second call the pointer
    // may be null, which delete accepts.
    if (SettingsFile::shared() == engineSettings())
        SettingsFile::setShared(nullptr);
    delete engineSettings();
    engineSettings() = nullptr;
    Clock::reset();
}
} // namespace Accounts

// A macro because QFAIL returns from the function it stands in, which must be the test itself:
// inside a helper only the helper would end.
#define ACCOUNTS_ENGINE_START(db, dialect, today)                                            \
    do {                                                                                      \
        TESTDB_OPEN(db, dialect);                                                             \
        QString startWhy_;                                                                    \
        if (!Accounts::startEngine(db, today, &startWhy_))                                    \
            QFAIL(qPrintable(startWhy_));                                                     \
    } while (0)

#endif
