#include "stationframe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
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
    list->header()->setStretchLastSection(false);
    list->setColumnCount(columns.size());
    QStringList titles;
    for (const Column& c : columns)
        titles << (*c.title ? QCoreApplication::translate(context, c.title) : QString());
    list->setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i) {
        const Column& c = columns.at(i);
        list->setColumnWidth(i, *c.key ? Setting::number(QLatin1String(c.key), c.width) : c.width);
        if (!*c.key)
            list->setColumnHidden(i, true);
    }
    if (sortColumn >= 0) {
        list->setSortingEnabled(true);
        list->sortByColumn(sortColumn, Qt::AscendingOrder);
    }
    OvListItem::prepareView(list);
}

void StationFrame::writeColumnWidths(const QTreeWidget* list, const QList<Column>& columns)
{
    for (int i = 0; i < columns.size(); ++i)
        if (*columns.at(i).key)
            Setting::write(QLatin1String(columns.at(i).key), list->columnWidth(i));
}

void StationFrame::readSplitter(QSplitter* splitter) const
{
    // Saved pane sizes, up to the first that is not a size.
    QList<int> sizes;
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

namespace {
// The rows the list shows at least in a window sized at its first start.
constexpr int firstRows = 6;

// Fits the window when it is first shown: by then every child has its geometry, so what the
// tab row and the list lack can be measured rather than guessed.
class FirstShowFit : public QObject
{
public:
    FirstShowFit(QWidget* window, QTabWidget* stack, QTreeWidget* list, QSplitter* splitter)
        : QObject(window)
        , m_window(window)
        , m_stack(stack)
        , m_list(list)
        , m_splitter(splitter)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            fit();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // What the window lacks in width and height for the whole tab row, every column of the
    // list (and its scroll bar) and a few of its rows.
    QSize lacking() const
    {
        int wider = 0;
        if (m_stack) {
            const QTabBar* bar = m_stack->tabBar();
            wider = qMax(wider, bar->sizeHint().width() - bar->width());
        }
        // The station's list and the lists of the page shown first (the dispense page's invoice).
        QList<QTreeWidget*> lists;
        if (m_list)
            lists << m_list;
        if (m_stack && m_stack->currentWidget())
            lists << m_stack->currentWidget()->findChildren<QTreeWidget*>();
        for (const QTreeWidget* list : lists) {
            if (!list->isVisible())
                continue;
            const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
            wider = qMax(wider, list->header()->length() + scrollBar - list->viewport()->width());
        }
        int taller = 0;
        if (m_list) {
            const int row = qMax(m_list->fontMetrics().height() + 6, m_list->sizeHintForRow(0));
            taller = qMax(taller, firstRows * row - m_list->viewport()->height());
        }
        return QSize(qMax(wider, 0), qMax(taller, 0));
    }

    void fit()
    {
        // The list's part of the splitter shares a new height with the frame above it, so the
        // window grows in a few steps, each by what is still lacking, within the screen.
        for (int step = 0; step < 4; ++step) {
            const QSize lack = lacking();
            if (lack.width() == 0 && lack.height() == 0)
                return;
            const QSize room = StationFrame::roomOnScreen(m_window);
            const int width = qMin(m_window->width() + lack.width(), qMax(room.width(), m_window->width()));
            const int height = qMin(m_window->height() + lack.height(), qMax(room.height(), m_window->height()));
            if (width == m_window->width() && height == m_window->height())
                return;
            QList<int> sizes = m_splitter ? m_splitter->sizes() : QList<int>();
            if (sizes.size() >= 2)
                sizes[0] += height - m_window->height(); // the new height to the list's part
            m_window->resize(width, height);
            if (sizes.size() >= 2)
                m_splitter->setSizes(sizes);
            if (QLayout* layout = m_window->layout())
                layout->activate();
        }
    }

    QWidget* m_window;
    QTabWidget* m_stack;
    QTreeWidget* m_list;
    QSplitter* m_splitter;
};
} // namespace

void StationFrame::fitFirstShow(QTabWidget* stack, QTreeWidget* list, QSplitter* splitter) const
{
    if (Setting::value(key(QStringLiteral("width"))).isValid()
        || Setting::value(key(QStringLiteral("height"))).isValid())
        return;
    new FirstShowFit(m_window, stack, list, splitter);
}

QSize StationFrame::roomOnScreen(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect free = screen->availableGeometry();
    // The window manager's frame, where there is one, goes beside and above the window.
    const QRect frame = window->frameGeometry();
    const int sides = frame.width() - window->width();
    const int ends = frame.height() - window->height();
    return QSize(qMax(0, free.right() + 1 - frame.left() - sides), qMax(0, free.bottom() + 1 - frame.top() - ends));
}

void StationFrame::writeGeometry() const
{
    Setting::write(key(QStringLiteral("left")), m_window->x());
    Setting::write(key(QStringLiteral("top")), m_window->y());
    Setting::write(key(QStringLiteral("width")), m_window->width());
    Setting::write(key(QStringLiteral("height")), m_window->height());
}

QTimer* StationFrame::startTick(QObject* parent)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->start(1000);
    return timer;
}

void StationFrame::showClock(QLCDNumber* time, QLCDNumber* date)
{
    const QDateTime now = Clock::now();
    time->display(now.toString(QStringLiteral("hh:mm")));
    date->display(now.date().toString(QStringLiteral("yyyy-MM-dd")));
}

Dispense* StationFrame::addDispensePage(QTabWidget* stack, const QString& caption)
{
    if (QWidget* placeholder = stack->widget(0)) {
        stack->removeTab(0);
        delete placeholder;
    }
    auto* page = new Dispense(stack);
    stack->addTab(page, caption);
    return page;
}
