#include "recordmerge.h"

#include <QDebug>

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

bool RecordMerge::transferPatient(DbWork& work, int pet, int account)
{
    return work.exec(QStringLiteral("UPDATE Patient SET AccountNumber=? WHERE PetNumber=?"), {account, pet});
}

bool RecordMerge::mergeClients(DbWork& work, int from, int to)
{
    return moveRows(work, clientTables(), QStringLiteral("AccountNumber"), QStringLiteral("Owner"), from, to);
}

bool RecordMerge::mergePatients(DbWork& work, int from, int to)
{
    return moveRows(work, patientTables(), QStringLiteral("PetNumber"), QStringLiteral("Patient"), from, to);
}
