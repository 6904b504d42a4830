/*
 * Runs a list of SQL queries over the clinic's books, each written so that a row it yields breaks
 * a rule, and turns those rows into lines of text. checks() builds the list from conditions that
 * LedgerRules supplies; names() and check() walk it in the same order, and check() first asks for
 * the state of the ledger summary to decide whether that comparison can run. The cash-up part
 * stands apart and takes two steps: ledgerStatuses() must be called before the cash-up, and its
 * map then goes to cashUpMarks() with the documents the run produced. An empty list from either
 * check means that no violation was found.
 */
#include "invariants.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "accountsummary.h"
#include "ledgerrules.h"

namespace {

// Each name serves twice in the stock check: as the table to read and as the Category value of the
// invoice and trace lines that belong to it, so the two spellings must agree.
const char* const stockTables[] = {"Goods", "Hospital", "Lab", "Medication", "Injection", "Vaccination"};
// What a receipt settles, with discount and bad debt counted beside the money received. The
// columns carry the prefix r, so a query that uses this must give Receipt the alias r.
const char* const paid = "(r.CashAmount+r.ChequeAmount+r.CardAmount+r.EFTAmount+r.DiscountAmount+r.BadDebtAmount)";

// The name heads each violation line, and check() also compares it to find the one check it may
// have to skip.
struct Check {
    QString name;
    QString sql; // every row it yields is a violation
};

// Builds the whole list anew on each call. A condition made with an alias (j, r, i) fits only a
// query that gives its table that same alias; the ones made without an alias are for queries where
// the bare column names are unambiguous.
QList<Check> checks()
{
    // The ledger's rules, over the rows j (or the bare columns) and the receipt rows r.
    const QString j = QStringLiteral("j"), r = QStringLiteral("r");
    const QString sum = QLatin1String(paid);
    QList<Check> list;
    // The lines are summed per invoice before the join, so the ledger row is not repeated for each
    // line. An invoice without lines totals 0 through COALESCE and is reported when its row has an
    // amount. The margin of half a cent absorbs floating-point noise: 120.00 against lines of
    // 119.99 differs by 0.01 and is reported.
    list << Check{QStringLiteral("invoice total"),
                  QStringLiteral(
                      "SELECT j.MyNumber, j.Description, j.Amount, s.Total FROM Journal j "
                      "LEFT JOIN (SELECT InvoiceNumber, SUM(Price) AS Total FROM InvoiceItem GROUP BY InvoiceNumber) s "
                      "ON s.InvoiceNumber = j.MyNumber "
                      "WHERE %1 AND ABS(j.Amount - COALESCE(s.Total, 0)) > 0.005")
                      .arg(LedgerRules::invoicePosting(j))};
    // The posting condition stands in the join and not in a WHERE, which would drop the invoices
    // without a ledger row. COUNT(j.MyNumber) skips the NULL of an unmatched join, so such an
    // invoice counts 0: a violation for status C, which needs exactly one row, and right for any
    // other status, a NULL one included.
    list << Check{QStringLiteral("invoice ledger rows"),
                  QStringLiteral("SELECT i.MyNumber, i.Status, COUNT(j.MyNumber) AS Posted FROM Invoice i "
                                 "LEFT JOIN Journal j ON j.MyNumber = i.MyNumber AND %1 "
                                 "GROUP BY i.MyNumber, i.Status "
                                 "HAVING (COALESCE(i.Status, '') = 'C' AND COUNT(j.MyNumber) <> 1) "
                                 "OR (COALESCE(i.Status, '') <> 'C' AND COUNT(j.MyNumber) <> 0)")
                      .arg(LedgerRules::invoicePosting(j))};
    // The opposite direction of the check above: it starts from the ledger, so it also finds
    // postings whose invoice is gone, and those posted to another account than the invoice's.
    list << Check{
        QStringLiteral("invoice row without its invoice"),
        QStringLiteral(
            "SELECT j.MyNumber, j.Description, j.AccountNumber, i.AccountNumber AS InvoiceAccount FROM Journal j "
            "LEFT JOIN Invoice i ON i.MyNumber = j.MyNumber "
            "WHERE %1 AND (i.MyNumber IS NULL OR i.AccountNumber <> j.AccountNumber)")
            .arg(LedgerRules::invoicePosting(j))};
    // A receipt needs exactly one ledger row whatever its state, so unlike the invoices there is
    // no status to consider. A count of 0 and a count of 2 are both reported.
    list << Check{QStringLiteral("receipt ledger rows"),
                  QStringLiteral("SELECT r.MyNumber, COUNT(j.MyNumber) AS Posted FROM Receipt r "
                                 "LEFT JOIN Journal j ON j.MyNumber = r.MyNumber AND %1 "
                                 "GROUP BY r.MyNumber HAVING COUNT(j.MyNumber) <> 1")
                      .arg(LedgerRules::receiptPosting(j))};
    // A receipt's ledger amount is negative, so adding what was paid must give zero: -80.00 with
    // 50.00 in cash and 30.00 by card is 0, while 29.00 by card leaves -1.00 and is reported.
    list << Check{QStringLiteral("receipt row without its receipt"),
                  QStringLiteral("SELECT j.MyNumber, j.Description, j.Amount, %1 AS Paid FROM Journal j "
                                 "LEFT JOIN Receipt r ON r.MyNumber = j.MyNumber "
                                 "WHERE %2 AND (r.MyNumber IS NULL OR r.AccountNumber <> j.AccountNumber "
                                 "OR ABS(j.Amount + %1) > 0.005)")
                      .arg(sum, LedgerRules::receiptPosting(j))};
    // The interest rows of an account and month end against their ledger row, in one pass.
    list << Check{QStringLiteral("interest without its ledger row"),
                  QStringLiteral("SELECT AccountNumber, MyDate, SUM(Part) AS LedgerLessInterest FROM ("
                                 "SELECT AccountNumber, MyDate, Amount AS Part FROM Journal WHERE %1 "
                                 "UNION ALL SELECT AccountNumber, MyDate, -(D30+D60+D90+D120) FROM Interest"
                                 ") parts GROUP BY AccountNumber, MyDate HAVING ABS(SUM(Part)) > 0.025")
                      .arg(LedgerRules::is(LedgerCode::Interest))};
    // Most other checks select ledger rows by a LedgerRules condition and pass over the rest, so a
    // code outside known() needs a check of its own.
    list << Check{QStringLiteral("unknown ledger code"),
                  QStringLiteral("SELECT AccountNumber, Description, MyNumber FROM Journal WHERE NOT (%1)")
                      .arg(LedgerRules::known())};
    // A CrossRef of NULL or 0 means no link. A linked row must be a charge, and its number must
    // lead to a receipt row of the same account. As the receipt condition is part of the join, a
    // link to some other kind of row finds no r and is reported like a link to nothing.
    list << Check{QStringLiteral("link"),
                  QStringLiteral("SELECT j.AccountNumber, j.MyNumber, j.Description, j.CrossRef FROM Journal j "
                                 "LEFT JOIN Journal r ON r.MyNumber = j.CrossRef AND %1 "
                                 "WHERE COALESCE(j.CrossRef, 0) <> 0 AND (NOT (%2) OR r.MyNumber IS NULL "
                                 "OR r.AccountNumber <> j.AccountNumber)")
                      .arg(LedgerRules::is(LedgerCode::Receipt, r), LedgerRules::charge(j))};
    // The charges linked to one receipt, less their rounding, may not add up to more than it paid;
    // less is allowed. With a receipt row of -100.00, links of 60.00 and 40.01 make 100.01 and are
    // reported. The plain join passes over links without a receipt, which the check before this
    // one reports.
    list << Check{QStringLiteral("links above the receipt"),
                  QStringLiteral("SELECT l.CrossRef, l.Linked, -r.Amount AS Paid FROM "
                                 "(SELECT CrossRef, SUM(Amount-Rounding) AS Linked FROM Journal "
                                 "WHERE COALESCE(CrossRef, 0) <> 0 AND %1 GROUP BY CrossRef) l "
                                 "JOIN Journal r ON r.MyNumber = l.CrossRef AND %2 "
                                 "WHERE l.Linked > -r.Amount + 0.005")
                      .arg(LedgerRules::charge(), LedgerRules::is(LedgerCode::Receipt, r))};
    // One pass over the parts of every account (the ledger less its documents), so that no
    // engine joins two derived tables row by row.
    list << Check{QStringLiteral("account balance"),
                  QStringLiteral(
                      "SELECT AccountNumber, SUM(Part) AS LedgerLessDocuments FROM ("
                      "SELECT AccountNumber, SUM(Amount-Rounding) AS Part FROM Journal "
                      "WHERE %2 GROUP BY AccountNumber "
                      "UNION ALL SELECT i.AccountNumber, -SUM(it.Price) FROM Invoice i "
                      "JOIN Journal j ON j.MyNumber = i.MyNumber AND %3 "
                      "JOIN InvoiceItem it ON it.InvoiceNumber = i.MyNumber GROUP BY i.AccountNumber "
                      "UNION ALL SELECT i.AccountNumber, SUM(j.Rounding) FROM Invoice i "
                      "JOIN Journal j ON j.MyNumber = i.MyNumber AND %3 GROUP BY i.AccountNumber "
                      "UNION ALL SELECT AccountNumber, -SUM(D30+D60+D90+D120) FROM Interest GROUP BY AccountNumber "
                      "UNION ALL SELECT r.AccountNumber, SUM(%1) FROM Receipt r "
                      "JOIN Journal j ON j.MyNumber = r.MyNumber AND %4 GROUP BY r.AccountNumber"
                      ") parts GROUP BY AccountNumber HAVING ABS(SUM(Part)) > 0.01")
                      .arg(sum, LedgerRules::countsInBalance(), LedgerRules::sale(j),
                           LedgerRules::is(LedgerCode::Receipt, j))};
    // The ledger's summary (AccountSummary, kept by the ledger's triggers) against the ledger:
    // each account's balance, voided amounts and count of rows.
    list << Check{
        QStringLiteral("account summary"),
        QStringLiteral(
            "SELECT AccountNumber, SUM(B) AS BalanceLessSummary, SUM(V) AS VoidedLessSummary, "
            "SUM(P) AS PaidLessSummary, SUM(I) AS InvoicedLessSummary, SUM(E) AS EntriesLessSummary FROM ("
            "SELECT AccountNumber, SUM(%1) AS B, SUM(%2) AS V, SUM(%3) AS P, SUM(%4) AS I, "
            "COUNT(*) AS E FROM Journal WHERE %5 GROUP BY AccountNumber "
            "UNION ALL SELECT AccountNumber, -Balance, -Voided, -Paid, -Invoiced, -Entries FROM AccountSummary"
            ") parts GROUP BY AccountNumber "
            "HAVING ABS(SUM(B)) > 0.001 OR ABS(SUM(V)) > 0.001 OR ABS(SUM(P)) > 0.001 "
            "OR ABS(SUM(I)) > 0.001 OR SUM(E) <> 0")
            .arg(LedgerRules::balancePart(), LedgerRules::voidedPart(), LedgerRules::paidPart(),
                 LedgerRules::invoicedPart(), LedgerRules::summed())};
    // The left join keeps every line, and the test for NULL then leaves only those that found no
    // invoice. The other checks named "without its" document or client that end in IS NULL work
    // the same way.
    list << Check{QStringLiteral("line without its invoice"),
                  QStringLiteral("SELECT it.MyNumber, it.InvoiceNumber FROM InvoiceItem it "
                                 "LEFT JOIN Invoice i ON i.MyNumber = it.InvoiceNumber WHERE i.MyNumber IS NULL")};
    list << Check{QStringLiteral("trace line without its receipt"),
                  QStringLiteral("SELECT ti.id, ti.TraceNumber FROM StockTraceItem ti "
                                 "LEFT JOIN StockTrace t ON t.MyNumber = ti.TraceNumber WHERE t.MyNumber IS NULL")};
    // One check per stock table, so a violation's name tells which table is out.
    for (const char* table : stockTables) {
        const QString t = QLatin1String(table);
        // Stock must equal received less sold less pending: 20 received, 6 sold and 2 pending
        // leave 12, so a Quantity of 11 is reported. Each sum is grouped by Code before it is
        // joined; joining the bare lines would multiply one sum by the number of rows in another.
        // An item without movements gets 0 for each part, and a NULL Quantity counts as 0.
        // Inactive items are not compared.
        list << Check{
            QStringLiteral("stock of %1").arg(t),
            QStringLiteral(
                "SELECT s.Code, s.Quantity, COALESCE(r.Received, 0) AS Received, COALESCE(o.Sold, 0) AS Sold, "
                "COALESCE(p.Pending, 0) AS Pending FROM %1 s "
                "LEFT JOIN (SELECT Code, SUM(Quantity) AS Received FROM StockTraceItem WHERE Category = '%1' "
                "GROUP BY Code) r ON r.Code = s.Code "
                "LEFT JOIN (SELECT it.Code, SUM(it.Quantity) AS Sold FROM InvoiceItem it "
                "JOIN Journal j ON j.MyNumber = it.InvoiceNumber AND %2 "
                "WHERE it.Category = '%1' GROUP BY it.Code) o ON o.Code = s.Code "
                "LEFT JOIN (SELECT it.Code, SUM(it.Quantity) AS Pending FROM InvoiceItem it "
                "JOIN Invoice i ON i.MyNumber = it.InvoiceNumber AND %3 "
                "WHERE it.Category = '%1' GROUP BY it.Code) p ON p.Code = s.Code "
                "WHERE s.Active = 'Y' AND ABS(COALESCE(s.Quantity, 0) - (COALESCE(r.Received, 0) "
                "- COALESCE(o.Sold, 0) - COALESCE(p.Pending, 0))) > 0.005")
                .arg(t, LedgerRules::stockSold(j), LedgerRules::stockHeld(QStringLiteral("i")))};
    }
    // The scheduled-drug register (Utility::drugTraceAudit) of each active scheduled medicine:
    // received with its schedule, less the invoice lines it counts (by the medicine's name; the
    // dispense page stores names in capitals), must be the stock once returns are put back.
    list << Check{
        QStringLiteral("scheduled-drug register"),
        QStringLiteral(
            "SELECT m.Code, m.Description, m.Schedule, m.Quantity, COALESCE(r.Received, 0) AS Received, "
            "COALESCE(d.Dispensed, 0) AS Dispensed, COALESCE(b.Returned, 0) AS Returned FROM Medication m "
            "LEFT JOIN (SELECT Description, Schedule, SUM(Quantity) AS Received FROM StockTraceItem "
            "WHERE Category = 'Medication' GROUP BY Description, Schedule) r "
            "ON r.Description = m.Description AND r.Schedule = m.Schedule "
            "LEFT JOIN (SELECT UPPER(it.Description) AS Name, SUM(it.Quantity) AS Dispensed FROM InvoiceItem it "
            "WHERE it.Category = 'Medication' AND %1 GROUP BY UPPER(it.Description)) d ON d.Name = UPPER(m.Description) "
            "LEFT JOIN (SELECT UPPER(it.Description) AS Name, SUM(it.Quantity) AS Returned FROM InvoiceItem it "
            "JOIN Journal j ON j.MyNumber = it.InvoiceNumber AND %2 "
            "WHERE it.Category = 'Medication' GROUP BY UPPER(it.Description)) b ON b.Name = UPPER(m.Description) "
            "WHERE m.Active = 'Y' AND COALESCE(m.Schedule, 0) > 0 AND ABS(COALESCE(m.Quantity, 0) - (COALESCE(r.Received, 0) "
            "- COALESCE(d.Dispensed, 0) - COALESCE(b.Returned, 0))) > 0.005")
            .arg(LedgerRules::dispensed(QStringLiteral("it")), LedgerRules::is(LedgerCode::Return, j))};
    // Rows that name a document or a client: the dispensing labels of an invoice, the interest
    // of an account, a patient of a client.
    list << Check{QStringLiteral("label without its invoice"),
                  QStringLiteral("SELECT l.InvoiceNumber, l.Description FROM Labels l "
                                 "LEFT JOIN Invoice i ON i.MyNumber = l.InvoiceNumber WHERE i.MyNumber IS NULL")};
    list << Check{QStringLiteral("patient without its client"),
                  QStringLiteral("SELECT p.PetNumber, p.AccountNumber FROM Patient p "
                                 "LEFT JOIN Owner o ON o.AccountNumber = p.AccountNumber WHERE o.AccountNumber IS NULL")};
    // The three tables are read as one list with Kind telling them apart, since an invoice and its
    // ledger row can carry the same number.
    list << Check{QStringLiteral("document without its client"),
                  QStringLiteral("SELECT d.Kind, d.MyNumber, d.AccountNumber FROM ("
                                 "SELECT 'Invoice' AS Kind, MyNumber, AccountNumber FROM Invoice "
                                 "UNION ALL SELECT 'Receipt', MyNumber, AccountNumber FROM Receipt "
                                 "UNION ALL SELECT 'Journal', MyNumber, AccountNumber FROM Journal) d "
                                 "LEFT JOIN Owner o ON o.AccountNumber = d.AccountNumber WHERE o.AccountNumber IS NULL")};
    // Groups the ledger alone, so it finds a doubled number even when no Invoice row has it; the
    // "invoice ledger rows" check starts from Invoice and would not see that.
    list << Check{QStringLiteral("invoice number used twice"),
                  QStringLiteral("SELECT MyNumber, COUNT(*) AS Posted FROM Journal WHERE %1 "
                                 "GROUP BY MyNumber HAVING COUNT(*) > 1")
                      .arg(LedgerRules::invoicePosting())};
    // The same for receipts, again without relying on a Receipt row.
    list << Check{QStringLiteral("receipt number used twice"),
                  QStringLiteral("SELECT MyNumber, COUNT(*) AS Posted FROM Journal WHERE %1 "
                                 "GROUP BY MyNumber HAVING COUNT(*) > 1")
                      .arg(LedgerRules::receiptPosting())};
    return list;
}

// Writes the current row as "MyNumber=12, Status=NULL", so the query must stand on a valid row.
// NULL is spelled out to differ from an empty text, and values are trimmed because fixed-width
// columns can come back padded with spaces.
QString rowText(const QSqlQuery& q)
{
    const QSqlRecord record = q.record();
    QStringList parts;
    for (int i = 0; i < record.count(); ++i) {
        const QVariant v = q.value(i);
        parts << record.fieldName(i) + QLatin1Char('=') + (v.isNull() ? QStringLiteral("NULL") : v.toString().trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Runs no query. The list includes "account summary" even for a database on which check() skips
// it.
QStringList Invariants::names()
{
    QStringList list;
    for (const Check& c : checks())
        list << c.name;
    return list;
}

// Gives at most `examples` rows of each check in full and the rest as a count: with 3 examples and
// 10 bad rows, three lines and then "7 more". With 0 examples only the count appears. `timings`
// may be null; otherwise it gains an entry for each check that ran to its end, so skipped and
// failed checks are absent from it.
QStringList Invariants::check(QSqlDatabase db, int examples, QList<QPair<QString, double>>* timings)
{
    QStringList violations;
    // A database that keeps no ledger summary (a Galera node, or one not yet upgraded) has no
    // summary to compare. One that keeps it keeps it whole: a table without all its triggers
    // no longer follows the ledger, and no failure may leave one.
    const AccountSummary::State summary = AccountSummary::state(db);
    // Only a whole summary is compared. A partial or unreadable one is reported once here, and the
    // row-by-row comparison is then left out.
    const bool summaryKept = summary == AccountSummary::Whole;
    if (summary == AccountSummary::Partial) {
        bool ok = false;
        violations << QStringLiteral(
                          "account summary: the table AccountSummary without all of its triggers (there: %1)")
                          .arg(AccountSummary::presentTriggers(db, &ok).join(QStringLiteral(", ")));
    } else if (summary == AccountSummary::Unknown) {
        violations << QStringLiteral("account summary: the database's triggers could not be read");
    }
    for (const Check& c : checks()) {
        // The match is on the text of the name, so a new name in checks() has to be repeated here;
        // otherwise the query would also run where there is no summary to compare.
        if (!summaryKept && c.name == QLatin1String("account summary"))
            continue;
        QElapsedTimer timer;
        timer.start();
        QSqlQuery q(db);
        // Rows are read once, front to back, so the driver need not keep the ones already passed.
        q.setForwardOnly(true);
        if (!q.exec(c.sql)) {
            // A query that fails counts as a violation, so a check that could not run never looks
            // like one that passed. The remaining checks still run.
            violations << QStringLiteral("%1: the check could not run: %2").arg(c.name, q.lastError().text());
            continue;
        }
        qint64 found = 0;
        while (q.next()) {
            // Rows beyond the limit are still fetched and counted, because the "more" line needs
            // the full number.
            if (found < examples)
                violations << QStringLiteral("%1: %2").arg(c.name, rowText(q));
            ++found;
        }
        if (found > examples)
            violations << QStringLiteral("%1: %2 more").arg(c.name).arg(found - examples);
        // Covers running the query, fetching its rows and writing the examples, in milliseconds:
        // 2500000 ns is 2.5.
        if (timings)
            timings->append(qMakePair(c.name, timer.nsecsElapsed() / 1e6));
    }
    return violations;
}

// ---- the cash-up's marks ----

QMap<QString, QString> Invariants::ledgerStatuses(QSqlDatabase db)
{
    // Keyed by number and code together ("1042 " and the code), as the number alone does not
    // identify a ledger row. cashUpMarks() builds the same key, so a change of its form must be
    // made in both places.
    QMap<QString, QString> map;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failed read returns an empty map, which the caller cannot tell from an empty ledger.
    if (!q.exec(QStringLiteral("SELECT MyNumber, Description, Status FROM Journal")))
        return map;
    // If two rows share number and code, the one read last sets the status. The number goes
    // through an integer so that its text does not depend on the column type the driver reports.
    while (q.next())
        map.insert(QString::number(q.value(0).toLongLong()) + QLatin1Char(' ') + q.value(1).toString().trimmed(),
                   q.value(2).toString().trimmed());
    return map;
}

namespace {
// The values of one attribute over the items of the cash-up documents of a type.
QSet<QString> itemValues(const QStringList& documents, const QString& type, const QString& attribute)
{
    // Finds self-closing head and item elements in document order. The dot must match line ends
    // too, because an element's attributes may be spread over several lines.
    static const QRegularExpression element(QStringLiteral("<(head|item)\\b(.*?)/>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Built per call since it holds the attribute's name. The word boundary keeps "acc" from
    // matching the end of a longer word such as "myacc".
    const QRegularExpression value(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(attribute));
    static const QRegularExpression typeValue(QStringLiteral("\\btype=\"([^\"]*)\""));
    QSet<QString> values;
    for (const QString& xml : documents) {
        // Items take the type of the last head before them; until a head of the wanted type has
        // come, they are passed over.
        bool ofType = false;
        auto it = element.globalMatch(xml);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString body = m.captured(2);
            if (m.captured(1) == QLatin1String("head")) {
                ofType = typeValue.match(body).captured(1) == type;
                continue;
            }
            if (!ofType)
                continue;
            const QRegularExpressionMatch v = value.match(body);
            // Items without the attribute add nothing, and a value found several times is kept
            // once.
            if (v.hasMatch())
                values.insert(v.captured(1).trimmed());
        }
    }
    return values;
}
} // namespace

// Finds the rows that became cashed up since `before` was taken and requires the documents to name
// each: its account in cashup1, and for an amount other than zero a sale's number in cashup2 or a
// receipt's in cashup3 or cashup4. `before` has to come from ledgerStatuses() on the same
// database, before the run.
QStringList Invariants::cashUpMarks(const QMap<QString, QString>& before, const QStringList& documents, QSqlDatabase db)
{
    const QSet<QString> accounts = itemValues(documents, QStringLiteral("cashup1"), QStringLiteral("acc"));
    const QSet<QString> invoices = itemValues(documents, QStringLiteral("cashup2"), QStringLiteral("number"));
    // The sum of two sets is their union, so a receipt may be listed in either document.
    const QSet<QString> receipts = itemValues(documents, QStringLiteral("cashup3"), QStringLiteral("number"))
        + itemValues(documents, QStringLiteral("cashup4"), QStringLiteral("number"));
    QStringList violations;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The left join keeps ledger rows without a receipt and leaves Paid NULL for them. It joins by
    // number only, so Paid says something only for rows with the receipt code, which is where it
    // is used.
    if (!q.exec(QStringLiteral("SELECT j.MyNumber, j.Description, j.AccountNumber, j.Amount, j.Status, r.MyNumber AS Paid "
                               "FROM Journal j LEFT JOIN Receipt r ON r.MyNumber = j.MyNumber"))) {
        violations << QStringLiteral("cash-up marks: the check could not run: %1").arg(q.lastError().text());
        return violations;
    }
    while (q.next()) {
        const QString number = QString::number(q.value(0).toLongLong());
        const QString code = q.value(1).toString().trimmed();
        const QString key = number + QLatin1Char(' ') + code;
        // A key missing from `before` gives an empty status, so a row added after the snapshot and
        // cashed up now is checked as well.
        if (!LedgerCode::is(q.value(4).toString(), LedgerCode::CashedUp)
            || LedgerCode::is(before.value(key), LedgerCode::CashedUp))
            continue; // not marked by this run
        const QString account = QString::number(q.value(2).toLongLong());
        // Compared in whole cents, so that a remnant such as 0.004 rounds to 0 and counts as no
        // amount, while -12.50 becomes -1250 and counts. A row without an amount needs only its
        // account in the documents.
        const bool amount = qRound64(q.value(3).toDouble() * 100) != 0;
        QString missing;
        // Stops at the first thing missing, so a row gives at most one violation, and the account
        // is asked for first because every marked row needs it. A ledger row with the receipt code
        // but no Receipt row is not required in cashup3 or cashup4.
        if (!accounts.contains(account))
            missing = QStringLiteral("its account in cashup1");
        else if (amount && LedgerRules::isSale(code) && !invoices.contains(number))
            missing = QStringLiteral("its number in cashup2");
        else if (amount && LedgerCode::is(code, LedgerCode::Receipt) && !q.value(5).isNull()
                 && !receipts.contains(number))
            missing = QStringLiteral("its number in cashup3 or cashup4");
        if (!missing.isEmpty())
            violations << QStringLiteral("cash-up marks: row %1 of account %2 was marked without %3").arg(key, account, missing);
    }
    return violations;
}
