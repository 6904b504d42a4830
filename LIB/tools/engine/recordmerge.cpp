#include "recordmerge.h"

#include <QDebug>
#include <QSqlQuery>

#include "accountguard.h"
#include "dbtransaction.h"

namespace {
// Rewrites `column` from `from` to `to` in each table, then deletes the old row of `owner`.
// The debug line names the table whose statement failed.
bool moveRows(DbWork& work, const QStringList& tables, const QString& column, const QString& owner, int from, int to)
{
    for (const QString& table : tables) {
        if (!work.exec(QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(table, column), {to, from})) {
            qDebug("Table %s", qPrintable(table));
            return false;
        }
    }
    return work.exec(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(owner, column), {from});
}
} // namespace

const QStringList& RecordMerge::clientTables()
{
    static const QStringList tables{
        QStringLiteral("ConsultQ"), QStringLiteral("HospitalQ"), QStringLiteral("Invoice"), QStringLiteral("Journal"),
        QStringLiteral("MiscQ"),    QStringLiteral("TheatreQ"),  QStringLiteral("RxQ"),     QStringLiteral("Patient"),
        QStringLiteral("Receipt"),  QStringLiteral("Images"),
        // Appointments and interest rows too, so no row points at the deleted client.
        QStringLiteral("Diary"),    QStringLiteral("Interest")};
    return tables;
}

const QStringList& RecordMerge::patientTables()
{
    static const QStringList tables{
        QStringLiteral("ConsultQ"), QStringLiteral("HospitalQ"), QStringLiteral("Invoice"), QStringLiteral("InvoiceItem"),
        QStringLiteral("MiscQ"),    QStringLiteral("TheatreQ"),  QStringLiteral("RxQ"),     QStringLiteral("VacHistory"),
        // Pictures, appointments, filed documents and weighings too, so no row points at the
        // deleted patient.
        QStringLiteral("Images"),   QStringLiteral("Diary"),     QStringLiteral("Documents"),
        QStringLiteral("WeightHistory")};
    return tables;
}

namespace {
// Takes the Owner and Patient rows in the suite's lock order before anything moves; a row that
// another station removed meanwhile refuses the change (nothing is moved).
bool lockRows(DbWork& work, const QList<int>& accounts, const QList<int>& pets)
{
    QList<int> missing;
    if (!AccountGuard::lockForChange(work, accounts, pets, &missing))
        return false;
    if (!missing.isEmpty())
        return work.fail(AccountGuard::goneCaption(), AccountGuard::goneText());
    return true;
}

// The patients of a client, to be locked with it.
bool patientsOf(DbWork& work, int account, QList<int>* pets)
{
    QSqlQuery q(work.database());
    q.setForwardOnly(true);
    if (!work.exec(q, QStringLiteral("SELECT PetNumber FROM Patient WHERE AccountNumber=?"), {account}))
        return false;
    while (q.next())
        *pets << q.value(0).toInt();
    return true;
}
} // namespace

bool RecordMerge::transferPatient(DbWork& work, int pet, int account)
{
    bool ok = false;
    bool found = false;
    const int current = work.value(QStringLiteral("SELECT AccountNumber FROM Patient WHERE PetNumber=?"), {pet}, &ok, &found).toInt();
    if (!ok)
        return false;
    QList<int> accounts{account};
    if (found)
        accounts << current;
    return lockRows(work, accounts, {pet})
        && work.exec(QStringLiteral("UPDATE Patient SET AccountNumber=? WHERE PetNumber=?"), {account, pet});
}

bool RecordMerge::mergeClients(DbWork& work, int from, int to)
{
    QList<int> pets;
    return patientsOf(work, from, &pets) && lockRows(work, {from, to}, pets)
        && moveRows(work, clientTables(), QStringLiteral("AccountNumber"), QStringLiteral("Owner"), from, to);
}

bool RecordMerge::mergePatients(DbWork& work, int from, int to)
{
    return lockRows(work, {}, {from, to})
        && moveRows(work, patientTables(), QStringLiteral("PetNumber"), QStringLiteral("Patient"), from, to);
}
