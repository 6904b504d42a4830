/*
 * Accepts or rejects a money amount as it is typed: NumberEntry does the shared checks, and this
 * class adds a ban on negatives and a limit on decimals. It never answers Intermediate, so a text
 * is either taken or refused with a beep.
 */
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
    const NumberEntry::Separators seps = NumberEntry::separators();
    double value = 0;
    bool atStart = false;
    State state = NumberEntry::checkTyped(input, pos, seps, &value, &atStart);
    if (atStart)
        return Acceptable;
    // checkTyped() looks only at the character before the cursor, so a pasted "-5" gets this far.
    if (state == Acceptable && value < 0)
        state = Invalid;
    if (state == Acceptable) {
        const int at = int(input.lastIndexOf(seps.decimal));
        // With two decimals allowed, "12.345" has 6 - 2 - 1 = 3 and is refused.
        if (at >= 0 && input.size() - at - 1 > decimals)
            state = Invalid;
    }
    if (state == Invalid)
        QApplication::beep();
    return state;
}

void MoneyValidator::fixup(QString& input) const
{
    NumberEntry::fixup(input, decimals);
}
