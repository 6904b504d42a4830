/*
 * Guards cell texts that a spreadsheet would evaluate and quotes them for CSV. The first character
 * is judged on the raw text, before quotes are doubled or added around it.
 */
#include "csvcell.h"

#include <QRegularExpression>

bool CsvCell::isNumber(const QString& text)
{
    // Each separator needs digits on both sides: "-1,234.50" matches, "-1..5" and "-1+2" do not.
    static const QRegularExpression number(
        QStringLiteral("^-?[0-9]+(?:[.,' \\x{00A0}\\x{202F}][0-9]+)*$"));
    return number.match(text).hasMatch();
}

bool CsvCell::wouldEvaluate(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        // "-12,50" stays as it is, while "-A1" and also "+5" count as evaluated, since only a
        // minus may lead a number.
        return !isNumber(text);
    default:
        return false;
    }
}

QString CsvCell::neutralised(const QString& text)
{
    return wouldEvaluate(text) ? QLatin1Char('\'') + text : text;
}

QString CsvCell::quotedInside(const QString& text)
{
    QString inner = neutralised(text);
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return inner;
}

QString CsvCell::quoted(const QString& text)
{
    return QLatin1Char('"') + quotedInside(text) + QLatin1Char('"');
}
