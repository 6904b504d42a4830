// The reads and the one write of Utility's own operations, without widgets: the sheets'
// admission complaint, post-operative patient and custom-sheet telephone numbers, the dialler's
// numbers, the invoice search, the invoice's share of a balance brought forward, and a printed
// document filed for the patient. Each gives plain values and false when its statement failed
// (the error in *error); Utility shows the failure as before (Utility::showDBError).
#ifndef UTILITYRECORDS_H
#define UTILITYRECORDS_H

#include <QString>

#include "storeerror.h"

namespace UtilityRecords {

// The complaint of the pet's newest admission to the hospital queue ("" when it has none).
bool admissionComplaint(int pet, QString* complaint, StoreError* error = nullptr);

// The patient's stored Name (still rot13) and Sex; *found tells whether it has a row.
bool patientNameSex(int pet, QString* name, QString* sex, bool* found, StoreError* error = nullptr);

// A client's telephone numbers.
struct Phones {
    QString home;
    QString work;
    QString cell;
};
// The numbers a custom sheet's "<!--$cell-->", "<!--$telh-->" and "<!--$telw-->" fill in.
bool sheetPhones(int account, Phones* phones, bool* found, StoreError* error = nullptr);
// The numbers the speaker dial offers.
bool dialPhones(int account, Phones* phones, bool* found, StoreError* error = nullptr);

// The client and patient of an invoice; *found tells whether the invoice has a row.
bool invoiceOwner(int invoice, int* account, int* pet, bool* found, StoreError* error = nullptr);

// The Amount and Rounding of the account's ledger row of the invoice; *found tells whether
// there is one.
bool invoiceEntry(int account, int invoice, double* amount, double* rounding, bool* found, StoreError* error = nullptr);

// A printed document filed for the patient: title, category, vet and contents stored as given
// (an empty text, never NULL, for an empty vet or contents).
bool addDocument(const QString& title, const QString& category, const QString& vet, int pet, const QString& contents,
                 StoreError* error = nullptr);

} // namespace UtilityRecords

#endif
