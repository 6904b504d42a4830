/*
 * Runs the stock pages' queries and copies the rows into the caller's lists, structs and pointers.
 * Each function builds its statement with bound values, runs it, then walks the result; the two
 * item searches share one helper for reading rows. False means that the statement failed, so a
 * search without a match still returns true and the caller has to look at the lists or at the
 * found flag. Result pointers may be null, and lists are appended to without being cleared first.
 */
#include "stocklookup.h"

#include <QSqlQuery>

#include "dbreconnect.h"
#include "storedtext.h"

namespace {
// A read through the layer (again after a lost connection); a failure recorded in *error.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, StoreError* error)
{
    // The right side runs only when the select failed, so *error is left alone on success.
    return Db::select(query, sql, values) || StoreError::of(query, error);
}

bool pairs(QSqlQuery& query, QStringList* descriptions, QStringList* codes)
{
    // Both lists grow by one entry per row, so the same index in each belongs to the same item
    // when they started at equal length.
    while (query.next()) {
        if (descriptions)
            *descriptions << Db::storedText(query.value(0));
        if (codes)
            *codes << Db::storedText(query.value(1));
    }
    return true;
}
} // namespace

bool StockLookup::exactMatches(const QString& table, const QString& text, const QString& filter,
                               QStringList* descriptions, QStringList* codes, StoreError* error)
{
    QSqlQuery query;
    // AND binds tighter than OR, so Active limits only the code match and an inactive item is
    // still found by its full description. The parentheses make the filter apply to both
    // alternatives; without them it would narrow only the description match.
    return run(query,
               QStringLiteral("SELECT Description,Code FROM %1 WHERE (Active='Y' AND Code=? OR Description=?)%2")
                   .arg(table, filter),
               {text, text}, error)
        && pairs(query, descriptions, codes);
}

bool StockLookup::descriptionMatches(const QString& table, const QString& text, const QString& filter,
                                     QStringList* descriptions, QStringList* codes, StoreError* error)
{
    QSqlQuery query;
    // The wildcards are part of the bound value: "asp" is sent as "%asp%". An empty text becomes
    // "%%", which matches every active item that has a description.
    return run(query,
               QStringLiteral("SELECT Description,Code FROM %1 WHERE Active='Y' AND Description LIKE ?%2 ORDER BY Description")
                   .arg(table, filter),
               {QLatin1Char('%') + text + QLatin1Char('%')}, error)
        && pairs(query, descriptions, codes);
}

bool StockLookup::details(const QString& table, const QString& code, Details* out, bool* found, StoreError* error)
{
    // Cleared before the query, so it is false both after a failure and when there is no row; the
    // return value tells these apart.
    if (found)
        *found = false;
    QSqlQuery query;
    if (!run(query,
             QStringLiteral("SELECT UnitOfMeasure,OnOrder,Schedule,Price,MarkUp,Cost,Tax1,Tax2 FROM %1 WHERE Code=?").arg(table),
             {code}, error))
        return false;
    if (!query.next())
        return true;
    if (found)
        *found = true;
    if (out) {
        out->unit = Db::storedText(query.value(0));
        out->onOrder = query.value(1);
        // A NULL schedule reads as 0 here, while the QVariant fields keep a NULL as it is.
        out->schedule = query.value(2).toInt();
        out->price = query.value(3);
        out->markUp = query.value(4);
        out->cost = query.value(5);
        out->tax1 = Db::storedText(query.value(6)) == QLatin1String("Y");
        out->tax2 = Db::storedText(query.value(7)) == QLatin1String("Y");
    }
    return true;
}

bool StockLookup::goodsDescriptions(QStringList* descriptions, StoreError* error)
{
    QSqlQuery query;
    if (!Db::select(query, QStringLiteral("SELECT Description FROM Goods ORDER BY Description")))
        return StoreError::of(query, error);
    while (query.next())
        if (descriptions)
            *descriptions << Db::storedText(query.value(0));
    return true;
}

bool StockLookup::goodsByDescription(const QString& description, QString* code, QVariant* price, bool* found,
                                     StoreError* error)
{
    if (found)
        *found = false;
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT Code, Price FROM Goods WHERE Description=?"), {description}, error))
        return false;
    // Only the first row is used if several share the description. Without a row, *code and *price
    // keep what the caller had in them.
    if (query.next()) {
        if (found)
            *found = true;
        if (code)
            *code = Db::storedText(query.value(0));
        if (price)
            *price = query.value(1);
    }
    return true;
}

bool StockLookup::suppliers(QStringList* companies, StoreError* error)
{
    QSqlQuery query;
    if (!Db::select(query, QStringLiteral("SELECT Company FROM Supply")))
        return StoreError::of(query, error);
    while (query.next())
        if (companies)
            *companies << Db::storedText(query.value(0));
    return true;
}

bool StockLookup::receiptsSince(const QString& from, QList<Receipt>* receipts, StoreError* error)
{
    QSqlQuery query;
    if (!run(query,
             QStringLiteral("SELECT MyNumber,MyDate,InvoiceNumber,Supplier,InvoiceTotal,Adjustment FROM StockTrace "
                            "WHERE MyDate >= ? ORDER BY MyNumber DESC"),
             {from}, error))
        return false;
    while (query.next()) {
        Receipt row;
        row.number = query.value(0);
        row.date = query.value(1);
        row.invoice = Db::storedText(query.value(2));
        row.supplier = Db::storedText(query.value(3));
        row.total = query.value(4);
        row.adjustment = Db::storedText(query.value(5)) == QLatin1String("Y");
        if (receipts)
            receipts->append(row);
    }
    return true;
}
