/*
 * Judges an edit by the character just before the cursor, then by the whole text: at most one
 * point, a value above 0 and up to maximum, at most two digits after the point. Refusals beep. The
 * separate repair pass, fixup, rewrites the text as a number.
 */
#include "moneyvalidator.h"

#include <QApplication>

MoneyValidator::MoneyValidator(QObject* parent, const char* name)
    : QValidator(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

MoneyValidator::~MoneyValidator() = default;

QValidator::State MoneyValidator::validate(QString& input, int& pos) const
{
    // The cursor at the start: an emptied field, or an edit in front of everything.
    if (pos == 0)
        return Acceptable;

    const QChar typed = (pos - 1 >= 0 && pos - 1 < input.length()) ? input.at(pos - 1) : QChar();
    const bool digit = typed >= QLatin1Char('0') && typed <= QLatin1Char('9');
    if (!digit && typed != QLatin1Char('.')) {
        QApplication::beep();
        return Invalid;
    }
    if (input.count(QLatin1Char('.')) >= 2) {
        QApplication::beep();
        return Invalid;
    }
    const double value = input.toDouble();
    if (value > maximum || value <= 0) {
        QApplication::beep();
        return Invalid;
    }
    const int point = input.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return Acceptable;
    // The point counts too: 12.50 gives 5 - 2 = 3 and passes, 12.505 gives 4.
    if (input.length() - point > 3) {
        QApplication::beep();
        return Invalid;
    }
    return Acceptable;
}

void MoneyValidator::fixup(QString& input) const
{
    double value = input.toDouble();
    // 1234567 loses its first digit and becomes 234567; one call removes at most one character.
    if (value > maximum || value < 0)
        input.remove(0, 1);
    value = input.toDouble();
    if (input.contains(QLatin1Char('.')))
        input = QString::asprintf("%.2f", value);
    else
        input.setNum(value, 'g', 6);
}
