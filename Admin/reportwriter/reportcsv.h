// The CSV file of the selected rows of the report list.
//
// Line 1 holds the named columns' headers in double quotes, separated by ","; then one line per
// selected row in list order, its cells from column 0 up to the column before the first
// column without a header. A cell that reads as a number in the user's locale is written as
// shown, bare, unless its text holds a comma (a group separator or a decimal comma), which
// would split it: then it is quoted as shown. Every other cell, the empty one included, is
// written in double quotes with each double quote inside doubled, and a text that a
// spreadsheet would evaluate is neutralised (CsvCell). Lines end with a line feed;
// the file is UTF-8.
#ifndef REPORTCSV_H
#define REPORTCSV_H

#include <QString>

class QTreeWidget;
class Utility;

class ReportCsv
{
public:
    // True when at least one row is selected and the list has a current row.
    static bool haveSelection(const QTreeWidget* list);
    static QString text(const QTreeWidget* list, Utility* utility);
    // The name with ".csv" appended unless it ends so already (in any case).
    static QString fileName(const QString& name);
    // Writes the whole text or nothing: the file is written under a temporary name beside it
    // and takes its place only when complete. False when it could not be created or written.
    static bool write(const QString& path, const QString& text);
    static QString quoted(const QString& text);
};

#endif
