/*
 * Compares what was received of an item with what was dispensed, and corrects the quantity on
 * hand. trace only reads and gives both sums, leaving the difference to the caller; adjust stores
 * the figure it is given without looking at them. A failed statement is handed back through
 * failed.
 */
#include "stockaudit.h"

#include <QSqlQuery>

#include "dispensestore.h"
#include "pricecategory.h"
#include "utility.h"

bool StockAudit::trace(const QString& code, const QString& category, Figures* figures, QSqlQuery* failed)
{
    *figures = Figures();
    const QVariantList item{Utility::notNull(code), Utility::notNull(category)};
    QSqlQuery query;
    if (!DispenseStore::select(query, QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Code=? AND Category=?"), item)) {
        *failed = std::move(query);
        return false;
    }
    // The sum is NULL when the item has no trace rows; it then reads as 0.
    if (query.next())
        figures->received = query.value(0).toDouble();
    // Each line counts once for every journal row of its invoice that is an invoice or a return
    // (none for a voided one), and once when its invoice is still pending.
    if (!DispenseStore::select(query,
            QStringLiteral("SELECT SUM(CASE WHEN Invoice.Status='P' THEN InvoiceItem.Quantity ELSE InvoiceItem.Quantity * "
                           "(SELECT COUNT(*) FROM Journal WHERE Journal.MyNumber=InvoiceItem.InvoiceNumber "
                           "AND Journal.Description IN ('I','RF')) END) "
                           "FROM InvoiceItem JOIN Invoice ON Invoice.MyNumber=InvoiceItem.InvoiceNumber "
                           "WHERE InvoiceItem.Category=? AND InvoiceItem.Code=?"),
            {item.at(1), item.at(0)})) {
        *failed = std::move(query);
        return false;
    }
    // A line of 4 on an invoice that is not pending counts 4 with one matching journal row, 8 with
    // two and 0 with none.
    if (query.next())
        figures->dispensed = query.value(0).toDouble();
    return true;
}

bool StockAudit::adjust(const QString& category, const QString& code, double onHand, QSqlQuery* failed)
{
    // The category becomes the table name in the statement, where no placeholder can stand, so it
    // is checked first. False here comes without a failed query.
    if (!PriceCategory::isTable(category))
        return false;
    QSqlQuery update;
    if (!DispenseStore::select(update, QStringLiteral("UPDATE %1 SET Quantity=? WHERE Code=?").arg(category),
            {DispenseStore::sqlNumber(onHand), Utility::notNull(code)})) {
        *failed = std::move(update);
        return false;
    }
    return true;
}
