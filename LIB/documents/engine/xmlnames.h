// XML's Name production (XML 1.0, fifth edition) for the element and attribute names of a
// parsed document: the toolkit's reader lets some characters through in names (control
// characters such as U+0000 and U+001A among them), and a document with such a name is not
// well-formed.
#ifndef XMLNAMES_H
#define XMLNAMES_H

#include <QDomDocument>
#include <QString>

class XmlNames
{
public:
    // True when the text is an XML Name (a colon counts as a name character, as in XML 1.0).
    static bool isName(const QString& name);
    // True when every element and attribute name of the document is an XML Name; otherwise
    // false with *bad (when given) set to the first name that is not.
    static bool allNamesValid(const QDomDocument& document, QString* bad = nullptr);
    // The deepest nesting of elements a document of the suite may have; ours nest three deep.
    static constexpr int deepestNesting = 256;
    // Reads the text once with the stream reader: false when it is not well-formed or nests
    // elements deeper than `deepest`. The tree reader takes time that grows with the square of
    // the nesting (100,000 unclosed elements: minutes), so a text is read this way first.
    static bool readableWithin(const QString& text, int deepest = deepestNesting);
};

#endif
