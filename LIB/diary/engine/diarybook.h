// The rows of table Diary: one row per booked slot, keyed by (Entry, Vet). A booking of several
// slots is several rows with the same client, patient, vet and complaint.
//
// The day is read as a range on Entry (its 00:00:00 up to the next day's), which the key
// serves on every dialect; the client and patient come in the same statement, left-joined, so a
// booking whose client or patient row is missing still shows and can be removed.
//
// Widget-free: the diary window collects the slots, calls these and shows a failure itself
// (Utility::showTxError for a write, Utility::showDBError for a read).
#ifndef DIARYBOOK_H
#define DIARYBOOK_H

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include "dbtransaction.h"
#include "storeerror.h"

struct DiaryBooking
{
    QTime time;          // the slot's time (seconds as stored)
    int account = 0;
    int patient = 0;
    QString client;      // "Title Initials Surname", or the account number without a client row
    QString patientName; // empty without a patient row
    QString complaint;
};

class DiaryBook
{
public:
    // The Entry text of a slot: "yyyy-MM-dd hh:mm:00".
    static QString entryText(const QDate& day, const QTime& time);
    // The vet's bookings of the day in time order. False when the statement failed (*error set).
    static bool readDay(const QString& vet, const QDate& day, QList<DiaryBooking>* bookings,
                        StoreError* error = nullptr);
    // Books the slots in one transaction: all of them or, when one fails (another station took
    // it a moment before), none. The client and patient are held first (AccountGuard): a client
    // or patient that another station merged or purged meanwhile books nothing.
    static TxResult book(const QDate& day, const QList<QTime>& times, int account, int patient,
                         const QString& vet, const QString& complaint);
    // Frees the slots in one transaction.
    static TxResult remove(const QDate& day, const QList<QTime>& times, const QString& vet);
    // The client and patient booked into one slot. False when there is none (*error untouched)
    // or the statement failed (*error set).
    static bool find(const QDate& day, const QTime& time, const QString& vet, int* account, int* patient,
                     StoreError* error = nullptr);
};

#endif
