// Document XML read back in tests: the head, the items and the tail as DOM elements, and the
// head's attribute names in the order they were written.
#ifndef DOCXML_H
#define DOCXML_H

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace DocXml {

struct Parsed {
    QDomElement head;
    QList<QDomElement> items;
    QDomElement tail;
    bool ok = false; // well-formed, with the root element "orlenda"
};

inline Parsed parse(const QString& xml)
{
    Parsed p;
    QDomDocument doc;
    if (!doc.setContent(xml))
        return p;
    const QDomElement root = doc.documentElement();
    p.ok = root.tagName() == QLatin1String("orlenda");
    p.head = root.firstChildElement(QStringLiteral("head"));
    for (QDomElement e = root.firstChildElement(QStringLiteral("item")); !e.isNull(); e = e.nextSiblingElement(QStringLiteral("item")))
        p.items << e;
    p.tail = root.firstChildElement(QStringLiteral("tail"));
    return p;
}

// The attribute names of the head, in the order written (each on a line of its own).
inline QStringList headOrder(const QString& xml)
{
    const QString head = xml.section(QStringLiteral("  <head\n"), 1).section(QStringLiteral("  />"), 0, 0);
    QStringList names;
    static const QRegularExpression line(QStringLiteral("^\\s+(\\w+)=\""), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(head); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace DocXml

#endif
