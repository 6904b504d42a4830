// The way of a client document at the station, from its rows to the books: the invoice (also a
// quote or a return) and the receipt are built by their engine call (ClientDocuments::invoice,
// ClientDocuments::receipt), shown in the preview of the one document engine, and settled by
// what happened there, told as an Outcome. Nothing passes between the steps but what the build
// returned: the lines the invoice showed, its account and patient.
//
// An invoice: printed, processed or mailed, it is completed once and only for the lines its
// document showed. When another station changed its lines meanwhile, the user is told "The
// invoice has changed since it was shown; it has been built again." and the new document is
// shown instead. Closed, or its print failed, it stays as it was (a pending invoice stays
// pending). An invoice completed before offers its Rx labels for review, printed for the
// invoice's own client and patient.
//
// A receipt (the payment page stores the payment with its posting and links before it is shown,
// ReceiptStore):
//   - after any attempt to print or mail it (F8 Print, the unattended print, the print offered
//     on closing, a mail), whether it went out or failed, the payment stays; when it did not go
//     out the user is told how to print the receipt again;
//   - only a receipt closed before any attempt is withdrawn (row, posting and links), and the
//     result says so, so the payment page can say that the payment was not taken;
//   - a receipt that a running or finished cash-up has read, or that was voided meanwhile, is
//     not withdrawn: a message says so and the payment stays;
//   - a row stored the older way (without its posting) is posted once its receipt went out.
// A reprint (not new) changes nothing.
//
// Widget layer: the preview, the questions and the messages go through the station (Utility,
// DialogSeam); the statements are the engine's.
#ifndef DOCUMENTFLOW_H
#define DOCUMENTFLOW_H

#include <QDate>
#include <QString>

#include "clientdocuments.h"

class Utility;

class DocumentFlow
{
public:
    // How a document's way ended.
    enum class Outcome {
        Printed,     // it went out (printed, processed or mailed; or collected in concatenation
                     // mode) and what it leads to is stored
        PrintFailed, // printing or mailing was tried and the preview was then closed: the
                     // attempt failed, or it was the copy offered on closing (which the engine
                     // counts as closed)
        Closed,      // closed before any attempt to print or mail
        Cancelled,   // nothing was shown (no such document, a failed read), or what it leads to
                     // could not be stored (the completion or the posting failed or was refused)
    };

    struct Result {
        Outcome outcome = Outcome::Cancelled;
        bool kept = false; // a new receipt: the payment stays on the books
    };

    explicit DocumentFlow(Utility* station);

    // The practice's texts as the station read them (SysInfo).
    ClientDocuments::Practice practice() const;

    // The builds, their failed reads shown; the invoice's totals and a new receipt's tender on
    // the pole display.
    QString header(const ClientDocuments::Head& head);
    ClientDocuments::InvoiceDocument buildInvoice(int number, bool review, int mode);
    ClientDocuments::ReceiptDocument buildReceipt(int number, bool isNew, double tendered, double change);

    // Build, preview, completion and the label review of an invoice, in `mode` (0 invoice,
    // 1 quote, 2 return). Number -1 in concatenation mode shows what was collected.
    Result invoice(int number, bool review, int mode);
    // Build, preview, and the posting or the withdrawal of a receipt.
    Result receipt(int number, bool isNew, double tendered, double change);

    // The Rx label of a line being dispensed: the instructions as the label printed them, empty
    // when the dialog was cancelled or not shown.
    QString rxLabel(const QString& text, const QDate& date, int invoice);

private:
    Outcome show();
    void report(const QList<ClientDocuments::Problem>& problems);
    bool reviewLabels(const ClientDocuments::InvoiceDocument& doc, int number);
    bool takeBack(int number, bool posted);
    void keptUnprinted(int number, bool tried);
    void removeReceipt(int number);

    Utility* u;
};

#endif
