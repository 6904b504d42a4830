/*
 * Builds one SELECT on the Journal table for an account and a period, reads its rows in date
 * order, and tells in which list a ledger code shows. load gets the SQL from statement, which
 * takes the date part from periodCondition; each appends its bound values as it adds its
 * placeholders, so text and values must change together. place is separate: the caller applies it
 * to the code of a row. No state is kept between calls.
 */
#include "accounthistory.h"

#include <QSqlQuery>

#include "clientfields.h"
#include "daterange.h"
#include "dispensestore.h"
#include "ledgerrules.h"
#include "storedtext.h"

AccountHistory::Placement AccountHistory::place(const QString& code)
{
    struct Entry {
        LedgerCode::Code code;
        List list;
        double sign;
    };
    static const Entry entries[] = {
        {LedgerCode::Invoice, Invoices, 1},     {LedgerCode::VoidedInvoice, Invoices, 1},
        {LedgerCode::Receipt, Receipts, -1},    {LedgerCode::VoidedReceipt, Receipts, -1},
        {LedgerCode::Quote, Quotes, 1},         {LedgerCode::Return, Returns, 1},
        {LedgerCode::VoidedReturn, Returns, 1},
    };
    for (const Entry& e : entries) {
        // The comparison is exact, so the code must come in trimmed, as load delivers it.
        if (code == LedgerCode::text(e.code))
            return Placement{e.list, LedgerRules::isVoided(code), e.sign};
    }
    // An unknown code gets the default placement, NotListed.
    return Placement();
}

QString AccountHistory::periodCondition(Period period, const QDate& today, QVariantList* values)
{
    DateRange::Bounds bounds;
    switch (period) {
    case Today:
        bounds = DateRange::day(today);
        break;
    case ThisWeek:
        // Monday is day 1, Sunday day 7: from the Sunday before today, or a week back on a
        // Sunday; no end.
        *values << DateRange::text(today.addDays(-today.dayOfWeek()));
        // On a Wednesday, day 3, the bound is three days back, a Sunday. It is the only value, so
        // the range below is skipped.
        return QStringLiteral(" AND MyDate>=?");
    case ThisMonth:
        bounds = DateRange::month(today);
        break;
    case ThisYear:
        bounds = DateRange::days(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
        break;
    case Forever:
        return QString();
    }
    *values << bounds.values();
    return QStringLiteral(" AND ") + DateRange::condition(QStringLiteral("MyDate"));
}

QString AccountHistory::statement(int account, Period period, const QDate& today, QVariantList* values)
{
    values->clear();
    *values << account;
    // The values run in the order account, period values, account, matching the placeholders from
    // left to right.
    QString sql = QStringLiteral("SELECT MyNumber,MyDate,Amount,Description,CrossRef FROM Journal "
                                 "WHERE ")
        + LedgerRules::notRoving() + QStringLiteral(" AND AccountNumber=?") + periodCondition(period, today, values);
    // AND binds before OR: every open invoice of the account as well, whatever its date.
    sql +=
        QStringLiteral(" OR (AccountNumber=? AND ") + LedgerRules::openInvoice() + QStringLiteral(") ORDER BY MyDate");
    *values << account;
    return sql;
}

bool AccountHistory::load(int account, Period period, const QDate& today, QList<Row>* rows, QSqlQuery* query)
{
    rows->clear();
    QVariantList values;
    const QString sql = statement(account, period, today, &values);
    // Read once, in order: the rows need not be kept by the driver as well.
    query->setForwardOnly(true);
    if (!DispenseStore::select(*query, sql, values))
        return false;
    while (query->next()) {
        // The value indexes follow the column order of the SELECT in statement.
        Row row;
        row.number = query->value(0).toInt();
        row.date = ClientFields::dateText(query->value(1));
        row.amount = query->value(2).toDouble();
        row.code = Db::storedText(query->value(3)).trimmed();
        row.crossRef = query->value(4).toInt();
        *rows << row;
    }
    return true;
}
