/*
 * Capitalises the text, then accepts it when the character before the cursor is a hexadecimal
 * digit and the length is within maxLength.
 */
#include "hexvalidator.h"

#include <QApplication>
#include <QWidget>

HexValidator::HexValidator(QWidget* parent, const char* name, int max)
    : QValidator(parent), maxLength(max)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

HexValidator::~HexValidator() = default;

QValidator::State HexValidator::validate(QString& input, int& pos) const
{
    if (pos < 1)
        return Intermediate;
    input = input.toUpper();
    // A cursor beyond the text yields a null character, which lies in neither range and ends as
    // Invalid.
    const QChar c = pos <= input.size() ? input.at(pos - 1) : QChar();
    const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                  || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    if (hex && input.size() <= maxLength)
        return Acceptable;
    QApplication::beep();
    return Invalid;
}
