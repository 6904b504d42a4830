// The Patient row of one animal, without widgets: read as a plain record, added with its weight
// of the day, and changed (the row, the weight of the day in WeightHistory, and the name and
// danger flag that the queue entries carry); the breed look-up. The patient page collects its
// fields into a Record, calls these and shows the outcome.
//
// The name is plain text (decoded on the way out, Utility::rot13); texts are stored trimmed and
// never NULL. The weight travels in the notation of the page's weight field and is stored by the
// weight rule of TypedNumber: a refused weight is a refusal before anything is written. An empty
// weight is stored as 0 and writes no WeightHistory row.
//
// Writes run in one transaction of the transaction layer (Db::transact) on the default
// connection, in the lock order at the head of accountguard.h: a new patient first takes its
// client's Owner row, a change first takes the Patient row, so that one merged or purged away at
// another station meanwhile is refused (nothing is stored).
#ifndef PATIENTSTORE_H
#define PATIENTSTORE_H

#include <QString>
#include <QStringList>

#include "dbtransaction.h"
#include "storeerror.h"

class PatientStore
{
public:
    // The status as the page's list holds it (by index).
    enum Status { Alive = 0, Deceased = 1, Ignored = 2 };

    struct Record {
        int pet = -1;
        QString name; // plain text
        QString idno;
        QString species, breed, sex;
        QString colour; // empty when the stored colour is one blank
        QString birthday; // "yyyy-MM-dd"
        Status status = Alive;
        bool dangerous = false;
        QString weight; // as typed; a read gives it with two decimals
        // A purged patient ("X"): only the number, name and chip number are read.
        bool purged = false;
    };

    // The Patient row of the pet. False when the statement failed (*error set); *found tells
    // whether the pet has a row.
    static bool read(int pet, Record* record, bool* found, StoreError* error = nullptr);

    // The weight rule; false with *message, the text to show, when the weight is refused.
    static bool check(const Record& record, QString* message);

    // A new patient of the account (status alive) and, when weighed, its weight of the day by the
    // clock; *pet gets its number (-1 unless committed). A refused record comes back as a failed
    // result with that message and tries 0, without a transaction. Failed with AccountGuard's
    // caption and text when the account is gone.
    static TxResult insert(int account, const Record& record, bool satellite, int* pet);
    // The row of `pet` rewritten from the record (its number is not read), the day's weighing
    // replaced when weighed, the queue entries renamed; refused and failed as above when the
    // patient is gone.
    static TxResult update(int pet, const Record& record, bool satellite);

    static bool isRefusal(const TxResult& result) { return result.isRefusal(); }

    // The breed look-up of the breed field: *known when a breed is stored as typed (matched by
    // LIKE); otherwise *matches gets the breeds that hold the text. False when a statement
    // failed (*error set).
    static bool lookUpBreed(const QString& typed, bool* known, QStringList* matches, StoreError* error = nullptr);
};

#endif
