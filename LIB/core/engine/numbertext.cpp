/*
 * Formats and parses numbers through one registered locale source, falling back to the default
 * QLocale when no source is set or it returns null. The source is asked again on each call, so
 * formatting and parsing follow whatever locale it returns then. separators() learns the
 * punctuation by formatting a probe number, and readTyped() uses that result to strip grouping
 * before strNum() parses.
 */
#include "numbertext.h"

namespace {
NumberText::LocaleSource source = nullptr;
}

void NumberText::setLocaleSource(LocaleSource s)
{
    source = s;
}

const QLocale* NumberText::stationLocale()
{
    return source ? source() : nullptr;
}

QString NumberText::numStr(double value, int decimals)
{
    if (const QLocale* locale = stationLocale())
        return locale->toString(value, 'f', decimals);
    return QLocale().toString(value, 'f', decimals);
}

double NumberText::strNum(const QString& text, bool* ok)
{
    if (const QLocale* locale = stationLocale())
        return locale->toDouble(text, ok);
    bool good = false;
    const double v = QLocale().toDouble(text, &good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

NumberText::Separators NumberText::separators()
{
    // Three digit groups and two decimals make both separators visible: "123.456.789,12" yields a
    // decimal comma and a group point.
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
        s.group = QChar();
    } else {
        s.decimal = QLatin1Char('.');
        s.group = QLatin1Char(',');
    }
    return s;
}

double NumberText::readTyped(const QString& text, const Separators& seps, bool* ok)
{
    QString plain = text;
    if (!seps.group.isNull())
        plain.remove(seps.group);
    return strNum(plain, ok);
}
