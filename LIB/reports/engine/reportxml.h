// The document XML of the period reports, written line by line, and the value forms that go
// into the documents and the tax-authority files.
//
// A document: "<orlenda>", each element opened on its own line ("  <head", "  <item",
// "  <tail"), one attribute a line (four blanks, name="value"), the element closed by its own
// closer line (" />" or "  />" as each report writes it), "</orlenda>"; every line ends with a
// line feed.
#ifndef REPORTXML_H
#define REPORTXML_H

#include <QString>
#include <QVariant>

class ReportXml
{
public:
    ReportXml() { clear(); }

    void clear(); // an empty document: "<orlenda>\n"
    void open(const char* element);
    void attr(const char* name, const QString& value);
    void close(const char* closer);
    // Ends the document and gives its text.
    QString& finish();
    const QString& text() const { return m_text; }

    // ---- value forms ----
    // money() and text() follow the station (Utility's number locale and text escaping) and
    // are defined in reportxml_text.cpp, the widget part; the others are widget-free.
    // Money and percentages in a document: Utility::numStr with two decimals; a value that
    // shows as zero shows as "0.00", never "-0.00".
    static QString money(double value);
    // Money in a file or where a report writes the plain number: a point, two decimals, no
    // grouping, whatever the locale ("-1234.50"); never "-0.00".
    static QString plain(double value);
    // Database and practice text in a document (Utility::escapeText: shows as typed).
    static QString text(const QString& value);
    // Text in a tax-authority file: the five entities of the document XML once ("&amp;",
    // "&apos;", "&quot;", "&lt;", "&gt;"), line feeds as backslash-n, white space runs as one
    // blank. A double quote never reaches the file bare.
    static QString entities(QString value);
    // A money value the database returned, to the cent (0 for NULL).
    static double cents(const QVariant& value);
    // A date column as "yyyy-MM-dd" on every dialect (a SQLite time part left out).
    static QString dateValue(const QVariant& value);
    // A decimal column as the database holds it, "3.00" on every dialect.
    static QString decimalValue(const QVariant& value);
    // A code column (CHAR(2) keeps its padding on PostgreSQL) without blanks.
    static QString codeValue(const QVariant& value);

private:
    QString m_text;
};

#endif
