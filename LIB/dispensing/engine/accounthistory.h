// The posted documents of a client account for a period: the rows of the account history page,
// read from the ledger (Journal), without widgets.
//
// The rows of a period are the account's rows dated in it whose Status is not "R", together
// with every open invoice of the account (code "I", CrossRef 0) whatever its date and status.
// Periods are date ranges (DateRange), so the ledger's index on (AccountNumber, MyDate) serves
// them on every dialect:
//   Today       the day itself;
//   This Week   from the Sunday before today (a week back when today is a Sunday) onwards;
//   This Month  the first to the last day of the month;
//   This Year   the first to the last day of the year;
//   Forever     every date.
// Where a row shows is told by its ledger code: invoices ("I", "VI"), receipts ("R", "VR",
// shown with the sign turned, since receipts are posted negative), quotes ("Q") and returns
// ("RF", "VF"); the void codes show greyed; interest ("IA"), the new account's row ("CR") and any
// other code are not listed.
#ifndef ACCOUNTHISTORY_H
#define ACCOUNTHISTORY_H

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class QSqlQuery;

class AccountHistory {
public:
    // The entries of the period combo box, in order.
    enum Period { Today = 0, ThisWeek, ThisMonth, ThisYear, Forever };
    enum List { Invoices, Receipts, Quotes, Returns, NotListed };

    struct Row {
        int number = 0;
        QString date; // "yyyy-MM-dd"
        double amount = 0; // as stored (without the rounding adjustment)
        QString code; // the ledger code, trimmed
        int crossRef = 0;
    };

    // Where a row of this ledger code shows.
    struct Placement {
        List list = NotListed;
        bool voided = false;
        double sign = 1; // the amount shown is sign x Amount
    };
    static Placement place(const QString& code);

    // The date condition of the period (" AND ..." on MyDate; empty for Forever) with its values
    // appended to *values.
    static QString periodCondition(Period period, const QDate& today, QVariantList* values);

    // The statement of the period for the account; *values gets its bound values in order.
    static QString statement(int account, Period period, const QDate& today, QVariantList* values);

    // Reads the rows on the default connection, in date order. False when the statement failed:
    // *query then holds the error for Utility::showDBError, and *rows is empty.
    static bool load(int account, Period period, const QDate& today, QList<Row>* rows, QSqlQuery* query);
};

#endif
