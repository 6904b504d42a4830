// The arithmetic of statements, debtors and interest on arrears: dates moved back by months,
// the age analysis that sets payments against the oldest debts first, and the month's interest
// on the aged buckets. Plain functions, no database and no widgets.
#ifndef ACCOUNTMATH_H
#define ACCOUNTMATH_H

#include <QDate>
#include <QString>

class AccountMath
{
public:
    // The same day number n months earlier, cut to the last day of that month when it is
    // shorter (31 March less one month is the last day of February).
    static QDate monthsBack(const QDate& date, int months);
    static QDate lastDayOfMonth(const QDate& date);

    // What is owed split by age. The debts older than four, three, two and one months
    // (oldest first) are covered by the credits (a negative sum) before the younger ones.
    struct Ageing {
        double day120 = 0;
        double day90 = 0;
        double day60 = 0;
        double day30 = 0;
        double current = 0;
    };
    // olderThan[0..3]: the debts older than 4, 3, 2 and 1 months; credits: the payments
    // (negative); total: the whole balance, of which current is what the buckets leave.
    static Ageing age(const double olderThan[4], double credits, double total);

    // The month's interest on arrears at a rate in percent: each bucket youngest first, the
    // base of an older bucket including the interest just charged on the younger ones, the
    // 60-, 90- and 120-day charges two, three and four times the month's rate. Every charge is
    // taken to the cent as it is worked out, so the stored buckets add up to the posted total.
    struct Interest {
        double b30 = 0, b60 = 0, b90 = 0, b120 = 0; // the aged debts
        double i30 = 0, i60 = 0, i90 = 0, i120 = 0; // the interest charged on each
        bool anyDue() const { return b30 > 0 || b60 > 0 || b90 > 0 || b120 > 0; }
        double total() const;
    };
    // debtsBefore[0..3]: the debts dated before the last days of the fourth, third, second
    // and first month before the month that ended; payments: all receipts (negative).
    static Interest interest(double rate, const double debtsBefore[4], double payments);

    // The amount to the nearest cent, half a cent away from zero; binary noise below a
    // millionth of a cent never moves it (1.005 gives 1.01, -1.005 gives -1.01).
    static double cents(double amount);
    // Plain fixed-point text with two decimals and a point, whatever the locale ("-150.00");
    // never "-0.00".
    static QString plain(double amount);
};

#endif
