/*
 * Builds the SQL conditions that decide which ledger rows count in a balance, the summary, the
 * cash-up and stock, and offers some of the same tests for a code or status already read. Private
 * code lists feed both forms of most code rules, so the SQL and the C++ answer stay in step. The
 * results are text fragments to be placed in a caller's statement; those joined by AND carry no
 * outer parentheses, so a caller combining them with OR or NOT must add its own.
 */
#include "ledgerrules.h"

#include <QStringList>

using Code = LedgerCode::Code;

namespace {
QString column(const QString& alias, const char* name)
{
    // Alias "j" gives "j.Status", an empty alias the bare name. A statement joining Journal and
    // Invoice needs the alias, since both have a Status column.
    return alias.isEmpty() ? QLatin1String(name) : alias + QLatin1Char('.') + QLatin1String(name);
}
QString description(const QString& alias)
{
    return column(alias, "Description");
}
QString status(const QString& alias)
{
    return column(alias, "Status");
}
QString list(const QList<Code>& codes)
{
    // The list must hold at least one code: MariaDB and PostgreSQL reject an empty "IN ()".
    QStringList texts;
    for (Code c : codes)
        texts << LedgerRules::literal(c);
    return QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');
}
bool among(const QString& stored, const QList<Code>& codes)
{
    for (Code c : codes)
        if (LedgerCode::is(stored, c))
            return true;
    return false;
}

const QList<Code>& voidedCodes()
{
    static const QList<Code> codes{LedgerCode::VoidedInvoice, LedgerCode::VoidedReturn, LedgerCode::VoidedReceipt};
    return codes;
}
// Leaves out the voided receipt, which notEntries already keeps out of the summary altogether.
const QList<Code>& voidedDocuments()
{
    static const QList<Code> codes{LedgerCode::VoidedReturn, LedgerCode::VoidedInvoice};
    return codes;
}
const QList<Code>& notEntries()
{
    static const QList<Code> codes{LedgerCode::Quote, LedgerCode::VoidedReceipt};
    return codes;
}
const QList<Code>& payments()
{
    // Return stands here and in sales: the summary counts it as paid, while stock counts it among
    // the sales, where its negative quantities lower the sum.
    static const QList<Code> codes{LedgerCode::Receipt, LedgerCode::Return};
    return codes;
}
const QList<Code>& sales()
{
    static const QList<Code> codes{LedgerCode::Invoice, LedgerCode::Return};
    return codes;
}
const QList<Code>& charges()
{
    static const QList<Code> codes{LedgerCode::Invoice, LedgerCode::Interest};
    return codes;
}
// What a row adds to a figure of the summary: its value when the condition holds (or, with
// otherwise, when it does not), else 0.
QString part(const QString& alias, const QString& condition, bool whenHolds)
{
    // A NULL Amount or Rounding makes the difference NULL; COALESCE lets such a row add 0.
    const QString money = QStringLiteral("COALESCE(%1,0)").arg(LedgerRules::value(alias));
    return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)")
        .arg(condition, whenHolds ? money : QStringLiteral("0"), whenHolds ? QStringLiteral("0") : money);
}
} // namespace

QString LedgerRules::literal(Code code)
{
    return QLatin1Char('\'') + LedgerCode::text(code) + QLatin1Char('\'');
}

QString LedgerRules::literal(LedgerCode::Status s)
{
    return QLatin1Char('\'') + LedgerCode::text(s) + QLatin1Char('\'');
}

QString LedgerRules::is(Code code, const QString& alias)
{
    return description(alias) + QLatin1Char('=') + literal(code);
}

QString LedgerRules::in(const QList<Code>& codes, const QString& alias)
{
    return description(alias) + QStringLiteral(" IN ") + list(codes);
}

QString LedgerRules::notIn(const QList<Code>& codes, const QString& alias)
{
    // A row whose Description is NULL meets neither IN nor NOT IN, so it drops out of both kinds
    // of condition.
    return description(alias) + QStringLiteral(" NOT IN ") + list(codes);
}

QString LedgerRules::value(const QString& alias)
{
    // A bare difference without parentheses: a caller that multiplies or negates it must add them,
    // or only Amount is affected. Amount 100 with Rounding 0.02 counts as 99.98.
    return column(alias, "Amount") + QLatin1Char('-') + column(alias, "Rounding");
}

// ---- the balance ----

QList<Code> LedgerRules::notInBalance(bool withInterest)
{
    // Without interest the finished condition reads NOT IN ('Q','VI','VF','VR','IA').
    QList<Code> codes{LedgerCode::Quote};
    codes << voidedCodes();
    if (!withInterest)
        codes << LedgerCode::Interest;
    return codes;
}

QString LedgerRules::countsInBalance(const QString& alias, bool withInterest)
{
    // NOT IN rather than LIKE: Description is CHAR(2), and PostgreSQL keeps the blank that pads
    // "Q" to two characters when it matches a pattern.
    return notIn(notInBalance(withInterest), alias);
}

bool LedgerRules::inBalance(const QString& storedCode, bool withInterest)
{
    // Tests by exclusion, so a text that is no known code counts as part of the balance; isEntry
    // behaves the same way.
    return !among(storedCode, notInBalance(withInterest));
}

QString LedgerRules::voided(const QString& alias)
{
    return in(voidedCodes(), alias);
}

bool LedgerRules::isVoided(const QString& storedCode)
{
    return among(storedCode, voidedCodes());
}

QString LedgerRules::voidedDocument(const QString& alias)
{
    return in(voidedDocuments(), alias);
}

QString LedgerRules::entry(const QString& alias)
{
    return notIn(notEntries(), alias);
}

bool LedgerRules::isEntry(const QString& storedCode)
{
    return !among(storedCode, notEntries());
}

QString LedgerRules::payment(const QString& alias)
{
    return in(payments(), alias);
}

QString LedgerRules::sale(const QString& alias)
{
    return in(sales(), alias);
}

bool LedgerRules::isSale(const QString& storedCode)
{
    return among(storedCode, sales());
}

QString LedgerRules::charge(const QString& alias)
{
    return in(charges(), alias);
}

bool LedgerRules::isCharge(const QString& storedCode)
{
    return among(storedCode, charges());
}

QString LedgerRules::receiptPosting(const QString& alias)
{
    return in({LedgerCode::Receipt, LedgerCode::VoidedReceipt}, alias);
}

QString LedgerRules::invoicePosting(const QString& alias)
{
    return in({LedgerCode::Invoice, LedgerCode::Quote, LedgerCode::Return, LedgerCode::VoidedInvoice,
               LedgerCode::VoidedReturn},
              alias);
}

QString LedgerRules::known(const QString& alias)
{
    return in(LedgerCode::all(), alias);
}

QString LedgerRules::open(const QString& alias)
{
    // Covers interest as well as invoices, where openInvoice takes invoices only. A NULL CrossRef
    // does not equal 0, so such a row is not open.
    return charge(alias) + QStringLiteral(" AND ") + column(alias, "CrossRef") + QStringLiteral("=0");
}

QString LedgerRules::openInvoice(const QString& alias)
{
    return is(LedgerCode::Invoice, alias) + QStringLiteral(" AND ") + column(alias, "CrossRef") + QStringLiteral("=0");
}

// ---- the ledger's summary ----

QString LedgerRules::summed(const QString& alias)
{
    // Belongs in the WHERE clause of a statement using the parts below: balancePart by itself
    // would still add quotes and voided receipts.
    return column(alias, "AccountNumber") + QStringLiteral(" IS NOT NULL AND ") + entry(alias);
}

QString LedgerRules::balancePart(const QString& alias)
{
    // Takes the ELSE branch, so everything but voided documents adds its value. For an invoice of
    // 100, a receipt of -40 and a voided invoice of 30, the sums are balance 60, voided 30, paid
    // -40 and invoiced 100.
    return part(alias, voidedDocument(alias), false);
}

QString LedgerRules::voidedPart(const QString& alias)
{
    return part(alias, voidedDocument(alias), true);
}

QString LedgerRules::paidPart(const QString& alias)
{
    return part(alias, payment(alias), true);
}

QString LedgerRules::invoicedPart(const QString& alias)
{
    return part(alias, is(LedgerCode::Invoice, alias), true);
}

// ---- the cash-up ----

QString LedgerRules::notRoving(const QString& alias)
{
    // An open row must hold the empty text: with a NULL Status this comparison, like the others
    // here, is not true and the row is left out.
    return status(alias) + QStringLiteral("<>") + literal(LedgerCode::Roving);
}

QString LedgerRules::notCashedUp(const QString& alias)
{
    // Lets roving rows through, which markable refuses; a held receipt passes both.
    return status(alias) + QStringLiteral("<>") + literal(LedgerCode::CashedUp) + QStringLiteral(" AND ")
        + notKept(alias);
}

QString LedgerRules::notKept(const QString& alias)
{
    return status(alias) + QStringLiteral("<>") + literal(LedgerCode::Kept);
}

QString LedgerRules::markable(const QString& alias)
{
    return status(alias) + QStringLiteral("<>") + literal(LedgerCode::CashedUp) + QStringLiteral(" AND ")
        + notRoving(alias) + QStringLiteral(" AND ") + notKept(alias);
}

bool LedgerRules::isMarkable(const QString& storedStatus)
{
    // Written out separately from the SQL in markable, so a status added to one must be added to
    // the other.
    return !LedgerCode::is(storedStatus, LedgerCode::CashedUp) && !LedgerCode::is(storedStatus, LedgerCode::Roving)
        && !LedgerCode::is(storedStatus, LedgerCode::Kept);
}

bool LedgerRules::isCashedUpOrKept(const QString& storedStatus)
{
    return LedgerCode::is(storedStatus, LedgerCode::CashedUp) || LedgerCode::is(storedStatus, LedgerCode::Kept);
}

// ---- stock ----

QString LedgerRules::stockSold(const QString& journalAlias)
{
    return sale(journalAlias);
}

QString LedgerRules::stockHeld(const QString& invoiceAlias)
{
    // This is the Status of Invoice, where "P" means pending. It is spelled out because the
    // ledger's own "P" means cashed up.
    return column(invoiceAlias, "Status") + QStringLiteral("='P'");
}

LedgerRules::StockLevel LedgerRules::stockLevel(bool byCode)
{
    // Each of the three statements takes the same values in the same order: the category alone by
    // code, otherwise category, then code. Without GROUP BY, a SUM that finds no rows yields one
    // row with NULL, not 0; by code, an item without rows is simply absent.
    const QString item = byCode ? QStringLiteral("InvoiceItem.Category=?")
                                : QStringLiteral("InvoiceItem.Category=? AND InvoiceItem.Code=?");
    const QString select = byCode ? QStringLiteral("SELECT InvoiceItem.Code,SUM(InvoiceItem.Quantity)")
                                  : QStringLiteral("SELECT SUM(InvoiceItem.Quantity)");
    const QString group = byCode ? QStringLiteral(" GROUP BY InvoiceItem.Code") : QString();
    StockLevel level;
    level.received = byCode
        ? QStringLiteral("SELECT Code,SUM(Quantity) FROM StockTraceItem WHERE Category=? GROUP BY Code")
        : QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Category=? AND Code=?");
    // The ledger row decides what counts as sold, so an invoice drops out once its code becomes
    // "VI". With 12 units invoiced and a return line of -2, the sum is 10.
    level.sold = select
        + QStringLiteral(" FROM InvoiceItem JOIN Invoice ON Invoice.MyNumber=InvoiceItem.InvoiceNumber "
                         "JOIN Journal ON Journal.MyNumber=Invoice.MyNumber WHERE ")
        + stockSold(QStringLiteral("Journal")) + QStringLiteral(" AND ") + item + group;
    level.pending = select
        + QStringLiteral(" FROM InvoiceItem JOIN Invoice ON Invoice.MyNumber=InvoiceItem.InvoiceNumber WHERE ")
        + stockHeld(QStringLiteral("Invoice")) + QStringLiteral(" AND ") + item + group;
    return level;
}

QString LedgerRules::dispensed(const QString& line)
{
    // An invoice row under the line's number settles it as dispensed. Otherwise the line counts
    // unless a quote, return or voided document has that number: a line without any ledger row
    // passes, one with only a "Q" row does not. Rows of other codes, such as a receipt, decide
    // nothing. The subqueries use the alias j, so the caller's line alias must be a different one.
    return QStringLiteral("(EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=%1.InvoiceNumber AND %2) "
                          "OR NOT EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=%1.InvoiceNumber AND %3))")
        .arg(line, is(LedgerCode::Invoice, QStringLiteral("j")),
             in({LedgerCode::Quote, LedgerCode::Return, LedgerCode::VoidedInvoice, LedgerCode::VoidedReturn},
                QStringLiteral("j")));
}
