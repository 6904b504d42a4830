// The text helpers of the document XML, without widgets: an attribute value as the documents
// write it (XmlText::escape; Utility::escapeText forwards here), the characters an XML document
// cannot hold taken out, and the decoding of a marked stored name (XmlText::rot13; also
// Utility::rot13).
#ifndef XMLTEXT_H
#define XMLTEXT_H

#include <QString>

namespace XmlText {
// Drops the characters an XML document cannot hold (controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, lone surrogates).
QString withoutControls(const QString& text);
// An attribute value: markup characters as entities, a line break as "\n", spaces simplified.
QString escape(QString text, bool upper = false);
// A name stored marked ("#@#" and every second character rotated by 13) as it reads; any
// other text as it stands.
QString rot13(const QString& text);
} // namespace XmlText

#endif
