// New clients by month, new clients of a period, all clients, and what the clients spent.
#include "reportbuilder.h"

#include <QLocale>
#include <QSqlQuery>

#include "daterange.h"
#include "ledgerrules.h"
#include "reportxml.h"
#include "utility.h"

namespace {
// The invoices and returns of the ledger.
// What a client spent: the sales (invoices and returns).
const QString spent = LedgerRules::sale(QStringLiteral("Journal"));

DateRange::Bounds yearOf(const QDate& date)
{
    return DateRange::days(QDate(date.year(), 1, 1), QDate(date.year(), 12, 31));
}
} // namespace

bool ReportBuilder::newOwners(ReportSheet& sheet, const QDate& date)
{
    m_run.busy();
    const QDate first = firstPeriod(date, false);
    sheet.resetRowsOnly();
    sheet.setColumn(0, tr("Description"), 270);
    for (int i = 0; i < 6; ++i) {
        const QDate month = first.addMonths(i);
        sheet.setColumn(1 + i, QString::asprintf("%04d-%02d", month.year(), month.month()), 70);
    }
    sheet.addRow();
    sheet.setCell(0, tr("New Clients"));
    QSqlQuery query;
    for (int i = 0; i < 6; ++i) {
        if (!select(query, QStringLiteral("SELECT COUNT(Created) FROM Owner WHERE ") + DateRange::condition(QStringLiteral("Created")),
                    DateRange::month(first.addMonths(i)).values()))
            return false;
        if (query.next())
            sheet.setCell(1 + i, Utility::storedText(query.value(0)));
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::newOwnersDetailed(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    QSqlQuery query;
    const QString sql = QStringLiteral("SELECT ")
        + titleFirst("  ")
        + QStringLiteral(",Surname,AccountNumber,Created FROM Owner WHERE ") + DateRange::condition(QStringLiteral("Created"))
        + QStringLiteral(" ORDER BY AccountNumber");
    if (!select(query, sql, DateRange::days(start, end).values()))
        return false;
    sheet.reset();
    sheet.setColumn(0, tr("Client"), 500);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Initial Visit"), 100);
    while (query.next()) {
        sheet.addRow();
        sheet.setCell(0, titleFirstCell(query.value(0), query.value(1)));
        sheet.setCell(1, Utility::storedText(query.value(2)));
        sheet.setCell(2, ReportXml::dateValue(query.value(3)));
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::allOwners(ReportSheet& sheet)
{
    m_run.busy();
    // The latest ledger entry of every account in one grouped pass (in place of one statement
    // per client).
    const QString sql = QStringLiteral("SELECT ")
        + titleFirst(" ")
        + QStringLiteral(",Owner.Surname,Owner.AccountNumber,Owner.IDno,Owner.TelHome,Owner.TelWork,Owner.Cell,"
                         "Owner.PhysAddr,Owner.PostalAddr,Owner.Email,Visits.LastVisit "
                         "FROM Owner LEFT JOIN (SELECT AccountNumber,MAX(MyDate) AS LastVisit FROM Journal "
                         "GROUP BY AccountNumber) Visits ON Visits.AccountNumber=Owner.AccountNumber "
                         "WHERE Owner.AccountNumber>0 ORDER BY Owner.AccountNumber");
    QSqlQuery query;
    if (!select(query, sql))
        return false;
    sheet.reset();
    sheet.setColumn(0, tr("Client"), 150);
    sheet.setColumn(1, tr("Acc. #"), 50);
    sheet.setColumn(2, tr("Identity No."), 110);
    sheet.setColumn(3, tr("Home Tel."), 100);
    sheet.setColumn(4, tr("Work Tel."), 100);
    sheet.setColumn(5, tr("Cellular."), 100);
    sheet.setColumn(6, tr("Physical Address"), 180);
    sheet.setColumn(7, tr("Postal Address"), 180);
    sheet.setColumn(8, tr("Email Address"), 220);
    sheet.setColumn(9, tr("Last Visit"), 220);
    const QString unknown = tr("Unknown");
    while (query.next()) {
        sheet.addRow();
        sheet.setCell(0, titleFirstCell(query.value(0), query.value(1)));
        for (int i = 1; i <= 8; ++i)
            sheet.setCell(i, Utility::storedText(query.value(i + 1)));
        const QVariant last = query.value(10);
        sheet.setCell(9, last.isNull() ? unknown : ReportXml::dateValue(last));
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::ownerExpenditure(ReportSheet& sheet, const QDate& date)
{
    return expenditure(sheet, date, false);
}

bool ReportBuilder::fullOwnerExpenditure(ReportSheet& sheet, const QDate& date)
{
    return expenditure(sheet, date, true);
}

bool ReportBuilder::expenditure(ReportSheet& sheet, const QDate& date, bool full)
{
    progress(full ? tr("Processing Full Owner Expenditure, this will take a while, please wait..")
                  : tr("Processing Owner Expenditure, this could take a while, please wait.."));
    m_run.busy();
    // The month's expenditure of each client, largest first; the full report takes every date
    // and gives the month and year figures from the same grouped pass (in place of two
    // statements per client).
    const QString inPeriod = DateRange::condition(QStringLiteral("Journal.MyDate"));
    const QString amount = QStringLiteral("Journal.Amount-Journal.Rounding");
    const QString figures = full ? QStringLiteral(",SUM(%1) AS Total,SUM(CASE WHEN %2 THEN %1 ELSE 0 END) AS MonthTotal,"
                                                  "SUM(CASE WHEN %2 THEN %1 ELSE 0 END) AS YearTotal")
                                       .arg(amount, inPeriod)
                                 : QStringLiteral(",SUM(%1) AS Total").arg(amount);
    const QString sql = QStringLiteral("SELECT Owner.Surname,") + nameRest()
        + QStringLiteral(
              ",Owner.AccountNumber,Spent.Total%1 FROM Owner JOIN (SELECT Journal.AccountNumber AS AccountNumber%2 "
              "FROM Journal WHERE %3%4 GROUP BY Journal.AccountNumber) Spent ON Spent.AccountNumber=Owner.AccountNumber "
              "ORDER BY ROUND(Spent.Total,2) DESC,Owner.AccountNumber")
              .arg(full ? QStringLiteral(",Spent.MonthTotal,Spent.YearTotal") : QString(), figures, spent,
                   full ? QString() : QStringLiteral(" AND ") + inPeriod);
    QSqlQuery query;
    if (!select(query, sql, full ? DateRange::month(date).values() + yearOf(date).values() : DateRange::month(date).values()))
        return false;
    sheet.reset();
    sheet.setSorting(ReportSheet::SortingOff);
    sheet.setColumn(0, tr("Client"), 200);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Expenditure for %1").arg(QLocale().toString(date, QStringLiteral("MMM yyyy"))), 170, Qt::AlignRight);
    if (full) {
        sheet.setColumn(3, tr("Expenditure for %1").arg(QLocale().toString(date, QStringLiteral("yyyy"))), 170, Qt::AlignRight);
        sheet.setColumn(4, tr("Total Expenditure to date."), 170, Qt::AlignRight);
    }
    while (query.next()) {
        const double total = ReportXml::cents(query.value(3));
        if (!full && !(total > 0.01))
            continue; // 0.01 and less, returns that outweigh the invoices included
        sheet.addRow();
        sheet.setCell(0, nameCell(query.value(0), query.value(1)));
        sheet.setCell(1, Utility::storedText(query.value(2)));
        if (full) {
            sheet.setCell(2, ReportXml::money(ReportXml::cents(query.value(4))));
            sheet.setCell(3, ReportXml::money(ReportXml::cents(query.value(5))));
            sheet.setCell(4, ReportXml::money(total));
        } else {
            sheet.setCell(2, ReportXml::money(total));
        }
    }
    m_run.clearStatus();
    m_run.idle();
    sheet.setSorting(ReportSheet::HandedBack);
    return true;
}
