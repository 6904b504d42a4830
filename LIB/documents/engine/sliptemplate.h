// Filling slip templates: fixed columns "[n]", wrapped columns "{n}" with their word wrap and
// continuation rows, the width correction for entity texts, and the slip preview text.
// Plain logic, no widgets.
#ifndef SLIPTEMPLATE_H
#define SLIPTEMPLATE_H

#include <QDomElement>
#include <QString>

class SlipTemplate
{
public:
    // Characters by which entity texts make a value longer than it prints.
    static int escapedCodeSize(const QString& value);
    // A head or tail line: fixed columns and placeholders; escaped line breaks become line
    // feeds. The result has no final line feed.
    static QString fillFixedLine(QString line, const QDomElement& element);
    // An item line: the line and its continuation rows, each followed by a line feed.
    static QString fillItemLine(QString line, const QDomElement& element);
    // Breaks a wrapped value into rows of w characters (the last row shorter).
    static QString breakRows(QString value, int w);
    // The rich text of the slip preview for the slip text (before the byte conversion).
    static QString previewText(const QString& slipText, bool qrOn);
    // A marker's number; more than one minus sign (or none at all) reads as 0.
    static int markerNumber(const QString& digits);

    // Byte escapes "&n&" come from templates only: an "&" of a value is carried through the
    // slip text as this character, which SlipStream turns back into "&" after the byte escapes
    // were read (and the preview shows as "&").
    static constexpr char16_t valueAmpersand = 0xE000;
    // The value as it enters the slip text.
    static QString valueText(QString value);
};

#endif
