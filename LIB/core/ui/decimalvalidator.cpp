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
    Q_UNUSED(pos);
    // The whole text, wherever the cursor stands: a sign only where the range has negative
    // values, the value within the range however the text came about.
    double value = 0;
    bool hasDigit = false;
    State state = NumberEntry::judge(input, NumberEntry::separators(), minValue < 0, -1, &value, &hasDigit);
    if (state == Acceptable && hasDigit && (value < minValue || value > maxValue))
        state = Invalid;
    if (state == Invalid)
        QApplication::beep();
    return state;
}

void DecimalValidator::fixup(QString& input) const
{
    NumberEntry::fixup(input, int(decimals));
}
