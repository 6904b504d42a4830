// The reads and writes of the clinical pages' documents, without widgets: a patient's weights
// for the weight history, the labels of the invoices of a history, the purge mark of a patient,
// and the rows of the specimen sheet (laboratory, practice, client, patient). Each read runs its
// statement on the query it is given and gives the statement's outcome; the query keeps its
// rows or its error for the page (Utility, Specimen) to read or show. The purge mark is a write
// of the transaction layer and gives its TxResult.
#ifndef CLINICALRECORDS_H
#define CLINICALRECORDS_H

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "dbtransaction.h"
#include "invoicelines.h"

namespace ClinicalRecords {
// DateDone, Weight of the patient by date (oldest first or newest first), forward only.
bool weights(QSqlQuery& query, int pet, bool oldestFirst);
// InvoiceNumber, Description of the labels of the patient's invoices with lines of the kind,
// forward only (again after a lost connection).
bool historyLabels(QSqlQuery& query, int pet, InvoiceLines::Kind kind);
// Marks the patient of the client purged (Status "X"), in one transaction that holds the client
// and the patient (AccountGuard): one merged, moved or purged at another station meanwhile is
// refused with the guard's message and nothing is marked.
TxResult markPurged(int account, int pet);

// The specimen sheet's rows: PostalAddr, Tel, Fax of the laboratory; ALINE1, ALINE3, ALINE4,
// ALINE5 of the practice; Surname, Initials, Title, PostalAddr, TelWork of the client; Name,
// Breed, Species, Sex, BirthDay of the patient.
// The laboratories the form offers (the Company of each Supply row marked Lab "Y"), in the
// table's order; false when the statement failed (the list is then empty).
bool specimenLaboratories(QStringList* companies);
bool specimenLaboratory(QSqlQuery& query, const QString& company);
bool specimenPractice(QSqlQuery& query);
bool specimenClient(QSqlQuery& query, int account);
bool specimenPatient(QSqlQuery& query, int pet);
} // namespace ClinicalRecords

#endif
