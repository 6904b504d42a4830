// Document templates: where the head, item and tail files of a document type are found, and
// how one template line is filled from an element of the document XML. Plain logic, no
// widgets; the page, CSV and mail renderers share it.
#ifndef DOCTEMPLATE_H
#define DOCTEMPLATE_H

#include <QDomElement>
#include <QString>
#include <QStringList>

class DocTemplate
{
public:
    enum Kind { Html, Csv };

    // A document type may become part of a path only when it is a plain name,
    // [A-Za-z0-9_]+, optionally under "alt/".
    static bool isAllowedType(const QString& type);

    // install folder + "/share/" + product + "/"
    static QString shareFolder(const QString& productFolder);
    // "/Global/attachmentDir" + "/Forms/" when that path exists, else
    // install folder + "/custom/" + product + "/"
    static QString customFormsFolder(const QString& productFolder);
    // install folder + "/custom/" + product + "/" (the slip templates' custom folder)
    static QString installCustomFolder(const QString& productFolder);

    // The template prefix (path without "Head.html" etc.) of a type for the page and CSV
    // templates. ext is ".html" or ".csv". With honourCustomForm false only a missing head
    // file in the share folder leads to the custom forms folder. typeAfter receives the type
    // after the second-language fallback. Returns an empty text for a type that is not
    // allowed (typeAfter then holds the type unchanged).
    static QString lookupPrefix(const QString& type, const QString& productFolder, bool customForm,
                                const QString& ext, QString* typeAfter = nullptr,
                                bool honourCustomForm = true);
    // The same for the slip templates: no forms folder; "Head.slip" decides in both widths.
    static QString lookupSlipPrefix(const QString& type, const QString& productFolder, bool customForm,
                                    QString* typeAfter = nullptr);

    // Reads a template file line by line (line ends removed). latin1 reads 8-bit text one
    // byte per character (slips); otherwise the text is read as UTF-8. False when it cannot
    // be opened.
    static bool readLines(const QString& path, QStringList* lines, bool latin1 = false);

    // Fills one line: null for a comment line ("#..."), otherwise the line with every
    // placeholder replaced by the element's attribute (CSV: as a cell's text; HTML: cut past
    // valueCut characters) and the escaped line breaks turned into
    // " <BR> " (Html) or a line feed (Csv). A placeholder found inside an inserted value is
    // expanded too; a placeholder met again inside its own expansion (a value that holds its
    // own placeholder, directly or through other values) stays as text, so filling ends.
    static QString fillLine(const QString& line, const QDomElement& element, Kind kind);
    // Fills the lines of a file with one element: each filled line followed by "\n".
    static QString fillLines(const QStringList& lines, const QDomElement& element, Kind kind);

    // The budget of filling one line: at most this many placeholder expansions, and no line
    // beyond this many characters (a placeholder left over stays as text). Values that hold
    // each other's placeholders cannot make filling run away.
    static constexpr int expansionBudget = 10000;
    static constexpr qsizetype sizeBudget = 1 << 20;

    // Rich text for laying out: after every `run` characters of text without a blank (outside
    // tags, with an entity counting as one character) a break chance that shows nothing
    // (U+200B) is inserted, so that a long unbroken value wraps and any document lays out in
    // bounded time. Text in <pre> blocks, which never wraps, stays as it is.
    static QString breakLongWords(const QString& html, int run = 80);

    // The placeholder expression "<!--\$([^-]+)-->".
    static const QString& placeholderPattern();
    // Finds the first placeholder at or after from whose name is not in skip; returns its
    // position (or -1) and gives its name and length.
    static int findPlaceholder(const QString& text, int from, const QStringList& skip,
                               QString* name, int* length);
    // Replaces the placeholders of a line (see fillLine), without the line-break rule. For Csv
    // each value is a cell's text: neutralised and with its quotes doubled (CsvCell); for Html
    // a value longer than valueCut characters is cut (cutValue).
    static QString expandPlaceholders(QString line, const QDomElement& element, Kind kind = Html);

    // A value of a page document keeps at most this many characters: one paragraph of
    // unbroken text takes the layout a time that grows faster than its length (1.8 million
    // characters took minutes), so any document previews and prints in bounded time.
    static constexpr int valueCut = 20000;
    // The value itself, or its first limit characters (never cut inside a tag or an entity)
    // followed by cutMark().
    static QString cutValue(const QString& value, int limit = valueCut);
    // "…[cut]"
    static const QString& cutMark();
};

#endif
