/*
 * Writes, withdraws and repairs payment receipts. A receipt is a Receipt row with its amounts plus
 * a Journal row with their negated sum, both under the same MyNumber; the ledger rows it settles
 * carry that number in CrossRef, where 0 means open. store writes these in one transaction, and
 * withdraw takes them back as long as the books have not used the receipt. For a Receipt row
 * without its posting, post adds the posting and clearUnposted deletes the row. Functions that
 * report through a flag need it read along with the return value.
 */
#include "receiptstore.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "accountguard.h"
#include "dbreconnect.h"
#include "ledgerrules.h"
#include "money.h"
#include "numbertext.h"
#include "storedtext.h"

namespace {
QString text(const QVariant& v)
{
    return Db::storedText(v).trimmed();
}

// An amount of two decimals (a payment, a ledger row's money) as whole cents, of either sign.
qint64 wholeCents(double amount)
{
    // Rounds because binary fractions fall short: 19.99 * 100.0 comes out just below 1999, and
    // truncating would lose a cent.
    return qRound64(amount * 100.0);
}
} // namespace

// With 100.00 available and selected rows of 40.00, 70.00 and 20.00, the first is paid and leaves
// 60.00; the second does not fit and ends the loop, so the third stays unpaid although it would
// fit. Rows not selected are passed over without ending it.
QList<ReceiptStore::OpenRow> ReceiptStore::covered(const QList<OpenRow>& rows, double available)
{
    QList<OpenRow> paid;
    qint64 left = Money::cents(available);
    for (const OpenRow& row : rows) {
        if (!row.selected)
            continue;
        const qint64 due = Money::cents(row.amount);
        if (due > left)
            break; // settled strictly in list order and only in full
        paid << row;
        left -= due;
    }
    return paid;
}

QString ReceiptStore::paidElsewhereText()
{
    return QCoreApplication::translate("Receipt",
                                       "An invoice of this payment was paid at another station meanwhile; "
                                       "nothing was stored; the account is shown again.");
}

// Stores a receipt, its ledger posting and the links to the rows it settles, or none of them. The
// rows are read first, then the account is held, then the limits are checked, and only after that
// does writing begin. On failure number is -1 and tx tells why; linksChanged marks the case of a
// row that was no longer open.
ReceiptStore::Result ReceiptStore::store(const Request& r, QSqlDatabase db)
{
    // The order must match the six amount columns in the INSERT below: cash, cheque, card, EFT,
    // discount, bad debt.
    const QVariantList amounts{Money::sqlAmount(r.cash),     Money::sqlAmount(r.cheque),
                               Money::sqlAmount(r.card),     Money::sqlAmount(r.eft),
                               Money::sqlAmount(r.discount), Money::sqlAmount(r.badDebt)};
    // The parts are rounded before adding, so the total agrees with the amounts taken to cents one
    // by one, and the sum is rounded again to remove binary residue. Discount and bad debt count
    // as paid, because they lower the balance too.
    const double paid = Money::nearestCents(Money::nearestCents(r.cash) + Money::nearestCents(r.cheque)
                                            + Money::nearestCents(r.card) + Money::nearestCents(r.eft)
                                            + Money::nearestCents(r.discount) + Money::nearestCents(r.badDebt));
    // Each row once, by its own code and number.
    QList<OpenRow> links;
    // A row listed twice would count twice: an invoice of 50.00 would come to 100.00 and be
    // refused against a payment of 60.00. Code and number are compared together, since the number
    // alone does not identify a ledger row.
    for (const OpenRow& link : r.links) {
        bool twice = false;
        for (const OpenRow& earlier : links)
            twice = twice || (earlier.code == link.code && earlier.number == link.number);
        if (!twice)
            links << link;
    }
    Result result;
    const auto body = [&](DbWork& w) {
        // Reset inside the body, so that a repeated run would not start with the results of an
        // earlier one.
        result.number = -1;
        result.linksChanged = false;
        // 1. The open rows it pays, locked, each still open as the page read it; their
        // amounts as the ledger holds them.
        qint64 linked = 0;
        // The sum alone is not enough, since a negative row lowers it: rows of 80.00 and -30.00
        // come to 50.00 and would pass for a payment of 60.00. The largest single row, 80.00,
        // still exceeds it and stops the store.
        qint64 largest = 0;
        bool missing = false;
        for (const OpenRow& link : links) {
            bool ok = false;
            bool found = false;
            const QVariant due =
                w.value(w.forUpdate(QStringLiteral(
                            "SELECT Amount-Rounding FROM Journal WHERE AccountNumber=? AND Description=? "
                            "AND MyNumber=? AND CrossRef=0")),
                        {r.account, link.code, link.number}, &ok, &found);
            // ok reports whether the statement ran and found whether it gave a row. A failed
            // statement must not be taken for a settled invoice.
            if (!ok)
                return false;
            if (!found) {
                // Paid (or voided) at another station since the page read it, or moved away
                // with its account (which the account's check below tells).
                missing = true;
                continue;
            }
            const qint64 cents = wholeCents(due.toDouble());
            linked += cents;
            largest = qMax(largest, cents);
        }
        // 2. The account.
        if (!AccountGuard::hold(w, r.account))
            return false;
        // Tested after the account, so a failed hold ends the body first and linksChanged stays
        // false.
        if (missing) {
            result.linksChanged = true;
            return w.fail(QCoreApplication::translate("Receipt", "Clinova - Receipt"), paidElsewhereText());
        }
        // A payment settles no more than it pays, row by row and in all.
        if (!links.isEmpty() && (largest > wholeCents(paid) || linked > wholeCents(paid)))
            return w.fail(QCoreApplication::translate("Receipt", "Clinova - Receipt"),
                          QCoreApplication::translate("Receipt",
                                                      "The invoices this payment would settle come to %1, "
                                                      "more than the payment of %2; nothing was stored.")
                              .arg(NumberText::numStr(linked / 100.0, 2), NumberText::numStr(paid, 2)));

        // A number held from a withdrawn receipt, unless another receipt took it meanwhile.
        int given = -1;
        // Zero or less means that no number is held. If the held number is in use, given stays -1
        // and the database assigns a new one.
        if (r.heldNumber > 0) {
            bool ok = false;
            bool taken = false;
            w.value(QStringLiteral("SELECT MyNumber FROM Receipt WHERE MyNumber=?"), {r.heldNumber}, &ok, &taken);
            if (!ok)
                return false;
            // The ledger is asked as well as Receipt: a posting under this number would otherwise
            // share it with the new receipt, and number lookups would find both.
            bool posted = false;
            if (!taken) {
                w.value(QStringLiteral("SELECT MyNumber FROM Journal WHERE MyNumber=? AND ")
                            + LedgerRules::receiptPosting(),
                        {r.heldNumber}, &ok, &posted);
                if (!ok)
                    return false;
            }
            if (!taken && !posted)
                given = r.heldNumber;
        }
        QString sql = QStringLiteral("INSERT INTO Receipt (");
        QVariantList values;
        if (given != -1) {
            sql += QStringLiteral("MyNumber, ");
            values << given;
        }
        sql += QStringLiteral("MyDate,AccountNumber,CashAmount,ChequeAmount,CardAmount,EFTAmount,DiscountAmount,"
                              "BadDebtAmount,PayRef,Tendered,ChangeDue,Balance,Cashier) VALUES (");
        // The values follow the column list exactly, with the given number, if there is one,
        // already in front.
        values << r.today << r.account << amounts << Db::notNull(r.payRef.trimmed()) << Money::sqlAmount(r.tendered)
               << Money::sqlAmount(r.change) << Money::sqlAmount(r.balance) << Db::notNull(r.cashier.trimmed());
        // Derived from the value count because that varies: 13 values, or 14 with a given number.
        // For 13 this makes twelve "?," and a closing "?)".
        sql += QStringLiteral("?,").repeated(int(values.size()) - 1) + QStringLiteral("?)");
        // Asks PostgreSQL for the number in the insert itself; elsewhere, or if no row comes back,
        // lastId supplies it.
        const QString returning = given == -1 && w.isPostgres() ? QStringLiteral(" RETURNING MyNumber") : QString();
        QSqlQuery insert(w.database());
        if (!w.exec(insert, sql + returning, values))
            return false;
        int number = given;
        if (number == -1) {
            const qint64 id = !returning.isEmpty() && insert.next() ? insert.value(0).toLongLong()
                                                                   : w.lastId(insert, QStringLiteral("receipt_mynumber_seq"));
            // The posting and the links refer to the receipt by number, so nothing more can be
            // written without one.
            if (id <= 0) {
                qDebug("Damm error..");
                return w.fail(QCoreApplication::translate("Receipt", "Clinova - Receipt"),
                              QCoreApplication::translate("Receipt", "The receipt got no number and was not stored.\n"
                                                                     "Please try again."));
            }
            number = int(id);
        }
        // Releases the insert's result before further statements run on the same connection.
        insert.finish();

        // The posting: the account's balance falls by what was paid.
        if (!w.exec(QStringLiteral(
                        "INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Satellite, MyNumber) "
                        "VALUES (?, %1, ?, ?, ?, ?)")
                        .arg(LedgerRules::literal(LedgerCode::Receipt)),
                    {r.account, r.today, Money::sqlAmount(Money::nearestCents(-paid)),
                     r.satellite ? QStringLiteral("Y") : QStringLiteral("N"), number}))
            return false;

        // The links, each only by its own code and number and only while open.
        if (!links.isEmpty()) {
            // Prepared once and run for each link. Setting CrossRef to the receipt's number closes
            // the row and is also how withdraw later finds the rows to reopen.
            QSqlQuery update(w.database());
            if (!w.prepare(update, QStringLiteral("UPDATE Journal SET CrossRef=? WHERE AccountNumber=? AND Description=? "
                                                  "AND MyNumber=? AND CrossRef=0")))
                return false;
            for (const OpenRow& link : links)
                if (!w.run(update, {number, r.account, link.code, link.number}))
                    return false;
        }
        result.number = number;
        return true;
    };
    result.tx = Db::transact(body, db);
    // The body sets number before the commit, so a commit that fails must not leave a number that
    // was never stored.
    if (!result.tx.committed())
        result.number = -1;
    return result;
}

// Removes a receipt with its posting and reopens the rows it settled. *kept becomes true when the
// books have already used the receipt, and then nothing is changed; the caller needs it to tell
// this case from a failure.
TxResult ReceiptStore::withdraw(int number, bool* kept, QSqlDatabase db)
{
    *kept = false;
    const auto body = [&](DbWork& w) {
        *kept = false;
        QSqlQuery row(w.database());
        row.setForwardOnly(true);
        if (!w.exec(row,
                    w.forUpdate(
                        QStringLiteral("SELECT AccountNumber, Description, Status FROM Journal WHERE MyNumber=? AND ")
                        + LedgerRules::receiptPosting()),
                    {number}))
            return false;
        // Stays -1 when the receipt has no posting. The ledger steps are then skipped and just the
        // Receipt row is deleted.
        int account = -1;
        bool standing = false;
        while (row.next()) {
            account = row.value(0).toInt();
            // Voided, or read by a cash-up (held by a running one, "U", or taken into a finished
            // one, "P"): the receipt is part of the books now. A fresh posting has no status.
            if (!LedgerCode::is(text(row.value(1)), LedgerCode::Receipt)
                || !LedgerCode::is(text(row.value(2)), LedgerCode::Open))
                standing = true;
        }
        // Closes the read before the same rows are updated and deleted.
        row.finish();
        if (standing) {
            *kept = true;
            return w.abort();
        }
        if (account != -1) {
            // Just an error stops the withdrawal here; other outcomes of the lock let it go on,
            // whereas store and post need hold to succeed.
            if (AccountGuard::lock(w, account) == AccountGuard::Error)
                return false;
            // Reopens the settled charges before the posting goes, so none keeps pointing at a
            // removed receipt. The account and the charge condition keep other ledger rows with
            // the same CrossRef value untouched.
            if (!w.exec(QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE AccountNumber=? AND CrossRef=? AND ")
                            + LedgerRules::charge(),
                        {account, number})
                || !w.exec(QStringLiteral("DELETE FROM Journal WHERE MyNumber=? AND ")
                               + LedgerRules::is(LedgerCode::Receipt),
                           {number}))
                return false;
        }
        return w.exec(QStringLiteral("DELETE FROM Receipt WHERE MyNumber=?"), {number});
    };
    return Db::transact(body, db);
}

// Adds the missing ledger posting of a stored receipt. A call for a receipt already posted
// succeeds without writing, so repeating it does not lower the balance twice. *found stays false
// when there is no such Receipt row, and the transaction is then aborted.
TxResult ReceiptStore::post(int number, bool satellite, bool* found)
{
    *found = false;
    return Db::transact([&](DbWork& w) {
        *found = false;
        QSqlQuery row(w.database());
        row.setForwardOnly(true);
        if (!w.exec(row, w.forUpdate(QStringLiteral("SELECT MyDate,AccountNumber,CashAmount,CardAmount,ChequeAmount,"
                                                    "DiscountAmount,EFTAmount,BadDebtAmount FROM Receipt WHERE MyNumber=?")),
                    {number}))
            return false;
        if (!row.next())
            return w.abort();
        *found = true;
        const QVariant date = row.value(0);
        const int account = row.value(1).toInt();
        double paid = 0;
        // Columns 2 to 7 are the six amounts. They are selected in another order than store writes
        // them, which does not matter for a sum.
        for (int i = 2; i < 8; ++i)
            paid += row.value(i).toDouble();
        row.finish();
        if (!AccountGuard::hold(w, account))
            return false;
        bool ok = false;
        bool posted = false;
        // Looked up after the account is held, so a posting made up to that point is seen and not
        // doubled.
        w.value(QStringLiteral("SELECT MyNumber FROM Journal WHERE MyNumber=? AND ") + LedgerRules::receiptPosting(),
                {number}, &ok, &posted);
        if (!ok)
            return false;
        if (posted)
            return true;
        // The column may arrive as a date type or as text, depending on the driver. For text the
        // first ten characters are the yyyy-MM-dd part, and a time behind it is dropped.
        const QString day = date.typeId() == QMetaType::QDate || date.typeId() == QMetaType::QDateTime
            ? date.toDate().toString(QStringLiteral("yyyy-MM-dd"))
            : text(date).left(10);
        // Has the same columns and the same negative sign as the posting in store; the two must
        // change together, or a posting added later would differ from a regular one.
        return w.exec(QStringLiteral(
                          "INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Satellite, MyNumber) "
                          "VALUES (?, %1, ?, ?, ?, ?)")
                          .arg(LedgerRules::literal(LedgerCode::Receipt)),
                      {account, day, Money::sqlAmount(Money::nearestCents(-paid)),
                       satellite ? QStringLiteral("Y") : QStringLiteral("N"), number});
    });
}

bool ReceiptStore::openRows(int account, QList<OpenRow>* rows, StoreError* error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    // Amount less Rounding is the same figure that store reads again as the amount due, so a page
    // and the later check agree on it.
    if (!Db::select(query,
                    QStringLiteral("SELECT MyNumber, (Amount-Rounding), Description FROM Journal WHERE AccountNumber=? AND ")
                        + LedgerRules::open(),
                    {account}))
        return StoreError::of(query, error);
    while (query.next()) {
        OpenRow row;
        row.number = query.value(0).toInt();
        row.amount = query.value(1).toDouble();
        row.code = Db::storedText(query.value(2)).trimmed();
        // Rows are appended, so a list that already has entries keeps them. With a null list the
        // call just tells whether the query ran.
        if (rows)
            rows->append(row);
    }
    return true;
}

// Tells whether a live receipt already carries this payment reference. After a failed query the
// return value is no answer, so *ok has to be checked before the reference is treated as free.
bool ReceiptStore::referenceTaken(const QString& payRef, bool* ok, StoreError* error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    // Only a receipt with its live posting "R" counts: a voided one does not, nor a row that a
    // crash left without its posting.
    const bool ran =
        Db::select(query,
                   QStringLiteral("SELECT Receipt.MyNumber FROM Receipt WHERE Receipt.PayRef=? AND EXISTS (SELECT 1 "
                                  "FROM Journal WHERE Journal.MyNumber=Receipt.MyNumber AND ")
                       + LedgerRules::is(LedgerCode::Receipt, QStringLiteral("Journal"))
                       + QStringLiteral(" AND Journal.AccountNumber=Receipt.AccountNumber)"),
                   {payRef});
    if (ok)
        *ok = ran;
    if (!ran)
        return StoreError::of(query, error);
    return query.next();
}

// A voided receipt still counts as posted here: receiptPosting also matches rows whose code is no
// longer Receipt, a case withdraw checks for. referenceTaken is narrower and wants the live code.
// False with *ok false means unknown, not unposted.
bool ReceiptStore::isPosted(int number, bool* ok)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    const bool ran = Db::select(
        q, QStringLiteral("SELECT MyNumber FROM Journal WHERE MyNumber=? AND ") + LedgerRules::receiptPosting(), {number});
    if (ok)
        *ok = ran;
    return ran && q.next();
}

// Returns how many receipts were deleted, 0 when none lacked a posting, and -1 when the read or
// the transaction failed.
int ReceiptStore::clearUnposted()
{
    // Read first, outside any transaction: a start finds none nearly always, and then takes no
    // write lock at all (on a shared SQLite file the delete over every receipt held the other
    // stations off for seconds at each start). The rows found go in one transaction, the
    // condition tested again.
    QSqlQuery unposted;
    unposted.setForwardOnly(true);
    if (!Db::select(unposted, QStringLiteral("SELECT MyNumber FROM Receipt WHERE NOT ") + postedCondition(QStringLiteral("Receipt"))))
        return -1;
    QVariantList numbers;
    while (unposted.next())
        numbers << unposted.value(0);
    // Replacing the query drops the open read, which could otherwise get in the way of the write
    // transaction on the same connection.
    unposted = QSqlQuery();
    if (numbers.isEmpty())
        return 0;
    int removed = 0;
    const TxResult tx = Db::transact([&](DbWork& w) {
        // Reset here, so that rows counted by a run that was rolled back would not be added to the
        // next.
        removed = 0;
        // Goes in blocks of 200 because databases limit the bound values of one statement; 450
        // numbers take three deletes, of 200, 200 and 50.
        for (int first = 0; first < numbers.size(); first += 200) {
            const QVariantList part = numbers.mid(first, 200);
            QStringList marks;
            for (int i = 0; i < part.size(); ++i)
                marks << QStringLiteral("?");
            int rows = 0;
            // A receipt posted since the first read no longer meets the condition and stays, so
            // rows can be smaller than the block.
            if (!w.exec(QStringLiteral("DELETE FROM Receipt WHERE MyNumber IN (%1) AND NOT ").arg(marks.join(QLatin1Char(',')))
                            + postedCondition(QStringLiteral("Receipt")),
                        part, &rows))
                return false;
            removed += rows;
        }
        return true;
    });
    // A count from a transaction that did not commit would report deletions that never happened.
    return tx.committed() ? removed : -1;
}

// The SQL condition that a receipt has its ledger posting, for use inside a query over Receipt.
// alias is put in as text and must be the name that query uses for the table. The account has to
// match as well as the number, so a posting under another account does not count.
QString ReceiptStore::postedCondition(const QString& alias)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM Journal WHERE Journal.MyNumber=%1.MyNumber AND "
                          "Journal.AccountNumber=%1.AccountNumber AND %2)")
        .arg(alias, LedgerRules::receiptPosting(QStringLiteral("Journal")));
}
