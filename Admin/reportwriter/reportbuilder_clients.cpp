// New clients by month, new clients of a period, all clients, and what the clients spent.
#include "reportbuilder.h"

#include <QLocale>

#include "reportxml.h"

// Covers six calendar months, the last being the month of the date. For 2024-03-15 firstPeriod()
// gives 2023-10-01 and the columns run from 2023-10 to 2024-03. As that date is the first of a
// month, addMonths() has no day to shorten.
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
    // The months read before a failure keep their cells.
    QStringList counts;
    // The result is kept and tested only after the cells are written, because a failed read can
    // still have filled part of the list.
    const bool read = m_queries.newClientsByMonth(first, &counts);
    // The position in the list picks the month: entry 0 goes to column 1. A null entry leaves its
    // cell unset but still holds its place, so later months do not shift to the left.
    for (int i = 0; i < counts.size(); ++i)
        if (!counts.at(i).isNull())
            sheet.setCell(1 + i, counts.at(i));
    if (!read)
        return false;
    m_run.idle();
    return true;
}

// The rows are read in full before the sheet is reset. On failure the sheet still shows what it
// held before.
bool ReportBuilder::newOwnersDetailed(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    QList<ReportWriterQueries::NewClient> rows;
    if (!m_queries.newClients(start, end, &rows))
        return false;
    sheet.reset();
    sheet.setColumn(0, tr("Client"), 500);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Initial Visit"), 100);
    for (const ReportWriterQueries::NewClient& row : rows) {
        sheet.addRow();
        sheet.setCell(0, titleFirstCell(row.first, row.surname));
        sheet.setCell(1, row.account);
        sheet.setCell(2, ReportXml::dateValue(row.created));
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::allOwners(ReportSheet& sheet)
{
    m_run.busy();
    QList<ReportWriterQueries::Client> rows;
    if (!m_queries.clients(&rows))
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
    for (const ReportWriterQueries::Client& row : rows) {
        sheet.addRow();
        sheet.setCell(0, titleFirstCell(row.first, row.surname));
        // The eight fields fill columns 1 to 8 by position, field 0 under the account heading and
        // field 7 under the email heading. The order in which the query fills them must therefore
        // match the headings above.
        for (int i = 1; i <= 8; ++i)
            sheet.setCell(i, row.fields[i - 1]);
        // A client whose last visit is null gets the translated word instead of an empty cell.
        sheet.setCell(9, row.lastVisit.isNull() ? unknown : ReportXml::dateValue(row.lastVisit));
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

// Both expenditure reports run through here. The short one has three columns, and the full one
// adds the year and the total to date. The query gets the same flag, since it decides which
// amounts a row has to carry.
bool ReportBuilder::expenditure(ReportSheet& sheet, const QDate& date, bool full)
{
    progress(full ? tr("Processing Full Owner Expenditure, this will take a while, please wait..")
                  : tr("Processing Owner Expenditure, this could take a while, please wait.."));
    m_run.busy();
    QList<ReportWriterQueries::Expenditure> rows;
    if (!m_queries.expenditure(date, full, &rows))
        return false;
    sheet.reset();
    // Sorting stays off while rows are added and filled, and is handed back after the last cell.
    // The failure return lies above this line, so it leaves the sorting mode untouched.
    sheet.setSorting(ReportSheet::SortingOff);
    sheet.setColumn(0, tr("Client"), 200);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Expenditure for %1").arg(QLocale().toString(date, QStringLiteral("MMM yyyy"))), 170, Qt::AlignRight);
    if (full) {
        sheet.setColumn(3, tr("Expenditure for %1").arg(QLocale().toString(date, QStringLiteral("yyyy"))), 170, Qt::AlignRight);
        sheet.setColumn(4, tr("Total Expenditure to date."), 170, Qt::AlignRight);
    }
    for (const ReportWriterQueries::Expenditure& row : rows) {
        sheet.addRow();
        sheet.setCell(0, nameCell(row.surname, row.rest));
        sheet.setCell(1, row.account);
        if (full) {
            sheet.setCell(2, ReportXml::money(row.month));
            sheet.setCell(3, ReportXml::money(row.year));
            sheet.setCell(4, ReportXml::money(row.total));
        } else {
            // In the short report the amount for the month arrives in total, not in month, and
            // goes under the month heading.
            sheet.setCell(2, ReportXml::money(row.total));
        }
    }
    m_run.clearStatus();
    m_run.idle();
    sheet.setSorting(ReportSheet::HandedBack);
    return true;
}
