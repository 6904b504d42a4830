// The dispense page's stores: save, process, return and quote; the pending-invoice mark;
// taking a pending invoice back into the editor; pulling a stored quote.
//
// A store is one transaction (DispenseStore): no dialog opens inside it. The Rx labels of the
// stored medication lines are printed after the commit, in list order, and their remarks rows
// join the invoice before its document shows.
#include "dispense.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTreeWidget>

#include "clock.h"
#include "dialogseam.h"
#include "documentflow.h"
#include "ovedit.h"
#include "pricecategory.h"
#include "pricelookup.h"
#include "quantitytext.h"
#include "setting.h"
#include "utility.h"

namespace {
bool upperCaseItems()
{
    return Setting::text(QStringLiteral("/Global/UCaseItems"), QStringLiteral("Yes")) == QLatin1String("Yes");
}
} // namespace

void Dispense::applySignRule(InvoiceDraft::Store store)
{
    for (int index : draft.applySignRule(store))
        showLine(index);
}

void Dispense::saveInvoice()
{
    prepareSale();
    doInvoice(true, true);
}

void Dispense::processInvoice()
{
    prepareSale();
    doInvoice(true, false);
}

void Dispense::prepareSale()
{
    applySignRule(InvoiceDraft::Sale);
    utils->setQuoteMode(false);
    quote_pb->setEnabled(false);
    refund_pb->setEnabled(false);
}

void Dispense::refundInvoice()
{
    applySignRule(InvoiceDraft::Return);
    utils->setReturnMode(true);
    quote_pb->setEnabled(false);
    process_pb->setEnabled(false);
    save_pb->setEnabled(false);
    doInvoice(true, false);
}

void Dispense::quoteInvoice()
{
    applySignRule(InvoiceDraft::Quote);
    utils->setQuoteMode(true);
    refund_pb->setEnabled(false);
    process_pb->setEnabled(false);
    save_pb->setEnabled(false);
    // Only a printed quote clears the page; a closed preview, the cash-sale "No" or a failure
    // keep the lines.
    if (storeInvoice(false, false))
        clearTheInvoice();
}

void Dispense::doInvoice()
{
    storeInvoice(true, false);
}

void Dispense::doInvoice(bool stock)
{
    storeInvoice(stock, false);
}

void Dispense::doInvoice(bool stock, bool saveOnly)
{
    storeInvoice(stock, saveOnly);
}

bool Dispense::storeInvoice(bool stock, bool saveOnly)
{
    if (utils->getAccountNumber() == -1) {
        const int answer = DialogSeam::message(QMessageBox::Warning, this, tr("Clinova - Dispense"),
            tr("You have not selected a client for this Invoice.\nDo you want to "
               "process it as a CASH sale ?\n\n"),
            QStringList{tr("Yes"), tr("No")}, 0, 1);
        if (answer != 0) {
            enableStoreButtons();
            setBusy(false);
            return false;
        }
        utils->setDetails(1, 0);
    }

    const bool quote = utils->documentMode == 1;
    const QList<DispenseStore::Line> lines = draft.storeLines();

    DispenseStore::Request request;
    request.account = utils->getAccountNumber();
    request.pet = utils->getPatientNumber();
    request.tax1 = utils->getTax1();
    request.tax2 = utils->getTax2();
    request.cashier = utils->getLogin();
    request.today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    request.editedNumber = editedNumber;
    request.stock = stock;
    request.ownInvoice = quote;
    request.upperCase = upperCaseItems();
    const DispenseStore::Result stored = DispenseStore::store(request, lines);
    if (stored.nothing) {
        DialogSeam::message(
            QMessageBox::Warning, this, tr("Process"), tr("There are no Items to process"), QStringList{tr("OK")}, 0, 0);
        enableStoreButtons();
        return false;
    }
    if (!stored.committed()) {
        // Nothing was stored: the lines stay for another try.
        utils->showTxError(stored.tx);
        enableStoreButtons();
        return false;
    }
    if (stored.created)
        editedNumber = -1;

    if (stock && Setting::flag(QStringLiteral("/Global/EnableLabelPrinting"), false))
        printLabels(lines, stored.number);

    // The document in the mode this store was made for (set by its slot).
    const bool done = saveOnly
        || DocumentFlow(utils).invoice(stored.number, false, utils->documentMode).outcome
            == DocumentFlow::Outcome::Printed;
    if (!done && quote) {
        closeQuote(stored.number, stored.usedEdited);
        return false;
    }

    // The page cleared for the next sale. An invoice that was saved, or whose preview was
    // closed, is the patient's pending one: the mark goes on without another search.
    const bool pending = saveOnly || !done;
    clearPage(false, !pending);
    if (pending)
        setPending(true);
    clearLines();
    recomputeTotal(); // the stored lines are gone from the page: 0.00
    setBusy(false);
    if (done) {
        enableStoreButtons();
        if (saveOnly)
            emit saved();
        else
            emit processed();
        return true;
    }
    if (utils->getAccountNumber() == 1)
        editInvoice();
    else
        enableStoreButtons();
    return false;
}

void Dispense::printLabels(const QList<DispenseStore::Line>& lines, int number)
{
    QList<DispenseStore::Line> added;
    for (const DispenseStore::Line& line : lines) {
        if (line.category != QLatin1String("Medication"))
            continue;
        if (!PriceLookup::printsLabel(line.code.trimmed()))
            continue;
        const QString text =
            DocumentFlow(utils).rxLabel(line.description, QDate::fromString(line.date, QStringLiteral("yyyy-MM-dd")),
                                        number);
        if (!text.isEmpty())
            added << draft.line(addTextRow(QStringLiteral("Remarks"), text));
    }
    if (added.isEmpty())
        return;
    const TxResult joined = DispenseStore::append(number, utils->getPatientNumber(), added, upperCaseItems());
    utils->showTxError(joined);
}

void Dispense::closeQuote(int number, bool usedEdited)
{
    const TxResult removed = DispenseStore::discard(number);
    utils->showTxError(removed);
    if (usedEdited && removed.committed())
        editedNumber = number;
    enableStoreButtons();
}

void Dispense::checkPending()
{
    const int pet = utils->getPatientNumber();
    const int account = utils->getAccountNumber();
    // The patient's pending invoice (for patient 0 or -1 the current account's), or one that
    // the current client has without a listed pet. Two searches, each along the index on
    // (Status, PetNumber).
    bool pending = false;
    if (!DispenseStore::hasPending(account, pet, &pending))
        return;
    setPending(pending);
}

void Dispense::setPending(bool on)
{
    pending_lab->setPixmap(on ? image2 : image3);
    edit_pb->setVisible(on);
}

bool Dispense::lineAllowed(DbWork& work, const QString& category, const QString& code) const
{
    if (!categories.values().contains(category))
        return false;
    if (category != QLatin1String("Medication") && category != QLatin1String("Proc") && category != QLatin1String("Hospital"))
        return true;
    bool ok = false;
    return PriceLookup::isActive(work, category, code, scheduleFilter(category), &ok);
}

void Dispense::editInvoice()
{
    bool ok = false;
    const int number = DispenseStore::pendingInvoice(utils->getAccountNumber(), utils->getPatientNumber(), &ok);
    if (!ok || number <= 0) {
        DialogSeam::warning(this, tr("Edit Invoice"), tr("There are no Items pending"));
        return;
    }
    const int answer = DialogSeam::question(this, tr("Edit Invoice"),
        tr("<b>Are you sure you wish to edit the active invoice ?</b><p>This should only be done if there is an error in the "
           "contents.<p>Normal procedure is to simply continue adding new items and save.<p>To view or print the process to "
           "date press <b>Process</b> and use <b>CLOSE</b> in the print preview, you will then be offered an option to print."),
        QStringList{tr("&Yes"), tr("&No")}, 0, -1);
    if (answer != 0)
        return;
    if (utils->getLogin() != QLatin1String("admin") && !utils->adminOverride()) {
        DialogSeam::information(this, tr("Edit Invoice"), tr("operation aborted"));
        return;
    }
    const bool wasBusy = busy;
    setBusy(true);

    // One transaction: the lines checked, their stock returned, the rows deleted. Nothing
    // changes (invoice, stock or list) unless all of it is done.
    QList<DispenseStore::Line> stored;
    bool gone = false;
    bool refused = false;
    const TxResult taken = DispenseStore::takeBack(
        number, [this](DbWork& w, const QString& category, const QString& code) { return lineAllowed(w, category, code); },
        &stored, &gone, &refused);
    if (!taken.committed()) {
        if (refused)
            DialogSeam::warning(this, tr("Edit Invoice"), tr("You do not have enough permissions to edit the pending invoice"));
        else if (gone)
            DialogSeam::warning(this, tr("Edit Invoice"), tr("There are no Items pending"));
        else
            utils->showTxError(taken);
        setBusy(wasBusy);
        checkPending();
        return;
    }
    editedNumber = number;

    // The lines in the order they were stored, above the lines the list holds.
    for (int i = 0; i < stored.size(); ++i)
        insertLine(i, InvoiceDraft::takenBack(stored.at(i)));

    checkPending();
    recomputeTotal();
    if (!draft.isEmpty()) {
        const InvoiceDraft::Line& last = draft.line(draft.count() - 1);
        utils->poleDisplay(last.quantityText + QStringLiteral(" x ") + last.description, utils->numStr(last.price, 2));
    }
    enableStoreButtons();
}

void Dispense::pullQuote(int quote)
{
    const QSignalBlocker quiet(itemEdit);

    QList<PriceLookup::QuoteLine> lines;
    StoreError error;
    if (!PriceLookup::quoteLines(quote, &lines, &error)) {
        showReadError(error);
        return;
    }

    // A refused pull takes out only the lines it added.
    QSet<QTreeWidgetItem*> before;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        before.insert(list->topLevelItem(i));
    const bool wasBusy = busy;
    auto refuse = [&](const QString& text) {
        for (int i = draft.count() - 1; i >= 0; --i) {
            if (!before.contains(list->topLevelItem(i)))
                removeLine(i);
        }
        clearAll(false);
        recomputeTotal();
        setBusy(wasBusy);
        DialogSeam::warning(this, tr("Pull Quote"), text);
    };

    for (const PriceLookup::QuoteLine& line : lines) {
        if (!selectWord(line.category)) {
            refuse(tr("You do not have enough permissions to pull the selected quote"));
            return;
        }
        categorySelected(category_combo->currentIndex());
        if (PriceCategory::isText(line.category)) {
            editor->setPlainText(line.description);
            addEditorContents();
            continue;
        }
        validated = false;
        quantity_tf->setText(QuantityText::shown(line.quantity));
        itemCode = line.code;
        item_combo->clear();
        item_combo->setEditText(line.code);
        codeLabel->setText(line.code);
        discount_tf->setText(utils->numStr(line.discount, 2));
        vet_tf->setText(line.vet);
        itemSelected(itemCode);
        const bool check = qtyCheck;
        qtyCheck = false;
        itemReturnPressed();
        qtyCheck = check;
        UOM_label->clear();
        if (itemDescription.isEmpty()) {
            const QString entryText = category_combo->currentText();
            refuse(tr("Can not pull quote as \"%1 : %2\" is no longer valid").arg(entryText, line.description));
            return;
        }
    }
}
