/*
 * Compares an item's recorded movements with its stored level, using three sum statements taken
 * from LedgerRules. One path runs them for a single code, the other runs their grouped form over a
 * whole category and nets them per code. Both stop at the first statement that fails and hand its
 * query to the caller, so the figures count only after a true result. Storing a level is a
 * separate step that computes nothing itself.
 */
#include "stockaudit.h"

#include <QSqlQuery>

#include "database.h"
#include "dispensestore.h"
#include "ledgerrules.h"
#include "pricecategory.h"
#include "storedtext.h"

bool StockAudit::trace(const QString& code, const QString& category, Figures* figures, QSqlQuery* failed)
{
    *figures = Figures();
    // The three sums of the level (LedgerRules::stockLevel): received, and what went out (the
    // lines of the sales and of the pending invoices).
    const QVariantList item{Db::notNull(category), Db::notNull(code)};
    const LedgerRules::StockLevel statements = LedgerRules::stockLevel(false);
    const QString* sums[] = {&statements.received, &statements.sold, &statements.pending};
    for (const QString* sql : sums) {
        QSqlQuery query;
        if (!DispenseStore::select(query, *sql, item)) {
            *failed = std::move(query);
            return false;
        }
        // The test compares addresses, not SQL text: the first statement fills received, the other
        // two add up in dispensed. Received 50, sold 12 and pending 3 give 50 and 15, so onHand()
        // is 35. A NULL sum counts as 0.
        if (query.next())
            (sql == sums[0] ? figures->received : figures->dispensed) += query.value(0).toDouble();
    }
    return true;
}

QString StockAudit::levelKey(const QString& code)
{
    if (!Db::isMySql(Db::currentDriver()))
        return code;
    // On MySQL "ab1" and "AB1 " both become "AB1"; leading blanks stay. Look up the result of
    // levels() with this key, not with the raw code.
    QString key = code.toUpper();
    while (key.endsWith(QLatin1Char(' ')))
        key.chop(1);
    return key;
}

bool StockAudit::levels(const QString& category, QHash<QString, double>* levels, QSqlQuery* failed)
{
    levels->clear();
    // The three sums of the single-item level, grouped by code.
    const LedgerRules::StockLevel level = LedgerRules::stockLevel(true);
    const QString statements[] = {level.received, level.sold, level.pending};
    double sign = 1;
    for (const QString& sql : statements) {
        QSqlQuery query;
        query.setForwardOnly(true);
        if (!DispenseStore::select(query, sql, {Db::notNull(category)})) {
            *failed = std::move(query);
            return false;
        }
        // The first statement adds and the later two subtract: 50, then 12 and 3, leaves 35. A
        // code first met in a later statement starts from 0 and so goes negative.
        while (query.next())
            (*levels)[levelKey(Db::notNull(Db::storedText(query.value(0))))] += sign * query.value(1).toDouble();
        sign = -1;
    }
    return true;
}

bool StockAudit::adjust(const QString& category, const QString& code, double onHand, QSqlQuery* failed)
{
    // The table name cannot be bound and goes into the SQL as text, so this check must come first.
    // A refusal returns false and leaves *failed untouched.
    if (!PriceCategory::isTable(category))
        return false;
    QSqlQuery update;
    if (!DispenseStore::select(update, QStringLiteral("UPDATE %1 SET Quantity=? WHERE Code=?").arg(category),
            {DispenseStore::sqlNumber(onHand), Db::notNull(code)})) {
        *failed = std::move(update);
        return false;
    }
    return true;
}
