// The account check of every write that posts to a client's account (an invoice stored or
// completed, a receipt, a return, a void, interest): inside the write's own transaction it
// confirms that the account and, where the write names one, the patient still exist, and holds
// them until the commit, so that a merge or a purge at another station either finishes before
// (the write is refused: the user loads the client again) or waits until the write has committed
// (and then moves or removes what it wrote with the rest). On MariaDB and PostgreSQL the Owner
// row and the Patient row are read with FOR UPDATE; SQLite holds its write lock from BEGIN
// IMMEDIATE.
//
// Lock order of the transaction layer (Db::transact, DbTransaction): every write transaction
// takes the rows it locks in this order, so that two stations wait for each other instead of
// deadlocking:
//   1. the document row the write works on, when it works on a stored one (the Invoice row of a
//      completion, the pending Invoice row a store adds to, the Journal row of a void, the open
//      Journal rows a receipt pays), read with forUpdate() before its status is tested;
//   2. the Owner row of the account it posts to (AccountGuard), and for merges and purges every
//      Owner row they touch, in ascending AccountNumber;
//   3. the Patient row it names (AccountGuard), and for merges and purges every Patient row they
//      touch, in ascending PetNumber;
//   4. the document's lines;
//   5. stock rows sorted by Code, then category word.
// The ledger's summary row of an account (AccountSummary) is written by the triggers on Journal
// with the ledger row, so always after that account's Owner row (2); a change of status or link
// alone writes none.
// A write that posts to an account (invoice store and completion, return, receipt, void,
// interest), and every write that stores a row naming a client or a patient (a diary booking, a
// queue entry with its weight, a vaccination, a picture, an invoice's labels and remarks lines,
// the patient purge's mark, a queue entry moved to another queue), holds 2 and 3 through
// AccountGuard and refuses when they are gone; a merge, a
// transfer or a purge takes 2 and 3 before it moves or deletes anything, so either the write
// commits first (and the merge moves what it wrote) or the merge commits first (and the write is
// refused). A merge moves the documents of the account after its Owner rows; a write that holds
// one of those documents and waits for the Owner row can meet it the other way round: the
// database reports a deadlock and Db::transact runs the losing transaction again.
#ifndef ACCOUNTGUARD_H
#define ACCOUNTGUARD_H

#include <QList>
#include <QString>

class DbWork;

class AccountGuard
{
public:
    enum Check { Present, Gone, Error };

    // Locks the Owner row of `account` and, when `pet` is above 0, the Patient row of `pet`.
    // Gone when the account is missing, the patient is missing, or (with `petOfAccount`) the
    // patient belongs to another account by now. Error when a statement failed (recorded in w).
    static Check lock(DbWork& w, int account, int pet = 0, bool petOfAccount = true);

    // lock(); Gone fails the transaction with goneCaption() and goneText() (nothing is stored).
    // True only when the rows are present and held.
    static bool hold(DbWork& w, int account, int pet = 0, bool petOfAccount = true);

    // The same for a stored invoice: its Invoice row first (FOR UPDATE, the document row comes
    // first in the lock order), then its account and patient. The patient need not belong to the
    // invoice's account any more (a patient moved to another client keeps its invoices' account).
    // An invoice that does not exist passes: the caller tells the user about it.
    static bool holdInvoice(DbWork& w, int number);

    // A write that adds rows to a stored invoice (its dispensing labels, the remarks lines of
    // its labels): the Invoice row first (FOR UPDATE), then its account and the patient the
    // write names (`pet` above 0; -1: the invoice's own patient). Unlike holdInvoice, an invoice
    // that is gone (purged with its client) refuses with goneText(): nothing may name it.
    static bool holdStoredInvoice(DbWork& w, int number, int pet = -1);

    // Merges and purges: the Owner rows in ascending account order, then the Patient rows in
    // ascending pet order, each with FOR UPDATE. *missing gets the numbers not found (accounts
    // first); false only when a statement failed.
    static bool lockForChange(DbWork& w, QList<int> accounts, QList<int> pets, QList<int>* missing = nullptr);

    static QString goneCaption();
    static QString goneText();
};

#endif
