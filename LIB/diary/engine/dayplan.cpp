/*
 * Builds a plan in layers: the built-in defaults, then the global settings, then the vet's own,
 * where a missing or unreadable value leaves the layer below in force. The slot list is then
 * computed from the finished plan and still includes the times of the break.
 */
#include "dayplan.h"

#include <QSettings>

namespace {
QTime timeSetting(QSettings* store, const QString& key, const QTime& fallback)
{
    const QString text = store ? store->value(key, fallback.toString(QStringLiteral("hh:mm"))).toString()
                               : fallback.toString(QStringLiteral("hh:mm"));
    const QTime time = DayPlan::parseTime(text);
    return time.isValid() ? time : fallback; // an unreadable setting keeps the default
}

int numberSetting(QSettings* store, const QString& key, int fallback)
{
    if (!store)
        return fallback;
    bool ok = false;
    // Text that is not a whole number keeps the fallback. Zero and negative numbers pass;
    // slotTimes() handles those.
    const int value = store->value(key, fallback).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The values already in plan serve as the fallbacks, so the order of calls decides which group
// wins.
void readGroup(QSettings* store, const QString& group, DayPlan* plan)
{
    const QString prefix = QLatin1Char('/') + group + QLatin1Char('/');
    plan->start = timeSetting(store, prefix + QStringLiteral("AppointmentStart"), plan->start);
    plan->stop = timeSetting(store, prefix + QStringLiteral("AppointmentStop"), plan->stop);
    plan->resume = timeSetting(store, prefix + QStringLiteral("AppointmentResume"), plan->resume);
    plan->end = timeSetting(store, prefix + QStringLiteral("AppointmentEnd"), plan->end);
    plan->period = numberSetting(store, prefix + QStringLiteral("AppointmentPeriod"), plan->period);
}
} // namespace

QTime DayPlan::parseTime(const QString& text)
{
    const QString t = text.trimmed();
    // "h" accepts one or two digits, so "7:30" and "07:30" both read.
    for (const char* form : {"h:mm", "h:mm:ss"}) {
        const QTime time = QTime::fromString(t, QLatin1String(form));
        if (time.isValid())
            return time;
    }
    return QTime();
}

DayPlan DayPlan::read(QSettings* store, const QString& initials)
{
    DayPlan plan;
    readGroup(store, QStringLiteral("Global"), &plan);
    const QString group = initials.isEmpty() ? QStringLiteral("Global") : initials;
    // A vet's group is a settings group of its own: initials that would name another place
    // in the store keep the global plan.
    if (group != QLatin1String("Global") && !group.contains(QLatin1Char('/')) && !group.contains(QLatin1Char('\\')))
        readGroup(store, group, &plan);
    return plan;
}

QList<QTime> DayPlan::slotTimes() const
{
    QList<QTime> times;
    // A step below one would never bring the loop to its end.
    if (period < 1)
        return times;
    // Counts in plain minutes because QTime wraps at midnight. The defaults run from 450 to below
    // 1140 in steps of 15: 46 slots, the last at 18:45.
    const int last = QTime(0, 0).secsTo(end) / 60;
    for (int minute = QTime(0, 0).secsTo(start) / 60; minute < last && minute < 24 * 60; minute += period)
        times << QTime(minute / 60, minute % 60);
    return times;
}
