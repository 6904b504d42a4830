// "Commission" and "Personnel Performance": the sales of each operator over a period.
#include "reportbuilder.h"

#include <QMap>
#include <QSqlQuery>

#include <array>

#include "daterange.h"
#include "ledgerrules.h"
#include "reportxml.h"
#include "utility.h"

namespace {
// The counted sales by initials (and category): invoice lines of the period whose document is
// an invoice or a return, summed first and then taken to the operator row of those initials.
QString sales(const QString& categoryCondition, bool byCategory)
{
    return QStringLiteral("(SELECT InvoiceItem.Vet AS Vet%1,SUM(InvoiceItem.Price) AS Amount FROM InvoiceItem "
                          "JOIN Journal ON Journal.MyNumber=InvoiceItem.InvoiceNumber "
                          "WHERE InvoiceItem.Category%2 AND %3 AND %5 "
                          "GROUP BY InvoiceItem.Vet%4) Sales")
        .arg(byCategory ? QStringLiteral(",InvoiceItem.Category AS Category") : QString(), categoryCondition,
             DateRange::condition(QStringLiteral("InvoiceItem.MyDate")),
             byCategory ? QStringLiteral(",InvoiceItem.Category") : QString(),
             LedgerRules::sale(QStringLiteral("Journal")));
}

// One row per initials: the sales carry only the initials of who made them, so two operators
// that share initials (an older database let them) take each sale once, under one name and
// rate, instead of each counting it.
const char* const operatorsByInitials = "(SELECT Initials, MAX(Operator) AS Operator, MAX(Commission) AS Commission "
                                        "FROM Operators GROUP BY Initials) Op";

qint64 centsOf(const QVariant& value)
{
    return qRound64(ReportXml::cents(value) * 100.0);
}

QString amount(qint64 cents)
{
    return ReportXml::money(double(cents) / 100.0);
}
} // namespace

bool ReportBuilder::commission(ReportSheet& sheet, const QDate& start, const QDate& end)
{
    m_run.busy();
    sheet.reset();
    sheet.setColumn(0, tr("Sales Person"), 150);
    sheet.setColumn(1, tr("Total Sales."), 150);
    sheet.setColumn(2, tr("Commission"), 150, Qt::AlignRight);
    // Name and rate by an aggregate over the initials, so that every selected value is grouped.
    const QString sql = QStringLiteral("SELECT MAX(Op.Operator),SUM(Sales.Amount) AS Amount,"
                                       "SUM(Sales.Amount)*MAX(Op.Commission)/100.0 AS Commission "
                                       "FROM %1 JOIN %2 ON Op.Initials=Sales.Vet "
                                       "GROUP BY Op.Initials ORDER BY Op.Initials")
                            .arg(QLatin1String(operatorsByInitials), sales(QStringLiteral("='Goods'"), false));
    QSqlQuery query;
    if (!select(query, sql, DateRange::days(start, end).values()))
        return false;
    while (query.next()) {
        sheet.addRow();
        sheet.setCell(0, Utility::storedText(query.value(0)));
        sheet.setCell(1, amount(centsOf(query.value(1))));
        sheet.setCell(2, ReportXml::money(query.value(2).toDouble()));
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
    for (int i = 0; i < categories.size(); ++i)
        sheet.setColumn(1 + i, tr(qPrintable(categories.at(i))), 75, i == 0 ? Qt::Alignment() : Qt::AlignRight);
    sheet.setColumn(10, tr("Total Sales."), 80, Qt::AlignRight);

    // One grouped statement over the nine categories (in place of one per category); the name
    // is taken over the initials, as the rows of one category were.
    QStringList quoted;
    for (const QString& category : categories)
        quoted << QLatin1Char('\'') + category + QLatin1Char('\'');
    const QString sql = QStringLiteral("SELECT MAX(Op.Operator),Sales.Category,SUM(Sales.Amount) AS Amount "
                                       "FROM %1 JOIN %2 ON Op.Initials=Sales.Vet "
                                       "GROUP BY Op.Initials,Sales.Category")
                            .arg(QLatin1String(operatorsByInitials), sales(QStringLiteral(" IN (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')'), true));
    QSqlQuery query;
    if (!select(query, sql, DateRange::days(start, end).values()))
        return false;
    // Operators are told apart by name: two with one name share a row.
    QMap<QString, std::array<qint64, 9>> byName;
    qint64 grandTotal = 0;
    while (query.next()) {
        const int field = int(categories.indexOf(ReportXml::codeValue(query.value(1))));
        if (field < 0)
            continue;
        const QString name = Utility::storedText(query.value(0));
        auto found = byName.find(name);
        if (found == byName.end())
            found = byName.insert(name, std::array<qint64, 9>{});
        const qint64 value = centsOf(query.value(2));
        (*found)[field] += value;
        grandTotal += value;
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        sheet.addRow();
        sheet.setCell(0, it.key());
        qint64 total = 0;
        for (int i = 0; i < 9; ++i) {
            sheet.setCell(1 + i, amount(it.value()[i]));
            total += it.value()[i];
        }
        sheet.setCell(10, amount(total));
    }
    sheet.addRow();
    sheet.setCell(0, QStringLiteral("Grand Total"));
    sheet.setCell(10, amount(grandTotal));
    m_run.idle();
    return true;
}
