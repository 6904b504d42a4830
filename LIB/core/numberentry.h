// The number rules that MoneyValidator and DecimalValidator share: the separators of the number
// locale (Utility::locale, found from how it writes 123456789.12) and the locale-aware reading
// and rewriting of typed amounts.
#ifndef NUMBERENTRY_H
#define NUMBERENTRY_H

#include <QChar>
#include <QString>
#include <QValidator>

class NumberEntry
{
public:
    struct Separators {
        QChar decimal;
        QChar group; // null when the locale writes no group separator
    };
    static Separators separators();

    // Utility::numStr / Utility::strNum (the default locale when no Utility object exists).
    static QString numStr(double value, int decimals);
    static double strNum(const QString& text, bool* ok = nullptr);
    // The typed text read as a number of the locale, group separators removed first, so that
    // "1,234.50" (English) and "1.234,50" (German) both read as 1234.5.
    static double readTyped(const QString& text, const Separators& seps, bool* ok = nullptr);

    // The common checks of validate(): Acceptable at position 0; the character before the
    // cursor a digit or a separator; at most one decimal separator. Returns Invalid or
    // Acceptable; on Acceptable (after position 0) *value holds the typed number.
    static QValidator::State checkTyped(const QString& input, int pos, const Separators& seps,
                                        double* value, bool* atStart);

    // fixup() of both validators: drops a leading sign, then rewrites the text with the given
    // decimals when it holds one decimal separator or any group separator, else writes the
    // value with up to 6 significant digits.
    static void fixup(QString& input, int decimals);
};

#endif
