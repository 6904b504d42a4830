// The reminder window shared by the reminder letters and the SMS reminders: which vaccination
// rows are due for a reminder today. A row aims at its due date, and after each reminder at
// the due date one vaccination interval further; it is reminded when that target lies 0 to
// 20 days ahead and the last reminder is at least a week old.
#ifndef REMINDERWINDOW_H
#define REMINDERWINDOW_H

#include <QDate>

class ReminderWindow
{
public:
    static constexpr int daysAhead = 20;
    static constexpr int daysBetween = 7;

    // The date the next reminder aims at; null when there is none: no due date, or no date
    // done after the first reminder (the interval is then unknown).
    static QDate target(const QDate& done, const QDate& due, int noSent);
    // True when the row is reminded today.
    static bool isDue(const QDate& done, const QDate& due, int noSent, const QDate& lastSent,
                      const QDate& today);
};

#endif
