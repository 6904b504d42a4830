#include "daterange.h"

namespace DateRange {

QString text(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

Bounds day(const QDate& date)
{
    return Bounds{text(date), text(date.addDays(1))};
}

Bounds month(const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    return Bounds{text(first), text(first.addMonths(1))};
}

Bounds days(const QDate& first, const QDate& last)
{
    // A last day before the first gives "from" >= "to": no row lies between.
    return Bounds{text(first), text(last.addDays(1))};
}

QString condition(const QString& column)
{
    return column + QStringLiteral(">=? AND ") + column + QStringLiteral("<?");
}

} // namespace DateRange
