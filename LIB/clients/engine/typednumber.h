// Numbers that the operator types into the client and patient fields (discounts, weights), on
// their way into the database.
//
// A field's text is read in the notation its validator accepts (DecimalValidator: the number
// locale of Utility, group separators dropped, the locale's decimal sign), so "12,5" under a
// decimal-comma locale is 12.5; it is written as plain decimal text in the C locale ("12.50"),
// never in the locale's form and never in exponent form.
//
// The weight rule serves every page that stores a weight (the patient page, the queue entry):
// an empty field is 0; a weight that is not a number, is negative or does not fit the weight
// columns (DECIMAL(10,2) in Patient and WeightHistory) is refused with a message before anything
// is written.
#ifndef TYPEDNUMBER_H
#define TYPEDNUMBER_H

#include <QString>

class TypedNumber
{
public:
    // The typed text as a number in the validators' notation; false (and 0) when it is none.
    static bool read(const QString& typed, double* value);
    // The value as plain decimal text with the given number of decimals ("1234.50").
    static QString plain(double value, int decimals);
    // The largest value a DECIMAL(precision, scale) column holds (DECIMAL(10,2): 99999999.99).
    static double largest(int precision, int scale);

    // The weight rule (see above). True with *stored set to the text for SQL ("0" for an empty
    // field); false with *message set to the text to show, when the weight is refused.
    static bool weight(const QString& typed, QString* stored, QString* message);
    static double largestWeight() { return largest(10, 2); }

    // A discount field (DECIMAL(5,2), 0 to 100): an empty or unreadable text counts as 0; a
    // number outside 0 to 100 is refused with *message.
    static bool discount(const QString& typed, QString* stored, QString* message);
};

#endif
