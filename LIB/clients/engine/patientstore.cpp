/*
 * Reads and writes one Patient row and keeps the tables that copy from it in step. A write checks
 * the weight first, then takes its lock inside the transaction, writes the Patient row and after
 * that the rows depending on it: the day's weight and, for a change, the queue entries. If one
 * statement fails, the block returns false and none of them is kept. The breed look-up stands
 * apart and only reads.
 */
#include "patientstore.h"

#include <QSqlQuery>

#include "accountguard.h"
#include "clock.h"
#include "dbreconnect.h"
#include "numbertext.h"
#include "storedtext.h"
#include "storedvalues.h"
#include "typednumber.h"

namespace {
// The queue tables whose entries carry the pet's name and danger flag (not RxQ).
const char* const queueTables[] = {"ConsultQ", "HospitalQ", "MiscQ", "TheatreQ"};

// Turns a status into its stored letter; read() does the reverse. An index outside the list gives
// "A", so a stray value cannot reach past the array.
QString statusLetter(PatientStore::Status status)
{
    // The letters follow the order of the Status enum, so Ignored (2) gives "I". A new status
    // needs its letter and the bound below changed, and a test in read().
    static const char* const letters[] = {"A", "Y", "I"};
    const int index = int(status);
    return QLatin1String(index >= 0 && index < 3 ? letters[index] : letters[0]);
}

} // namespace

bool PatientStore::read(int pet, Record* record, bool* found, StoreError* error)
{
    *found = false;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!Db::select(query,
                    QStringLiteral(
                        "SELECT PetNumber, Name, IDno, Species, Breed, Sex, Colour, BirthDay, Status, Danger, "
                        "Weight FROM Patient WHERE PetNumber=?"),
                    {pet}))
        return StoreError::of(query, error);
    if (!query.next())
        return true;
    *found = true;
    auto text = [&](int column) { return Db::storedText(query.value(column)); };
    // Filled locally and copied out at the end, so fields that a purged patient skips come out as
    // defaults and not as leftovers of the caller's previous patient.
    Record r;
    r.pet = query.value(0).toInt();
    r.name = Db::rot13(text(1));
    r.idno = text(2);
    const QString status = text(8);
    // Returns before the status is set, which leaves it at Alive. A caller must therefore look at
    // purged before it trusts the status.
    if (status.startsWith(QLatin1Char('X'))) {
        r.purged = true;
        *record = r;
        return true;
    }
    r.species = text(3);
    r.breed = text(4);
    r.sex = text(5);
    const QString colour = text(6);
    r.colour = colour == QLatin1String(" ") ? QString() : colour;
    r.birthday = StoredValues::date(query.value(7));
    // "X" has been dealt with above. Of the rest only "I" and "Y" have a meaning of their own; any
    // other letter, or an empty text, counts as alive.
    if (status.startsWith(QLatin1Char('I'))) {
        r.status = Ignored;
        qDebug("Patient is ignored");
    } else if (status.startsWith(QLatin1Char('Y'))) {
        r.status = Deceased;
    } else {
        r.status = Alive;
    }
    r.dangerous = text(9).startsWith(QLatin1Char('Y'));
    r.weight = NumberText::numStr(query.value(10).toDouble(), 2);
    *record = r;
    return true;
}

bool PatientStore::check(const Record& record, QString* message)
{
    QString weight;
    // The converted weight is dropped here; insert() and update() convert it again for themselves.
    return TypedNumber::weight(record.weight, &weight, message);
}

TxResult PatientStore::insert(int account, const Record& r, bool satellite, int* pet)
{
    *pet = -1;
    QString weight;
    QString message;
    if (!TypedNumber::weight(r.weight, &weight, &message))
        return TxResult::refused(message);
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // Blank and zero differ: a blank weight is stored as "0" without a history row, while a typed
    // "0" is stored as "0.00" and does get one.
    const bool weighed = !r.weight.trimmed().isEmpty();
    int number = -1;
    const TxResult result = Db::transact([&](DbWork& w) {
        // Reset on each attempt, because the transaction may run this block more than once.
        number = -1;
        // The client's Owner row first: one merged or purged away meanwhile gets no patient.
        if (!AccountGuard::hold(w, account))
            return false;
        // The status is a fixed 'A', so the record's own status has no effect on a new patient.
        // Breed comes before Species here, the reverse of the order in read().
        if (!w.exec(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, "
                                   "BirthDay, Danger, Status, Weight, Satellite) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?, ?)"),
                    {account, Db::rot13(StoredValues::text(r.name)), StoredValues::text(r.idno), StoredValues::text(r.breed), StoredValues::text(r.species),
                     StoredValues::text(r.sex), StoredValues::text(r.colour), StoredValues::text(r.birthday),
                     r.dangerous ? QStringLiteral("Y") : QStringLiteral("N"), weight,
                     satellite ? QStringLiteral("Y") : QStringLiteral("N")}))
            return false;
        const qint64 newPet = w.lastId(QStringLiteral("patient_petnumber_seq"));
        if (newPet < 0)
            return false;
        // The short-circuit skips the insert when nothing was weighed. No earlier row of the day
        // has to be removed, as update() does, because the pet number is new.
        if (weighed
            && !w.exec(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, ?, ?)"),
                       {int(newPet), weight, today}))
            return false;
        number = int(newPet);
        return true;
    });
    if (result)
        *pet = number;
    return result;
}

TxResult PatientStore::update(int pet, const Record& r, bool satellite)
{
    QString weight;
    QString message;
    if (!TypedNumber::weight(r.weight, &weight, &message))
        return TxResult::refused(message);
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // The test is on the text, not on a change of value. A weight that read() supplied, even a
    // zero with two decimals, is not blank and so counts as weighed when it is passed back
    // unchanged.
    const bool weighed = !r.weight.trimmed().isEmpty();
    // Kept in plain form because it is stored in two ways: encoded by rot13 in the Patient row, as
    // typed in the queue tables.
    const QString name = StoredValues::text(r.name);
    const QString danger = r.dangerous ? QStringLiteral("Y") : QStringLiteral("N");
    return Db::transact([&](DbWork& w) {
        // The Patient row first: one merged or purged away meanwhile is not written again.
        QList<int> missing;
        // A missing pet is reported through the list and not by a false result, so both have to be
        // checked before the row is written.
        if (!AccountGuard::lockForChange(w, {}, {pet}, &missing))
            return false;
        if (!missing.isEmpty())
            return w.fail(AccountGuard::goneCaption(), AccountGuard::goneText());
        if (!w.exec(QStringLiteral("UPDATE Patient SET Name=?, IDno=?, Breed=?, Species=?, Sex=?, Colour=?, BirthDay=?, "
                                   "Danger=?, Status=?, Weight=?, Satellite=? WHERE PetNumber=?"),
                    {Db::rot13(name), StoredValues::text(r.idno), StoredValues::text(r.breed), StoredValues::text(r.species), StoredValues::text(r.sex),
                     StoredValues::text(r.colour), StoredValues::text(r.birthday), danger, statusLetter(r.status), weight,
                     satellite ? QStringLiteral("Y") : QStringLiteral("N"), pet}))
            return false;
        // One weight per pet and day: the day's earlier weighing gives way to this one.
        if (weighed) {
            // Deleting before inserting also makes a repeated save harmless: weights of 4.20 and
            // then 4.50 on one day leave only 4.50.
            if (!w.exec(QStringLiteral("DELETE FROM WeightHistory WHERE PetNumber=? AND DateDone=?"), {pet, today}))
                return false;
            if (!w.exec(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, ?, ?)"),
                        {pet, weight, today}))
                return false;
        }
        // The queue entries show the plain name and the danger flag; their own state stays.
        for (const char* table : queueTables) {
            // A table name cannot be a bound value, so it comes from the fixed list above. A pet
            // waiting in none of these queues just matches no row.
            if (!w.exec(QStringLiteral("UPDATE %1 SET PetName=?, Danger=? WHERE PetNumber=?").arg(QLatin1String(table)),
                        {name, danger, pet}))
                return false;
        }
        return true;
    });
}

// Tries the text by itself first and searches for it inside longer names only when that finds
// nothing. When the breed is known, the list of matches stays empty.
bool PatientStore::lookUpBreed(const QString& typed, bool* known, QStringList* matches, StoreError* error)
{
    *known = false;
    matches->clear();
    const QString text = StoredValues::text(typed);
    QSqlQuery query;
    query.setForwardOnly(true);
    // "%" and "_" in the typed text act as wildcards, so a pattern can also make the breed count
    // as known.
    if (!Db::select(query, QStringLiteral("SELECT Description FROM breeds WHERE Description LIKE ?"), {text}))
        return StoreError::of(query, error);
    if (query.next()) {
        *known = true;
        return true;
    }
    // With a blank text the pattern is "%%", which matches each breed that has a description. The
    // statement sets no order for the matches.
    if (!Db::select(query, QStringLiteral("SELECT Description FROM breeds WHERE Description LIKE ?"),
                    {QLatin1Char('%') + text + QLatin1Char('%')}))
        return StoreError::of(query, error);
    while (query.next())
        *matches << Db::storedText(query.value(0));
    return true;
}
