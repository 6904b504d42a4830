/*
 * Collects a report's columns and rows away from the screen and then writes them into a
 * QTreeWidget in one pass. A builder calls reset() or resetRowsOnly(), adds columns and rows, and
 * fill() transfers them; without one of those two calls fill() does nothing. The column looks live
 * in the list's header item, where header(), alignment() and namedColumns() read them back, so
 * these describe the list and not a sheet.
 */
#include "reportsheet.h"

#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeWidget>

#include "ovlistitem.h"

namespace {
// The header item's record of a column's alignment as the builder set it (absent: automatic).
constexpr int alignmentRole = Qt::UserRole + 0x0E00;

// The width a section needs to show its header text whole, with the sort arrow when the list is
// sorted by it (as the style sizes a header section).
int headerTextWidth(const QTreeWidget* list, int column)
{
    const QHeaderView* head = list->header();
    QStyleOptionHeader option;
    option.initFrom(head);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = list->headerItem()->text(column);
    option.fontMetrics = QFontMetrics(head->font());
    // The value only tells the style that an arrow needs room; the real sort direction is not
    // looked at.
    option.sortIndicator = head->isSortIndicatorShown() && head->sortIndicatorSection() == column
        ? QStyleOptionHeader::SortDown
        : QStyleOptionHeader::None;
    return head->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), head).width();
}

void setColumnLook(QTreeWidget* list, int column, const QString& header, int width, Qt::Alignment alignment)
{
    QTreeWidgetItem* head = list->headerItem();
    head->setText(column, header);
    // No alignment means automatic: both roles are removed, so that alignment() finds nothing
    // stored. Otherwise the builder's value is kept in a role of its own, since the text role also
    // gets AlignVCenter and would not give it back unchanged.
    if (alignment == Qt::Alignment()) {
        head->setData(column, alignmentRole, QVariant());
        head->setData(column, Qt::TextAlignmentRole, QVariant());
    } else {
        head->setData(column, alignmentRole, int(alignment));
        head->setTextAlignment(column, alignment | Qt::AlignVCenter);
    }
    list->setColumnHidden(column, header.isEmpty());
    list->header()->resizeSection(column, width);
}
} // namespace

ReportSheet::ReportSheet() = default;

void ReportSheet::reset()
{
    m_reset = true;
    m_resetColumns = true;
    m_rows.clear();
    // This also clears the set flag, so a column the builder does not give again stays hidden, as
    // resetList() leaves it.
    for (Column& c : m_columns)
        c = Column();
}

void ReportSheet::resetRowsOnly()
{
    m_reset = true;
    // m_columns is left alone; fill() then touches just the columns set in this sheet, and the
    // list keeps the look of the others.
    m_resetColumns = false;
    m_rows.clear();
}

void ReportSheet::setColumn(int column, const QString& header, int width, Qt::Alignment alignment)
{
    // The column must be 0 to 10. The set flag makes fill() apply even a column given with an
    // empty header, which hides it.
    Column& c = m_columns[column];
    c.header = header;
    c.width = width;
    c.alignment = alignment;
    c.set = true;
}

ReportSheet::Row& ReportSheet::addRow(int state)
{
    Row row;
    row.state = state;
    // All eleven cells exist from the start, because setCell() and fill() index them directly.
    for (int i = 0; i < columnCount; ++i)
        row.cells << QString();
    m_rows << row;
    // The reference holds only until the next addRow(), which may move the rows in memory.
    return m_rows.last();
}

void ReportSheet::fill(QTreeWidget* list) const
{
    if (!m_reset)
        return;
    QHeaderView* head = list->header();
    // Read before anything changes, because KeepSorting puts this state back below.
    const bool wasSorting = list->isSortingEnabled();
    const int sortColumn = head->sortIndicatorSection();
    const Qt::SortOrder order = head->sortIndicatorOrder();

    // Off while columns and rows change, so that the list does not sort itself in between.
    list->setSortingEnabled(false);
    if (m_resetColumns) {
        resetList(list);
    } else {
        list->clear();
    }
    for (int i = 0; i < columnCount; ++i) {
        const Column& c = m_columns[i];
        if (c.set)
            setColumnLook(list, i, c.header, c.width, c.alignment);
    }

    // Read back from the list and not from m_columns: after resetRowsOnly() a column may keep an
    // alignment this sheet never set.
    Qt::Alignment cellAlignment[columnCount];
    for (int i = 0; i < columnCount; ++i)
        cellAlignment[i] = alignment(list, i);
    QList<QTreeWidgetItem*> items;
    items.reserve(m_rows.size());
    for (const Row& row : m_rows) {
        // Created without a parent; addRows() below hands the items to the list.
        auto* item = new OvListItem;
        item->setMultiLinesEnabled(true);
        for (int i = 0; i < columnCount; ++i) {
            if (!row.cells.at(i).isEmpty())
                item->setText(i, row.cells.at(i));
            if (cellAlignment[i] != Qt::Alignment())
                item->setTextAlignment(i, cellAlignment[i] | Qt::AlignVCenter);
        }
        item->setAltVisual(row.state);
        items << item;
    }
    switch (m_sorting) {
    case KeepSorting:
        // The rows go in already in the list's order (a sort of the view itself costs a long
        // report seconds).
        head->setSortIndicator(sortColumn, order);
        OvListItem::addRows(list, items, wasSorting);
        // Only a sort column the list really has can count as sorted already; -1 or 100
        // (unsortedColumn) takes the plain way.
        if (wasSorting && sortColumn >= 0 && sortColumn < list->columnCount())
            OvListItem::sortingOnAsSorted(list); // the rows are in its order already
        else
            list->setSortingEnabled(wasSorting);
        break;
    default:
        // The rows go in as the builder added them, before applySorting() sets the mode.
        OvListItem::addRows(list, items);
        applySorting(list, m_sorting);
        break;
    }
    // Every header shows whole: a column narrower than its header (a daily column headed
    // "2026-12-22") is widened to it.
    for (int i = 0; i < columnCount; ++i)
        fitHeader(list, i);
}

void ReportSheet::fitHeader(QTreeWidget* list, int column)
{
    // The range test comes first, because a change of the sort column to -1 or 100 also leads here
    // through the connection made in prepareList().
    if (column < 0 || column >= list->columnCount() || list->isColumnHidden(column) || header(list, column).isEmpty())
        return;
    const int needed = headerTextWidth(list, column);
    // Only ever widens, so a larger width set by the builder or the user stays.
    if (list->header()->sectionSize(column) < needed)
        list->header()->resizeSection(column, needed);
}

// Meant to run once for a list: each call adds another connection to sortIndicatorChanged.
void ReportSheet::prepareList(QTreeWidget* list)
{
    list->setColumnCount(columnCount);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setAllColumnsShowFocus(true);
    QHeaderView* head = list->header();
    // The columns start at width 0, which the style's own minimum section size could prevent.
    head->setMinimumSectionSize(0);
    head->setSectionResizeMode(QHeaderView::Interactive);
    // A stretched last section would not keep the width its builder gave it.
    head->setStretchLastSection(false);
    head->setSortIndicatorShown(true);
    QPalette grey = list->palette();
    grey.setColor(QPalette::Base, QColor(195, 195, 195));
    grey.setColor(QPalette::Light, QColor(195, 195, 195));
    list->setPalette(grey);
    OvListItem::prepareView(list);
    resetList(list);
    // The arrow of a column the user sorts by takes room of its own: the header stays whole.
    QObject::connect(head, &QHeaderView::sortIndicatorChanged, list,
                     [list](int section, Qt::SortOrder) { fitHeader(list, section); });
}

void ReportSheet::resetList(QTreeWidget* list)
{
    list->clear();
    if (list->columnCount() < columnCount)
        list->setColumnCount(columnCount);
    for (int i = 0; i < columnCount; ++i)
        setColumnLook(list, i, QString(), 0, Qt::Alignment());
}

void ReportSheet::sortByFirstFigure(QTreeWidget* list)
{
    list->setSortingEnabled(true);
    // fill() reads this indicator and puts it back for KeepSorting.
    list->sortByColumn(1, Qt::AscendingOrder);
}

void ReportSheet::applySorting(QTreeWidget* list, Sorting sorting)
{
    switch (sorting) {
    case KeepSorting:
        break;
    case SortingOff:
        // Switched off before the indicator moves, so that the move does not sort the rows.
        list->setSortingEnabled(false);
        list->header()->setSortIndicator(-1, Qt::AscendingOrder);
        break;
    case HandedBack:
        // Here the indicator comes first: setSortingEnabled(true) sorts at once by the column it
        // names, and sorting by column 100, which the list does not have, leaves the rows as they
        // are.
        list->header()->setSortIndicator(unsortedColumn, Qt::AscendingOrder);
        list->setSortingEnabled(true);
        break;
    }
}

QString ReportSheet::header(const QTreeWidget* list, int column)
{
    return list->headerItem()->text(column);
}

int ReportSheet::width(const QTreeWidget* list, int column)
{
    return list->isColumnHidden(column) ? 0 : list->header()->sectionSize(column);
}

Qt::Alignment ReportSheet::alignment(const QTreeWidget* list, int column)
{
    // An invalid variant is what setColumnLook() leaves for an automatic column.
    const QVariant a = list->headerItem()->data(column, alignmentRole);
    return a.isValid() ? Qt::Alignment(a.toInt()) : Qt::Alignment();
}

QList<int> ReportSheet::namedColumns(const QTreeWidget* list)
{
    // Headers in columns 0, 1 and 3 give 0, 1, 3: the entries are list columns, so after a gap
    // they differ from their position in the result.
    QList<int> named;
    for (int i = 0; i < columnCount; ++i) {
        if (!header(list, i).isEmpty())
            named << i;
    }
    return named;
}
