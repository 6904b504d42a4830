// The stored form of a picture: one Images row (owner, kind, date, remarks, thumbnail) and one
// ImageBlobs row of the same id holding the full picture's image text in five chunks of
// 16,777,000 characters. Backups and other programs read the chunks as they stand, so the split
// is exact.
#ifndef IMAGERECORDS_H
#define IMAGERECORDS_H

#include <QByteArray>
#include <QList>
#ifdef QT_GUI_LIB
#include <QImage> // the picture side, thumbnail(): imagerecords_picture.cpp, the widget part
#endif
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

#include "dbtransaction.h"

class QImage;
class QSqlQuery;

namespace ImageRecords {

constexpr int chunkSize = 16777000;
constexpr int chunkCount = 5;
constexpr int maxText = chunkSize * chunkCount; // 83,885,000

// The five chunks of an image text (the ones past its end empty).
QStringList chunks(const QByteArray& text);

// The stored thumbnail's size: the largest that fits 100 x 77 with the aspect kept.
QSize thumbnailSize(QSize picture);
QImage thumbnail(const QImage& picture);
// The size a stored thumbnail is shown at: covering 100 x 77, or fitting it when covering
// would make it taller than 77.
QSize shownSize(QSize thumbnail);

// The owner of a new picture of a kind: a client picture ("O") belongs to the account with
// PetNumber 0, the four patient kinds to the patient with AccountNumber 0.
bool isClientKind(QChar kind);

struct NewPicture {
    QChar kind;
    int account = -1;
    int pet = -1;
    QString date;          // "yyyy-MM-dd"
    QString remarks;
    QByteArray thumbnail;  // image text
    QByteArray full;       // image text
};

// Stores the record, then its chunks, in one transaction: all of it or nothing. The picture's
// client (and patient) is held first (AccountGuard): one that another station merged or purged
// meanwhile refuses with the guard's message. An ImageBlobs row already carrying the new id is
// removed first. *id gets the new id when committed. A text
// longer than maxText is refused before anything is written.
TxResult store(const NewPicture& picture, qint64* id = nullptr);

// The joined image text of a record's chunks, one statement per chunk; a failing statement is
// handed to onError and its chunk left out.
QByteArray readChunks(int id, const std::function<void(const QSqlQuery&)>& onError = {});

// A failed statement goes to the caller's handler (the page shows it), then the read gives up.
using OnError = std::function<void(const QSqlQuery&)>;

// One picture of a listing: its kind letter and id.
struct Listed {
    QChar kind;
    int id = 0;
};
// The pictures of a client and, for a patient number above 0, of the patient, in id order; rows
// whose ImageType is no one-letter kind of `kinds` are left out. False when the statement failed.
bool listing(int account, int pet, const QString& kinds, QList<Listed>* rows, const OnError& onError = {});

// The date and the stored thumbnail of a record. False when the statement failed or no record has
// the id.
bool thumbnailRecord(int id, QString* date, QByteArray* thumbnail, const OnError& onError = {});

// The stored species of a patient ("" when unknown or the statement failed).
QString species(int pet, const OnError& onError = {});

// The viewer's record: remarks, patient number, date. False when failed or missing.
struct Record {
    QString remarks;
    int pet = 0;
    QString date;
};
bool record(int id, Record* out, const OnError& onError = {});

// The stored names of the client and the patient a viewer shows (surname and name as stored,
// still rot13); empty when missing or failed.
struct OwnerNames {
    QString title, initials, surname;
};
OwnerNames owner(int account, const OnError& onError = {});
struct PatientDetails {
    QString name, weight, colour, sex, breed, birthDay;
};
PatientDetails patient(int pet, const OnError& onError = {});

// The viewer's remarks text: the stored remarks (backslash-n as <br>), the client line and, for
// a patient picture, the patient line. Values from the database are escaped as plain text.
QString remarksText(const QString& storedRemarks);
QString clientLine(const QString& title, const QString& initials, const QString& surname, int account);
QString patientLine(const QString& name, const QString& weight, const QString& unit, const QString& colour,
                    const QString& sex, const QString& breed, const QString& birthDay);

// The id the connection gave the last Images row it inserted; -1 when there is none or the
// statement failed (handed to onError).
int lastInsertId(const OnError& onError = {});

} // namespace ImageRecords

#endif
