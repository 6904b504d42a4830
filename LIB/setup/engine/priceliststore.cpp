/*
 * Reads and changes the items of the category tables and keeps the copies of an item's identity,
 * in procedure, stock and invoice lines, in step with it. Public calls that take a table name test
 * it with PriceCategory::isTable before it enters the SQL text, as a name cannot be bound. add,
 * change and remove each do their checks and writes in one transaction, and a false from any step
 * gives up the whole of it. Vaccination and Medication have one extra column each, which add,
 * change and itemRow treat apart.
 */
#include "priceliststore.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>

#include "adminsql.h"
#include "dbreconnect.h"
#include "dispensestore.h"
#include "pricecategory.h"
#include "storedtext.h"

namespace {
QString yesNo(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// A copied description or unit matches the item's without regard to case on every dialect, as
// MySQL's collation compares them (dispensing stores descriptions in capitals).
QString sameText(const DbWork& w, const char* column)
{
    // Either form has exactly one placeholder, so the caller's list of values is the same on every
    // dialect.
    const QString c = QLatin1String(column);
    return w.isMySql() ? c + QStringLiteral("=?") : QStringLiteral("UPPER(") + c + QStringLiteral(")=UPPER(?)");
}

// The numeric value MySQL gives a text: its leading number, 0 when it has none.
double leadingNumber(const QString& text)
{
    // "12a" gives 12, " -3.5x" gives -3.5, "1e3" gives 1000 and "A7" gives 0. The match may begin
    // with blanks, which are trimmed before the conversion.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0;
}

// Rewrites the rows that match `where`: their keys are read first (a plain read, which takes no
// lock), then the rows are changed by key. On MariaDB a range update would also lock the next
// entry of the index, the first row of the neighbouring item; by key only the item's own rows
// are locked.
bool updateRows(DbWork& w, const QString& table, const QString& key, const QString& where, const QVariantList& values,
                const QString& set, const QVariantList& setValues)
{
    // `values` belongs to the placeholders of `where` and `setValues` to those of `set`; the two
    // are never bound together.
    QSqlQuery rows;
    if (!w.exec(rows, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(key, table, where), values))
        return false;
    QStringList keys;
    // The keys pass through a number, so the list joined into the statement below holds nothing
    // but digits, signs and commas.
    while (rows.next())
        keys << QString::number(rows.value(0).toLongLong());
    // Bounds the length of one statement: 1200 keys are changed in runs of 500, 500 and 200. With
    // no keys the loop does not run, so no empty IN () is ever sent.
    const int perStatement = 500;
    for (int first = 0; first < keys.size(); first += perStatement) {
        const QString list = keys.mid(first, perStatement).join(QLatin1Char(','));
        if (!w.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (%4)").arg(table, set, key, list), setValues))
            return false;
    }
    return true;
}

// Looks for an item that has the code already. *description comes back null when the code is free,
// and not null when it is held, even by an item without a description; callers therefore test
// isNull(). The result is false only when the statement failed.
bool holder(DbWork& w, const QString& table, const QString& code, const QString& except, QString* description)
{
    bool ok = false;
    bool found = false;
    // A null `except` asks about every item. An empty text that is not null still excludes the
    // item with the empty code.
    const QVariant value = except.isNull()
        ? w.value(QStringLiteral("SELECT Description FROM %1 WHERE Code=?").arg(table), {code}, &ok, &found)
        : w.value(QStringLiteral("SELECT Description FROM %1 WHERE Code=? AND Code<>?").arg(table), {code, except}, &ok, &found);
    if (!ok)
        return false;
    *description = found ? Db::notNull(Db::storedText(value)) : QString();
    return true;
}
} // namespace

QString PriceListStore::allocatedText(const QString& description, const QString& code)
{
    // One arg call fills both places, so a "%2" inside a description is shown as it stands.
    return QCoreApplication::translate("Admin", "The product %1 is already allocated Code %2").arg(description, code);
}

// Proposes the largest number among the codes plus one. Nothing is reserved by it: another station
// can get the same answer, and add checks the code again in its own transaction.
QString PriceListStore::nextCode(const QString& table, bool* ok, QSqlQuery* failed)
{
    *ok = false;
    if (!PriceCategory::isTable(table))
        return QString();
    QSqlQuery query;
    // The rows are passed through once, so the driver need not keep them for going back.
    query.setForwardOnly(true);
    if (!Db::select(query, QStringLiteral("SELECT Code FROM %1").arg(table))) {
        if (failed)
            *failed = std::move(query);
        return QString();
    }
    *ok = true;
    bool any = false;
    double largest = 0;
    while (query.next()) {
        // The sign is dropped and a code without a leading number counts as 0. Codes "12", "A7",
        // "-15" and "250000" give 12, 0 and 15 with the last one passed over, so the proposal is
        // 16.
        const double value = qAbs(leadingNumber(Db::storedText(query.value(0))));
        // Codes from 100000 up do not count, or one of them would set the numbering for all that
        // follow.
        if (value >= 100000)
            continue;
        largest = any ? qMax(largest, value) : value;
        any = true;
    }
    // A table that is empty, or has only codes passed over above, gives an empty text with *ok
    // true: there is no proposal, but no error either.
    if (!any)
        return QString();
    const double next = largest + 1;
    // A whole number is written without decimals or exponent, 16 as "16". A largest code of 12.5
    // goes to the line below and gives "13.5".
    if (next == double(qint64(next)))
        return QString::number(qint64(next));
    return QString::number(next, 'g', 15);
}

QString PriceListStore::holderOf(const QString& table, const QString& code, bool* ok, QSqlQuery* failed)
{
    *ok = false;
    // *ok is false here although no statement ran, so *failed has nothing to show.
    if (!PriceCategory::isTable(table))
        return QString();
    QSqlQuery query;
    if (!DispenseStore::select(query, QStringLiteral("SELECT Description FROM %1 WHERE Code=?").arg(table), {code})) {
        if (failed)
            *failed = std::move(query);
        return QString();
    }
    *ok = true;
    // A null text means that no item has the code; an item without a description gives an empty
    // text that is not null.
    return query.next() ? Db::notNull(Db::storedText(query.value(0))) : QString();
}

bool PriceListStore::identityChanged(const Identity& old, const Item& item)
{
    // These four are the fields that copies of the item carry, so a new price or supplier alone
    // does not count. Case matters: "Tablet" to "TABLET" is a change. The schedule is compared as
    // text, so an old empty text differs from schedule 0.
    return item.code != old.code || item.description != old.description || QString::number(item.schedule) != old.schedule
        || item.unit != old.unit;
}

TxResult PriceListStore::add(const QString& table, const Item& item, const QString& caption)
{
    if (!PriceCategory::isTable(table)) {
        // Refused before a transaction is opened; the result carries only the caption and the
        // message.
        TxResult refused;
        refused.caption = caption;
        refused.message = QCoreApplication::translate("Admin", "Unknown category %1").arg(table);
        return refused;
    }
    return Db::transact([&](DbWork& w) {
        QString held;
        // The check runs in the same transaction as the insert. The null `except` means that no
        // item is exempt.
        if (!holder(w, table, item.code, QString(), &held))
            return false;
        if (!held.isNull())
            return w.fail(caption, allocatedText(held, item.code));

        // Columns, marks and values must stay in step. Of the 18 columns, Quantity is fixed at '0'
        // and Remarks at '', so there are 16 marks for 16 values: a new item starts without stock
        // and without remarks.
        QString columns = QStringLiteral("Code,Description,Schedule,UnitOfMeasure,Price,MarkUp,Cost,Quantity,ReOrder,"
                                         "ToQuantity,OnOrder,Supplier,Description_A,UnitOfMeasure_A,Tax1,Tax2,Remarks,Active");
        QString marks = QStringLiteral("?,?,?,?,?,?,?,'0',?,?,?,?,?,?,?,?,'',?");
        QVariantList values{item.code, item.description, item.schedule, item.unit, DispenseStore::sqlNumber(item.price),
            DispenseStore::sqlNumber(item.markup), DispenseStore::sqlNumber(item.cost), DispenseStore::sqlNumber(item.reOrder),
            DispenseStore::sqlNumber(item.toQuantity), DispenseStore::sqlNumber(item.onOrder), item.supplier,
            item.descriptionAlt, item.unitAlt, yesNo(item.tax1), yesNo(item.tax2), yesNo(item.active)};
        // The extra column goes to the end of all three lists, which keeps the positions before it
        // unchanged.
        if (table == QLatin1String("Vaccination")) {
            columns += QStringLiteral(",DaysToReminder");
            marks += QStringLiteral(",?");
            values << item.daysToReminder;
        } else if (table == QLatin1String("Medication")) {
            columns += QStringLiteral(",doRxLabel");
            marks += QStringLiteral(",?");
            values << yesNo(item.rxLabel);
        }
        return w.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks), values);
    });
}

TxResult PriceListStore::change(const QString& table, const Identity& old, const Item& item, const QString& caption,
                                bool* renamed)
{
    // Worked out before anything can fail: *renamed says that the identity differs, not that the
    // change was stored.
    const bool rename = identityChanged(old, item);
    if (renamed)
        *renamed = rename;
    if (!PriceCategory::isTable(table)) {
        TxResult refused;
        refused.caption = caption;
        refused.message = QCoreApplication::translate("Admin", "Unknown category %1").arg(table);
        return refused;
    }
    return Db::transact([&](DbWork& w) {
        // An unchanged code is not looked up. The old code is exempt from the search, so that
        // changing "a1" to "A1" is not refused because of the item's own row where the database
        // ignores case.
        if (item.code != old.code) {
            QString held;
            if (!holder(w, table, item.code, old.code, &held))
                return false;
            if (!held.isNull())
                return w.fail(caption, allocatedText(held, item.code));
        }

        // The copies are found by the old values, since they hold the identity itself. A stock or
        // invoice line whose description or unit differs from the old one is left as it is.
        // Procedure lines are matched by code and category alone, and only their code is set.
        if (rename) {
            // The copies first: procedure lines, stock lines and invoice lines of the item.
            if (!updateRows(w, QStringLiteral("AutoProcContents"), QStringLiteral("id"), QStringLiteral("Code=? AND Category=?"),
                    {old.code, table}, QStringLiteral("Code=?"), {item.code}))
                return false;
            // Stock lines must match in schedule too. It is bound as a number, and an old schedule
            // that is no number becomes 0.
            if (!updateRows(w, QStringLiteral("StockTraceItem"), QStringLiteral("id"),
                    QStringLiteral("Category=? AND Code=? AND %1 AND Schedule=? AND %2")
                        .arg(sameText(w, "Description"), sameText(w, "UnitOfMeasure")),
                    {table, old.code, old.description, old.schedule.toInt(), old.unit},
                    QStringLiteral("Code=?,Description=?,Schedule=?,UnitOfMeasure=?"),
                    {item.code, item.description, item.schedule, item.unit}))
                return false;
            // Invoice lines are keyed by MyNumber, and the schedule is neither compared nor set
            // for them.
            if (!updateRows(w, QStringLiteral("InvoiceItem"), QStringLiteral("MyNumber"),
                    QStringLiteral("Category=? AND Code=? AND %1 AND %2").arg(sameText(w, "Description"), sameText(w, "UnitOfMeasure")),
                    {table, old.code, old.description, old.unit}, QStringLiteral("Code=?,Description=?,UnitOfMeasure=?"),
                    {item.code, item.description, item.unit}))
                return false;
        }

        // The row is still sought by the old code, which this statement may replace. Quantity and
        // Remarks are not in the list and keep their values. OnOrder stands before ToQuantity
        // here, the reverse of add, and the values follow that order.
        if (!w.exec(QStringLiteral("UPDATE %1 SET Code=?,Description=?,Schedule=?,UnitOfMeasure=?,Price=?,Markup=?,Cost=?,"
                                   "ReOrder=?,OnOrder=?,ToQuantity=?,Supplier=?,Description_A=?,UnitOfMeasure_A=?,Tax1=?,"
                                   "Tax2=?,Active=? WHERE Code=?")
                        .arg(table),
                {item.code, item.description, item.schedule, item.unit, DispenseStore::sqlNumber(item.price),
                    DispenseStore::sqlNumber(item.markup), DispenseStore::sqlNumber(item.cost),
                    DispenseStore::sqlNumber(item.reOrder), DispenseStore::sqlNumber(item.onOrder),
                    DispenseStore::sqlNumber(item.toQuantity), item.supplier, item.descriptionAlt, item.unitAlt,
                    yesNo(item.tax1), yesNo(item.tax2), yesNo(item.active), old.code}))
            return false;
        // By now the row has its new code, so item.code finds it; old.code would miss it after a
        // change of code.
        if (table == QLatin1String("Vaccination"))
            return w.exec(QStringLiteral("UPDATE Vaccination SET DaysToReminder=? WHERE Code=?"), {item.daysToReminder, item.code});
        if (table == QLatin1String("Medication"))
            return w.exec(QStringLiteral("UPDATE Medication SET doRxLabel=? WHERE Code=?"), {yesNo(item.rxLabel), item.code});
        return true;
    });
}

TxResult PriceListStore::remove(const QString& table, const Removal& r)
{
    if (!PriceCategory::isTable(table)) {
        TxResult refused;
        refused.caption = QCoreApplication::translate("Admin", "Delete Entry");
        refused.message = QCoreApplication::translate("Admin", "Unknown category %1").arg(table);
        return refused;
    }
    return Db::transact([&](DbWork& w) {
        // Categories without stock leave no adjustment record: the row is simply deleted.
        if (!PriceCategory::isStock(table))
            return w.exec(QStringLiteral("DELETE FROM %1 WHERE Code=?").arg(table), {r.code});

        // The adjustment record first, then the stock row (the suite's lock order).
        QSqlQuery trace;
        if (!w.exec(trace,
                QStringLiteral("INSERT INTO StockTrace (MyDate, SP, Notes, Supplier, InvoiceNumber, Adjustment) "
                               "VALUES (?,'Admin',?,?,'','Y')"),
                {r.today, r.note, r.supplier}))
            return false;
        // The stock line below refers to the record by this number, so it is read right after the
        // insert, before another one can take its place.
        const qint64 number = w.lastId(QStringLiteral("stocktrace_seq"));
        // Without a number the stock line would belong to no record, so the removal stops and the
        // record just inserted is given up with it.
        if (number <= 0)
            return w.fail(QCoreApplication::translate("Admin", "Delete Entry"),
                QCoreApplication::translate("Admin", "The number of the stock record could not be read"));
        bool ok = false;
        // The quantity is read under a lock and not taken from the caller: no other station can
        // change it between this read and the delete, so the record shows what was really removed.
        // A null quantity is recorded as 0.
        const QVariant held
            = w.value(w.forUpdate(QStringLiteral("SELECT Quantity FROM %1 WHERE Code=?").arg(table)), {r.code}, &ok);
        if (!ok)
            return false;
        if (!w.exec(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Category,Quantity, UnitOfMeasure, Description, "
                                   "Schedule, Batch) VALUES (?,?,?,?,?,?,'')"),
                {number, table, DispenseStore::sqlNumber(held.toDouble()), r.unit, r.description, r.schedule}))
            return false;
        // Comes last, because the quantity had to be read from this row.
        return w.exec(QStringLiteral("DELETE FROM %1 WHERE Code=?").arg(table), {r.code});
    });
}

bool PriceListStore::suppliers(QStringList* names, QSqlQuery* failed)
{
    QSqlQuery query;
    // The names come in the database's own order, repeated or empty ones included.
    if (!AdminSql::run(query, QStringLiteral("SELECT Company FROM Supply"), {}, failed))
        return false;
    while (query.next())
        *names << Db::storedText(query.value(0));
    return true;
}

bool PriceListStore::listRows(const QString& table, QList<QVariantList>* rows, QSqlQuery* failed)
{
    if (!PriceCategory::isTable(table))
        return false;
    QSqlQuery query;
    query.setForwardOnly(true);
    // Active='N' is false for items in use, and false sorts before true, so inactive items come
    // last, each group by description.
    if (!AdminSql::run(query,
                       QStringLiteral(
                           "SELECT  Code, Description, Schedule, UnitOfMeasure, Cost, Price, Quantity, OnOrder, "
                           "OrderDate,Active,ReOrder FROM %1 ORDER BY Active='N',Description")
                           .arg(table),
                       {}, failed))
        return false;
    // The whole result is read before the caller runs statements of its own on the same
    // connection (a PostgreSQL connection would drop the rest of an unread result).
    while (query.next()) {
        QVariantList values;
        // Must equal the number of columns selected above; callers get the values by position,
        // Code at 0 and ReOrder at 10.
        for (int i = 0; i < 11; ++i)
            values << query.value(i);
        *rows << values;
    }
    return true;
}

bool PriceListStore::itemRow(const QString& table, const QString& code, QVariantList* row, bool* found,
                             QSqlQuery* failed)
{
    *found = false;
    if (!PriceCategory::isTable(table))
        return false;
    // Each of these two tables has one column that the others lack; naming it for another table
    // would make the statement fail.
    const bool vaccination = table == QLatin1String("Vaccination");
    const bool medication = table == QLatin1String("Medication");
    const QString sql =
        QStringLiteral("SELECT Code, Description, Schedule, UnitOfMeasure, Price, MarkUp, Cost, Quantity, "
                       "ReOrder, ToQuantity, OnOrder, Supplier, Description_A, UnitOfMeasure_A,Tax1,Tax2,"
                       "Remarks,Active")
        + (vaccination ? QStringLiteral(", DaysToReminder") : QString())
        + (medication ? QStringLiteral(", doRxLabel") : QString()) + QStringLiteral(" From ") + table
        + QStringLiteral(" where Code = ?");
    // Only the statement with its placeholder is logged, not the code that is looked up.
    qDebug("%s", qPrintable(sql));
    QSqlQuery query;
    if (!AdminSql::run(query, sql, {code}, failed))
        return false;
    // A row whose code is null counts as not found. The result is still true, since the read
    // itself worked.
    if (!query.next() || query.value(0).isNull())
        return true;
    *found = true;
    // The 18 common columns end with Active at position 17; the extra one, where there is one, is
    // at 18. A column added to the statement has to be counted here too.
    const int columns = 18 + ((vaccination || medication) ? 1 : 0);
    for (int i = 0; i < columns; ++i)
        *row << query.value(i);
    return true;
}

bool PriceListStore::remarks(const QString& table, const QString& code, QString* remarks, QSqlQuery* failed)
{
    if (!PriceCategory::isTable(table))
        return false;
    QSqlQuery query;
    if (!AdminSql::run(query, QStringLiteral("SELECT Remarks FROM %1 WHERE Code=?").arg(table), {code}, failed))
        return false;
    *remarks = query.next() ? Db::notNull(Db::storedText(query.value(0))) : QString();
    // True also when no item has the code: *remarks is then null, whereas an item without remarks
    // gives an empty text that is not null.
    return true;
}

bool PriceListStore::storeRemarks(const QString& table, const QString& code, const QString& remarks, QSqlQuery* failed)
{
    if (!PriceCategory::isTable(table))
        return false;
    QSqlQuery update;
    // Remarks have this write of their own because change does not touch them. Blanks at both ends
    // are cut off, so a text of blanks alone clears the remarks.
    return AdminSql::run(update, QStringLiteral("UPDATE %1 SET Remarks=? WHERE Code=?").arg(table),
                         {Db::notNull(remarks.trimmed()), code}, failed);
}
