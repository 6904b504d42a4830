// Money arithmetic of the suite: cents, tax, the amount without tax, cash rounding and the
// account balance statement (the ledger's codes and rules beside it: ledgercode.h,
// ledgerrules.h). Plain functions over doubles, without the database or widgets;
// the Utility object's money operations are thin wrappers over these.
//
// Amounts are doubles in currency units of which two decimals count. A double cannot hold most
// decimal fractions exactly (1.005 is stored as 1.00499999...), so a rounding that adds half a
// cent and cuts towards zero would lose a cent whenever the true value sits exactly on a half
// cent. Every cut here is therefore taken on the value written with six decimals (the same rule
// the step quotient of the cash rounding uses): binary noise below a millionth of a cent never
// changes a result.
#ifndef MONEY_H
#define MONEY_H

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "storeerror.h"

class Money
{
public:
    // A double cut towards zero after it is written with six decimals.
    static qint64 truncate6(double value);
    // Whole cents, the nearest, a half cent up: amount × 100 plus half a cent, cut downwards.
    // halfDown subtracts the half cent and cuts upwards instead, a half cent down, which rounds
    // negative amounts half away from zero (return mode). Whole cents stay as they are.
    static qint64 cents(double amount, bool halfDown = false);
    // The amount rounded to cents as above, in currency units.
    static double roundCents(double amount, bool halfDown = false);

    // The nearest whole cents (half away from zero), for sums that are cents already.
    static double nearestCents(double amount);

    // Tax on an amount at a rate (0.14 for 14 %), rounded to cents; return mode subtracts the
    // half cent.
    static double calcTax(double amount, double rate, bool returnMode);
    // A tax-inclusive amount without both taxes, rounded to cents (half a cent added in every
    // mode).
    static double lessTax(double amount, double rate1, double rate2);

    // The cash-rounding step in cents from the text of "/Global/Rounding"; 0 (off) when the
    // text is no number or not positive.
    static double roundingStep(const QString& text);
    // Rounds *amount to cents in place and returns the cash-rounding adjustment for the step
    // (in cents): the part of the amount above the last whole step towards zero, with the
    // amount's sign. A whole total is left alone and gives 0; step 0 gives 0.
    static double cashRounding(double* amount, double step, bool returnMode);

    // The balance statement of an account: one bound value, the account number. The rows are
    // those that count in the balance (LedgerRules::countsInBalance): quotes and voided rows
    // never count; interest rows ("IA") only when withInterest is true.
    static QString balanceStatement(bool withInterest);
    // The same balances of several accounts in one statement: as many bound values as accounts,
    // the account numbers; one row (AccountNumber, sum) per account that has a counted row.
    static QString balancesStatement(bool withInterest, int accounts);
    // The balances of the accounts (Utility::getBalBF's, to the cent), read with balancesStatement
    // five hundred accounts a statement; an account without a counted row has no entry (0).
    // False when a statement failed (*error set): the balances read before it are kept.
    static bool balances(const QList<int>& accounts, bool withInterest, QHash<int, double>* result,
                         StoreError* error = nullptr);

    // An amount as SQL value text: C locale, plain decimal notation, two decimals ("-150.00").
    static QString sqlAmount(double amount);
};

#endif
