// "Daily Activity" (each invoice of a period as a block of client, patient and lines) and
// "Pending Invoices".
#include "reportbuilder.h"

#include <QSettings>

#include "daterange.h"
#include "reportxml.h"
#include "stockxml.h"
#include "utility.h"

// The headings are in place before the query runs, so a failed query leaves an empty sheet with
// its columns set. Each invoice becomes one client row, one patient row and one row for each of
// its lines.
bool ReportBuilder::dailyActivity(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    sheet.reset();
    // A block makes sense only in the order its rows are added. Sorting would part the lines from
    // the client and patient above them.
    sheet.setSorting(ReportSheet::SortingOff);
    sheet.setColumn(0, tr("Date"), 100);
    sheet.setColumn(1, tr("Vet"), 50);
    sheet.setColumn(2, tr("Category"), 100);
    sheet.setColumn(3, tr("Quantity"), 80);
    sheet.setColumn(4, tr("UOM"), 80);
    sheet.setColumn(5, tr("Description"), 480);

    QList<ReportWriterQueries::ActivityInvoice> invoices;
    if (!m_queries.dailyActivity(start, end, &invoices))
        return false;
    const QString startText = DateRange::text(start);
    const QString unit = Utility::store()->value(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString();
    // The state alternates 1, 0, 1 by invoice and not by row, so all rows of one block share a
    // state and neighbouring blocks differ.
    int state = 1;
    for (const ReportWriterQueries::ActivityInvoice& invoice : invoices) {
        sheet.addRow(state);
        sheet.setCell(0, startText);
        sheet.setCell(2, tr("Client"));
        sheet.setCell(5, nameCell(invoice.surname, invoice.rest));

        sheet.addRow(state);
        sheet.setCell(2, tr("Patient"));
        // rot13 is its own inverse, so one call turns the name from either form to the other. Sex
        // and breed are used as read.
        sheet.setCell(5, m_utils->rot13(invoice.patient) + QStringLiteral(" : ") + StockXml::decimalText(invoice.weight)
                             + unit + QLatin1Char(' ') + invoice.sex + QLatin1Char(' ') + invoice.breed);

        for (const ReportWriterQueries::ActivityLine& line : invoice.lines) {
            sheet.addRow(state);
            // The order of this array is the column order set above. A column that moves there
            // must move here too.
            const QString cells[6] = {ReportXml::dateValue(line.date), line.vet,
                                      ReportXml::codeValue(line.category), StockXml::quantityText(line.quantity),
                                      line.unit, line.description};
            for (int i = 0; i < 6; ++i)
                sheet.setCell(i, cells[i]);
        }
        state = state == 1 ? 0 : 1;
    }
    m_run.idle();
    return true;
}

// The query comes before the reset, so a failure leaves the previous contents of the sheet in
// place.
bool ReportBuilder::pendingInvoices(ReportSheet& sheet)
{
    m_run.busy();
    QList<ReportWriterQueries::PendingInvoice> rows;
    if (!m_queries.pendingInvoices(&rows))
        return false;
    sheet.reset();
    sheet.setColumn(0, tr("Client"), 200);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Invoice No."), 80);
    for (const ReportWriterQueries::PendingInvoice& row : rows) {
        sheet.addRow();
        sheet.setCell(0, nameCell(row.surname, row.rest));
        sheet.setCell(1, row.account);
        sheet.setCell(2, row.number);
    }
    m_run.idle();
    return true;
}
