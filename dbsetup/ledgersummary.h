// The per-account summary of the ledger: AccountSummary holds, for every account, what the
// debt reports need to find the accounts that owe or are in credit without reading the whole
// ledger (the debtors age analysis, month end's debtors, "Client Debt/Credit"):
//
//   Balance  Amount-Rounding over the rows other than "Q", "VF", "VR" and "VI" (the balance
//            the debtors and month end list);
//   Voided   Amount-Rounding over the voided invoice and return rows ("VI", "VF"), so that
//            Balance+Voided is the balance of "Client Debt/Credit" (all rows but "Q", "VR");
//   Paid     Amount-Rounding over the receipts and returns ("R", "RF");
//   Invoiced Amount-Rounding over the invoices ("I");
//   Entries  the count of rows other than "Q" and "VR".
//
// With Paid and Invoiced, the reports' age bands (the invoices before a cut-off) are Invoiced
// less the invoices since the cut-off: they read the last months of the ledger, not all of it.
//
// One place keeps it: triggers on Journal (and one on Owner, which gives a new account its
// summary row), in the same transaction as the ledger write, whatever program, station or
// statement wrote the row. An update that moves a row to another account moves its amount
// between the two summary rows. A status change (the cash-up's marks, links) fires nothing.
//
// Lock order: the summary row of an account is written after the writer has locked the
// account's Owner row (AccountGuard) and after its ledger row, so it adds no new order between
// two accounts. MySQL updates the summary row by its key (a lock on that one row, no range);
// the row of a new account is made by the Owner trigger with the account, so two stations
// opening accounts at once never race for it.
//
// The table is derived: backups leave it out (it is not among SchemaTables::names()), and the
// restore, the upgrade and the installer rebuild it from the ledger. Galera's appliers apply
// the summary's own row events and fire no trigger.
#ifndef LEDGERSUMMARY_H
#define LEDGERSUMMARY_H

#include <QSqlDatabase>
#include <QStringList>

#include "dbschema.h"

namespace LedgerSummary {

// The table's name.
QString table();
// CREATE TABLE for the dialect.
QString tableStatement(DbSchema::Dialect dialect);
// The statements that create the triggers (and PostgreSQL's function), in order.
QStringList triggerStatements(DbSchema::Dialect dialect);
// The statements that drop them (each harmless when the trigger is not there).
QStringList dropTriggerStatements(DbSchema::Dialect dialect);
// The statements that fill the table anew from Journal and Owner.
QStringList rebuildStatements();

// False on a node of a MariaDB Galera cluster (wsrep_on): there the summary is not kept (no
// table, no triggers), and the debt reports read the whole ledger as on a database not yet
// upgraded. Under the cluster's load, statements on the nodes that had received the triggers by
// replication failed with "Unknown trigger has an error in its body: 'Query was empty'".
bool keptOn(QSqlDatabase& db, DbSchema::Dialect dialect);
// True when the table and every trigger are there.
bool isInstalled(QSqlDatabase& db, const QString& settingsDriver);
bool isInstalled(QSqlDatabase& db, DbSchema::Dialect dialect);
// Drops the triggers, so that a restore loads its rows without keeping the summary row by
// row. MySQL: call it outside a transaction (each DROP commits). False with *error (then the
// triggers stay and keep the summary while the rows load: PostgreSQL lets only the tables'
// owner drop them).
bool suspend(QSqlDatabase& db, const QString& settingsDriver, QString* error = nullptr);
// Makes the table when it is missing, makes the triggers when one is missing and rebuilds the
// summary from the ledger. The rebuild runs in a transaction of its own when ownTransaction is set (the
// caller's otherwise). Lines of what was done go to *done. False with *error.
bool install(QSqlDatabase& db, const QString& settingsDriver, QString* error = nullptr, bool ownTransaction = true,
             QStringList* done = nullptr);
bool install(QSqlDatabase& db, DbSchema::Dialect dialect, QString* error, bool ownTransaction, QStringList* done);

} // namespace LedgerSummary

#endif
