/*
 * Reads and rewrites typed numbers in the notation of the current number locale. separators()
 * finds the two separator characters from a sample, readTyped() uses them to strip grouping before
 * strNum() parses, and checkTyped() and fixup() build on both. With a Utility object its
 * formatting and parsing are used; otherwise Qt's default locale.
 */
#include "numberentry.h"
#include "utility.h"

#include <QLocale>

NumberEntry::Separators NumberEntry::separators()
{
    const QString probe = numStr(123456789.12, 2);
    Separators s;
    if (probe == QLatin1String("123.456.789,12")) {
        s.decimal = QLatin1Char(',');
        s.group = QLatin1Char('.');
    } else if (probe == QLatin1String("123,456,789.12")) {
        s.decimal = QLatin1Char('.');
        s.group = QLatin1Char(',');
    } else if (probe == QLatin1String("123 456 789.12")) {
        s.decimal = QLatin1Char('.');
        s.group = QLatin1Char(' ');
    } else if (probe == QLatin1String("123456789.12")) {
        s.decimal = QLatin1Char('.');
        // A null group tells readTyped(), checkTyped() and fixup() that there is no grouping to
        // strip or accept.
        s.group = QChar();
    } else {
        // Any other layout, such as "123'456'789.12", is handled with the English pair.
        s.decimal = QLatin1Char('.');
        s.group = QLatin1Char(',');
    }
    return s;
}

QString NumberEntry::numStr(double value, int decimals)
{
    if (utils)
        return utils->numStr(value, decimals);
    return QLocale().toString(value, 'f', decimals);
}

double NumberEntry::strNum(const QString& text, bool* ok)
{
    if (utils)
        return utils->strNum(text, ok);
    bool good = false;
    const double v = QLocale().toDouble(text, &good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

double NumberEntry::readTyped(const QString& text, const Separators& seps, bool* ok)
{
    QString plain = text;
    if (!seps.group.isNull())
        plain.remove(seps.group);
    return strNum(plain, ok);
}

QValidator::State NumberEntry::checkTyped(const QString& input, int pos, const Separators& seps,
                                          double* value, bool* atStart)
{
    *atStart = pos <= 0;
    *value = 0;
    // Nothing stands before the cursor here, and at(pos - 1) below needs a position of at least 1.
    if (pos <= 0)
        return QValidator::Acceptable;
    if (pos > input.size())
        pos = int(input.size());
    const QChar c = input.at(pos - 1);
    if (!c.isDigit() && c != seps.decimal && (seps.group.isNull() || c != seps.group))
        return QValidator::Invalid;
    if (input.count(seps.decimal) > 1)
        return QValidator::Invalid;
    *value = readTyped(input, seps);
    return QValidator::Acceptable;
}

void NumberEntry::fixup(QString& input, int decimals)
{
    const Separators seps = separators();
    // The value is read in the locale's notation, not as a plain C number: a plain read of
    // "1,234.50" or of a German "12,5" fails and would turn the typed amount into 0.
    if (readTyped(input, seps) < 0)
        input.remove(0, 1);
    // Read again because the sign may just have gone: "-5" is now "5".
    const double v = readTyped(input, seps);
    const bool grouped = !seps.group.isNull() && input.contains(seps.group);
    // With English separators and two decimals, "12.5" becomes "12.50" and "1,234" becomes
    // "1,234.00", while "12" stays "12".
    if (input.count(seps.decimal) == 1 || grouped)
        input = numStr(v, decimals);
    else
        input = QString::number(v, 'g', 6);
}
