// Interest on arrears of one account, without widgets: the month's charge worked out from the
// ledger (AccountMath::interest on the debts aged at the last day of the month that ended) and
// posted in one transaction as the month's Interest row and its "IA" ledger row, both
// replacing those of an earlier run in the same month.
//
// The "IA" row keeps the number it had; a new one takes the next negative number below every
// other interest row (never an invoice number). Stations are kept apart by SQLite's write lock,
// a transaction lock on PostgreSQL and the key (MyNumber, Description) on MariaDB, where a clash
// runs the transaction again with a fresh number. The account is held (AccountGuard, the lock
// order of accountguard.h): one merged or purged away meanwhile gets no interest.
//
// The page (Utility::processInterest) shows what failed; nothing here shows anything.
#ifndef INTERESTRUN_H
#define INTERESTRUN_H

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "accountmath.h"
#include "dbtransaction.h"

class InterestRun
{
public:
    struct Result {
        enum Outcome {
            NotBearing, // the account bears no interest (or has no Owner row)
            NothingDue, // no aged debt: nothing posted, the month's rows stay as they are
            Posted,     // the month's rows written
            Gone,       // the account went at another station before the write: nothing posted
            ReadFailed, // a read of the figures failed: `failed` holds it
            WriteFailed // the transaction failed: `tx` holds why
        };
        Outcome outcome = NotBearing;
        AccountMath::Interest charge;
        QDate monthEnd;  // the date of the month's rows
        int number = 0;  // the "IA" row's number when Posted
        QSqlQuery failed;
        TxResult tx;
    };

    // The month's interest of `account` at `rate` percent as of `today`; satellite marks the
    // ledger row as written by a satellite station ("Y").
    static Result post(int account, const QDate& today, double rate, bool satellite,
                       QSqlDatabase db = QSqlDatabase::database());

    // The charge without writing: the figures post() would store (ReadFailed, NotBearing,
    // NothingDue or Posted as the outcome, nothing written).
    static Result charge(int account, const QDate& today, double rate, QSqlDatabase db = QSqlDatabase::database());

    // The PostgreSQL lock that keeps the interest runs of stations apart until they commit.
    static constexpr qint64 lockKey = 0x436c496e74; // "ClInt"
};

#endif
