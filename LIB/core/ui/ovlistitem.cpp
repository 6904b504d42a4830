/*
 * Rows for a QTreeWidget that take their colours from a state number, sort numbers by value and
 * can be added in bulk already in order. data() turns the state into brushes, which the delegate
 * installed by prepareView() paints. The view sorts through operator<, which calls compare(); this
 * reads columns through sortKey(), a cache that setData() clears when a text changes and
 * setSortValue() can fill in advance. addRows() sorts on the same keys outside the view, and
 * sortingOnAsSorted() then turns sorting back on without a second sort.
 */
#include "ovlistitem.h"
#include "ovlistdelegate.h"

#include <QHeaderView>
#include <QLocale>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

OvListItem::OvListItem(QTreeWidget* view)
    : QTreeWidgetItem(view)
{
    prepareView(view);
}

OvListItem::OvListItem(QTreeWidget* view, QTreeWidgetItem* after)
    : QTreeWidgetItem(view, after), multiLines(true)
{
    prepareView(view);
}

OvListItem::OvListItem()
    : QTreeWidgetItem()
{
}

OvListItem::~OvListItem() = default;

void OvListItem::prepareView(QTreeWidget* view)
{
    if (!view)
        return;
    QAbstractItemDelegate* current = view->itemDelegate();
    // Only a delegate that is exactly QStyledItemDelegate is replaced. A subclass has its own
    // meta-object and stays, which also makes repeated calls harmless once OvListDelegate is in
    // place.
    if (current && current->metaObject() == &QStyledItemDelegate::staticMetaObject) {
        view->setItemDelegate(new OvListDelegate(view));
        // Deleted only after the view has its new delegate, so the view is not left pointing at a
        // destroyed one.
        delete current;
    } else if (!current) {
        view->setItemDelegate(new OvListDelegate(view));
    }
    // Rows grow with multi-line texts.
    if (view->uniformRowHeights())
        view->setUniformRowHeights(false);
}

void OvListItem::setAltVisual(int state)
{
    if (state == altVisual)
        return;
    altVisual = state;
    emitDataChanged(); // repaints the row
}

void OvListItem::setMultiLinesEnabled(bool on)
{
    if (on == multiLines)
        return;
    multiLines = on;
    emitDataChanged();
}

QColor OvListItem::backgroundFor(int state, const QColor& light)
{
    // Higher bits are stored but do not affect the colour: state 18 is 16 + 2 and shows as 2, red.
    switch (state & 15) {
    case 0:
        return light;
    case 1:
        return QColor(230, 230, 230);
    case 2:
        return QColor(Qt::red);
    default:
        return QColor(Qt::darkGreen);
    }
}

QColor OvListItem::textFor(int state)
{
    switch (state & 15) {
    case 0:
    case 1:
        return QColor();
    case 2:
        return QColor(Qt::yellow);
    default:
        return QColor(Qt::white);
    }
}

QColor OvListItem::selectionColour()
{
    return QColor(51, 153, 255);
}

QVariant OvListItem::data(int column, int role) const
{
    // The background comes from the state alone, so a brush stored under this role with setData()
    // does not show. A row outside a view has no palette to ask and uses white.
    if (role == Qt::BackgroundRole) {
        const QTreeWidget* view = treeWidget();
        const QColor light = view ? view->palette().color(QPalette::Light) : QColor(Qt::white);
        return QBrush(backgroundFor(altVisual, light));
    }
    if (role == Qt::ForegroundRole) {
        const QColor text = textFor(altVisual);
        if (text.isValid())
            return QBrush(text);
        return QTreeWidgetItem::data(column, role);
    }
    if (role == MultiLineRole)
        return multiLines;
    return QTreeWidgetItem::data(column, role);
}

void OvListItem::setData(int column, int role, const QVariant& value)
{
    // QTreeWidgetItem keeps one text for both roles. The key is dropped before the base class
    // stores the text, because that can make a sorting view reorder its rows at once, and the old
    // number must not be used then.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && size_t(column) < sortKeys.size())
        sortKeys[size_t(column)].known = false;
    QTreeWidgetItem::setData(column, role, value);
}

// Returns the cached key of a column and reads the text only if the key is not known. The column
// must not be negative. The reference lasts until sortKeys grows for a higher column.
const OvListItem::SortKey& OvListItem::sortKey(int column) const
{
    if (size_t(column) >= sortKeys.size())
        sortKeys.resize(size_t(column) + 1);
    SortKey& key = sortKeys[size_t(column)];
    if (!key.known) {
        const QString t = text(column);
        bool ok = false;
        // Read in the default locale, so "1,200" is 1200 where the comma groups digits. An empty
        // text leaves ok false and counts as text, not as zero.
        key.value = t.isEmpty() ? 0 : QLocale().toDouble(t, &ok);
        key.numeric = ok;
        key.known = true;
    }
    return key;
}

int OvListItem::compare(const QTreeWidgetItem* other, int column, bool ascending) const
{
    bool mine = false;
    bool theirs = false;
    double x = 0;
    double y = 0;
    if (column >= 0) {
        const SortKey& a = sortKey(column);
        mine = a.numeric;
        x = a.value;
    }
    if (const auto* row = dynamic_cast<const OvListItem*>(other); row && column >= 0) {
        const SortKey& b = row->sortKey(column);
        theirs = b.numeric;
        y = b.value;
    } else {
        const QString b = other->text(column);
        y = b.isEmpty() ? 0 : QLocale().toDouble(b, &theirs);
    }
    // Numbers compare by value: 9 against 10 gives -1, although "10" comes before "9" as text.
    if (mine && theirs) {
        const double d = x - y;
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    // The sign turns with the direction because a descending view puts the greater row first. With
    // "12" and "abc", ascending gives -1 and descending gives 1, and "12" is on top both times.
    if (mine)
        return ascending ? -1 : 1;
    if (theirs)
        return ascending ? 1 : -1;
    const int byText = QString::localeAwareCompare(text(column), other->text(column));
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

bool OvListItem::operator<(const QTreeWidgetItem& other) const
{
    const QTreeWidget* view = treeWidget();
    const int column = view ? view->sortColumn() : 0;
    const bool ascending = !view || view->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    return compare(&other, column, ascending) < 0;
}

// Call it after the text is set, since setData() discards the key. It does not sort the view
// again.
void OvListItem::setSortValue(int column, double value)
{
    if (column < 0)
        return;
    if (size_t(column) >= sortKeys.size())
        sortKeys.resize(size_t(column) + 1);
    SortKey& key = sortKeys[size_t(column)];
    key.value = value;
    key.numeric = true;
    key.known = true;
}

void OvListItem::addRows(QTreeWidget* view, const QList<QTreeWidgetItem*>& rows, bool sort)
{
    prepareView(view);
    const bool sorting = view->isSortingEnabled();
    if (!sorting && !sort) {
        view->addTopLevelItems(rows);
        return;
    }
    if (sorting && view->topLevelItemCount() > 0) {
        // Rows among rows already shown: as the view itself places them.
        view->addTopLevelItems(rows);
        view->sortItems(view->sortColumn(), view->header()->sortIndicatorOrder());
        return;
    }
    // The view's rows with the new ones, in the order the view gives them (a stable sort of
    // every top-level row, QTreeWidgetItem::operator<).
    const int column = view->sortColumn();
    const bool ascending = view->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    // A view that sorts puts each new row before the rows equal to it (so the new rows come in
    // reverse among equals); one that does not adds them after its own.
    QList<QTreeWidgetItem*> all;
    all.reserve(view->topLevelItemCount() + rows.size());
    if (sorting)
        std::reverse_copy(rows.cbegin(), rows.cend(), std::back_inserter(all));
    QList<QTreeWidgetItem*> present;
    while (view->topLevelItemCount() > 0) // taken from the end: nothing moves in the view
        present.prepend(view->takeTopLevelItem(view->topLevelItemCount() - 1));
    all += present; // (none when the view sorts)
    if (!sorting)
        all += rows;
    // Sorting outside the view needs a real column and OvListItem rows throughout. Otherwise the
    // view sorts the rows itself further down, and the static_casts below are not reached.
    bool ours = column >= 0 && column < view->columnCount();
    for (const QTreeWidgetItem* row : std::as_const(all))
        ours = ours && dynamic_cast<const OvListItem*>(row);
    if (ours) {
        // Every key read once; where all are numbers the sort runs on the values alone (the
        // comparison below gives the same order for numbers).
        struct Keyed {
            double value;
            QTreeWidgetItem* row;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(size_t(all.size()));
        bool numbers = true;
        for (QTreeWidgetItem* row : std::as_const(all)) {
            const SortKey& key = static_cast<const OvListItem*>(row)->sortKey(column);
            // One text that is not a number is enough to send the whole list to the slower
            // comparison by compare().
            numbers = numbers && key.numeric;
            keyed.push_back(Keyed{key.value, row});
        }
        if (numbers) {
            // As the view compares: ascending "a < b", descending "b < a", stable.
            if (ascending)
                std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.value < b.value; });
            else
                std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return b.value < a.value; });
            for (size_t i = 0; i < keyed.size(); ++i)
                all[qsizetype(i)] = keyed[i].row;
        } else {
            std::stable_sort(all.begin(), all.end(), [column, ascending](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                // Descending swaps the two rows instead of negating the result, so equal rows
                // still compare as not less and keep their order.
                const auto* x = static_cast<const OvListItem*>(ascending ? a : b);
                const auto* y = static_cast<const OvListItem*>(ascending ? b : a);
                return x->compare(y, column, ascending) < 0;
            });
        }
    }
    // Off while the rows go in, so that the view takes them as one block in the order given.
    if (sorting)
        view->setSortingEnabled(false);
    view->addTopLevelItems(all);
    if (sorting && ours) {
        sortingOnAsSorted(view);
    } else if (sorting) {
        view->setSortingEnabled(true); // sorts
    } else if (!ours) {
        view->sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void OvListItem::sortingOnAsSorted(QTreeWidget* view)
{
    // Turned on with no sort column (nothing to sort), then the column set back without the
    // signal that would sort.
    QHeaderView* head = view->header();
    const int column = head->sortIndicatorSection();
    const Qt::SortOrder order = head->sortIndicatorOrder();
    // Holds back the header's signals until the function returns, so setting the column back does
    // not start a sort. The rows must already be in order, as nothing here checks them.
    const QSignalBlocker quiet(head);
    head->setSortIndicator(-1, order);
    view->setSortingEnabled(true);
    head->setSortIndicator(column, order);
}
