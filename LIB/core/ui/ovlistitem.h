// The row of every list view of the suite.
//
// A row carries a colour state (setAltVisual) that flags it: by its low four bits, 0 the
// view's Light colour, 1 light grey, 2 red with yellow text, 3 to 15 dark green with white text;
// selected rows are painted RGB (51, 153, 255) and every cell has a thin grey frame (the view's
// delegate, OvListDelegate, installed by the first row). A column sorts by value where both
// texts read as numbers, and numbers come before other texts in both sort directions.
#ifndef OVLISTITEM_H
#define OVLISTITEM_H

#include <QTreeWidgetItem>

#include <vector>

class OvListItem : public QTreeWidgetItem
{
public:
    // The item-data role that tells the delegate whether line breaks show (multi-line row).
    static constexpr int MultiLineRole = Qt::UserRole + 0x0F00;

    // A top-level row at the end of the view; line breaks in its texts do not show.
    explicit OvListItem(QTreeWidget* view);
    // A top-level row placed after `after`; texts with line breaks show on several lines.
    OvListItem(QTreeWidget* view, QTreeWidgetItem* after);
    // A row that belongs to no view yet: filled first and added with its siblings in one step
    // (QTreeWidget::addTopLevelItems), which long lists need; line breaks do not show.
    OvListItem();
    ~OvListItem() override;

    void setAltVisual(int state);
    int getAltVisual() const { return altVisual; }
    bool multiLinesEnabled() const { return multiLines; }
    void setMultiLinesEnabled(bool on);

    // The colours of a state (low four bits); an invalid colour means "the view's own".
    static QColor backgroundFor(int state, const QColor& light);
    static QColor textFor(int state);
    static QColor selectionColour();

    // Compares this row with another in a column: <0 before, 0 equal, >0 after.
    int compare(const QTreeWidgetItem* other, int column, bool ascending) const;
    bool operator<(const QTreeWidgetItem& other) const override;
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    // Makes the view paint its rows' states (done by the constructors; safe to call again).
    static void prepareView(QTreeWidget* view);

    // Adds rows that belong to no view yet at the end of the view's top level, in one step, and
    // leaves the view in its sort order (when sorting is enabled or sort is true) exactly as
    // adding them and sortItems would: the rows are ordered first, on their sort keys (equal rows
    // as the view would leave them), so that the view's own sort finds nothing to move. The view's sorting setting
    // is kept; a view that sorts would otherwise insert long lists row by row.
    static void addRows(QTreeWidget* view, const QList<QTreeWidgetItem*>& rows, bool sort = false);

    // Turns the view's sorting on without sorting: its rows must already be in the order of its
    // sort column and direction (as addRows leaves them).
    static void sortingOnAsSorted(QTreeWidget* view);

    // Gives the sort key of a column with its text, when the caller knows the number the text
    // reads as (the sort then need not read it): value must be what the text reads as.
    void setSortValue(int column, double value);

private:
    // A column's text as the sort reads it, worked out once per text (a sort of a long list
    // compares each row many times).
    struct SortKey {
        bool known = false;
        bool numeric = false;
        double value = 0;
    };
    const SortKey& sortKey(int column) const;

    mutable std::vector<SortKey> sortKeys;
    int altVisual = 0;
    bool multiLines = false;
};

#endif
