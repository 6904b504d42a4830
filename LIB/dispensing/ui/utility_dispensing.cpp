// Utility: the voids of posted documents and the invoice search.
#include "utility.h"


#include "dialogseam.h"
#include "ledgervoid.h"
#include "utilityrecords.h"

namespace {
// The words of a void of an invoice or a return.
struct VoidWords {
    LedgerVoid::Kind kind;
    const char* caption;
    const char* prompt;
    const char* emptyReason;
};

const VoidWords invoiceWords{LedgerVoid::InvoiceDocument, QT_TRANSLATE_NOOP("Utility", "Void Invoice"),
    QT_TRANSLATE_NOOP("Utility", "Enter the reason why you will void invoice number %1"),
    QT_TRANSLATE_NOOP("Utility", "You must give a reason you are trying to void this Invoice")};
const VoidWords returnWords{LedgerVoid::ReturnDocument, QT_TRANSLATE_NOOP("Utility", "Void Return"),
    QT_TRANSLATE_NOOP("Utility", "Enter the reason why you will void return number %1"),
    QT_TRANSLATE_NOOP("Utility", "You must give a reason you are trying to void this Return")};

// Uses up the grant of voidRight(); without one, "operation aborted" under the caption.
bool takeGrant(Utility* u, const QString& caption)
{
    const bool granted = u->voidGranted;
    u->voidGranted = false;
    if (!granted)
        DialogSeam::information(Utility::mainWidget(), caption, Utility::tr("operation aborted"));
    return granted;
}

// Invoice and return: the reason (asked until one is given or the dialog is cancelled), then
// the void in one transaction.
void voidWithReason(Utility* u, const VoidWords& words, int number)
{
    const QString caption = Utility::tr(words.caption);
    if (!takeGrant(u, caption))
        return;
    for (;;) {
        bool ok = false;
        const QString reason = DialogSeam::getText(Utility::mainWidget(), caption, Utility::tr(words.prompt).arg(number),
            QLineEdit::Normal, QString(), &ok);
        if (!ok) {
            DialogSeam::information(Utility::mainWidget(), caption, Utility::tr("Operation cancelled"));
            return;
        }
        if (!reason.isEmpty())
            break;
        DialogSeam::information(Utility::mainWidget(), caption, Utility::tr(words.emptyReason));
    }
    u->showTxError(LedgerVoid::voidWithStock(words.kind, number));
}
} // namespace

bool Utility::voidRight()
{
    voidGranted = false;
    voidGranted = getLogin() == QLatin1String("admin") || adminOverride();
    return voidGranted;
}

void Utility::dropVoidRight()
{
    voidGranted = false;
}

void Utility::voidInvoice(int number)
{
    voidWithReason(this, invoiceWords, number);
}

void Utility::voidReturn(int number)
{
    voidWithReason(this, returnWords, number);
}

void Utility::voidReceipt(int number)
{
    const QString caption = tr("Void Receipt");
    if (!takeGrant(this, caption))
        return;
    const int answer = DialogSeam::message(QMessageBox::Warning, mainWidget(), caption,
        tr("Confirm that you will void receipt number %1").arg(number), {tr("Ok"), tr("Cancel")}, 0, 1);
    if (answer != 0) {
        DialogSeam::information(mainWidget(), caption, tr("Operation cancelled"));
        return;
    }
    showTxError(LedgerVoid::voidReceipt(number));
}

void Utility::invSearch(int* account, int* pet, int* invoice)
{
    bool ok = false;
    const int number = DialogSeam::getInt(mainWidget(), QStringLiteral("Clinova Invoice Search"), tr("Enter the invoice number"), 0,
        0, 1000000, 1, &ok);
    *invoice = number;
    if (!ok) {
        *invoice = -1;
        return;
    }
    bool found = false;
    StoreError failed;
    if (!UtilityRecords::invoiceOwner(number, account, pet, &found, &failed)) {
        // A failed search finds nothing, whether or not there was an error text to show.
        showDBError(failed.error, failed.statement);
        *invoice = -1;
        return;
    }
    if (found)
        return;
    DialogSeam::information(mainWidget(), tr("Search for Invoice"), tr("Invoice %1 not found").arg(number));
    *invoice = -1;
}
