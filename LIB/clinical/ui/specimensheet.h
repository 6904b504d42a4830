// The specimen sheet as text and pages: the placeholders of the installed rich-text template
// "specimen.xml" ("$Name$"), the values as they enter it, the filling, and the paged print.
// Plain logic apart from the printer; the wizard (Specimen::printForm) gathers the values.
//
// Values are text: each is HTML-escaped, so "Smith & <Co>" prints as typed; only the system's
// own markup (the postal addresses' "<br>", the tick picture) is markup. Filling reads the
// template once from left to right, so a value is never read again as a placeholder.
#ifndef SPECIMENSHEET_H
#define SPECIMENSHEET_H

#include <QFont>
#include <QHash>
#include <QPalette>
#include <QString>

class QPrinter;

class SpecimenSheet
{
public:
    // A value as text.
    static QString text(const QString& value);
    // A postal address: as text, each line feed a line break.
    static QString address(const QString& value);
    // A check box: the tick picture when ticked, else nothing.
    static QString tick(bool ticked);
    // Replaces every "$name$" of the template whose name the values hold; any other text
    // between dollar signs stays as written ("$T1$" never touches "$T10$").
    static QString fill(const QString& templateText, const QHash<QString, QString>& values);

    // The installed template: install folder + "/share/Clinova/specimen.xml".
    static QString templatePath();

    // Prints the rich text on pages with a margin of a sixth of an inch on every side and each
    // page's number under the lower right corner of the text, in the font and colours given.
    // The pictures "Image" and "tic" of the document pictures are the only ones it shows.
    // Returns the number of pages, 0 when the printer would not start.
    static int print(const QString& html, QPrinter* printer, const QFont& font, const QPalette& palette);
};

#endif
