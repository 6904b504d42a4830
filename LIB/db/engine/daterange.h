// Day, month and period filters on a date column as half-open ranges.
//
// A filter on whole days is written "Col >= ? AND Col < ?" with the two bounds as "yyyy-MM-dd"
// texts: the first day, and the day after the last. It takes the same rows as a LIKE on the
// date text did ("2024-03-04%", "2024-03-%"), a time part stored by SQLite included
// ("2024-03-04 10:15:00" sorts between the bounds), is served by an index on the column on
// every dialect, and is accepted by PostgreSQL, which refuses LIKE on a date.
#ifndef DATERANGE_H
#define DATERANGE_H

#include <QDate>
#include <QString>
#include <QVariantList>

namespace DateRange {

struct Bounds {
    QString from; // the first day, "yyyy-MM-dd"
    QString to;   // the day after the last day, "yyyy-MM-dd"
    // The two bound values in the order of condition().
    QVariantList values() const { return QVariantList{from, to}; }
};

// A date as the statements write it: "yyyy-MM-dd".
QString text(const QDate& date);
// The one day.
Bounds day(const QDate& date);
// The calendar month of the date (any day of it).
Bounds month(const QDate& date);
// The days from first to last, both included (an empty range when last is before first).
Bounds days(const QDate& first, const QDate& last);
// "column>=? AND column<?" for the bounds' two values.
QString condition(const QString& column);

} // namespace DateRange

#endif
