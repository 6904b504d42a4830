// The period reports' figures read with their statements in the per-row form: one
// statement per account, invoice, receipt, line, category, payment kind and debtor, the day and
// month filters as LIKE on the date text. The tests build the documents from these sources and
// from the library's grouped statements and compare them byte for byte.
//
// Where a dialect reads a statement apart from MySQL, the text says what MySQL means: the date
// filters read the date text on PostgreSQL (which refuses LIKE on a date) and the day of a SQLite
// value with a time part ("up to and including the day").
#ifndef ROWFORMS_H
#define ROWFORMS_H

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "cashupqueries.h"
#include "database.h"
#include "monthendqueries.h"
#include "money.h"
#include "reportxml.h"
#include "utility.h"

namespace RowForms {

// Asked anew by the helpers that depend on the dialect, so the same sources follow whichever
// database the test has open at the time.
inline QString driver()
{
    return Db::currentDriver(Utility::store());
}

// "col LIKE 'pattern'" as each dialect reads the date text.
inline QString like(const QString& column, const QString& pattern)
{
    // PostgreSQL gets a CAST around the column, the other dialects the bare column. The pattern
    // goes between quotes as it stands, so it must hold no quote of its own.
    const QString text = Db::isPostgres(driver()) ? QStringLiteral("CAST(%1 AS VARCHAR(32))").arg(column) : column;
    return text + QStringLiteral(" LIKE '") + pattern + QLatin1Char('\'');
}

// The day of a date column, for "<=" a day.
inline QString day(const QString& column)
{
    // On SQLite the value is compared as text, where '2024-03-04T10:00:00' sorts after
    // '2024-03-04' and "<=" that day would drop it. Its first ten characters compare equal to the
    // day.
    return Db::isSqlite(driver()) ? QStringLiteral("substr(%1,1,10)").arg(column) : column;
}

// Runs a statement; false (with a warning) when it failed, so the comparison fails.
inline bool query(QSqlQuery& q, const QString& sql)
{
    // A fresh query on the default connection replaces whatever the caller's object held, so a
    // result still being read must sit in another object. The callers keep the outer list and the
    // inner reads in separate queries for this reason.
    q = QSqlQuery();
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The sum of the first column over the rows (a sum over no rows counts as 0).
inline double sum(const QString& sql, bool* ok)
{
    // A failure sets *ok to false and success leaves it alone. The caller starts the flag at true
    // and passes it through a series of sums, so one failed statement is still known after the
    // later ones succeed.
    QSqlQuery q;
    if (!query(q, sql)) {
        *ok = false;
        return 0;
    }
    double total = 0;
    while (q.next())
        total += q.value(0).toDouble();
    return total;
}

// Gives an empty name, with *ok untouched, for an account that starts with '-' (no statement is
// run) and for one without an Owner row. A failed statement alone clears *ok. The account is
// placed in the text unescaped.
inline QString surname(const QString& account, bool* ok)
{
    if (account.startsWith(QLatin1Char('-')))
        return QString();
    QSqlQuery q;
    if (!query(q, QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber='") + account + QLatin1Char('\''))) {
        *ok = false;
        return QString();
    }
    return q.next() ? Utility::storedText(q.value(0)) : QString();
}

// The cash-up's figures by one statement per row. A list statement picks the accounts, invoices,
// receipts or sales, then further statements fill in each entry. A failed list statement returns
// false at once with an empty list. A failed inner statement lets the loop go on and makes the
// result false at the end, so the list may be full although the call failed.
class CashUp : public CashUpSource
{
public:
    // For 4 March 2024 the pattern is '2024-03-04%%'; two percent signs match in LIKE just as one
    // does. The roving fragment begins with AND, so it can only follow a condition already in the
    // WHERE, and it is empty when roving rows are wanted.
    explicit CashUp(const Selection& s)
        : m_s(s)
        , m_pattern(s.day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("%%"))
        , m_roving(s.roving ? QString() : QStringLiteral(" AND Journal.Status!='R' "))
    {
    }

    bool daily() const { return m_s.kind == Selection::Daily; }
    // The daily run skips rows with status P or Y, the run by date skips Y alone, so rows already
    // taken into a cash-up count again there. A NULL status fails "!=" in SQL, so a row needs a
    // non-null status to be read as open.
    QString open() const { return daily() ? QStringLiteral("AND Status!='P' AND Status!='Y' ") : QStringLiteral("AND Status!='Y' "); }
    QString dayLike() const { return like(QStringLiteral("MyDate"), m_pattern); }

    bool accounts(QList<Account>* rows) override
    {
        rows->clear();
        QSqlQuery list;
        if (!query(list, QStringLiteral("SELECT DISTINCT AccountNumber FROM Journal WHERE ") + dayLike() + QLatin1Char(' ')
                             + m_roving + open()
                             + QStringLiteral("AND Description!='Q' AND Description!='VF' AND Description!='VI' "
                                              "AND Description!='VR' ORDER BY AccountNumber")))
            return false;
        bool ok = true;
        while (list.next()) {
            Account a;
            a.acc = Utility::storedText(list.value(0));
            a.surname = surname(a.acc, &ok);
            // The shared front part of the two sums ends right after the account's closing quote,
            // so each sum can add its own AND with the Description it wants.
            const QString mine = QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE ") + dayLike() + QLatin1Char(' ')
                + m_roving + open() + QStringLiteral("AND AccountNumber='") + a.acc + QLatin1Char('\'');
            a.invoiced = ReportXml::cents(sum(mine + QStringLiteral(" AND (Description='I' OR Description='RF')"), &ok));
            a.paid = ReportXml::cents(sum(mine + QStringLiteral(" AND Description='R'"), &ok));
            const QString notVoid = QStringLiteral(" AND Description!='VF' AND Description!='VI' AND Description!='VR' AND Description!='Q'");
            // The daily balance leaves out open(), so the day's rows with status P or Y count in
            // it. With an invoice of 100.00 already marked P and an open receipt of -40.00,
            // invoiced is 0, paid is -40.00 and the balance is 60.00. By date, the balance takes
            // in everything up to and including the chosen day, again whatever its status.
            if (daily())
                a.balance = ReportXml::cents(sum(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE ") + dayLike()
                                                     + m_roving + QStringLiteral(" AND AccountNumber='") + a.acc
                                                     + QLatin1Char('\'') + notVoid,
                                                 &ok));
            else
                a.balance = ReportXml::cents(sum(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber='")
                                                     + a.acc + QLatin1Char('\'') + m_roving + notVoid + QStringLiteral(" AND ")
                                                     + day(QStringLiteral("MyDate")) + QStringLiteral("<='")
                                                     + m_s.day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''),
                                                 &ok));
            rows->append(a);
        }
        return ok;
    }

    bool invoices(QList<Invoice>* rows) override
    {
        rows->clear();
        QSqlQuery list;
        if (!query(list, QStringLiteral("SELECT AccountNumber,MyDate,Amount,MyNumber,Rounding FROM Journal WHERE ") + dayLike()
                             + QLatin1Char(' ') + m_roving + open()
                             + QStringLiteral("AND (Description='I' OR Description='RF') AND Amount!='0' ORDER BY MyNumber")))
            return false;
        bool ok = true;
        while (list.next()) {
            Invoice i;
            i.account = list.value(0).toInt();
            i.amount = ReportXml::cents(list.value(2));
            i.number = list.value(3).toInt();
            i.rounding = ReportXml::cents(list.value(4));
            i.surname = surname(QString::number(i.account), &ok);
            // A line flagged Y for both taxes counts in both bases, and a line flagged for neither
            // counts in none. The lines are found by invoice number alone, without a date filter.
            const QString base = QStringLiteral("SELECT SUM(Price) FROM InvoiceItem WHERE InvoiceNumber=") + QString::number(i.number);
            i.base1 = ReportXml::cents(sum(base + QStringLiteral(" AND Tax1='Y'"), &ok));
            i.base2 = ReportXml::cents(sum(base + QStringLiteral(" AND Tax2='Y'"), &ok));
            QSqlQuery rates;
            // The query stands before "&& ok" so that it still runs after an earlier failure. The
            // other way round, the short circuit would skip the read and leave the rates unfilled.
            ok = query(rates, QStringLiteral("SELECT Tax1, Tax2 FROM Invoice WHERE MyNumber=") + QString::number(i.number)) && ok;
            // Without an Invoice row the rates keep the values a new Invoice starts with, and the
            // entry is still listed.
            if (rates.next()) {
                i.rate1 = rates.value(0).toDouble();
                i.rate2 = rates.value(1).toDouble();
            }
            rows->append(i);
        }
        return ok;
    }

    // The Journal row decides which receipts are listed and what their amount is. The split by
    // payment kind comes from the Receipt row of the same number.
    bool receipts(QList<Receipt>* rows) override
    {
        rows->clear();
        QSqlQuery list;
        if (!query(list, QStringLiteral("SELECT AccountNumber,MyDate,Amount,MyNumber FROM Journal WHERE ") + dayLike()
                             + QLatin1Char(' ') + m_roving + open()
                             + QStringLiteral("AND Description='R' AND Amount!='0' ORDER BY MyNumber")))
            return false;
        bool ok = true;
        while (list.next()) {
            Receipt r;
            r.account = list.value(0).toInt();
            r.amount = ReportXml::cents(list.value(2));
            r.number = list.value(3).toInt();
            r.surname = surname(QString::number(r.account), &ok);
            QSqlQuery paid;
            // The columns are read by position into paid[k], so their order here must be that of
            // the payment kinds in the cash-up's interface: discount before EFT.
            // MonthEnd::receipts uses EFT before discount, so the two lists cannot be swapped.
            ok = query(paid, QStringLiteral("SELECT CashAmount,CardAmount,ChequeAmount,DiscountAmount,EFTAmount,BadDebtAmount "
                                            "FROM Receipt WHERE MyNumber='")
                                 + QString::number(r.number) + QLatin1Char('\''))
                && ok;
            // A Journal row without a Receipt row stays in the list, with found and the amounts at
            // their starting values.
            if (paid.next()) {
                r.found = true;
                for (int k = 0; k < KindCount; ++k)
                    r.paid[k] = ReportXml::cents(paid.value(k));
            }
            rows->append(r);
        }
        return ok;
    }

    // The category is used twice, as the value looked for in InvoiceItem and as the name of the
    // stock table. Neither open() nor the roving choice is applied, so a second run on the same
    // day reads the same sales again.
    bool sales(const QString& category, QList<Sale>* rows) override
    {
        rows->clear();
        QSqlQuery list;
        if (!query(list, QStringLiteral("SELECT InvoiceItem.Description, SUM(Quantity),MAX(UnitOfMeasure),Code FROM InvoiceItem,Journal "
                                        "WHERE Category='")
                             + category + QStringLiteral("' AND ") + like(QStringLiteral("InvoiceItem.MyDate"), m_pattern)
                             + QStringLiteral(" AND Journal.MyNumber=InvoiceItem.InvoiceNumber AND "
                                              "(Journal.Description='I' OR Journal.Description='RF')"
                                              "GROUP BY InvoiceItem.Description,Code ORDER BY InvoiceItem.Description,Code")))
            return false;
        bool ok = true;
        while (list.next()) {
            Sale s;
            s.description = Utility::storedText(list.value(0));
            s.quantity = ReportXml::decimalValue(list.value(1));
            s.uom = Utility::storedText(list.value(2));
            s.code = Utility::storedText(list.value(3));
            QSqlQuery stock;
            ok = query(stock, QStringLiteral("SELECT ToQuantity,ReOrder FROM ") + category + QStringLiteral("  WHERE Code='")
                                  + s.code + QLatin1Char('\''))
                && ok;
            // A ToQuantity of 0 or a ReOrder of -1 makes the item Dropped, so 0 and 1 is Dropped,
            // 3 and -1 is Dropped, and 3 and 1 is Listed. With no stock row, or after a failed
            // read, the sale keeps its starting state.
            if (stock.next())
                s.stock = (stock.value(0).toDouble() == 0 || stock.value(1).toDouble() == -1) ? Dropped : Listed;
            rows->append(s);
        }
        return ok;
    }

private:
    Selection m_s;
    QString m_pattern;
    QString m_roving;
};

// The month-end figures in the per-row form, each method answering Ok or End. End means a
// statement failed. The output may then be partly filled, since several methods go on after a
// failed sum and report it at the end.
class MonthEnd : public MonthEndSource
{
public:
    // For 12 March 2024 the pattern is '2024-03-%%' and the start '2024-03-01'; the "01" in the
    // format is literal text. The roving fragment has no trailing blank, unlike the one in CashUp,
    // so whatever follows it must bring its own.
    explicit MonthEnd(const Selection& s)
        : m_s(s)
        , m_pattern(s.chosen.toString(QStringLiteral("yyyy-MM-")) + QStringLiteral("%%"))
        , m_roving(s.roving ? QString() : QStringLiteral(" AND Journal.Status!='R'"))
        , m_start(s.chosen.toString(QStringLiteral("yyyy-MM-01")))
    {
    }

    // Gives one entry per Journal row with a row count of 1 and the amount less rounding as an
    // unrounded double. Several entries for the same day and code are therefore normal, and
    // whoever reads them has to add them up.
    Outcome dayRows(QList<DayRows>* rows) override
    {
        rows->clear();
        QSqlQuery q;
        if (!query(q, QStringLiteral("SELECT MyDate, Description, Amount,Rounding FROM Journal  WHERE ") + like(QStringLiteral("MyDate"), m_pattern)
                          + QLatin1Char(' ') + m_roving + QStringLiteral(" ORDER BY MyDate")))
            return End;
        while (q.next()) {
            DayRows r;
            r.date = ReportXml::dateValue(q.value(0));
            r.code = ReportXml::codeValue(q.value(1));
            r.amount = q.value(2).toDouble() - q.value(3).toDouble();
            r.rows = 1;
            rows->append(r);
        }
        return Ok;
    }

    // The period performance passes whole months or other periods; its statements read
    // "between the first and the last day, both included".
    Outcome income(const QDate& first, const QDate& last, bool leaveOutRoving, Income* income) override
    {
        *income = Income();
        // The roving choice comes from the argument, not from the selection given to the
        // constructor, because the periods asked for here need not be the chosen month.
        const QString filter = leaveOutRoving ? QStringLiteral(" AND Journal.Status!='R'") : QString();
        // The three values are put in by one arg() call, which does not look again at inserted
        // text, so the %1 inside "%1MyDate" survives for a second arg(). That one supplies the
        // table prefix: an empty string gives MyDate>='2024-03-01' AND MyDate<='2024-03-31', while
        // "Journal." gives the same on Journal.MyDate, as the join needs because InvoiceItem has a
        // MyDate too.
        const QString period = QStringLiteral("%1>='%2' AND %1<='%3'")
                                   .arg(day(QStringLiteral("%1MyDate")), first.toString(QStringLiteral("yyyy-MM-dd")),
                                        last.toString(QStringLiteral("yyyy-MM-dd")));
        bool ok = true;
        QSqlQuery q;
        if (!query(q, QStringLiteral("SELECT SUM(Amount-Rounding),SUM(Rounding) FROM Journal WHERE (Description='I' OR Description='RF')")
                          + filter + QStringLiteral(" AND ") + period.arg(QString())))
            return End;
        while (q.next()) {
            income->total += q.value(0).toDouble();
            income->rounding += q.value(1).toDouble();
        }
        income->total = Money::nearestCents(income->total);
        income->rounding = Money::nearestCents(income->rounding);
        // Interest is summed over the period without the roving filter, unlike the figures from
        // Journal.
        income->interest = ReportXml::cents(
            sum(QStringLiteral("SELECT SUM(D30+D60+D90+D120) FROM Interest WHERE  ") + period.arg(QString()), &ok));
        const QStringList& words = MonthEndQueries::categories();
        // Index c ties the word list to the category array, so both must keep one order. With a
        // sum of its own, a category without sales is still marked found, with 0.
        for (int c = 0; c < CategoryCount; ++c) {
            income->category[c] = ReportXml::cents(
                sum(QStringLiteral("SELECT SUM(InvoiceItem.Price) FROM InvoiceItem,Journal WHERE InvoiceItem.InvoiceNumber=Journal.MyNumber "
                                   "AND (Journal.Description='I' OR Journal.Description='RF') ")
                        + filter + QStringLiteral(" AND ") + period.arg(QStringLiteral("Journal."))
                        + QStringLiteral(" AND InvoiceItem.Category='") + words.at(c) + QLatin1Char('\''),
                    &ok));
            income->found[c] = true;
        }
        return ok ? Ok : End;
    }

    // Takes the month's invoices with status C. A failed statement ends the call at once, leaving
    // the invoices gathered so far in the list.
    Outcome taxInvoices(QList<TaxInvoice>* invoices) override
    {
        invoices->clear();
        QSqlQuery list;
        if (!query(list, QStringLiteral("SELECT MyNumber,Tax1, Tax2 FROM Invoice WHERE ") + like(QStringLiteral("MyDate"), m_pattern)
                             + QStringLiteral(" AND Status='C' ORDER BY MyNumber")))
            return End;
        while (list.next()) {
            TaxInvoice t;
            t.number = list.value(0).toInt();
            t.rate1 = list.value(1).toDouble();
            t.rate2 = list.value(2).toDouble();
            QSqlQuery rows;
            if (!query(rows, QStringLiteral("SELECT Description,Rounding FROM Journal WHERE MyNumber='") + QString::number(t.number)
                                 + QStringLiteral("' AND ") + like(QStringLiteral("MyDate"), m_pattern) + QLatin1Char(' ') + m_roving))
                return End;
            bool counted = false;
            while (rows.next()) {
                const QString code = ReportXml::codeValue(rows.value(0));
                if (code == QLatin1String("I") || code == QLatin1String("RF")) {
                    counted = true;
                    t.rounding += rows.value(1).toDouble();
                }
            }
            if (!counted)
                continue;
            QSqlQuery lines;
            if (!query(lines, QStringLiteral("SELECT Price, Tax1, Tax2 FROM InvoiceItem WHERE InvoiceNumber='") + QString::number(t.number)
                                  + QLatin1Char('\'')))
                return End;
            while (lines.next())
                t.addLine(lines.value(0).toDouble(), Utility::storedText(lines.value(1)), Utility::storedText(lines.value(2)));
            // The lines are added as doubles first, and the change to cents comes once after the
            // last line.
            t.toCents();
            invoices->append(t);
        }
        return Ok;
    }

    // The total is dated by the Journal row and the kinds by the Receipt row, so the kinds need
    // not add up to the total when the two dates fall in different months.
    Outcome receipts(Receipts* receipts) override
    {
        *receipts = Receipts();
        bool ok = true;
        const QString join = QStringLiteral(" FROM Receipt,Journal WHERE Journal.MyNumber=Receipt.MyNumber AND Journal.Description='R' ") + m_roving;
        receipts->total = ReportXml::cents(sum(QStringLiteral("SELECT SUM(Receipt.CashAmount+Receipt.CardAmount+Receipt.ChequeAmount+"
                                                              "Receipt.EFTAmount+Receipt.DiscountAmount+Receipt.BadDebtAmount), SUM(Journal.Amount)")
                                                   + join + QStringLiteral(" AND ") + like(QStringLiteral("Journal.MyDate"), m_pattern),
                                               &ok));
        // These names build the column names (CashAmount, EFTAmount and so on), and their
        // positions are the indexes of kind[] and found[].
        const char* kinds[KindCount] = {"Cash", "Card", "Cheque", "EFT", "Discount", "BadDebt"};
        for (int k = 0; k < KindCount; ++k) {
            receipts->kind[k] = ReportXml::cents(sum(QStringLiteral("SELECT SUM(Receipt.") + QLatin1String(kinds[k]) + QStringLiteral("Amount)")
                                                         + join + QStringLiteral(" AND ") + like(QStringLiteral("Receipt.MyDate"), m_pattern),
                                                     &ok));
            receipts->found[k] = true;
        }
        return ok ? Ok : End;
    }

    // Lists accounts that owed money before the first of the chosen month. The roving choice plays
    // no part. A strict "<" needs no day(): a time part on 1 March still sorts after '2024-03-01'.
    Outcome debtors(QList<Debtor>* debtors) override
    {
        debtors->clear();
        QSqlQuery list;
        if (!query(list, QStringLiteral("SELECT Owner.AccountNumber,SUM(Journal.Amount-Journal.Rounding) FROM Journal,Owner WHERE "
                                        "Journal.AccountNumber=Owner.AccountNumber AND Journal.Description!='Q' AND Journal.Description!='VF' "
                                        "AND Journal.Description!='VR' AND Journal.Description!='VI' AND Journal.MyDate < '")
                             + m_start + QStringLiteral("' GROUP BY Owner.AccountNumber ORDER BY Owner.AccountNumber")))
            return End;
        bool ok = true;
        while (list.next()) {
            Debtor d;
            d.balance = ReportXml::cents(list.value(1));
            // Settled accounts and those in credit are dropped here, before the six further sums
            // per account are run.
            if (d.balance <= 0)
                continue;
            d.account = list.value(0).toInt();
            const QString a = QString::number(d.account);
            // RF counts with the payments here, whereas the cash-up and the income figures put it
            // with the invoices.
            d.payments = ReportXml::cents(sum(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=") + a
                                                  + QStringLiteral(" AND (Description='R' OR Description='RF') AND MyDate < '") + m_start
                                                  + QLatin1Char('\''),
                                              &ok));
            d.invoices = ReportXml::cents(sum(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=") + a
                                                  + QStringLiteral(" AND Description='I' AND MyDate < '") + m_start + QLatin1Char('\''),
                                              &ok));
            // Counts back from the chosen day itself, not from the first of the month. For 12
            // March 2024, before[0] holds the invoices dated before 2024-02-12 and before[3] those
            // before 2023-11-12. The sums are cumulative: an invoice in before[3] is also in the
            // other three.
            for (int k = 4; k >= 1; --k)
                d.before[k - 1] = ReportXml::cents(sum(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE MyDate < '")
                                                           + m_s.chosen.addMonths(-k).toString(QStringLiteral("yyyy-MM-dd"))
                                                           + QStringLiteral("' AND AccountNumber=") + a + QStringLiteral(" AND Description='I'"),
                                                       &ok));
            debtors->append(d);
        }
        return ok ? Ok : End;
    }

    Outcome stock(Stock* stock) override
    {
        *stock = Stock();
        bool ok = true;
        const QStringList& tables = MonthEndQueries::stockTables();
        // The stock value is cost times quantity over the active items of one table per index. An
        // empty table gives 0.
        for (int t = 0; t < StockCount; ++t)
            stock->value[t] = Money::roundCents(sum(QStringLiteral("SELECT SUM(Cost*Quantity) FROM ") + tables.at(t)
                                                        + QStringLiteral(" WHERE Active='Y'"),
                                                    &ok));
        return ok ? Ok : End;
    }

private:
    Selection m_s;
    QString m_pattern;
    QString m_roving;
    QString m_start;
};

} // namespace RowForms

#endif
