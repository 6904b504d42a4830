/*
 * Turns typed numbers into the plain decimal text that is stored. Weight and discount both read
 * the text, round it to two decimals and test the rounded result, so what is checked is exactly
 * what is stored.
 */
#include "typednumber.h"

#include <QCoreApplication>
#include <cmath>

#include "numbertext.h"

bool TypedNumber::read(const QString& typed, double* value)
{
    bool ok = false;
    // A number too large for a double may come back as infinity, which counts as unreadable;
    // *value is 0 whenever the result is false.
    const double v = NumberText::readTyped(typed.trimmed(), NumberText::separators(), &ok);
    *value = ok && std::isfinite(v) ? v : 0;
    return ok && std::isfinite(v);
}

QString TypedNumber::plain(double value, int decimals)
{
    // QString::number writes a point whatever the locale. With two decimals, -0.004 gives "-0.00"
    // and loses its sign below, while "-0.50" keeps it.
    QString text = QString::number(value, 'f', decimals);
    // -0.00 is 0.
    if (text.startsWith(QLatin1Char('-')) && text.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        text.remove(0, 1);
    return text;
}

double TypedNumber::largest(int precision, int scale)
{
    // For precision 10 and scale 2 this is 100000000 - 0.01 = 99999999.99.
    return std::pow(10.0, precision - scale) - std::pow(10.0, -scale);
}

bool TypedNumber::weight(const QString& typed, QString* stored, QString* message)
{
    if (typed.trimmed().isEmpty()) {
        *stored = QStringLiteral("0");
        return true;
    }
    double value = 0;
    // Rounded first to the two decimals the columns keep, so 99999999.996 is refused too.
    const bool number = read(typed, &value);
    const QString text = plain(value, 2);
    // An unreadable text has left value at 0, which is in range, so only the number flag refuses
    // it.
    if (!number || text.toDouble() < 0 || text.toDouble() > largestWeight()) {
        *message = QCoreApplication::translate("TypedNumber",
                                               "The weight \"%1\" cannot be stored.\n"
                                               "Enter a weight from 0 to %2.")
                       .arg(typed.trimmed(), NumberText::numStr(largestWeight(), 2));
        return false;
    }
    *stored = text;
    return true;
}

bool TypedNumber::discount(const QString& typed, QString* stored, QString* message)
{
    double value = 0;
    read(typed, &value); // an unreadable text counts as 0
    const QString text = plain(value, 2);
    // 100.004 rounds to "100.00" and passes; 100.006 becomes "100.01" and is refused.
    if (text.toDouble() < 0 || text.toDouble() > 100) {
        *message = QCoreApplication::translate("TypedNumber",
                                               "The discount \"%1\" cannot be stored.\n"
                                               "Enter a discount from 0 to 100.")
                       .arg(typed.trimmed());
        return false;
    }
    *stored = text;
    return true;
}
