// The report builders of the report writer: each fills a ReportSheet with the rows its report's
// reads give (ReportWriterQueries, LIB/reports: the statements), with no window and no prompt
// (the report page asks its questions first and hands the answers in).
//
// Every builder follows one contract: the wait cursor while it works; its reads run before the
// sheet is reset where the report keeps the previous list on a failure; a failed statement goes
// to Utility::showDBError and, when that showed an error, the builder stops (the sheet keeps
// what it got) and returns false; stored names pass Utility::rot13. Amounts are worked in whole
// cents, so a figure is the same on SQLite, MariaDB and PostgreSQL.
//
// Where the reports once ran one statement per item or per account, one grouped statement gives
// the same cells, rows, order, status texts and debug traces.
//
// Definitions, one file per group of reports:
//   reportbuilder_sales.cpp     category performance, client purchases
//   reportbuilder_clients.cpp   new clients, all clients, client expenditure
//   reportbuilder_debt.cpp      client debt/credit, bad debtors
//   reportbuilder_stock.cpp     stock levels, stock values, drug levels
//   reportbuilder_activity.cpp  daily activity, pending invoices
//   reportbuilder_staff.cpp     commission, personnel performance
#ifndef REPORTBUILDER_H
#define REPORTBUILDER_H

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "reportrun.h"
#include "reportsheet.h"
#include "reportwriterqueries.h"

class Utility;

class ReportBuilder
{
public:
    explicit ReportBuilder(Utility* utility);

    // ---- category performance and product sales ----
    // The nine price-list categories of the performance reports.
    static const QStringList& performanceCategories();
    // The six categories that hold stock, in their fixed order.
    static const QStringList& stockCategories();
    // The first day of the six periods that end with the period of `date`.
    static QDate firstPeriod(const QDate& date, bool daily);
    // The performance of a category's active items over six days or months (sum: summed
    // quantities, else the number of lines).
    bool dispenseTotals(ReportSheet& sheet, const QString& category, bool sum, const QDate& date, bool daily);
    // "Client Purchases": who took which stock product from start to end (both included).
    bool productSales(ReportSheet& sheet, const QDate& start, const QDate& end);

    // ---- clients ----
    bool newOwners(ReportSheet& sheet, const QDate& date);
    bool newOwnersDetailed(ReportSheet& sheet, const QDate& start, const QDate& end);
    bool allOwners(ReportSheet& sheet);
    bool ownerExpenditure(ReportSheet& sheet, const QDate& date);
    bool fullOwnerExpenditure(ReportSheet& sheet, const QDate& date);

    // ---- debts ----
    // "Client Debt/Credit" with the age bands counted back from today.
    bool ownerDebt(ReportSheet& sheet, const QDate& today);
    bool badDebtors(ReportSheet& sheet);

    // ---- stock ----
    // The seven "Stock Levels" columns on a reset sheet (what a cancelled category choice shows).
    static void stockLevelsColumns(ReportSheet& sheet);
    // The items of a stock category; analyse: compare each stored quantity with the level the
    // stock records give.
    bool stockLevels(ReportSheet& sheet, const QString& category, bool analyse);
    bool stockValues(ReportSheet& sheet);
    bool drugs(ReportSheet& sheet, int minimumSchedule);
    // The stock levels that the records give for every item of a category, by code (the level
    // of Utility::getStockLevelFromTrace, for all items at once). False when a statement failed.
    // (ReportWriterQueries::stockLevelsFromTrace.)
    bool stockLevelsFromTrace(const QString& category, QHash<QString, double>* levels);

    // ---- invoices ----
    bool dailyActivity(ReportSheet& sheet, const QDate& start, const QDate& end);
    bool pendingInvoices(ReportSheet& sheet);

    // ---- staff ----
    bool commission(ReportSheet& sheet, const QDate& start, const QDate& end);
    bool personnelPerformance(ReportSheet& sheet, const QDate& start, const QDate& end);

    // A text of the report writer through the translation (context "Admin").
    static QString tr(const char* text);

private:
    // Surname (rot13) and the joined second value, as one cell.
    QString nameCell(const QString& surname, const QString& rest) const;
    // The title-first name form: the joined first value and the surname (rot13).
    QString titleFirstCell(const QString& first, const QString& surname) const;
    // The two expenditure reports: the month's (full false) or all time's with month and year.
    bool expenditure(ReportSheet& sheet, const QDate& date, bool full);
    // Status text, and the pending events handled so that it shows.
    void progress(const QString& text);

    Utility* m_utils;
    ReportRun m_run;
    // The reads, in the dialect of "/Global/DBDriver" as the run read it.
    ReportWriterQueries m_queries;
};

#endif
