/*
 * Judges a document text in two stages, one on each side of building the tree: readableWithin
 * streams over the raw text and keeps only a depth count, while allNamesValid walks the finished
 * tree. That walk hands tag and attribute names to isName, which compares whole code points with
 * the name ranges. Nothing is kept between calls.
 */
#include "xmlnames.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QList>
#include <QXmlStreamReader>

namespace {
bool isNameStart(char32_t c)
{
    return c == U':' || (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF)
        || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
        || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F)
        || (c >= 0x203F && c <= 0x2040);
}
} // namespace

bool XmlNames::isName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // A lone surrogate is no character at all (toUcs4 would pass it on as U+FFFD).
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A high half followed by its low half is skipped as a pair. The bounds test keeps at(i +
        // 1) inside the text: a high half in last place goes to the branch below and fails.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    const QList<uint> points = name.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points.at(i);
        // The first character has the narrower set: "a1" passes, but "1a" fails at i = 0.
        if (i == 0 ? !isNameStart(c) : !isNameChar(c))
            return false;
    }
    return true;
}

bool XmlNames::allNamesValid(const QDomDocument& document, QString* bad)
{
    // Depth first without recursion: a deeply nested text costs no stack.
    QList<QDomElement> pending;
    const QDomElement root = document.documentElement();
    if (!root.isNull())
        pending << root;
    while (!pending.isEmpty()) {
        const QDomElement e = pending.takeLast();
        if (!isName(e.tagName())) {
            if (bad)
                *bad = e.tagName();
            return false;
        }
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QString name = attributes.item(i).nodeName();
            if (!isName(name)) {
                if (bad)
                    *bad = name;
                return false;
            }
        }
        // Children are pushed last to first because takeLast pops the newest: for a parent holding
        // b and c, c is pushed before b, so b is checked next. This keeps document order, which
        // makes *bad the first invalid name.
        for (QDomElement child = e.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
            pending << child;
    }
    return true;
}

bool XmlNames::readableWithin(const QString& text, int deepest)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false); // as the tree reader reads a document
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The root counts as depth 1, so with a limit of 256 the 257th nested start tag ends
            // the reading at once.
            if (++depth > deepest)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The loop also ends on a syntax error, so only this test tells a fault from a complete
    // document.
    return !reader.hasError();
}
