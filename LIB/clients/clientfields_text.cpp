// The widget-free part of ClientFields: the text of a stored date (the engine's stores use it);
// the fields' readers are clientfields.cpp.
#include "clientfields.h"

#include <QDate>

#include "storedtext.h"

QString ClientFields::dateText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // A QDate, a QDateTime or an ISO text all convert; anything else is shown as stored.
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(Qt::ISODate) : Db::storedText(value);
}
