/*
 * Brings the quantity columns of an existing database up to the type and scale that the header
 * fixes. One list of table and column pairs drives everything: the server path compares it with
 * the scales in information_schema and alters the columns that fall short, while the SQLite path
 * edits the stored CREATE TABLE texts. Both first collect their work and return early when there
 * is none, so a repeated run writes nothing. Changed names are handed back as "Table.Column", and
 * errors carry the database's message followed by the statement.
 */
#include "quantitycolumns.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "dbtransaction.h"

namespace {

// quantityColumns() pairs each of these tables with each of the stock columns below, so a name
// added to either list multiplies through.
const char* const priceLists[] = {"Consult", "Diagnosis", "Goods", "Hospital", "Injection", "Lab", "Medication", "Proc",
                                  "Vaccination"};
const char* const stockColumns[] = {"Quantity", "ReOrder", "OnOrder", "ToQuantity"};

// Servers differ in the case in which they report names: PostgreSQL folds unquoted ones to lower
// case. Lower-casing both sides lets "Goods" and "goods" meet as "goods.quantity".
QString key(const QString& table, const QString& column)
{
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

// Returns false in every case, so a caller can report and leave in one statement. The error
// pointer may be null.
bool fail(QSqlQuery& q, const QString& sql, QString* error)
{
    if (error)
        *error = q.lastError().text() + QLatin1Char('\n') + sql;
    return false;
}

// Table.column (lower case) -> the column's scale, for every numeric column of the database.
bool readScales(QSqlDatabase& db, DbSchema::Dialect dialect, QHash<QString, int>* scales, QString* error)
{
    QSqlQuery q(db);
    // Both queries keep to the current database or schema, so a table of the same name elsewhere
    // on the server cannot supply a wrong scale.
    const QString sql = dialect == DbSchema::MySql
                            ? QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, NUMERIC_SCALE FROM information_schema.COLUMNS "
                                             "WHERE TABLE_SCHEMA=DATABASE() AND NUMERIC_SCALE IS NOT NULL")
                            : QStringLiteral("SELECT table_name, column_name, numeric_scale FROM information_schema.columns "
                                             "WHERE table_schema=current_schema() AND numeric_scale IS NOT NULL");
    if (!q.exec(sql))
        return fail(q, sql, error);
    while (q.next())
        scales->insert(key(q.value(0).toString(), q.value(1).toString()), q.value(2).toInt());
    return true;
}

// The statements are all built before the first one runs, so the catalogue is read once and a
// database that is up to date never opens a transaction.
bool widenServer(QSqlDatabase& db, DbSchema::Dialect dialect, QStringList* changed, QString* error, bool ownTransaction)
{
    QHash<QString, int> scales;
    if (!readScales(db, dialect, &scales, error))
        return false;
    QStringList statements;
    QStringList names;
    for (const DbSchema::QuantityColumn& c : DbSchema::quantityColumns()) {
        // A column that the database lacks is passed over, not treated as an error. One with scale
        // 2 is below 3 and gets an ALTER; one with scale 3 or more is left alone, which makes a
        // second run harmless and never narrows a column.
        const auto found = scales.constFind(key(c.table, c.column));
        if (found == scales.constEnd() || *found >= DbSchema::quantityScale())
            continue;
        const QString type = QLatin1String(DbSchema::quantityType());
        // MySQL's script declares every quantity column nullable with DEFAULT 0; MODIFY restates
        // the whole definition. PostgreSQL's TYPE keeps the default and nullability.
        statements << (dialect == DbSchema::MySql
                           ? QStringLiteral("ALTER TABLE %1 MODIFY %2 %3 DEFAULT 0").arg(c.table, c.column, type)
                           : QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(c.table.toLower(), c.column.toLower(), type));
        // names runs parallel to statements: entry i names the column that statement i widens,
        // which the loop below relies on.
        names << c.table + QLatin1Char('.') + c.column;
    }
    if (statements.isEmpty())
        return true;
    // PostgreSQL takes the whole change in one transaction; MySQL commits each ALTER by itself,
    // and a column widened before a failure stays widened (a later run picks up the rest).
    const bool transaction =
        ownTransaction && dialect == DbSchema::Postgres && db.driver()->hasFeature(QSqlDriver::Transactions);
    if (transaction && !db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Names are gathered here first and reach *changed only when their fate is known. After a
    // rollback of this function's own transaction none are reported; without one, those altered
    // before the failure are.
    QStringList done;
    for (int i = 0; i < statements.size(); ++i) {
        QSqlQuery q(db);
        Db::statementHook(statements.at(i));
        if (!q.exec(statements.at(i))) {
            fail(q, statements.at(i), error);
            if (transaction)
                db.rollback();
            else if (changed)
                *changed << done;
            return false;
        }
        done << names.at(i);
    }
    // A commit can still fail after every ALTER succeeded; the rollback then ends the transaction,
    // and no column is reported.
    if (transaction && !db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (changed)
        *changed << done;
    return true;
}

// SQLite keeps a column's values by its affinity, NUMERIC for DECIMAL(10,2) and DECIMAL(11,3)
// alike, so three decimals were never cut: only the declared type in the schema text changes.
// Such a change leaves every stored page as it is, which is what SQLite's writable schema
// allows; the schema version is raised so every connection reads the new text.
bool widenSqlite(QSqlDatabase& db, QStringList* changed, QString* error, bool ownTransaction)
{
    // Grouping by table lets several columns of one table be changed in a single text and written
    // back with one UPDATE. The second map keeps the schema's own spelling for the names reported
    // to the caller.
    QHash<QString, QStringList> byTable; // table (lower case) -> its quantity columns
    QHash<QString, QString> tableName;
    for (const DbSchema::QuantityColumn& c : DbSchema::quantityColumns()) {
        byTable[c.table.toLower()] << c.column;
        tableName[c.table.toLower()] = c.table;
    }
    QSqlQuery q(db);
    const QString list = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table'");
    if (!q.exec(list))
        return fail(q, list, error);
    struct Rewrite {
        QString table, sql;
        QStringList columns;
    };
    QList<Rewrite> rewrites;
    while (q.next()) {
        const QString table = q.value(0).toString();
        const auto columns = byTable.constFind(table.toLower());
        if (columns == byTable.constEnd())
            continue;
        QString sql = q.value(1).toString();
        Rewrite r{table, QString(), {}};
        for (const QString& column : *columns) {
            // The column's definition as the script wrote it: its name after "(" or ", ", then
            // its type.
            const QRegularExpression old(QStringLiteral("([(,]\\s*)(%1)(\\s+)DECIMAL\\s*\\(\\s*(\\d+)\\s*,\\s*([0-2])\\s*\\)")
                                             .arg(QRegularExpression::escape(column)),
                                         QRegularExpression::CaseInsensitiveOption);
            // The scale must be 0 to 2, so DECIMAL(10,2) matches and an already widened
            // DECIMAL(11,3) does not. Requiring "(" or "," before the name keeps a search for
            // Quantity from hitting the end of ToQuantity.
            const QRegularExpressionMatch m = old.match(sql);
            if (!m.hasMatch())
                continue;
            // Only the type is replaced; the separator, the name as written and the spacing are
            // put back. ", Quantity DECIMAL(10,2) DEFAULT 0" becomes ", Quantity DECIMAL(11,3)
            // DEFAULT 0". The next column is searched for in the text already changed, so the
            // edits add up.
            sql.replace(m.capturedStart(), m.capturedLength(),
                        m.captured(1) + m.captured(2) + m.captured(3) + QLatin1String(DbSchema::quantityType()));
            r.columns << tableName.value(table.toLower()) + QLatin1Char('.') + column;
        }
        if (r.columns.isEmpty())
            continue;
        r.sql = sql;
        rewrites << r;
    }
    // Ends the read of sqlite_master before the same table is written; a SELECT still open would
    // keep its lock on the database.
    q.finish();
    if (rewrites.isEmpty())
        return true;

    // Each step goes through here so that the statement hook sees it and a failure fills *error. A
    // failed prepare skips the binding and the execution.
    auto exec = [&](const QString& sql, const QVariantList& values = {}) {
        Db::statementHook(sql);
        QSqlQuery s(db);
        bool ok = s.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            s.bindValue(i, values.at(i));
        ok = ok && s.exec();
        if (!ok)
            fail(s, sql, error);
        return ok;
    };
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA schema_version")) || !version.next())
        return fail(version, QStringLiteral("PRAGMA schema_version"), error);
    // Read before the change, because the new number is this one plus one: 41 becomes 42. Other
    // connections compare it with their own copy and reload the schema when it differs.
    const qint64 schemaVersion = version.value(0).toLongLong();
    version.finish();

    // IMMEDIATE takes the write lock at once, so a competing writer is met here and not halfway
    // through the updates.
    if (ownTransaction && !exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    bool ok = exec(QStringLiteral("PRAGMA writable_schema=ON"));
    // SQLite refuses to UPDATE sqlite_master unless writable_schema is on. The row is found by the
    // name exactly as it was read from there, since this comparison minds case. The first failure
    // stops the loop.
    for (int i = 0; ok && i < rewrites.size(); ++i)
        ok = exec(QStringLiteral("UPDATE sqlite_master SET sql=? WHERE type='table' AND name=?"),
                  {rewrites.at(i).sql, rewrites.at(i).table});
    ok = ok && exec(QStringLiteral("PRAGMA schema_version=%1").arg(schemaVersion + 1));
    // Runs whether or not the updates succeeded, and leaves ok untouched: the setting belongs to
    // the connection, and left on it would keep the schema table open to direct writes.
    exec(QStringLiteral("PRAGMA writable_schema=OFF"));
    if (!ok) {
        // Without a transaction of its own, the function only returns false, and undoing the
        // updates is up to the caller that began it.
        if (ownTransaction)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (ownTransaction && !exec(QStringLiteral("COMMIT"))) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // The schema text was edited behind SQLite's back, so the database is checked as a whole. A
    // sound one answers with the single row "ok"; otherwise the first row reported goes into the
    // error.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next())
        return fail(check, QStringLiteral("PRAGMA integrity_check"), error);
    if (check.value(0).toString() != QLatin1String("ok")) {
        if (error)
            *error = QStringLiteral("The database check after widening the quantity columns reported: %1")
                         .arg(check.value(0).toString());
        return false;
    }
    // Names are added only after the check has passed, so a caller that gets false finds nothing
    // new in the list.
    if (changed) {
        for (const Rewrite& r : rewrites)
            *changed << r.columns;
    }
    return true;
}

} // namespace

// The nine price lists with four stock columns each make 36 entries, and the three single columns
// bring the list to 39. Both widening paths work from this list, so a column missing here is not
// widened on any engine.
QList<DbSchema::QuantityColumn> DbSchema::quantityColumns()
{
    QList<QuantityColumn> list;
    auto add = [&list](const char* table, const char* column) {
        list << QuantityColumn{QString::fromLatin1(table), QString::fromLatin1(column)};
    };
    for (const char* table : priceLists) {
        for (const char* column : stockColumns)
            add(table, column);
    }
    add("InvoiceItem", "Quantity");
    add("AutoProcContents", "Quantity");
    add("StockTraceItem", "Quantity");
    return list;
}

// SQLite has no ALTER that changes a column's type, so it takes its own path; the other dialects
// share the one that uses ALTER TABLE.
bool DbSchema::widenQuantityColumns(QSqlDatabase& db, Dialect dialect, QStringList* changed, QString* error,
                                    bool ownTransaction)
{
    if (dialect == Sqlite)
        return widenSqlite(db, changed, error, ownTransaction);
    return widenServer(db, dialect, changed, error, ownTransaction);
}
