/*
 * Lists an account's past invoices, receipts, quotes and returns, and opens or voids the one
 * chosen. A single history load fills all four lists, and column 0 of a row holds the document
 * number that the other slots read back. Voided rows are recognised by their missing selectable
 * flag. Quote, return and concatenation modes are shared state in utils, so the slots set them
 * before asking for a document. After a void operation the lists are loaded again and
 * voidedDocument is emitted.
 */
#include "invoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>

#include "accounthistory.h"
#include "clock.h"
#include "dialogseam.h"
#include "ledgercode.h"
#include "ovlistitem.h"
#include "utility.h"

namespace {
// The flag is the row's only record of being voided, so it must not be cleared for another reason.
// Such a row cannot be selected but can still be the current one.
bool isVoided(const QTreeWidgetItem* row)
{
    return !(row->flags() & Qt::ItemIsSelectable);
}
} // namespace

Invoice::Invoice(QWidget* parent, const char* name)
    : InvoiceGui(parent, name, Qt::WindowFlags())
{
    ViewInvoiceButton->setPalette(utils->pinkPalette);
    ViewReceiptButton->setPalette(utils->lightGreenPalette);
    ViewQuoteButton->setPalette(utils->lightBluePalette);
    PullQuoteButton->setPalette(utils->bluePalette);
    ViewReturnButton->setPalette(utils->lilacPalette);
    VoidRetButton->setPalette(utils->redPalette);
    VoidButton->setPalette(utils->redPalette);
    VoidIButton->setPalette(utils->redPalette);
    // Applied once by hand, because toggled fires only on a change and would not report the
    // initial state.
    setMultiSelect(checkBox1->isChecked());
    connect(checkBox1, &QCheckBox::toggled, this, &Invoice::setMultiSelect);
}

Invoice::~Invoice() = default;

void Invoice::clearAll()
{
    InvoiceListView->clear();
    ReceiptListView->clear();
    QuoteListView->clear();
    ReturnListView->clear();
}

void Invoice::fillInDetails(int account)
{
    doHistoryPeriod(account);
}

void Invoice::doHistoryPeriod(int account)
{
    // Cleared before loading, so a failed read leaves empty lists and not another account's rows.
    clearAll();
    const int index = HistoryComboBox->currentIndex();
    // With nothing chosen the index is -1 and becomes 0; one beyond Forever becomes Forever. The
    // cast relies on the combo box entries following the order of the enum.
    const auto period = AccountHistory::Period(qBound(0, index, int(AccountHistory::Forever)));
    QList<AccountHistory::Row> rows;
    QSqlQuery query;
    if (!AccountHistory::load(account, period, Clock::today(), &rows, &query)) {
        utils->showDBError(query);
        return;
    }
    // The order must match the values of place.list: that value picks the entry in made, and the
    // same index picks the widget here.
    QTreeWidget* const lists[] = {InvoiceListView, ReceiptListView, QuoteListView, ReturnListView};
    // The rows are made first and each list takes its own in one step: a long history (tens of
    // thousands of rows) would otherwise be inserted into the view row by row.
    QList<QTreeWidgetItem*> made[4];
    // An account's amounts repeat: each is put in words once.
    QHash<double, QString> amountTexts;
    for (const AccountHistory::Row& row : rows) {
        const AccountHistory::Placement place = AccountHistory::place(row.code);
        // Tested before the item is created: the value is not a usable index, and an item made for
        // it would have no list to own it.
        if (place.list == AccountHistory::NotListed)
            continue;
        auto* item = new OvListItem();
        made[place.list].append(item);
        const double amount = place.sign * row.amount;
        item->setText(0, QString::number(row.number));
        // As text, 1000 would sort before 999, so the number is also given as the sort value.
        item->setSortValue(0, row.number);
        item->setText(1, row.date);
        // A sign of -1 times an amount of 0 gives negative zero, which could be shown with a
        // minus; it is replaced by plain zero.
        const double shown = amount == 0 ? 0.0 : amount;
        auto text = amountTexts.constFind(shown);
        if (text == amountTexts.constEnd())
            text = amountTexts.insert(shown, utils->numStr(shown, 2));
        item->setText(2, *text);
        if (LedgerCode::is(row.code, LedgerCode::Invoice) && row.crossRef != 0)
            item->setText(3, QString::number(row.crossRef));
        if (place.voided) {
            item->setAltVisual(1);
            // This is what isVoided reads later. It also keeps the row out of a multiple
            // selection.
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        }
    }
    // Each list in its sort order at once (the view would sort the new rows only later), its
    // columns as wide as their texts.
    for (int i = 0; i < 4; ++i) {
        QTreeWidget* list = lists[i];
        OvListItem::addRows(list, made[i], true);
        for (int c = 0; c < list->columnCount(); ++c)
            list->resizeColumnToContents(c);
    }
}

// The argument is not needed, as doHistoryPeriod reads the combo box itself. The account is the
// current one in utils, not the one last given to fillInDetails.
void Invoice::historyPeriod(int)
{
    doHistoryPeriod(utils->getAccountNumber());
}

void Invoice::setMultiSelect(bool on)
{
    InvoiceListView->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void Invoice::pullQuote()
{
    if (QTreeWidgetItem* row = QuoteListView->currentItem())
        emit pullQuoteNo(row->text(0).toInt());
}

// Succeeds when the list has a current row and, if that row is voided, the user answers Yes
// (button 0). On false the number is left untouched, so callers must stop there.
bool Invoice::viewable(QTreeWidget* list, const QString& caption, const QString& text, int* number)
{
    QTreeWidgetItem* row = list->currentItem();
    if (!row)
        return false;
    if (isVoided(row)
        && DialogSeam::message(QMessageBox::Information, Utility::mainWidget(), caption, text, {tr("Yes"), tr("No")}, 0, 1) != 0)
        return false;
    *number = row->text(0).toInt();
    return true;
}

void Invoice::showPastInvoice()
{
    if (checkBox1->isChecked()) {
        showPastInvoices();
        return;
    }
    int number = 0;
    if (!viewable(InvoiceListView, tr("View Invoice"), tr("This is a void Invoice, do you really wish to view it ?"), &number))
        return;
    // The mode is shared and may still be on from a return, so it is switched off before an
    // invoice is shown.
    utils->setReturnMode(false);
    utils->processInvoice(number, true);
}

void Invoice::showPastInvoices()
{
    utils->setConcatDocuments(true);
    qDebug("Checking %d invoices", InvoiceListView->topLevelItemCount());
    // In the order shown; voided rows cannot be selected and never take part.
    for (int i = 0; i < InvoiceListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = InvoiceListView->topLevelItem(i);
        if (!row->isSelected() || isVoided(row))
            continue;
        const int number = row->text(0).toInt();
        qDebug("Adding invoice %d", number);
        utils->setReturnMode(false);
        utils->processInvoice(number, true);
    }
    // The call with -1 carries no invoice number. It must follow the last invoice and come before
    // concatenation is switched off.
    utils->processInvoice(-1, true);
    utils->setConcatDocuments(false);
}

void Invoice::showPastReceipt()
{
    int number = 0;
    if (viewable(ReceiptListView, tr("View Receipt"), tr("This is a void Receipt, do you really wish to view it ?"), &number))
        utils->processReceipt(number, false, 0, 0);
}

void Invoice::showPastQuote()
{
    // Quotes are opened without the question about void documents, so viewable is not used.
    QTreeWidgetItem* row = QuoteListView->currentItem();
    if (!row)
        return;
    utils->setQuoteMode(true);
    utils->processInvoice(row->text(0).toInt(), true);
    // Back to invoices, as the return view does: no later document is built as a quote.
    utils->setQuoteMode(false);
}

void Invoice::showPastReturn()
{
    int number = 0;
    if (!viewable(ReturnListView, tr("View Return"), tr("This is a void Return, do you really wish to view it ?"), &number))
        return;
    utils->setReturnMode(true);
    utils->processInvoice(number, true);
    utils->setReturnMode(false);
}

// Shared by the three void slots, which differ only in list, caption and the Utility method passed
// as a member pointer.
void Invoice::voidCurrent(QTreeWidget* list, const QString& caption, void (Utility::*operation)(int))
{
    // The right is settled before the list is looked at.
    if (!utils->voidRight()) {
        DialogSeam::information(this, caption, tr("operation aborted"));
        return;
    }
    QTreeWidgetItem* row = list->currentItem();
    if (!row) {
        // No operation will follow to use the right just obtained, so it is given up here.
        utils->dropVoidRight();
        return;
    }
    (utils->*operation)(row->text(0).toInt());
    // The operation returns no result, so the reload and the signal follow whatever its outcome.
    // The reload deletes the items, so row must not be used after this.
    doHistoryPeriod(utils->getAccountNumber());
    emit voidedDocument();
}

void Invoice::voidReturn()
{
    voidCurrent(ReturnListView, tr("Void Return"), &Utility::voidReturn);
}

void Invoice::voidReceipt()
{
    voidCurrent(ReceiptListView, tr("Void Receipt"), &Utility::voidReceipt);
}

void Invoice::voidInvoice()
{
    voidCurrent(InvoiceListView, tr("Void Invoice"), &Utility::voidInvoice);
}
