// "Stock Levels" (with the check against the stock records), "Stock Values" and "Drug Levels".
#include "reportbuilder.h"

#include "quantitytext.h"
#include "reportxml.h"
#include "stockxml.h"

// Clears the sheet as well as setting the headings, so it must run before any row is added.
void ReportBuilder::stockLevelsColumns(ReportSheet& sheet)
{
    sheet.reset();
    sheet.setColumn(0, tr("Code"), 50);
    sheet.setColumn(1, tr("Item"), 285);
    sheet.setColumn(2, tr("UOM"), 100);
    sheet.setColumn(3, tr("Price"), 80, Qt::AlignRight);
    sheet.setColumn(4, tr("Cost"), 80, Qt::AlignRight);
    sheet.setColumn(5, tr("Quantity"), 80, Qt::AlignRight);
    sheet.setColumn(6, tr("Value OH"), 80, Qt::AlignRight);
}

// Fills the map with a level by item code, the key stockLevels() looks up.
bool ReportBuilder::stockLevelsFromTrace(const QString& category, QHash<QString, double>* levels)
{
    return m_queries.stockLevelsFromTrace(category, levels);
}

// Each item is first turned into a finished line. Only then are the levels fetched and the rows
// written, so a failed look-up costs the marks but not the report. An unknown category returns
// before the sheet is changed.
bool ReportBuilder::stockLevels(ReportSheet& sheet, const QString& category, bool analyse)
{
    if (!stockCategories().contains(category))
        return false;
    stockLevelsColumns(sheet);
    sheet.setTitleExt(QStringLiteral(" (") + category + QStringLiteral(" )"));
    m_run.busy();
    QList<ReportWriterQueries::StockItem> items;
    if (!m_queries.stockItems(category, &items))
        return false;
    struct Line {
        QString cells[7];
        double quantity;
    };
    QList<Line> lines;
    for (const ReportWriterQueries::StockItem& item : items) {
        Line line;
        line.cells[0] = item.code;
        line.cells[1] = item.description;
        line.cells[2] = item.unit;
        line.cells[3] = StockXml::decimalText(item.price, 2);
        line.cells[4] = StockXml::decimalText(item.cost, 3);
        line.cells[5] = StockXml::quantityText(item.quantity);
        line.cells[6] = ReportXml::money(item.value);
        // The number is kept beside its text for the comparison below. A quantity that cannot be
        // read as a number counts as 0.
        line.quantity = item.quantity.toDouble();
        lines << line;
    }
    // A failed look-up has been shown; its rows stay unmarked and the report goes on.
    QHash<QString, double> levels;
    // The look-up runs only when the analysis is asked for, as && stops at a false left side.
    const bool compare = analyse && stockLevelsFromTrace(category, &levels);
    // Sets the busy state anew after a failed look-up, so that it holds while the rows are
    // written.
    if (analyse && !compare)
        m_run.busy();
    for (const Line& line : lines) {
        // The displayed texts are compared, not the doubles, so a difference too small to be shown
        // is no mismatch.
        const QString stored = QuantityText::shown(line.quantity);
        // A code absent from the map counts as level 0. Without a comparison the level equals the
        // stored text, so no row can be marked.
        const QString level = compare ? QuantityText::shown(levels.value(line.cells[0], 0)) : stored;
        const bool mismatch = level != stored;
        sheet.addRow(mismatch ? 1 : 0);
        for (int i = 0; i < 7; ++i)
            sheet.setCell(i, line.cells[i]);
        // Overwrites the quantity written just above with both figures: 12 stored against a level
        // of 10 reads 12(10).
        if (mismatch)
            sheet.setCell(5, line.cells[5] + QLatin1Char('(') + level + QLatin1Char(')'));
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::stockValues(ReportSheet& sheet)
{
    sheet.reset();
    sheet.setColumn(0, tr("Category"), 100);
    sheet.setColumn(1, tr("Value OH"), 100, Qt::AlignRight);
    m_run.busy();
    // The categories read before a failure keep their rows.
    QList<ReportWriterQueries::StockValue> values;
    // The result is tested only after the loop, since the list can hold rows even when the read
    // failed.
    const bool read = m_queries.stockValues(&values);
    for (const ReportWriterQueries::StockValue& value : values) {
        sheet.addRow();
        sheet.setCell(0, value.category);
        sheet.setCell(1, ReportXml::money(value.value));
    }
    if (!read)
        return false;
    m_run.idle();
    return true;
}

// The schedule limit is applied by the query alone, and no row is filtered here. The headings are
// set first, so they remain without rows if the query fails.
bool ReportBuilder::drugs(ReportSheet& sheet, int minimumSchedule)
{
    m_run.busy();
    sheet.reset();
    sheet.setColumn(0, tr("Code"), 50);
    sheet.setColumn(1, tr("Item"), 285);
    sheet.setColumn(2, tr("UOM"), 100);
    sheet.setColumn(3, tr("Schedule"), 80);
    sheet.setColumn(4, tr("Quantity"), 80, Qt::AlignRight);
    QList<ReportWriterQueries::Drug> rows;
    if (!m_queries.drugs(minimumSchedule, &rows))
        return false;
    for (const ReportWriterQueries::Drug& row : rows) {
        sheet.addRow();
        sheet.setCell(0, row.code);
        sheet.setCell(1, row.description);
        sheet.setCell(2, row.unit);
        sheet.setCell(3, row.schedule);
        // The quantity as stored: three decimals where it has a third (299.875 ml, not 299.88).
        sheet.setCell(4, QuantityText::shown(row.quantity));
    }
    m_run.idle();
    return true;
}
