/*
 * Runs the SQL behind the client documents and hands back raw rows or a result, leaving all
 * messages to the caller. Single reads go through Db::select and keep the error in the query;
 * rowRead() adds whether a row exists. The writes that belong together, complete() and
 * recordLabel(), run inside Db::transact, where each step returns false as soon as one fails. In
 * complete() the order matters: status first, then the line check, the ledger row, the date and
 * the reminder.
 */
#include "clientdocuments.h"

#include "accountguard.h"
#include "dbreconnect.h"
#include "ledgerrules.h"
#include "money.h"
#include "storedtext.h"

namespace {
// Runs a prepared read with one bound value (again after a lost connection); on a row when
// there is one.
bool rowRead(QSqlQuery& query, const QString& sql, int number, bool* found)
{
    *found = false;
    // A failed read also leaves found false, so the return value has to be looked at before found.
    if (!Db::select(query, sql, {number}))
        return false;
    *found = query.next();
    // The query already stands on the row: callers read value(0) onwards without another next().
    return true;
}
} // namespace

QString ClientDocuments::ownerStatement()
{
    // A reader that takes the values by index depends on this column order: Title is 0, VatNo is
    // 9.
    return QStringLiteral("SELECT Title,Initials,Surname,PostalAddr,PhysAddr,TelHome,TelWork,Cell,Email,VatNo "
                          "FROM Owner WHERE AccountNumber=?");
}

QString ClientDocuments::patientStatement()
{
    return QStringLiteral("SELECT Name,BirthDay,Sex,Breed,Weight,IDno,Species,Colour FROM Patient WHERE PetNumber=?");
}

QString ClientDocuments::breedStatement()
{
    return QStringLiteral("SELECT Description_A FROM breeds WHERE Description=?");
}

bool ClientDocuments::headRead(QSqlQuery& query, const QString& sql, const QVariant& value)
{
    // A lost connection is reopened and the read run once more.
    return Db::select(query, sql, {value});
}

bool ClientDocuments::invoiceRow(QSqlQuery& query, int number, bool* found)
{
    return rowRead(query,
                   QStringLiteral("SELECT MyDate,Tax1,Tax2,AccountNumber,PetNumber,Cashier,Status FROM Invoice WHERE MyNumber=?"),
                   number, found);
}

ClientDocuments::Completion ClientDocuments::complete(int number, const QString& code, const QList<ShownLine>& shown,
                                                      bool satellite, bool vaccinations, const QDate& today,
                                                      const std::function<double(double*)>& rounding)
{
    Completion c;
    c.tx = Db::transact([&](DbWork& w) {
        // The flags are cleared inside the body, so should it be run again, nothing from the
        // earlier run remains.
        c.open = false;
        c.missing = false;
        c.linesChanged = false;
        if (!AccountGuard::holdInvoice(w, number))
            return false;
        QSqlQuery invoice;
        if (!w.exec(invoice, w.forUpdate(QStringLiteral("SELECT AccountNumber,PetNumber,Status FROM Invoice WHERE MyNumber=?")),
                    {number}))
            return false;
        if (!invoice.next()) {
            c.missing = true;
            return w.abort();
        }
        const int account = invoice.value(0).toInt();
        const int pet = invoice.value(1).toInt();
        // A missing status counts as open, and trimming lets a "C" padded with blanks count as
        // completed.
        c.open = Db::storedText(invoice.value(2)).trimmed() != QLatin1String("C");
        // Releases the result before the next statements use the same connection.
        invoice.finish();
        // An invoice completed earlier is no error: the transaction succeeds with open, missing
        // and linesChanged all false, and nothing is written.
        if (!c.open)
            return true;

        // Only one completion wins, also when two stations process the same invoice.
        int changed = 0;
        // NULL is named explicitly because in SQL Status<>'C' does not hold for a NULL status. The
        // number of changed rows tells whether this run made the change.
        if (!w.exec(QStringLiteral("UPDATE Invoice SET Status='C' WHERE MyNumber=? AND (Status IS NULL OR Status<>'C')"),
                    {number}, &changed))
            return false;
        c.open = changed != 0;
        if (!c.open)
            return true;

        // The invoice bills the lines its document was built from, and nothing else: when another
        // station stored into it (or took it back) since, the completion is refused.
        bool ok = false;
        // The list is compared by position, so shown must be in ascending MyNumber order too.
        // Prices become whole cents by rounding: 0.29 * 100 is slightly below 29 as a double and
        // would otherwise be cut to 28.
        QList<ShownLine> stored;
        {
            QSqlQuery items;
            if (!w.exec(items, QStringLiteral("SELECT MyNumber,Price FROM InvoiceItem WHERE InvoiceNumber=? ORDER BY MyNumber"),
                        {number}))
                return false;
            while (items.next())
                stored << ShownLine{items.value(0).toInt(), qRound64(items.value(1).toDouble() * 100)};
        }
        // Differs when a line was added, removed or repriced: 12.50 shown and 12.60 stored compare
        // as 1250 and 1260. Giving up here also takes back the status set above. Two empty lists
        // are equal.
        if (stored != shown) {
            c.linesChanged = true;
            return w.abort();
        }
        // Adding whole cents keeps the total exact however many lines there are.
        qint64 cents = 0;
        for (const ShownLine& line : stored)
            cents += line.cents;
        double amount = cents / 100.0;
        // The function gets the amount by address and may change it, so it has to run before the
        // amount is posted. Its return value goes into the Rounding column.
        const double rounded = rounding(&amount);
        const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
        if (!w.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount,Rounding,Satellite,MyNumber) "
                                   "values (?, ?, ?, ?, ?, ?, ?)"),
                    {account, code, todayText, Money::sqlAmount(amount), Money::sqlAmount(rounded),
                     satellite ? QStringLiteral("Y") : QStringLiteral("N"), number}))
            return false;
        // The invoice takes the day of its completion, the same text as its ledger row.
        if (!w.exec(QStringLiteral("UPDATE Invoice SET MyDate=? WHERE MyNumber=?"), {todayText, number}))
            return false;
        if (!vaccinations)
            return true;

        bool found = false;
        // The lowest-numbered vaccination line supplies the code for the reminder.
        const QString vaccineCode = Db::storedText(w.value(QStringLiteral("SELECT Code FROM InvoiceItem WHERE InvoiceNumber=? "
                                                                          "AND Category='Vaccination' ORDER BY MyNumber"),
                                                           {number}, &ok, &found));
        if (!ok)
            return false;
        // No vaccination on the invoice: the completion stands, and the patient's reminders are
        // left alone.
        if (!found)
            return true;
        // Must come before the insert below; it marks every row of the patient, and the new one
        // has to keep its 'O'.
        if (!w.exec(QStringLiteral("UPDATE VacHistory SET Info='C' WHERE PetNumber=?"), {pet}))
            return false;
        const int dayCount = w.value(QStringLiteral("SELECT DaysToReminder FROM Vaccination WHERE Code=?"), {vaccineCode}, &ok).toInt();
        if (!ok)
            return false;
        // Counted in calendar days from the completion: 21 days from the 1st is the 22nd.
        const QString due = today.addDays(dayCount).toString(QStringLiteral("yyyy-MM-dd"));
        return w.exec(QStringLiteral("INSERT INTO  VacHistory (DateDone, DateDue,Status, Info, LastSent, Code,NoSent,PetNumber) "
                                     "values (?, ?, 'U','O',?, ?,0,?)"),
                      {todayText, due, todayText, vaccineCode, pet});
    });
    // open is set before the later steps, so it can be true although one of them failed or the
    // lines differed. Look at tx and linesChanged before relying on it.
    return c;
}

bool ClientDocuments::labels(QSqlQuery& query, int invoice, QList<QPair<QString, QDate>>* found)
{
    if (!Db::select(query, QStringLiteral("SELECT Description, MyDate FROM Labels WHERE InvoiceNumber=?"), {invoice}))
        return false;
    while (query.next()) {
        // The date is brought to one text form first, since the column's type varies. A NULL or
        // unreadable date gives an invalid QDate, and the label is still listed. Rows are
        // appended; the list is not cleared.
        const QString date = ClientDocuments::dateText(query.value(1));
        *found << qMakePair(Db::storedText(query.value(0)), QDate::fromString(date, QStringLiteral("yyyy-MM-dd")));
    }
    query.finish();
    return true;
}

bool ClientDocuments::receiptRow(QSqlQuery& query, int number, bool* found)
{
    return rowRead(query,
                   QStringLiteral("SELECT MyDate,AccountNumber,CashAmount,CardAmount,ChequeAmount,DiscountAmount,EFTAmount,"
                                  "BadDebtAmount,PayRef,Tendered,ChangeDue,Balance,Cashier FROM Receipt WHERE MyNumber=?"),
                   number, found);
}

bool ClientDocuments::ownPosting(int number, int account, double* amount)
{
    QSqlQuery own;
    // The number alone is not enough, because complete() stores invoice, quote and return numbers
    // in the same Journal column. When false is returned, amount keeps its former value.
    if (!Db::select(own,
                    QStringLiteral("SELECT Amount-Rounding FROM Journal WHERE MyNumber=? AND ")
                        + LedgerRules::is(LedgerCode::Receipt) + QStringLiteral(" AND AccountNumber=?"),
                    {number, account})
        || !own.next())
        return false;
    *amount = own.value(0).toDouble();
    return true;
}

bool ClientDocuments::removeReceipt(QSqlQuery& query, int number)
{
    // Deleting a number that has no row is not an error in SQL, so true does not prove that a
    // receipt existed.
    return Db::select(query, QStringLiteral("DELETE FROM Receipt WHERE MyNumber=?"), {number});
}

bool ClientDocuments::labelPatient(int pet, QString* name)
{
    QSqlQuery query;
    // name is written only when a row was found; otherwise the caller's value stays.
    if (!Db::select(query, QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=?"), {pet}) || !query.next())
        return false;
    *name = Db::storedText(query.value(0));
    return true;
}

bool ClientDocuments::labelClient(QSqlQuery& query, int account)
{
    // True means only that the read ran. The query stands before the first row, so the caller has
    // to call next() to learn whether the client exists.
    return Db::select(query, QStringLiteral("SELECT Title,Initials,Surname FROM Owner WHERE AccountNumber=?"),
                      {account});
}

TxResult ClientDocuments::recordLabel(const QDate& date, const QString& text, int invoice)
{
    // The insert runs only if the hold succeeded, and in the same transaction, so the invoice
    // cannot go between the two.
    return Db::transact([&](DbWork& w) {
        // The invoice, its account and patient held: a label never names an invoice that another
        // station purged meanwhile.
        return AccountGuard::holdStoredInvoice(w, invoice)
            && w.exec(QStringLiteral("INSERT INTO Labels (MyDate, Description, InvoiceNumber) VALUES (?, ?, ?)"),
                      {date.toString(QStringLiteral("yyyy-MM-dd")), text, invoice});
    });
}

// Turns a date column into "yyyy-MM-dd" whether it arrives as a date, a date with time (the time
// is dropped) or text. NULL gives an empty string; text is passed on without a check of its form.
QString ClientDocuments::dateText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return Db::storedText(value);
}
