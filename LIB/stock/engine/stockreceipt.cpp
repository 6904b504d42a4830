/*
 * Stores a stock receipt in one transaction: a head row, a row for each line, then the new
 * quantities and, when asked, the prices of the items. The category names are checked before
 * anything is written, and the generated receipt number links the lines to their head. After a
 * commit, a separate step outside the transaction raises negative on-order figures to zero in the
 * tables the receipt touched.
 */
#include "stockreceipt.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "database.h"
#include "dbreconnect.h"
#include "quantitytext.h"
#include "stockorder.h"
#include "stocktables.h"
#include "stockxml.h"
#include "storedtext.h"

namespace {
const char* const receiveCaption = "Receive Stock";
}

QStringList StockReceipt::tables() const
{
    QStringList list;
    for (const StockReceiptLine& line : lines) {
        // Each category is listed once, in the order of its first line, so the floor step runs
        // once per table.
        if (!list.contains(line.category))
            list << line.category;
    }
    return list;
}

TxResult StockReceipt::store(int* number, QSqlDatabase db) const
{
    // A table name cannot be a bound value and is put into the statement text below, so every
    // category must pass this check before the transaction starts. One unknown category refuses
    // the whole receipt.
    for (const StockReceiptLine& line : lines) {
        if (!StockTables::isStockTable(line.category)) {
            TxResult refused;
            refused.caption = QLatin1String(receiveCaption);
            refused.message = QCoreApplication::translate("Utility", "\"%1\" is not a stock category; nothing was stored.").arg(line.category);
            return refused;
        }
    }

    // The category rows in the stock order; the trace rows in the order of the lines.
    QList<StockChange> changes;
    // The index i is kept because sorting moves the changes; it leads back to the line with the
    // prices.
    for (int i = 0; i < lines.size(); ++i)
        changes << StockChange{lines.at(i).category, lines.at(i).code, lines.at(i).quantity, i};
    StockOrder::sort(changes);

    int storedNumber = 0;
    const TxResult result = Db::transact([&](DbWork& w) {
        // Cleared at the start of the body, so a repeated run would not keep a number from an
        // earlier one.
        storedNumber = 0;
        if (!w.exec(QStringLiteral("INSERT INTO StockTrace (MyDate, SP, Notes, Supplier, InvoiceNumber, Adjustment, InvoiceTotal) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {date.toString(QStringLiteral("yyyy-MM-dd")), login.left(10), notes, supplier, invoiceNumber,
                     adjustment ? QStringLiteral("Y") : QStringLiteral("N"), StockXml::sqlNumber(invoiceTotal, 2)}))
            return false;
        bool ok = false;
        bool found = false;
        // Must follow the head insert directly on the same connection, before the line inserts can
        // change the last generated id.
        const QVariant id = w.value(Db::lastIdStatement(w.driver(), QStringLiteral("stocktrace_seq")), {}, &ok, &found);
        if (!ok)
            return false;
        bool isNumber = false;
        // A missing row, a value that is not a number and a number below 1 all end in the failure
        // below, so no line is stored without a usable receipt number.
        const int receipt = found ? id.toInt(&isNumber) : 0;
        if (!isNumber || receipt <= 0)
            return w.fail(QLatin1String(receiveCaption), QCoreApplication::translate("Utility", "The number of the new stock receipt could not be read."));

        // The receipt's lines, in the order of the list.
        for (const StockReceiptLine& line : lines) {
            if (!w.exec(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Category, Quantity, UnitOfMeasure, Description, "
                                       "Cost, Schedule, Batch, Expiry, Price, MarkUp, Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {receipt, line.category, StockXml::sqlNumber(line.quantity, QuantityText::maxDecimals), line.uom, line.description,
                         StockXml::sqlNumber(line.cost, 3), line.schedule, line.batch, line.expiry.left(12),
                         StockXml::sqlNumber(line.price, 2), StockXml::sqlNumber(line.markup, 6), line.code}))
                return false;
        }

        // The items' rows, in the stock order: the stock figures, then the prices when asked.
        for (const StockChange& change : changes) {
            // The same text is added to Quantity and taken from OnOrder. With 10 in stock and 4 on
            // order, receiving 6 gives 16 in stock and -2 on order, which the floor step later
            // sets to 0. The sums are done in the statement, from the row's current values rather
            // than from figures read earlier.
            const QString quantity = StockXml::sqlNumber(change.quantity, QuantityText::maxDecimals);
            if (!w.exec(QStringLiteral("UPDATE %1 SET Quantity=Quantity+CAST(? AS DECIMAL(11,3)), "
                                       "OnOrder=OnOrder-CAST(? AS DECIMAL(11,3)) WHERE Code=?").arg(change.category),
                        {quantity, quantity, change.code}))
                return false;
            if (!adjustPrices)
                continue;
            // When two lines name the same item, the stable sort keeps their list order, so the
            // later line's prices are the ones that remain.
            const StockReceiptLine& line = lines.at(change.line);
            QSqlQuery current(w.database());
            if (!w.exec(current, QStringLiteral("SELECT Price, MarkUp, Cost FROM %1 WHERE Code=?").arg(line.category), {line.code}))
                return false;
            if (!current.next())
                continue;
            // Compared as the columns keep them: Price with two decimals, MarkUp six, Cost three.
            const bool same = StockXml::sqlNumber(current.value(0).toDouble(), 2) == StockXml::sqlNumber(line.price, 2)
                && StockXml::sqlNumber(current.value(1).toDouble(), 6) == StockXml::sqlNumber(line.markup, 6)
                && StockXml::sqlNumber(current.value(2).toDouble(), 3) == StockXml::sqlNumber(line.cost, 3);
            // Prices that differ only beyond the kept decimals count as equal: 12.50 and 12.504
            // both compare as 12.50, and no update is sent.
            if (same)
                continue;
            if (!w.exec(QStringLiteral("UPDATE %1 SET Price=?, MarkUp=?, Cost=? WHERE Code=?").arg(line.category),
                        {StockXml::sqlNumber(line.price, 2), StockXml::sqlNumber(line.markup, 6),
                         StockXml::sqlNumber(line.cost, 3), line.code}))
                return false;
        }
        // Handed to the caller only after the commit, so *number stays unchanged when the
        // transaction fails.
        storedNumber = receipt;
        return true;
    }, db);
    if (result.committed()) {
        if (number)
            *number = storedNumber;
        floorOnOrder(tables(), db);
    }
    return result;
}

// Works on whole tables: every row with a negative OnOrder is set to 0, not just the items of one
// receipt. It checks the table names itself because it can be called with any list, and skips
// unknown ones.
void StockReceipt::floorOnOrder(const QStringList& tables, QSqlDatabase db)
{
    for (const QString& table : tables) {
        if (!StockTables::isStockTable(table))
            continue;
        QSqlQuery floor(db);
        // The outcome is not passed on, so store() still returns the result of its committed
        // transaction if this statement fails.
        Db::select(floor, QStringLiteral("UPDATE %1 SET OnOrder=0 WHERE OnOrder<0").arg(table), {}, db);
    }
}
