// What the six cash-up documents are built from: the rows of one day's cash-up, read by a
// source, and the figures of each row as the database gives them.
//
// Two runs share the documents: the daily cash-up (today; its "open" rows: Status neither "P" nor
// "Y") and the cash-up by date (a chosen day; its "open" rows: every Status but "Y"). Rows of
// roving clinics (Status "R") take part only when the run includes them.
//
// A read returns false when the run must end there (its error has been shown).
//
// The day's open rows are read once, at the run's first read: every document of the run is built
// from those rows, and a processing run marks exactly those. A row posted while the documents
// are on screen is in none of them and stays open for the next run.
//
// A processing run first holds the day's open receipts in the database (CashUpQueries::
// holdReceipts: Journal Status "U"), so that no station withdraws a receipt that the run counts
// while its documents are on screen; the source then reads, of the open receipts, only those
// held (readHeldReceiptsOnly()), and the ledger update turns them "P".
//
// The library's source (CashUpQueries) reads each document's figures with a few grouped
// statements over the day's rows; the figures are those that one statement per account,
// invoice, receipt and line would give.
#ifndef CASHUPSOURCE_H
#define CASHUPSOURCE_H

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class CashUpSource
{
public:
    struct Selection {
        enum Kind { Daily, ByDate };
        Kind kind = Daily;
        QDate day;
        bool roving = false;
    };

    // Document 1: an account with an open row of the day that is no quote or voided document.
    struct Account {
        QString acc;        // the account number as the database returns it
        QString surname;    // Owner.Surname as stored (empty without an Owner row)
        double invoiced = 0; // Σ(Amount−Rounding) of the open "I" and "RF" rows of the day
        double paid = 0;     // Σ(Amount−Rounding) of the open "R" rows of the day
        double balance = 0;  // daily: Σ over the day's rows of any status; by date: the
                             // account's rows up to and including the day
    };
    // Document 2: an open "I" or "RF" row of the day whose Amount is not 0.
    struct Invoice {
        int number = 0;
        int account = 0;
        QString surname;
        double amount = 0;   // Amount, as stored
        double rounding = 0; // Rounding, as stored
        double base1 = 0;    // Σ Price of the invoice's lines flagged Tax1 "Y"
        double base2 = 0;    // the same for Tax2
        double rate1 = 0;    // Invoice.Tax1 (0 without an Invoice row)
        double rate2 = 0;
    };
    // Documents 3 and 4: an open "R" row of the day whose Amount is not 0.
    enum Kind { Cash, Card, Cheque, Discount, Eft, BadDebt, KindCount };
    struct Receipt {
        int number = 0;
        int account = 0;
        QString surname;
        double amount = 0;        // the Journal Amount (negative for a payment)
        bool found = false;       // a Receipt row of the number exists
        double paid[KindCount] = {}; // its amounts, in the order of Kind
    };
    // Document 6: one line of the quantities sold per category (grouped by description and
    // code), with what its price-list row says.
    enum Stock { NoStockRow, Listed, Dropped, LookupFailed };
    struct Sale {
        QString description;
        QString quantity; // the summed quantity as the database holds it ("3.00")
        QString uom;
        QString code;
        Stock stock = NoStockRow; // Dropped: ToQuantity 0 or ReOrder -1
    };

    // A ledger row that the run read: its code, its document number (null when the row has
    // none) and its account.
    struct RowKey {
        QString code;
        QVariant number;
        qint64 account = 0;
    };

    virtual ~CashUpSource() = default;
    virtual bool accounts(QList<Account>* rows) = 0;
    virtual bool invoices(QList<Invoice>* rows) = 0;
    virtual bool receipts(QList<Receipt>* rows) = 0;
    virtual bool sales(const QString& category, QList<Sale>* rows) = 0;
    // The open rows of the day that documents 1 to 4 were built from: what a processing run
    // marks as taken into the cash-up. A source that keeps no such list marks nothing.
    virtual QList<RowKey> openRowsRead() const { return {}; }
    // The run has held the day's open receipts before the first read: an open receipt without
    // the hold was posted since and is the next run's. A source that reads no rows ignores it.
    virtual void readHeldReceiptsOnly() { }
};

#endif
