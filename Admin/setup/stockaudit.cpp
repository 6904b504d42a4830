/*
 * Reckons stock from its recorded movements: what was received less what was dispensed. trace
 * gives the two sums of a single item, levels the difference for the codes of a whole category,
 * and adjust writes a quantity into the category's own table. When a statement fails, its query is
 * moved to failed for the caller to report and the result is false.
 */
#include "stockaudit.h"

#include <QSqlQuery>

#include "database.h"
#include "dispensestore.h"
#include "pricecategory.h"
#include "storedtext.h"

bool StockAudit::trace(const QString& code, const QString& category, Figures* figures, QSqlQuery* failed)
{
    *figures = Figures();
    const QVariantList item{Db::notNull(code), Db::notNull(category)};
    QSqlQuery query;
    if (!DispenseStore::select(query, QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Code=? AND Category=?"), item)) {
        *failed = std::move(query);
        return false;
    }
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
    // For example, a line of 3 adds 3 when its invoice is pending or has one such journal row, and
    // 0 when it is not pending and has none.
    if (query.next())
        figures->dispensed = query.value(0).toDouble();
    return true;
}

// Folds codes that the MySQL collation treats as equal into one key: "ab1 " becomes "AB1". Leading
// spaces stay. Look-ups in the result of levels need the same key; other drivers keep the code as
// it is.
QString StockAudit::levelKey(const QString& code)
{
    if (!Db::isMySql(Db::currentDriver()))
        return code;
    QString key = code.toUpper();
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

// After a false result the hash may hold only part of the sums and must not be used.
bool StockAudit::levels(const QString& category, QHash<QString, double>* levels, QSqlQuery* failed)
{
    levels->clear();
    // The three sums of the single-item level, grouped by code.
    const QString statements[] = {
        QStringLiteral("SELECT Code, SUM(Quantity) FROM StockTraceItem WHERE Category=? GROUP BY Code"),
        QStringLiteral("SELECT InvoiceItem.Code, SUM(InvoiceItem.Quantity) FROM InvoiceItem "
                       "JOIN Invoice ON Invoice.MyNumber = InvoiceItem.InvoiceNumber "
                       "JOIN Journal ON Journal.MyNumber = Invoice.MyNumber "
                       "WHERE Journal.Description IN ('I', 'RF') AND InvoiceItem.Category = ? GROUP BY InvoiceItem.Code"),
        QStringLiteral("SELECT InvoiceItem.Code, SUM(InvoiceItem.Quantity) FROM InvoiceItem,Invoice WHERE InvoiceItem.Category=? "
                       "AND Invoice.MyNumber=InvoiceItem.InvoiceNumber AND Invoice.Status='P' GROUP BY InvoiceItem.Code"),
    };
    // The first statement adds and the two after it subtract: 10 received, 3 invoiced and 2
    // pending leave 5.
    double sign = 1;
    for (const QString& sql : statements) {
        QSqlQuery query;
        query.setForwardOnly(true);
        if (!DispenseStore::select(query, sql, {Db::notNull(category)})) {
            *failed = std::move(query);
            return false;
        }
        // Added up rather than assigned, as several codes can share a key and each statement adds
        // its part; a new key starts from 0.
        while (query.next())
            (*levels)[levelKey(Db::notNull(Db::storedText(query.value(0))))] += sign * query.value(1).toDouble();
        sign = -1;
    }
    return true;
}

bool StockAudit::adjust(const QString& category, const QString& code, double onHand, QSqlQuery* failed)
{
    // A table name cannot be bound as a value, so only names that isTable accepts reach the
    // statement. This refusal leaves failed untouched.
    if (!PriceCategory::isTable(category))
        return false;
    QSqlQuery update;
    if (!DispenseStore::select(update, QStringLiteral("UPDATE %1 SET Quantity=? WHERE Code=?").arg(category),
            {DispenseStore::sqlNumber(onHand), Db::notNull(code)})) {
        *failed = std::move(update);
        return false;
    }
    // Tells that the statement ran, not that a row had this code.
    return true;
}
