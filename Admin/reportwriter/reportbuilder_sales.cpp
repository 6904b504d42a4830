// Category performance (six days or months per active item) and "Client Purchases".
#include "reportbuilder.h"

#include "daterange.h"
#include "reportxml.h"
#include "stockxml.h"

// Returns the first of six periods that end with the date. By day it goes back five days. By month
// it returns the first of the month five months back: for March 2024, 3 - 5 is -2, which becomes
// month 10 of 2023, so 2023-10-01.
QDate ReportBuilder::firstPeriod(const QDate& date, bool daily)
{
    if (daily)
        return date.addDays(-5);
    int year = date.year();
    int month = date.month() - 5;
    if (month < 1) {
        month += 12;
        --year;
    }
    return QDate(year, month, 1);
}

bool ReportBuilder::dispenseTotals(ReportSheet& sheet, const QString& category, bool sum, const QDate& date, bool daily)
{
    // An unknown category is turned down before the busy state is set or the sheet is touched.
    if (!performanceCategories().contains(category))
        return false;
    m_run.busy();
    const QDate first = firstPeriod(date, daily);
    QList<DateRange::Bounds> periods;
    sheet.reset();
    sheet.setColumn(0, tr("Description"), 270);
    for (int i = 0; i < 6; ++i) {
        const QDate day = daily ? first.addDays(i) : first.addMonths(i);
        const QString header = daily ? QString::asprintf("%04d-%02d-%d", day.year(), day.month(), day.day())
                                     : QString::asprintf("%04d-%02d", day.year(), day.month());
        sheet.setColumn(1 + i, header, 70, Qt::AlignRight);
        // The bounds and the heading come from the same day, so period i always belongs to column
        // 1 + i.
        periods << (daily ? DateRange::day(day) : DateRange::month(day));
    }

    QList<ReportWriterQueries::PerformanceItem> items;
    // A failure here leaves the new headings without rows, as the old contents are already gone.
    if (!m_queries.performance(category, sum, periods, &items))
        return false;
    for (const ReportWriterQueries::PerformanceItem& item : items)
        progress(tr("Processing %1").arg(item.description));
    m_run.clearStatus();
    for (const ReportWriterQueries::PerformanceItem& item : items) {
        // Whole thousandths keep the sum exact, so the test against zero is reliable. An item
        // whose periods cancel out, such as 1000 and -1000, is left out like one without movement.
        // A value of 2500 is shown from 2.5.
        const std::array<qint64, 6>& six = item.thousandths;
        qint64 total = 0;
        for (qint64 v : six)
            total += v;
        if (total == 0)
            continue;
        sheet.addRow();
        sheet.setCell(0, item.description);
        for (int i = 0; i < 6; ++i)
            sheet.setCell(1 + i, StockXml::quantity(double(six[i]) / 1000.0));
    }
    m_run.idle();
    return true;
}

// Reads all rows before the reset, so a failed query keeps the sheet as it was.
bool ReportBuilder::productSales(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    QList<ReportWriterQueries::ProductSale> rows;
    if (!m_queries.productSales(start, end, &rows))
        return false;

    sheet.reset();
    sheet.setColumn(0, tr("Client"), 200);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Category"), 80);
    sheet.setColumn(3, tr("Description"), 300);
    sheet.setColumn(4, tr("Quantity"), 120, Qt::AlignRight);
    for (const ReportWriterQueries::ProductSale& row : rows) {
        sheet.addRow();
        sheet.setCell(0, nameCell(row.surname, row.rest));
        sheet.setCell(1, row.account);
        sheet.setCell(2, ReportXml::codeValue(row.category));
        sheet.setCell(3, row.description);
        sheet.setCell(4, StockXml::quantityText(row.quantity));
    }
    m_run.idle();
    return true;
}
