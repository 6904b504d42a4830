/*
 * Turns column values into text, keeping NULL as null text, and text into UTF-8 bytes.
 */
#include "storedtext.h"

QString Db::storedText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QByteArray Db::storedBytes(const QString& text)
{
    return text.toUtf8();
}
