/*
 * Gives the system time unless a valid fixed moment is held, which then answers for both now() and
 * today().
 */
#include "clock.h"

namespace {
QDateTime& fixedMoment()
{
    // Starts invalid, which means "not fixed"; passing an invalid moment to set() therefore acts
    // like reset().
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::now()
{
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::set(const QDateTime& fixed)
{
    fixedMoment() = fixed;
}

void Clock::reset()
{
    fixedMoment() = QDateTime();
}

bool Clock::isFixed()
{
    return fixedMoment().isValid();
}
