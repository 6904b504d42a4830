/*
 * Reads, books, frees and looks up diary slots. The reads go through Db::select and report
 * failures as a StoreError, while the changes run inside Db::transact. All of them build their
 * Entry values with entryText(), so a slot booked at a given time is found and removed by the same
 * text.
 */
#include "diarybook.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include "accountguard.h"
#include "dbreconnect.h"
#include "storedtext.h"

namespace {
QTime entryTime(const QVariant& value)
{
    // MariaDB and PostgreSQL give a date and time, SQLite the stored text.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    const QString text = value.toString();
    // Only the first 19 characters count, which drops a fraction. The ISO form with "T" is tried
    // next; if that fails too, the time is invalid.
    const QDateTime read = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (read.isValid())
        return read.time();
    return QDateTime::fromString(text.left(19), Qt::ISODate).time();
}

// Trims the parts and skips blank ones, so a missing middle part leaves no double blank: "Mr", "",
// "Smith" gives "Mr Smith".
QString joinedName(const QStringList& parts)
{
    QStringList present;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            present << part.trimmed();
    return present.join(QLatin1Char(' '));
}
} // namespace

QString DiaryBook::entryText(const QDate& day, const QTime& time)
{
    // Seconds are fixed at 00: a slot passed as 09:15:40 is stored and looked up as 09:15:00.
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm")) +
           QStringLiteral(":00");
}

bool DiaryBook::readDay(const QString& vet, const QDate& day, QList<DiaryBooking>* bookings, StoreError* error)
{
    // Emptied before the query, so a failed read leaves no bookings of an earlier day in the list.
    bookings->clear();
    QSqlQuery query;
    query.setForwardOnly(true);
    // The upper bound is the next day's midnight, itself excluded, so the day's last minute is
    // included. On stored text the comparison works because this format sorts in time order.
    if (!Db::select(query,
                    QStringLiteral("SELECT d.Entry, d.AccountNumber, d.PetNumber, d.Complaint, o.AccountNumber, "
                                   "o.Title, o.Initials, "
                                   "o.Surname, p.Name FROM Diary d "
                                   "LEFT JOIN Owner o ON o.AccountNumber = d.AccountNumber "
                                   "LEFT JOIN Patient p ON p.PetNumber = d.PetNumber "
                                   "WHERE d.Vet = ? AND d.Entry >= ? AND d.Entry < ? ORDER BY d.Entry"),
                    {Db::notNull(vet), entryText(day, QTime(0, 0)), entryText(day.addDays(1), QTime(0, 0))}))
        return StoreError::of(query, error);
    while (query.next()) {
        DiaryBooking b;
        b.time = entryTime(query.value(0));
        b.account = query.value(1).toInt();
        b.patient = query.value(2).toInt();
        b.complaint = Db::storedText(query.value(3));
        // The owner's own key is NULL when the join found no row; d.AccountNumber cannot show
        // that, as it comes from the booking.
        if (query.value(4).isNull()) {
            b.client = QString::number(b.account);
        } else {
            // Only the surname and the patient's name go through rot13(); title and initials are
            // read as stored.
            const QString surname = Db::rot13(Db::storedText(query.value(7)));
            b.client = joinedName({Db::storedText(query.value(5)), Db::storedText(query.value(6)), surname});
            // An owner row whose name parts are all blank also falls back to the number, so the
            // booking never shows without a client.
            if (b.client.isEmpty())
                b.client = QString::number(b.account);
        }
        b.patientName = Db::rot13(Db::storedText(query.value(8)));
        bookings->append(b);
    }
    return true;
}

TxResult DiaryBook::book(const QDate& day, const QList<QTime>& times, int account, int patient, const QString& vet,
                         const QString& complaint)
{
    return Db::transact([&](DbWork& w) {
        // The client and patient booked, held against a merge or purge at another station.
        if (!AccountGuard::hold(w, account, patient))
            return false;
        for (const QTime& time : times) {
            // A slot already taken breaks the key (Entry, Vet), so this insert fails and the slots
            // inserted before it are undone with the transaction.
            if (!w.exec(QStringLiteral("INSERT INTO Diary (Entry, AccountNumber, PetNumber, Vet, Complaint) VALUES (?, ?, ?, ?, ?)"),
                        {entryText(day, time), account, patient, vet, complaint.trimmed()}))
                return false;
        }
        return true;
    });
}

TxResult DiaryBook::remove(const QDate& day, const QList<QTime>& times, const QString& vet)
{
    return Db::transact([&](DbWork& w) {
        for (const QTime& time : times) {
            // Matches by time and vet alone, whoever is booked there; the caller must pass the
            // slots it really means to free.
            if (!w.exec(QStringLiteral("DELETE FROM Diary WHERE Entry = ? AND Vet = ?"), {entryText(day, time), vet}))
                return false;
        }
        return true;
    });
}

bool DiaryBook::find(const QDate& day, const QTime& time, const QString& vet, int* account, int* patient,
                     StoreError* error)
{
    QSqlQuery query;
    if (!Db::select(query, QStringLiteral("SELECT AccountNumber, PetNumber FROM Diary WHERE Entry = ? AND Vet = ?"),
                    {entryText(day, time), Db::notNull(vet)}))
        return StoreError::of(query, error);
    // The outputs are written only when a row exists, so on false the caller's account and patient
    // keep their former values.
    if (!query.next())
        return false;
    *account = query.value(0).toInt();
    *patient = query.value(1).toInt();
    // Ends the read after its first row. A statement left open would keep an old view of the
    // SQLite file and could get this connection's next write refused.
    query.finish();
    return true;
}
