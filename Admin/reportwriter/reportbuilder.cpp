#include "reportbuilder.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "database.h"
#include "utility.h"

ReportBuilder::ReportBuilder(Utility* utility)
    : m_utils(utility)
    , m_run(utility)
{
}

const QStringList& ReportBuilder::performanceCategories()
{
    static const QStringList names{QStringLiteral("Goods"),     QStringLiteral("Hospital"),   QStringLiteral("Consult"),
                                   QStringLiteral("Diagnosis"), QStringLiteral("Injection"),  QStringLiteral("Lab"),
                                   QStringLiteral("Medication"), QStringLiteral("Proc"),      QStringLiteral("Vaccination")};
    return names;
}

const QStringList& ReportBuilder::stockCategories()
{
    static const QStringList names{QStringLiteral("Goods"),      QStringLiteral("Hospital"),  QStringLiteral("Lab"),
                                   QStringLiteral("Medication"), QStringLiteral("Injection"), QStringLiteral("Vaccination")};
    return names;
}

QString ReportBuilder::tr(const char* text)
{
    return QCoreApplication::translate("Admin", text);
}

bool ReportBuilder::select(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (m_run.select(query, sql, values) == ReportRun::Shown) {
        m_stopped = true;
        return false;
    }
    return true; // a failure without an error reads as no rows
}

QString ReportBuilder::joined(const QStringList& parts) const
{
    if (Db::isMySql(m_run.driver()))
        return QStringLiteral("CONCAT(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    return parts.join(QStringLiteral("||"));
}

QString ReportBuilder::nameRest() const
{
    return joined({QStringLiteral("'  '"), QStringLiteral("Owner.Title"), QStringLiteral("' '"), QStringLiteral("Owner.Initials")});
}

QString ReportBuilder::titleFirst(const char* gap) const
{
    return joined({QStringLiteral("Owner.Title"), QLatin1Char('\'') + QLatin1String(gap) + QLatin1Char('\''), QStringLiteral("Owner.Initials"),
                   QStringLiteral("' '")});
}

QString ReportBuilder::nameCell(const QVariant& surname, const QVariant& rest) const
{
    return m_utils->rot13(Utility::storedText(surname)) + Utility::storedText(rest);
}

QString ReportBuilder::titleFirstCell(const QVariant& first, const QVariant& surname) const
{
    return Utility::storedText(first) + m_utils->rot13(Utility::storedText(surname));
}

void ReportBuilder::progress(const QString& text)
{
    m_run.showStatus(text);
    QCoreApplication::processEvents();
}
