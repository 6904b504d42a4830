// "Daily Activity" (each invoice of a period as a block of client, patient and lines) and
// "Pending Invoices".
#include "reportbuilder.h"

#include <QHash>
#include <QSettings>
#include <QSqlQuery>

#include "daterange.h"
#include "reportxml.h"
#include "stockxml.h"
#include "utility.h"

bool ReportBuilder::dailyActivity(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    sheet.reset();
    sheet.setSorting(ReportSheet::SortingOff);
    sheet.setColumn(0, tr("Date"), 100);
    sheet.setColumn(1, tr("Vet"), 50);
    sheet.setColumn(2, tr("Category"), 100);
    sheet.setColumn(3, tr("Quantity"), 80);
    sheet.setColumn(4, tr("UOM"), 80);
    sheet.setColumn(5, tr("Description"), 480);

    // The invoices with their client and patient in one statement, and the lines of all of them
    // in another (in place of three statements per invoice).
    const QVariantList period = DateRange::days(start, end).values();
    const QString sql = QStringLiteral("SELECT Invoice.MyNumber,Owner.Surname,")
        + nameRest()
        + QStringLiteral(",Patient.Name,Patient.Weight,Patient.Sex,Patient.Breed FROM Invoice "
                         "LEFT JOIN Owner ON Owner.AccountNumber=Invoice.AccountNumber "
                         "LEFT JOIN Patient ON Patient.PetNumber=Invoice.PetNumber "
                         "WHERE %1 ORDER BY Invoice.MyDate,Invoice.MyNumber")
              .arg(DateRange::condition(QStringLiteral("Invoice.MyDate")));
    QSqlQuery lines;
    if (!select(lines,
                QStringLiteral("SELECT InvoiceItem.InvoiceNumber,InvoiceItem.MyDate,InvoiceItem.Vet,InvoiceItem.Category,"
                               "InvoiceItem.Quantity,InvoiceItem.UnitOfMeasure,InvoiceItem.Description "
                               "FROM InvoiceItem JOIN Invoice ON Invoice.MyNumber=InvoiceItem.InvoiceNumber "
                               "WHERE %1 ORDER BY InvoiceItem.InvoiceNumber,InvoiceItem.MyNumber")
                    .arg(DateRange::condition(QStringLiteral("Invoice.MyDate"))),
                period))
        return false;
    QHash<int, QList<QStringList>> linesOf;
    while (lines.next()) {
        linesOf[lines.value(0).toInt()] << QStringList{ReportXml::dateValue(lines.value(1)),
                                                       Utility::storedText(lines.value(2)),
                                                       ReportXml::codeValue(lines.value(3)),
                                                       StockXml::quantityText(lines.value(4)),
                                                       Utility::storedText(lines.value(5)),
                                                       Utility::storedText(lines.value(6))};
    }

    QSqlQuery invoices;
    if (!select(invoices, sql, period))
        return false;
    const QString startText = DateRange::text(start);
    const QString unit = Utility::store()->value(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString();
    int state = 1;
    while (invoices.next()) {
        sheet.addRow(state);
        sheet.setCell(0, startText);
        sheet.setCell(2, tr("Client"));
        sheet.setCell(5, nameCell(invoices.value(1), invoices.value(2)));

        sheet.addRow(state);
        sheet.setCell(2, tr("Patient"));
        sheet.setCell(5, m_utils->rot13(Utility::storedText(invoices.value(3))) + QStringLiteral(" : ")
                             + StockXml::decimalText(invoices.value(4)) + unit + QLatin1Char(' ')
                             + Utility::storedText(invoices.value(5)) + QLatin1Char(' ') + Utility::storedText(invoices.value(6)));

        for (const QStringList& line : linesOf.value(invoices.value(0).toInt())) {
            sheet.addRow(state);
            for (int i = 0; i < 6; ++i)
                sheet.setCell(i, line.at(i));
        }
        state = state == 1 ? 0 : 1;
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::pendingInvoices(ReportSheet& sheet)
{
    m_run.busy();
    const QString sql = QStringLiteral("SELECT DISTINCT Invoice.AccountNumber,Invoice.MyNumber,Owner.Surname,")
        + nameRest()
        + QStringLiteral(" FROM Invoice LEFT JOIN Owner ON Owner.AccountNumber=Invoice.AccountNumber "
                         "WHERE Invoice.Status='P' ORDER BY Invoice.MyNumber");
    QSqlQuery query;
    if (!select(query, sql))
        return false;
    sheet.reset();
    sheet.setColumn(0, tr("Client"), 200);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Invoice No."), 80);
    while (query.next()) {
        sheet.addRow();
        sheet.setCell(0, nameCell(query.value(2), query.value(3)));
        sheet.setCell(1, Utility::storedText(query.value(0)));
        sheet.setCell(2, Utility::storedText(query.value(1)));
    }
    m_run.idle();
    return true;
}
