#include "accountdocuments.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include <array>

#include "accountmath.h"
#include "accountsummary.h"
#include "accountxml.h"
#include "database.h"
#include "dbreconnect.h"
#include "dbtransaction.h"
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

// Money in the station's format, never "-0.00".
QString amount(const AccountDocuments::Style& style, double value)
{
    return style.locale.toString(value == 0 ? 0.0 : value, 'f', 2);
}

// Row colours: the rows of one date share a colour; the colour changes with the date.
class DateColours
{
public:
    explicit DateColours(const AccountDocuments::Style& style)
        : m_style(style)
    {
    }
    QString colour(const QString& date)
    {
        if (date != m_last) {
            m_flag = !m_flag;
            m_last = date;
        }
        return m_flag ? m_style.blueBg : m_style.darkBlueBg;
    }

private:
    const AccountDocuments::Style& m_style;
    bool m_flag = true;
    QString m_last;
};

} // namespace

namespace {
// One account's figures for the debtors report, summed by the database.
struct DebtorSums {
    double total = 0;    // every row but quotes and voided ones, interest included
    double paid = 0;     // receipts and returns
    double invoiced = 0; // invoices
    double older[4] = {0, 0, 0, 0}; // invoices older than four, three, two and one months
};

// The grouped statement of every account's figures: one pass over the ledger. MariaDB groups
// the rows by account, code and age band first (cheap per row) and sums the bands after;
// SQLite and PostgreSQL sum each figure with its own filter in the one grouping by account.
QString debtorSumsStatement(const QString& driver)
{
    const QString notVoid = LedgerRules::countsInBalance();
    const QString invoice = LedgerRules::is(LedgerCode::Invoice);
    const QString payment = LedgerRules::payment();
    if (Db::isMySql(driver)) {
        const QString band = QStringLiteral("CASE WHEN %1 AND MyDate<? THEN 4 WHEN %1 AND MyDate<? THEN 3 "
                                            "WHEN %1 AND MyDate<? THEN 2 WHEN %1 AND MyDate<? THEN 1 "
                                            "ELSE 0 END")
                                 .arg(invoice);
        return QStringLiteral(
                   "SELECT AccountNumber,SUM(Money),"
                   "SUM(CASE WHEN %3 THEN Money ELSE 0 END),"
                   "SUM(CASE WHEN %4 THEN Money ELSE 0 END),"
                   "SUM(CASE WHEN Band>=4 THEN Money ELSE 0 END),SUM(CASE WHEN Band>=3 THEN Money ELSE 0 END),"
                   "SUM(CASE WHEN Band>=2 THEN Money ELSE 0 END),SUM(CASE WHEN Band>=1 THEN Money ELSE 0 END) "
                   "FROM (SELECT AccountNumber,Description,%1 AS Band,SUM(Amount-Rounding) AS Money FROM Journal "
                   "WHERE %2 GROUP BY AccountNumber,Description,Band) Bands GROUP BY AccountNumber "
                   "HAVING SUM(Money)>0.005")
            .arg(band, notVoid, payment, invoice);
    }
    QString sql = QStringLiteral("SELECT AccountNumber,SUM(Amount-Rounding),"
                                 "SUM(Amount-Rounding) FILTER (WHERE %1),"
                                 "SUM(Amount-Rounding) FILTER (WHERE %2)")
                      .arg(payment, invoice);
    for (int k = 4; k >= 1; --k)
        sql += QStringLiteral(",SUM(Amount-Rounding) FILTER (WHERE %1 AND MyDate<?)").arg(invoice);
    return sql + QStringLiteral(" FROM Journal WHERE %1 GROUP BY AccountNumber HAVING SUM(Amount-Rounding)>0.005").arg(notVoid);
}
// The owing accounts' figures from the ledger's summary (AccountSummary): balance, payments and
// invoices as the summary keeps them, and the invoices before each cut-off as the invoices less
// those since the cut-off, which a pass over the last four months of invoices gives (and those
// without a date, which are before no cut-off). The figures are the grouped pass's, to the
// cent. False when a read failed (shown).
bool summaryDebtors(const QVariantList& cutOffs, QHash<int, DebtorSums>* owing, const AccountDocuments::Failed& failed)
{
    const QString sinceSql =
        QStringLiteral(
            "SELECT AccountNumber,SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END),"
            "SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END),SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END),"
            "SUM(CASE WHEN MyDate>=? THEN Amount-Rounding ELSE 0 END) FROM Journal WHERE %1 AND MyDate>=? "
            "GROUP BY AccountNumber "
            "UNION ALL SELECT AccountNumber,SUM(Amount-Rounding),SUM(Amount-Rounding),SUM(Amount-Rounding),SUM(Amount-Rounding) "
            "FROM Journal WHERE %1 AND MyDate IS NULL GROUP BY AccountNumber")
            .arg(LedgerRules::is(LedgerCode::Invoice));
    QSqlQuery since;
    since.setForwardOnly(true);
    Db::statementHook(sinceSql);
    if (!exec(since, sinceSql, QVariantList(cutOffs) << cutOffs.first())) {
        failed(since);
        return false;
    }
    QHash<int, std::array<double, 4>> recent;
    while (since.isActive() && since.next()) {
        std::array<double, 4>& r = recent[since.value(0).toInt()];
        for (int i = 0; i < 4; ++i)
            r[i] += since.value(1 + i).toDouble();
    }
    if (since.lastError().isValid()) {
        failed(since);
        return false;
    }
    since.finish();

    const QString sql = QStringLiteral("SELECT AccountNumber,Balance,Paid,Invoiced FROM AccountSummary WHERE Balance>0.005");
    QSqlQuery sums;
    sums.setForwardOnly(true);
    Db::statementHook(sql);
    if (!exec(sums, sql)) {
        failed(sums);
        return false;
    }
    while (sums.isActive() && sums.next()) {
        DebtorSums s;
        s.total = sum(sums.value(1));
        if (s.total <= 0)
            continue;
        const int account = sums.value(0).toInt();
        s.paid = sum(sums.value(2));
        const double invoiced = sums.value(3).toDouble();
        s.invoiced = Money::nearestCents(invoiced);
        const std::array<double, 4> r = recent.value(account, std::array<double, 4>{0, 0, 0, 0});
        for (int i = 0; i < 4; ++i)
            s.older[i] = Money::nearestCents(invoiced - r[i]);
        owing->insert(account, s);
    }
    if (sums.lastError().isValid()) {
        failed(sums);
        return false;
    }
    return true;
}
} // namespace

QString AccountDocuments::debtors(const QString& head, int filter, const QDate& today, const QString& driver,
                                  const Style& style, const Failed& failed)
{
    AccountXml xml(head);

    // Every account's figures in one grouped pass over the ledger; then the clients in the
    // order of their surnames, each listed when it owes.
    QVariantList cutOffs;
    for (int k = 4; k >= 1; --k)
        cutOffs << day(AccountMath::monthsBack(today, k));
    // Every failure of the two reads is shown and gives no document: a statement that fails
    // without an error text (a connection gone) or a fetch that stops half-way never reads as
    // "nobody owes".
    QHash<int, DebtorSums> owing;
    // With the ledger's summary, only the owing accounts and the last months of invoices are
    // read; a database without it (not yet upgraded) is summed whole.
    const bool summary = AccountSummary::kept();
    if (summary && !summaryDebtors(cutOffs, &owing, failed))
        return QString();
    const QString sumsSql = debtorSumsStatement(driver);
    QSqlQuery sums;
    sums.setForwardOnly(true);
    Db::statementHook(sumsSql); // tests make a read fail here
    if (!summary && !exec(sums, sumsSql, cutOffs)) {
        failed(sums);
        return QString();
    }
    while (!summary && sums.isActive() && sums.next()) {
        DebtorSums s;
        s.total = sum(sums.value(1));
        if (s.total <= 0)
            continue;
        s.paid = sum(sums.value(2));
        s.invoiced = sum(sums.value(3));
        for (int i = 0; i < 4; ++i)
            s.older[i] = sum(sums.value(4 + i));
        owing.insert(sums.value(0).toInt(), s);
    }
    if (sums.lastError().isValid()) {
        failed(sums);
        return QString();
    }
    sums.finish();

    // The clients in surname order, those of one surname in account order; with the summary,
    // only the owing ones.
    QString sql = QStringLiteral("SELECT AccountNumber,Surname,Title,Initials,TelHome,TelWork,Cell FROM Owner");
    QStringList where;
    if (summary)
        where << QStringLiteral("AccountNumber IN (SELECT AccountNumber FROM AccountSummary WHERE Balance>0.005)");
    if (filter == 0)
        where << QStringLiteral("HandOver!='Y'");
    else if (filter == 1)
        where << QStringLiteral("HandOver='Y'");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Surname,AccountNumber");
    QSqlQuery clients;
    clients.setForwardOnly(true);
    Db::statementHook(sql);
    if (!Db::select(clients, sql)) {
        failed(clients);
        return QString();
    }
    while (clients.isActive() && clients.next()) {
        const int account = clients.value(0).toInt();
        const auto found = owing.constFind(account);
        if (found == owing.constEnd())
            continue;
        const DebtorSums& s = found.value();
        const double balance = Money::nearestCents(s.invoiced + s.paid);
        const AccountMath::Ageing ageing = AccountMath::age(s.older, s.paid, balance);
        xml.item();
        xml.attr("name", XmlText::escapeText(Db::rot13(Db::storedText(clients.value(1))) + QStringLiteral("  ")
                                             + Db::storedText(clients.value(2)) + QLatin1Char(' ')
                                             + Db::storedText(clients.value(3))));
        xml.attr("account", QString::number(account));
        xml.attr("telhome", XmlText::escapeText(Db::storedText(clients.value(4))));
        xml.attr("telwork", XmlText::escapeText(Db::storedText(clients.value(5))));
        xml.attr("cell", XmlText::escapeText(Db::storedText(clients.value(6))));
        xml.attr("day120", AccountMath::plain(ageing.day120));
        xml.attr("day90", AccountMath::plain(ageing.day90));
        xml.attr("day60", AccountMath::plain(ageing.day60));
        xml.attr("day30", AccountMath::plain(ageing.day30));
        xml.attr("current", amount(style, ageing.current));
        xml.attr("balance", amount(style, balance));
        xml.close();
    }
    if (clients.lastError().isValid()) {
        failed(clients);
        return QString();
    }
    return xml.finish();
}

QString AccountDocuments::journalTrail(const QString& head, int account, const Style& style, const Failed& failed)
{
    AccountXml xml(head);
    QSqlQuery rows;
    if (!exec(rows,
              QStringLiteral("SELECT MyDate,MyNumber,Description,Amount,Rounding,CrossRef FROM Journal WHERE AccountNumber=? "
                             "ORDER BY MyDate"),
              {account})
        && failed(rows))
        return QString();
    DateColours colours(style);
    while (rows.isActive() && rows.next()) {
        const QString entry = code(rows.value(2));
        // The rows that count in the balance, the new account's row aside.
        if (!LedgerRules::inBalance(entry) || LedgerCode::is(entry, LedgerCode::AccountCreated))
            continue;
        const QString date = dateText(rows.value(0));
        const QString bgcolor = colours.colour(date);
        const int crossRef = rows.value(5).toInt();
        xml.item();
        xml.attr("date", XmlText::escapeText(date));
        // Interest rows are numbered apart from the documents; their number is not shown.
        xml.attr("ref",
                 LedgerCode::is(entry, LedgerCode::Interest) ? QStringLiteral("0")
                                                             : QString::number(rows.value(1).toInt()));
        xml.attr("description",
                 XmlText::escapeText(LedgerCode::is(entry, LedgerCode::Invoice)       ? tr("Invoice")
                                         : LedgerCode::is(entry, LedgerCode::Receipt) ? tr("Receipt")
                                                                                      : entry));
        const double money = Money::nearestCents(rows.value(3).toDouble() - rows.value(4).toDouble());
        xml.attr("amount", amount(style, money));
        xml.attr("crossref", crossRef > 0 ? QString::number(crossRef) : QString());
        xml.attr("bgcolor", bgcolor);
        xml.close();
    }
    return xml.finish();
}

QString AccountDocuments::auditTrail(const QString& head, int account, const Style& style, const Failed& failed)
{
    AccountXml xml(head);
    QSqlQuery rows;
    if (!exec(rows,
              QStringLiteral("SELECT DATE(MyDate),Vet,PetNumber,Description,Quantity,Price,Category FROM InvoiceItem "
                             "WHERE InvoiceNumber IN (SELECT MyNumber FROM Journal WHERE AccountNumber=? AND ")
                  + LedgerRules::is(LedgerCode::Invoice) + QStringLiteral(") ORDER BY MyDate"),
              {account})
        && failed(rows))
        return QString();
    DateColours colours(style);
    while (rows.isActive() && rows.next()) {
        const QString date = dateText(rows.value(0));
        const QString bgcolor = colours.colour(date);
        double price = Money::nearestCents(rows.value(5).toDouble());
        if (price <= 0.01)
            price = 0;
        xml.item();
        xml.attr("date", XmlText::escapeText(date));
        xml.attr("vet", XmlText::escapeText(Db::storedText(rows.value(1))));
        xml.attr("petno", XmlText::escapeText(QString::number(rows.value(2).toInt())));
        xml.attr("description", XmlText::escapeText(Db::storedText(rows.value(3))));
        xml.attr("quantity", decimalText(rows.value(4)));
        xml.attr("amount", amount(style, price));
        xml.attr("bgcolor", bgcolor);
        xml.close();
    }
    return xml.finish();
}
