// "Client Debt/Credit" (balances split into age bands) and "Bad Debtors".
#include "reportbuilder.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <array>

#include "accountsummary.h"
#include "ledgerrules.h"
#include "reportxml.h"
#include "stockxml.h"
#include "utility.h"

namespace {
qint64 centsOf(const QVariant& value)
{
    return qRound64(ReportXml::cents(value) * 100.0);
}

QString amount(qint64 cents)
{
    return ReportXml::money(double(cents) / 100.0);
}

// The six figures a totals row adds up: payments, invoiced, and the four age bands.
struct Figures {
    qint64 paid = 0;
    qint64 invoiced = 0;
    qint64 band[4] = {0, 0, 0, 0}; // 120+, 90, 60, 30

    qint64 overdue() const { return band[0] + band[1] + band[2] + band[3]; }
    qint64 current() const { return invoiced - overdue() + paid; }
    qint64 total() const { return invoiced + paid; }
    void add(const Figures& other)
    {
        paid += other.paid;
        invoiced += other.invoiced;
        for (int i = 0; i < 4; ++i)
            band[i] += other.band[i];
    }
};

void putFigures(ReportSheet& sheet, const Figures& f)
{
    for (int i = 0; i < 4; ++i)
        sheet.setCell(4 + i, amount(f.band[i]));
    sheet.setCell(8, amount(f.current()));
    sheet.setCell(9, amount(f.total()));
}
} // namespace

bool ReportBuilder::ownerDebt(ReportSheet& sheet, const QDate& today)
{
    m_run.busy();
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
        if (!select(query, recent, QVariantList(cutOffs) << cutOffs.first()))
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
        if (!select(query, figures))
            return false;
    } else if (!select(query, sql, cutOffs)) {
        return false;
    }

    sheet.reset();
    sheet.setColumn(0, tr("Client"), 150);
    sheet.setColumn(1, tr("Acc #"), 60);
    sheet.setColumn(2, tr("Tel Home"), 80);
    sheet.setColumn(3, tr("Tel Work"), 80);
    sheet.setColumn(4, QStringLiteral("120+ "), 52, Qt::AlignRight);
    sheet.setColumn(5, QStringLiteral("90   "), 52, Qt::AlignRight);
    sheet.setColumn(6, QStringLiteral("60   "), 52, Qt::AlignRight);
    sheet.setColumn(7, QStringLiteral("30   "), 52, Qt::AlignRight);
    sheet.setColumn(8, tr("Curr."), 52, Qt::AlignRight);
    sheet.setColumn(9, tr("Total"), 60, Qt::AlignRight);

    Figures debt;
    Figures credit;
    while (query.next()) {
        QCoreApplication::processEvents();
        if (query.value(1).toInt() == 0)
            continue; // only quotes and voided receipts: not an account of the balance list
        const int account = query.value(0).toInt();
        const qint64 balance = centsOf(query.value(2));
        if (account == 1)
            qDebug("Cash Acc, Bal: %f", double(balance) / 100.0);
        if (balance == 0)
            continue;
        qDebug("Acc: %d, Bal %f", account, double(balance) / 100.0);

        Figures f;
        f.paid = centsOf(query.value(3));
        f.invoiced = centsOf(query.value(4));
        const std::array<double, 4> recent = since.value(account, std::array<double, 4>{0, 0, 0, 0});
        qint64 earlier = 0; // the bands already worked out
        for (int i = 0; i < 4; ++i) {
            const QVariant before = summary ? QVariant(query.value(5 + i).toDouble() - recent[i]) : query.value(5 + i);
            f.band[i] = std::max<qint64>(0, centsOf(before) + f.paid) - earlier;
            earlier += f.band[i];
        }

        qDebug("Add Item for Acc %d", account);
        sheet.addRow(f.overdue() > 0 ? 2 : 0);
        if (!query.value(9).isNull()) {
            sheet.setCell(0, nameCell(query.value(9), query.value(10)));
            sheet.setCell(1, Utility::storedText(query.value(0)));
            sheet.setCell(2, Utility::storedText(query.value(11)));
            sheet.setCell(3, Utility::storedText(query.value(12)));
        }
        putFigures(sheet, f);
        (balance > 0 ? debt : credit).add(f);
    }

    sheet.addRow(1);
    sheet.setCell(0, tr("zzz- Debt Totals -zzz"));
    putFigures(sheet, debt);
    sheet.addRow(1);
    sheet.setCell(0, tr("zzz- Credit Totals -zzz"));
    putFigures(sheet, credit);
    m_run.idle();
    return true;
}

bool ReportBuilder::badDebtors(ReportSheet& sheet)
{
    m_run.busy();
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
    if (!select(query, sql))
        return false;
    sheet.reset();
    sheet.setColumn(0, tr("Acc No."), 50);
    sheet.setColumn(1, tr("Client"), 150);
    sheet.setColumn(2, tr("Balance"), 70, Qt::AlignRight);
    sheet.setColumn(3, tr("Identity No."), 120);
    sheet.setColumn(4, tr("Home Tel."), 90);
    sheet.setColumn(5, tr("Work Tel."), 90);
    sheet.setColumn(6, tr("Cellular."), 90);
    sheet.setColumn(7, tr("Physical Address"), 220);
    sheet.setColumn(8, tr("Postal Address"), 220);
    sheet.setColumn(9, tr("Notes"), 220);
    while (query.next()) {
        sheet.addRow();
        sheet.setCell(0, Utility::storedText(query.value(2)));
        sheet.setCell(1, titleFirstCell(query.value(0), query.value(1)));
        sheet.setCell(2, StockXml::fixed(ReportXml::cents(query.value(3))));
        for (int i = 3; i <= 9; ++i)
            sheet.setCell(i, Utility::storedText(query.value(i + 1)));
    }
    m_run.idle();
    return true;
}
