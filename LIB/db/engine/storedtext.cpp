/*
 * Converts between column values, text and UTF-8 bytes, and decodes names stored in marked form,
 * passing unmarked text through unchanged.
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

QString Db::rot13(const QString& text)
{
    if (!text.startsWith(QLatin1String("#@#")))
        return text;
    QString result;
    result.reserve(text.size() / 2);
    // Starts after the marker and steps over each filler: "#@#NxOy" gives "AB". Characters other
    // than A-Z and a-z are kept.
    for (int i = 3; i < text.size(); i += 2) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'M') || (u >= 'a' && u <= 'm'))
            result += QChar(u + 13);
        else if ((u >= 'N' && u <= 'Z') || (u >= 'n' && u <= 'z'))
            result += QChar(u - 13);
        else
            result += c;
    }
    return result;
}
