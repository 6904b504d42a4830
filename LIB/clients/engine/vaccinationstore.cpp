/*
 * Converts an entry's typed text into SQL values and moves vaccination rows between VacHistory and
 * the caller. An insert or update first runs one shared conversion, so a bad date or reminder
 * count ends the call before a transaction opens; inside the transaction the vaccine's description
 * is exchanged for its code and the row is written with it. Reading goes the other way, from code
 * to description and from stored value to text. Nothing is kept between calls: results travel
 * through the out-pointers and the returned value.
 */
#include "vaccinationstore.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QVariant>

#include "dbreconnect.h"
#include "accountguard.h"
#include "storedtext.h"
#include "storedvalues.h"

namespace {
// The values of an entry as the row takes them: dates (NULL when empty), the number of
// reminders, the status letter.
struct Values {
    QVariant done, due, lastSent;
    int noSent = 0;
    QString status;
};

// The context must stay "Vaccination", the one the field names below are marked with; under
// another context the look-up finds nothing and the source text is shown.
QString tr(const char* text)
{
    return QCoreApplication::translate("Vaccination", text);
}

// Shared by check, insert and update, so a page's early check and the write obey the same rules.
// It stops at the first refused field; *values is then partly filled and must not be used.
bool makeValues(const VaccinationStore::Entry& entry, Values* values, QString* message)
{
    // The rows refer to the entry's own strings and to the members of *values, so a new date field
    // needs just one more row here.
    const struct {
        const QString& text;
        QVariant* value;
        const char* name;
    } dates[] = {{entry.done, &values->done, QT_TRANSLATE_NOOP("Vaccination", "Last Vaccination")},
                 {entry.due, &values->due, QT_TRANSLATE_NOOP("Vaccination", "Next Vaccination")},
                 {entry.lastSent, &values->lastSent, QT_TRANSLATE_NOOP("Vaccination", "Last Reminder")}};
    for (const auto& d : dates) {
        const QString text = d.text.trimmed();
        if (text.isEmpty()) {
            *d.value = QVariant(); // NULL
            continue;
        }
        // The calendar is checked along with the form: "2023-02-29" gives an invalid date and is
        // refused, "2024-02-29" passes.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            *message = tr("\"%1\" is not a date.\nEnter the %2 as yyyy-MM-dd.").arg(text, tr(d.name));
            return false;
        }
        *d.value = date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString sent = entry.noSent.trimmed();
    bool whole = true;
    values->noSent = sent.isEmpty() ? 0 : sent.toInt(&whole);
    // A failed conversion yields 0, which lies inside the range, so the flag has to be tested as
    // well. "3.5" and "two" clear it; an empty field skips the conversion and leaves it true.
    if (!whole || values->noSent < 0 || values->noSent > 32767) {
        *message = tr("\"%1\" is not a number of reminders.\nEnter a whole number from 0 to 32767.").arg(sent);
        return false;
    }
    static const char* const letters[] = {"O", "U", "I"};
    const int index = int(entry.status);
    // The letters follow the order of the Status enum; a value outside 0 to 2 is written as "I".
    values->status = QLatin1String(letters[index >= 0 && index < 3 ? index : 2]);
    return true;
}

// The vaccine's code: the price-list row of that description, else 0 ("SPECULATIVE").
bool codeOf(DbWork& w, const QString& description, QString* code)
{
    bool ok = false;
    bool found = false;
    const QVariant stored = w.value(QStringLiteral("SELECT Code FROM Vaccination WHERE Description=?"),
                                    {StoredValues::text(description)}, &ok, &found);
    // A failed query must end the caller's transaction. Treating it like a missing row would store
    // the code 0 for a vaccine that does have one.
    if (!ok)
        return false;
    *code = QString::number(found ? Db::storedText(stored).trimmed().toInt() : 0);
    return true;
}

} // namespace

// The list is emptied first, so a failed query leaves no descriptions from an earlier call. The
// statement sets no order.
bool VaccinationStore::vaccines(QStringList* descriptions, StoreError* error)
{
    descriptions->clear();
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!Db::select(query, QStringLiteral("SELECT Description FROM Vaccination")))
        return StoreError::of(query, error);
    while (query.next())
        *descriptions << Db::storedText(query.value(0));
    return true;
}

bool VaccinationStore::entries(int pet, QList<Dated>* dated, StoreError* error)
{
    dated->clear();
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!Db::select(query, QStringLiteral("SELECT id, DateDone FROM VacHistory WHERE PetNumber=?"), {pet}))
        return StoreError::of(query, error);
    while (query.next())
        dated->append({query.value(0).toInt(), StoredValues::date(query.value(1))});
    return true;
}

// *entry is assigned after both queries have succeeded, so a failure leaves the caller's entry as
// it was, with *found false.
bool VaccinationStore::read(int id, int pet, Entry* entry, bool* found, StoreError* error)
{
    *found = false;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!Db::select(query,
                    QStringLiteral("SELECT Code, DateDone, DateDue, LastSent, NoSent, Status FROM VacHistory "
                                   "WHERE id=? AND PetNumber=?"),
                    {id, pet}))
        return StoreError::of(query, error);
    if (!query.next())
        return true;
    Entry e;
    // The code as a whole number (0 when it is none) names the price-list row.
    const int code = Db::storedText(query.value(0)).trimmed().toInt();
    QSqlQuery vaccine;
    vaccine.setForwardOnly(true);
    // The code is looked up in its plain number form: a stored " 07" is trimmed, read as 7 and
    // searched as "7".
    if (!Db::select(vaccine, QStringLiteral("SELECT Description FROM Vaccination WHERE Code=?"),
                    {QString::number(code)}))
        return StoreError::of(vaccine, error);
    if (vaccine.next()) {
        e.vaccineKnown = true;
        e.vaccine = Db::storedText(vaccine.value(0));
    }
    e.done = StoredValues::date(query.value(1));
    e.due = StoredValues::date(query.value(2));
    e.lastSent = StoredValues::date(query.value(3));
    // NULL is shown as an empty field, apart from a stored 0. Once such an entry is updated the
    // difference is gone, since an empty field is written as 0.
    e.noSent = query.value(4).isNull() ? QString() : QString::number(query.value(4).toInt());
    const QString status = Db::storedText(query.value(5));
    // The first letter decides. NULL, empty or unknown text reads as Ignored, and an update then
    // writes "I".
    e.status = status.startsWith(QLatin1Char('O')) ? Overdue : status.startsWith(QLatin1Char('U')) ? UpToDate : Ignored;
    *entry = e;
    *found = true;
    return true;
}

bool VaccinationStore::check(const Entry& entry, QString* message)
{
    Values values;
    return makeValues(entry, &values, message);
}

TxResult VaccinationStore::insert(int account, int pet, const Entry& entry)
{
    Values v;
    QString message;
    if (!makeValues(entry, &v, &message))
        return TxResult::refused(message);
    // The code look-up and the insert share this transaction, and a false from either step fails
    // the whole work.
    return Db::transact([&](DbWork& w) {
        // The page's client and patient, held against a merge or purge at another station (an
        // entry made while no client is selected names nobody).
        if (account != -1 && !AccountGuard::hold(w, account, pet))
            return false;
        QString code;
        if (!codeOf(w, entry.vaccine, &code))
            return false;
        return w.exec(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, DateDue, LastSent, NoSent, "
                                     "Status) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {pet, code, v.done, v.due, v.lastSent, v.noSent, v.status});
    });
}

TxResult VaccinationStore::update(int id, int pet, const Entry& entry)
{
    Values v;
    QString message;
    if (!makeValues(entry, &v, &message))
        return TxResult::refused(message);
    return Db::transact([&](DbWork& w) {
        QString code;
        if (!codeOf(w, entry.vaccine, &code))
            return false;
        // An id that belongs to another pet matches no row here.
        return w.exec(QStringLiteral("UPDATE VacHistory SET Code=?, DateDone=?, DateDue=?, LastSent=?, NoSent=?, "
                                     "Status=?, Info='O' WHERE id=? AND PetNumber=?"),
                      {code, v.done, v.due, v.lastSent, v.noSent, v.status, id, pet});
    });
}

TxResult VaccinationStore::remove(int id, int pet)
{
    return Db::transact([&](DbWork& w) {
        return w.exec(QStringLiteral("DELETE FROM VacHistory WHERE id=? AND PetNumber=?"), {id, pet});
    });
}
