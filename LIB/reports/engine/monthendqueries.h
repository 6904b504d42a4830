// The month end's and the period performance's figures read with grouped statements: the
// month's Journal rows summed per date and code, the nine categories in one statement, the tax
// totals from three statements over all the month's completed invoices, the six payment kinds in
// one statement, and the debtors' balances and aged amounts in one statement over the ledger
// before the month. Periods are half-open ranges on the date columns. A failed statement ends the
// run where one statement per invoice or debtor would have ended it; a failed grouped
// category or payment-kind statement leaves out every row it would have given.
#ifndef MONTHENDQUERIES_H
#define MONTHENDQUERIES_H

#include "daterange.h"
#include "monthendsource.h"

class ReportReader;

class MonthEndQueries : public MonthEndSource
{
public:
    MonthEndQueries(ReportReader& run, const Selection& selection);

    Outcome dayRows(QList<DayRows>* rows) override;
    Outcome income(const QDate& first, const QDate& last, bool leaveOutRoving, Income* income) override;
    Outcome taxInvoices(QList<TaxInvoice>* invoices) override;
    Outcome receipts(Receipts* receipts) override;
    Outcome debtors(QList<Debtor>* debtors) override;
    Outcome stock(Stock* stock) override;

    // The nine categories of the income, in their order.
    static const QStringList& categories();
    // The stock tables of the valuation, in their order.
    static const QStringList& stockTables();

private:
    QString roving() const;
    // The debtors from the ledger's summary (AccountSummary) and the rows since the cut-offs.
    Outcome summaryDebtors(QList<Debtor>* debtors);

    ReportReader& m_run;
    Selection m_selection;
    DateRange::Bounds m_month;
};

#endif
