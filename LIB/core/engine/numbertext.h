// Numbers as the suite writes and reads them: in the number locale of the station's Utility
// object (the locale the clinic chose), or the default locale when there is none (a tool, an
// engine test). The engine's stores use this; NumberEntry and Utility::numStr are its forms for
// the pages.
#ifndef NUMBERTEXT_H
#define NUMBERTEXT_H

#include <QChar>
#include <QLocale>
#include <QString>

namespace NumberText {
// The station's number locale, or null when there is none. The widget library registers the
// source (the `utils` object's locale); without it there is none.
using LocaleSource = const QLocale* (*)();
void setLocaleSource(LocaleSource source);
const QLocale* stationLocale();

// The value with the given decimals in the station's locale, else the default locale.
QString numStr(double value, int decimals);
// A text of the station's locale (else the default locale) read as a number; 0 when it is none.
double strNum(const QString& text, bool* ok = nullptr);

struct Separators {
    QChar decimal;
    QChar group; // null when the locale writes no group separator
};
// The separators of the number locale, found from how it writes 123456789.12.
Separators separators();
// The typed text read as a number of the locale, group separators removed first, so that
// "1,234.50" (English) and "1.234,50" (German) both read as 1234.5.
double readTyped(const QString& text, const Separators& seps, bool* ok = nullptr);
} // namespace NumberText

#endif
