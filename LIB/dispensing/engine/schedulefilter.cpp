/*
 * Turns permission descriptions into SQL text that starts with " AND ", to be appended to an
 * existing WHERE; only parsed integers are written into it, never the description itself.
 */
#include "schedulefilter.h"

QString ScheduleFilter::stockCondition(const QStringList& descriptions)
{
    QStringList terms;
    for (const QString& description : descriptions) {
        // toInt() returns 0 for text that is no number, so without this flag such a row would
        // admit schedule 0.
        bool isNumber = false;
        const int value = description.trimmed().toInt(&isNumber);
        if (isNumber)
            terms << QStringLiteral("Schedule=%1").arg(value);
    }
    if (!terms.isEmpty())
        return QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    if (!descriptions.isEmpty())
        return QStringLiteral(" AND (1=0)"); // rights that name no schedule admit none
    return QString();
}

bool ScheduleFilter::schedule(const QString& text, int* number)
{
    const QString t = text.trimmed();
    // Two characters let "07" through as 7, while "12" passes here and fails the range check
    // below.
    if (t.isEmpty() || t.size() > 2)
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int n = t.toInt();
    if (n < 0 || n > 7)
        return false;
    if (number)
        *number = n;
    return true;
}

QString ScheduleFilter::build(const QStringList& descriptions)
{
    if (descriptions.isEmpty())
        return QString();
    QStringList terms;
    for (const QString& d : descriptions) {
        int n = 0;
        if (schedule(d, &n))
            terms << QStringLiteral("Schedule=%1").arg(n);
    }
    if (terms.isEmpty())
        return QStringLiteral(" AND (1=0)");
    // The brackets keep the OR terms together behind the AND.
    return QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}
