/*
 * Looks up a note's built-in picture and value and builds its settings keys. Both tables are read
 * at n - 1, so their entries must stay in the same order.
 */
#include "banknotes.h"

#include "paths.h"

namespace {
const double values[BankNotes::count] = {10, 20, 50, 100, 200, 0};
const char* const pictures[BankNotes::count] = {"ZA10.png", "ZA20.png", "ZA50.png", "ZA100.png", "ZA200.png", nullptr};
} // namespace

QString BankNotes::folder(const QString& installDir)
{
    return Paths::join(installDir, QStringLiteral("share/BankNotes"));
}

QString BankNotes::defaultPicture(int n, const QString& installDir)
{
    // The range tests come first so that pictures is not read outside its bounds; the null entry
    // of note 6 also ends here.
    if (n < 1 || n > count || !pictures[n - 1])
        return QString();
    return Paths::join(folder(installDir), QLatin1String(pictures[n - 1]));
}

double BankNotes::defaultValue(int n)
{
    return n >= 1 && n <= count ? values[n - 1] : 0.0;
}

QString BankNotes::logoKey(int n)
{
    return QStringLiteral("/Global/BankNote%1Logo").arg(n);
}

QString BankNotes::valueKey(int n)
{
    return QStringLiteral("/Global/BankNote%1Value").arg(n);
}
