// The printed pages of the report list: one HTML page of the rows of one page number.
//
// A page: the heading ("Clinova", the practice's first address line, the report's name with
// its title extension, " - " and the start date), then a table of the named columns (a column
// with an empty header is left out even when its cells hold text), its header row (each header
// on one line, never broken inside a date), and the
// page's rows in list order; a row in colour state 2 is printed on "#FFCCCC". Every text from
// the list or the window is HTML-escaped first and only then are its line breaks made "<br>",
// so a client "<b>Smith & Co" prints as typed.
#ifndef REPORTHTML_H
#define REPORTHTML_H

#include <QDate>
#include <QList>
#include <QString>
#include <Qt>

class QTreeWidget;

class ReportHtml
{
public:
    // The rows of one page: "/Admin/QueryPrintLines" (default 82; a value below 1 counts 82).
    static int linesPerPage();
    // The index of the page that holds the last of `rows` rows (0 for none).
    static int lastPage(int rows, int linesPerPage);
    // The page heading.
    static QString heading(const QString& practiceLine, const QString& report, const QString& titleExt, const QDate& start);
    // Page `page` (from 0) of the list under the heading.
    static QString page(const QTreeWidget* list, const QString& heading, int page, int linesPerPage);

    // A text as HTML that shows it as typed, its line breaks as "<br>".
    static QString escaped(const QString& text);
    // The align word of a column: "auto", "left", "right" or "center".
    static QString alignmentWord(Qt::Alignment alignment);
    // Each named column's share of the page width in whole percent (equal shares when all
    // their widths are 0).
    static QList<int> shares(const QList<int>& widths);
};

#endif
