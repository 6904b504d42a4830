// What a user sees of a station's window on its screen: which tabs of a tab row are cut or
// scrolled away, which columns of a list lie beyond its visible part, whether the window lies
// within the screen's free area, and how many rows of a list show.
#ifndef SCREENCHECKS_H
#define SCREENCHECKS_H

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace ScreenChecks {

// The captions of the tabs that do not show whole: the tab row is narrower than the tabs at
// their full size (so they are shortened, or the row scrolls), or a tab lies beyond it.
inline QStringList cutTabs(const QTabWidget* stack)
{
    const QTabBar* bar = stack->tabBar();
    QStringList cut;
    const bool squeezed = bar->width() < bar->sizeHint().width();
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        if (squeezed || r.right() >= bar->width() || r.left() < 0)
            cut << bar->tabText(i);
    }
    return cut;
}

// The headers of the shown columns that lie wholly or partly beyond the list's visible part.
inline QStringList cutColumns(const QTreeWidget* list)
{
    const QHeaderView* head = list->header();
    QStringList cut;
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->isColumnHidden(c) || head->sectionSize(c) == 0)
            continue;
        const int left = head->sectionViewportPosition(c);
        if (left < 0 || left + head->sectionSize(c) > list->viewport()->width())
            cut << list->headerItem()->text(c);
    }
    return cut;
}

// True when the window with its frame lies within the free area of its screen.
inline bool withinScreen(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen && screen->availableGeometry().contains(window->frameGeometry());
}

// How many rows of the list's height fit its visible part (the first row's height).
inline int rowsShown(const QTreeWidget* list)
{
    const int row = list->topLevelItemCount() > 0 ? list->visualItemRect(list->topLevelItem(0)).height()
                                                  : list->fontMetrics().height() + 6;
    return row > 0 ? list->viewport()->height() / row : 0;
}

} // namespace ScreenChecks

#endif
