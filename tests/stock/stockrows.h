// The stock tests' rows helpers (QtSql only, for the engine tests too): price-list items,
// suppliers, rights, receipts and sales put into the tables as the stations write them.
#ifndef STOCKROWS_H
#define STOCKROWS_H

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "enginesupport.h"
#include "sqlrows.h"
#include "storedtext.h"

namespace StockFixture {
using SqlRows::count;
using SqlRows::run;
using SqlRows::value;

// A price-list row of a category table.
struct Item {
    // Goes into the SQL text as a table name, so it must name a table that has the columns
    // addItem() fills.
    QString table = QStringLiteral("Goods");
    QString code;
    QString description;
    double quantity = 0;
    double onOrder = 0;
    double cost = 0;
    double price = 0;
    double markup = 1;
    int schedule = 0;
    QString active = QStringLiteral("Y");
    QString supplier;
    // item() leaves this and toQuantity at 0, so a test about reordering sets them itself, as the
    // Bandage row does with quantity 1, reOrder 5 and toQuantity 12.
    double reOrder = 0;
    double toQuantity = 0;
    QString uom = QStringLiteral("each");
};

// Cost comes before price: the arguments 42, 0, 1, 2 mean quantity 42, none on order, cost 1 and
// price 2. Schedule, supplier, unit, active flag and reorder levels keep their defaults until the
// caller changes the returned copy, before addItem() writes it.
inline Item item(const QString& table, const QString& code, const QString& description, double quantity, double onOrder,
                 double cost, double price, double markup = 1)
{
    Item i;
    i.table = table;
    i.code = code;
    i.description = description;
    i.quantity = quantity;
    i.onOrder = onOrder;
    i.cost = cost;
    i.price = price;
    i.markup = markup;
    return i;
}

// Numbers are bound as fixed-point text so that each dialect receives the same digits: cost with
// three decimals, markup with six, the others with two. A cost of 2.5 goes in as 2.500 and a price
// of 4.25 as 4.25.
inline bool addItem(const Item& i)
{
    // A table name cannot be a bound value, so it is put in through arg(); the thirteen values
    // follow the order of the columns.
    return run(QStringLiteral("INSERT INTO %1 (Code, Active, Description, Schedule, UnitOfMeasure, Price, MarkUp, Cost, "
                              "Quantity, ReOrder, OnOrder, ToQuantity, Supplier, Description_A, UnitOfMeasure_A, Remarks) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,'','','')")
                   .arg(i.table),
               {i.code, i.active, i.description, i.schedule, i.uom, QString::number(i.price, 'f', 2),
                QString::number(i.markup, 'f', 6), QString::number(i.cost, 'f', 3), QString::number(i.quantity, 'f', 2),
                QString::number(i.reOrder, 'f', 2), QString::number(i.onOrder, 'f', 2), QString::number(i.toQuantity, 'f', 2),
                Db::notNull(i.supplier)});
}

// The telephone numbers, email and physical address are the same for each supplier. The postal
// address may hold line breaks, even a blank line.
inline bool addSupplier(const QString& company, const QString& postal = QString(), const QString& contact = QString())
{
    return run(QStringLiteral("INSERT INTO Supply (Company, Contact, Tel, Fax, Cell, Email, PostalAddr, PhysicalAddr) "
                              "VALUES (?, ?, '021 555 0100', '021 555 0101', '082 555 0102', 'orders@supply.example', ?, '1 Depot Road')"),
               {company, Db::notNull(contact), Db::notNull(postal)});
}

inline bool grant(const QString& login, const QString& rightClass, const QString& right)
{
    return run(QStringLiteral("INSERT INTO Permissions (Operator, Class, Description) VALUES (?, ?, ?)"), {login, rightClass, right});
}

// A number column as two-decimal text, the same on every dialect.
inline QString figure(const QString& sql, const QVariantList& values = QVariantList())
{
    // An invalid result gives "(none)", which keeps a failed lookup apart from a real zero, shown
    // as "0.00".
    const QVariant v = value(sql, values);
    return v.isValid() ? QString::number(v.toDouble(), 'f', 2) : QStringLiteral("(none)");
}

// Quantity and on-order figure in one string, so a test compares both at once: quantity 42 with
// nothing on order reads "42.00/0.00".
inline QString stockOf(const QString& table, const QString& code)
{
    return figure(QStringLiteral("SELECT Quantity FROM %1 WHERE Code=?").arg(table), {code}) + QLatin1Char('/')
        + figure(QStringLiteral("SELECT OnOrder FROM %1 WHERE Code=?").arg(table), {code});
}

// A stored receipt row and its lines, written directly.
inline bool addTrace(int number, const QString& date, bool adjustment, const QString& sp = QStringLiteral("sue"),
                     const QString& supplier = QStringLiteral("Vet Supplies"), const QString& invoice = QStringLiteral("INV-1"),
                     const QString& total = QStringLiteral("0.00"), const QString& notes = QString())
{
    // The total is stored as the text given, so "1234.5" is not padded to two decimals here.
    return run(QStringLiteral("INSERT INTO StockTrace (MyNumber, MyDate, SP, Notes, Supplier, InvoiceNumber, InvoiceTotal, Adjustment) "
                              "VALUES (?,?,?,?,?,?,?,?)"),
               {number, date, sp, Db::notNull(notes), supplier, invoice, total, adjustment ? QStringLiteral("Y") : QStringLiteral("N")});
}

// The trace argument is the number given to addTrace(); nothing here checks that such a receipt
// exists. The price-list row is not touched either, so its quantity stays as addItem() wrote it.
inline bool addTraceLine(int trace, const QString& category, const QString& code, const QString& description, double quantity,
                         int schedule = 0, const QString& batch = QString(), const QString& expiry = QString(), double cost = 0,
                         const QString& uom = QStringLiteral("each"))
{
    return run(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Category, Code, Description, Quantity, Schedule, Batch, Expiry, "
                              "Cost, UnitOfMeasure, Price, MarkUp) VALUES (?,?,?,?,?,?,?,?,?,?,'0.00','1.000000')"),
               {trace, category, code, description, QString::number(quantity, 'f', 2), schedule, Db::notNull(batch), Db::notNull(expiry),
                QString::number(cost, 'f', 3), uom});
}

// An invoice (status "P" pending or "C" completed) and one journal entry code for its number
// (none when empty).
inline bool addInvoice(int number, int account, int pet, const QString& date, const QString& status, const QString& journal)
{
    // The invoice goes in first, and a failure here leaves no journal entry behind.
    if (!run(QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, PetNumber, AccountNumber, Status) VALUES (?,?,?,?,?)"),
             {number, date, pet, account, status}))
        return false;
    if (journal.isEmpty())
        return true;
    // The entry is tied to the invoice by MyNumber, and its code, such as "I" or "RF", is kept in
    // Description.
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) VALUES (?,?,?,'10.00',?)"),
               {account, journal, date, number});
}

// Adds an entry without an invoice row, always on account 1. It can give a number that
// addInvoice() has already used a further journal code.
inline bool addJournal(int number, const QString& code, const QString& date = QStringLiteral("2026-01-01"))
{
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) VALUES (1,?,?,'5.00',?)"),
               {code, date, number});
}

// The date is passed separately from the invoice's, so the caller keeps the two in step. The
// quantity is written with the sign given: the fixture's "RF" invoice has a line of plus 12.50.
// Stock is not reduced.
inline bool addSale(int invoice, int pet, const QString& date, const QString& category, const QString& code,
                    const QString& description, double quantity, const QString& vet = QStringLiteral("JvW"),
                    const QString& batch = QString(), const QString& expiry = QString())
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, PetNumber, Vet, Quantity, Category, Code, Description, "
                              "Price, Batch, Expiry, UnitOfMeasure, UnitOfMeasure_A, Description_A) VALUES (?,?,?,?,?,?,?,?,'1.00',?,?,'','','')"),
               {date, invoice, pet, vet, QString::number(quantity, 'f', 2), category, code, description, Db::notNull(batch),
                Db::notNull(expiry)});
}

// A trigger that refuses StockTraceItem rows of one code (and the statements that remove it).
inline QStringList refuseTraceRows(TestDb::Dialect dialect, const QString& code, QStringList* disarm)
{
    // Nothing is run here: the caller executes the returned statements in order, and later those
    // in disarm, which must not be null. The trigger's name is fixed, so disarm one before arming
    // another. The code is placed inside a quoted SQL literal and must not contain a quote.
    if (dialect == TestDb::SQLite) {
        *disarm = {QStringLiteral("DROP TRIGGER refuse_trace")};
        // ABORT undoes the refused insert alone and leaves an open transaction open, so rolling
        // back earlier rows remains the calling code's job.
        return {QStringLiteral("CREATE TRIGGER refuse_trace BEFORE INSERT ON StockTraceItem WHEN NEW.Code='%1' "
                               "BEGIN SELECT RAISE(ABORT, 'trace row refused'); END")
                    .arg(code)};
    }
    if (dialect == TestDb::MySQL) {
        *disarm = {QStringLiteral("DROP TRIGGER refuse_trace")};
        // MySQL triggers have no WHEN clause, so the test on the code sits in the body. The body
        // contains semicolons and has to be sent as one statement.
        return {QStringLiteral("CREATE TRIGGER refuse_trace BEFORE INSERT ON StockTraceItem FOR EACH ROW "
                               "BEGIN IF NEW.Code='%1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'trace row refused'; END IF; END")
                    .arg(code)};
    }
    *disarm = {QStringLiteral("DROP TRIGGER refuse_trace ON StockTraceItem"), QStringLiteral("DROP FUNCTION refuse_trace()")};
    // PostgreSQL needs the function before the trigger that calls it, and disarm drops them in the
    // reverse order because the trigger depends on the function. RETURN NEW lets rows with other
    // codes through; returning NULL would silently skip them.
    return {QStringLiteral("CREATE FUNCTION refuse_trace() RETURNS trigger AS $$ BEGIN IF NEW.code = '%1' THEN "
                           "RAISE EXCEPTION 'trace row refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                .arg(code),
            QStringLiteral("CREATE TRIGGER refuse_trace BEFORE INSERT ON StockTraceItem FOR EACH ROW EXECUTE FUNCTION refuse_trace()")};
}

} // namespace StockFixture

#endif
