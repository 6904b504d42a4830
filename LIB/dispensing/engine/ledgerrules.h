// The rules of the client ledger, written once: which rows count in an account's balance, which
// are voided, which are open, which are sales, and the stock level an item's records give. Each
// rule is an SQL condition on a Journal row (or an invoice line) for the statements, triggers,
// reports and checks, and where code needs it the same rule on a stored code. The conditions
// are text built from LedgerCode's stored texts only: they hold no user value, and the values
// of a statement stay bound.
//
// alias names the row's table in the statement ("Journal", "j", "NEW"); empty, the bare
// columns are named.
//
// The rules:
//   - counts in the balance (Utility::getBalBF): every row but quotes and voided documents
//     ("Q", "VI", "VF", "VR"); interest ("IA") only with interest. What a client owes is the
//     sum of Amount-Rounding over these rows.
//   - voided: "VI", "VF", "VR"; a voided invoice or return ("VI", "VF") keeps its amount.
//   - the account's entries: every row but quotes and voided receipts ("Q", "VR"): what the
//     ledger's summary sums, and the balance of "Client Debt/Credit" and "Bad Debtors" (the
//     balance plus the voided invoices and returns).
//   - payments: receipts and returns ("R", "RF"); sales: invoices and returns ("I", "RF"),
//     the income and the lines that took stock; charges: invoices and interest ("I", "IA"),
//     what a receipt pays.
//   - open: a charge that no receipt has paid yet (CrossRef 0). A receipt is posted once, "R"
//     and after its void "VR".
//   - the cash-up: a roving clinic's rows ("R") only when the run includes them; a daily run
//     takes the rows neither cashed up nor kept out ("P", "Y"); it marks the rows that are
//     neither "P", "R" nor "Y".
//   - the stock level of an item: received (StockTraceItem) less the lines of its sales (a line
//     once for every sale row of its invoice's number), less the lines of pending invoices.
//   - dispensed (the scheduled-drug register): a line whose number carries an invoice row, or
//     none of the rows that say otherwise (a quote, a return, a voided invoice or return).
#ifndef LEDGERRULES_H
#define LEDGERRULES_H

#include <QList>
#include <QString>

#include "ledgercode.h"

class LedgerRules
{
public:
    // ---- codes in statements ----
    // The code as an SQL literal: "'RF'".
    static QString literal(LedgerCode::Code code);
    static QString literal(LedgerCode::Status status);
    // "alias.Description='I'".
    static QString is(LedgerCode::Code code, const QString& alias = QString());
    // "alias.Description IN ('I','RF')".
    static QString in(const QList<LedgerCode::Code>& codes, const QString& alias = QString());
    // "alias.Description NOT IN ('Q','VR')".
    static QString notIn(const QList<LedgerCode::Code>& codes, const QString& alias = QString());
    // The money a row adds: "alias.Amount-alias.Rounding".
    static QString value(const QString& alias = QString());

    // ---- the balance ----
    static QList<LedgerCode::Code> notInBalance(bool withInterest = true);
    static QString countsInBalance(const QString& alias = QString(), bool withInterest = true);
    static bool inBalance(const QString& storedCode, bool withInterest = true);
    static QString voided(const QString& alias = QString());
    static bool isVoided(const QString& storedCode);
    static QString voidedDocument(const QString& alias = QString());
    static QString entry(const QString& alias = QString());
    static bool isEntry(const QString& storedCode);
    static QString payment(const QString& alias = QString());
    static QString sale(const QString& alias = QString());
    static bool isSale(const QString& storedCode);
    static QString charge(const QString& alias = QString());
    // A receipt's posting, live or voided ("R", "VR"); the posting of an invoice, quote or
    // return, live or voided ("I", "Q", "RF", "VI", "VF"): its number is an Invoice row's.
    static QString receiptPosting(const QString& alias = QString());
    static QString invoicePosting(const QString& alias = QString());
    // A row of a known code.
    static QString known(const QString& alias = QString());
    static bool isCharge(const QString& storedCode);
    // A charge not paid yet; openInvoice: an invoice not paid yet (the account history's).
    static QString open(const QString& alias = QString());
    static QString openInvoice(const QString& alias = QString());

    // ---- the ledger's summary ----
    // The rows the summary sums (entries with an account).
    static QString summed(const QString& alias = QString());
    // What one such row adds to each of the summary's figures (0 where it adds nothing):
    // Balance (counts in the balance), Voided (a voided invoice or return), Paid (payments),
    // Invoiced (invoices).
    static QString balancePart(const QString& alias = QString());
    static QString voidedPart(const QString& alias = QString());
    static QString paidPart(const QString& alias = QString());
    static QString invoicedPart(const QString& alias = QString());

    // ---- the cash-up ----
    static QString notRoving(const QString& alias = QString());
    static QString notCashedUp(const QString& alias = QString());
    static QString notKept(const QString& alias = QString());
    static QString markable(const QString& alias = QString());
    static bool isMarkable(const QString& storedStatus);
    static bool isCashedUpOrKept(const QString& storedStatus);

    // ---- stock ----
    // A sale row of the ledger joined to the line's invoice number: its lines took stock.
    static QString stockSold(const QString& journalAlias = QString());
    // A pending invoice (Invoice.Status "P"): its lines hold stock.
    static QString stockHeld(const QString& invoiceAlias = QString());
    // The three sums of the stock level, each one statement: received, sold (and returned),
    // pending. byCode: of every item of a category, rows (Code, sum) grouped by code, one bound
    // value (the category); else of one item, one row (sum), two bound values (category, code).
    struct StockLevel {
        QString received, sold, pending;
    };
    static StockLevel stockLevel(bool byCode);
    // The scheduled-drug register's dispensed line (line: the InvoiceItem's alias).
    static QString dispensed(const QString& line);
};

#endif
