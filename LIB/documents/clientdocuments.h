// The reads and writes of the client documents, without widgets: the rows of the common document
// head (client, patient, breed), the invoice's own row, the completion of an invoice, quote or
// return in one transaction, the labels of an invoice, the receipt's row and its own posting,
// and the removal of a receipt that did not go out. The document XML and everything shown stay
// with Utility (utility_documents.cpp); the invoice's lines come from InvoiceLines.
//
// A read that fails leaves the query with its error and statement and gives false: it never
// reads as "no row". Reads outside a transaction run again once after a lost connection.
#ifndef CLIENTDOCUMENTS_H
#define CLIENTDOCUMENTS_H

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

#include "dbtransaction.h"

class ClientDocuments
{
public:
    // The three reads of the document head, each with one bound value: the client, the patient
    // and the breed's second name. Each query is left on its result (or its error).
    static QString ownerStatement();
    static QString patientStatement();
    static QString breedStatement();
    // Runs one of them; false when it failed (the query holds the error).
    static bool headRead(QSqlQuery& query, const QString& sql, const QVariant& value);

    // The invoice's row: MyDate, Tax1, Tax2, AccountNumber, PetNumber, Cashier, Status. False
    // when the read failed; *found false when there is no such invoice.
    static bool invoiceRow(QSqlQuery& query, int number, bool* found);

    // One line of an invoice as its document showed it: its key and amount in cents.
    struct ShownLine {
        int key = 0;
        qint64 cents = 0;
        bool operator==(const ShownLine& other) const { return key == other.key && cents == other.cents; }
    };

    // What the completion found.
    struct Completion {
        bool open = false;         // the invoice was pending and is now completed here
        bool missing = false;      // no such invoice
        bool linesChanged = false; // its lines are no longer those shown: nothing stored
        TxResult tx;
    };
    // Completes the invoice in one transaction: the invoice row taken first, its status set
    // once, its lines compared with those shown, the ledger row ("I", "Q" or "RF") and the
    // processing date; for an invoice (vaccinations true) a vaccination's reminder. rounding:
    // the station's rounding of a total (Utility::getRounding).
    static Completion complete(int number, const QString& code, const QList<ShownLine>& shown, bool satellite,
                               bool vaccinations, const QDate& today, const std::function<double(double*)>& rounding);

    // The labels of an invoice: description and date. False when the read failed.
    static bool labels(QSqlQuery& query, int invoice, QList<QPair<QString, QDate>>* found);

    // The receipt's row: MyDate, AccountNumber, CashAmount, CardAmount, ChequeAmount,
    // DiscountAmount, EFTAmount, BadDebtAmount, PayRef, Tendered, ChangeDue, Balance, Cashier.
    static bool receiptRow(QSqlQuery& query, int number, bool* found);
    // The amount of the receipt's own posting on the account; false when there is none (or the
    // read failed).
    static bool ownPosting(int number, int account, double* amount);
    // Removes a receipt row; false when it failed (the query holds the error).
    static bool removeReceipt(QSqlQuery& query, int number);

    // The Rx label's lines: the patient's name as stored (false when there is none or the read
    // failed), the client's Title, Initials, Surname, and the label recorded against its invoice
    // (one transaction holding the invoice and its client, AccountGuard::holdStoredInvoice).
    static bool labelPatient(int pet, QString* name);
    static bool labelClient(QSqlQuery& query, int account);
    static TxResult recordLabel(const QDate& date, const QString& text, int invoice);
};

#endif
