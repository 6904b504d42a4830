/*
 * Holds the SQL for a patient's clinical records: weights, invoice labels, the purge mark and the
 * data for a laboratory specimen form. Most functions run a query that the caller owns and then
 * steps through, so columns are read by their position in the SELECT and the order of names there
 * must be kept. The functions that read return false when the statement failed; finding no row
 * still counts as success. The one write, markPurged(), runs in a transaction.
 */
#include "clinicalrecords.h"

#include <QVariant>

#include "accountguard.h"
#include "dbreconnect.h"
#include "dbtransaction.h"
#include "storedtext.h"

namespace {
// One statement with one bound value, through the layer (a read again after a lost connection).
bool run(QSqlQuery& query, const QString& sql, const QVariant& value)
{
    return Db::select(query, sql, {value});
}
} // namespace

namespace ClinicalRecords {

// The id breaks ties between weights of the same day and runs in the same direction as the date,
// so newest first is the exact reverse of oldest first.
bool weights(QSqlQuery& query, int pet, bool oldestFirst)
{
    // Qt wants this set before the query runs; the caller can then step forward but not back.
    query.setForwardOnly(true);
    return run(query,
               QStringLiteral("SELECT DateDone, Weight FROM WeightHistory WHERE PetNumber=? ORDER BY DateDone %1, id %1")
                   .arg(oldestFirst ? QStringLiteral("ASC") : QStringLiteral("DESC")),
               pet);
}

bool historyLabels(QSqlQuery& query, int pet, InvoiceLines::Kind kind)
{
    query.setForwardOnly(true);
    // The text from patientInvoices() supplies the list for IN and must contain exactly one
    // placeholder, for the pet.
    return Db::select(query,
                      QStringLiteral("SELECT InvoiceNumber, Description FROM Labels WHERE InvoiceNumber IN ")
                          + InvoiceLines::patientInvoices(kind),
                      {pet});
}

// The row stays in the table and gets the status 'X'. The guard comes first, and if it refuses,
// the update is not attempted.
TxResult markPurged(int account, int pet)
{
    return Db::transact([&](DbWork& w) {
        return AccountGuard::hold(w, account, pet)
            && w.exec(QStringLiteral("UPDATE Patient SET Status='X' WHERE PetNumber=?"), {pet});
    });
}

// Appends to the list without emptying it first; a failed query leaves it unchanged.
bool specimenLaboratories(QStringList* companies)
{
    QSqlQuery query;
    if (!Db::select(query, QStringLiteral("SELECT Company from Supply WHERE Lab='Y'")))
        return false;
    while (query.next())
        companies->append(Db::storedText(query.value(0)));
    return true;
}

bool specimenLaboratory(QSqlQuery& query, const QString& company)
{
    return run(query, QStringLiteral("SELECT PostalAddr, Tel, Fax from Supply WHERE Company=?"), company);
}

bool specimenPractice(QSqlQuery& query)
{
    // ALINE2 is not selected, so the positions shift: ALINE3 is value 1 and ALINE5 value 3.
    return Db::select(query, QStringLiteral("SELECT ALINE1, ALINE3, ALINE4, ALINE5 from SysInfo"));
}

bool specimenClient(QSqlQuery& query, int account)
{
    return run(query, QStringLiteral("SELECT Surname, Initials, Title, PostalAddr, TelWork FROM Owner WHERE AccountNumber = ?"),
               account);
}

bool specimenPatient(QSqlQuery& query, int pet)
{
    return run(query, QStringLiteral("SELECT Name, Breed, Species, Sex, BirthDay FROM Patient WHERE PetNumber = ?"), pet);
}

} // namespace ClinicalRecords
