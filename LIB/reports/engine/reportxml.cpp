/*
 * Appends a report document to one string and turns numbers, dates and database values into the
 * text that goes into it. The caller keeps the order, since nothing here checks it: clear(), then
 * open(), attr() and close() for each element, then finish() once.
 */
#include "reportxml.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

#include "money.h"
#include "storedtext.h"

namespace {
// Zero for a value that two decimals show as zero, so that no "-0.00" is written.
double shown(double value)
{
    return std::fabs(value) < 0.005 ? 0.0 : value;
}
} // namespace

void ReportXml::clear()
{
    m_text = QStringLiteral("<orlenda>\n");
}

void ReportXml::open(const char* element)
{
    m_text += QStringLiteral("  <") + QLatin1String(element) + QLatin1Char('\n');
}

// The value is written as given, so the caller escapes it first; a bare double quote would end the
// attribute early.
void ReportXml::attr(const char* name, const QString& value)
{
    m_text += QStringLiteral("    ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

void ReportXml::close(const char* closer)
{
    m_text += QLatin1String(closer) + QLatin1Char('\n');
}

QString& ReportXml::finish()
{
    m_text += QStringLiteral("</orlenda>\n");
    return m_text;
}

QString ReportXml::plain(double value)
{
    return QString::number(shown(value), 'f', 2);
}

QString ReportXml::entities(QString value)
{
    // The ampersand goes first, or the one in "&lt;" would itself become "&amp;".
    value.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    value.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    value.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    value.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    // Done before simplified(), which would turn a line feed into a blank.
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return value.simplified();
}

double ReportXml::cents(const QVariant& value)
{
    return value.isNull() ? 0.0 : Money::nearestCents(value.toDouble());
}

QString ReportXml::dateValue(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // A date held as text keeps its first ten characters, which drops a time part after them.
    return Db::storedText(value).left(10);
}

QString ReportXml::decimalValue(const QVariant& value)
{
    return QString::number(value.isNull() ? 0.0 : value.toDouble(), 'f', 2);
}

QString ReportXml::codeValue(const QVariant& value)
{
    return Db::storedText(value).trimmed();
}
