#include "limitvalidator.h"
#include "utility.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <QWidget>

LimitValidator::LimitValidator(QWidget* parent, const char* name, int max, bool capitals)
    : QValidator(parent), maxLength(max), autoCase(capitals)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

LimitValidator::~LimitValidator() = default;

QValidator::State LimitValidator::validate(QString& input, int& pos) const
{
    if (pos == 0 && input.isEmpty())
        return Acceptable;
    if (pos == 1 && !input.isEmpty() && input.at(0) == QLatin1Char(' ')) {
        input.clear();
        pos = 0;
        QApplication::beep();
        return Invalid;
    }
    QSettings* store = Utility::store();
    const QString mode = store ? store->value(QStringLiteral("/Global/AutoCase"), QStringLiteral("Yes")).toString()
                               : QStringLiteral("Yes");
    if (mode == QLatin1String("Yes") && pos != 0 && autoCase) {
        QStringList words = input.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString& w : words) {
            if (w.size() == 1)
                w = w.toUpper();
        }
        // A blank just typed at the end stays (once), so a second word can follow it.
        const bool blankTyped = pos == input.size() && input.endsWith(QLatin1Char(' '));
        input = words.join(QLatin1Char(' '));
        if (blankTyped && !input.isEmpty())
            input.append(QLatin1Char(' '));
    }
    // However the text came about (a paste, the first letter deleted with the cursor at the
    // start), it never starts with a blank: leading blanks go, the rest stays.
    qsizetype blanks = 0;
    while (blanks < input.size() && input.at(blanks) == QLatin1Char(' '))
        ++blanks;
    if (blanks > 0) {
        input.remove(0, blanks);
        pos = int(qMax<qsizetype>(0, pos - blanks));
    }
    if (input.size() > maxLength) {
        QApplication::beep();
        return Invalid;
    }
    return Acceptable;
}
