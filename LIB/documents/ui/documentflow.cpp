#include "documentflow.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QSignalBlocker>
#include <QTextEdit>

#include "clock.h"
#include "dialogseam.h"
#include "docprint.h"
#include "label.h"
#include "ledgercode.h"
#include "receiptstore.h"
#include "utility.h"

namespace {
// The wait cursor of one build; showDBError may already have taken it away.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_on = true;
        }
    }
    ~WaitCursor() { clear(); }
    void clear()
    {
        if (m_on) {
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }

private:
    bool m_on = false;
};

// The station's selection for the time the labels of another client's invoice are printed:
// the label names the invoice's own client and patient and is worded in the client's language.
class LabelSelection
{
public:
    LabelSelection(Utility* u, int account, int patient, bool altLang)
        : m_u(u)
        , m_account(u->accountNumber)
        , m_patient(u->patientNumber)
        , m_altLang(u->altLang)
    {
        u->accountNumber = account;
        u->patientNumber = patient;
        u->altLang = altLang;
    }
    ~LabelSelection()
    {
        m_u->accountNumber = m_account;
        m_u->patientNumber = m_patient;
        m_u->altLang = m_altLang;
    }

private:
    Utility* m_u;
    int m_account;
    int m_patient;
    bool m_altLang;
};

QString ledgerCode(int mode)
{
    return LedgerCode::text(mode == ClientDocuments::QuoteMode        ? LedgerCode::Quote
                                : mode == ClientDocuments::ReturnMode ? LedgerCode::Return
                                                                      : LedgerCode::Invoice);
}
} // namespace

DocumentFlow::DocumentFlow(Utility* station)
    : u(station)
{
}

ClientDocuments::Practice DocumentFlow::practice() const
{
    ClientDocuments::Practice p;
    p.lines = QStringList{u->aline1, u->aline2, u->aline3, u->aline4, u->aline5, u->aline6, u->aline7};
    p.linesAlt =
        QStringList{u->aline1Alt, u->aline2Alt, u->aline3Alt, u->aline4Alt, u->aline5Alt, u->aline6Alt, u->aline7Alt};
    p.tax1Name = u->tax1Name;
    p.tax2Name = u->tax2Name;
    p.tax1NameAlt = u->tax1NameAlt;
    p.tax2NameAlt = u->tax2NameAlt;
    p.invFooter = u->invFooter;
    p.invFooter1 = u->invFooter1;
    p.invFooterAlt = u->invFooterAlt;
    p.invFooter1Alt = u->invFooter1Alt;
    p.recFooter = u->recFooter;
    return p;
}

void DocumentFlow::report(const QList<ClientDocuments::Problem>& problems)
{
    // A read of the head that failed without an error text is still no document: it is said.
    for (const ClientDocuments::Problem& p : problems) {
        if (u->showDBError(p.error.error, p.error.statement) || !p.headRead)
            continue;
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        DialogSeam::warning(
            Utility::mainWidget(), QStringLiteral("Clinova"),
            Utility::tr("The document could not be read from the database.\n%1").arg(p.error.statement));
    }
}

QString DocumentFlow::header(const ClientDocuments::Head& head)
{
    QList<ClientDocuments::Problem> problems;
    const QString xml = ClientDocuments::head(head, practice(), &problems);
    report(problems);
    return xml;
}

ClientDocuments::InvoiceDocument DocumentFlow::buildInvoice(int number, bool review, int mode)
{
    const ClientDocuments::InvoiceDocument doc = ClientDocuments::invoice(number, review, mode, practice());
    report(doc.problems);
    if (!doc.found && doc.problems.isEmpty())
        qWarning("I Can't locate invoice # %d", number);
    if (!doc.xml.isEmpty())
        u->poleDisplay(Utility::tr("Total ") + u->numStr(doc.due, 2),
                       Utility::tr("Due ") + u->numStr(doc.outstanding, 2));
    return doc;
}

ClientDocuments::ReceiptDocument DocumentFlow::buildReceipt(int number, bool isNew, double tendered, double change)
{
    ClientDocuments::ReceiptRequest request;
    request.number = number;
    request.isNew = isNew;
    request.tendered = tendered;
    request.change = change;
    // The receipt's head shows the client and patient selected at the station.
    request.selection.account = u->accountNumber;
    request.selection.patient = u->patientNumber;
    request.selection.altLang = u->isAltLang();
    const ClientDocuments::ReceiptDocument doc = ClientDocuments::receipt(request, practice());
    report(doc.problems);
    if (!doc.found && doc.problems.isEmpty())
        qWarning("can't locate receipt # %d", number);
    if (!doc.xml.isEmpty() && isNew)
        u->poleDisplay(Utility::tr("Tendered: ") + u->numStr(tendered, 2),
                       Utility::tr("Change: ") + u->numStr(change, 2));
    return doc;
}

DocumentFlow::Outcome DocumentFlow::show()
{
    if (u->docPrint->exec() != 0)
        return Outcome::Printed;
    return u->docPrint->outputTried() ? Outcome::PrintFailed : Outcome::Closed;
}

DocumentFlow::Result DocumentFlow::invoice(int number, bool review, int mode)
{
    Result result;
    if (number == -1 && u->getConcatDocuments()) {
        qDebug("Showing the concat invoices ...");
        u->docPrint->exec();
        result.outcome = Outcome::Printed;
        return result;
    }

    for (;;) {
        ClientDocuments::InvoiceDocument doc;
        {
            WaitCursor wait;
            doc = buildInvoice(number, review, mode);
            if (doc.xml.isEmpty()) {
                // Nothing to show and nothing to complete.
                wait.clear();
                if (!doc.found && doc.problems.isEmpty())
                    DialogSeam::warning(Utility::mainWidget(), QStringLiteral("Clinova"),
                                        Utility::tr("Invoice # %1 could not be found.").arg(number));
                return result;
            }
            u->docPrint->parseXml(doc.xml, false);
        }
        if (u->getConcatDocuments()) {
            result.outcome = Outcome::Printed; // collected for the one display
            return result;
        }
        result.outcome = show();
        if (result.outcome != Outcome::Printed)
            return result; // the invoice stays as it was

        // Completion: one transaction that bills exactly the lines this document showed, once
        // (ClientDocuments::complete). A store that added lines meanwhile committed first: the
        // document is built again with them and shown instead.
        const ClientDocuments::Completion completion =
            ClientDocuments::complete(number, ledgerCode(mode), doc.lines, u->dbSatellite,
                                      mode == ClientDocuments::InvoiceMode, Clock::today(),
                                      [mode](double* amount) { return ClientDocuments::cashRounding(amount, mode); });
        if (completion.linesChanged) {
            DialogSeam::information(Utility::mainWidget(), QStringLiteral("Clinova"),
                                    Utility::tr(
                                        "The invoice has changed since it was shown; it has been built again."));
            continue;
        }
        result.outcome = Outcome::Cancelled;
        if (completion.missing) {
            qWarning("I Can't locate invoice # %d", number);
            DialogSeam::warning(Utility::mainWidget(), QStringLiteral("Clinova"),
                                Utility::tr("Invoice # %1 could not be found.").arg(number));
            return result;
        }
        if (!completion.tx) {
            u->showTxError(completion.tx);
            return result;
        }
        if (!completion.open && mode == ClientDocuments::InvoiceMode && !reviewLabels(doc, number))
            return result;
        result.outcome = Outcome::Printed;
        return result;
    }
}

bool DocumentFlow::reviewLabels(const ClientDocuments::InvoiceDocument& doc, int number)
{
    QSqlQuery labels;
    QList<QPair<QString, QDate>> found;
    if (!ClientDocuments::labels(labels, number, &found)) {
        u->showDBError(labels);
        return false;
    }
    if (found.isEmpty())
        return true;
    const int answer =
        DialogSeam::message(QMessageBox::Information, Utility::mainWidget(), Utility::tr("Print/Review Labels"),
                            Utility::tr("Would you like to Review or Print labels\nassociated with this invoice ?"),
                            QStringList{Utility::tr("&Yes"), Utility::tr("&No")}, 1, -1);
    if (answer != 0)
        return true;
    const LabelSelection invoiceClient(u, doc.account, doc.patient, doc.altLang);
    for (const auto& label : found)
        u->printLabel(label.first, label.second, number, true);
    return true;
}

DocumentFlow::Result DocumentFlow::receipt(int number, bool isNew, double tendered, double change)
{
    Result result;
    // A payment page's receipt is stored with its posting and links (ReceiptStore) before it is
    // shown; a row stored without its posting is posted here once it has gone out.
    const bool posted = isNew && ReceiptStore::isPosted(number);
    {
        WaitCursor wait;
        const ClientDocuments::ReceiptDocument doc = buildReceipt(number, isNew, tendered, change);
        if (doc.xml.isEmpty()) {
            // Nothing can go out: a new payment is not kept without its receipt.
            wait.clear();
            if (isNew)
                result.kept = takeBack(number, posted);
            return result;
        }
        QString xml = doc.xml;
        u->docPrint->parseXml(xml, false);
    }
    result.outcome = show();
    if (!isNew)
        return result; // a reprint changes nothing
    if (result.outcome == Outcome::Closed) {
        result.kept = takeBack(number, posted);
        return result;
    }
    // Printing (or mailing) was tried, whether it finished or not: the payment was taken (the
    // cash is in the drawer), so it stays.
    const bool tried = result.outcome == Outcome::PrintFailed;
    if (posted) {
        keptUnprinted(number, tried);
        result.kept = true;
        return result;
    }

    // A row stored without its posting: its Journal row now, in one transaction that holds the
    // account. When the posting cannot be stored the payment is taken back as a whole (the row
    // is removed), so the account never holds a receipt without its posting.
    bool found = false;
    const TxResult stored = ReceiptStore::post(number, u->dbSatellite, &found);
    if (stored.committed()) {
        keptUnprinted(number, tried);
        result.kept = true;
        return result;
    }
    result.outcome = Outcome::Cancelled;
    if (!found && stored.outcome == TxResult::Aborted) {
        qWarning("can't locate receipt # %d", number);
        DialogSeam::warning(Utility::mainWidget(), QStringLiteral("Clinova"),
                            Utility::tr("Receipt # %1 could not be found, it was not posted.").arg(number));
        return result;
    }
    u->showTxError(stored);
    removeReceipt(number);
    return result;
}

bool DocumentFlow::takeBack(int number, bool posted)
{
    if (!posted) {
        removeReceipt(number);
        return false;
    }
    // A payment that a cash-up read (running or finished), or that was voided, while it was
    // shown stays, and so does one whose withdrawal failed.
    bool kept = false;
    const TxResult withdrawn = ReceiptStore::withdraw(number, &kept);
    if (kept) {
        DialogSeam::warning(Utility::mainWidget(), QStringLiteral("Clinova"),
                            Utility::tr(
                                "Receipt # %1 was taken into a cash-up or voided while it was shown, so it stays.\n"
                                "Void it from the account history if the payment was not taken.")
                                .arg(number));
        return true;
    }
    u->showTxError(withdrawn);
    return !withdrawn.committed();
}

void DocumentFlow::keptUnprinted(int number, bool tried)
{
    if (!tried)
        return;
    DialogSeam::warning(Utility::mainWidget(), QStringLiteral("Clinova"),
                        Utility::tr("Receipt # %1 was not printed, but the payment is taken and stays on the account.\n"
                                    "To print the receipt, select it on the Documents page and press \"View Receipt\".")
                            .arg(number));
}

void DocumentFlow::removeReceipt(int number)
{
    // A failure is shown and the row stays.
    QSqlQuery remove;
    if (!ClientDocuments::removeReceipt(remove, number))
        u->showDBError(remove);
}

QString DocumentFlow::rxLabel(const QString& text, const QDate& date, int invoice)
{
    // The kept dialog still holds the previous label's instructions until this label fills it:
    // emptied first, so a label whose dialog never came up gives no instructions.
    if (u->lastLabel) {
        const QSignalBlocker quiet(u->lastLabel->TextEdit1);
        u->lastLabel->TextEdit1->clear();
    }
    u->printLabel(text, date, invoice, false);
    return u->getLastLabel();
}
