// The statements of the tools panel's relocations: a patient moved to another client, and two
// clients or two patients folded into one.
//
// Each function runs its statements through the DbWork of one transaction (Db::transact or
// Utility::transact) and returns false at the first failing one, so the caller's transaction
// stores either all of it or none. Numbers are bound values; the table names come from the
// constant lists below.
//
// What a merge moves: every table of the list gets the new number in place of the old; then the
// old Owner or Patient row is deleted. Rows of Attachments keep their numbers (their files lie in
// folders named by those numbers), and the copies of names in the queue tables stay as they are.
// A patient merge leaves the invoices' AccountNumber alone, even across clients.
//
// Before anything moves, each takes the Owner rows (ascending) and then the Patient rows
// (ascending) it touches, with FOR UPDATE (AccountGuard): a sale or payment that holds them
// commits first and its rows move with the rest; one that comes later finds them gone and is
// refused. A client or patient that another station removed meanwhile refuses the merge.
#ifndef RECORDMERGE_H
#define RECORDMERGE_H

#include <QStringList>

class DbWork;

class RecordMerge
{
public:
    // The tables whose AccountNumber a client merge rewrites, in order.
    static const QStringList& clientTables();
    // The tables whose PetNumber a patient merge rewrites, in order.
    static const QStringList& patientTables();

    // Patient `pet` now belongs to client `account`.
    static bool transferPatient(DbWork& work, int pet, int account);
    // Everything of client `from` moves to client `to`; the Owner row of `from` is deleted.
    static bool mergeClients(DbWork& work, int from, int to);
    // Everything of patient `from` moves to patient `to`; the Patient row of `from` is deleted.
    static bool mergePatients(DbWork& work, int from, int to);
};

#endif
