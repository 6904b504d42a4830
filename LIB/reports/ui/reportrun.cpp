#include "reportrun.h"

#include <QApplication>
#include <QCursor>
#include <QSqlError>
#include <QStatusBar>

#include "database.h"
#include "datedialog.h"
#include "dbreconnect.h"
#include "dialogseam.h"
#include "docprint.h"
#include "utility.h"

namespace {
std::function<bool(const QString&)>& documentHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}
} // namespace

ReportRun::ReportRun(Utility* utility)
    : m_utils(utility)
    , m_driver(Db::currentDriver(Utility::store()))
{
}

ReportRun::~ReportRun()
{
    idle();
}

void ReportRun::busy()
{
    if (m_busy || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_busy = true;
}

void ReportRun::idle()
{
    if (!m_busy)
        return;
    QApplication::restoreOverrideCursor();
    m_busy = false;
}

ReportRun::Read ReportRun::select(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    query = QSqlQuery();
    query.setForwardOnly(true);
    if (Db::select(query, sql, values)) // once more after a lost connection
        return Ok;
    return failed(query);
}

ReportRun::Read ReportRun::failed(const QSqlQuery& query)
{
    if (m_utils->showDBError(query)) {
        m_busy = false; // the report took the wait cursor away
        return Shown;
    }
    return Silent;
}

void ReportRun::handOff(QString& xml, bool busyAgain)
{
    if (documentHook() && documentHook()(xml)) {
        if (!busyAgain)
            idle();
        return;
    }
    busy();
    m_utils->docPrint->parseXml(xml, false);
    idle();
    m_utils->docPrint->exec();
    if (busyAgain)
        busy();
}

void ReportRun::showStatus(const QString& text)
{
    if (m_utils->statusBar)
        m_utils->statusBar->showMessage(text);
}

void ReportRun::clearStatus()
{
    if (m_utils->statusBar)
        m_utils->statusBar->clearMessage();
}

QDate ReportRun::askDate(const QString& caption)
{
    DateDialog dialog(nullptr, nullptr);
    dialog.setWindowTitle(caption);
    DialogSeam::execDialog(&dialog);
    return dialog.selectedDate();
}

void ReportRun::setDocumentHook(std::function<bool(const QString&)> hook)
{
    documentHook() = std::move(hook);
}
