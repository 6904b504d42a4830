// The practice's own sheets in the custom forms folder: which files are sheets, the name of
// each, and the prompt lines of its prompt files (N.hprm for the head, N.prm for the item).
// Plain logic, no widgets and no database.
//
// A prompt line holds indentation, an attribute name, "=", then "??question??default??"; its
// first three parts (indentation, name, "=") are written into the document unchanged, so only
// a plain name that the element does not hold yet is taken. Every other line is passed over
// (lines that look like prompts but are not taken are named in the debug log), so a practice
// file can neither add markup to the document nor break it.
#ifndef CUSTOMSHEET_H
#define CUSTOMSHEET_H

#include <QString>
#include <QStringList>

class CustomSheet
{
public:
    struct Prompt {
        QString lead;     // indentation, name and "=", as written in the file
        QString name;     // the attribute name
        QString question; // shown to the operator
        QString answer;   // the default answer, as written (may be a telephone placeholder)
    };
    enum LineKind { NotPrompt, Taken, Refused };

    // The head templates that are listed for a "/MailPrinter/Mode": "*Head.html" for "page",
    // "*Head.slip" for "slip", "*Head.slip40" for any other value (also none).
    static QString listingPattern(const QString& mode);
    // The sheet name of a head template's file name: the part before the first full stop,
    // every "Head" removed.
    static QString sheetName(const QString& fileName);
    // The sheets of the folder for the pattern, in file-name order ignoring case (a name may
    // stand twice); a name that is not a plain name ([A-Za-z0-9_]) is left out and logged.
    static QStringList sheetNames(const QString& folder, const QString& pattern);

    // Reads one line. Taken: *prompt holds it, and its name is added to *names (the names the
    // element holds so far). Refused: a prompt whose lead is not indentation, a plain name and
    // "=", or whose name *names holds already. NotPrompt: any other line.
    static LineKind readPrompt(const QString& line, QStringList* names, Prompt* prompt);
    // The attribute names in a document text's attribute lines ("    name=\"..."), in order.
    static QStringList attributeNames(const QString& xml);
};

#endif
