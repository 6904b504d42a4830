// The month end's documents: the daily totals ("monthend1"), the income by category
// ("monthend2"), the month-end summary ("monthend3") with the lines of the VAT-return file, and
// the period performance (a "monthend2" document for any first and last day), built from a
// source's figures.
#ifndef MONTHENDDOCUMENTS_H
#define MONTHENDDOCUMENTS_H

#include <QString>

#include "monthendsource.h"
#include "reportxml.h"

class Utility;

class MonthEndDocuments
{
public:
    MonthEndDocuments(Utility* utility, const MonthEndSource::Selection& selection);

    QString daily(const QList<MonthEndSource::DayRows>& rows);
    QString income(const MonthEndSource::Income& income);
    // The tax totals of the summary, from the counted invoices.
    void taxTotals(const QList<MonthEndSource::TaxInvoice>& invoices);
    // The VAT-return file of the month (twelve lines), from the tax totals.
    QString vatFile() const;
    // stock null: not the current month ("n/a").
    QString summary(const MonthEndSource::Receipts& receipts, const QList<MonthEndSource::Debtor>& debtors,
                    const MonthEndSource::Stock* stock, double interest);

    static QString performance(Utility* utility, const QDate& first, const QDate& last,
                               const MonthEndSource::Income& income);

    // The VAT registration number of the practice's seventh line: what follows its last blank
    // when that is five characters or more, else the whole line.
    static QString vatNumber(const QString& line);

private:
    void head(const char* type);
    static void practice(ReportXml& xml, Utility* utility);
    static void incomeItems(ReportXml& xml, const MonthEndSource::Income& income, double roundingValue);

    Utility* m_utils;
    MonthEndSource::Selection m_selection;
    ReportXml m_xml;
    QString m_roving;
    // The tax totals.
    double m_lines = 0, m_rounding = 0, m_taxed1 = 0, m_tax1 = 0, m_taxed2 = 0, m_tax2 = 0, m_exempt = 0;
};

#endif
