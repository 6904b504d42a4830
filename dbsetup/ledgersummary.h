// The per-account summary of the ledger: AccountSummary holds, for every account, what the
// debt reports need to find the accounts that owe or are in credit without reading the whole
// ledger (the debtors age analysis, month end's debtors, "Client Debt/Credit"). The rows it
// sums and what each adds are the ledger's rules (LedgerRules: summed, balancePart, voidedPart,
// paidPart, invoicedPart), the same the triggers, the fill and the comparison use:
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
// restore, the upgrade and the installer build it from the ledger. Galera's appliers apply the
// summary's own row events and fire no trigger.
//
// Whole or absent. The readers use the summary only when it is whole (AccountSummary::kept:
// the table and every trigger), and nothing here leaves a summary that looks whole but is not,
// whatever statement a run is stopped at:
//   - A load of many ledger rows (the restore) switches the triggers off for its own
//     transaction only and rebuilds the summary in that transaction before its commit: SQLite
//     drops the triggers inside it, PostgreSQL sets "clinova.summary_off" for the transaction
//     (SET LOCAL: no owner's right is needed, so the application's account can restore),
//     MariaDB sets the session's @clinova_summary_off (its DDL would commit). A stopped load
//     is rolled back with the summary as it was.
//   - Making the summary (the upgrade, a restore into a database without a whole one): on
//     SQLite and PostgreSQL in one transaction. On MariaDB, where DDL commits, the triggers come
//     first while there is no table (they do nothing while it is missing), the table is filled
//     under another name and renamed into place whole, and a summary found without some of
//     its triggers loses its table before anything else is made.
//   - The upgrade compares a whole summary with the ledger and rebuilds it when they differ.
// Every statement passes Db::statementHook.
#ifndef LEDGERSUMMARY_H
#define LEDGERSUMMARY_H

#include <QSqlDatabase>
#include <QStringList>

#include "dbschema.h"

namespace LedgerSummary {

// The table's name.
QString table();
// CREATE TABLE for the dialect (under another name while MariaDB fills it).
QString tableStatement(DbSchema::Dialect dialect, const QString& name = table());
// The statements that create the triggers (and PostgreSQL's functions), in order.
QStringList triggerStatements(DbSchema::Dialect dialect);
// The statements that drop them (each harmless when the trigger is not there).
QStringList dropTriggerStatements(DbSchema::Dialect dialect);
// The statements that fill the table (an empty one) from Journal and Owner.
QStringList fillStatements(const QString& into = table());
// The statements that fill the table anew from Journal and Owner (DELETE, then the fill).
QStringList rebuildStatements();
// One row: the count of accounts whose summary row differs from the ledger.
QString differenceStatement();

// False on a node of a MariaDB Galera cluster (wsrep_on): there the summary is not kept (no
// table, no triggers), and the debt reports read the whole ledger as on a database not yet
// upgraded. Under the cluster's load, statements on the nodes that had received the triggers by
// replication failed with "Unknown trigger has an error in its body: 'Query was empty'".
bool keptOn(QSqlDatabase& db, DbSchema::Dialect dialect);
// True when the summary is whole (AccountSummary::kept).
bool isInstalled(QSqlDatabase& db, const QString& settingsDriver);
bool isInstalled(QSqlDatabase& db, DbSchema::Dialect dialect);

// A load of many ledger rows in one transaction (the restore). Read the state before the
// transaction begins; then, inside it, beginLoad before the rows and finishLoad after them;
// endLoad once the transaction has ended, committed or not.
class Load
{
public:
    Load(QSqlDatabase db, DbSchema::Dialect dialect);
    // Before the transaction: what the database keeps.
    void prepare();
    // In the transaction, before the rows: a whole summary's triggers off for this transaction.
    bool begin(QString* error);
    // In the transaction, after the rows: the summary rebuilt from the ledger (SQLite: its
    // triggers made again); false with *error when that failed (the transaction must be rolled
    // back). On SQLite and PostgreSQL a summary that was not whole is made here, within a
    // savepoint: when that fails the rows still go in and warning() says why.
    bool finish(QString* error);
    QString warning() const { return m_warning; }
    // After the transaction: MariaDB's switch cleared; there, after a commit, a summary that was
    // not whole is made (done lines in *done).
    bool end(bool committed, QStringList* done, QString* error);

private:
    QSqlDatabase m_db;
    DbSchema::Dialect m_dialect;
    bool m_keep = false;  // the database keeps a summary (not a Galera node, the ledger is there)
    bool m_whole = false; // it was whole before the load
    bool m_off = false;   // the switch is set
    QString m_warning;
};

// Makes the summary whole, whatever part of it is there (the upgrade): the table made or made
// anew, the triggers, the rows from the ledger. On SQLite and PostgreSQL inside the caller's
// transaction when inTransaction is set (in one of its own otherwise); on MariaDB step by step as
// the head says. False with *error (nothing half made stays).
bool make(QSqlDatabase& db, DbSchema::Dialect dialect, bool inTransaction, QStringList* done, QString* error);
// The upgrade's step: nothing on a node that keeps no summary; a summary that is not whole is
// made; a whole one gets this version's triggers and is compared with the ledger and rebuilt
// when they differ (saying so in *done).
bool upgrade(QSqlDatabase& db, DbSchema::Dialect dialect, bool inTransaction, QStringList* done, QString* error);
// Takes the summary away: the triggers, then the table (tests make an older database so).
bool remove(QSqlDatabase& db, DbSchema::Dialect dialect, QString* error);

} // namespace LedgerSummary

#endif
