// "Client Debt/Credit" (balances split into age bands) and "Bad Debtors".
#include "reportbuilder.h"

#include <QCoreApplication>
#include <QtDebug>

#include "reportxml.h"
#include "stockxml.h"

namespace {
// Amounts are added up as whole cents and become a fraction only here, for display: 12345 is
// passed on as 123.45. Sums therefore gather no rounding error.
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
    // Payments are added, not subtracted, so they count as negative amounts. With invoiced 50000,
    // paid -20000 and bands adding up to 10000, current is 20000 and total is 30000. The four
    // bands and current always add up to total, so columns 4 to 8 of a row sum to column 9.
    qint64 current() const { return invoiced - overdue() + paid; }
    qint64 total() const { return invoiced + paid; }
    // Only the stored figures are added. Current and total are derived from them by plain sums, so
    // they come out right for the totals row too.
    void add(const Figures& other)
    {
        paid += other.paid;
        invoiced += other.invoiced;
        for (int i = 0; i < 4; ++i)
            band[i] += other.band[i];
    }
};

// Fills columns 4 to 9 for client rows and totals rows alike. The bands go in oldest first,
// matching the headings in ownerDebt().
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
    QList<ReportWriterQueries::Debt> rows;
    if (!m_queries.debts(today, &rows))
        return false;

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
    for (const ReportWriterQueries::Debt& row : rows) {
        // Lets the window repaint and react during a long list. Other event handlers can run here
        // between two rows.
        QCoreApplication::processEvents();
        const int account = row.account;
        const qint64 balance = row.balance;
        // This stands before the zero test, so the balance of account 1 is logged even when it is
        // zero and gets no row.
        if (account == 1)
            qDebug("Cash Acc, Bal: %f", double(balance) / 100.0);
        // A settled account gets no row and adds nothing to either total, even if its payments and
        // invoices are not zero.
        if (balance == 0)
            continue;
        qDebug("Acc: %d, Bal %f", account, double(balance) / 100.0);

        Figures f;
        f.paid = row.paid;
        f.invoiced = row.invoiced;
        for (int i = 0; i < 4; ++i)
            f.band[i] = row.band[i];

        qDebug("Add Item for Acc %d", account);
        // Only a positive sum of the age bands gives state 2. A client who owes nothing but
        // current amounts gets state 0.
        sheet.addRow(f.overdue() > 0 ? 2 : 0);
        // Without a name the first four cells stay empty, but the figures are still shown and
        // counted.
        if (row.named) {
            sheet.setCell(0, nameCell(row.surname, row.rest));
            sheet.setCell(1, row.accountText);
            sheet.setCell(2, row.telHome);
            sheet.setCell(3, row.telWork);
        }
        // The sign of the balance picks the totals row that receives these figures, not the sign
        // of their own total.
        putFigures(sheet, f);
        (balance > 0 ? debt : credit).add(f);
    }

    // Both totals rows are added even when no client falls under them, and then show zero amounts.
    // Their zzz- prefix places them after ordinary names in an ascending text sort.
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
    QList<ReportWriterQueries::BadDebtor> rows;
    if (!m_queries.badDebtors(&rows))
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
    for (const ReportWriterQueries::BadDebtor& row : rows) {
        sheet.addRow();
        sheet.setCell(0, row.account);
        sheet.setCell(1, titleFirstCell(row.first, row.surname));
        sheet.setCell(2, StockXml::fixed(row.balance));
        // The seven fields go to columns 3 to 9 by position, so their order in the query is tied
        // to the headings above.
        for (int i = 3; i <= 9; ++i)
            sheet.setCell(i, row.fields[i - 3]);
    }
    m_run.idle();
    return true;
}
