// Storing the dispense page's lines: the writes of a sale, a quote or a return, of taking a
// pending invoice back into the editor, and of removing a closed quote. Plain functions over the
// default connection, without widgets or dialogs: every write is one transaction of the
// transaction layer (all or nothing, retried on deadlock or busy), and the caller shows what went
// wrong (Utility::showTxError) after it returned.
//
// Lock order (every stock writer of the suite keeps it, so that stations never deadlock): the
// Invoice row first (read with FOR UPDATE on MariaDB and PostgreSQL; SQLite holds its write lock
// from BEGIN IMMEDIATE), then its InvoiceItem rows, then the stock rows sorted by Code, then
// category word.
//
// Pending invoice of a patient: its Invoice row with Status "P" and the largest MyNumber. A real
// pet's pending invoice collects every store for that pet whatever its account; for patient 0 or
// -1 (a cash sale, a client without a listed pet) only the current account's counts, so one
// client's lines never bill another.
#ifndef DISPENSESTORE_H
#define DISPENSESTORE_H

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

#include "dbtransaction.h"

class QSqlQuery;

class DispenseStore {
public:
    // One invoice line as InvoiceItem stores it (texts as typed; the store trims them).
    struct Line {
        QString vet;
        double quantity = 0; // negative on a return
        QString description;
        double price = 0; // the line amount after discount, negative on a return
        QString category; // a price-list category word, "Notes" or "Remarks"
        QString code;
        QString unit;
        QString date; // "yyyy-MM-dd"; empty: NULL
        QString descriptionAlt;
        QString unitAlt;
        double discount = 0; // percent
        QString tax1; // "Y", "N" (empty on text lines)
        QString tax2;
        QString batch;
        QString expiry;
    };

    struct Request {
        int account = -1;
        int pet = 0;
        double tax1 = 0; // the practice's rates when stored
        double tax2 = 0;
        QString cashier;
        QString today; // "yyyy-MM-dd", the new Invoice row's date
        int editedNumber = -1; // the number a new Invoice row takes back, -1 for a generated one
        bool stock = true; // lower the stock of the six stock categories
        bool ownInvoice = false; // a new Invoice row even when the patient has a pending one (quotes)
        bool upperCase = true; // descriptions in capitals, except on notes and remarks lines
    };

    struct Result {
        TxResult tx;
        int number = 0; // the invoice the lines went to
        bool created = false; // a new Invoice row was inserted
        bool usedEdited = false; // ... under Request::editedNumber
        bool nothing = false; // no pending invoice and no line: nothing was stored (tx Aborted)
        bool committed() const { return tx.committed(); }
    };

    // Stores the lines into the patient's pending invoice (still "P" once locked; one completed
    // meanwhile by another station is not used) or into a new pending Invoice row, in list order,
    // then lowers the stock. A new row takes editedNumber unless that number exists by now.
    static Result store(const Request& request, const QList<Line>& lines);

    // Adds lines to a stored invoice (the remarks rows of Rx labels printed after its store),
    // holding the invoice, its account and the patient (AccountGuard::holdStoredInvoice): an
    // invoice or patient that another station purged or merged away meanwhile takes nothing.
    static TxResult append(int number, int pet, const QList<Line>& lines, bool upperCase);

    // Removes an invoice that is still pending, with its lines (a quote whose preview was
    // closed). An invoice completed meanwhile is left alone (Aborted).
    static TxResult discard(int number);

    // Taking a pending invoice back into the editor: the lines are checked with `allowed`
    // (inside the transaction; a line without a code passes), then the stock of the stock
    // categories is returned (Code order) and the rows are deleted. *lines gets the lines in the
    // order they were stored. Aborted when the invoice is no longer pending (*gone) or a line was
    // refused (*refused); nothing has changed then.
    using LineCheck = std::function<bool(DbWork& work, const QString& category, const QString& code)>;
    static TxResult takeBack(int number, const LineCheck& allowed, QList<Line>* lines, bool* gone, bool* refused);

    // The number of the patient's pending invoice (0 for none; *ok false when the statement
    // failed). The account counts for patient 0 or -1 only.
    static int pendingInvoice(int account, int pet, bool* ok = nullptr);
    // The condition of that search with its values, for statements of the caller.
    static QString pendingCondition(int account, int pet, QVariantList* values);
    // Whether the patient has a pending invoice (pendingCondition) or the account one without a
    // listed pet (PetNumber -1): two searches, each along the index on (Status, PetNumber).
    // False when the read failed (nothing shown).
    static bool hasPending(int account, int pet, bool* pending);

    // Runs a read on the default connection with the values bound in order; false when it
    // failed (the query holds the error for Utility::showDBError).
    static bool select(QSqlQuery& query, const QString& sql, const QVariantList& values);

    // A number as SQL value text: C locale, plain decimals, every digit kept up to six decimals
    // ("2", "0.125", "-100.5"); never exponent form.
    static QString sqlNumber(double value);

    // Which rows a stock change reaches: the active items of the six stock tables (what a store
    // lowers and taking back returns), or the items of all nine price-list tables whatever
    // their Active flag (what a void of a posted document puts back). A line of any other
    // category word (notes, remarks, an unknown word) reaches no statement.
    enum StockScope { ActiveStock, EveryPriceList };
    // Changes stock by the lines' quantities times sign, summed per item, one statement per
    // item in the suite's lock order: Code, then category word. Part of the caller's
    // transaction.
    static bool changeStock(DbWork& w, const QList<Line>& lines, double sign, StockScope scope = ActiveStock);

private:
    static bool insertLines(DbWork& w, int number, int pet, const QList<Line>& lines, bool upperCase);
};

#endif
