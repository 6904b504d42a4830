/*
 * Settles shortcut events that Qt reports as ambiguous in favour of the current page.
 * eventFilter() asks target() for the page's single match and hands it to activate(); without one,
 * the event goes on to its widget as usual.
 */
#include "pageshortcuts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTabWidget>

PageShortcuts::PageShortcuts(QTabWidget* stack, QWidget* window)
    : QObject(stack)
    , m_stack(stack)
{
    // Takes in nested children too, but only those that exist now: widgets created later are not
    // watched.
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets)
        w->installEventFilter(this);
}

QWidget* PageShortcuts::target(QWidget* page, const QKeySequence& key)
{
    if (!page || key.isEmpty())
        return nullptr;
    QWidget* found = nullptr;
    const QList<QWidget*> widgets = page->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Hidden or disabled widgets are passed over, so they cannot count as a second match.
        if (!w->isVisible() || !w->isEnabled())
            continue;
        bool answers = false;
        if (auto* label = qobject_cast<QLabel*>(w))
            answers = label->buddy() && QKeySequence::mnemonic(label->text()) == key;
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            answers = button->shortcut() == key;
        if (!answers)
            continue;
        if (found)
            return nullptr; // shared within the page itself: the toolkit's turns stay
        found = w;
    }
    return found;
}

void PageShortcuts::activate(QWidget* target)
{
    QWidget* w = target;
    if (auto* label = qobject_cast<QLabel*>(target))
        w = label->buddy();
    // A label whose buddy is gone has nothing to focus or click.
    if (!w)
        return;
    if (w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::ShortcutFocusReason);
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->animateClick();
}

bool PageShortcuts::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return false;
    auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (!shortcut->isAmbiguous())
        return false;
    QWidget* page = m_stack->currentWidget();
    QWidget* own = target(page, shortcut->key());
    if (!own)
        return false;
    activate(own); // also when the turn is its own: clicked as if the key were its alone
    return true;
}
