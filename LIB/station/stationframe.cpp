/*
 * Shared set-up for station windows: lists, splitter panes, window position, clock and the
 * dispensing page. Layout is restored from Setting and written back by matching read and write
 * methods, which must agree on their keys. Geometry and pane sizes are stored under the frame's
 * group, whereas column widths use the keys given in the column list.
 */
#include "stationframe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLCDNumber>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "clock.h"
#include "dispense.h"
#include "ovlistitem.h"
#include "setting.h"

StationFrame::StationFrame(QWidget* window, const QString& group)
    : m_window(window)
    , m_group(group)
{
}

QString StationFrame::key(const QString& name) const
{
    // A group "main" and the name "left" give "main/left", so frames with different groups keep
    // separate geometry.
    return m_group + QLatin1Char('/') + name;
}

void StationFrame::setUpList(QTreeWidget* list, const QList<Column>& columns, const char* context, int sortColumn)
{
    QPalette listPalette = list->palette();
    listPalette.setColor(QPalette::Base, QColor(Qt::lightGray));
    list->setPalette(listPalette);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    list->setRootIsDecorated(false);
    // With stretching on, the last column would fill the spare room and writeColumnWidths() would
    // save that width instead of the chosen one.
    list->header()->setStretchLastSection(false);
    list->setColumnCount(columns.size());
    QStringList titles;
    for (const Column& c : columns)
        titles << (*c.title ? QCoreApplication::translate(context, c.title) : QString());
    list->setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        // The first character of the key is tested, so a column without one needs an empty string,
        // not a null pointer. Such a column takes its fixed width, is hidden and is never saved.
        list->setColumnWidth(i, *c.key ? Setting::number(QLatin1String(c.key), c.width) : c.width);
        if (!*c.key)
            list->setColumnHidden(i, true);
    }
    // A negative sortColumn leaves sorting off, and the rows stay in the order they were inserted.
    if (sortColumn >= 0) {
        list->setSortingEnabled(true);
        list->sortByColumn(sortColumn, Qt::AscendingOrder);
    }
    OvListItem::prepareView(list);
}

void StationFrame::writeColumnWidths(const QTreeWidget* list, const QList<Column>& columns)
{
    // Widths are matched to keys by index, so pass the same column list that set up the tree.
    for (int i = 0; i < columns.size(); ++i)
        if (*columns.at(i).key)
            Setting::write(QLatin1String(columns.at(i).key), list->columnWidth(i));
}

void StationFrame::readSplitter(QSplitter* splitter) const
{
    // Saved pane sizes, up to the first that is not a size.
    QList<int> sizes;
    // A missing entry reads as 0 and ends the loop: split0=200 and split1=300 without a split2
    // give two sizes. With no size at all the splitter keeps its own layout.
    for (int pane = 0;; ++pane) {
        const int size = Setting::number(key(QStringLiteral("split%1").arg(pane)), 0);
        if (size < 1)
            break;
        sizes << size;
    }
    if (!sizes.isEmpty())
        splitter->setSizes(sizes);
}

void StationFrame::writeSplitter(const QSplitter* splitter) const
{
    const QList<int> sizes = splitter->sizes();
    for (int pane = 0; pane < sizes.size(); ++pane)
        Setting::write(key(QStringLiteral("split%1").arg(pane)), sizes.at(pane));
}

void StationFrame::readGeometry() const
{
    m_window->move(Setting::number(key(QStringLiteral("left")), 2), Setting::number(key(QStringLiteral("top")), 26));
    m_window->resize(Setting::number(key(QStringLiteral("width")), 796), Setting::number(key(QStringLiteral("height")), 574));
}

void StationFrame::writeGeometry() const
{
    // x() and y() pair with move(), width() and height() with resize(). Mixing in frameGeometry()
    // sizes would make the window grow by its frame at each restore.
    Setting::write(key(QStringLiteral("left")), m_window->x());
    Setting::write(key(QStringLiteral("top")), m_window->y());
    Setting::write(key(QStringLiteral("width")), m_window->width());
    Setting::write(key(QStringLiteral("height")), m_window->height());
}

QTimer* StationFrame::startTick(QObject* parent)
{
    auto* timer = new QTimer(parent);
    // The timer fires once, after a second; the caller connects timeout and restarts it for each
    // further tick. The parent owns it.
    timer->setSingleShot(true);
    timer->start(1000);
    return timer;
}

void StationFrame::showClock(QLCDNumber* time, QLCDNumber* date)
{
    // Time and date come from one reading, so they cannot disagree around midnight.
    const QDateTime now = Clock::now();
    time->display(now.toString(QStringLiteral("hh:mm")));
    date->display(now.date().toString(QStringLiteral("yyyy-MM-dd")));
}

Dispense* StationFrame::addDispensePage(QTabWidget* stack, const QString& caption)
{
    // removeTab() only takes the page out of the stack and does not delete it, hence the explicit
    // delete. Whatever stands at tab 0 is destroyed, so a second call could remove a real page.
    if (QWidget* placeholder = stack->widget(0)) {
        stack->removeTab(0);
        delete placeholder;
    }
    auto* page = new Dispense(stack);
    stack->addTab(page, caption);
    return page;
}
