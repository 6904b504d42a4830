/*
 * Reads and writes procedures and their lines, running each statement through AdminSql::run except
 * the deletion, which is a transaction of its own. A caller turns a description into a key with
 * key() and passes that key to the calls that list, change or delete. A category word becomes a
 * table name inside the SQL text, so the reads that use it so test it with PriceCategory::isTable
 * first. No state is kept between calls: descriptions and prices are fetched from the category
 * tables at each read.
 */
#include "autoprocstore.h"

#include <QSqlQuery>

#include "adminsql.h"
#include "dispensestore.h"
#include "pricecategory.h"
#include "storedtext.h"

namespace {
// Runs a statement whose rows are not read.
bool exec(const QString& sql, const QVariantList& values, QSqlQuery* failed)
{
    QSqlQuery query;
    return AdminSql::run(query, sql, values, failed);
}
} // namespace

int AutoProcStore::key(const QString& name, bool* ok, QSqlQuery* failed)
{
    QSqlQuery query;
    *ok = AdminSql::run(query, QStringLiteral("SELECT Code from AutoProc WHERE Description=? ORDER BY Code"), {name},
                        failed);
    // -1 stands for a failed read as well as for no match; only *ok tells the two apart.
    if (!*ok)
        return -1;
    return query.next() ? query.value(0).toInt() : -1;
}

bool AutoProcStore::names(QStringList* names, QSqlQuery* failed)
{
    QSqlQuery query;
    if (!AdminSql::run(query, QStringLiteral("SELECT Description FROM AutoProc ORDER BY Description"), {}, failed))
        return false;
    while (query.next())
        *names << Db::storedText(query.value(0));
    return true;
}

bool AutoProcStore::descriptions(const QString& category, QStringList* descriptions, QSqlQuery* failed)
{
    // A table name cannot be bound, so the word is tested before it enters the SQL text. This
    // false leaves *failed untouched: there is no query error to show.
    if (!PriceCategory::isTable(category))
        return false;
    QSqlQuery query;
    if (!AdminSql::run(query, QStringLiteral("SELECT Description FROM %1 ORDER BY Description").arg(category), {},
                       failed))
        return false;
    while (query.next())
        *descriptions << Db::storedText(query.value(0));
    return true;
}

QString AutoProcStore::itemCode(const QString& category, const QString& description, bool* ok, QSqlQuery* failed)
{
    *ok = true;
    // An unknown word is no error here: *ok stays true, as it does when no item has the
    // description.
    if (!PriceCategory::isTable(category))
        return QString();
    QSqlQuery query;
    if (!AdminSql::run(query, QStringLiteral("SELECT Code FROM %1 WHERE Description=?").arg(category), {description},
                       failed)) {
        *ok = false;
        return QString();
    }
    return query.next() ? Db::notNull(Db::storedText(query.value(0))) : QString();
}

bool AutoProcStore::lines(int key, QList<Line>* lines, QSqlQuery* failed)
{
    QSqlQuery query;
    if (!AdminSql::run(
            query,
            QStringLiteral(
                "SELECT Quantity,Category,Code,Charge from AutoProcContents  WHERE ProcId=? ORDER BY id Desc"),
            {key}, failed))
        return false;
    // Read newest first; each line goes to the front, so the list is in the order of adding.
    QList<Line> read;
    bool complete = true;
    while (query.next()) {
        Line line;
        line.quantity = query.value(0).toDouble();
        line.category = Db::storedText(query.value(1)).trimmed();
        line.code = Db::notNull(Db::storedText(query.value(2)));
        line.charge = Db::storedText(query.value(3)).trimmed();
        if (PriceCategory::isTable(line.category)) {
            QSqlQuery item;
            if (!AdminSql::run(
                    item, QStringLiteral("SELECT Description, Price,Tax1,Tax2 FROM %1 WHERE Code=?").arg(line.category),
                    {line.code}, failed)) {
                complete = false;
                break;
            }
            // A line whose item is gone stays in the list with an empty description and price 0,
            // so its linePrice() is 0.
            if (item.next()) {
                line.description = Db::storedText(item.value(0));
                line.price = item.value(1).toDouble();
            }
        }
        // Ids 9, 8, 7 arrive in that order and end up as 7, 8, 9.
        read.prepend(line);
    }
    *lines << read;
    return complete;
}

bool AutoProcStore::add(const QString& name, QSqlQuery* failed)
{
    const QString description = name.trimmed();
    // A name of blanks alone is refused as well, with *failed left as it was.
    if (description.isEmpty())
        return false;
    return exec(QStringLiteral("INSERT INTO  AutoProc (Description) VALUES (?)"), {description}, failed);
}

bool AutoProcStore::rename(int key, const QString& name, QSqlQuery* failed)
{
    return exec(QStringLiteral("UPDATE AutoProc SET Description=? WHERE Code=?"), {Db::notNull(name.trimmed()), key},
                failed);
}

TxResult AutoProcStore::remove(int key)
{
    // The lines go before the procedure whose key they hold, and && skips the second statement
    // when the first fails.
    return Db::transact([key](DbWork& w) {
        return w.exec(QStringLiteral("DELETE from AutoProcContents WHERE ProcId=?"), {key})
            && w.exec(QStringLiteral("DELETE from AutoProc WHERE Code=?"), {key});
    });
}

bool AutoProcStore::addLine(int key, const QString& category, const QString& code, double quantity, QSqlQuery* failed)
{
    return exec(QStringLiteral("INSERT into AutoProcContents (Quantity, Category, Code, ProcId) VALUES (?,?,?,?)"),
                {DispenseStore::sqlNumber(quantity), category, Db::notNull(code), key}, failed);
}

bool AutoProcStore::updateLine(int key, const Line& old, const QString& category, const QString& code, double quantity,
                               bool charged, bool* found, QSqlQuery* failed)
{
    *found = false;
    // The row's id is looked up first and the update goes by that id. When two lines hold the same
    // category, quantity and code, only the one with the lower id is rewritten; an update by the
    // old values would change both.
    QSqlQuery line;
    if (!AdminSql::run(
            line,
            QStringLiteral(
                "SELECT id FROM AutoProcContents WHERE ProcId=? AND Category=? AND Quantity=? AND Code=? ORDER BY id"),
            {key, old.category, DispenseStore::sqlNumber(old.quantity), old.code}, failed))
        return false;
    // True here means that the statement ran; the caller must look at *found to know whether a
    // line was there.
    if (!line.next())
        return true;
    *found = true;
    const QVariant id = line.value(0);
    return exec(QStringLiteral("UPDATE AutoProcContents Set Category=?, Quantity=?, Code=?, Charge=? WHERE id=?"),
                {category, DispenseStore::sqlNumber(quantity), Db::notNull(code),
                 charged ? QStringLiteral("Y") : QStringLiteral("N"), id},
                failed);
}

bool AutoProcStore::removeLines(int key, const QString& category, const QString& code, QSqlQuery* failed)
{
    // The quantity is not compared: lines of 1 and of 5 of the same item both go.
    return exec(QStringLiteral("DELETE FROM AutoProcContents WHERE ProcId=? AND Category=? AND Code=?"),
                {key, category, code}, failed);
}
