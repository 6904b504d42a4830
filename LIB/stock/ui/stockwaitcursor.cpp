/*
 * Pairs one override cursor with at most one restore through m_on, so repeated set() or restore()
 * calls do not stack up.
 */
#include "stockwaitcursor.h"

#include <QApplication>
#include <QCursor>

StockWaitCursor::StockWaitCursor()
{
    set();
}

StockWaitCursor::~StockWaitCursor()
{
    restore();
}

void StockWaitCursor::set()
{
    // Without a QApplication there is no cursor to override.
    if (!m_on && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_on = true;
    }
}

void StockWaitCursor::restore()
{
    if (m_on) {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        m_on = false;
    }
}

void StockWaitCursor::taken()
{
    m_on = false;
}
