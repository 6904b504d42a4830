// Client documents built from the database: the common document head, invoices, quotes and
// returns with their completion, and receipts with their posting. The operations here forward:
// the documents are built by their engine calls (ClientDocuments) and run from build to the
// books by DocumentFlow, which keeps no state between calls.
#include "utility.h"

#include <QApplication>
#include <QCursor>

#include "docprint.h"
#include "documentflow.h"

// ---------------------------------------------------------------------------------------------
// Document head

QString Utility::buildHeader(QString type, QString printer, int number, QString date, bool autoPrint, bool preview)
{
    ClientDocuments::Head head;
    head.type = type;
    head.printer = printer;
    head.number = number;
    head.date = date;
    head.account = accountNumber;
    head.patient = patientNumber;
    head.altLang = isAltLang();
    head.autoPrint = autoPrint;
    head.preview = preview;
    return DocumentFlow(this).header(head);
}

// ---------------------------------------------------------------------------------------------
// Invoices, quotes and returns

void Utility::setQuoteMode(bool on)
{
    documentMode = on ? 1 : 0;
}

void Utility::setReturnMode(bool on)
{
    documentMode = on ? 2 : 0;
}

QString Utility::buildInvoice(int number, bool review)
{
    const ClientDocuments::InvoiceDocument doc = DocumentFlow(this).buildInvoice(number, review, documentMode);
    // The current patient becomes the invoice's, whom the document describes.
    if (doc.found)
        patientNumber = doc.patient;
    return doc.xml;
}

int Utility::processInvoice(int number, bool review)
{
    return DocumentFlow(this).invoice(number, review, documentMode).outcome == DocumentFlow::Outcome::Printed ? 1 : 0;
}

void Utility::viewInvoices(int* numbers)
{
    if (!numbers)
        return;
    bool any = false;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    for (int i = 0; numbers[i] != -1; ++i) {
        QString xml = buildInvoice(numbers[i], true);
        if (xml.isEmpty())
            continue;
        docPrint->parseXml(xml, false);
        any = true;
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (any)
        docPrint->exec();
}

// ---------------------------------------------------------------------------------------------
// Receipts

QString Utility::buildReceipt(int number, bool isNew, double tendered, double change)
{
    return DocumentFlow(this).buildReceipt(number, isNew, tendered, change).xml;
}

int Utility::processReceipt(int number, bool isNew, double tendered, double change)
{
    // A reprint is shown and changes nothing: 0 whatever happened to it.
    const DocumentFlow::Result shown = DocumentFlow(this).receipt(number, isNew, tendered, change);
    return isNew && shown.kept ? 1 : 0;
}
