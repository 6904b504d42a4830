/*
 * Collects a document as XML text in m_text, one element and attribute at a time, and passes
 * finished text to the document printer.
 */
#include "accountxml.h"

#include "docprint.h"
#include "runcursor.h"
#include "utility.h"

namespace {
AccountXml::Observer& observer()
{
    static AccountXml::Observer o;
    return o;
}
} // namespace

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

// The observer gets the text first, even when there is no printer; then the result is 0. On both
// ways the cursor is switched off before returning, and before exec takes over.
int AccountXml::hand(QString xml, RunCursor* cursor)
{
    if (observer())
        observer()(xml);
    if (!utils || !utils->docPrint) {
        if (cursor)
            cursor->off();
        return 0;
    }
    utils->docPrint->parseXml(xml, false);
    if (cursor)
        cursor->off();
    return utils->docPrint->exec();
}

void AccountXml::setObserver(Observer o)
{
    observer() = std::move(o);
}
