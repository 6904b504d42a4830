/*
 * Moves one client between a plain Record and its Owner row. Both write paths first turn the
 * record into column texts through makeRow, and a refused discount ends them there, before a
 * transaction opens. Reading goes the other way by column position, with flagSet and a few
 * first-letter tests undoing what makeRow wrote. A new client is three linked rows: the account
 * number goes into the Patient row, and both numbers go into the Journal row, so the statements
 * must run in that order within one transaction.
 */
#include "clientstore.h"

#include <QSqlQuery>

#include "accountguard.h"
#include "clock.h"
#include "dbreconnect.h"
#include "ledgerrules.h"
#include "numbertext.h"
#include "storedtext.h"
#include "storedvalues.h"
#include "typednumber.h"

namespace {
// read() picks these columns by position, from 0 for Surname to 20 for HandOver, so a column added
// or moved here needs its index changed there. Insert and update list the columns in orders of
// their own.
const char* const ownerColumns =
    "Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, TelHome, TelWork, Notes, BadDebt, Language, "
    "Discount, MedDiscount, ServDiscount, Cell, VatNo, Interest, Statement, Popia, HandOver";

// A flag is set when the stored value begins with a printable character other than a blank.
bool flagSet(const QString& stored)
{
    // The empty test comes first because at(0) needs a character. "Y" counts as set, and so does
    // "N"; a leading blank does not.
    return !stored.isEmpty() && stored.at(0).isPrint() && stored.at(0) != QLatin1Char(' ');
}

// Off is written as one blank and not as "N", because flagSet would read an "N" back as on.
QString flagText(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral(" ");
}

// The values of the Owner row as insert and update write them, in the order of `names`.
struct Row {
    // Every member is text, flags and discounts included, ready to be bound. The satellite letter
    // is written but is not among the columns that read() fetches.
    QString surname, initials, title, physical, postal, email, idno, telHome, telWork, cell, notes, vatNo;
    QString badDebt, language, interest, popia, handOver, statement, satellite;
    QString discount, medDiscount, servDiscount;
};

// Returns false with the message at the first refused discount. The texts and flags are already
// filled by then, so the row of a failed call is incomplete and must not be written.
bool makeRow(const ClientStore::Record& r, bool satellite, Row* row, QString* message)
{
    // rot13 undoes itself, so the same call encodes the surname here and decodes it in read() and
    // findHomeNumber().
    row->surname = Db::rot13(StoredValues::text(r.surname));
    row->initials = StoredValues::text(r.initials);
    row->title = StoredValues::text(r.title);
    row->physical = StoredValues::text(r.physical);
    row->postal = StoredValues::text(r.postal);
    row->email = StoredValues::text(r.email);
    row->idno = StoredValues::text(r.idno);
    row->telHome = StoredValues::text(r.telHome);
    row->telWork = StoredValues::text(r.telWork);
    row->cell = StoredValues::text(r.cell);
    row->notes = StoredValues::text(r.notes);
    row->vatNo = StoredValues::text(r.vatNo);
    row->badDebt = flagText(r.badDebt);
    row->language = flagText(r.altLanguage);
    row->interest = flagText(r.interest);
    row->popia = flagText(r.popia);
    // HandOver and Statement hold a letter in both states. read() therefore tests their first
    // letter instead of using flagSet, which would take "N" or "E" as set.
    row->handOver = r.handedOver ? QStringLiteral("Y") : QStringLiteral("N");
    row->statement = r.midMonth ? QStringLiteral("M") : QStringLiteral("E");
    row->satellite = satellite ? QStringLiteral("Y") : QStringLiteral("N");
    // Each typed discount is paired with its target so that one loop applies the same rule to all
    // three. A text that cannot be read as a number becomes "0.00"; one that rounds to 100.01 is
    // refused.
    const QPair<QString, QString*> discounts[] = {
        {r.discount, &row->discount}, {r.medDiscount, &row->medDiscount}, {r.servDiscount, &row->servDiscount}};
    for (const auto& d : discounts) {
        if (!TypedNumber::discount(d.first, d.second, message))
            return false;
    }
    return true;
}

} // namespace

bool ClientStore::read(int account, Record* record, bool* found, StoreError* error)
{
    *found = false;
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!Db::select(query,
                    QStringLiteral("SELECT %1 FROM Owner WHERE AccountNumber=?").arg(QLatin1String(ownerColumns)),
                    {account}))
        return StoreError::of(query, error);
    if (!query.next())
        return true;
    *found = true;
    auto text = [&](int column) { return Db::storedText(query.value(column)); };
    Record& r = *record;
    r.surname = Db::rot13(text(0));
    r.initials = text(1);
    r.title = text(2);
    r.physical = text(3);
    r.postal = text(4);
    r.email = text(5);
    r.idno = text(6);
    r.telHome = text(7);
    r.telWork = text(8);
    r.notes = text(9);
    r.badDebt = flagSet(text(10));
    r.altLanguage = flagSet(text(11));
    // In the notation the discount fields read, so a stored discount reads back as itself.
    r.discount = NumberText::numStr(query.value(12).toDouble(), 2);
    r.medDiscount = NumberText::numStr(query.value(13).toDouble(), 2);
    r.servDiscount = NumberText::numStr(query.value(14).toDouble(), 2);
    r.cell = text(15);
    r.vatNo = text(16);
    r.interest = flagSet(text(17));
    // Only a text beginning with "E" means the end of the month; another letter or an empty text
    // reads as mid month. HandOver below works the same way, with "N" as the one letter for not
    // handed over.
    r.midMonth = !text(18).startsWith(QLatin1Char('E'));
    r.popia = flagSet(text(19));
    r.handedOver = !text(20).startsWith(QLatin1Char('N'));
    return true;
}

bool ClientStore::findHomeNumber(const QString& number, HomeNumberHolder* holder, bool* found, StoreError* error)
{
    *found = false;
    QSqlQuery query;
    query.setForwardOnly(true);
    // There is no ORDER BY, so when several clients share the number the database decides which
    // one comes back. An empty number is searched like any other and matches a row whose TelHome
    // is empty.
    if (!Db::select(query,
                    QStringLiteral("SELECT Title, Initials, Surname, AccountNumber FROM Owner WHERE TelHome=? LIMIT 1"),
                    {number.trimmed()}))
        return StoreError::of(query, error);
    if (!query.next())
        return true;
    *found = true;
    holder->title = Db::storedText(query.value(0));
    holder->initials = Db::storedText(query.value(1));
    holder->surname = Db::rot13(Db::storedText(query.value(2)));
    holder->account = query.value(3).toInt();
    return true;
}

bool ClientStore::check(const Record& record, QString* message)
{
    Row row;
    // Runs the whole conversion and drops the row. The satellite flag plays no part in a refusal,
    // so a fixed false will do.
    return makeRow(record, false, &row, message);
}

TxResult ClientStore::insert(const Record& record, bool satellite, int* account)
{
    *account = -1;
    Row row;
    QString message;
    if (!makeRow(record, satellite, &row, &message))
        return TxResult::refused(message);
    // One date from the station's clock: the client's Created and the pseudo-patient's birthday.
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    int number = -1;
    const TxResult result = Db::transact([&](DbWork& w) {
        // The block may run again after a deadlock, so each attempt starts from -1 and keeps no
        // number of an attempt that was rolled back.
        number = -1;
        if (!w.exec(QStringLiteral("INSERT INTO Owner (Surname, Initials, Title, PhysAddr, PostalAddr, Email, IDno, "
                                   "TelHome, TelWork, Cell, Notes, BadDebt, Language, Discount, MedDiscount, "
                                   "ServDiscount, Satellite, Created, VatNo, Interest, Statement, Popia, HandOver) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {row.surname, row.initials, row.title, row.physical, row.postal, row.email, row.idno, row.telHome,
                     row.telWork, row.cell, row.notes, row.badDebt, row.language, row.discount, row.medDiscount,
                     row.servDiscount, row.satellite, today, row.vatNo, row.interest, row.statement, row.popia,
                     row.handOver}))
            return false;
        // The account number is assigned by the database and fetched by its sequence name. Both
        // rows below refer to it, so without it the block fails and the Owner row is not kept.
        const qint64 newAccount = w.lastId(QStringLiteral("owner_accountnumber_seq"));
        if (newAccount < 0) {
            qDebug("Damm error..");
            return false;
        }
        // The pseudo-patient that carries the client's merchandise sales.
        if (!w.exec(QStringLiteral("INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, "
                                   "BirthDay, Danger, Status) VALUES (?, 'Merchandise', '', ' ', ' ', ' ', ' ', ?, 'N', 'A')"),
                    {int(newAccount), today}))
            return false;
        // Fetched before the Journal insert, which stores this number in MyNumber.
        const qint64 pet = w.lastId(QStringLiteral("patient_petnumber_seq"));
        if (pet < 0)
            return false;
        // The account's opening row, dated by the database's own date (no time of day).
        const QString dbToday = w.isPostgres() ? QStringLiteral("CURRENT_DATE") : QStringLiteral("CURDATE()");
        // The date is an SQL expression, which cannot be bound as a value, so it goes into the
        // statement text together with the two ledger codes. Only the account and pet numbers are
        // bound.
        if (!w.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, MyNumber, Status) "
                                   "VALUES (?, %1, %2, ?, %3)")
                        .arg(LedgerRules::literal(LedgerCode::AccountCreated), dbToday,
                             LedgerRules::literal(LedgerCode::CashedUp)),
                    {int(newAccount), int(pet)}))
            return false;
        number = int(newAccount);
        return true;
    });
    // Inside the block the number is still provisional, since the commit can fail after it. The
    // caller gets it only once the whole transaction has succeeded.
    if (result)
        *account = number;
    return result;
}

TxResult ClientStore::update(int account, const Record& record, bool satellite)
{
    Row row;
    QString message;
    if (!makeRow(record, satellite, &row, &message))
        return TxResult::refused(message);
    return Db::transact([&](DbWork& w) {
        // The Owner row first (the lock order of accountguard.h): one merged or purged away
        // meanwhile refuses the update.
        if (!AccountGuard::hold(w, account))
            return false;
        // Created is not in the list, so the client keeps the date of its insert. The values must
        // follow the order of this SET list, with the account number last for the WHERE.
        return w.exec(QStringLiteral("UPDATE Owner SET Surname=?, Initials=?, Title=?, PhysAddr=?, PostalAddr=?, "
                                     "Email=?, IDno=?, TelHome=?, TelWork=?, Cell=?, Notes=?, VatNo=?, BadDebt=?, "
                                     "Language=?, Popia=?, HandOver=?, Discount=?, MedDiscount=?, ServDiscount=?, "
                                     "Satellite=?, Interest=?, Statement=? WHERE AccountNumber=?"),
                      {row.surname, row.initials, row.title, row.physical, row.postal, row.email, row.idno,
                       row.telHome, row.telWork, row.cell, row.notes, row.vatNo, row.badDebt, row.language, row.popia,
                       row.handOver, row.discount, row.medDiscount, row.servDiscount, row.satellite, row.interest,
                       row.statement, account});
    });
}
