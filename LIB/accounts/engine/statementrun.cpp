/*
 * Builds the statement of one account as XML text. build() reads the Owner row and the ledger
 * totals, fixes the start date, sums the older debts for the ageing, and then writes the ledger
 * rows since the start followed by a tail of totals. A running balance begins with everything
 * before the start date and passes through each row; detail() gets it by pointer and moves it on
 * by the lines of an invoice or return. The host supplies the choices and the header and hears of
 * failures. An empty result means that no statement was made.
 */
#include "statementrun.h"

#include <QCoreApplication>
#include <QList>
#include <QVariant>

#include "accountmath.h"
#include "accountxml.h"
#include "clock.h"
#include "invoicelines.h"
#include "ledgerrules.h"
#include "ledgervalues.h"
#include "money.h"
#include "storedtext.h"
#include "xmltext.h"

namespace {
using LedgerValues::day;
using LedgerValues::dateOf;
using LedgerValues::dateText;
using LedgerValues::code;
using LedgerValues::sum;
using LedgerValues::decimalText;
using LedgerValues::exec;

QString tr(const char* text)
{
    return QCoreApplication::translate("Utility", text);
}

// The rows a statement shows: the charges (invoices, interest), the receipts and the returns.
QString statementRows(const QString& alias = QString())
{
    // Totals, ageing and listing share this condition, so they cover the same kinds of row. The
    // alias is for the listing, where Journal is joined to other tables.
    return LedgerRules::in({LedgerCode::Invoice, LedgerCode::Interest, LedgerCode::Return, LedgerCode::Receipt}, alias);
}

struct DetailLine {
    QString vet, description, descriptionAlt, category, date, uom, uomAlt;
    QVariant quantity, discount;
    double price = 0;
};

} // namespace

// One ledger row of the listing. money is the amount with the rounding already taken off; rounding
// is kept beside it so that detail() can show it as a line of its own.
struct StatementRun::Line {
    QDate date;
    QString code;
    int number = 0;
    double money = 0;
    double rounding = 0;
    QString patient;
};

StatementRun::StatementRun(int account, bool autoRun, bool ask, const Options& options, Host& host)
    : m_account(account)
    , m_autoRun(autoRun)
    , m_ask(ask)
    , m_options(options)
    , m_host(host)
{
}

QString StatementRun::amount(double value) const
{
    // Negative zero also equals 0, so it is replaced by 0.0 here and does not print with a minus
    // sign.
    return m_options.locale.toString(value == 0 ? 0.0 : value, 'f', 2);
}

QString StatementRun::build()
{
    const int account = m_account;
    if (m_options.interestRate != 0)
        m_host.interest(); // reports its own failures; the statement goes on

    QSqlQuery owner;
    // stopped() is asked only after a failure. If it answers false the build goes on with an
    // inactive query, and the isActive() test below leaves the defaults in place; the later reads
    // in build() follow the same pattern.
    if (!exec(owner, QStringLiteral("SELECT Statement,HandOver FROM Owner WHERE AccountNumber=?"), {account})
        && m_host.stopped(owner))
        return QString();
    QString cycle, handedOver;
    if (owner.isActive() && owner.next()) {
        cycle = code(owner.value(0));
        handedOver = code(owner.value(1));
    }
    owner.finish();
    // Used only when the user is asked for the period: the statement then starts on the 15th for
    // cycle "M" and on the 1st for other cycles.
    const int cycleDay = cycle == QLatin1String("M") ? 15 : 1;
    // Only an automatic run passes over an account already handed over; otherwise its statement is
    // still built.
    if (m_autoRun && handedOver == QLatin1String("Y")) {
        m_host.cleared();
        return QString();
    }

    const QDate today = Clock::today();
    QSqlQuery totals;
    if (!exec(totals,
              QStringLiteral("SELECT SUM(CASE WHEN %1 THEN Amount-Rounding ELSE 0 END),"
                             "SUM(CASE WHEN %2 THEN Amount-Rounding ELSE 0 END) "
                             "FROM Journal WHERE AccountNumber=? AND %3")
                  .arg(LedgerRules::payment(), LedgerRules::charge(), statementRows()),
              {account})
        && m_host.stopped(totals))
        return QString();
    // Both sums keep the ledger's signs and are added, not subtracted: debits of 500.00 and
    // credits of -300.00 leave 200.00 owing.
    double credits = 0, debits = 0;
    if (totals.isActive() && totals.next()) {
        credits = sum(totals.value(0));
        debits = sum(totals.value(1));
    }
    totals.finish();

    const int months = m_options.months;
    QDate start;
    bool withDetail = true;
    if (m_ask) {
        int chosen = months;
        if (!m_host.choose(months, &chosen, &withDetail)) {
            m_host.cleared();
            return QString();
        }
        // The choice is held to 1 to 72 months, and then the day is replaced: 2024-02-20 becomes
        // 2024-02-15 for cycle "M". Both possible days exist in every month, so the date stays
        // valid.
        start = AccountMath::monthsBack(today, qBound(1, chosen, 72));
        start.setDate(start.year(), start.month(), cycleDay);
    } else {
        // Without the question the start keeps the day that monthsBack() gives; the cycle day
        // plays no part.
        start = AccountMath::monthsBack(today, months);
    }

    const int limitDays = m_options.limitDays;
    const QDate limit = today.addDays(-limitDays);
    QSqlQuery aged;
    // One read yields six sums: all rows before the start, the charges before the limit, and the
    // charges older than 4, 3, 2 and 1 months. The values must be added in the order of the
    // question marks in the text: start, limit, the four month dates, and the account last.
    QVariantList values{day(start), day(limit)};
    QString sql = QStringLiteral("SELECT SUM(CASE WHEN MyDate<? THEN Amount-Rounding ELSE 0 END),"
                                 "SUM(CASE WHEN %1 AND MyDate<? THEN Amount-Rounding ELSE 0 END)")
                      .arg(LedgerRules::charge());
    // The loop runs from 4 down to 1, so older[0] holds the charges older than four months and
    // older[3] those older than one. The sums overlap: what is in older[0] is in the other three
    // as well.
    for (int k = 4; k >= 1; --k) {
        sql += QStringLiteral(",SUM(CASE WHEN %1 AND MyDate<? THEN Amount-Rounding ELSE 0 END)")
                   .arg(LedgerRules::charge());
        values << day(AccountMath::monthsBack(today, k));
    }
    sql += QStringLiteral(" FROM Journal WHERE AccountNumber=? AND ") + statementRows();
    values << account;
    if (!exec(aged, sql, values) && m_host.stopped(aged))
        return QString();
    double opening = 0, oldDebts = 0;
    double older[4] = {0, 0, 0, 0};
    if (aged.isActive() && aged.next()) {
        opening = sum(aged.value(0));
        oldDebts = sum(aged.value(1));
        for (int i = 0; i < 4; ++i)
            older[i] = sum(aged.value(2 + i));
    }
    aged.finish();

    bool handOver = false;
    // Every credit, whatever its date, is set against the charges older than the limit. With
    // 800.00 of old charges, credits of -900.00 leave nothing overdue, while credits of -700.00
    // leave 100.00 and the account is marked.
    if (m_autoRun && Money::nearestCents(oldDebts + credits) > 0) {
        QSqlQuery mark;
        exec(mark, QStringLiteral("UPDATE Owner SET BadDebt='Y' WHERE AccountNumber=?"), {account});
        handOver = true;
        // The mark is set before this question, so an account that is skipped here has already
        // been through the update.
        const bool skip = m_host.skipHandedOver(account, limitDays);
        if (skip) {
            m_host.cleared();
            return QString();
        }
    }

    const AccountMath::Ageing ageing = AccountMath::age(older, credits, Money::nearestCents(debits + credits));

    const QString head = m_host.header(handOver ? QStringLiteral("StatementHandOver") : QStringLiteral("Statement"), today);
    if (head.isEmpty())
        return QString();
    AccountXml xml(head);
    double balance = opening;
    // An opening of 0.01 or less, a credit included, gets no line of its own but is still the
    // balance from which the following rows count.
    if (opening > 0.01) {
        xml.item();
        xml.attr("bgcolor", m_options.darkBlueBg);
        xml.attr("description", XmlText::escapeText(tr("Opening balance")));
        xml.attr("date", day(start));
        xml.attr("amount", QString());
        xml.attr("balance", amount(opening));
        xml.close();
    }

    // Invoices before interest before receipts before returns on one day. The patient of an
    // invoice or return comes with its row.
    QSqlQuery rows;
    // Left joins keep the interest and receipt rows, which need no invoice behind them. The join
    // goes by number alone, so a receipt can pick up the patient of an invoice with the same
    // number; the name is used only for invoices and returns.
    if (!exec(rows,
              QStringLiteral(
                  "SELECT Journal.MyDate,Journal.Description,Journal.MyNumber,Journal.Amount-Journal.Rounding,"
                  "Journal.Rounding,Patient.Name FROM Journal "
                  "LEFT JOIN Invoice ON Invoice.MyNumber=Journal.MyNumber "
                  "LEFT JOIN Patient ON Patient.PetNumber=Invoice.PetNumber "
                  "WHERE Journal.AccountNumber=? AND Journal.MyDate>=? AND ")
                  + statementRows(QStringLiteral("Journal"))
                  + QStringLiteral(" ORDER BY Journal.MyDate,Journal.Description,Journal.MyNumber"),
              {account, day(start)})
        && m_host.stopped(rows))
        return QString();
    // All rows are copied and the query is finished before writing starts, because the loop below
    // runs further queries for the invoices and returns.
    QList<Line> lines;
    while (rows.isActive() && rows.next()) {
        Line line;
        line.date = dateOf(rows.value(0));
        line.code = code(rows.value(1));
        line.number = rows.value(2).toInt();
        line.money = sum(rows.value(3));
        line.rounding = sum(rows.value(4));
        line.patient = Db::rot13(Db::storedText(rows.value(5)));
        lines << line;
    }
    rows.finish();

    for (const Line& line : lines) {
        if (LedgerCode::is(line.code, LedgerCode::Interest)) {
            // The balance is rounded after each step, so binary fractions of a cent do not build
            // up over a long statement.
            balance = Money::nearestCents(balance + line.money);
            xml.item();
            xml.attr("bgcolor", m_options.redBg);
            xml.attr("description", XmlText::escapeText(tr("INTEREST ON ARREARS")));
            xml.attr("date", day(line.date));
            xml.attr("debit", amount(line.money));
            xml.attr("balance", amount(balance));
            xml.close();
            continue;
        }
        if (LedgerCode::is(line.code, LedgerCode::Receipt)) {
            // A receipt's money is negative, so adding it lowers the balance. A payment stored as
            // -250.00 shows that value as amount and 250.00 as credit.
            balance = Money::nearestCents(balance + line.money);
            xml.item();
            xml.attr("bgcolor", m_options.darkBlueBg);
            xml.attr("description", XmlText::escapeText(tr("Receipt") + QStringLiteral("  #") + QString::number(line.number)));
            xml.attr("date", day(line.date));
            xml.attr("amount", amount(line.money));
            xml.attr("credit", amount(-line.money));
            xml.attr("balance", amount(balance));
            xml.close();
            continue;
        }
        const QString description = (LedgerCode::is(line.code, LedgerCode::Invoice) ? tr("Invoice") : tr("Return"))
            + QStringLiteral("  #") + QString::number(line.number) + QStringLiteral("  ") + tr("Patient: ")
            + line.patient;
        // The short form gives each invoice or return one line, with the sum of its sale rows read
        // by number. If a failed read is passed over, the sum is 0 and the balance does not move.
        if (!withDetail) {
            QSqlQuery document;
            if (!exec(document,
                      QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE MyNumber=? AND ")
                          + LedgerRules::sale(),
                      {line.number})
                && m_host.stopped(document))
                return QString();
            const double documentAmount = document.isActive() && document.next() ? sum(document.value(0)) : 0;
            document.finish();
            balance = Money::nearestCents(balance + documentAmount);
            xml.item();
            xml.attr("bgcolor", m_options.redBg);
            xml.attr("description", XmlText::escapeText(description));
            xml.attr("date", day(line.date));
            xml.attr("balance", amount(balance));
            xml.attr("debit", AccountMath::plain(documentAmount));
            xml.close();
            continue;
        }
        // In the detailed form this heading carries no figures: the amounts and the balance follow
        // on the lines that detail() writes.
        xml.item();
        xml.attr("bgcolor", m_options.redBg);
        xml.attr("description", XmlText::escapeText(description));
        xml.attr("date", day(line.date));
        xml.close();
        // A failure here throws away all the XML built so far, so a statement with missing lines
        // is not returned.
        if (!detail(xml, line, &balance))
            return QString();
    }

    xml.tail();
    // The total comes from the ledger sums over all dates, not from the running balance of the
    // lines above.
    xml.attr("total", amount(Money::nearestCents(debits + credits)));
    xml.attr("current", amount(ageing.current));
    xml.attr("day120", amount(ageing.day120));
    xml.attr("day90", amount(ageing.day90));
    xml.attr("day60", amount(ageing.day60));
    xml.attr("day30", amount(ageing.day30));
    xml.attr("statefoot1", XmlText::escapeText(m_options.footer1));
    xml.attr("statefoot2", XmlText::escapeText(m_options.footer2));
    xml.attr("statefoot3", XmlText::escapeText(m_options.footer3));
    xml.attr("handed", handOver ? XmlText::escapeText(m_options.handOverFooter) : QString());
    xml.close();
    return xml.finish();
}

namespace {
// A line's quantity on the statement: two decimals, a stored third decimal rounded half away
// from zero as the quantity stands in the database (1.255 shows as 1.26 on every engine, not as
// the nearest binary double would round it).
QString quantityText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // 1.255 times 1000 is rounded to 1255 first, which removes the binary error; (1255 + 5) / 10
    // gives 126 and so 1.26, while 1.254 gives 125. Integer division cuts toward zero, so a
    // negative value is turned positive for the step and -1.255 becomes -1.26.
    const qint64 thousandths = qRound64(value.toDouble() * 1000.0);
    const qint64 hundredths = thousandths >= 0 ? (thousandths + 5) / 10 : -((-thousandths + 5) / 10);
    return AccountMath::plain(hundredths / 100.0);
}
} // namespace

// The lines of one invoice or return, read from its items in the order they were entered.
bool StatementRun::detail(AccountXml& xml, const Line& line, double* balance)
{
    // The items are copied and the query goes out of scope before the first line is written.
    QList<DetailLine> items;
    {
        QSqlQuery lines;
        QList<InvoiceLines::Line> rows;
        if (!InvoiceLines::ofInvoice(lines, line.number, &rows)) {
            // A failed read never reads as "no lines": the run stops whether or not there was
            // an error text to show.
            m_host.stopped(lines);
            return false;
        }
        for (const InvoiceLines::Line& row : rows) {
            DetailLine d;
            d.vet = row.vetUpper;
            d.quantity = row.quantity;
            d.description = row.description;
            // Rounding the price on reading makes the balance move by the same amount that the
            // line shows.
            d.price = Money::nearestCents(row.price.toDouble());
            d.category = row.category;
            d.date = dateText(row.date);
            d.descriptionAlt = row.descriptionAlt;
            d.discount = row.discount;
            d.uom = row.uom;
            d.uomAlt = row.uomAlt;
            items << d;
        }
    }

    for (const DetailLine& d : items) {
        if (d.category == QLatin1String("Notes"))
            continue;
        // Remarks are text only: no quantity, no price, and no effect on the balance. A Diagnosis
        // line hides just its quantity; its price is shown and counted.
        const bool remarks = d.category == QLatin1String("Remarks");
        const bool noQuantity = remarks || d.category == QLatin1String("Diagnosis");
        if (!remarks)
            *balance = Money::nearestCents(*balance + d.price);
        xml.item();
        xml.attr("bgcolor", m_options.blueBg);
        xml.attr("vet", XmlText::escapeText(d.vet));
        xml.attr("description", XmlText::escapeText(d.description));
        xml.attr("description_a", XmlText::escapeText(d.descriptionAlt.isEmpty() ? d.description : d.descriptionAlt));
        xml.attr("uom", XmlText::escapeText(d.uom));
        // The choice hangs on the alternative description, not on the unit, so description_a and
        // uom_a come from the same pair. With an alternative description and no alternative unit,
        // uom_a stays empty.
        xml.attr("uom_a", XmlText::escapeText(d.descriptionAlt.isEmpty() ? d.uom : d.uomAlt));
        xml.attr("quantity", noQuantity ? QString() : quantityText(d.quantity));
        xml.attr("debit", remarks ? QString() : amount(d.price));
        if (!remarks)
            xml.attr("balance", amount(*balance));
        xml.attr("amount", remarks ? QString() : amount(d.price));
        xml.attr("category", XmlText::escapeText(d.category));
        xml.attr("date", d.date);
        // A NULL discount converts to 0 and prints nothing; a discount of 10 prints as "10.00%".
        xml.attr("discount", !remarks && d.discount.toDouble() != 0 ? decimalText(d.discount) + QLatin1Char('%') : QString());
        xml.close();
    }
    // The items add up to the amount before rounding. Items of 100.03 with a rounding of 0.03 need
    // this line of -0.03, so that the balance moves by 100.00, which is what the ledger row counts
    // for in the totals.
    if (line.rounding != 0) {
        *balance = Money::nearestCents(*balance - line.rounding);
        xml.item();
        xml.attr("bgcolor", m_options.blueBg);
        xml.attr("description", XmlText::escapeText(tr("Rounding")));
        xml.attr("date", day(line.date));
        xml.attr("debit", amount(-line.rounding));
        xml.attr("balance", amount(*balance));
        xml.close();
    }
    return true;
}
