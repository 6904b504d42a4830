/*
 * Checks typed decimal text by letting NumberEntry parse it and then testing the parsed value
 * against the range.
 */
#include "decimalvalidator.h"
#include "numberentry.h"

#include <QApplication>
#include <QWidget>

DecimalValidator::DecimalValidator(double max, double min, int places, QWidget* parent, const char* name)
    : QValidator(parent), maxValue(max), minValue(min), decimals(places)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

DecimalValidator::~DecimalValidator() = default;

QValidator::State DecimalValidator::validate(QString& input, int& pos) const
{
    const NumberEntry::Separators seps = NumberEntry::separators();
    double value = 0;
    bool atStart = false;
    State state = NumberEntry::checkTyped(input, pos, seps, &value, &atStart);
    // Such a text is accepted before the range test and without a beep.
    if (atStart)
        return Acceptable;
    // Both limits are allowed: with a maximum of 100, 100 passes and 100.5 is Invalid. An
    // Intermediate text is not range-tested.
    if (state == Acceptable && (value < minValue || value > maxValue))
        state = Invalid;
    if (state == Invalid)
        QApplication::beep();
    return state;
}

void DecimalValidator::fixup(QString& input) const
{
    NumberEntry::fixup(input, int(decimals));
}
