// The drug-schedule condition of an operator for one price-list table, built from the
// Descriptions of the operator's rows of a schedule permission class ("Schedule",
// "Procedure Schedule", "Hospital Schedule").
//
// A Description counts only as a whole number 0 to 7 (the schedules the administration program
// stores); any other text is left out and never reaches a statement. No rows: no condition (every
// schedule). Rows of which none counts: a condition that admits no item.
#ifndef SCHEDULEFILTER_H
#define SCHEDULEFILTER_H

#include <QString>
#include <QStringList>

class ScheduleFilter {
public:
    // " AND (Schedule=0 OR Schedule=2 OR Schedule=3)" for the rows "0", "2", "3" (in their
    // order); "" for no rows; " AND (1=0)" when rows exist but none is a schedule.
    static QString build(const QStringList& descriptions);
    // True when the text is a schedule: digits only (blanks around are allowed), 0 to 7.
    static bool schedule(const QString& text, int* number = nullptr);
    // The stock page's condition: each Description that is a whole number (any, as the page
    // has always taken it) as "Schedule=n", joined like build(); "" for no rows; " AND (1=0)"
    // when rows exist but none is a number.
    static QString stockCondition(const QStringList& descriptions);
};

#endif
