/*
 * Reads one day of the ledger for the cash-up documents and changes the row states of a processing
 * run. The first of accounts(), invoices() or receipts() triggers readDay(), which keeps the day's
 * rows and the keys of the open ones in memory; the later ledger lists query the database again
 * but drop what that first read did not see, so the documents agree while other stations keep
 * posting. Around the reading, holdReceipts() claims the day's receipts beforehand and markRows()
 * closes rows by key afterwards. The list methods return false only when the reader answers Shown.
 */
#include "cashupqueries.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>

#include "database.h"
#include "dbreconnect.h"
#include "dbtransaction.h"
#include "ledgerrules.h"
#include "quantitytext.h"
#include "reportreader.h"
#include "reportxml.h"
#include "schematables.h"
#include "storedtext.h"

namespace {
// Both texts start with AND and name the table Journal, so they can only follow another condition,
// in a statement that uses Journal without an alias. They are built during static initialisation,
// when statics of other source files may not exist yet.
const QString notQuoteOrVoid = QStringLiteral(" AND ") + LedgerRules::countsInBalance(QStringLiteral("Journal"));
const QString invoiceOrReturn = QStringLiteral(" AND ") + LedgerRules::sale(QStringLiteral("Journal"));

// Brings the number types of the different database drivers to one hash key. NULL becomes 0.
qint64 key(const QVariant& value)
{
    return value.toLongLong();
}
} // namespace

// The bounds of the day are worked out once here; values() hands them to the statements that carry
// the day condition.
CashUpQueries::CashUpQueries(ReportReader& run, const Selection& selection)
    : m_run(run)
    , m_selection(selection)
    , m_day(DateRange::day(selection.day))
{
}

// Sets the held status on the day's receipts that may still be marked. Rows already held are left
// out, so a repeated call changes nothing. The bound values follow the text: new status, day
// bounds, then the status to exclude.
bool CashUpQueries::holdReceipts(DbWork& w, const QDate& day)
{
    return w.exec(QStringLiteral("UPDATE Journal SET Status=? WHERE ") + LedgerRules::is(LedgerCode::Receipt)
                      + QStringLiteral(" AND ") + DateRange::condition(QStringLiteral("MyDate"))
                      + QStringLiteral(" AND ") + LedgerRules::markable() + QStringLiteral(" AND Status<>?"),
                  QVariantList{heldStatus()} + DateRange::day(day).values() + QVariantList{heldStatus()});
}

// Sets the cashed-up status on the given rows, inside the caller's unit of work. The first failing
// statement ends it with false; statements that ran before it are not undone here, that is left to
// the transaction around the call.
bool CashUpQueries::markRows(DbWork& w, const QDate& day, const QList<RowKey>& rows)
{
    // The row's day and its open status are tested again: a row voided or marked by another
    // station's run meanwhile is left as it is.
    const QString still = QStringLiteral(" AND ") + DateRange::condition(QStringLiteral("MyDate"))
        + QStringLiteral(" AND ") + LedgerRules::markable();
    // The status is written as a literal, so the bound values begin with the code and end with the
    // day bounds that the condition in `still` needs.
    const QString marked =
        QStringLiteral("UPDATE Journal SET Status=%1 WHERE ").arg(LedgerRules::literal(LedgerCode::CashedUp));
    const QVariantList bounds = DateRange::day(day).values();
    // Numbers are grouped by code because an invoice and a receipt can carry the same number; each
    // statement must test both together.
    QMap<QString, QVariantList> numbers; // by code
    for (const RowKey& row : rows) {
        if (!row.number.isNull()) {
            numbers[row.code] << row.number;
            continue;
        }
        // In SQL nothing equals NULL, so a row without a number cannot go into an IN list. It is
        // found by code and account instead, which marks all such rows of that account and day at
        // once.
        if (!w.exec(marked + QStringLiteral("Description=? AND MyNumber IS NULL AND AccountNumber=?") + still,
                    QVariantList{row.code, row.account} + bounds))
            return false;
    }
    // Limits the placeholders of one statement, since databases cap their count. With 450 numbers
    // of one code the loop sends 200, 200 and 50.
    const int perStatement = 200;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const QVariantList& list = it.value();
        for (int first = 0; first < list.size(); first += perStatement) {
            const int count = qMin(perStatement, int(list.size()) - first);
            QStringList marks;
            for (int i = 0; i < count; ++i)
                marks << QStringLiteral("?");
            const QString in = marks.join(QLatin1Char(','));
            if (!w.exec(marked + QStringLiteral("Description=? AND MyNumber IN (%1)").arg(in) + still,
                        QVariantList{it.key()} + list.mid(first, count) + bounds))
                return false;
        }
    }
    return true;
}

// Works in two passes over the queue tables: closed entries are deleted first, then the counters
// of the tables found empty are reset. A failed delete does not stop the others; the table simply
// still has rows and keeps its counter.
void CashUpQueries::cleanQueues(const QString& driver)
{
    const QStringList& queues = SchemaTables::queueTables();
    for (const QString& queue : queues) {
        QSqlQuery remove;
        Db::select(remove, QStringLiteral("DELETE FROM %1 WHERE Status='C'").arg(queue));
    }
    for (const QString& table : queues) {
        QSqlQuery rows;
        // A table that could not be read is treated like one that still has entries: its counter
        // stays.
        if (!Db::select(rows, QStringLiteral("SELECT QNumber from %1").arg(table)) || rows.next())
            continue;
        // Ends the select before the counter statement works on the same table.
        rows.finish();
        // The next entry of an empty queue gets number 1. SQLite and PostgreSQL test the
        // emptiness again in the same statement, so an entry queued meanwhile keeps its number
        // safe (MySQL never sets its counter below the highest key).
        QString reset;
        // In MySQL, ALTER TABLE commits an open transaction, so this method must not run inside
        // one. In PostgreSQL, setval with false makes 1 itself the next value, and the sequence
        // name is lower case because unquoted names are stored that way. With another driver
        // `reset` stays empty and nothing is run.
        if (Db::isMySql(driver))
            reset = QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = 1").arg(table);
        else if (Db::isSqlite(driver))
            reset = QStringLiteral("DELETE FROM sqlite_sequence WHERE name='%1' AND NOT EXISTS (SELECT 1 FROM %1)").arg(table);
        else if (Db::isPostgres(driver))
            reset = QStringLiteral("SELECT setval('%1_qnumber_seq', 1, false) WHERE NOT EXISTS (SELECT 1 FROM %2)")
                        .arg(table.toLower(), table);
        if (!reset.isEmpty()) {
            QSqlQuery counter;
            Db::select(counter, reset);
        }
    }
}

// Each word is both a value of InvoiceItem.Category and the name of a price-list table that
// sales() puts into its statement. A new word therefore needs a table of that name with Code,
// ToQuantity and ReOrder.
const QStringList& CashUpQueries::saleCategories()
{
    static const QStringList words{QStringLiteral("Goods"),      QStringLiteral("Hospital"), QStringLiteral("Injection"),
                                   QStringLiteral("Lab"),        QStringLiteral("Medication"), QStringLiteral("Proc"),
                                   QStringLiteral("Vaccination"), QStringLiteral("Consult")};
    return words;
}

// The two runs differ here: the daily one leaves out rows already cashed up, while the cash-up by
// date must still find them to show a past day.
QString CashUpQueries::openRows() const
{
    return QStringLiteral(" AND ")
        + (m_selection.kind == Selection::Daily ? LedgerRules::notCashedUp(QStringLiteral("Journal"))
                                                : LedgerRules::notKept(QStringLiteral("Journal")));
}

// A roving selection adds no condition, so it takes in roving rows along with the others, not
// roving rows alone.
QString CashUpQueries::rovingFilter() const
{
    return m_selection.roving ? QString() : QStringLiteral(" AND ") + LedgerRules::notRoving(QStringLiteral("Journal"));
}

// The day condition occurs once, so one values() serves the whole text. A `condition` with
// placeholders of its own would shift the bound values.
QString CashUpQueries::documentRows(const QString& condition) const
{
    return DateRange::condition(QStringLiteral("Journal.MyDate")) + rovingFilter() + openRows() + condition;
}

// Repeats the day's bounds for a statement that carries the day condition `times` times, in the
// order of its placeholders.
QVariantList CashUpQueries::values(int times) const
{
    QVariantList list;
    for (int i = 0; i < times; ++i)
        list << m_day.values();
    return list;
}

// `where` is a condition on Journal that needs exactly one set of day bounds. An account without
// an Owner row is missing from the hash, and its surname then stays empty in the lists.
bool CashUpQueries::names(const QString& where, QHash<qint64, QString>* surnames)
{
    QSqlQuery q;
    const ReportReader::Read read = m_run.select(
        q, QStringLiteral("SELECT Owner.AccountNumber, Owner.Surname FROM Owner WHERE Owner.AccountNumber IN "
                          "(SELECT Journal.AccountNumber FROM Journal WHERE ")
               + where + QLatin1Char(')'),
        values());
    if (read == ReportReader::Shown)
        return false;
    while (read == ReportReader::Ok && q.next())
        surnames->insert(key(q.value(0)), Db::storedText(q.value(1)));
    return true;
}

// Gives "I 1042" for invoice 1042 and "R -" for a receipt without a number. The code keeps equal
// numbers of different kinds apart; all unnumbered rows of one code share a key.
QString CashUpQueries::rowKey(const QString& code, const QVariant& number)
{
    return code + QLatin1Char(' ') + (number.isNull() ? QStringLiteral("-") : QString::number(number.toLongLong()));
}

// Only meaningful after readDay() has filled the keys; before that it answers false for every row.
bool CashUpQueries::wasRead(const QString& code, const QVariant& number) const
{
    return m_readKeys.contains(rowKey(code, number));
}

// Reads the day once per object; later calls return at once, so the ledger lists rest on the same
// set of rows. The flag is set only at the end, so a failed read can be tried again.
bool CashUpQueries::readDay()
{
    if (m_dayRead)
        return true;
    // The daily cash-up's third sum counts the day's rows of any status, so its statement
    // leaves the status out of the selection and tests it per row.
    const bool daily = m_selection.kind == Selection::Daily;
    const QString where = DateRange::condition(QStringLiteral("Journal.MyDate")) + rovingFilter()
        + (daily ? QString() : openRows()) + notQuoteOrVoid;
    QSqlQuery q;
    if (m_run.select(q,
                     QStringLiteral("SELECT Journal.AccountNumber, Journal.Description, Journal.Amount-Journal.Rounding, "
                                    "Journal.MyNumber, Journal.Status FROM Journal WHERE ")
                         + where + QStringLiteral(" ORDER BY Journal.AccountNumber"),
                     values())
        == ReportReader::Shown)
        return false;
    // Cleared only after the statement succeeded, together, because the three describe the same
    // read.
    m_rows.clear();
    m_read.clear();
    m_readKeys.clear();
    while (q.isActive() && q.next()) {
        DayRow row;
        row.acc = Db::storedText(q.value(0));
        row.account = key(q.value(0));
        row.code = Db::storedText(q.value(1)).trimmed();
        // Whole cents make the sums of accounts() exact. 19.99 * 100 can come out just under 1999
        // in a double, so it is rounded rather than cut off.
        row.cents = qRound64(q.value(2).toDouble() * 100);
        // NULL is kept apart from 0, since rowKey() and markRows() treat a row without a number
        // differently.
        row.number = q.value(3).isNull() ? QVariant() : QVariant(q.value(3).toLongLong());
        const QString status = Db::storedText(q.value(4)).trimmed();
        // In the cash-up by date the statement has already applied the status condition, so each
        // row it returns counts as open.
        row.open = !daily || !LedgerRules::isCashedUpOrKept(status);
        // An open receipt that the run does not hold was posted after the hold: the next run's
        // (a roving clinic's row, "R", is never held and takes part as it is).
        if (m_heldOnly && row.open && LedgerCode::is(row.code, LedgerCode::Receipt)
            && !LedgerCode::is(status, LedgerCode::Held) && !LedgerCode::is(status, LedgerCode::Roving))
            continue;
        // A receipt skipped above is missing here too, so it stays out of the account's balance as
        // well as its paid sum.
        m_rows.append(row);
        // Closed rows stay in m_rows for the balance only. The open ones are also recorded in the
        // form markRows() takes, so a run can mark exactly what it has shown.
        if (row.open) {
            m_read.append(RowKey{row.code, row.number, row.account});
            m_readKeys.insert(rowKey(row.code, row.number));
        }
    }
    m_dayRead = true;
    return true;
}

// Sums the rows of readDay() per account in memory. For the cash-up by date the balance is then
// replaced by one from a second statement, as it must reach back before the day.
bool CashUpQueries::accounts(QList<Account>* rows)
{
    rows->clear();
    const bool daily = m_selection.kind == Selection::Daily;
    if (!readDay())
        return false;
    const QString roving = rovingFilter();
    // Must select the same rows as the statement in readDay(); the balance and the surnames are
    // looked up for the accounts it finds.
    const QString where = DateRange::condition(QStringLiteral("Journal.MyDate")) + roving
        + (daily ? QString() : openRows()) + notQuoteOrVoid;
    // Per account, in the order read: the open invoices and returns, the open receipts, and the
    // day's rows of any status (daily); listed when it has an open row.
    for (int i = 0; i < m_rows.size();) {
        // The inner loop moves `i` to the next account, which works only because readDay() orders
        // by AccountNumber. An open invoice of 100.00, an open receipt of -60.00 and a cashed-up
        // row of 25.00 give invoiced 100.00, paid -60.00 and balance 65.00.
        const qint64 account = m_rows.at(i).account;
        qint64 invoiced = 0, paid = 0, all = 0;
        bool open = false;
        Account a;
        a.acc = m_rows.at(i).acc;
        for (; i < m_rows.size() && m_rows.at(i).account == account; ++i) {
            const DayRow& row = m_rows.at(i);
            // Added before the status test, so that closed rows of the day count in the balance.
            all += row.cents;
            if (!row.open)
                continue;
            open = true;
            if (LedgerRules::isSale(row.code))
                invoiced += row.cents;
            else if (LedgerCode::is(row.code, LedgerCode::Receipt))
                paid += row.cents;
        }
        if (!open)
            continue; // no open row: not in the list
        a.invoiced = invoiced / 100.0;
        a.paid = paid / 100.0;
        a.balance = all / 100.0;
        rows->append(a);
    }

    if (!daily && !rows->isEmpty()) {
        // The balance up to and including the day, over every status.
        QSqlQuery b;
        // The status condition stands only inside the subselect, where it picks the accounts; the
        // outer sum covers all their rows before m_day.to, the end of the day. The bound values
        // follow that order: the day's bounds, then the end.
        const ReportReader::Read read = m_run.select(
            b,
            QStringLiteral("SELECT Journal.AccountNumber, SUM(Journal.Amount-Journal.Rounding) FROM Journal "
                           "WHERE Journal.AccountNumber IN (SELECT Journal.AccountNumber FROM Journal WHERE ")
                + where + QLatin1Char(')') + roving + notQuoteOrVoid
                + QStringLiteral(" AND Journal.MyDate<? GROUP BY Journal.AccountNumber"),
            QVariantList() << values() << m_day.to);
        if (read == ReportReader::Shown)
            return false;
        QHash<qint64, double> sums;
        while (read == ReportReader::Ok && b.next())
            sums.insert(key(b.value(0)), ReportXml::cents(b.value(1)));
        for (Account& a : *rows)
            a.balance = sums.value(a.acc.toLongLong(), 0.0);
    }

    QHash<qint64, QString> surnames;
    if (!rows->isEmpty() && !names(where, &surnames))
        return false;
    for (Account& a : *rows)
        a.surname = surnames.value(a.acc.toLongLong());
    return true;
}

// Lists the day's invoices and returns by number, then adds tax bases, tax rates and surnames with
// one statement each instead of one per invoice.
bool CashUpQueries::invoices(QList<Invoice>* rows)
{
    rows->clear();
    if (!readDay())
        return false;
    const QString where = documentRows(invoiceOrReturn + QStringLiteral(" AND Journal.Amount<>0"));
    QSqlQuery q;
    if (m_run.select(q,
                     QStringLiteral("SELECT Journal.AccountNumber, Journal.MyDate, Journal.Amount, Journal.MyNumber, "
                                    "Journal.Rounding, Journal.Description FROM Journal WHERE ")
                         + where + QStringLiteral(" ORDER BY Journal.MyNumber"),
                     values())
        == ReportReader::Shown)
        return false;
    while (q.isActive() && q.next()) {
        if (!wasRead(Db::storedText(q.value(5)).trimmed(), q.value(3)))
            continue; // posted after the run's first read: the next run's
        Invoice i;
        i.account = q.value(0).toInt();
        i.amount = ReportXml::cents(q.value(2));
        i.number = q.value(3).toInt();
        i.rounding = ReportXml::cents(q.value(4));
        rows->append(i);
    }
    if (rows->isEmpty())
        return true;

    // Repeats the condition of the list, so the look-ups may also return an invoice posted since.
    // That does no harm: only numbers already in `rows` are taken from the hashes.
    const QString numbers = QStringLiteral("(SELECT Journal.MyNumber FROM Journal WHERE ") + where + QLatin1Char(')');
    QSqlQuery b;
    // An item can count in both bases: 100.00 with both taxes and 40.00 with Tax1 only give 140.00
    // for the first and 100.00 for the second.
    ReportReader::Read read = m_run.select(
        b,
        QStringLiteral("SELECT InvoiceItem.InvoiceNumber, SUM(CASE WHEN InvoiceItem.Tax1='Y' THEN InvoiceItem.Price END), "
                       "SUM(CASE WHEN InvoiceItem.Tax2='Y' THEN InvoiceItem.Price END) FROM InvoiceItem "
                       "WHERE InvoiceItem.InvoiceNumber IN ")
            + numbers + QStringLiteral(" GROUP BY InvoiceItem.InvoiceNumber"),
        values());
    if (read == ReportReader::Shown)
        return false;
    QHash<qint64, QPair<double, double>> bases;
    while (read == ReportReader::Ok && b.next())
        bases.insert(key(b.value(0)), qMakePair(ReportXml::cents(b.value(1)), ReportXml::cents(b.value(2))));

    QSqlQuery r;
    read = m_run.select(r, QStringLiteral("SELECT Invoice.MyNumber, Invoice.Tax1, Invoice.Tax2 FROM Invoice WHERE Invoice.MyNumber IN ")
                               + numbers,
                        values());
    if (read == ReportReader::Shown)
        return false;
    QHash<qint64, QPair<double, double>> rates;
    while (read == ReportReader::Ok && r.next()) {
        // When a number occurs more than once in Invoice, the first row read gives the rates.
        if (!rates.contains(key(r.value(0))))
            rates.insert(key(r.value(0)), qMakePair(r.value(1).toDouble(), r.value(2).toDouble()));
    }

    QHash<qint64, QString> surnames;
    if (!names(where, &surnames))
        return false;
    for (Invoice& i : *rows) {
        i.surname = surnames.value(i.account);
        // An invoice without item rows gets bases of 0, and one without an Invoice row gets rates
        // of 0; it stays in the list.
        const QPair<double, double> base = bases.value(i.number, qMakePair(0.0, 0.0));
        i.base1 = base.first;
        i.base2 = base.second;
        const QPair<double, double> rate = rates.value(i.number, qMakePair(0.0, 0.0));
        i.rate1 = rate.first;
        i.rate2 = rate.second;
    }
    return true;
}

// Takes number and total from the ledger and the split by kind of payment from the Receipt table,
// joined in memory by number.
bool CashUpQueries::receipts(QList<Receipt>* rows)
{
    rows->clear();
    if (!readDay())
        return false;
    const QString where =
        documentRows(QStringLiteral(" AND ") + LedgerRules::is(LedgerCode::Receipt, QStringLiteral("Journal"))
                     + QStringLiteral(" AND Journal.Amount<>0"));
    QSqlQuery q;
    if (m_run.select(q,
                     QStringLiteral("SELECT Journal.AccountNumber, Journal.MyDate, Journal.Amount, Journal.MyNumber "
                                    "FROM Journal WHERE ")
                         + where + QStringLiteral(" ORDER BY Journal.MyNumber"),
                     values())
        == ReportReader::Shown)
        return false;
    while (q.isActive() && q.next()) {
        if (!wasRead(LedgerCode::text(LedgerCode::Receipt), q.value(3)))
            continue; // posted after the run's first read: the next run's
        Receipt r;
        r.account = q.value(0).toInt();
        r.amount = ReportXml::cents(q.value(2));
        r.number = q.value(3).toInt();
        rows->append(r);
    }
    if (rows->isEmpty())
        return true;

    QSqlQuery p;
    const ReportReader::Read read = m_run.select(
        p,
        QStringLiteral("SELECT Receipt.MyNumber, Receipt.CashAmount, Receipt.CardAmount, Receipt.ChequeAmount, "
                       "Receipt.DiscountAmount, Receipt.EFTAmount, Receipt.BadDebtAmount FROM Receipt "
                       "WHERE Receipt.MyNumber IN (SELECT Journal.MyNumber FROM Journal WHERE ")
            + where + QLatin1Char(')'),
        values());
    if (read == ReportReader::Shown)
        return false;
    QHash<qint64, QList<double>> paid;
    while (read == ReportReader::Ok && p.next()) {
        QList<double> amounts;
        // Column 0 is the number, so kind 0 comes from column 1. The order of the amounts in the
        // SELECT must therefore match the order of the kinds, and a new kind needs its column
        // there.
        for (int column = 1; column <= KindCount; ++column)
            amounts << ReportXml::cents(p.value(column));
        if (!paid.contains(key(p.value(0))))
            paid.insert(key(p.value(0)), amounts);
    }

    QHash<qint64, QString> surnames;
    if (!names(where, &surnames))
        return false;
    for (Receipt& r : *rows) {
        r.surname = surnames.value(r.account);
        const auto found = paid.constFind(r.number);
        // Tells a receipt whose row is absent from one whose amounts are all 0; without a row,
        // paid[] is not filled.
        r.found = found != paid.constEnd();
        if (r.found) {
            for (int kind = 0; kind < KindCount; ++kind)
                r.paid[kind] = found->at(kind);
        }
    }
    return true;
}

// Totals the day's items of one category by description and code. It does not use readDay(), and
// its statement tests neither the status nor roving; an item counts when its invoice number has an
// invoice or return in the ledger.
bool CashUpQueries::sales(const QString& category, QList<Sale>* rows)
{
    rows->clear();
    if (!saleCategories().contains(category))
        return true; // only the fixed tables are ever named in a statement
    QSqlQuery q;
    const ReportReader::Read read =
        m_run.select(q,
                     QStringLiteral(
                         "SELECT InvoiceItem.Description, SUM(InvoiceItem.Quantity), MAX(InvoiceItem.UnitOfMeasure), "
                         "InvoiceItem.Code FROM InvoiceItem, Journal WHERE InvoiceItem.Category=? AND ")
                         + DateRange::condition(QStringLiteral("InvoiceItem.MyDate"))
                         + QStringLiteral(" AND Journal.MyNumber=InvoiceItem.InvoiceNumber") + invoiceOrReturn
                         + QStringLiteral(" GROUP BY InvoiceItem.Description, InvoiceItem.Code"
                                          " ORDER BY InvoiceItem.Description, InvoiceItem.Code"),
                     QVariantList() << category << values());
    if (read == ReportReader::Shown)
        return false;
    while (read == ReportReader::Ok && q.next()) {
        Sale s;
        s.description = Db::storedText(q.value(0));
        s.quantity = QuantityText::plain(q.value(1).isNull() ? 0.0 : q.value(1).toDouble());
        s.uom = Db::storedText(q.value(2));
        s.code = Db::storedText(q.value(3));
        rows->append(s);
    }

    if (rows->isEmpty())
        return true;
    // The price-list rows of the day's codes in one statement. The database pairs each line's
    // code with its rows (its own comparison of codes), and the first row of a code counts.
    QSqlQuery item;
    // The code is taken from InvoiceItem, not from the price list, so it matches the spelling in
    // `rows` even where the database pairs codes that differ in case. DISTINCT folds the repeats
    // that come from several lines of one code.
    const ReportReader::Read found = m_run.select(
        item,
        QStringLiteral("SELECT DISTINCT InvoiceItem.Code, %1.ToQuantity, %1.ReOrder FROM InvoiceItem, %1 "
                       "WHERE InvoiceItem.Category=? AND ")
                .arg(category)
            + DateRange::condition(QStringLiteral("InvoiceItem.MyDate")) + QStringLiteral(" AND %1.Code=InvoiceItem.Code").arg(category),
        QVariantList() << category << values());
    if (found == ReportReader::Shown)
        m_run.busy(); // every line's look-up failed: each is left out
    QHash<QString, Stock> stock;
    while (found == ReportReader::Ok && item.next()) {
        const QString code = Db::storedText(item.value(0));
        // A ToQuantity of 0 or a ReOrder of -1 makes the item Dropped. A NULL ToQuantity reads as
        // 0 and does the same; a NULL ReOrder reads as 0 and does not.
        if (!stock.contains(code))
            stock.insert(code, (item.value(1).toDouble() == 0 || item.value(2).toDouble() == -1) ? Dropped : Listed);
    }
    // A failed look-up does not fail the method: the sales stay listed, marked LookupFailed, which
    // keeps them apart from codes that have no price-list row.
    for (Sale& s : *rows)
        s.stock = found == ReportReader::Shown ? LookupFailed : stock.value(s.code, NoStockRow);
    return true;
}
