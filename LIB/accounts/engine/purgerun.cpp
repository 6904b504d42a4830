/*
 * Decides whether a client may be removed, and removes its rows. check() and purge() put the same
 * two questions, patients not yet purged and a balance other than zero, with the same SQL. check()
 * answers them with an enum value for the page, while purge() asks again once its locks are held
 * and fails the transaction with a text. The table lists then drive most of the deletes.
 */
#include "purgerun.h"

#include <QCoreApplication>
#include <QVariant>

#include "accountguard.h"
#include "dbreconnect.h"
#include "money.h"

namespace {
QString livingPatients()
{
    // Status != 'X' alone is not true for NULL, so the IS NULL branch is what makes a patient
    // without a status block the purge.
    return QStringLiteral("SELECT COUNT(PetNumber) FROM Patient WHERE AccountNumber=? AND (Status IS NULL OR Status != 'X')");
}

// A read on db through the layer (again after a lost connection).
bool exec(QSqlQuery& query, QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    return Db::select(query, sql, values, db);
}
} // namespace

QStringList PurgeRun::patientTables()
{
    // purge() puts these names into the SQL text and deletes by PetNumber, so a table added here
    // needs that column. Invoice and InvoiceItem are skipped there by name.
    return {QStringLiteral("ConsultQ"), QStringLiteral("HospitalQ"), QStringLiteral("Invoice"), QStringLiteral("InvoiceItem"),
            QStringLiteral("MiscQ"),    QStringLiteral("TheatreQ"),  QStringLiteral("RxQ"),     QStringLiteral("Patient"),
            QStringLiteral("VacHistory"), QStringLiteral("Images")};
}

QStringList PurgeRun::accountTables()
{
    // purge() deletes in this order, which leaves the Owner row until its receipts and ledger rows
    // are gone.
    return {QStringLiteral("Receipt"), QStringLiteral("Journal"), QStringLiteral("Owner")};
}

QString PurgeRun::caption()
{
    return QCoreApplication::translate("Utility", "Clinova - Purge Client");
}

QString PurgeRun::patientsLeftText()
{
    return QCoreApplication::translate(
        "Utility",
        "There are still Patients associated with this client.\nAll patients must be purged before "
        "the client can be purged");
}

QString PurgeRun::owingText()
{
    return QCoreApplication::translate(
        "Utility", "This client has a non zero account balance. Purging not possible unless balance is 0.00");
}

PurgeRun::Check PurgeRun::check(int account, QSqlQuery* failed, QSqlDatabase db)
{
    QSqlQuery patients(db);
    // The failed query is moved to the caller, who can read its error after the local object is
    // gone.
    if (!exec(patients, db, livingPatients(), {account})) {
        *failed = std::move(patients);
        return ReadFailed;
    }
    const int left = patients.next() ? patients.value(0).toInt() : 0;
    patients.finish();
    if (left > 0)
        return PatientsLeft;
    QSqlQuery balance(db);
    if (!exec(balance, db, Money::balanceStatement(true), {account})) {
        *failed = std::move(balance);
        return ReadFailed;
    }
    // A NULL balance converts to 0 and counts as settled, like no row at all. A credit blocks the
    // purge as a debt does: -0.01 gives Owing, while 0.004 rounds to 0.00 and passes.
    const double owed = balance.next() ? Money::nearestCents(balance.value(0).toDouble()) : 0;
    balance.finish();
    return owed != 0 ? Owing : Purgeable;
}

// The steps depend on their order. The locks come before the repeated checks, and the checks
// before the first delete. InvoiceItem rows are found through the account's Invoice rows, so they
// must go before those; the other way round the subquery would find nothing and the lines would
// stay.
TxResult PurgeRun::purge(int account, QSqlDatabase db)
{
    const QStringList byPet = patientTables();
    const QStringList byAccount = accountTables();
    return Db::transact(
        [&](DbWork& w) {
            // The Owner row before any read of the client's rows (see the head of purgerun.h).
            QList<int> missing;
            if (!AccountGuard::lockForChange(w, {account}, {}, &missing))
                return false;
            // A lock call that succeeds can still list the account as missing, so the list is
            // looked at separately and the refusal gets its own text.
            if (missing.contains(account))
                return w.fail(caption(), AccountGuard::goneText());
            QSqlQuery pets;
            if (!w.exec(pets, QStringLiteral("SELECT PetNumber FROM Patient WHERE AccountNumber=?"), {account}))
                return false;
            // The numbers are kept because they serve twice: for the Patient locks just below and
            // for the deletes by PetNumber later, when the Patient rows themselves disappear.
            QList<int> numbers;
            while (pets.next())
                numbers << pets.value(0).toInt();
            pets.finish();
            if (!AccountGuard::lockForChange(w, {}, numbers))
                return false;
            bool ok = false;
            const int living = w.value(livingPatients(), {account}, &ok).toInt();
            // A failed read would convert to 0 and look like permission to purge; only ok tells
            // the two apart.
            if (!ok)
                return false;
            if (living > 0)
                return w.fail(caption(), patientsLeftText());
            const QVariant owing = w.value(Money::balanceStatement(true), {account}, &ok);
            if (!ok)
                return false;
            if (Money::nearestCents(owing.toDouble()) != 0)
                return w.fail(caption(), owingText());
            // The account's own invoices and their lines, whatever patient they name: a patient
            // moved to this client keeps its invoices of the former client (that client's
            // ledger names them), and one moved away leaves its invoices here.
            if (!w.exec(QStringLiteral("DELETE FROM InvoiceItem WHERE InvoiceNumber IN "
                                       "(SELECT MyNumber FROM Invoice WHERE AccountNumber=?)"),
                        {account})
                || !w.exec(QStringLiteral("DELETE FROM Invoice WHERE AccountNumber=?"), {account}))
                return false;
            // Two patients mean sixteen deletes here: eight tables for each, once the two invoice
            // tables are skipped.
            for (int pet : numbers)
                for (const QString& table : byPet) {
                    if (table == QLatin1String("Invoice") || table == QLatin1String("InvoiceItem"))
                        continue; // by the account, above
                    if (!w.exec(QStringLiteral("DELETE FROM %1 WHERE PetNumber=?").arg(table), {pet}))
                        return false;
                }
            // The client's queue entries of a patient moved away since it was queued.
            for (const char* queue : {"ConsultQ", "HospitalQ", "MiscQ", "TheatreQ", "RxQ"})
                if (!w.exec(QStringLiteral("DELETE FROM %1 WHERE AccountNumber=?").arg(QLatin1String(queue)),
                            {account}))
                    return false;
            for (const QString& table : byAccount)
                if (!w.exec(QStringLiteral("DELETE FROM %1 WHERE AccountNumber=?").arg(table), {account}))
                    return false;
            return true;
        },
        db);
}
