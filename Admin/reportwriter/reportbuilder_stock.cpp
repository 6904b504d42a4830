// "Stock Levels" (with the check against the stock records), "Stock Values" and "Drug Levels".
#include "reportbuilder.h"

#include <QSqlQuery>

#include "ledgerrules.h"
#include "quantitytext.h"
#include "reportxml.h"
#include "stockxml.h"
#include "utility.h"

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

bool ReportBuilder::stockLevelsFromTrace(const QString& category, QHash<QString, double>* levels)
{
    // The three sums of Utility::getStockLevelFromTrace, grouped by code: received, invoiced
    // and returned, pending. The level is worked out in the same order as there.
    const LedgerRules::StockLevel level = LedgerRules::stockLevel(true);
    const QString sums[3] = {level.received, level.sold, level.pending};
    QHash<QString, double> part[3];
    QSqlQuery query;
    for (int i = 0; i < 3; ++i) {
        const ReportRun::Read read = m_run.select(query, sums[i], {category});
        if (read == ReportRun::Shown)
            return false;
        while (read == ReportRun::Ok && query.next())
            part[i][Utility::storedText(query.value(0))] = query.value(1).toDouble();
    }
    levels->clear();
    const QStringList codes = part[0].keys() + part[1].keys() + part[2].keys();
    for (const QString& code : codes) {
        double sold = 0;
        sold += part[1].value(code, 0);
        sold += part[2].value(code, 0);
        levels->insert(code, part[0].value(code, 0) - sold);
    }
    return true;
}

bool ReportBuilder::stockLevels(ReportSheet& sheet, const QString& category, bool analyse)
{
    if (!stockCategories().contains(category))
        return false;
    stockLevelsColumns(sheet);
    sheet.setTitleExt(QStringLiteral(" (") + category + QStringLiteral(" )"));
    m_run.busy();
    QSqlQuery query;
    if (!select(query, QStringLiteral("SELECT Code,Description,UnitOfMeasure,Price, Cost,Quantity, Cost*Quantity FROM %1 "
                                      "WHERE Active='Y' AND ReOrder != -1 ORDER BY Description")
                           .arg(category)))
        return false;
    struct Line {
        QString cells[7];
        double quantity;
    };
    QList<Line> lines;
    while (query.next()) {
        Line line;
        line.cells[0] = Utility::storedText(query.value(0));
        line.cells[1] = Utility::storedText(query.value(1));
        line.cells[2] = Utility::storedText(query.value(2));
        line.cells[3] = StockXml::decimalText(query.value(3), 2);
        line.cells[4] = StockXml::decimalText(query.value(4), 3);
        line.cells[5] = StockXml::quantityText(query.value(5));
        line.cells[6] = ReportXml::money(query.value(6).toDouble());
        line.quantity = query.value(5).toDouble();
        lines << line;
    }
    // A failed look-up has been shown; its rows stay unmarked and the report goes on.
    QHash<QString, double> levels;
    const bool compare = analyse && stockLevelsFromTrace(category, &levels);
    if (analyse && !compare)
        m_run.busy();
    for (const Line& line : lines) {
        const QString stored = QuantityText::shown(line.quantity);
        const QString level = compare ? QuantityText::shown(levels.value(line.cells[0], 0)) : stored;
        const bool mismatch = level != stored;
        sheet.addRow(mismatch ? 1 : 0);
        for (int i = 0; i < 7; ++i)
            sheet.setCell(i, line.cells[i]);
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
    QSqlQuery query;
    for (const QString& category : stockCategories()) {
        if (!select(query, QStringLiteral("SELECT sum(Cost*Quantity) FROM %1 WHERE Active='Y' AND ReOrder != -1").arg(category)))
            return false;
        if (query.next()) {
            sheet.addRow();
            sheet.setCell(0, category);
            sheet.setCell(1, ReportXml::money(query.value(0).toDouble()));
        }
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::drugs(ReportSheet& sheet, int minimumSchedule)
{
    m_run.busy();
    sheet.reset();
    sheet.setColumn(0, tr("Code"), 50);
    sheet.setColumn(1, tr("Item"), 285);
    sheet.setColumn(2, tr("UOM"), 100);
    sheet.setColumn(3, tr("Schedule"), 80);
    sheet.setColumn(4, tr("Quantity"), 80, Qt::AlignRight);
    QSqlQuery query;
    if (!select(query, QStringLiteral("SELECT Code,Description,UnitOfMeasure,Schedule,Quantity FROM Medication "
                                      "WHERE Schedule >= ? AND Active='Y' ORDER BY Schedule,Description"),
                {minimumSchedule}))
        return false;
    while (query.next()) {
        sheet.addRow();
        for (int i = 0; i < 4; ++i)
            sheet.setCell(i, Utility::storedText(query.value(i)));
        // The quantity as stored: three decimals where it has a third (299.875 ml, not 299.88).
        sheet.setCell(4, QuantityText::shown(query.value(4).toDouble()));
    }
    m_run.idle();
    return true;
}
