/*
 * Judges, reads and rewrites typed numbers, leaving the locale work to NumberText. judge() is the
 * lenient check for text still being typed; readExact() builds on it and adds strict grouping for
 * a finished amount. fixup() does not call judge() and simply rewrites what readTyped() makes of
 * the text.
 */
#include "numberentry.h"

#include <QLocale>
#include <QStringList>
#include <QtMath>

NumberEntry::Separators NumberEntry::separators()
{
    return NumberText::separators();
}

QString NumberEntry::numStr(double value, int decimals)
{
    return NumberText::numStr(value, decimals);
}

double NumberEntry::strNum(const QString& text, bool* ok)
{
    return NumberText::strNum(text, ok);
}

double NumberEntry::readTyped(const QString& text, const Separators& seps, bool* ok)
{
    return NumberText::readTyped(text, seps, ok);
}

QValidator::State NumberEntry::judge(const QString& input, const Separators& seps, bool allowSign, int maxDecimals,
                                     double* value, bool* hasDigit)
{
    *value = 0;
    *hasDigit = false;
    // Position of the decimal separator, -1 while none has been met; it also shows whether a group
    // separator comes too late.
    qsizetype decimalAt = -1;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        // isDigit() is also true for digits of other scripts, so the range is held to ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            *hasDigit = true;
        } else if (c == seps.decimal) {
            if (decimalAt >= 0)
                return QValidator::Invalid;
            decimalAt = i;
        } else if (!seps.group.isNull() && c == seps.group) {
            if (decimalAt >= 0)
                return QValidator::Invalid;
        } else if (c == QLatin1Char('-') && i == 0 && allowSign) {
            // the sign of a value that may be negative
        } else {
            return QValidator::Invalid;
        }
    }
    // For "12.345" the separator is at 2 and the size is 6, so 6 - 2 - 1 = 3 decimals, too many
    // when maxDecimals is 2.
    if (maxDecimals >= 0 && decimalAt >= 0 && input.size() - decimalAt - 1 > maxDecimals)
        return QValidator::Invalid;
    if (*hasDigit)
        *value = readTyped(input, seps);
    // Text without a digit, such as "-" or ".", also gets here with value 0, so typing can go on;
    // callers that need a number test *hasDigit.
    return QValidator::Acceptable;
}

bool NumberEntry::readExact(const QString& text, double* value)
{
    return readExact(text, separators(), value);
}

bool NumberEntry::readExact(const QString& text, const Separators& seps, double* value)
{
    *value = 0;
    // Outer blanks are removed first because judge() refuses them; text of blanks alone therefore
    // counts as empty and reads as 0.
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return true;
    double loose = 0;
    bool hasDigit = false;
    // Any number of decimals is allowed here, and the loose value is not used.
    if (judge(typed, seps, true, -1, &loose, &hasDigit) != QValidator::Acceptable || !hasDigit)
        return false;
    // Group separators only between groups of three digits of the whole part.
    QString whole = typed;
    if (whole.startsWith(QLatin1Char('-')))
        whole.remove(0, 1);
    const qsizetype point = whole.indexOf(seps.decimal);
    if (point >= 0)
        whole.truncate(point);
    if (!seps.group.isNull() && whole.contains(seps.group)) {
        // With a comma as group separator, "1,234,567" splits into 1, 234 and 567 and passes.
        // "60,5" fails on its one-digit second group, "1234,567" on its four-digit first one.
        const QStringList groups = whole.split(seps.group);
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return false;
        for (qsizetype i = 1; i < groups.size(); ++i) {
            if (groups.at(i).size() != 3)
                return false;
        }
    }
    bool ok = false;
    const double v = readTyped(typed, seps, &ok);
    // A digit string too long for a double can come out as infinity, which is refused. *value
    // stays 0 on each failing path.
    if (!ok || !qIsFinite(v))
        return false;
    *value = v;
    return true;
}

void NumberEntry::fixup(QString& input, int decimals)
{
    const Separators seps = separators();
    // The value is read in the locale's notation, not as a plain C number: a plain read of
    // "1,234.50" or of a German "12,5" fails and would turn the typed amount into 0.
    if (readTyped(input, seps) < 0)
        input.remove(0, 1);
    // Read again because the sign may just have been removed: "-12.5" first reads as -12.5, now as
    // 12.5.
    const double v = readTyped(input, seps);
    const bool grouped = !seps.group.isNull() && input.contains(seps.group);
    if (input.count(seps.decimal) == 1 || grouped)
        input = numStr(v, decimals);
    else
        input = QString::number(v, 'g', 6);
}
