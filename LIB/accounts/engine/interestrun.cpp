/*
 * Works out one account's arrears interest from its Journal sums and stores it in the Interest and
 * Journal tables. charge() only reads: it checks the owner's flag, sums the receipts and the sales
 * before four month ends, and hands them to AccountMath. post() calls charge() first and goes on
 * only when the outcome is Posted, then writes inside a transaction body that may run more than
 * once. Both hand back one Result, whose outcome post() replaces when the transaction does not
 * commit.
 */
#include "interestrun.h"

#include <QVariant>

#include "accountguard.h"
#include "dbreconnect.h"
#include "ledgerrules.h"
#include "money.h"
#include "storedtext.h"

namespace {
QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A read on db through the layer (again after a lost connection). A statement that cannot be
// prepared is not run: running it would clear the preparation's error, and the failure would
// read as an empty result.
bool exec(QSqlQuery& query, QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    return Db::select(query, sql, values, db);
}

double sum(const QVariant& value)
{
    return Money::nearestCents(value.toDouble());
}

// A failed write that another station's clash caused: the transaction is run again.
bool isKeyClash(const QSqlError& error)
{
    // Duplicate-key codes: 1062 from MariaDB, 23505 from PostgreSQL, 2067 and 1555 from SQLite for
    // unique and primary keys.
    const QString native = error.nativeErrorCode();
    return native == QLatin1String("1062") || native == QLatin1String("23505") || native == QLatin1String("2067")
        || native == QLatin1String("1555");
}
} // namespace

InterestRun::Result InterestRun::charge(int account, const QDate& today, double rate, QSqlDatabase db)
{
    Result result;
    // Any day in May 2024 gives 30 April 2024, so runs repeated within a month share one date and
    // find each other's rows.
    result.monthEnd = AccountMath::lastDayOfMonth(AccountMath::monthsBack(today, 1));

    QSqlQuery owner(db);
    if (!exec(owner, db, QStringLiteral("SELECT Interest FROM Owner WHERE AccountNumber=?"), {account})) {
        result.outcome = Result::ReadFailed;
        result.failed = std::move(owner);
        return result;
    }
    const bool bears = owner.next() && Db::storedText(owner.value(0)).trimmed() == QLatin1String("Y");
    owner.finish();
    if (!bears)
        return result;

    // The receipts, and the sales (invoices and returns) before each of the four month ends.
    QString sql = QStringLiteral("SELECT SUM(CASE WHEN %1 THEN Amount-Rounding ELSE 0 END)")
                      .arg(LedgerRules::is(LedgerCode::Receipt));
    QVariantList values;
    for (int k = 4; k >= 1; --k) {
        sql +=
            QStringLiteral(",SUM(CASE WHEN %1 AND MyDate<? THEN Amount-Rounding ELSE 0 END)").arg(LedgerRules::sale());
        // Moved to the month's end again because 30 April less one month is 30 March; the bound
        // becomes 31 March, and sales dated that day stay out. Oldest first, the order AccountMath
        // expects.
        values << day(AccountMath::lastDayOfMonth(AccountMath::monthsBack(result.monthEnd, k)));
    }
    sql += QStringLiteral(" FROM Journal WHERE AccountNumber=? AND ")
        + LedgerRules::in({LedgerCode::Invoice, LedgerCode::Return, LedgerCode::Receipt});
    // Bound last, since the account's placeholder follows the four cut-offs in the text.
    values << account;
    QSqlQuery sums(db);
    if (!exec(sums, db, sql, values)) {
        result.outcome = Result::ReadFailed;
        result.failed = std::move(sums);
        return result;
    }
    double payments = 0;
    double before[4] = {0, 0, 0, 0};
    if (sums.next()) {
        payments = sum(sums.value(0));
        for (int i = 0; i < 4; ++i)
            before[i] = sum(sums.value(1 + i));
    }
    sums.finish();

    // At 2 percent, with sales of 100, 100, 150, 150 and payments of -40, the buckets are 60 at
    // 120 days and 50 at 60 days. The charges are 2.00 on 50 and 4.96 on 62, together 6.96.
    result.charge = AccountMath::interest(rate, before, payments);
    result.outcome = result.charge.anyDue() ? Result::Posted : Result::NothingDue;
    return result;
}

InterestRun::Result InterestRun::post(int account, const QDate& today, double rate, bool satellite, QSqlDatabase db)
{
    Result result = charge(account, today, rate, db);
    if (result.outcome != Result::Posted)
        return result;

    const AccountMath::Interest& due = result.charge;
    const QString end = day(result.monthEnd);
    const QString satelliteText = satellite ? QStringLiteral("Y") : QStringLiteral("N");
    int posted = 0;
    auto body = [&](DbWork& w) {
        // Cleared on each run, so a number from a rolled-back attempt is not carried over.
        posted = 0;
        if (w.isPostgres()) {
            // The lock function returns no useful value, so success is read from the flag.
            bool locked = false;
            w.value(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {lockKey}, &locked);
            if (!locked)
                return false;
        }
        const AccountGuard::Check present = AccountGuard::lock(w, account);
        if (present == AccountGuard::Error)
            return false;
        if (present == AccountGuard::Gone)
            return w.abort();
        bool ok = false, found = false;
        const QString interest = LedgerRules::is(LedgerCode::Interest);
        const QVariant kept =
            w.value(QStringLiteral("SELECT MIN(MyNumber) FROM Journal WHERE AccountNumber=? AND MyDate=? AND ")
                        + interest + QStringLiteral(" AND MyNumber<0"),
                    {account, end}, &ok);
        if (!ok)
            return false;
        // Zero can mean "none yet" because the query admits negative numbers only.
        int number = kept.isNull() ? 0 : kept.toInt();
        if (number == 0) {
            const QVariant lowest = w.value(QStringLiteral("SELECT MyNumber FROM Journal WHERE ") + interest
                                                + QStringLiteral(" AND MyNumber<0 ORDER BY MyNumber LIMIT 1"),
                                            {}, &ok, &found);
            if (!ok)
                return false;
            // A lowest number of -7 gives -8; with no interest rows the first is -1.
            number = found ? lowest.toInt() - 1 : -1;
        }
        posted = number;
        // Both deletes come before their inserts, so a second run in the month replaces its rows,
        // and the kept number is free again when the ledger row goes in.
        return w.exec(QStringLiteral("DELETE FROM Interest WHERE AccountNumber=? AND MyDate=?"), {account, end})
            && w.exec(QStringLiteral(
                          "INSERT INTO Interest (AccountNumber,MyDate,D30,D60,D90,D120) VALUES (?,?,?,?,?,?)"),
                      {account, end, AccountMath::plain(due.i30), AccountMath::plain(due.i60),
                       AccountMath::plain(due.i90), AccountMath::plain(due.i120)})
            && w.exec(QStringLiteral("DELETE FROM Journal WHERE AccountNumber=? AND MyDate=? AND ") + interest,
                      {account, end})
            && w.exec(QStringLiteral(
                          "INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Satellite,MyNumber,Status) "
                          "VALUES (?,%1,?,?,?,?,%2)")
                          .arg(LedgerRules::literal(LedgerCode::Interest), LedgerRules::literal(LedgerCode::Charged)),
                      {account, end, AccountMath::plain(due.total()), satelliteText, number});
    };
    // Only a key clash is tried again, at most eight times in all; any other failure ends the loop
    // at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        result.tx = Db::transact(body, db);
        if (result.tx || !isKeyClash(result.tx.error))
            break;
    }
    if (result.tx.outcome == TxResult::Committed) {
        result.number = posted;
    } else if (result.tx.outcome == TxResult::Aborted) {
        result.outcome = Result::Gone;
    } else {
        result.outcome = Result::WriteFailed;
    }
    return result;
}
