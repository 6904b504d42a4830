#include "accountmath.h"

#include <algorithm>
#include <cmath>

#include "money.h"

QDate AccountMath::monthsBack(const QDate& date, int months)
{
    return date.addMonths(-months); // QDate keeps the day, cut to the month's last day
}

QDate AccountMath::lastDayOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

AccountMath::Ageing AccountMath::age(const double olderThan[4], double credits, double total)
{
    Ageing a;
    a.day120 = cents(std::max(0.0, olderThan[0] + credits));
    a.day90 = cents(std::max(0.0, olderThan[1] + credits) - a.day120);
    a.day60 = cents(std::max(0.0, olderThan[2] + credits) - (a.day120 + a.day90));
    a.day30 = cents(std::max(0.0, olderThan[3] + credits) - (a.day120 + a.day90 + a.day60));
    a.current = cents(total - (a.day120 + a.day90 + a.day60 + a.day30));
    return a;
}

double AccountMath::Interest::total() const
{
    return cents(i30 + i60 + i90 + i120);
}

AccountMath::Interest AccountMath::interest(double rate, const double debtsBefore[4], double payments)
{
    const Ageing aged = age(debtsBefore, payments, 0);
    Interest charge;
    charge.b120 = aged.day120;
    charge.b90 = aged.day90;
    charge.b60 = aged.day60;
    charge.b30 = aged.day30;
    // k additions of the month's charge on the base, as many months as the bucket is old.
    auto months = [rate](int k, double base) {
        double sum = 0;
        for (int i = 0; i < k; ++i)
            sum += rate * base / 100.0;
        return cents(sum);
    };
    if (charge.b30 > 0)
        charge.i30 = months(1, charge.b30);
    if (charge.b60 > 0)
        charge.i60 = months(2, charge.b60 + charge.i30);
    if (charge.b90 > 0)
        charge.i90 = months(3, charge.b90 + charge.i30 + charge.i60);
    if (charge.b120 > 0)
        charge.i120 = months(4, charge.b120 + charge.i30 + charge.i60 + charge.i90);
    return charge;
}

double AccountMath::cents(double amount)
{
    // Binary noise is taken off at a millionth of a unit first, then the half cent goes away
    // from zero. Numbers only: a report rounds several figures of every account.
    const double hundredths = std::round(amount * 1e6) / 1e4;
    const double rounded = double(std::llround(hundredths)) / 100.0;
    return rounded == 0 ? 0.0 : rounded;
}

QString AccountMath::plain(double amount)
{
    return Money::sqlAmount(amount);
}
