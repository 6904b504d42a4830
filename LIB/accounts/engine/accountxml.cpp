/*
 * Grows one string in call order: the constructor ends the head's open tag, and each later element
 * needs its own close().
 */
#include "accountxml.h"

AccountXml::AccountXml(const QString& head)
    : m_text(head)
{
    close();
}

void AccountXml::open(const char* element)
{
    m_text += QStringLiteral("  <") + QLatin1String(element) + QLatin1Char('\n');
}

void AccountXml::attr(const char* name, const QString& value)
{
    m_text += QStringLiteral("    ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}
