// The patient queues in the database: the statements of the consultation station's queue
// protocol (claim, release, close, move) and of the complaint page (queue, change, discharge,
// remove, unlock), without widgets or dialogs. Plain functions over the default connection (the protocol's writes
// also over another: a second station's in the tests); the caller shows what went wrong (Utility::showDBError with error() and statement(), or
// Utility::showTxError) after they returned.
//
// A queue is named by its position in QueueKind (Consult, Hospital, Theatre, Rx, Misc); its table
// is always made from that position, never from a text. An entry is a row of that table, by its
// QNumber. Its Status letter:
//   "O" waiting, "P" waiting while its pet has a pending invoice, "B" held by a station,
//   "C" closed (processed or discharged); "A" and "I" count as processed too.
//
// The protocol between stations: a station holds at most one entry. It claims an entry with one
// conditional update to "B" from "O" or "P" (claim(); no row changed: another station holds it,
// and take() sets "B" whatever the status when the vet takes it anyway). Both write the station's
// mark into the entry's Holder (holder()): the last station to claim or take it holds it. It
// releases the entry to "P" when its pet has a pending invoice, else "O", only while it holds it
// (or nobody does): an entry another station took over stays with that station, and one closed
// meanwhile stays "C" (release()). It closes the entry in place to "P" or "C" (close()), or moves
// it to the hospital or theatre queue in one transaction (move()). A database not yet upgraded
// has no Holder column: there the status alone decides, as before.
//
// Single statements run on their own (each is atomic); the writes of several statements run in
// one transaction of the transaction layer (Db::transact: all or nothing, retried on deadlock or
// busy). The writes that store a row naming a client or patient hold them through AccountGuard
// (accountguard.h): a new entry (with its weight) holds the Owner and Patient rows before its
// rows; a move locks the entry first (it is the document it works on, FOR UPDATE), then its
// client and patient, then copies and removes it, so two stations moving one entry make one
// copy and a merge or purge at another station either moves the copy too or refuses the move.
#ifndef QUEUESTORE_H
#define QUEUESTORE_H

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "dbtransaction.h"

class QueueStore {
public:
    // The outcome of one statement: ok, the rows it changed, and when it failed the error and
    // the statement text (never the bound values).
    struct Outcome {
        bool ok = true;
        int rows = 0;
        QSqlError error;
        QString statement;
        explicit operator bool() const { return ok; }
    };

    // One row of a queue as the lists read it, in the statement's column order.
    enum Column { Vet, Number, Surname, PetName, Complaint, Account, Pet, Date, Danger, Status };
    static constexpr int columnCount = 10;
    struct Row {
        QVariant values[columnCount];
        QString text(int column) const; // the value as stored text (a date reads "yyyy-MM-dd")
    };

    // The entries of the queue in QNumber order; with withClosed false without the "C" entries.
    static Outcome entries(int kind, bool withClosed, QList<Row>* rows);
    // The count of entries of every queue in QueueKind order (without the "C" entries when
    // withClosed is false), read in one statement; *counts is empty when no row came back.
    static Outcome counts(bool withClosed, QList<qint64>* counts);
    // The entry's Status as stored (not trimmed); *found false when the entry is gone.
    static Outcome status(int kind, int number, QString* status, bool* found = nullptr);
    // The entry's account and pet; *found false when the entry is gone or has no account.
    static Outcome patientOf(int kind, int number, int* account, int* pet, bool* found);

    // True in *pending when the pet (or the number -1) has a pending invoice.
    static Outcome pendingInvoice(int pet, bool* pending);
    // The conditional claim: rows is 1 when this station holds the entry now, 0 when another
    // station holds it (or it is processed or gone).
    static Outcome claim(int kind, int number, QSqlDatabase db = QSqlDatabase::database());
    // Takes the entry whatever its status ("process anyway").
    static Outcome take(int kind, int number, QSqlDatabase db = QSqlDatabase::database());
    // Back to "P" (pending) or "O", only while this station holds it (or nobody does); an entry
    // closed meanwhile stays closed, and one that another station took over stays with it.
    static Outcome release(int kind, int number, bool pending, QSqlDatabase db = QSqlDatabase::database());
    // Closes the entry in place: "P" while its pet has a pending invoice, else "C".
    static Outcome close(int kind, int number, bool pending, QSqlDatabase db = QSqlDatabase::database());
    // Moves the entry to the target queue (its vet in capitals, status "P" or "O"), both
    // statements or neither. Aborted when the entry is gone: nothing to move. Failed with
    // AccountGuard's message when its client or patient was merged or purged away.
    static TxResult move(int kind, int number, int target, bool pending,
                         QSqlDatabase db = QSqlDatabase::database());

    // The complaint page: a new entry of the current patient, waiting ("O"), dated today; with
    // a weight (stored text, empty for none) also the day's WeightHistory row and the Patient's
    // weight, in one transaction. The client and patient are held first (AccountGuard): one
    // that another station merged or purged meanwhile is refused with the guard's message.
    struct NewEntry {
        int kind = 0;
        QString vet;
        QString surname;
        int account = -1;
        QString petName;
        int pet = 0;
        QString danger;
        QString complaint;
        QString weight;
        QString today; // "yyyy-MM-dd"
    };
    static TxResult add(const NewEntry& entry);
    // Corrects the entry's vet and complaint; with a weight also the weight of the entry's pet
    // (or of currentPet when the entry is gone) on the day's WeightHistory row and the Patient,
    // in one transaction.
    static TxResult change(int kind, int number, const QString& vet, const QString& complaint, const QString& weight,
                           const QString& today, int currentPet);
    // Removes the entry from its queue.
    static Outcome remove(int kind, int number);
    // Sets the entry's status: "C" discharges it (hospital), "P" unlocks a held one.
    static Outcome setStatus(int kind, int number, const QString& letter);

    // The pet's name and danger flag as stored; empty when the pet is not found.
    static Outcome patientFacts(int pet, QString* name, QString* danger);
    // The client's surname as stored; empty when the account is not found.
    static Outcome ownerSurname(int account, QString* surname);
    // The initials an entry can be queued for: every operator's, in the table's order, without
    // the empty ones.
    static Outcome vetInitials(QStringList* initials);

    // A column value as text: a stored UTF-8 byte value decoded, a null value empty.
    static QString storedText(const QVariant& value);

    // The mark a station writes into the entries it holds: this program's own (its computer,
    // process and a random part), followed by the connection's name for a connection other than
    // the default one (a second station in the tests). At most 64 characters.
    static QString holder(const QSqlDatabase& db = QSqlDatabase::database());
};

#endif
