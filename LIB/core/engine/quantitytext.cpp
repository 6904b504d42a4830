/*
 * Turns quantities into text by rounding to whole thousandths first and letting the last digits
 * decide how many decimals are written. The screen forms use the station's number locale when one
 * exists; plain() and fixed() never consult it.
 */
#include "quantitytext.h"

#include <QtMath>

#include "numbertext.h"

int QuantityText::decimals(double value)
{
    const qint64 thousandths = qRound64(value * 1000.0);
    return thousandths % 10 != 0 ? 3 : 2;
}

QString QuantityText::shown(double value)
{
    if (value == 0)
        value = 0.0; // never "-0.00"
    const int places = decimals(value);
    if (const QLocale* locale = NumberText::stationLocale())
        return locale->toString(value, 'f', places);
    return QString::number(value, 'f', places);
}

QString QuantityText::shortest(double value)
{
    const qint64 thousandths = qRound64(value * 1000.0);
    // 2.5 gives 2500, divisible by 100 but not by 1000, so one decimal is kept.
    const int places = thousandths % 10 != 0 ? 3 : thousandths % 100 != 0 ? 2 : thousandths % 1000 != 0 ? 1 : 0;
    if (thousandths == 0)
        value = 0.0; // never "-0"
    if (const QLocale* locale = NumberText::stationLocale())
        return locale->toString(value, 'f', places);
    return QString::number(value, 'f', places);
}

QString QuantityText::plain(double value)
{
    return fixed(value, decimals(value));
}

QString QuantityText::fixed(double value, int places)
{
    QString text = QString::number(value, 'f', places);
    // A value that rounds to zero is written without its sign.
    bool allZero = true;
    // The digits are checked after formatting because rounding can create the zero: -0.001 with
    // two places becomes "-0.00" and leaves as "0.00".
    for (const QChar c : text) {
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    }
    if (allZero && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}
