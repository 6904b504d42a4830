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
    // A QDate, a QDateTime or an ISO text all convert; anything else is shown as stored.
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(Qt::ISODate) : Db::storedText(value);
}
