/*
 * Builds the statements of the price-list reads and runs them through DispenseStore::select into a
 * query owned by the caller. The caller then steps through the rows and picks values by position,
 * so the column order of each SELECT is part of the contract. A true result means only that the
 * statement ran; whether there is a row shows at the first next(). printsLabel() and isActive()
 * are the exceptions, as they read the row themselves and return the answer.
 */
#include "pricelookup.h"

#include <QSqlQuery>

#include "database.h"
#include "dbtransaction.h"
#include "dispensestore.h"
#include "storedtext.h"

namespace {
// The description comparison of the item search: LIKE, case-blind on PostgreSQL as on the others.
QString likeWord(const QString& driver)
{
    return Db::isPostgres(driver) ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
}

// The limit of nine digits keeps the number within an int for the toInt() in search(), as ten
// digits could exceed 2147483647.
bool wholeNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}
} // namespace

// item() selects exactly this list, so a reader of its rows depends on the order: Price is value 0
// and Description value 12. Add a column at the end to leave the existing positions alone.
QString PriceLookup::itemColumns()
{
    return QStringLiteral("Price,Code,UnitOfMeasure,Description_A,UnitOfMeasure_A,Tax1,Tax2,Quantity,ToQuantity,ReOrder,"
                          "Remarks,Schedule,Description");
}

bool PriceLookup::search(QSqlQuery& query, int step, const QString& table, const QString& text, const QString& filter,
                         const QString& driver)
{
    if (step == 0) {
        // The OR is bracketed because the filter follows as a further AND, which must apply to
        // both comparisons.
        QString exact = QStringLiteral("SELECT Description,Code FROM %1 WHERE (Code=? OR Description=?)").arg(table);
        QVariantList values{text, text};
        if (table == QLatin1String("AutoProc")) {
            // Its codes are numbers.
            if (wholeNumber(text)) {
                // Code is compared as a number and Description as text, so both values are needed
                // even when only digits were typed.
                values = {text.toInt(), text};
            } else {
                // One placeholder is left, so the value list is cut to one as well.
                exact = QStringLiteral("SELECT Description,Code FROM AutoProc WHERE (Description=?)");
                values = {text};
            }
        }
        return DispenseStore::select(query, exact + filter, values);
    }
    const QString like
        = QStringLiteral("SELECT Description,Code FROM %1 WHERE Description%2? AND Active='Y'").arg(table, likeWord(driver));
    // Step 1 anchors the text at the start of the description; any later step finds it anywhere,
    // so its rows include those of step 1 again.
    const QString pattern = step == 1 ? text + QLatin1Char('%') : QLatin1Char('%') + text + QLatin1Char('%');
    return DispenseStore::select(query, like + filter + QStringLiteral(" ORDER BY Description"), {pattern});
}

bool PriceLookup::item(QSqlQuery& query, const QString& table, const QString& code, const QString& filter)
{
    // The filter goes behind the finished WHERE, so it must be empty or begin with " AND ".
    return DispenseStore::select(
        query, QStringLiteral("SELECT %1 FROM %2 WHERE Active='Y' AND Code=?").arg(itemColumns(), table) + filter, {code});
}

bool PriceLookup::description(QSqlQuery& query, const QString& table, const QString& code)
{
    return DispenseStore::select(query, QStringLiteral("SELECT Description FROM %1 WHERE Active='Y' AND Code=?").arg(table),
                                 {code});
}

bool PriceLookup::receipts(QSqlQuery& query, const QString& code, const QString& category)
{
    return DispenseStore::select(query,
                                 QStringLiteral("SELECT Batch,Expiry,Quantity FROM StockTraceItem  WHERE Code=? AND Category=? "
                                                "ORDER BY id DESC"),
                                 {code, category});
}

bool PriceLookup::procedureCode(QSqlQuery& query, const QString& description)
{
    // Nothing limits or orders the rows, so a description used twice gives two rows in no fixed
    // order.
    return DispenseStore::select(query, QStringLiteral("SELECT Code FROM AutoProc WHERE Description=?"), {description});
}

bool PriceLookup::procedureContents(QSqlQuery& query, int procedure)
{
    return DispenseStore::select(
        query, QStringLiteral("SELECT Quantity,Category,Code,Charge FROM AutoProcContents WHERE ProcId=? ORDER BY id"),
        {procedure});
}

bool PriceLookup::quoteLines(QSqlQuery& query, int quote)
{
    return DispenseStore::select(query,
                                 QStringLiteral("SELECT Quantity,Category,Code,Discount,Vet,Description FROM InvoiceItem "
                                                "WHERE InvoiceNumber=? ORDER BY MyNumber"),
                                 {quote});
}

bool PriceLookup::printsLabel(const QString& code)
{
    QSqlQuery query;
    // Evaluated from left to right: the row is fetched only if the statement ran, and the value is
    // read only if there is a row.
    return DispenseStore::select(query, QStringLiteral("SELECT doRxLabel FROM Medication WHERE Code=?"), {code})
        && query.next() && Db::storedText(query.value(0)).trimmed() == QLatin1String("Y");
}

bool PriceLookup::isActive(DbWork& work, const QString& table, const QString& code, const QString& filter, bool* ok)
{
    bool ran = false;
    bool found = false;
    work.value(QStringLiteral("SELECT Code FROM %1 WHERE Code=? AND Active='Y'").arg(table) + filter, {code}, &ran, &found);
    // Written even when no row was found, so the caller can tell an inactive item from a failed
    // statement.
    if (ok)
        *ok = ran;
    return ran && found;
}
