/*
 * Works out the date a reminder aims at and tests it against today and the last reminder.
 */
#include "reminderwindow.h"

QDate ReminderWindow::target(const QDate& done, const QDate& due, int noSent)
{
    if (!due.isValid())
        return QDate();
    if (noSent == 0)
        return due;
    if (!done.isValid())
        return QDate();
    const qint64 interval = done.daysTo(due);
    // Done 2023-01-01 and due 2023-01-31 are 30 days apart, so with noSent 1 the target is
    // 2023-03-02.
    return due.addDays(qint64(noSent) * interval);
}

bool ReminderWindow::isDue(const QDate& done, const QDate& due, int noSent, const QDate& lastSent,
                           const QDate& today)
{
    const QDate aim = target(done, due, noSent);
    if (!aim.isValid())
        return false;
    const qint64 ahead = today.daysTo(aim);
    if (ahead < 0 || ahead > daysAhead)
        return false;
    return !lastSent.isValid() || lastSent.daysTo(today) >= daysBetween;
}
