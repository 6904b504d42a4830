// The client documents without widgets: the common document head, the invoice (also a quote or
// a return) and the receipt built as document XML from their rows, each by one call that says
// what the document showed; the completion of an invoice, quote or return in one transaction;
// the labels of an invoice, the receipt's row and its own posting, and the removal of a receipt
// that did not go out. What is shown, asked and printed stays with the station's DocumentFlow;
// the invoice's lines come from InvoiceLines.
//
// Source files: clientdocuments.cpp (the reads and writes), clientdocuments_xml.cpp (head,
// invoice and receipt documents).
//
// A read that fails leaves the query with its error and statement and gives false: it never
// reads as "no row". Reads outside a transaction run again once after a lost connection. A
// document build hands its failed reads back (Problem) and gives no document when one of them
// stops it.
#ifndef CLIENTDOCUMENTS_H
#define CLIENTDOCUMENTS_H

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "dbtransaction.h"
#include "storeerror.h"

class ClientDocuments
{
public:
    // The document mode (Utility::documentMode): what an invoice's row is shown and completed as.
    enum Mode { InvoiceMode = 0, QuoteMode = 1, ReturnMode = 2 };

    // The practice's texts the documents print (SysInfo, as the station read them).
    struct Practice {
        QStringList lines, linesAlt; // ALINE1 to ALINE7 and their second-language twins
        QString tax1Name, tax2Name, tax1NameAlt, tax2NameAlt;
        QString invFooter, invFooter1, invFooterAlt, invFooter1Alt, recFooter;
    };

    // A date column as the documents write it, "yyyy-MM-dd", whether the driver returns a date
    // or a text; empty for SQL NULL.
    static QString dateText(const QVariant& value);

    // A read that failed while a document was built; headRead: one of the head's three reads
    // (a failure without an error text is still said there).
    struct Problem {
        StoreError error;
        bool headRead = false;
    };

    // Whom and what a document's head names.
    struct Head {
        QString type, printer;
        int number = 0;
        QString date;
        int account = -1; // the client ("acc"), -1 for none
        int patient = 0;  // the patient, 0 or -1 for none
        bool altLang = false;
        bool autoPrint = false; // "auto": unattended printing
        bool preview = false;   // "preview": ask for a printed copy on closing
    };
    // The open head of a document (the builder closes it): empty when a read failed.
    static QString head(const Head& head, const Practice& practice, QList<Problem>* problems);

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

    // What an invoice's document showed.
    struct InvoiceDocument {
        QString xml; // empty: no document (not found, or a read failed: problems)
        bool found = false;
        int account = -1; // the invoice's own client and patient, whom the document names
        int patient = 0;
        bool altLang = false;   // the client reads the second language
        QList<ShownLine> lines; // the lines it bills, as shown
        double due = 0;         // the total less the cash rounding
        double outstanding = 0; // the balance with this invoice
        QList<Problem> problems;
    };
    // The document of invoice `number` in `mode` (Mode), for its own client and patient, whoever
    // is selected. review: a stored document looked at again (its balance already holds it, no
    // unattended print). The head asks for a printed copy on closing while it is pending.
    static InvoiceDocument invoice(int number, bool review, int mode, const Practice& practice);
    // The cash rounding of a total in `mode` ("/Global/Rounding"; a return rounds the other way).
    static double cashRounding(double* amount, int mode);

    struct ReceiptRequest {
        int number = 0;
        bool isNew = false;  // a payment taken just now
        double tendered = 0; // a new payment's tender and change; a reprint reads its own
        double change = 0;
        Head selection; // the client and patient selected at the station (the head)
    };
    struct ReceiptDocument {
        QString xml; // empty: no document (not found, or a read failed: problems)
        bool found = false;
        int account = -1;    // the receipt's account
        double tendered = 0; // as shown
        double change = 0;
        QList<Problem> problems;
    };
    // The receipt or refund document of Receipt row `number`: a new one shows the balance after
    // this payment (its own posting left out of the balance before it).
    static ReceiptDocument receipt(const ReceiptRequest& request, const Practice& practice);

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
