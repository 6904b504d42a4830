// The shown page's own accelerators before the window's: a station window puts its pages into a
// tab widget whose tab captions (and the window's own boxes around it) carry accelerators of
// their own, so a page can share a key with them ("&colour" on the patient page and the tab
// "&Client"). The toolkit then takes turns between the two widgets on each press, clicking
// neither. Installed on the tab widget, this object gives such a key to the widget of the shown
// page every time, as if the key were that widget's alone; on every other page the key keeps
// its window meaning. Keys that are not shared behave as before.
#ifndef PAGESHORTCUTS_H
#define PAGESHORTCUTS_H

#include <QObject>

class QKeySequence;
class QTabWidget;
class QWidget;

class PageShortcuts : public QObject
{
    Q_OBJECT

public:
    // Watches the tab bar of `stack` and every widget of `window` outside the stack's pages.
    // Owned by `stack`.
    PageShortcuts(QTabWidget* stack, QWidget* window);

    // The one shown widget of `page` that answers the key (a label by its buddy, a button);
    // null when none does or when two of the page's widgets do.
    static QWidget* target(QWidget* page, const QKeySequence& key);
    // What the key does for the widget when it is that widget's alone: a label focuses its
    // buddy (and clicks a buddy button), a button takes the focus and is clicked.
    static void activate(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* m_stack;
};

#endif
