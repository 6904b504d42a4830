// Storing a payment taken at reception: the whole write of a receipt without widgets or dialogs,
// as DispenseStore is for sales. The payment page collects the tender and the selected rows,
// calls store(), shows the receipt document and, when the document is closed before any attempt
// to print it, withdraw() takes the payment back.
//
// One transaction writes everything of a payment: the Receipt row, its ledger row "R" (the
// negative of the six amounts) and the links (CrossRef) of the open "I"/"IA" rows it pays. So
// a station killed at any statement leaves the payment whole or absent, and no reader ever meets
// a receipt without its posting. The preview comes after the commit; the document shows the
// balance before this payment (its own "R" row left out), as before.
//
// Locks (the suite's order, accountguard.h): the open rows it links (FOR UPDATE), then the
// Owner row of the account (AccountGuard: a merged or purged account refuses the payment), then
// the inserts.
//
// The links act on rows the page read earlier, so the store checks them in its transaction and
// refuses the whole payment, whatever its caller computed:
//   - a row no longer open as read (paid or voided at another station meanwhile): the message
//     paidElsewhereText(), Result::linksChanged set, and the page shows the account anew;
//   - rows whose money (as the ledger holds it) comes to more than the payment, one of them or
//     all together: a payment never settles more than it pays.
// A payment on account (no links) is stored as it is.
//
// A payment leaves the books only by a void: withdraw() takes back a receipt whose document
// was closed before any attempt to print it, and refuses one that a cash-up has read (held by a
// running cash-up, Journal Status "U", or taken into a finished one, "P") or that was voided.
//
// A Receipt row without a ledger row "R" or "VR" can only be a leftover of an older version that
// posted after the preview and was killed during it: clearUnposted() removes such rows (every
// reception station does at start-up), and every reader counts a receipt only with its posting
// (postedCondition()).
#ifndef RECEIPTSTORE_H
#define RECEIPTSTORE_H

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include "dbtransaction.h"
#include "storeerror.h"

class ReceiptStore
{
public:
    // An open ledger row as the payment page lists it.
    struct OpenRow {
        QString code;   // "I" or "IA"
        int number = 0; // its MyNumber (interest rows have their own negative numbers)
        double amount = 0; // Amount less Rounding
        bool selected = true;
    };

    // The account's open invoice rows ("I" and "IA" not yet linked), each selected, in the
    // table's order. False when the statement failed (*error set; no rows then).
    static bool openRows(int account, QList<OpenRow>* rows, StoreError* error = nullptr);

    // True when a receipt with its live posting already carries the payment reference; *ok false
    // when the statement failed (*error set).
    static bool referenceTaken(const QString& payRef, bool* ok, StoreError* error = nullptr);

    // The rows a payment settles: the selected rows in list order, each only in full, while
    // `available` covers it; none after the first selected row it does not cover.
    static QList<OpenRow> covered(const QList<OpenRow>& rows, double available);

    struct Request {
        int account = -1;
        QString today; // "yyyy-MM-dd"
        double cash = 0, cheque = 0, card = 0, eft = 0, discount = 0, badDebt = 0;
        QString payRef;
        QString cashier;
        double tendered = 0;
        double change = 0;
        double balance = 0;   // what the client still owes after the payment
        int heldNumber = -1;  // a number held from a withdrawn receipt, used again when free
        bool satellite = false;
        QList<OpenRow> links; // the rows to link (covered())
    };

    struct Result {
        TxResult tx;
        int number = -1;
        bool linksChanged = false; // a row to link was paid or voided elsewhere: nothing stored
        bool committed() const { return tx.committed(); }
    };

    // Row, posting and links in one transaction (on db, the station's connection). Failed with
    // AccountGuard's message when the account is gone, with paidElsewhereText() when a row to
    // link is no longer open, and with its own message when the links come to more than the
    // payment; nothing is stored then.
    static Result store(const Request& request, QSqlDatabase db = QSqlDatabase::database());
    // "An invoice of this payment was paid at another station meanwhile; ..."
    static QString paidElsewhereText();

    // The document of a new receipt was closed without any attempt to print it: its row, its
    // posting and its links go, in one transaction. A receipt that a cash-up has read (running
    // or finished), or that was voided, stays (*kept true, Aborted).
    static TxResult withdraw(int number, bool* kept, QSqlDatabase db = QSqlDatabase::database());

    // Posts a Receipt row stored without its ledger row (the order of older versions, kept for
    // rows stored that way): the row's account is held, the "R" row inserted unless it exists.
    // *found false (Aborted) when the row does not exist.
    static TxResult post(int number, bool satellite, bool* found);

    // True when the receipt has its ledger row ("R", or "VR" once voided); *ok false on failure.
    static bool isPosted(int number, bool* ok = nullptr);

    // Removes receipts left without their posting; the count removed, -1 on failure.
    static int clearUnposted();

    // "EXISTS (...)": the receipt of `alias` (a Receipt table or alias) has its live posting.
    static QString postedCondition(const QString& alias = QStringLiteral("Receipt"));
};

#endif
