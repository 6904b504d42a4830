/*
 * Runs small parameterised statements and copies the first row of a read into plain output values.
 * Db::select() runs the statement, StoreError::of() fills the error and gives false on failure,
 * and found() steps to the row and reports it. Where a haveRow flag is taken, a missing row is a
 * success that leaves the other outputs as they were.
 */
#include "utilityrecords.h"

#include <QSqlQuery>
#include <QVariant>

#include "dbreconnect.h"
#include "ledgerrules.h"
#include "storedtext.h"

namespace {
// Moves to the first row, which must happen before value() is used, and once only, since another
// call would step past it. The functions below name their flag haveRow because a parameter called
// found would hide this helper.
bool found(QSqlQuery& query, bool* haveRow)
{
    const bool row = query.next();
    if (haveRow)
        *haveRow = row;
    return row;
}

// columns gives the positions of home, work and cell in the caller's SELECT, so the two must
// change together.
bool readPhones(const QString& sql, int account, const int (&columns)[3], UtilityRecords::Phones* phones, bool* haveRow,
                StoreError* error)
{
    QSqlQuery query;
    if (!Db::select(query, sql, {account}))
        return StoreError::of(query, error);
    // found() stands first so that haveRow is set even when phones is null.
    if (found(query, haveRow) && phones) {
        phones->home = Db::storedText(query.value(columns[0]));
        phones->work = Db::storedText(query.value(columns[1]));
        phones->cell = Db::storedText(query.value(columns[2]));
    }
    return true;
}
} // namespace

namespace UtilityRecords {

bool admissionComplaint(int pet, QString* complaint, StoreError* error)
{
    QSqlQuery query;
    // The descending order puts the highest QNumber first, and only that row is read: of
    // admissions 4 and 9, 9 counts.
    if (!Db::select(query, QStringLiteral("SELECT Complaint FROM HospitalQ WHERE PetNumber=? ORDER BY QNumber DESC"),
                    {pet}))
        return StoreError::of(query, error);
    if (complaint)
        *complaint = query.next() ? Db::storedText(query.value(0)) : QString();
    return true;
}

bool patientNameSex(int pet, QString* name, QString* sex, bool* haveRow, StoreError* error)
{
    QSqlQuery query;
    if (!Db::select(query, QStringLiteral("SELECT Name,Sex FROM Patient WHERE PetNumber=?"), {pet}))
        return StoreError::of(query, error);
    if (found(query, haveRow)) {
        if (name)
            *name = Db::storedText(query.value(0));
        if (sex)
            *sex = Db::storedText(query.value(1));
    }
    return true;
}

bool sheetPhones(int account, Phones* phones, bool* haveRow, StoreError* error)
{
    // Cell, TelHome, TelWork: home is column 1, work 2, cell 0.
    return readPhones(QStringLiteral("SELECT Cell,TelHome,TelWork FROM Owner WHERE AccountNumber=?"), account,
                      {1, 2, 0}, phones, haveRow, error);
}

bool dialPhones(int account, Phones* phones, bool* haveRow, StoreError* error)
{
    return readPhones(QStringLiteral("SELECT TelHome,TelWork,Cell FROM Owner WHERE AccountNumber=?"), account,
                      {0, 1, 2}, phones, haveRow, error);
}

bool invoiceOwner(int invoice, int* account, int* pet, bool* haveRow, StoreError* error)
{
    QSqlQuery query;
    if (!Db::select(query, QStringLiteral("SELECT AccountNumber,PetNumber FROM Invoice WHERE MyNumber=?"), {invoice}))
        return StoreError::of(query, error);
    if (found(query, haveRow)) {
        if (account)
            *account = query.value(0).toInt();
        if (pet)
            *pet = query.value(1).toInt();
    }
    return true;
}

bool invoiceEntry(int account, int invoice, double* amount, double* rounding, bool* haveRow, StoreError* error)
{
    QSqlQuery query;
    // The invoice condition is joined in as SQL text, so the bound values fill just the two marks,
    // account first.
    if (!Db::select(query,
                    QStringLiteral("SELECT Amount,Rounding FROM Journal WHERE AccountNumber=? AND ")
                        + LedgerRules::is(LedgerCode::Invoice) + QStringLiteral(" AND MyNumber=?"),
                    {account, invoice}))
        return StoreError::of(query, error);
    if (found(query, haveRow)) {
        if (amount)
            *amount = query.value(0).toDouble();
        if (rounding)
            *rounding = query.value(1).toDouble();
    }
    return true;
}

bool addDocument(const QString& title, const QString& category, const QString& vet, int pet, const QString& contents,
                 StoreError* error)
{
    QSqlQuery query;
    // Qt binds a null QString as SQL NULL, hence notNull() on vet and contents; title and category
    // are bound as they come. The right side of || runs only when the insert failed.
    return Db::select(query,
                      QStringLiteral(
                          "INSERT INTO Documents (Title, Category, Vet, PetNumber, Contents) VALUES (?, ?, ?, ?, ?)"),
                      {title, category, Db::notNull(vet), pet, Db::notNull(contents)})
        || StoreError::of(query, error);
}

} // namespace UtilityRecords
