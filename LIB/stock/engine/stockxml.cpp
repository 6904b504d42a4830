#include "stockxml.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include "quantitytext.h"
#include "storedtext.h"

void StockXml::attr(QString& xml, const char* name, const QString& value, const char* indent)
{
    xml += QLatin1String(indent) + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

void StockXml::postal(QString& xml, const QString& escapedPostal)
{
    QStringList lines = escapedPostal.split(QStringLiteral("\\n"), Qt::SkipEmptyParts);
    // The empty entries make at(0) to at(4) valid even for an empty address. An address of two
    // lines gives postal5 the first, postal4 the second and leaves the others empty.
    for (int i = 0; i < 6; ++i)
        lines << QString();
    attr(xml, "postal", escapedPostal);
    attr(xml, "postal1", lines.at(4));
    attr(xml, "postal2", lines.at(3));
    attr(xml, "postal3", lines.at(2));
    attr(xml, "postal4", lines.at(1));
    attr(xml, "postal5", lines.at(0));
}

QString StockXml::dateText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // Ten characters hold the date, so a time after it falls away.
    return Db::storedText(value).left(10);
}

QString StockXml::decimalText(const QVariant& value, int decimals)
{
    if (value.isNull())
        return QString();
    return fixed(value.toDouble(), decimals);
}

QString StockXml::fixed(double value, int decimals)
{
    return QuantityText::fixed(value, decimals);
}

QString StockXml::sqlNumber(double value, int decimals)
{
    return fixed(value, decimals);
}

QString StockXml::quantity(double value)
{
    return QuantityText::plain(value);
}

QString StockXml::quantityText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return quantity(value.toDouble());
}
