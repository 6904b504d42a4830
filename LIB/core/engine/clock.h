// "Today" and "now" for the whole suite. Tests fix the clock with set().
#ifndef CLOCK_H
#define CLOCK_H

#include <QDate>
#include <QDateTime>

namespace Clock {
QDateTime now();
QDate today();
void set(const QDateTime& fixed); // every later now() returns this moment
void reset();                     // back to the system clock
bool isFixed();
}

#endif
