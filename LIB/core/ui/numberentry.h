// The number rules that MoneyValidator and DecimalValidator share: the separators of the number
// locale (Utility::locale, found from how it writes 123456789.12) and the locale-aware reading
// and rewriting of typed amounts.
#ifndef NUMBERENTRY_H
#define NUMBERENTRY_H

#include <QChar>
#include <QString>
#include <QValidator>

#include "numbertext.h"

class NumberEntry
{
public:
    using Separators = NumberText::Separators;
    static Separators separators();

    // Utility::numStr / Utility::strNum (the default locale when no Utility object exists):
    // NumberText's, for the pages.
    static QString numStr(double value, int decimals);
    static double strNum(const QString& text, bool* ok = nullptr);
    // The typed text read as a number of the locale, group separators removed first, so that
    // "1,234.50" (English) and "1.234,50" (German) both read as 1234.5.
    static double readTyped(const QString& text, const Separators& seps, bool* ok = nullptr);

    // The whole typed text judged, however it came about (typed, pasted, deleted, the cursor
    // anywhere): Invalid when it holds a character that is not a digit or a separator (a minus
    // sign passes only as the first character, and only with allowSign), a second decimal
    // separator, a group separator after the decimal separator, or more than maxDecimals digits
    // after the decimal separator (maxDecimals < 0: any number). Otherwise Acceptable, with
    // *value the text read with its group separators removed (0 without a digit) and *hasDigit
    // whether it holds one. The empty text is Acceptable (value 0).
    static QValidator::State judge(const QString& input, const Separators& seps, bool allowSign, int maxDecimals,
                                   double* value, bool* hasDigit);

    // A typed amount read as the user meant it: empty is 0; otherwise at least one digit, an
    // optional leading minus, at most one decimal separator, and group separators only where
    // the locale writes them (groups of three digits before the decimal separator). "60,5" in
    // an English locale, or "." alone, is not read (false): it is no amount the user can have
    // meant as it stands.
    static bool readExact(const QString& text, double* value);
    static bool readExact(const QString& text, const Separators& seps, double* value);

    // fixup() of both validators: drops a leading sign, then rewrites the text with the given
    // decimals when it holds one decimal separator or any group separator, else writes the
    // value with up to 6 significant digits.
    static void fixup(QString& input, int decimals);
};

#endif
