// The day plan of the appointment book: the slot times of one vet's day and the break.
//
// The plan comes from the settings store: "/Global/AppointmentStart" (default "07:30"),
// "/Global/AppointmentStop" ("10:00", start of the break), "/Global/AppointmentResume" ("15:00",
// end of the break), "/Global/AppointmentEnd" ("19:00", no slot starts at or after it) and
// "/Global/AppointmentPeriod" (15 minutes), each read again from the vet's own group
// ("/" + initials + "/AppointmentStart" ...) with the global value as its default.
#ifndef DAYPLAN_H
#define DAYPLAN_H

#include <QList>
#include <QString>
#include <QTime>

class QSettings;

class DayPlan
{
public:
    QTime start = QTime(7, 30);
    QTime stop = QTime(10, 0);
    QTime resume = QTime(15, 0);
    QTime end = QTime(19, 0);
    int period = 15;

    // The plan of a vet ("Global" or empty: the global plan alone).
    static DayPlan read(QSettings* store, const QString& initials);
    // The slot times, from start while before end, a period apart. A period under one minute
    // gives no slots, and no slot lies past midnight.
    QList<QTime> slotTimes() const;
    bool inBreak(const QTime& time) const { return stop <= time && time < resume; }
    // A settings text "hh:mm" or "hh:mm:ss" (hours may have one digit); invalid when neither.
    static QTime parseTime(const QString& text);
};

#endif
