// The invariants of a practice database, checked by tests and benchmarks: what the suite's own
// writes keep true however many stations wrote at once.
//
//   - every completed invoice, quote, return and void ("I", "Q", "RF", "VI", "VF") has exactly
//     one Journal row, a pending invoice none, and the row's Amount is the sum of the invoice's
//     lines (to the cent; Rounding is the cash-rounding adjustment beside it) for the invoice's
//     own account;
//   - every receipt has exactly one Journal row ("R" or "VR") of its account whose Amount is
//     the negated sum of the receipt's six amounts;
//   - every interest row ("IA") and the Interest row of the same account and month end agree;
//   - no Journal row names a document that does not exist, and no row carries an unknown code;
//   - a link (CrossRef) sits only on an "I" or "IA" row and names a live receipt ("R") of the
//     same account that paid at least what it links;
//   - each account's balance (Amount minus Rounding over the rows that count, as
//     Utility::getBalBF sums it) equals its documents: invoice and return lines less their
//     rounding, interest, less live receipts;
//   - no InvoiceItem or StockTraceItem points at a missing invoice or stock receipt;
//   - no Journal, Invoice or Receipt row names an account without its Owner row, and no Patient
//     row a client without one (what a merge or purge racing a sale or payment would leave);
//   - the stock of every active item of the six stock tables equals its trace: received
//     (StockTraceItem) minus completed invoices and returns minus pending invoices;
//   - no invoice or receipt number carries two ledger rows;
//   - the ledger's per-account summary (AccountSummary), where there is one, is whole (the
//     table and every trigger) and equals the ledger: each account's balance, voided amounts,
//     payments, invoices and count of rows.
#ifndef INVARIANTS_H
#define INVARIANTS_H

#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>

namespace Invariants {

// The violations found (empty: every invariant holds). Each line names the invariant and one
// offending row; at most `examples` rows per invariant are listed, then a line with the count
// of the rest. A check whose statement fails gives a line saying so.
// With timings, each invariant's name and the milliseconds its check took are appended.
QStringList check(QSqlDatabase db = QSqlDatabase::database(), int examples = 5,
                  QList<QPair<QString, double>>* timings = nullptr);

// The names of the invariants, in the order check() runs them.
QStringList names();

// ---- the cash-up's marks ----

// Journal's statuses by row ("MyNumber Description", e.g. "7 I"), to be taken before a cash-up run.
QMap<QString, QString> ledgerStatuses(QSqlDatabase db = QSqlDatabase::database());

// After a cash-up run: every Journal row that the run marked (Status "P" now, another status in
// `before`, or not there yet) is in one of the run's documents, as far as the documents name
// rows: its account in "cashup1", an invoice or return row ("I", "RF") with an amount in
// "cashup2" by its number, a receipt row ("R") with an amount and its Receipt row in "cashup3"
// or "cashup4" by its number. The violations found (empty: every marked row is shown).
QStringList cashUpMarks(const QMap<QString, QString>& before, const QStringList& documents,
                        QSqlDatabase db = QSqlDatabase::database());

} // namespace Invariants

#endif
