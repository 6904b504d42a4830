// Category performance (six days or months per active item) and "Client Purchases".
#include "reportbuilder.h"

#include <QHash>
#include <QSqlQuery>

#include "daterange.h"
#include "ledgerrules.h"
#include "reportxml.h"
#include "stockxml.h"
#include "utility.h"

namespace {
// A figure in thousandths: quantities keep their third decimal, counts are whole.
qint64 toThousandths(double value)
{
    return qRound64(value * 1000.0);
}
} // namespace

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
        periods << (daily ? DateRange::day(day) : DateRange::month(day));
    }

    struct Item {
        QString description;
        QString code;
    };
    QList<Item> items;
    QSqlQuery query;
    if (!select(query, QStringLiteral("SELECT Description,Code FROM %1 WHERE Active='Y' ORDER BY Description").arg(category)))
        return false;
    while (query.next())
        items << Item{Utility::storedText(query.value(0)), Utility::storedText(query.value(1))};

    // One grouped statement per period in place of one statement per item and period: the
    // figure of an item is its code's group (no group: 0).
    QList<QHash<QString, qint64>> figures;
    const QString figure = sum ? QStringLiteral("SUM(Quantity)") : QStringLiteral("COUNT(Quantity)");
    for (const DateRange::Bounds& period : periods) {
        QHash<QString, qint64> byCode;
        if (!select(query,
                    QStringLiteral("SELECT Code,%1 FROM InvoiceItem WHERE Category=? AND %2 GROUP BY Code")
                        .arg(figure, DateRange::condition(QStringLiteral("MyDate"))),
                    QVariantList{category} + period.values()))
            return false;
        while (query.next())
            byCode[Utility::storedText(query.value(0))] += toThousandths(query.value(1).toDouble());
        figures << byCode;
    }

    QList<std::array<qint64, 6>> rows;
    for (const Item& item : items) {
        progress(tr("Processing %1").arg(item.description));
        std::array<qint64, 6> six{};
        for (int i = 0; i < 6; ++i)
            six[i] = figures.at(i).value(item.code, 0);
        rows << six;
    }
    m_run.clearStatus();
    for (int n = 0; n < items.size(); ++n) {
        const std::array<qint64, 6>& six = rows.at(n);
        qint64 total = 0;
        for (qint64 v : six)
            total += v;
        if (total == 0)
            continue;
        sheet.addRow();
        sheet.setCell(0, items.at(n).description);
        for (int i = 0; i < 6; ++i)
            sheet.setCell(1 + i, StockXml::quantity(double(six[i]) / 1000.0));
    }
    m_run.idle();
    return true;
}

bool ReportBuilder::productSales(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    QStringList stock;
    for (const QString& category : stockCategories())
        stock << QLatin1Char('\'') + category + QLatin1Char('\'');
    // The invoiced and returned lines of each patient are summed first, then taken to their
    // client: one pass over the period's lines whatever the order in which the database would
    // join the four tables. The patients and clients are joined outer so that the period's sums
    // come first (MariaDB would otherwise work them out again for each of the clients in
    // turn); a line without a patient or a client is then left out here, as an inner join did.
    const QString sql = QStringLiteral("SELECT Owner.Surname,") + nameRest()
        + QStringLiteral(
              ",Owner.AccountNumber,Sold.Category,Sold.Description,SUM(Sold.Quantity) AS Bought FROM "
              "(SELECT InvoiceItem.PetNumber AS PetNumber,InvoiceItem.Category AS Category,"
              "InvoiceItem.Description AS Description,SUM(InvoiceItem.Quantity) AS Quantity "
              "FROM InvoiceItem JOIN Journal ON Journal.MyNumber=InvoiceItem.InvoiceNumber "
              "WHERE InvoiceItem.Category IN (%1) AND %2 AND %3 "
              "GROUP BY InvoiceItem.PetNumber,InvoiceItem.Category,InvoiceItem.Description) Sold "
              "LEFT JOIN Patient ON Patient.PetNumber=Sold.PetNumber "
              "LEFT JOIN Owner ON Owner.AccountNumber=Patient.AccountNumber "
              "GROUP BY Sold.Description,Owner.AccountNumber,Owner.Surname,Owner.Initials,Owner.Title,Sold.Category "
              "ORDER BY Sold.Description,Bought,Sold.Category,Owner.AccountNumber")
              .arg(stock.join(QLatin1Char(',')), DateRange::condition(QStringLiteral("InvoiceItem.MyDate")),
                   LedgerRules::sale(QStringLiteral("Journal")));
    QSqlQuery query;
    if (!select(query, sql, DateRange::days(start, end).values()))
        return false;

    sheet.reset();
    sheet.setColumn(0, tr("Client"), 200);
    sheet.setColumn(1, tr("Acc No."), 80);
    sheet.setColumn(2, tr("Category"), 80);
    sheet.setColumn(3, tr("Description"), 300);
    sheet.setColumn(4, tr("Quantity"), 120, Qt::AlignRight);
    while (query.next()) {
        if (query.value(2).isNull())
            continue; // no patient or no client
        sheet.addRow();
        sheet.setCell(0, nameCell(query.value(0), query.value(1)));
        sheet.setCell(1, Utility::storedText(query.value(2)));
        sheet.setCell(2, ReportXml::codeValue(query.value(3)));
        sheet.setCell(3, Utility::storedText(query.value(4)));
        sheet.setCell(4, StockXml::quantityText(query.value(5)));
    }
    m_run.idle();
    return true;
}
