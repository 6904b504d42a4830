/*
 * Keeps the dispensed lines in the Invoice and InvoiceItem tables and the price-list quantities in
 * step with them. store finds or creates the pending invoice, inserts the lines and takes their
 * quantities off stock; takeBack reads the lines out again, returns the quantities and deletes the
 * invoice, while append and discard leave stock alone. Each of these runs as one transaction, and
 * a helper's false is passed straight up to end it. Where the pending status matters, it is tested
 * on the locked row, because another station may have completed the invoice since it was found.
 */
#include "dispensestore.h"

#include "accountguard.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <map>

#include "dbreconnect.h"
#include "money.h"
#include "pricecategory.h"
#include "storedtext.h"

namespace {
// A date column as "yyyy-MM-dd", whether the driver returns a date or a text.
QString isoDate(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // A text value is passed on as stored, without checking its form.
    return Db::storedText(value);
}

// Locks the Invoice row and tells whether it is still pending.
bool lockPending(DbWork& w, int number, bool* pending)
{
    // False means only that the statement failed. A missing invoice gives true with *pending
    // false, the same as a completed one, so callers test both results.
    QSqlQuery row;
    if (!w.exec(row, w.forUpdate(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=?")), {number}))
        return false;
    *pending = row.next() && Db::storedText(row.value(0)).trimmed() == QLatin1String("P");
    return true;
}
} // namespace

// Writes a number with at most six decimals and no trailing zeros: 12.5 becomes "12.500000" and
// then "12.5".
QString DispenseStore::sqlNumber(double value)
{
    QString text = QString::number(value, 'f', 6);
    // The fixed format always has a point, which stops the loop: "100.000000" shrinks to "100."
    // and never to "1".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and would be left as "-0".
    if (text == QLatin1String("-0") || text.isEmpty())
        text = QStringLiteral("0");
    return text;
}

// A pet number above zero is enough to find the invoice, whatever its account. Other values do not
// name one patient, so the account has to narrow them. *values is replaced, with the pet first, in
// the order of the placeholders.
QString DispenseStore::pendingCondition(int account, int pet, QVariantList* values)
{
    values->clear();
    *values << pet;
    if (pet > 0)
        return QStringLiteral("PetNumber=? AND Status='P'");
    *values << account;
    return QStringLiteral("PetNumber=? AND Status='P' AND AccountNumber=?");
}

bool DispenseStore::select(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    return Db::select(query, sql, values); // once more after a lost connection
}

// Gives the highest pending number, or 0 both when there is none and when the query failed; only
// *ok tells these apart.
int DispenseStore::pendingInvoice(int account, int pet, bool* ok)
{
    QVariantList values;
    const QString where = pendingCondition(account, pet, &values);
    QSqlQuery q;
    const bool ran = select(q, QStringLiteral("SELECT MAX(MyNumber) FROM Invoice WHERE ") + where, values);
    if (ok)
        *ok = ran;
    if (!ran || !q.next())
        return 0;
    return q.value(0).toInt();
}

// Looks for a pending invoice of the patient and also for one of the account under pet number -1.
// *pending is set only when true is returned.
bool DispenseStore::hasPending(int account, int pet, bool* pending)
{
    QVariantList values;
    const QString patient = pendingCondition(account, pet, &values);
    // The second half of the UNION has a placeholder of its own: pet 7 of account 12 binds 7, 12,
    // and pet -1 binds -1, 12, 12.
    values << account;
    QSqlQuery q;
    if (!select(q,
                QStringLiteral("SELECT MAX(n) FROM (SELECT MAX(MyNumber) AS n FROM Invoice WHERE %1 UNION ALL "
                               "SELECT MAX(MyNumber) AS n FROM Invoice WHERE PetNumber=-1 AND Status='P' "
                               "AND AccountNumber=?) p")
                    .arg(patient),
                values)
        || !q.next())
        return false;
    // The outer MAX skips a half without rows and is null only when both found nothing.
    if (pending)
        *pending = !q.value(0).isNull() && q.value(0).toInt() != 0;
    return true;
}

bool DispenseStore::insertLines(DbWork& w, int number, int pet, const QList<Line>& lines, bool upperCase)
{
    // A few lines per statement (one round trip for a whole invoice); the keys grow in row
    // order, so the rows keep the list's order.
    static const QString head
        = QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,"
                         "UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) VALUES ");
    static const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const int perStatement = 50;
    // 120 lines go out as statements of 50, 50 and 20 rows; an empty list runs none and succeeds.
    for (int first = 0; first < lines.size(); first += perStatement) {
        const int rows = qMin(perStatement, int(lines.size()) - first);
        QStringList placeholders;
        QVariantList values;
        for (int i = first; i < first + rows; ++i) {
            const Line& line = lines.at(i);
            // Notes and remarks keep their case even when capitals are asked for.
            const bool capitals = upperCase && !PriceCategory::isText(line.category);
            const QString description = line.description.trimmed();
            const QString descriptionAlt = line.descriptionAlt.trimmed();
            const QString date = line.date.trimmed();
            placeholders << row;
            // The values follow the column order in head, so a new column has to be added in head,
            // row and here. An empty date is bound as null, not as an empty text.
            values << (date.isEmpty() ? QVariant() : QVariant(date)) << number << pet << line.vet.trimmed()
                   << sqlNumber(line.quantity) << line.category.trimmed() << line.code.trimmed() << line.unit.trimmed()
                   << line.unitAlt.trimmed() << Money::sqlAmount(line.price) << sqlNumber(line.discount)
                   << (capitals ? description.toUpper() : description) << (capitals ? descriptionAlt.toUpper() : descriptionAlt)
                   << line.tax1.trimmed() << line.tax2.trimmed() << line.batch.trimmed() << line.expiry.trimmed();
        }
        QSqlQuery insert;
        if (!w.exec(insert, head + placeholders.join(QLatin1Char(',')), values))
            return false;
    }
    return true;
}

// Adds sign times the summed quantity of each item to its price-list row: lines of 2 and 3 of one
// code with sign -1 give a single change of -5. ActiveStock reaches stock categories and active
// rows only; any other scope takes every price-list table, active or not.
bool DispenseStore::changeStock(DbWork& w, const QList<Line>& lines, double sign, StockScope scope)
{
    // One change per item, in the suite's lock order: Code, then category word.
    std::map<std::pair<QString, QString>, double> changes;
    for (const Line& line : lines) {
        const QString code = line.code.trimmed();
        const bool reached = scope == ActiveStock ? PriceCategory::isStock(line.category) : PriceCategory::isTable(line.category);
        // Lines without a code, such as free text, have no stock row to change.
        if (code.isEmpty() || !reached)
            continue;
        changes[{code, line.category}] += line.quantity;
    }
    // One prepared statement per table, run once per item.
    QHash<QString, QSqlQuery> updates;
    // The map is walked in sorted order, so two transactions changing the same items reach the
    // rows in the same sequence and do not deadlock on them.
    for (const auto& change : changes) {
        const double amount = sign * change.second;
        // Lines that cancel each other out need no update.
        if (amount == 0)
            continue;
        const QString& table = change.first.second; // one of the price-list tables (checked above)
        auto update = updates.find(table);
        if (update == updates.end()) {
            update = updates.insert(table, QSqlQuery());
            const QString active = scope == ActiveStock ? QStringLiteral(" AND Active='Y'") : QString();
            // The table name cannot be a bound value, which is why each table needs its own
            // statement.
            if (!w.prepare(*update, QStringLiteral("UPDATE %1 SET Quantity=Quantity+? WHERE Code=?%2").arg(table, active)))
                return false;
        }
        // The quantity is changed relative to what is stored, so changes made by other stations in
        // the meantime are kept.
        if (!w.run(*update, {sqlNumber(amount), change.first.first}))
            return false;
    }
    return true;
}

// Adds the lines to the pending invoice, or to a new one when there is none or the request wants
// its own. In the result, created, usedEdited and nothing tell the caller which way it went.
DispenseStore::Result DispenseStore::store(const Request& r, const QList<Line>& lines)
{
    Result result;
    result.tx = Db::transact([&](DbWork& w) {
        // Set inside the body, so that each run of it starts from the same values.
        result.number = 0;
        result.created = false;
        result.usedEdited = false;
        result.nothing = false;

        if (!r.ownInvoice) {
            QVariantList values;
            const QString where = pendingCondition(r.account, r.pet, &values);
            bool ok = false;
            // This read takes no lock; the number is only a candidate until lockPending has
            // confirmed it.
            const int pending = w.value(QStringLiteral("SELECT MAX(MyNumber) FROM Invoice WHERE ") + where, values, &ok).toInt();
            if (!ok)
                return false;
            if (pending > 0) {
                // Completed by another station since the search: the lines go to a new invoice.
                bool open = false;
                if (!lockPending(w, pending, &open))
                    return false;
                if (open)
                    result.number = pending;
            }
        }

        // No invoice to add to and no lines to put on a new one: end without writing. With a
        // pending invoice an empty list goes on and yields its number.
        if (result.number == 0 && lines.isEmpty()) {
            result.nothing = true;
            return w.abort();
        }
        // The account and the patient of the page, held against a merge or purge elsewhere. A
        // new invoice takes the page's account, so its patient must belong to it; lines added to
        // the pet's pending invoice go there whatever its account.
        if (!AccountGuard::hold(w, r.account, r.pet, result.number == 0))
            return false;

        if (result.number == 0) {
            bool ok = false;
            bool taken = false;
            // An edited invoice gets its old number back if no row has taken it since; otherwise
            // it is numbered like a new one.
            if (r.editedNumber > 0) {
                w.value(QStringLiteral("SELECT MyNumber FROM Invoice WHERE MyNumber=?"), {r.editedNumber}, &ok, &taken);
                if (!ok)
                    return false;
            }
            // Shared by both INSERT statements, whose columns must keep this order; the first puts
            // the number in front.
            const QVariantList common{r.today, r.pet, r.account, sqlNumber(r.tax1), sqlNumber(r.tax2), r.cashier.trimmed()};
            if (r.editedNumber > 0 && !taken) {
                if (!w.exec(
                        QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                       "VALUES (?,?,?,?,'P',?,?,?)"),
                        QVariantList{r.editedNumber} + common))
                    return false;
                result.number = r.editedNumber;
                result.usedEdited = true;
            } else {
                // PostgreSQL returns the new number with the insert; the others' drivers know it.
                const QString returning = w.isPostgres() ? QStringLiteral(" RETURNING MyNumber") : QString();
                QSqlQuery insert;
                if (!w.exec(insert,
                        QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                                       "VALUES (?,?,?,'P',?,?,?)")
                            + returning,
                        common))
                    return false;
                // Where RETURNING is not used, or gave no row, the number is asked from the
                // driver.
                const qint64 id = !returning.isEmpty() && insert.next()
                    ? insert.value(0).toLongLong()
                    : w.lastId(insert, QStringLiteral("invoice_mynumber_seq"));
                // Without a number the lines could not be tied to their invoice, so the
                // transaction fails here.
                if (id <= 0)
                    return w.fail(QStringLiteral("Clinova"), QStringLiteral("The number of the new invoice could not be read"));
                result.number = int(id);
            }
            result.created = true;
        }

        // Lines and stock belong to the same transaction, so neither is stored without the other.
        return insertLines(w, result.number, r.pet, lines, r.upperCase) && (!r.stock || changeStock(w, lines, -1));
    });
    // A number given during a transaction that did not commit must not reach the caller as an
    // existing invoice.
    if (!result.tx.committed() && !result.nothing)
        result.number = 0;
    return result;
}

TxResult DispenseStore::append(int number, int pet, const QList<Line>& lines, bool upperCase)
{
    return Db::transact([&](DbWork& w) {
        // The invoice row, then its account and the patient the lines name: an invoice purged
        // with its client, or a patient merged away, takes no lines.
        return AccountGuard::holdStoredInvoice(w, number, pet) && insertLines(w, number, pet, lines, upperCase);
    });
}

TxResult DispenseStore::discard(int number)
{
    return Db::transact([&](DbWork& w) {
        bool open = false;
        if (!lockPending(w, number, &open))
            return false;
        // Completed or deleted in the meantime: nothing is removed.
        if (!open)
            return w.abort();
        // The items go before the invoice they refer to. Their quantities are not returned to
        // stock; takeBack does that.
        return w.exec(QStringLiteral("DELETE FROM InvoiceItem WHERE InvoiceNumber=?"), {number})
            && w.exec(QStringLiteral("DELETE FROM Invoice WHERE MyNumber=?"), {number});
    });
}

// Moves a pending invoice back to the page. *gone tells that it was no longer pending, *refused
// that the operator may not handle one of its lines; in both cases the database stays as it was.
// *lines may be filled even then, so the caller uses it only after a commit.
TxResult DispenseStore::takeBack(int number, const LineCheck& allowed, QList<Line>* lines, bool* gone, bool* refused)
{
    return Db::transact([&](DbWork& w) {
        lines->clear();
        *gone = false;
        *refused = false;
        bool open = false;
        if (!lockPending(w, number, &open))
            return false;
        if (!open) {
            *gone = true;
            return w.abort();
        }
        {
            // The value indexes follow the column order of this SELECT.
            QSqlQuery q;
            if (!w.exec(q,
                    QStringLiteral("SELECT Vet,Quantity,Description,Price,Category,Code,UnitOfMeasure,MyDate,Description_A,"
                                   "UnitOfMeasure_A,Discount,Tax1,Tax2,Batch,Expiry FROM InvoiceItem "
                                   "WHERE InvoiceNumber=? ORDER BY MyNumber"),
                    {number}))
                return false;
            while (q.next()) {
                Line line;
                line.vet = Db::storedText(q.value(0));
                line.quantity = q.value(1).toDouble();
                line.description = Db::storedText(q.value(2));
                line.price = q.value(3).toDouble();
                line.category = Db::storedText(q.value(4)).trimmed();
                line.code = Db::storedText(q.value(5)).trimmed();
                line.unit = Db::storedText(q.value(6));
                line.date = isoDate(q.value(7));
                line.descriptionAlt = Db::storedText(q.value(8));
                line.unitAlt = Db::storedText(q.value(9));
                line.discount = q.value(10).toDouble();
                line.tax1 = Db::storedText(q.value(11)).trimmed();
                line.tax2 = Db::storedText(q.value(12)).trimmed();
                line.batch = Db::storedText(q.value(13));
                line.expiry = Db::storedText(q.value(14));
                *lines << line;
            }
        }
        for (const Line& line : *lines) {
            if (line.code.isEmpty())
                continue;
            // A false answer can also come from a failed query, so the transaction is asked before
            // it counts as a refusal. One refused line keeps the whole invoice.
            if (!allowed(w, line.category, line.code)) {
                if (w.failed())
                    return false;
                *refused = true;
                return w.abort();
            }
        }
        // The opposite sign to store, with the same default scope, so the quantities taken off
        // there come back here before the lines are deleted.
        return changeStock(w, *lines, +1) && w.exec(QStringLiteral("DELETE FROM InvoiceItem WHERE InvoiceNumber=?"), {number})
            && w.exec(QStringLiteral("DELETE FROM Invoice WHERE MyNumber=?"), {number});
    });
}
