// The diary folder's rows, without widgets: the patient's name the windows show, the Documents
// rows of the document manager (the tree's rows, the contents, a new, changed or removed
// document), the Attachments rows of the attachment manager and the operators who keep a diary.
// The windows collect their input, call these and show the outcome; a failed read or write
// comes back as false with the statement's error (StoreError), shown as the windows always did
// (Utility::showDBError or their own message).
#ifndef DIARYRECORDS_H
#define DIARYRECORDS_H

#include <QList>
#include <QString>
#include <QStringList>

#include "dbtransaction.h"
#include "storeerror.h"

namespace DiaryRecords {

// The stored name of a patient (still rot13). False when the statement failed; *found tells
// whether the patient has a row.
bool patientName(int pet, QString* name, bool* found, StoreError* error = nullptr);

// One row of the document tree.
struct DocumentRow {
    QString category; // as stored, in capitals
    QString title;
    QString vet;
    qint64 id = 0;
};
// The tree is read in two parts: 0, the patient's own "Patient" documents; 1, the "General" and
// "Clinical" documents of every patient. Only the listed columns (Contents is read on selection).
constexpr int documentParts = 2;
bool documentRows(int part, int pet, QList<DocumentRow>* rows, StoreError* error = nullptr);
// The contents of a document ("" when it has no row).
bool documentContents(qint64 id, QString* html, StoreError* error = nullptr);
bool saveContents(qint64 id, const QString& html, StoreError* error = nullptr);
// A new document of the category for the patient, in one transaction; *id gets its id.
TxResult addDocument(const QString& title, const QString& category, const QString& vet, int pet, qint64* id);
bool removeDocument(qint64 id, StoreError* error = nullptr);

// One attachment row: PetNumber 0 is the client's own.
struct Attachment {
    QString date; // "yyyy-MM-dd"
    QString brief;
    QString vet;
    QString file;
    int pet = 0;
};
// The attachments of the account's client and of the patient, the newest first.
bool attachments(int account, int pet, QList<Attachment>* rows, StoreError* error = nullptr);
bool addAttachment(int account, const Attachment& row, StoreError* error = nullptr);
// Removes the row that matches all of the attachment's fields.
bool removeAttachment(int account, const Attachment& row, StoreError* error = nullptr);

// The initials of the operators whose Diary flag is "Y", in the table's order.
bool diaryOperators(QStringList* initials, StoreError* error = nullptr);

} // namespace DiaryRecords

#endif
