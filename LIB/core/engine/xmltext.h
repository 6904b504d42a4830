// Text that goes into a document's XML as an attribute value, for the engine's document
// builders (Utility::escapeText forwards here for the pages).
#ifndef XMLTEXT_H
#define XMLTEXT_H

#include <QString>

namespace XmlText {
// The text without the characters an XML document cannot hold (controls other than tab, line
// feed and carriage return, U+FFFE, U+FFFF, lone surrogates): one of them in a stored name would
// make every document that shows the name unreadable.
QString withoutControls(const QString& text);
// The plain-text form of any text, even one that looks like rich text: the value shows as
// typed. Database and user text that goes into a document takes this form.
QString escapeText(QString text, bool upper = false);
// A text that holds markup kept as markup for the templates: the markup's characters escaped
// once, ampersand first, line feeds as a backslash and "n", white space folded.
QString escapeMarkup(QString text);
} // namespace XmlText

#endif
