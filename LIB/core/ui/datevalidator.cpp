/*
 * Judges a typed date and expands age shorthand as soon as its unit letter stands before the
 * cursor. The shorthand is tried first, since its letters would fail the digit and dash check that
 * follows.
 */
#include "datevalidator.h"
#include "clock.h"

#include <QApplication>
#include <QDate>
#include <QWidget>
#include <cmath>

DateValidator::DateValidator(QWidget* parent, const char* name)
    : QValidator(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

DateValidator::~DateValidator() = default;

QValidator::State DateValidator::validate(QString& input, int& pos) const
{
    if (pos <= 0)
        return Intermediate;
    if (pos > input.size())
        return Intermediate;

    const QChar c = input.at(pos - 1).toLower();
    double daysPer = 0;
    if (c == QLatin1Char('d'))
        daysPer = 1;
    else if (c == QLatin1Char('w'))
        daysPer = 7;
    else if (c == QLatin1Char('m'))
        daysPer = 30.4375;
    else if (c == QLatin1Char('y'))
        daysPer = 365.25;
    if (daysPer > 0) {
        bool ok = false;
        // The number is the text in front of the letter. Without a readable number it counts as 0,
        // so "d" alone gives today.
        double n = input.left(pos - 1).toDouble(&ok); // a point as decimal separator
        if (!ok)
            n = 0;
        // Fractions of a day are dropped: "1.5y" is 1.5 * 365.25 = 547.875, so 547 days back.
        const qint64 days = qint64(std::trunc(n * daysPer));
        input = Clock::today().addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
        return Acceptable;
    }

    if (input.size() > 10) {
        QApplication::beep();
        return Invalid;
    }
    // Lets "1.5" stand unfinished until its unit letter is typed.
    if (input.contains(QLatin1Char('.')))
        return Intermediate;

    const int n = int(input.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = input.at(i);
        bool good;
        if (i <= 3)
            good = ch.isDigit() || (i + 1 < n && input.at(i + 1) == QLatin1Char('-'));
        else if (i == 4 || i == 7)
            good = ch == QLatin1Char('-');
        else
            good = ch.isDigit();
        if (!good) {
            QApplication::beep();
            return Invalid;
        }
    }
    // Just the shape is judged, so an incomplete date such as "2024-0" is Acceptable too.
    return Acceptable;
}
