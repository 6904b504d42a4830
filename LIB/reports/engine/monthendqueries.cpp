/*
 * Reads the figures of a month-end report with grouped SQL statements and fills plain result
 * structures with them. The constructor fixes the selection and the month's date range; no read
 * uses the results of another, so they share only those two and the reader m_run. Each read
 * returns End when the run has to stop there and Ok when the report can go on, which may be with a
 * part left at its empty value. The debtors are computed in one of two ways, depending on whether
 * the database keeps a summary per account; the tax invoices are put together in memory from three
 * statements.
 */
#include "monthendqueries.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

#include "accountsummary.h"
#include "ledgerrules.h"
#include "money.h"
#include "reportreader.h"
#include "reportxml.h"
#include "storedtext.h"

// Adds one invoice line to the running sums. The sums overlap: a line flagged "Y" for both taxes
// counts in full in both bases, and a line is exempt only when both flags are "N". So 100.00 with
// "Y" and "N" raises lines and taxed1 by 100.00 and nothing else, while a flag that is neither "Y"
// nor "N" can leave a line in the total alone.
void MonthEndSource::TaxInvoice::addLine(double price, const QString& tax1, const QString& tax2)
{
    lines += price;
    if (tax1 == QLatin1String("Y"))
        taxed1 += price;
    if (tax2 == QLatin1String("Y"))
        taxed2 += price;
    if (tax2 == QLatin1String("N") && tax1 == QLatin1String("N"))
        exempt += price;
}

// Rounds the finished sums in place, so it belongs after the last addLine(). Rounding once at the
// end keeps fractions of a cent from adding up: three lines of 0.334 make 1.002 and so 1.00, where
// rounding each line first would give 0.99.
void MonthEndSource::TaxInvoice::toCents()
{
    for (double* sum : {&rounding, &lines, &taxed1, &taxed2, &exempt})
        *sum = Money::nearestCents(*sum);
}

// The range comes from the chosen date, but the date itself is kept too: the debtors' cut-offs are
// counted back from that day, not from the start of the month.
MonthEndQueries::MonthEndQueries(ReportReader& run, const Selection& selection)
    : m_run(run)
    , m_selection(selection)
    , m_month(DateRange::month(selection.chosen))
{
}

// The position of a word here is its index in Income::category and Income::found, and income()
// reads CategoryCount result columns in this order. A word added, removed or moved has to be
// matched in that count and by whoever reads the arrays by index.
const QStringList& MonthEndQueries::categories()
{
    static const QStringList words{QStringLiteral("Consult"),   QStringLiteral("Diagnosis"), QStringLiteral("Goods"),
                                   QStringLiteral("Hospital"),  QStringLiteral("Injection"), QStringLiteral("Lab"),
                                   QStringLiteral("Medication"), QStringLiteral("Proc"),     QStringLiteral("Vaccination")};
    return words;
}

// The position of a table is its index in Stock::value. The names go into the statement's text, as
// a table name cannot be a bound value, so this has to stay a fixed list of real table names.
const QStringList& MonthEndQueries::stockTables()
{
    static const QStringList tables{QStringLiteral("Goods"),      QStringLiteral("Hospital"),  QStringLiteral("Lab"),
                                    QStringLiteral("Medication"), QStringLiteral("Injection"), QStringLiteral("Vaccination")};
    return tables;
}

// The text begins with " AND " and can be empty, so it can only be appended after a condition that
// is already there. It names the Journal table, which the statement must therefore read. income()
// does not use it, since its caller decides about roving rows separately.
QString MonthEndQueries::roving() const
{
    return m_selection.roving ? QString() : QStringLiteral(" AND ") + LedgerRules::notRoving(QStringLiteral("Journal"));
}

// Gives one row per date and ledger code, with the net amount and the number of ledger rows behind
// it. No code is filtered out here; the caller sorts them out. Only the date is ordered, so the
// codes of one day come in no fixed order.
MonthEndSource::Outcome MonthEndQueries::dayRows(QList<DayRows>* rows)
{
    rows->clear();
    QSqlQuery q;
    const ReportReader::Read read = m_run.select(
        q,
        QStringLiteral("SELECT Journal.MyDate, Journal.Description, SUM(Journal.Amount-Journal.Rounding), COUNT(*) "
                       "FROM Journal WHERE ")
            + DateRange::condition(QStringLiteral("Journal.MyDate")) + roving()
            + QStringLiteral(" GROUP BY Journal.MyDate, Journal.Description ORDER BY Journal.MyDate"),
        m_month.values());
    // Only an error that was shown ends the run. With any other failure the loop below does not
    // start, and the caller gets Ok with an empty list.
    if (read == ReportReader::Shown)
        return End;
    while (read == ReportReader::Ok && q.next()) {
        DayRows r;
        r.date = ReportXml::dateValue(q.value(0));
        r.code = ReportXml::codeValue(q.value(1));
        r.amount = ReportXml::cents(q.value(2));
        r.rows = q.value(3).toInt();
        rows->append(r);
    }
    return Ok;
}

// Works on any span of days, not just the selected month, and takes its own choice about roving
// rows. The first two statements are essential and end the run on failure; the third, for the
// categories, may fail and still leave the total, rounding and interest usable.
MonthEndSource::Outcome MonthEndQueries::income(const QDate& first, const QDate& last, bool leaveOutRoving,
                                                Income* income)
{
    *income = Income();
    const DateRange::Bounds period = DateRange::days(first, last);
    const QString filter =
        leaveOutRoving ? QStringLiteral(" AND ") + LedgerRules::notRoving(QStringLiteral("Journal")) : QString();
    const QString sale = LedgerRules::sale(QStringLiteral("Journal"));
    QSqlQuery q;
    if (m_run.select(
            q,
            QStringLiteral("SELECT SUM(Journal.Amount-Journal.Rounding), SUM(Journal.Rounding) FROM Journal WHERE ")
                + sale + filter + QStringLiteral(" AND ") + DateRange::condition(QStringLiteral("Journal.MyDate")),
            period.values())
        != ReportReader::Ok)
        return End; // whatever the report said
    while (q.next()) {
        income->total += ReportXml::cents(q.value(0));
        income->rounding += ReportXml::cents(q.value(1));
    }

    // Interest is chosen by date alone: the roving filter tests Journal columns, and this
    // statement does not read Journal.
    if (m_run.select(q,
                     QStringLiteral("SELECT SUM(Interest.D30+Interest.D60+Interest.D90+Interest.D120) FROM Interest WHERE ")
                         + DateRange::condition(QStringLiteral("Interest.MyDate")),
                     period.values())
        != ReportReader::Ok)
        return End;
    while (q.next())
        income->interest += ReportXml::cents(q.value(0));

    // The nine categories in one statement; each sum compares the category as the database
    // compares words.
    QStringList sums;
    QVariantList values;
    // Every category adds one SUM column and one bound word in the same pass, which keeps column c
    // and placeholder c together.
    for (const QString& word : categories()) {
        sums << QStringLiteral("SUM(CASE WHEN InvoiceItem.Category=? THEN InvoiceItem.Price END)");
        values << word;
    }
    // The dates are bound after the nine words because the placeholders are filled in the order of
    // the text, and the WHERE clause comes after the SELECT list.
    values << period.values();
    if (m_run.select(
            q,
            QStringLiteral("SELECT ") + sums.join(QStringLiteral(", "))
                + QStringLiteral(" FROM InvoiceItem, Journal WHERE InvoiceItem.InvoiceNumber=Journal.MyNumber AND ")
                + sale + filter + QStringLiteral(" AND ") + DateRange::condition(QStringLiteral("Journal.MyDate")),
            values)
        != ReportReader::Ok) {
        m_run.busy(); // no category row; the document follows
        return Ok;
    }
    while (q.next()) {
        // A statement of sums without GROUP BY returns one row even when nothing matches. So found
        // is set for every category once the statement has worked, also for one that sold nothing,
        // and stays false only when the statement failed.
        for (int c = 0; c < CategoryCount; ++c) {
            income->category[c] += ReportXml::cents(q.value(c));
            income->found[c] = true;
        }
    }
    return Ok;
}

// Three reads are merged by invoice number: the completed invoices with their rates, the ledger
// rows that decide which of them count, and the invoice lines. The result follows the first read's
// order, by number.
MonthEndSource::Outcome MonthEndQueries::taxInvoices(QList<TaxInvoice>* invoices)
{
    invoices->clear();
    // The month's completed invoices joined to their rows (MyNumber is Invoice's key).
    const QString monthInvoices = QStringLiteral(" FROM Invoice, %1 WHERE ") + DateRange::condition(QStringLiteral("Invoice.MyDate"))
        + QStringLiteral(" AND Invoice.Status='C' AND %2=Invoice.MyNumber");
    QSqlQuery q;
    if (m_run.select(q,
                     QStringLiteral("SELECT Invoice.MyNumber, Invoice.Tax1, Invoice.Tax2 FROM Invoice WHERE ")
                         + DateRange::condition(QStringLiteral("Invoice.MyDate"))
                         + QStringLiteral(" AND Invoice.Status='C' ORDER BY Invoice.MyNumber"),
                     m_month.values())
        != ReportReader::Ok)
        return End;
    QList<TaxInvoice> all;
    while (q.next()) {
        TaxInvoice t;
        t.number = q.value(0).toInt();
        t.rate1 = q.value(1).toDouble();
        t.rate2 = q.value(2).toDouble();
        all.append(t);
    }
    // Without a completed invoice in the month the two joined statements could find nothing, so
    // they are not run.
    if (all.isEmpty())
        return Ok;

    // Which invoices count: those with an "I" or "RF" row of the month, and their rounding.
    if (m_run.select(q,
                     QStringLiteral("SELECT Journal.MyNumber, Journal.Description, Journal.Rounding")
                         + monthInvoices.arg(QStringLiteral("Journal"), QStringLiteral("Journal.MyNumber")) + QStringLiteral(" AND ")
                         + DateRange::condition(QStringLiteral("Journal.MyDate")) + roving(),
                     QVariantList() << m_month.values() << m_month.values())
        != ReportReader::Ok)
        return End;
    // This hash does two jobs: its keys are the invoices that count, its values their rounding. An
    // invoice whose rounding is 0 must still have an entry, or it would be dropped below.
    QHash<int, double> rounding;
    while (q.next()) {
        const QString code = ReportXml::codeValue(q.value(1));
        if (!LedgerRules::isSale(code))
            continue;
        // The += creates the entry on the first sale row and adds up when an invoice number has
        // several.
        rounding[q.value(0).toInt()] += ReportXml::cents(q.value(2));
    }

    if (m_run.select(q,
                     QStringLiteral("SELECT InvoiceItem.InvoiceNumber, InvoiceItem.Price, InvoiceItem.Tax1, InvoiceItem.Tax2")
                         + monthInvoices.arg(QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItem.InvoiceNumber")),
                     m_month.values())
        != ReportReader::Ok)
        return End;
    // Lines are summed only for invoices that already have a key in rounding, which is why the
    // ledger rows are read first. Prices are added unrounded; toCents() rounds the sums later.
    QHash<int, TaxInvoice> lines;
    while (q.next()) {
        const int number = q.value(0).toInt();
        if (rounding.contains(number))
            lines[number].addLine(q.value(1).toDouble(), Db::storedText(q.value(2)), Db::storedText(q.value(3)));
    }

    // Taken by value because the sums are filled into the copy. Number and rates come from the
    // invoice's own row, the sums from its lines.
    for (TaxInvoice t : all) {
        if (!rounding.contains(t.number))
            continue; // no invoice or return row of the month: not counted
        // An invoice without lines gets an empty entry here and is still reported, with its line
        // sums at 0.
        const TaxInvoice& sums = lines[t.number];
        t.rounding = rounding.value(t.number);
        t.lines = sums.lines;
        t.taxed1 = sums.taxed1;
        t.taxed2 = sums.taxed2;
        t.exempt = sums.exempt;
        t.toCents();
        invoices->append(t);
    }
    return Ok;
}

// The total goes by the ledger row's date, the six kinds by the receipt's own date, so the kinds
// need not add up to the total. A receipt dated 31 March whose ledger row is dated 1 April is in
// April's total but in March's kinds. A failed total ends the run; failed kinds leave found false.
MonthEndSource::Outcome MonthEndQueries::receipts(Receipts* receipts)
{
    *receipts = Receipts();
    const QString join = QStringLiteral(" FROM Receipt, Journal WHERE Journal.MyNumber=Receipt.MyNumber AND ")
        + LedgerRules::is(LedgerCode::Receipt, QStringLiteral("Journal")) + roving() + QStringLiteral(" AND ");
    QSqlQuery q;
    if (m_run.select(q,
                     QStringLiteral("SELECT SUM(Receipt.CashAmount+Receipt.CardAmount+Receipt.ChequeAmount+Receipt.EFTAmount"
                                    "+Receipt.DiscountAmount+Receipt.BadDebtAmount)")
                         + join + DateRange::condition(QStringLiteral("Journal.MyDate")),
                     m_month.values())
        != ReportReader::Ok)
        return End;
    while (q.next())
        receipts->total += ReportXml::cents(q.value(0));

    // The six kinds in one statement, by the receipts' own date.
    if (m_run.select(q,
                     QStringLiteral("SELECT SUM(Receipt.CashAmount), SUM(Receipt.CardAmount), SUM(Receipt.ChequeAmount), "
                                    "SUM(Receipt.EFTAmount), SUM(Receipt.DiscountAmount), SUM(Receipt.BadDebtAmount)")
                         + join + DateRange::condition(QStringLiteral("Receipt.MyDate")),
                     m_month.values())
        != ReportReader::Ok) {
        m_run.busy(); // no kind gets an item; the summary follows
        return Ok;
    }
    while (q.next()) {
        for (int k = 0; k < KindCount; ++k) {
            receipts->kind[k] += ReportXml::cents(q.value(k));
            receipts->found[k] = true;
        }
    }
    return Ok;
}

// Works backwards from the present. Say the summary has balance 500, paid -300 and invoiced 800,
// and since the month began 200 was invoiced and 50 paid. The later net is +150, so the balance
// before the month is 350, payments are -250 and invoices 600. If 100 of those 600 dates from the
// first cut-off or later, before[0] is 500. The caller has to pass an empty list, as rows are only
// appended.
MonthEndSource::Outcome MonthEndQueries::summaryDebtors(QList<Debtor>* debtors)
{
    // The summary holds each account's figures over the whole ledger. Those before the month are
    // the summary's less what was posted from the month's first day on (and the rows without a
    // date, which are before nothing); the invoices before each of the four cut-offs, which all
    // lie before the month, are those before the month less the invoices from the cut-off up to
    // the month. So two ranges of the ledger are read, each through an index that starts with
    // its range: every row since the month, and the invoices of the months before it back to
    // the earliest cut-off.
    const QString month = m_month.from;
    // The list runs from the earliest cut-off, from.at(0) for k = 4, to the latest, from.at(3) for
    // k = 1. std::min compares texts, which works only while the date text sorts in date order.
    // addMonths() falls back to the last day of a shorter month, so 31 March less one month is the
    // end of February.
    QStringList from; // the four cut-offs (k = 4 ... 1), each no later than the month
    for (int k = 4; k >= 1; --k)
        from << std::min(DateRange::text(m_selection.chosen.addMonths(-k)), month);
    const QString value = QStringLiteral("Journal.Amount-Journal.Rounding");
    const QString invoice = LedgerRules::is(LedgerCode::Invoice, QStringLiteral("Journal"));
    // Used twice in one UNION ALL, once for rows dated since the month began and once for rows
    // without a date, because a comparison with NULL would never pick the latter.
    const QString since = QStringLiteral("SELECT Journal.AccountNumber,"
                                         "SUM(CASE WHEN %2 THEN %1 ELSE 0 END),"
                                         "SUM(CASE WHEN %3 THEN %1 ELSE 0 END),"
                                         "SUM(CASE WHEN %4 THEN %1 ELSE 0 END) FROM Journal WHERE ")
                              .arg(value, LedgerRules::countsInBalance(QStringLiteral("Journal")),
                                   LedgerRules::payment(QStringLiteral("Journal")), invoice);
    QSqlQuery q;
    ReportReader::Read read =
        m_run.select(q,
                     since + QStringLiteral("Journal.MyDate>=? GROUP BY Journal.AccountNumber UNION ALL ") + since
                         + QStringLiteral("Journal.MyDate IS NULL GROUP BY Journal.AccountNumber"),
                     {month});
    if (read == ReportReader::Shown)
        return End;
    struct Later {
        double balance = 0, payments = 0, invoices = 0;
        double cutOff[4] = {}; // cutOff[k-1]: the invoices from the k-th cut-off up to the month
    };
    QHash<int, Later> later;
    // An account can come back twice, once from each half of the UNION ALL, so the values are
    // added and not assigned.
    while (read == ReportReader::Ok && q.next()) {
        Later& l = later[q.value(0).toInt()];
        l.balance += q.value(1).toDouble();
        l.payments += q.value(2).toDouble();
        l.invoices += q.value(3).toDouble();
    }
    // The earliest cut-off's sum is every row of the range.
    read =
        m_run.select(q,
                     QStringLiteral("SELECT Journal.AccountNumber,SUM(CASE WHEN Journal.MyDate>=? THEN %1 ELSE 0 END),"
                                    "SUM(CASE WHEN Journal.MyDate>=? THEN %1 ELSE 0 END),"
                                    "SUM(CASE WHEN Journal.MyDate>=? THEN %1 ELSE 0 END),SUM(%1) FROM Journal "
                                    "WHERE %2 AND Journal.MyDate>=? AND Journal.MyDate<? "
                                    "GROUP BY Journal.AccountNumber")
                         .arg(value, invoice),
                     {from.at(3), from.at(2), from.at(1), from.at(0), month});
    if (read == ReportReader::Shown)
        return End;
    while (read == ReportReader::Ok && q.next()) {
        Later& l = later[q.value(0).toInt()];
        // Column k belongs to the k-th cut-off, because the latest one is bound first. The sums
        // include each other: with 15 March chosen, an invoice of 20 January is in columns 2, 3
        // and 4 but not in column 1, whose cut-off is 15 February.
        for (int k = 1; k <= 4; ++k)
            l.cutOff[k - 1] += q.value(k).toDouble();
    }
    // An account owed before the month when its balance then is above 0: one without rows since
    // owes now, and one with rows since owes now or has paid more than it was charged since. So
    // the summary is read for the accounts that owe now, and for those that paid since and do
    // not owe now, a few hundred accounts a statement; only clients' accounts count.
    read = m_run.select(q, QStringLiteral("SELECT Owner.AccountNumber FROM Owner"));
    if (read == ReportReader::Shown)
        return End;
    // Accounts without an Owner row are passed over in add, as the join with Owner does in the
    // other way of computing debtors.
    QSet<int> clients;
    while (read == ReportReader::Ok && q.next())
        clients.insert(q.value(0).toInt());
    // Debtors are found in several passes, so the map puts them back into account order, the same
    // order that the whole-ledger statement asks for.
    QMap<int, Debtor> owing; // in the accounts' order
    QSet<int> seen;          // the summary rows read
    // Shared by the pass over accounts owing now and the passes over those that paid since. The
    // parameter hides the outer q, but both calls pass that same query.
    auto add = [&](QSqlQuery& q) {
        while (q.next()) {
            const int account = q.value(0).toInt();
            // Noted before any test, so that an account rejected here is not fetched again by the
            // second pass.
            seen.insert(account);
            if (!clients.contains(account))
                continue;
            // value() gives zeros for an account with no rows in either range; its figures before
            // the month are then the summary's own.
            const Later l = later.value(account);
            Debtor d;
            // Rounded before the test, so that a tiny remainder of the floating-point subtraction
            // does not turn a settled account into a debtor.
            d.balance = Money::nearestCents(q.value(1).toDouble() - l.balance);
            if (d.balance <= 0)
                continue;
            d.account = account;
            d.payments = Money::nearestCents(q.value(2).toDouble() - l.payments);
            // Kept unrounded for the loop below, so that each figure is rounded once, from the
            // full difference.
            const double invoiced = q.value(3).toDouble();
            d.invoices = Money::nearestCents(invoiced - l.invoices);
            for (int k = 4; k >= 1; --k)
                d.before[k - 1] = Money::nearestCents(invoiced - l.invoices - l.cutOff[k - 1]);
            owing.insert(account, d);
        }
    };
    const QString summary =
        QStringLiteral("SELECT AccountSummary.AccountNumber, AccountSummary.Balance, AccountSummary.Paid, "
                       "AccountSummary.Invoiced FROM AccountSummary WHERE ");
    // The limit lies well below one cent: it takes in every real debt and leaves out balances that
    // are only a floating-point remainder of zero.
    read = m_run.select(q, summary + QStringLiteral("AccountSummary.Balance>0.001"));
    if (read == ReportReader::Shown)
        return End;
    if (read == ReportReader::Ok)
        add(q);
    // The accounts that owe nothing now but may have owed before the month. Taking the later rows
    // away raises the balance only if their sum is negative: a balance of 0 now with -80 since
    // means 80 was owed then. Accounts the first pass already read are left out.
    QList<int> paid;
    for (auto it = later.cbegin(); it != later.cend(); ++it)
        if (it->balance < 0 && !seen.contains(it.key()))
            paid << it.key();
    // The hash gives its keys in no fixed order; sorting makes the groups of account numbers the
    // same from run to run.
    std::sort(paid.begin(), paid.end());
    // Limits the placeholders in one statement, as databases cap the number of bound values. 1200
    // accounts make three statements, of 500, 500 and 200; with no accounts the loop does not run,
    // so an empty IN list never arises.
    const int chunk = 500;
    for (int first = 0; first < paid.size(); first += chunk) {
        QVariantList values;
        for (int account : paid.mid(first, chunk))
            values << account;
        read = m_run.select(q,
                            summary + QStringLiteral("AccountSummary.AccountNumber IN (")
                                + QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))
                                + QLatin1Char(')'),
                            values);
        if (read == ReportReader::Shown)
            return End;
        if (read == ReportReader::Ok)
            add(q);
    }
    for (const Debtor& d : owing)
        debtors->append(d);
    return Ok;
}

// Gives the accounts with a balance above 0 before the month, in account order, by whichever way
// the database allows. Both ways fill the same fields, so a change to what a figure means has to
// be made in both.
MonthEndSource::Outcome MonthEndQueries::debtors(QList<Debtor>* debtors)
{
    debtors->clear();
    // With the ledger's summary only the owing accounts and the rows since the cut-offs are
    // read; a database without it (not yet upgraded) is summed whole.
    if (AccountSummary::kept())
        return summaryDebtors(debtors);
    const QString invoice = LedgerRules::is(LedgerCode::Invoice, QStringLiteral("Journal"));
    QStringList before;
    QVariantList values;
    // Columns s4 to s1 and their dates are built in the same pass, so each placeholder meets its
    // own cut-off. The first arg() fills %1 with k, the second fills %2 with the invoice
    // condition.
    for (int k = 4; k >= 1; --k) {
        before << QStringLiteral("SUM(CASE WHEN %2 AND Journal.MyDate<? "
                                 "THEN Journal.Amount-Journal.Rounding END) AS s%1")
                      .arg(k)
                      .arg(invoice);
        values << DateRange::text(m_selection.chosen.addMonths(-k));
    }
    // Bound last, because the month's limit stands in the WHERE clause, after the four dated sums.
    values << m_month.from;
    QSqlQuery q;
    const ReportReader::Read read = m_run.select(
        q,
        QStringLiteral("SELECT d.AccountNumber, d.bal, d.paid, d.inv, d.s4, d.s3, d.s2, d.s1 FROM "
                       "(SELECT Journal.AccountNumber AS AccountNumber, SUM(Journal.Amount-Journal.Rounding) AS bal, "
                       "SUM(CASE WHEN ")
            + LedgerRules::payment(QStringLiteral("Journal"))
            + QStringLiteral(" THEN Journal.Amount-Journal.Rounding END) AS paid, SUM(CASE WHEN ") + invoice
            + QStringLiteral(" THEN Journal.Amount-Journal.Rounding END) AS inv, ") + before.join(QStringLiteral(", "))
            + QStringLiteral(" FROM Journal WHERE ") + LedgerRules::countsInBalance(QStringLiteral("Journal"))
            + QStringLiteral(" AND Journal.MyDate<?"
                             " GROUP BY Journal.AccountNumber) d, Owner WHERE d.AccountNumber=Owner.AccountNumber"
                             " ORDER BY d.AccountNumber"),
        values);
    if (read == ReportReader::Shown)
        return End;
    while (read == ReportReader::Ok && q.next()) {
        Debtor d;
        d.balance = ReportXml::cents(q.value(1));
        // Settled accounts and accounts in credit are no debtors.
        if (d.balance <= 0)
            continue;
        d.account = q.value(0).toInt();
        d.payments = ReportXml::cents(q.value(2));
        d.invoices = ReportXml::cents(q.value(3));
        // Columns 4 to 7 hold s4 to s1, hence 8 - k: k = 4 reads column 4 into before[3], and k =
        // 1 reads column 7 into before[0].
        for (int k = 4; k >= 1; --k)
            d.before[k - 1] = ReportXml::cents(q.value(8 - k));
        debtors->append(d);
    }
    return Ok;
}

// Values the active rows of each stock table as they stand now; the selected month plays no part.
// The total of a table is rounded, not each item: two items worth 0.125 each give 0.25, not twice
// 0.13. A table without active rows has a NULL sum and counts as 0, and a failure that was not
// shown leaves that table at its initial value while the others are still read.
MonthEndSource::Outcome MonthEndQueries::stock(Stock* stock)
{
    *stock = Stock();
    for (int t = 0; t < StockCount; ++t) {
        QSqlQuery q;
        const ReportReader::Read read = m_run.select(
            q, QStringLiteral("SELECT SUM(Cost*Quantity) FROM %1 WHERE Active='Y'").arg(stockTables().at(t)));
        if (read == ReportReader::Shown)
            return End;
        // Cost has three decimals: the value is rounded to the cent, half a cent up.
        if (read == ReportReader::Ok && q.next())
            stock->value[t] = q.value(0).isNull() ? 0.0 : Money::roundCents(q.value(0).toDouble());
    }
    return Ok;
}
