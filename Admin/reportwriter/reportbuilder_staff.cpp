// "Commission" and "Personnel Performance": the sales of each operator over a period.
#include "reportbuilder.h"

#include "reportxml.h"

namespace {
QString amount(qint64 cents)
{
    return ReportXml::money(double(cents) / 100.0);
}
} // namespace

// The two amounts of a row differ in unit: sales are whole cents and go through amount(), while
// the commission is passed to money() without a division by 100.
bool ReportBuilder::commission(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    sheet.reset();
    sheet.setColumn(0, tr("Sales Person"), 150);
    sheet.setColumn(1, tr("Total Sales."), 150);
    sheet.setColumn(2, tr("Commission"), 150, Qt::AlignRight);
    QList<ReportWriterQueries::Commission> rows;
    if (!m_queries.commission(start, end, &rows))
        return false;
    for (const ReportWriterQueries::Commission& row : rows) {
        sheet.addRow();
        sheet.setCell(0, row.name);
        sheet.setCell(1, amount(row.sales));
        sheet.setCell(2, ReportXml::money(row.commission));
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::personnelPerformance(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    const QStringList& categories = performanceCategories();
    sheet.reset();
    sheet.setColumn(0, tr("Personnel"), 100);
    // The categories take the columns from 1 on, and the total has column 10 fixed. This fits only
    // while there are nine categories. The first keeps the default alignment, the others are set
    // to the right.
    for (int i = 0; i < categories.size(); ++i)
        sheet.setColumn(1 + i, tr(qPrintable(categories.at(i))), 75, i == 0 ? Qt::Alignment() : Qt::AlignRight);
    sheet.setColumn(10, tr("Total Sales."), 80, Qt::AlignRight);

    QList<ReportWriterQueries::Personnel> rows;
    qint64 grandTotal = 0;
    if (!m_queries.personnel(start, end, &rows, &grandTotal))
        return false;
    for (const ReportWriterQueries::Personnel& row : rows) {
        sheet.addRow();
        sheet.setCell(0, row.name);
        qint64 total = 0;
        // The cents are stored in category order, so entry i belongs under heading 1 + i. The row
        // total is summed here from the same nine values.
        for (int i = 0; i < 9; ++i) {
            sheet.setCell(1 + i, amount(row.cents[i]));
            total += row.cents[i];
        }
        sheet.setCell(10, amount(total));
    }
    // The grand total comes from the query and not from the rows above. This row is added even
    // when there are no rows.
    sheet.addRow();
    sheet.setCell(0, QStringLiteral("Grand Total"));
    sheet.setCell(10, amount(grandTotal));
    m_run.idle();
    return true;
}
