// Voiding a posted document: the database side of the voids, without dialogs.
//
// A posted invoice, return or receipt keeps its Journal row under a void code ("I" becomes
// "VI", "RF" "VF", "R" "VR"); balances leave such rows out. Voiding an invoice or a return also
// puts its lines' quantities back into the price lists (an invoice's lines return to stock, a
// return's negative lines take the goods out again); voiding a receipt reopens the rows it paid
// (their CrossRef back to 0). A voided invoice keeps no link to the receipt that paid it: that
// payment is credit on the account, which the statement and the payment page show as such.
//
// Each void is one transaction of the transaction layer: the ledger row first (the conditional
// statement that changes the code: it changes a row only while the document is still live, so
// of two stations voiding one document at once only one goes on), then the lines, then the
// stock rows in the suite's lock order (DispenseStore::changeStock). Any failure rolls all of it
// back. A document that is no longer live (voided before, or no such number) changes nothing
// and the transaction ends Aborted.
#ifndef LEDGERVOID_H
#define LEDGERVOID_H

#include "dbtransaction.h"
#include "ledgercode.h"

class LedgerVoid {
public:
    enum Kind { InvoiceDocument, ReturnDocument, ReceiptDocument };

    // The Journal code of a live document of the kind, and its void code.
    static LedgerCode::Code live(Kind kind);
    static QString liveCode(Kind kind);
    static QString voidCode(Kind kind);

    // Voids the invoice or return `number`: the code (an invoice's link to a receipt cleared),
    // then every line's quantity back into its price list (the nine price-list tables; notes,
    // remarks and unknown words are passed over). Committed when it was voided, Aborted when it
    // was not live.
    static TxResult voidWithStock(Kind kind, int number);

    // Voids the receipt `number` and reopens the "I" and "IA" rows of its account that it paid.
    static TxResult voidReceipt(int number);
};

#endif
