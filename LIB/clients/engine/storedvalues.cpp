#include "storedvalues.h"

#include <QDate>

#include "storedtext.h"

QString StoredValues::text(const QString& typed)
{
    return Db::notNull(typed.trimmed());
}

QString StoredValues::date(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // A text already "yyyy-MM-dd" shows as it is (a valid date converts to the same text, an
    // invalid one is shown as stored): long lists read tens of thousands of them.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
            bool digits = true;
            for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
                digits = digits && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
            if (digits)
                return text;
        }
    }
    // A QDate, a QDateTime or an ISO text all convert; anything else is shown as stored.
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(Qt::ISODate) : Db::storedText(value);
}
