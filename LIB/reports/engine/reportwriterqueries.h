// The reads of the administration program's report writer, without widgets: each report's
// statements, with their values bound, giving its rows as plain structs. The report page's
// builders (Admin/reportwriter) ask for the rows and fill the report list from them.
//
// Every read goes through the ReportReader it is given (the administration program's ReportRun:
// the error shown once, the wait cursor). A read that failed with an error shown ends the report:
// the function returns false, with the rows it had read before it where a report shows those
// (the new clients by month, the stock values). A read that failed without an error reads as no
// rows, and the report goes on.
//
// Text from the database is the stored text (Db::storedText); a client's surname and a patient's
// name are given as stored (the page passes them through rot13). Amounts are worked in whole
// cents, so a figure is the same on SQLite, MariaDB and PostgreSQL. The statements join texts in
// the dialect of the driver given ("QMYSQL3": CONCAT, every other driver "||"); a category that
// names a table is one of the fixed lists below, else nothing is read.
#ifndef REPORTWRITERQUERIES_H
#define REPORTWRITERQUERIES_H

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

#include "daterange.h"

class QSqlQuery;
class ReportReader;

class ReportWriterQueries
{
public:
    ReportWriterQueries(ReportReader& reader, const QString& driver);

    // The nine price-list categories of the performance reports.
    static const QStringList& performanceCategories();
    // The six categories that hold stock, in their fixed order.
    static const QStringList& stockCategories();

    // ---- category performance and product sales ----
    struct PerformanceItem {
        QString description;
        QString code;
        std::array<qint64, 6> thousandths{}; // the figure of each period, in thousandths
    };
    // The category's active items by description with the figure of each of the periods: the
    // summed quantity (sum) or the number of lines of the item's code. False when a read failed.
    bool performance(const QString& category, bool sum, const QList<DateRange::Bounds>& periods,
                     QList<PerformanceItem>* items);
    struct ProductSale {
        QString surname; // as stored
        QString rest;    // two blanks, title, a blank, initials
        QString account;
        QVariant category;
        QString description;
        QVariant quantity;
    };
    // "Client Purchases": the stock items each client took from start to end (invoices and
    // returns); lines without a patient or a client are left out.
    bool productSales(const QDate& start, const QDate& end, QList<ProductSale>* rows);

    // ---- clients ----
    // The clients created in each of the six months from first: one count a month, in order (a
    // null text where the read gave no row). On a failure the months read before it.
    bool newClientsByMonth(const QDate& first, QStringList* counts);
    struct NewClient {
        QString first;   // title, two blanks, initials, a blank
        QString surname; // as stored
        QString account;
        QVariant created;
    };
    bool newClients(const QDate& start, const QDate& end, QList<NewClient>* rows);
    struct Client {
        QString first;   // title, a blank, initials, a blank
        QString surname; // as stored
        // account, identity number, home, work and cell numbers, physical, postal and e-mail
        // addresses
        std::array<QString, 8> fields;
        QVariant lastVisit; // null without any ledger row
    };
    bool clients(QList<Client>* rows);
    struct Expenditure {
        QString surname; // as stored
        QString rest;
        QString account;
        double total = 0; // the month's (full: all time's)
        double month = 0; // full only
        double year = 0;  // full only
    };
    // What each client spent in the month of date, largest first, clients whose month came to
    // more than 0.01; full: every client's all-time figure with the month's and year's.
    bool expenditure(const QDate& date, bool full, QList<Expenditure>* rows);

    // ---- debts ----
    struct Debt {
        int account = 0;
        QString accountText;
        qint64 balance = 0; // cents
        qint64 paid = 0;
        qint64 invoiced = 0;
        qint64 band[4] = {0, 0, 0, 0}; // the overdue invoices: 120+, 90, 60, 30 days
        bool named = false; // the account has a client row
        QString surname;    // as stored
        QString rest;
        QString telHome;
        QString telWork;
    };
    // The balance of every account with ledger entries, with its payments, invoices and the
    // invoices due in the age bands counted back from today; with the ledger's summary, only
    // the accounts it shows with a balance, and the cash account.
    bool debts(const QDate& today, QList<Debt>* rows);
    struct BadDebtor {
        QString first;   // title, a blank, initials, a blank
        QString surname; // as stored
        QString account;
        double balance = 0;
        // identity number, home, work and cell numbers, physical and postal addresses, notes
        std::array<QString, 7> fields;
    };
    bool badDebtors(QList<BadDebtor>* rows);

    // ---- stock ----
    struct StockItem {
        QString code;
        QString description;
        QString unit;
        QVariant price;
        QVariant cost;
        QVariant quantity;
        double value = 0; // cost times quantity
    };
    // The active stock items of a category (not those marked ReOrder -1) by description.
    bool stockItems(const QString& category, QList<StockItem>* rows);
    // The stock levels that the records give for every item of a category, by code (the level
    // of Utility::getStockLevelFromTrace, for all items at once).
    bool stockLevelsFromTrace(const QString& category, QHash<QString, double>* levels);
    struct StockValue {
        QString category;
        double value = 0;
    };
    // The value on hand of each stock category; on a failure the categories read before it.
    bool stockValues(QList<StockValue>* rows);
    struct Drug {
        QString code;
        QString description;
        QString unit;
        QString schedule;
        double quantity = 0;
    };
    // The active medicines of a schedule from minimumSchedule up, by schedule and description.
    bool drugs(int minimumSchedule, QList<Drug>* rows);

    // ---- invoices ----
    struct ActivityLine {
        QVariant date;
        QString vet;
        QVariant category;
        QVariant quantity;
        QString unit;
        QString description;
    };
    struct ActivityInvoice {
        QString surname; // as stored
        QString rest;
        QString patient; // as stored
        QVariant weight;
        QString sex;
        QString breed;
        QList<ActivityLine> lines;
    };
    // The invoices of the period in date order with their client, patient and lines.
    bool dailyActivity(const QDate& start, const QDate& end, QList<ActivityInvoice>* rows);
    struct PendingInvoice {
        QString account;
        QString number;
        QString surname; // as stored
        QString rest;
    };
    bool pendingInvoices(QList<PendingInvoice>* rows);

    // ---- staff ----
    struct Commission {
        QString name;
        qint64 sales = 0; // cents
        double commission = 0;
    };
    // Each operator's counted sales of goods over the period, with the commission at his rate.
    bool commission(const QDate& start, const QDate& end, QList<Commission>* rows);
    struct Personnel {
        QString name;
        std::array<qint64, 9> cents{}; // by performance category
    };
    // Each operator's counted sales of the nine categories over the period, by name (two
    // operators of one name share a row), and their total.
    bool personnel(const QDate& start, const QDate& end, QList<Personnel>* rows, qint64* total);

private:
    // Runs a read; false when it failed with the error shown (the report ends). A failure
    // without an error reads as no rows.
    bool read(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList());
    // The texts joined by the database in the driver's dialect.
    QString joined(const QStringList& parts) const;
    // The client name forms of the statements: the second value of the surname-first form (two
    // blanks, title, a blank, initials), and the title-first value (title, gap, initials, a
    // blank) that the surname follows.
    QString nameRest() const;
    QString titleFirst(const char* gap) const;

    ReportReader& m_reader;
    QString m_driver;
};

#endif
