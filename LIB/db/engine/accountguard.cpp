/*
 * Checks client and patient rows by reading them through the caller's DbWork, so the reads run in
 * its transaction and a failed statement is recorded there. The single checks all end in lock(),
 * which tells a missing row from a failed read; hold() turns the missing row into a refusal. The
 * invoice variants first read the account and patient from the invoice row, while lockForChange
 * works through whole lists and leaves the verdict on missing rows to its caller.
 */
#include "accountguard.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>

#include "dbtransaction.h"

namespace {
// The number of rows found by a locking read; -1 when it failed.
int lockedRows(DbWork& w, const QString& select, const QVariantList& values, int* column = nullptr)
{
    // -1 and 0 must stay apart: -1 means w has already failed, 0 that the read ran and found
    // nothing. *column takes the first row's value and is left untouched when there is none.
    QSqlQuery q(w.database());
    q.setForwardOnly(true);
    if (!w.exec(q, w.forUpdate(select), values))
        return -1;
    int rows = 0;
    while (q.next()) {
        if (column && rows == 0)
            *column = q.value(0).toInt();
        ++rows;
    }
    return rows;
}
} // namespace

AccountGuard::Check AccountGuard::lock(DbWork& w, int account, int pet, bool petOfAccount)
{
    const int owners = lockedRows(w, QStringLiteral("SELECT AccountNumber FROM Owner WHERE AccountNumber=?"), {account});
    if (owners < 0)
        return Error;
    if (owners == 0)
        return Gone;
    if (pet <= 0)
        return Present;
    int belongs = -1;
    const int pets = lockedRows(w, QStringLiteral("SELECT AccountNumber FROM Patient WHERE PetNumber=?"), {pet}, &belongs);
    if (pets < 0)
        return Error;
    // With account 12 and a patient row that says 15, the result is Gone if petOfAccount is set,
    // Present otherwise.
    if (pets == 0 || (petOfAccount && belongs != account))
        return Gone;
    return Present;
}

bool AccountGuard::hold(DbWork& w, int account, int pet, bool petOfAccount)
{
    switch (lock(w, account, pet, petOfAccount)) {
    case Present:
        return true;
    case Gone:
        return w.fail(goneCaption(), goneText());
    // w already holds the statement's error, so no message is added.
    case Error:
        break;
    }
    return false;
}

bool AccountGuard::holdInvoice(DbWork& w, int number)
{
    QSqlQuery q(w.database());
    q.setForwardOnly(true);
    if (!w.exec(q, w.forUpdate(QStringLiteral("SELECT AccountNumber,PetNumber FROM Invoice WHERE MyNumber=?")), {number}))
        return false;
    if (!q.next())
        return true;
    const int account = q.value(0).toInt();
    const int pet = q.value(1).toInt();
    // Ends this read before hold() runs more statements on the connection; a row lock belongs to
    // the transaction and stays.
    q.finish();
    return hold(w, account, pet, false);
}

bool AccountGuard::holdStoredInvoice(DbWork& w, int number, int pet)
{
    QSqlQuery q(w.database());
    q.setForwardOnly(true);
    if (!w.exec(q, w.forUpdate(QStringLiteral("SELECT AccountNumber,PetNumber FROM Invoice WHERE MyNumber=?")),
                {number}))
        return false;
    if (!q.next())
        return w.fail(goneCaption(), goneText());
    const int account = q.value(0).toInt();
    // For an invoice of patient 7, -1 checks 7 and 9 checks 9; 0 checks no patient, as lock()
    // stops after the owner.
    const int named = pet == -1 ? q.value(1).toInt() : pet;
    q.finish();
    return hold(w, account, named, false);
}

bool AccountGuard::lockForChange(DbWork& w, QList<int> accounts, QList<int> pets, QList<int>* missing)
{
    if (missing)
        missing->clear();
    // unique() drops only adjacent repeats, so the sort must come first: 9, 4, 9 becomes 4, 9, and
    // a missing number is reported once.
    std::sort(accounts.begin(), accounts.end());
    accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
    std::sort(pets.begin(), pets.end());
    pets.erase(std::unique(pets.begin(), pets.end()), pets.end());
    for (int account : accounts) {
        const int rows = lockedRows(w, QStringLiteral("SELECT AccountNumber FROM Owner WHERE AccountNumber=?"), {account});
        if (rows < 0)
            return false;
        // A missing row does not stop the loop: the remaining rows are still locked and the result
        // stays true.
        if (rows == 0 && missing)
            *missing << account;
    }
    for (int pet : pets) {
        const int rows = lockedRows(w, QStringLiteral("SELECT PetNumber FROM Patient WHERE PetNumber=?"), {pet});
        if (rows < 0)
            return false;
        if (rows == 0 && missing)
            *missing << pet;
    }
    return true;
}

QString AccountGuard::goneCaption()
{
    return QStringLiteral("Clinova");
}

QString AccountGuard::goneText()
{
    return QCoreApplication::translate("AccountGuard",
                                       "This client or patient was merged, moved or purged at another station.\n"
                                       "Nothing was stored. Please load the client again and repeat the entry.");
}
