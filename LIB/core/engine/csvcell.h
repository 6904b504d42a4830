// Cells of the CSV files the suite writes (report rows, the documents' CSV export, the tax
// files): one rule for all of them.
//
// A spreadsheet evaluates a cell whose text begins with "=", "+", "-", "@", a tab or a
// carriage return, quoted or not ("=HYPERLINK(...)" typed into a client's field). Such a text
// is neutralised with a leading apostrophe, so that it shows as the text it is. A number as
// the suite writes it (digits with an optional leading minus, group separators and one
// decimal mark, as "-1,234.50" or "-12,50") stays a number.
#ifndef CSVCELL_H
#define CSVCELL_H

#include <QString>

class CsvCell
{
public:
    // True for a number as the suite writes it: an optional "-", digits, and between digits
    // single separators of the C or the user's locale (".", ",", "'", a blank or no-break
    // blank).
    static bool isNumber(const QString& text);
    // True when a spreadsheet would evaluate the text (it starts with =, +, -, @, tab or CR)
    // and it is not such a number.
    static bool wouldEvaluate(const QString& text);
    // The text with a leading apostrophe when it would be evaluated; otherwise unchanged.
    static QString neutralised(const QString& text);
    // The neutralised text with each double quote doubled: a value for the inside of a quoted
    // cell (as the documents' CSV templates place their values), which cannot end the cell.
    static QString quotedInside(const QString& text);
    // The neutralised text in double quotes, each double quote inside doubled.
    static QString quoted(const QString& text);
};

#endif
