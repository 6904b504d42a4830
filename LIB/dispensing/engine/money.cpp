#include "money.h"

#include <QSqlQuery>
#include <QStringList>

#include <cmath>

#include "dbreconnect.h"
#include "ledgerrules.h"

qint64 Money::truncate6(double value)
{
    // Written with six decimals (rounded there), then cut at the decimal point: "-0.400000"
    // gives 0, "28.999999..." written as "29.000000" gives 29.
    const QString text = QString::number(value, 'f', 6);
    const int point = text.indexOf(QLatin1Char('.'));
    return (point < 0 ? text : text.left(point)).toLongLong();
}

namespace {
// A double written with six decimals, cut downwards (floor) or upwards (ceiling) to a whole
// number: "-99.500000" gives -100 downwards and -99 upwards.
qint64 cut6(double value, bool down)
{
    const QString text = QString::number(value, 'f', 6);
    const int point = text.indexOf(QLatin1Char('.'));
    const qint64 whole = (point < 0 ? text : text.left(point)).toLongLong();
    const bool fraction = point >= 0 && text.mid(point + 1) != QLatin1String("000000");
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (fraction && down && negative)
        return whole - 1;
    if (fraction && !down && !negative)
        return whole + 1;
    return whole;
}
} // namespace

qint64 Money::cents(double amount, bool halfDown)
{
    // Half a cent added and the cents cut downwards, or subtracted and cut upwards: an amount
    // of whole cents stays itself whatever its sign (-1.00 is -100 cents).
    return halfDown ? cut6(amount * 100.0 - 0.5, false) : cut6(amount * 100.0 + 0.5, true);
}

double Money::roundCents(double amount, bool halfDown)
{
    return double(cents(amount, halfDown)) / 100.0;
}

double Money::nearestCents(double amount)
{
    return double(std::llround(amount * 100.0)) / 100.0;
}

double Money::calcTax(double amount, double rate, bool returnMode)
{
    return roundCents(amount * rate, returnMode);
}

double Money::lessTax(double amount, double rate1, double rate2)
{
    return roundCents(amount / (1.0 + rate1 + rate2), false);
}

double Money::roundingStep(const QString& text)
{
    bool ok = false;
    const double step = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(step) || step <= 0)
        return 0;
    return step;
}

double Money::cashRounding(double* amount, double step, bool returnMode)
{
    if (!amount)
        return 0;
    const double total = *amount;
    // A whole total is never adjusted; a sum of prices that is whole but carries binary noise
    // (0.1 + 0.2 + 0.7) counts as whole too.
    const double whole = std::trunc(total);
    const double nearest = std::round(total);
    if (total == whole || std::fabs(total - nearest) < 1e-6) {
        *amount = nearest;
        return 0;
    }
    const qint64 c = cents(total, returnMode);
    *amount = double(c) / 100.0;
    if (step <= 0)
        return 0;
    // Whole steps in the total, towards zero; the remainder is counted in whole cents so that
    // a total on a step gives exactly 0.
    qint64 k;
    const double integral = std::round(step);
    if (std::fabs(step - integral) < 1e-9 && integral >= 1)
        k = c / qint64(integral); // integer division cuts towards zero
    else
        k = truncate6(double(c) / step);
    const double remainder = double(c) - double(k) * step;
    return std::round(remainder * 1e6) / 1e8; // cents to units, free of noise
}

namespace {
// The rows a balance counts.
QString balanceCondition(bool withInterest)
{
    return QStringLiteral(" AND ") + LedgerRules::countsInBalance(QString(), withInterest);
}
} // namespace

QString Money::balanceStatement(bool withInterest)
{
    return QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=?") + balanceCondition(withInterest);
}

QString Money::balancesStatement(bool withInterest, int accounts)
{
    QStringList marks;
    for (int i = 0; i < accounts; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding) FROM Journal WHERE AccountNumber IN (") + marks.join(QLatin1Char(','))
        + QLatin1Char(')') + balanceCondition(withInterest) + QStringLiteral(" GROUP BY AccountNumber");
}

bool Money::balances(const QList<int>& accounts, bool withInterest, QHash<int, double>* result, StoreError* error)
{
    const int chunk = 500; // bound values per statement, well inside every dialect's limit
    for (int from = 0; from < accounts.size(); from += chunk) {
        const QList<int> part = accounts.mid(from, chunk);
        QSqlQuery query;
        query.setForwardOnly(true);
        QVariantList values;
        for (int account : part)
            values << account;
        if (!Db::select(query, balancesStatement(withInterest, int(part.size())), values))
            return StoreError::of(query, error);
        while (query.next())
            if (!query.value(1).isNull() && result)
                result->insert(query.value(0).toInt(), nearestCents(query.value(1).toDouble()));
    }
    return true;
}

QString Money::sqlAmount(double amount)
{
    QString text = QString::number(amount, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}
