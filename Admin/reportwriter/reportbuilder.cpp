/*
 * Holds what the report builders share: the run, the queries and the forming of name cells and
 * status texts.
 */
#include "reportbuilder.h"

#include <QCoreApplication>

#include "utility.h"

// The queries use m_run, so m_run must stay declared before m_queries in the class.
ReportBuilder::ReportBuilder(Utility* utility)
    : m_utils(utility)
    , m_run(utility)
    , m_queries(m_run, m_run.driver())
{
}

const QStringList& ReportBuilder::performanceCategories()
{
    return ReportWriterQueries::performanceCategories();
}

const QStringList& ReportBuilder::stockCategories()
{
    return ReportWriterQueries::stockCategories();
}

QString ReportBuilder::tr(const char* text)
{
    return QCoreApplication::translate("Admin", text);
}

QString ReportBuilder::nameCell(const QString& surname, const QString& rest) const
{
    // Only the surname passes rot13; the rest is appended as it is.
    return m_utils->rot13(surname) + rest;
}

QString ReportBuilder::titleFirstCell(const QString& first, const QString& surname) const
{
    return first + m_utils->rot13(surname);
}

void ReportBuilder::progress(const QString& text)
{
    m_run.showStatus(text);
    QCoreApplication::processEvents();
}
