// One run of a report as its builder produced it, and the report list that shows it.
//
// The report list of the administration window's "&Reports" page has eleven columns (0 to 10).
// A column whose header text is empty is hidden (width 0) and is left out of the printed pages,
// the CSV file and the graph. A builder fills a ReportSheet from the database without touching
// any widget; fill() then puts the sheet into the list in one go:
//   - a sheet the builder never reset (it stopped before emptying the list) leaves the list as
//     it was;
//   - otherwise the rows are removed, the columns reset (all eleven: width 0, no header,
//     automatic alignment; only the sheet's own columns when resetColumns is false), the
//     sheet's columns and rows put in, and the sorting set as the builder asked; a column
//     narrower than its header is widened so that the header shows whole.
//
// Sorting of the list: processQuery sorts by column 1 ascending (numbers by value and before
// texts, OvListItem); a builder may turn sorting off (rows in query order, header clicks do
// nothing) or hand it back to the user (sort column 100: query order until a header is clicked).
#ifndef REPORTSHEET_H
#define REPORTSHEET_H

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QTreeWidget;

class ReportSheet
{
public:
    static constexpr int columnCount = 11;
    // The column the list's sort indicator names to keep the rows in query order while header
    // clicks still sort (a column the list does not have).
    static constexpr int unsortedColumn = 100;

    enum Sorting {
        KeepSorting, // as the list is (processQuery: column 1 ascending)
        SortingOff,  // no sorting at all
        HandedBack   // query order until the user clicks a header
    };

    struct Column {
        QString header;
        int width = 0;
        Qt::Alignment alignment; // none: automatic
        bool set = false;        // given by the builder
    };
    struct Row {
        QStringList cells; // eleven texts
        int state = 0;     // OvListItem colour state
    };

    ReportSheet();

    // Empties the sheet the way a builder's reset empties the list (all columns reset).
    void reset();
    // Empties the rows only; the columns keep what they showed (New Clients History).
    void resetRowsOnly();
    bool wasReset() const { return m_reset; }
    bool resetsColumns() const { return m_resetColumns; }

    void setColumn(int column, const QString& header, int width, Qt::Alignment alignment = Qt::Alignment());
    const Column& column(int column) const { return m_columns[column]; }
    // A new empty row after the last one.
    Row& addRow(int state = 0);
    // Sets a cell of the newest row.
    void setCell(int column, const QString& text) { m_rows.last().cells[column] = text; }
    const QList<Row>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    QString cell(int row, int column) const { return m_rows.at(row).cells.at(column); }

    void setSorting(Sorting sorting) { m_sorting = sorting; }
    Sorting sorting() const { return m_sorting; }
    void setTitleExt(const QString& ext) { m_titleExt = ext; }
    QString titleExt() const { return m_titleExt; }

    // Puts the sheet into the list (see the header comment).
    void fill(QTreeWidget* list) const;

    // ---- the report list ----
    // The list as the window's set-up leaves it: eleven columns without header, of width 0,
    // widths by hand only, multi selection, focus over the whole row, sort indicator shown,
    // grey background, the row colours of OvListItem.
    static void prepareList(QTreeWidget* list);
    // Removes every row and resets the eleven columns (header empty, width 0, automatic
    // alignment).
    static void resetList(QTreeWidget* list);
    // Widens a named column whose header text (and sort arrow, when the list is sorted by it)
    // would not show whole; fill() and a change of the sort column call it.
    static void fitHeader(QTreeWidget* list, int column);
    // Sorting by column 1 ascending (Admin::processQuery).
    static void sortByFirstFigure(QTreeWidget* list);
    static void applySorting(QTreeWidget* list, Sorting sorting);
    // A column's header text, its width in pixels and its alignment (none: automatic).
    static QString header(const QTreeWidget* list, int column);
    static int width(const QTreeWidget* list, int column);
    static Qt::Alignment alignment(const QTreeWidget* list, int column);
    // The columns with a header, in order.
    static QList<int> namedColumns(const QTreeWidget* list);

private:
    Column m_columns[columnCount];
    QList<Row> m_rows;
    Sorting m_sorting = KeepSorting;
    QString m_titleExt;
    bool m_reset = false;
    bool m_resetColumns = true;
};

#endif
