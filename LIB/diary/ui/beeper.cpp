/*
 * Counts beeps in one file-local counter, raised before each beep sounds.
 */
#include "beeper.h"

#include <QApplication>

namespace {
int beeps = 0;
}

void Beeper::beep()
{
    ++beeps;
    QApplication::beep();
}

int Beeper::count()
{
    return beeps;
}

void Beeper::resetCount()
{
    beeps = 0;
}
