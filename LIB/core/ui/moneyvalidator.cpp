#include "moneyvalidator.h"
#include "numberentry.h"

#include <QApplication>
#include <QWidget>

MoneyValidator::MoneyValidator(QWidget* parent, int places, const char* name)
    : QValidator(parent), decimals(places)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

MoneyValidator::~MoneyValidator() = default;

QValidator::State MoneyValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // The whole text, wherever the cursor stands: an edit at the start (Home, Delete) or a
    // paste is judged like a typed character.
    double value = 0;
    bool hasDigit = false;
    State state = NumberEntry::judge(input, NumberEntry::separators(), false, decimals, &value, &hasDigit);
    if (state == Acceptable && value < 0)
        state = Invalid;
    if (state == Invalid)
        QApplication::beep();
    return state;
}

void MoneyValidator::fixup(QString& input) const
{
    NumberEntry::fixup(input, decimals);
}
