// Writing the stock documents' XML: attribute lines, the reversed postal lines of a supplier
// head, and the number and date texts that are the same on every dialect.
#ifndef STOCKXML_H
#define STOCKXML_H

#include <QString>
#include <QVariant>

class StockXml
{
public:
    // One attribute line: the indent, name="value", a line feed. The value is written as given
    // (callers escape database and user text with Utility::escapeText first).
    static void attr(QString& xml, const char* name, const QString& value, const char* indent = "    ");
    // `postal` (the escaped address whole) and `postal1` to `postal5`: the address split at
    // each escaped line break ("\\n"), empty lines dropped, the first line in postal5 and the
    // fifth in postal1; missing lines are empty, lines after the fifth only stand in `postal`.
    static void postal(QString& xml, const QString& escapedPostal);
    // A date column as "yyyy-MM-dd", whether the driver returns a date or a text.
    static QString dateText(const QVariant& value);
    // A number column as plain text with the given decimals and a point ("12.50"); empty for
    // SQL NULL.
    static QString decimalText(const QVariant& value, int decimals = 2);
    // A computed number in fixed notation with a point ("-3.00"); never "-0.00".
    static QString fixed(double value, int decimals = 2);
    // A quantity (QuantityText::plain: two decimals, three where it has a third); the column
    // form is empty for SQL NULL.
    static QString quantity(double value);
    static QString quantityText(const QVariant& value);
    // A number as SQL value text: C locale, plain decimals as the column keeps them, a minus
    // sign for negative values, never an exponent.
    static QString sqlNumber(double value, int decimals);
};

#endif
