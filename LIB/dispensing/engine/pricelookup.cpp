/*
 * Reads price lists, procedures, stock receipts and quote lines, and copies the rows into plain
 * structs, so the caller never handles a query. The reads that fill a result share one pattern:
 * empty the result, run the statement through the local read(), then copy the rows. Their false
 * means that the statement failed; finding nothing is still true. Table names and filter text
 * become part of the SQL, while typed text and codes are bound. printsLabel() folds a failure into
 * its answer, and isActive() goes through the caller's DbWork instead of the default connection.
 */
#include "pricelookup.h"

#include <QSqlQuery>

#include "database.h"
#include "dbreconnect.h"
#include "dbtransaction.h"
#include "storedtext.h"

namespace {
// The description comparison of the item search: LIKE, case-blind on PostgreSQL as on the others.
QString likeWord(const QString& driver)
{
    return Db::isPostgres(driver) ? QStringLiteral(" ILIKE ") : QStringLiteral(" LIKE ");
}

// Nine digits at most, so the largest value, 999999999, stays below the int limit of 2147483647
// when search() calls toInt(). Empty text, a sign or a blank gives false.
bool wholeNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// Runs the read; false with the error when it failed.
bool read(QSqlQuery& query, const QString& sql, const QVariantList& values, StoreError* error)
{
    if (Db::select(query, sql, values))
        return true;
    return StoreError::of(query, error);
}
} // namespace

bool PriceLookup::search(int step, const QString& table, const QString& text, const QString& filter,
                         const QString& driver, QList<Match>* matches, StoreError* error)
{
    // Emptied before the statement runs, so after a failure the list does not still hold the
    // matches of an earlier step.
    matches->clear();
    QSqlQuery q;
    bool ran = false;
    if (step == 0) {
        // The brackets around the OR matter because the filter is appended as " AND (...)".
        // Without them AND would bind tighter, and the filter would limit only the Description
        // half. This step does not ask for Active='Y', as the later ones do.
        QString exact = QStringLiteral("SELECT Description,Code FROM %1 WHERE (Code=? OR Description=?)").arg(table);
        QVariantList values{text, text};
        if (table == QLatin1String("AutoProc")) {
            // Its codes are numbers.
            if (wholeNumber(text)) {
                // "12" looks for the number 12 as Code or the text "12" as Description.
                values = {text.toInt(), text};
            } else {
                // Text that is no number cannot be a Code here, so that comparison is dropped. The
                // value list shrinks with it, as placeholders and values must agree in number.
                exact = QStringLiteral("SELECT Description,Code FROM AutoProc WHERE (Description=?)");
                values = {text};
            }
        }
        ran = read(q, exact + filter, values, error);
    } else {
        const QString like = QStringLiteral("SELECT Description,Code FROM %1 WHERE Description%2? AND Active='Y'")
                                 .arg(table, likeWord(driver));
        // For "amo", step 1 binds "amo%" and a later step "%amo%". Empty text leaves only
        // wildcards, which match every description that is not NULL.
        const QString pattern = step == 1 ? text + QLatin1Char('%') : QLatin1Char('%') + text + QLatin1Char('%');
        ran = read(q, like + filter + QStringLiteral(" ORDER BY Description"), {pattern}, error);
    }
    if (!ran)
        return false;
    while (q.next())
        *matches << Match{Db::storedText(q.value(0)), Db::storedText(q.value(1))};
    return true;
}

bool PriceLookup::item(const QString& table, const QString& code, const QString& filter, Item* item, StoreError* error)
{
    *item = Item();
    QSqlQuery q;
    if (!read(q,
              QStringLiteral(
                  "SELECT Price,Code,UnitOfMeasure,Description_A,UnitOfMeasure_A,Tax1,Tax2,Quantity,ToQuantity,"
                  "ReOrder,Remarks,Schedule,Description FROM %1 WHERE Active='Y' AND Code=?")
                      .arg(table)
                  + filter,
              {code}, error))
        return false;
    // No row is not an error: found stays false and the other fields keep their defaults.
    if (!q.next())
        return true;
    // The values are taken by position, so a change to the column list above must be matched by
    // the indexes here.
    item->found = true;
    item->priced = !q.value(0).isNull();
    item->price = q.value(0).toDouble();
    item->code = Db::storedText(q.value(1));
    item->unit = Db::storedText(q.value(2));
    item->descriptionAlt = Db::storedText(q.value(3));
    item->unitAlt = Db::storedText(q.value(4));
    item->tax1 = Db::storedText(q.value(5)).trimmed();
    item->tax2 = Db::storedText(q.value(6)).trimmed();
    item->quantity = q.value(7).toDouble();
    item->toQuantity = q.value(8).toDouble();
    item->reOrder = q.value(9).toDouble();
    item->remarks = Db::storedText(q.value(10));
    // Schedule 0 is a real value, so NULL needs its own flag here too.
    item->scheduled = !q.value(11).isNull();
    item->schedule = q.value(11).toInt();
    item->description = Db::storedText(q.value(12));
    return true;
}

bool PriceLookup::description(const QString& table, const QString& code, QString* description, StoreError* error)
{
    description->clear();
    QSqlQuery q;
    if (!read(q, QStringLiteral("SELECT Description FROM %1 WHERE Active='Y' AND Code=?").arg(table), {code}, error))
        return false;
    if (q.next())
        *description = Db::storedText(q.value(0));
    return true;
}

// The order comes from id and not from Expiry: the first entry is the row with the highest id,
// whichever batch expires sooner.
bool PriceLookup::receipts(const QString& code, const QString& category, QList<Receipt>* receipts, StoreError* error)
{
    receipts->clear();
    QSqlQuery q;
    if (!read(q,
              QStringLiteral(
                  "SELECT Batch,Expiry,Quantity FROM StockTraceItem  WHERE Code=? AND Category=? ORDER BY id DESC"),
              {code, category}, error))
        return false;
    while (q.next())
        *receipts << Receipt{Db::storedText(q.value(0)), Db::storedText(q.value(1)), q.value(2).toDouble()};
    return true;
}

bool PriceLookup::procedureCode(const QString& description, int* code, StoreError* error)
{
    *code = 0;
    QSqlQuery q;
    if (!read(q, QStringLiteral("SELECT Code FROM AutoProc WHERE Description=?"), {description}, error))
        return false;
    // The statement has no ORDER BY, so when several procedures share a description the database
    // decides which one comes first.
    if (q.next())
        *code = q.value(0).toInt();
    return true;
}

bool PriceLookup::procedureContents(int procedure, QList<Content>* contents, StoreError* error)
{
    contents->clear();
    QSqlQuery q;
    if (!read(q,
              QStringLiteral("SELECT Quantity,Category,Code,Charge FROM AutoProcContents WHERE ProcId=? ORDER BY id"),
              {procedure}, error))
        return false;
    // Category, code and charge are trimmed so that padding in the columns cannot spoil an exact
    // comparison with a word.
    while (q.next())
        *contents << Content{q.value(0).toDouble(), Db::storedText(q.value(1)).trimmed(),
                             Db::storedText(q.value(2)).trimmed(), Db::storedText(q.value(3)).trimmed()};
    return true;
}

bool PriceLookup::quoteLines(int quote, QList<QuoteLine>* lines, StoreError* error)
{
    lines->clear();
    QSqlQuery q;
    if (!read(q,
              QStringLiteral(
                  "SELECT Quantity,Category,Code,Discount,Vet,Description FROM InvoiceItem WHERE InvoiceNumber=? "
                  "ORDER BY MyNumber"),
              {quote}, error))
        return false;
    while (q.next())
        *lines << QuoteLine{
            q.value(0).toDouble(), Db::storedText(q.value(1)).trimmed(), Db::storedText(q.value(2)).trimmed(),
            q.value(3).toDouble(), Db::storedText(q.value(4)),           Db::storedText(q.value(5))};
    return true;
}

bool PriceLookup::printsLabel(const QString& code)
{
    QSqlQuery query;
    // The order of the && chain matters: next() runs only after a successful statement, and
    // value(0) is read only on a row. The comparison is exact, so "y" counts as no.
    return Db::select(query, QStringLiteral("SELECT doRxLabel FROM Medication WHERE Code=?"), {code}) && query.next()
        && Db::storedText(query.value(0)).trimmed() == QLatin1String("Y");
}

bool PriceLookup::isActive(DbWork& work, const QString& table, const QString& code, const QString& filter, bool* ok)
{
    bool ran = false;
    bool found = false;
    work.value(QStringLiteral("SELECT Code FROM %1 WHERE Code=? AND Active='Y'").arg(table) + filter, {code}, &ran, &found);
    if (ok)
        *ok = ran;
    // A failed statement and a missing row both give false; only *ok tells them apart, and a
    // caller that doesn't need the difference may pass null.
    return ran && found;
}
