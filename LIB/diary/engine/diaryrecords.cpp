/*
 * Runs the SQL behind the diary windows on the tables Patient, Documents, Attachments and
 * Operators and turns the rows into plain values and structs. Statements go through Db::select(),
 * directly or by way of run(); a new document is inserted inside Db::transact() instead, because
 * its id has to be fetched together with it. The pointers for results may be null, and lists are
 * appended to, not cleared, so a caller can gather several reads in one list.
 */
#include "diaryrecords.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include "database.h"
#include "dbreconnect.h"
#include "storedtext.h"

namespace {
// A read through the layer (again after a lost connection); a failure recorded in *error.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, StoreError* error)
{
    // The || leaves *error alone when the statement worked; StoreError::of() is reached only after
    // a failure. The UPDATE, DELETE and attachment INSERT below run through here too.
    return Db::select(query, sql, values) || StoreError::of(query, error);
}

// Gives a date column one text form whatever type the driver delivers, so that the text can be
// shown, sorted and bound again by removeAttachment().
QString dateText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Ten characters are the length of "yyyy-MM-dd", so a time part behind the date is dropped.
    return value.toString().left(10);
}
} // namespace

bool DiaryRecords::patientName(int pet, QString* name, bool* found, StoreError* error)
{
    // Cleared first, so that a failed statement leaves it false; *name is untouched unless a row
    // is found.
    if (found)
        *found = false;
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT Name FROM Patient WHERE PetNumber = ?"), {pet}, error))
        return false;
    if (query.next()) {
        if (found)
            *found = true;
        if (name)
            *name = Db::storedText(query.value(0));
    }
    return true;
}

// Any part other than 0 reads the shared documents, and pet is then not used.
bool DiaryRecords::documentRows(int part, int pet, QList<DocumentRow>* rows, StoreError* error)
{
    const QString columns = QStringLiteral("SELECT Category, Title, Vet, id FROM Documents WHERE ");
    // MySQL compares Category without regard to case, and its index on Category serves the
    // shared rows; SQLite and PostgreSQL have an index on UPPER(Category).
    const bool mysql = Db::isMySql(Db::currentDriver());
    QSqlQuery query;
    // Has to be set before the statement runs; the rows are read once, in order, so the driver
    // need not keep them.
    query.setForwardOnly(true);
    const bool ok = part == 0
        ? run(query, columns + QStringLiteral("PetNumber = ? AND UPPER(Category) = 'PATIENT'"), {pet}, error)
        : run(query,
              columns
                  + (mysql ? QStringLiteral("Category IN ('GENERAL', 'CLINICAL')")
                           : QStringLiteral("UPPER(Category) IN ('GENERAL', 'CLINICAL')")),
              {}, error);
    if (!ok)
        return false;
    // The indexes 0 to 3 follow the column order of the SELECT. The category was matched without
    // regard to case, so it is put in capitals for callers to compare.
    while (query.next())
        if (rows)
            rows->append({Db::storedText(query.value(0)).toUpper(), Db::storedText(query.value(1)),
                          Db::storedText(query.value(2)), query.value(3).toLongLong()});
    return true;
}

bool DiaryRecords::documentContents(qint64 id, QString* html, StoreError* error)
{
    QSqlQuery query;
    if (!run(query, QStringLiteral("SELECT Contents FROM Documents WHERE id = ?"), {id}, error))
        return false;
    if (html)
        *html = query.next() ? Db::storedText(query.value(0)) : QString();
    return true;
}

// Works on an existing row, as addDocument() inserts one without Contents; the number of rows
// changed is not looked at.
bool DiaryRecords::saveContents(qint64 id, const QString& html, StoreError* error)
{
    QSqlQuery query;
    return run(query, QStringLiteral("UPDATE Documents SET Contents = ? WHERE id = ?"), {html, id}, error);
}

TxResult DiaryRecords::addDocument(const QString& title, const QString& category, const QString& vet, int pet,
                                   qint64* id)
{
    qint64 added = -1;
    const TxResult result = Db::transact([&](DbWork& w) {
        // Reset at the start of the work, so that a run never ends with the id of an earlier one.
        added = -1;
        if (!w.exec(QStringLiteral("INSERT INTO Documents (Title, Category, Vet, PetNumber) VALUES (?, ?, ?, ?)"),
                    {title, category, vet, pet}))
            return false;
        added = w.lastId(QStringLiteral("documents_id_seq"));
        // Without a usable id the work counts as failed, even though the INSERT ran.
        return added > 0;
    });
    // The id is handed out only when the whole transaction succeeded.
    if (id)
        *id = result ? added : -1;
    return result;
}

bool DiaryRecords::removeDocument(qint64 id, StoreError* error)
{
    QSqlQuery query;
    return run(query, QStringLiteral("DELETE FROM Documents WHERE id = ?"), {id}, error);
}

bool DiaryRecords::attachments(int account, int pet, QList<Attachment>* rows, StoreError* error)
{
    QSqlQuery query;
    // One query serves both lists of the dialog; the caller tells the rows apart by PetNumber. The
    // values follow the placeholders, pet before account.
    if (!run(query,
             QStringLiteral("SELECT MyDate, Brief, Vet, Attachment, PetNumber FROM Attachments "
                            "WHERE (PetNumber = 0 OR PetNumber = ?) AND AccountNumber = ? ORDER BY MyDate DESC"),
             {pet, account}, error))
        return false;
    while (query.next())
        if (rows)
            rows->append({dateText(query.value(0)), Db::storedText(query.value(1)), Db::storedText(query.value(2)),
                          Db::storedText(query.value(3)), query.value(4).toInt()});
    return true;
}

bool DiaryRecords::addAttachment(int account, const Attachment& row, StoreError* error)
{
    QSqlQuery query;
    return run(query,
               QStringLiteral("INSERT INTO Attachments (MyDate, AccountNumber, PetNumber, Brief, Vet, Attachment) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {row.date, account, row.pet, Db::notNull(row.brief), Db::notNull(row.vet), row.file}, error);
}

// No id is read for an attachment, so the row is found by its values. Brief and vet go through
// Db::notNull() as in addAttachment(), so both bind the same text; a comparison with SQL NULL
// would match nothing.
bool DiaryRecords::removeAttachment(int account, const Attachment& row, StoreError* error)
{
    QSqlQuery query;
    return run(query,
               QStringLiteral("DELETE FROM Attachments WHERE AccountNumber = ? AND PetNumber = ? AND MyDate = ? "
                              "AND Brief = ? AND Vet = ? AND Attachment = ?"),
               {account, row.pet, row.date, Db::notNull(row.brief), Db::notNull(row.vet), row.file}, error);
}

bool DiaryRecords::diaryOperators(QStringList* initials, StoreError* error)
{
    QSqlQuery query;
    if (!Db::select(query, QStringLiteral("SELECT Initials, Diary FROM Operators")))
        return StoreError::of(query, error);
    while (query.next()) {
        // Compared after storedText() has converted the value, and exactly: a "y" does not count.
        if (Db::storedText(query.value(1)) != QLatin1String("Y"))
            continue;
        if (initials)
            initials->append(Db::storedText(query.value(0)));
    }
    return true;
}
