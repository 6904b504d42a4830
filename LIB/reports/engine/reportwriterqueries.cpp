#include "reportwriterqueries.h"

#include <QMap>
#include <QSqlQuery>

#include <algorithm>

#include "accountsummary.h"
#include "database.h"
#include "ledgerrules.h"
#include "reportreader.h"
#include "reportxml.h"
#include "storedtext.h"

namespace {
// What a client spent: the sales (invoices and returns).
QString spent()
{
    return LedgerRules::sale(QStringLiteral("Journal"));
}

DateRange::Bounds yearOf(const QDate& date)
{
    return DateRange::days(QDate(date.year(), 1, 1), QDate(date.year(), 12, 31));
}

qint64 centsOf(const QVariant& value)
{
    return qRound64(ReportXml::cents(value) * 100.0);
}

// A figure in thousandths: quantities keep their third decimal, counts are whole.
qint64 toThousandths(double value)
{
    return qRound64(value * 1000.0);
}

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
} // namespace

ReportWriterQueries::ReportWriterQueries(ReportReader& reader, const QString& driver)
    : m_reader(reader)
    , m_driver(driver)
{
}

const QStringList& ReportWriterQueries::performanceCategories()
{
    static const QStringList names{QStringLiteral("Goods"),     QStringLiteral("Hospital"),   QStringLiteral("Consult"),
                                   QStringLiteral("Diagnosis"), QStringLiteral("Injection"),  QStringLiteral("Lab"),
                                   QStringLiteral("Medication"), QStringLiteral("Proc"),      QStringLiteral("Vaccination")};
    return names;
}

const QStringList& ReportWriterQueries::stockCategories()
{
    static const QStringList names{QStringLiteral("Goods"),      QStringLiteral("Hospital"),  QStringLiteral("Lab"),
                                   QStringLiteral("Medication"), QStringLiteral("Injection"), QStringLiteral("Vaccination")};
    return names;
}

bool ReportWriterQueries::read(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    return m_reader.select(query, sql, values) != ReportReader::Shown;
}

QString ReportWriterQueries::joined(const QStringList& parts) const
{
    if (Db::isMySql(m_driver))
        return QStringLiteral("CONCAT(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    return parts.join(QStringLiteral("||"));
}

QString ReportWriterQueries::nameRest() const
{
    return joined({QStringLiteral("'  '"), QStringLiteral("Owner.Title"), QStringLiteral("' '"), QStringLiteral("Owner.Initials")});
}

QString ReportWriterQueries::titleFirst(const char* gap) const
{
    return joined({QStringLiteral("Owner.Title"), QLatin1Char('\'') + QLatin1String(gap) + QLatin1Char('\''), QStringLiteral("Owner.Initials"),
                   QStringLiteral("' '")});
}

// ---- category performance and product sales ----

bool ReportWriterQueries::performance(const QString& category, bool sum, const QList<DateRange::Bounds>& periods,
                                      QList<PerformanceItem>* items)
{
    items->clear();
    if (!performanceCategories().contains(category))
        return false;
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT Description,Code FROM %1 WHERE Active='Y' ORDER BY Description").arg(category)))
        return false;
    while (query.next()) {
        PerformanceItem item;
        item.description = Db::storedText(query.value(0));
        item.code = Db::storedText(query.value(1));
        items->append(item);
    }

    // One grouped statement per period in place of one statement per item and period: the
    // figure of an item is its code's group (no group: 0).
    const QString figure = sum ? QStringLiteral("SUM(Quantity)") : QStringLiteral("COUNT(Quantity)");
    QList<QHash<QString, qint64>> figures;
    for (const DateRange::Bounds& period : periods) {
        QHash<QString, qint64> byCode;
        if (!read(query,
                  QStringLiteral("SELECT Code,%1 FROM InvoiceItem WHERE Category=? AND %2 GROUP BY Code")
                      .arg(figure, DateRange::condition(QStringLiteral("MyDate"))),
                  QVariantList{category} + period.values()))
            return false;
        while (query.next())
            byCode[Db::storedText(query.value(0))] += toThousandths(query.value(1).toDouble());
        figures << byCode;
    }
    for (PerformanceItem& item : *items)
        for (int i = 0; i < int(item.thousandths.size()) && i < figures.size(); ++i)
            item.thousandths[i] = figures.at(i).value(item.code, 0);
    return true;
}

bool ReportWriterQueries::productSales(const QDate& start, const QDate& end, QList<ProductSale>* rows)
{
    rows->clear();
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
    if (!read(query, sql, DateRange::days(start, end).values()))
        return false;
    while (query.next()) {
        if (query.value(2).isNull())
            continue; // no patient or no client
        rows->append(ProductSale{Db::storedText(query.value(0)), Db::storedText(query.value(1)),
                                 Db::storedText(query.value(2)), query.value(3), Db::storedText(query.value(4)),
                                 query.value(5)});
    }
    return true;
}

// ---- clients ----

bool ReportWriterQueries::newClientsByMonth(const QDate& first, QStringList* counts)
{
    counts->clear();
    QSqlQuery query;
    for (int i = 0; i < 6; ++i) {
        if (!read(query, QStringLiteral("SELECT COUNT(Created) FROM Owner WHERE ") + DateRange::condition(QStringLiteral("Created")),
                  DateRange::month(first.addMonths(i)).values()))
            return false;
        counts->append(query.next() ? Db::storedText(query.value(0)) : QString());
    }
    return true;
}

bool ReportWriterQueries::newClients(const QDate& start, const QDate& end, QList<NewClient>* rows)
{
    rows->clear();
    QSqlQuery query;
    const QString sql = QStringLiteral("SELECT ")
        + titleFirst("  ")
        + QStringLiteral(",Surname,AccountNumber,Created FROM Owner WHERE ") + DateRange::condition(QStringLiteral("Created"))
        + QStringLiteral(" ORDER BY AccountNumber");
    if (!read(query, sql, DateRange::days(start, end).values()))
        return false;
    while (query.next())
        rows->append(NewClient{Db::storedText(query.value(0)), Db::storedText(query.value(1)),
                               Db::storedText(query.value(2)), query.value(3)});
    return true;
}

bool ReportWriterQueries::clients(QList<Client>* rows)
{
    rows->clear();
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
    if (!read(query, sql))
        return false;
    while (query.next()) {
        Client client;
        client.first = Db::storedText(query.value(0));
        client.surname = Db::storedText(query.value(1));
        for (int i = 0; i < 8; ++i)
            client.fields[i] = Db::storedText(query.value(i + 2));
        client.lastVisit = query.value(10);
        rows->append(client);
    }
    return true;
}

bool ReportWriterQueries::expenditure(const QDate& date, bool full, QList<Expenditure>* rows)
{
    rows->clear();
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
              .arg(full ? QStringLiteral(",Spent.MonthTotal,Spent.YearTotal") : QString(), figures, spent(),
                   full ? QString() : QStringLiteral(" AND ") + inPeriod);
    QSqlQuery query;
    if (!read(query, sql, full ? DateRange::month(date).values() + yearOf(date).values() : DateRange::month(date).values()))
        return false;
    while (query.next()) {
        Expenditure row;
        row.total = ReportXml::cents(query.value(3));
        if (!full && !(row.total > 0.01))
            continue; // 0.01 and less, returns that outweigh the invoices included
        row.surname = Db::storedText(query.value(0));
        row.rest = Db::storedText(query.value(1));
        row.account = Db::storedText(query.value(2));
        if (full) {
            row.month = ReportXml::cents(query.value(4));
            row.year = ReportXml::cents(query.value(5));
        }
        rows->append(row);
    }
    return true;
}

// ---- debts ----

bool ReportWriterQueries::debts(const QDate& today, QList<Debt>* rows)
{
    rows->clear();
    // One grouped pass over the ledger gives each account's balance, payments, invoices and the
    // invoices before the four cut-offs (in place of seven statements per account).
    const QString value = QStringLiteral("Journal.Amount-Journal.Rounding");
    // The account's entries (every row but quotes and voided receipts) are its balance here.
    const QString notQuote = LedgerRules::entry(QStringLiteral("Journal"));
    const QString invoice = LedgerRules::is(LedgerCode::Invoice, QStringLiteral("Journal"));
    QString before;
    QVariantList cutOffs;
    for (int k = 4; k >= 1; --k) {
        before += QStringLiteral(",SUM(CASE WHEN %3 AND Journal.MyDate<? THEN %1 END) AS Before%2")
                      .arg(value)
                      .arg(k)
                      .arg(invoice);
        cutOffs << today.addMonths(-k).toString(QStringLiteral("yyyy-MM-dd"));
    }
    const QString sql =
        QStringLiteral("SELECT Ledger.AccountNumber,Ledger.Entries,Ledger.Balance,Ledger.Paid,Ledger.Invoiced,"
                       "Ledger.Before4,Ledger.Before3,Ledger.Before2,Ledger.Before1,Owner.Surname,")
        + nameRest()
        + QStringLiteral(",Owner.TelHome,Owner.TelWork FROM "
                         "(SELECT Journal.AccountNumber AS AccountNumber,"
                         "COUNT(CASE WHEN %1 THEN 1 END) AS Entries,"
                         "SUM(CASE WHEN %1 THEN %2 END) AS Balance,"
                         "SUM(CASE WHEN %4 THEN %2 END) AS Paid,"
                         "SUM(CASE WHEN %5 THEN %2 END) AS Invoiced%3 "
                         "FROM Journal GROUP BY Journal.AccountNumber) Ledger "
                         "JOIN Owner ON Owner.AccountNumber=Ledger.AccountNumber "
                         "ORDER BY Ledger.AccountNumber")
              .arg(notQuote, value, before, LedgerRules::payment(QStringLiteral("Journal")), invoice);
    // With the ledger's summary (AccountSummary), only the accounts it shows with a balance are
    // read, their figures from it: Balance+Voided is the balance above, Entries its count of
    // rows, and the invoices before a cut-off are the invoices less those since it, which a pass
    // over the last four months of invoices gives (and those without a date, before no
    // cut-off). The cash account is read whatever its balance, for its line of the log. A
    // database without it (not yet upgraded) is summed whole.
    const bool summary = AccountSummary::kept();
    QHash<int, std::array<double, 4>> since;
    QSqlQuery query;
    if (summary) {
        QString recent = QStringLiteral("SELECT Journal.AccountNumber");
        for (int k = 4; k >= 1; --k)
            recent += QStringLiteral(",SUM(CASE WHEN Journal.MyDate>=? THEN %1 ELSE 0 END)").arg(value);
        recent += QStringLiteral(" FROM Journal WHERE %2 AND Journal.MyDate>=? GROUP BY Journal.AccountNumber "
                                 "UNION ALL SELECT Journal.AccountNumber,SUM(%1),SUM(%1),SUM(%1),SUM(%1) FROM Journal "
                                 "WHERE %2 AND Journal.MyDate IS NULL GROUP BY Journal.AccountNumber")
                      .arg(value, invoice);
        if (!read(query, recent, QVariantList(cutOffs) << cutOffs.first()))
            return false;
        while (query.next()) {
            std::array<double, 4>& r = since[query.value(0).toInt()];
            for (int i = 0; i < 4; ++i)
                r[i] += query.value(1 + i).toDouble();
        }
        const QString figures =
            QStringLiteral("SELECT AccountSummary.AccountNumber,AccountSummary.Entries,AccountSummary.Balance+AccountSummary.Voided,"
                           "AccountSummary.Paid,AccountSummary.Invoiced,AccountSummary.Invoiced,AccountSummary.Invoiced,"
                           "AccountSummary.Invoiced,AccountSummary.Invoiced,Owner.Surname,")
            + nameRest()
            + QStringLiteral(",Owner.TelHome,Owner.TelWork FROM AccountSummary "
                             "JOIN Owner ON Owner.AccountNumber=AccountSummary.AccountNumber "
                             "WHERE (AccountSummary.Entries>0 AND ABS(AccountSummary.Balance+AccountSummary.Voided)>0.001) "
                             "OR AccountSummary.AccountNumber=1 "
                             "ORDER BY AccountSummary.AccountNumber");
        if (!read(query, figures))
            return false;
    } else if (!read(query, sql, cutOffs)) {
        return false;
    }

    while (query.next()) {
        if (query.value(1).toInt() == 0)
            continue; // only quotes and voided receipts: not an account of the balance list
        Debt d;
        d.account = query.value(0).toInt();
        d.accountText = Db::storedText(query.value(0));
        d.balance = centsOf(query.value(2));
        d.paid = centsOf(query.value(3));
        d.invoiced = centsOf(query.value(4));
        const std::array<double, 4> recent = since.value(d.account, std::array<double, 4>{0, 0, 0, 0});
        qint64 earlier = 0; // the bands already worked out
        for (int i = 0; i < 4; ++i) {
            const QVariant before = summary ? QVariant(query.value(5 + i).toDouble() - recent[i]) : query.value(5 + i);
            d.band[i] = std::max<qint64>(0, centsOf(before) + d.paid) - earlier;
            earlier += d.band[i];
        }
        d.named = !query.value(9).isNull();
        d.surname = Db::storedText(query.value(9));
        d.rest = Db::storedText(query.value(10));
        d.telHome = Db::storedText(query.value(11));
        d.telWork = Db::storedText(query.value(12));
        rows->append(d);
    }
    return true;
}

bool ReportWriterQueries::badDebtors(QList<BadDebtor>* rows)
{
    rows->clear();
    const QString sql =
        QStringLiteral("SELECT ") + titleFirst(" ")
        + QStringLiteral(
            ",Owner.Surname,Owner.AccountNumber,Ledger.Balance,Owner.IDno,Owner.TelHome,Owner.TelWork,"
            "Owner.Cell,Owner.PhysAddr,Owner.PostalAddr,Owner.Notes FROM Owner JOIN "
            "(SELECT Journal.AccountNumber AS AccountNumber,SUM(Journal.Amount-Journal.Rounding) AS Balance "
            "FROM Journal WHERE ")
        + LedgerRules::entry(QStringLiteral("Journal"))
        + QStringLiteral(" GROUP BY Journal.AccountNumber) Ledger ON Ledger.AccountNumber=Owner.AccountNumber "
                         "WHERE Owner.BadDebt='Y' AND Owner.AccountNumber>0 ORDER BY Owner.AccountNumber");
    QSqlQuery query;
    if (!read(query, sql))
        return false;
    while (query.next()) {
        BadDebtor row;
        row.first = Db::storedText(query.value(0));
        row.surname = Db::storedText(query.value(1));
        row.account = Db::storedText(query.value(2));
        row.balance = ReportXml::cents(query.value(3));
        for (int i = 0; i < 7; ++i)
            row.fields[i] = Db::storedText(query.value(i + 4));
        rows->append(row);
    }
    return true;
}

// ---- stock ----

bool ReportWriterQueries::stockItems(const QString& category, QList<StockItem>* rows)
{
    rows->clear();
    if (!stockCategories().contains(category))
        return false;
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT Code,Description,UnitOfMeasure,Price, Cost,Quantity, Cost*Quantity FROM %1 "
                                    "WHERE Active='Y' AND ReOrder != -1 ORDER BY Description")
                         .arg(category)))
        return false;
    while (query.next())
        rows->append(StockItem{Db::storedText(query.value(0)), Db::storedText(query.value(1)),
                               Db::storedText(query.value(2)), query.value(3), query.value(4), query.value(5),
                               query.value(6).toDouble()});
    return true;
}

bool ReportWriterQueries::stockLevelsFromTrace(const QString& category, QHash<QString, double>* levels)
{
    // The three sums of Utility::getStockLevelFromTrace, grouped by code: received, invoiced
    // and returned, pending. The level is worked out in the same order as there.
    const LedgerRules::StockLevel level = LedgerRules::stockLevel(true);
    const QString sums[3] = {level.received, level.sold, level.pending};
    QHash<QString, double> part[3];
    QSqlQuery query;
    for (int i = 0; i < 3; ++i) {
        const ReportReader::Read got = m_reader.select(query, sums[i], {category});
        if (got == ReportReader::Shown)
            return false;
        while (got == ReportReader::Ok && query.next())
            part[i][Db::storedText(query.value(0))] = query.value(1).toDouble();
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

bool ReportWriterQueries::stockValues(QList<StockValue>* rows)
{
    rows->clear();
    QSqlQuery query;
    for (const QString& category : stockCategories()) {
        if (!read(query, QStringLiteral("SELECT sum(Cost*Quantity) FROM %1 WHERE Active='Y' AND ReOrder != -1").arg(category)))
            return false;
        if (query.next())
            rows->append(StockValue{category, query.value(0).toDouble()});
    }
    return true;
}

bool ReportWriterQueries::drugs(int minimumSchedule, QList<Drug>* rows)
{
    rows->clear();
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT Code,Description,UnitOfMeasure,Schedule,Quantity FROM Medication "
                                    "WHERE Schedule >= ? AND Active='Y' ORDER BY Schedule,Description"),
              {minimumSchedule}))
        return false;
    while (query.next())
        rows->append(Drug{Db::storedText(query.value(0)), Db::storedText(query.value(1)), Db::storedText(query.value(2)),
                          Db::storedText(query.value(3)), query.value(4).toDouble()});
    return true;
}

// ---- invoices ----

bool ReportWriterQueries::dailyActivity(const QDate& start, const QDate& end, QList<ActivityInvoice>* rows)
{
    rows->clear();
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
    if (!read(lines,
              QStringLiteral("SELECT InvoiceItem.InvoiceNumber,InvoiceItem.MyDate,InvoiceItem.Vet,InvoiceItem.Category,"
                             "InvoiceItem.Quantity,InvoiceItem.UnitOfMeasure,InvoiceItem.Description "
                             "FROM InvoiceItem JOIN Invoice ON Invoice.MyNumber=InvoiceItem.InvoiceNumber "
                             "WHERE %1 ORDER BY InvoiceItem.InvoiceNumber,InvoiceItem.MyNumber")
                  .arg(DateRange::condition(QStringLiteral("Invoice.MyDate"))),
              period))
        return false;
    QHash<int, QList<ActivityLine>> linesOf;
    while (lines.next())
        linesOf[lines.value(0).toInt()] << ActivityLine{lines.value(1), Db::storedText(lines.value(2)), lines.value(3),
                                                        lines.value(4), Db::storedText(lines.value(5)),
                                                        Db::storedText(lines.value(6))};

    QSqlQuery invoices;
    if (!read(invoices, sql, period))
        return false;
    while (invoices.next())
        rows->append(ActivityInvoice{Db::storedText(invoices.value(1)), Db::storedText(invoices.value(2)),
                                     Db::storedText(invoices.value(3)), invoices.value(4),
                                     Db::storedText(invoices.value(5)), Db::storedText(invoices.value(6)),
                                     linesOf.value(invoices.value(0).toInt())});
    return true;
}

bool ReportWriterQueries::pendingInvoices(QList<PendingInvoice>* rows)
{
    rows->clear();
    const QString sql = QStringLiteral("SELECT DISTINCT Invoice.AccountNumber,Invoice.MyNumber,Owner.Surname,")
        + nameRest()
        + QStringLiteral(" FROM Invoice LEFT JOIN Owner ON Owner.AccountNumber=Invoice.AccountNumber "
                         "WHERE Invoice.Status='P' ORDER BY Invoice.MyNumber");
    QSqlQuery query;
    if (!read(query, sql))
        return false;
    while (query.next())
        rows->append(PendingInvoice{Db::storedText(query.value(0)), Db::storedText(query.value(1)),
                                    Db::storedText(query.value(2)), Db::storedText(query.value(3))});
    return true;
}

// ---- staff ----

bool ReportWriterQueries::commission(const QDate& start, const QDate& end, QList<Commission>* rows)
{
    rows->clear();
    // Name and rate by an aggregate over the initials, so that every selected value is grouped.
    const QString sql = QStringLiteral("SELECT MAX(Op.Operator),SUM(Sales.Amount) AS Amount,"
                                       "SUM(Sales.Amount)*MAX(Op.Commission)/100.0 AS Commission "
                                       "FROM %1 JOIN %2 ON Op.Initials=Sales.Vet "
                                       "GROUP BY Op.Initials ORDER BY Op.Initials")
                            .arg(QLatin1String(operatorsByInitials), sales(QStringLiteral("='Goods'"), false));
    QSqlQuery query;
    if (!read(query, sql, DateRange::days(start, end).values()))
        return false;
    while (query.next())
        rows->append(Commission{Db::storedText(query.value(0)), centsOf(query.value(1)), query.value(2).toDouble()});
    return true;
}

bool ReportWriterQueries::personnel(const QDate& start, const QDate& end, QList<Personnel>* rows, qint64* total)
{
    rows->clear();
    *total = 0;
    const QStringList& categories = performanceCategories();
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
    if (!read(query, sql, DateRange::days(start, end).values()))
        return false;
    // Operators are told apart by name: two with one name share a row.
    QMap<QString, std::array<qint64, 9>> byName;
    while (query.next()) {
        const int field = int(categories.indexOf(ReportXml::codeValue(query.value(1))));
        if (field < 0)
            continue;
        const QString name = Db::storedText(query.value(0));
        auto found = byName.find(name);
        if (found == byName.end())
            found = byName.insert(name, std::array<qint64, 9>{});
        const qint64 value = centsOf(query.value(2));
        (*found)[field] += value;
        *total += value;
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        rows->append(Personnel{it.key(), it.value()});
    return true;
}
