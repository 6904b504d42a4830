// A pet's vaccinations (VacHistory rows) without widgets: the vaccines of the price list, the
// pet's entries by date, one entry read, and the entries inserted, updated and deleted. The
// vaccination page collects its fields into an Entry, calls these and shows the outcome. The
// code sets of Status and Info are at the head of vaccination.h.
//
// An entry's dates travel as typed ("yyyy-MM-dd", empty for none) and its number of reminders as
// a whole number 0 to 32767; anything else is refused with a message before anything is
// written. The vaccine is named by its description: the price-list row of that description
// gives the code, "0" ("SPECULATIVE") when there is none. Each write is one statement in one
// transaction of the transaction layer (Db::transact) on the default connection, bound to the
// pet as well as to the row's id.
#ifndef VACCINATIONSTORE_H
#define VACCINATIONSTORE_H

#include <QList>
#include <QString>
#include <QStringList>

#include "dbtransaction.h"
#include "storeerror.h"

class VaccinationStore
{
public:
    // The Status codes by the index of the page's list: "O", "U", "I".
    enum Status { Overdue = 0, UpToDate = 1, Ignored = 2 };

    struct Entry {
        QString done, due, lastSent; // "yyyy-MM-dd", empty for none
        QString noSent;              // as typed; empty is 0
        QString vaccine;             // the description; read: empty when the code names none
        bool vaccineKnown = false;   // read: the code names a price-list row
        Status status = Ignored;
    };

    // One list row: the id of the VacHistory row and its DateDone as text.
    struct Dated {
        int id = 0;
        QString date;
    };

    // The descriptions of the price list's vaccines, as stored (the page adds "SPECULATIVE").
    static bool vaccines(QStringList* descriptions, StoreError* error = nullptr);
    // The pet's entries in the order the database gives them.
    static bool entries(int pet, QList<Dated>* dated, StoreError* error = nullptr);
    // The entry `id` of the pet; *found false when the pet has none of that id.
    static bool read(int id, int pet, Entry* entry, bool* found, StoreError* error = nullptr);

    // The field rules; false with *message, the text to show, when one is refused.
    static bool check(const Entry& entry, QString* message);

    // A new entry of the pet (Info left unset), the entry `id` rewritten (Info "O": reminded
    // again), the entry `id` deleted. A refused entry comes back as a failed result with that
    // message and tries 0, without a transaction. A new entry holds the client `account` (-1:
    // none selected) and the pet (AccountGuard) and is refused with its message when another
    // station merged or purged them meanwhile.
    static TxResult insert(int account, int pet, const Entry& entry);
    static TxResult update(int id, int pet, const Entry& entry);
    static TxResult remove(int id, int pet);

    static bool isRefusal(const TxResult& result) { return result.isRefusal(); }
};

#endif
