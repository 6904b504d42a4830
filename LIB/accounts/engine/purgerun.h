// The purge of a client, without widgets: the checks that allow it (every patient purged, a
// balance of 0.00 to the cent) and the deletion of everything of the client in one
// transaction: the account's invoices with their lines, the rows of its patients in the queue,
// vaccination, image and patient tables, the account's queue entries, then its receipts, ledger
// rows and Owner row. Weights, documents and interest rows stay. Only what belongs to the
// account goes: a patient moved here from another client keeps that client's invoices (its
// ledger names them), and the invoices of a patient moved away go with this account.
//
// Lock order (accountguard.h): the Owner row first, then the client's Patient rows ascending,
// each with FOR UPDATE; only then are the checks made again and the rows deleted. The Owner row
// is taken before anything of the client is read, so the transaction's reads see every sale,
// payment or patient another station committed before the lock (MariaDB reads from the
// snapshot of a transaction's first plain read): a write stored since the questions refuses the
// purge instead of being deleted with it, and a client purged or merged away meanwhile fails
// with AccountGuard's message.
//
// The page (Utility::purgeClient) asks the questions and shows what refused or failed.
#ifndef PURGERUN_H
#define PURGERUN_H

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "dbtransaction.h"

class PurgeRun
{
public:
    enum Check { Purgeable, PatientsLeft, Owing, ReadFailed };

    // Whether `account` may be purged as its rows stand: PatientsLeft when a patient's status
    // is not "X" (a NULL status included), Owing when the balance is not 0.00. ReadFailed (the
    // query in *failed) when a read failed: a failed read never passes as 0.
    static Check check(int account, QSqlQuery* failed, QSqlDatabase db = QSqlDatabase::database());

    // Deletes the client in one transaction, the checks made again under the locks. Failed
    // with caption() and one of the texts below (or AccountGuard's) when a check refuses;
    // nothing is deleted then.
    static TxResult purge(int account, QSqlDatabase db = QSqlDatabase::database());

    // The tables cleared: by the patients' PetNumber (Invoice and InvoiceItem by the account's
    // invoices instead), then by the AccountNumber.
    static QStringList patientTables();
    static QStringList accountTables();

    static QString caption();
    static QString patientsLeftText();
    static QString owingText();
};

#endif
