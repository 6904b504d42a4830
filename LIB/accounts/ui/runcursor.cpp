/*
 * Holds at most one override cursor level per object, and does nothing where no QApplication runs,
 * as in a console program.
 */
#include "runcursor.h"

#include <QApplication>
#include <QCursor>

void RunCursor::on()
{
    if (m_on || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_on = true;
}

void RunCursor::off()
{
    if (!m_on)
        return;
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    m_on = false;
}
