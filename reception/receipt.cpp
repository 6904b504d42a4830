/*
 * Takes payments at the front desk: the page lists an account's open items, adds up the tendered
 * amounts and stores the receipt. loadInvoices reads the balance and the rows, showDue turns the
 * selection into the sum due, and amountChanged works out the rest and the change. printReceipt
 * reads these results back from the edit fields, so they have to be up to date before it runs.
 * snapScanPayment asks a payment service about the selected items and feeds a completed payment
 * into that same path. The list items refer to rowsRead by index, so the two are filled and
 * emptied together.
 */
#include "receipt.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>

#include "banknotes.h"
#include "beeper.h"
#include "clock.h"
#include "daterange.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "documentflow.h"
#include "ledgercode.h"
#include "money.h"
#include "moneyvalidator.h"
#include "numberentry.h"
#include "ovlistitem.h"
#include "paths.h"
#include "receiptstore.h"
#include "reception.h"
#include "setting.h"
#include "snapscanservice.h"
#include "utility.h"

namespace {
// The colours are set for all three colour groups, as a field that is disabled or in an inactive
// window could otherwise be drawn in others.
QPalette displayPalette(const QColor& base)
{
    QPalette p = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::Text, Qt::white);
    }
    return p;
}
} // namespace

Receipt::Receipt(QWidget* parent, const char* name)
    : ReceiptGui(parent, name)
{
    if (utils) {
        RefreshButton->setPalette(utils->redPalette);
        pushButton9->setPalette(utils->lightBluePalette);
        ProcessButton->setPalette(utils->lightGreenPalette);
    }
    // -1 means that no receipt number is held over; printReceipt sets one when a stored receipt is
    // closed unprinted.
    pendingReceiptNumber = -1;
    owedPalette = displayPalette(Qt::red);
    settledPalette = displayPalette(Qt::blue);

    for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, DiscountAmountEdit, EFTAmountEdit,
                             BadDebtAmountEdit})
        field->setValidator(new MoneyValidator(this, 2, nullptr));
    PayListView->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // Both columns whole: "Inv#" as wide as an invoice number, "Amount" the rest, and the list
    // as wide as an amount of six figures needs (with room for the scroll bar).
    {
        const QFontMetrics metrics(PayListView->font());
        const int margin =
            2 * (PayListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, PayListView) + 1) + 2;
        const int number = qMax(metrics.horizontalAdvance(QStringLiteral("0000000")) + margin,
                                PayListView->header()->sectionSizeHint(0));
        const int amount =
            qMax(metrics.horizontalAdvance(utils ? money(-999999.99) : QStringLiteral("-999,999.99")) + margin,
                 PayListView->header()->sectionSizeHint(1));
        PayListView->header()->setStretchLastSection(true);
        PayListView->setColumnWidth(0, number);
        PayListView->setColumnWidth(1, amount);
        PayListView->setMinimumWidth(
            number + amount + 2 * PayListView->frameWidth()
            + PayListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, PayListView));
    }
    PayListView->setRootIsDecorated(false);
    PayListView->setSortingEnabled(true);
    PayListView->sortByColumn(0, Qt::AscendingOrder);
    OvListItem::prepareView(PayListView);
    connect(CashAmountEdit, &QLineEdit::returnPressed, this, [this] { printReceipt(); });

    // Has to come after the two palettes are built, because it already applies one of them.
    clearAll();

    CashAmountEdit->setToolTip(tr("Hint: Use Alt+M to get focus\nAs you enter the amount payed here\nthe change field will "
                                  "automatically calculate\nany change owing to the Client"));
    CurBalEdit->setToolTip(tr("This indicates the current balance"));
    OutBalEdit->setToolTip(tr("This field indicates the outstanding balance"));
    RefreshButton->setToolTip(tr("Hint: Pressing this button will force a\nrefresh of the accounts balance"));
    setFocusProxy(CashAmountEdit);

    QPushButton* const notes[] = {bankNoteButton1, bankNoteButton2, bankNoteButton3,
                                  bankNoteButton4, bankNoteButton5, bankNoteButton6};
    // n counts from 0, while BankNotes and fastCash number the notes from 1.
    for (int n = 0; n < 6; ++n) {
        // A note whose picture was never chosen shows the picture the install ships for it, as
        // the preferences editor does; a removed note (an empty path) stays hidden.
        const QString logo =
            Setting::value(BankNotes::logoKey(n + 1), BankNotes::defaultPicture(n + 1, Paths::installDir(Utility::store())))
                .toString();
        if (logo.isEmpty()) {
            notes[n]->hide();
            continue;
        }
        // A wide picture is drawn 128 by 70 pixels, so that the notes in their row beside the
        // amounts fit the station's window on its screen (at 176 by 96 the row alone took 880).
        QPixmap picture(logo);
        // Only the width decides: 176 by 96 is drawn at 128 by 70, and a picture up to 128 wide
        // keeps its size whatever its height. Scaling does not keep the proportions.
        if (picture.width() > 128)
            picture = picture.scaled(128, 70, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        notes[n]->setIcon(QIcon(picture));
        notes[n]->setIconSize(picture.size());
        notes[n]->setFixedSize(picture.size());
        notes[n]->show();
    }
    if (!utils || !utils->haveDrawer())
        pushButton9->hide();
}

Receipt::~Receipt() = default;

// Text that cannot be read as a number counts as 0.00 here, which suits the running sums while
// somebody is typing. printReceipt therefore checks the fields with readExact before it relies on
// this.
double Receipt::amount(const QLineEdit* field) const
{
    bool ok = false;
    const double value = utils->strNum(field->text(), &ok);
    return ok ? value : 0.0;
}

QString Receipt::money(double value) const
{
    // Rounding a tiny negative such as -0.001 can give minus zero, which would be shown as -0.00.
    // It compares equal to 0, so a plain 0.0 takes its place.
    const double cents = Money::nearestCents(value);
    return utils->numStr(cents == 0 ? 0.0 : cents, 2);
}

void Receipt::setPalettes(QLineEdit* field, bool owed)
{
    field->setPalette(owed ? owedPalette : settledPalette);
}

void Receipt::showStatus(const QString& text)
{
    if (auto* window = qobject_cast<QMainWindow*>(Utility::mainWidget()))
        window->statusBar()->showMessage(text);
}

// Empties the page but leaves pendingReceiptNumber alone, so a held receipt number survives a
// change of account.
void Receipt::clearAll()
{
    checkBox1->setChecked(false);
    clearRows();
    ChangeDueLabel->show();
    ChangeEdit->show();
    CurBalEdit->setText(money(0));
    OutBalEdit->setText(money(0));
    ChangeEdit->setText(money(0));
    PayRefEdit->clear();
    for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, DiscountAmountEdit, EFTAmountEdit,
                             BadDebtAmountEdit})
        field->clear();
    setPalettes(CurBalEdit, false);
    setPalettes(OutBalEdit, false);
}

void Receipt::clearRows()
{
    // The items go before the rows they index; in the other order an item could still ask rowOf
    // for a row that is gone.
    PayListView->clear();
    rowsRead.clear();
}

// Finds an item's data through the index kept in RowRole, because sorting moves the items while
// rowsRead stays in reading order. The reference is valid only until rowsRead is next changed.
const ReceiptStore::OpenRow& Receipt::rowOf(const QTreeWidgetItem* item) const
{
    return rowsRead.at(item->data(0, RowRole).toInt());
}

int Receipt::invoiceNumber(const QTreeWidgetItem* item) const
{
    // An interest row (and a row without a number) is asked about as invoice 0.
    const ReceiptStore::OpenRow& row = rowOf(item);
    return LedgerCode::is(row.code, LedgerCode::Interest) || row.number == 0 ? 0 : row.number;
}

void Receipt::loadInvoices(int account)
{
    const double balance = utils->getBalBF(account, true);
    clearAll();
    CurBalEdit->setText(money(balance));
    if (Money::cents(balance) <= 0) {
        // A credit shows as a negative cash amount, ready to be paid back as a refund.
        CurBalEdit->setText(money(balance));
        CashAmountEdit->setText(money(balance));
        return;
    }

    QList<ReceiptStore::OpenRow> open;
    StoreError error;
    if (!ReceiptStore::openRows(account, &open, &error) && utils->showDBError(error.error, error.statement))
        return;
    // blockSignals returns the earlier state, which is put back further down, so a block set by a
    // caller stays in force.
    const bool blocked = PayListView->blockSignals(true); // one recomputation at the end
    // The rows as read are the page's amounts; the list shows them. The list sorts by its first
    // column: once, when every row is in, not at every row.
    rowsRead = open;
    PayListView->setSortingEnabled(false);
    for (int i = 0; i < rowsRead.size(); ++i) {
        const ReceiptStore::OpenRow& row = rowsRead.at(i);
        auto* item = new OvListItem(PayListView);
        // An interest row shows its code, never its own number.
        item->setText(0,
                      LedgerCode::is(row.code, LedgerCode::Interest) || row.number == 0 ? row.code
                                                                                        : QString::number(row.number));
        item->setText(1, money(row.amount));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, RowRole, i);
    }
    PayListView->setSortingEnabled(true);
    PayListView->selectAll(); // every open item starts selected
    PayListView->blockSignals(blocked);
    showDue(balance); // payInvChanged(account) with the balance just read
}

void Receipt::payInvChanged()
{
    payInvChanged(utils->getAccountNumber());
}

void Receipt::payInvChanged(int account)
{
    showDue(utils->getBalBF(account, true));
}

// Shows the sum of the selected rows, but never more than the balance, since a credit may cover
// part of them. Rows of 100.00 and 50.00 on a balance of 120.00 give 120.00 with both selected,
// 50.00 with the second alone and 0.00 with none. A list without rows shows the whole balance.
void Receipt::showDue(double balance)
{
    // Summed in whole cents, so that the rows add up without rounding drift and compare exactly
    // with the balance.
    qint64 sum = 0;
    const bool empty = PayListView->topLevelItemCount() == 0;
    for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = PayListView->topLevelItem(i);
        if (item->isSelected())
            sum += Money::cents(rowOf(item).amount);
    }
    const double due = sum > Money::cents(balance) || (sum == 0 && empty) ? balance : sum / 100.0;
    CurBalEdit->setText(money(due));
    setPalettes(CurBalEdit, true);
    setPalettes(OutBalEdit, true);
    OutBalEdit->setText(money(due));
}

void Receipt::amountChanged(const QString& text)
{
    if (!text.isNull())
        amountChanged();
}

void Receipt::amountChanged()
{
    double cash = amount(CashAmountEdit);
    // With the box checked no money is handed back, so a negative cash amount, such as the refund
    // loadInvoices proposes for a credit, is removed.
    if (checkBox1->isChecked() && cash < 0) {
        cash = 0;
        CashAmountEdit->clear();
    }
    const double total = cash + amount(CardAmountEdit) + amount(ChequeAmountEdit) + amount(DiscountAmountEdit)
        + amount(EFTAmountEdit) + amount(BadDebtAmountEdit);
    const double balance = amount(CurBalEdit);
    double out = Money::nearestCents(balance - total);
    double change;
    if (checkBox1->isChecked()) {
        change = 0;
        ChangeDueLabel->hide();
        ChangeEdit->hide();
    } else {
        change = -out;
        if (change < 0)
            change = 0;
        // Adding the change back brings an overpaid result to exactly 0; while something is still
        // owed the change is 0 and out stays as it is.
        out += change;
        ChangeDueLabel->show();
        ChangeEdit->show();
    }
    OutBalEdit->setText(money(out));
    ChangeEdit->setText(money(change));
    setPalettes(OutBalEdit, Money::cents(out) > 0);
    setPalettes(CurBalEdit, Money::cents(balance) > 0);
}

// Puts the outstanding amount into one field. On a credit balance the other cash, card, cheque and
// EFT amounts are emptied first, so the refund is counted once: at -50.00 the cash amount proposed
// by loadInvoices goes and this field gets -50.00.
void Receipt::assist(QLineEdit* field)
{
    if (Money::cents(amount(CurBalEdit)) >= 0) {
        field->setText(OutBalEdit->text());
    } else {
        for (QLineEdit* refund : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, EFTAmountEdit})
            if (refund != field)
                refund->clear();
        field->setText(CurBalEdit->text());
    }
    amountChanged();
}

void Receipt::cardAssist()
{
    assist(CardAmountEdit);
}

void Receipt::chequeAssist()
{
    assist(ChequeAmountEdit);
}

void Receipt::eftAssist()
{
    assist(EFTAmountEdit);
}

void Receipt::badDebtAssist()
{
    // Unlike assist, this takes the outstanding amount whatever the sign of the balance and leaves
    // the other fields as they are.
    BadDebtAmountEdit->setText(OutBalEdit->text());
    amountChanged();
}

void Receipt::fastCash(int note)
{
    const double value = Setting::value(BankNotes::valueKey(note), BankNotes::defaultValue(note)).toDouble();
    // Adds to the cash already entered, so notes of 100 and 50 pressed in turn give 150.00.
    // Unreadable text in the field counts as 0.
    CashAmountEdit->setText(money(amount(CashAmountEdit) + value));
}

void Receipt::fastCash1() { fastCash(1); }
void Receipt::fastCash2() { fastCash(2); }
void Receipt::fastCash3() { fastCash(3); }
void Receipt::fastCash4() { fastCash(4); }
void Receipt::fastCash5() { fastCash(5); }
void Receipt::fastCash6() { fastCash(6); }

void Receipt::activate(bool copyBalance)
{
    // The refresh comes first, so that the balance is copied after it. Selecting the text lets the
    // next key typed replace the proposal.
    refresh();
    if (copyBalance)
        CashAmountEdit->setText(CurBalEdit->text());
    CashAmountEdit->setFocus();
    CashAmountEdit->selectAll();
}

void Receipt::refresh()
{
    if (receptionWindow)
        receptionWindow->updateReceipt();
}

void Receipt::cashDraw()
{
    utils->openDrawer();
}

// ---- processing a payment ----

QList<ReceiptStore::OpenRow> Receipt::openRows() const
{
    QList<ReceiptStore::OpenRow> rows;
    for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = PayListView->topLevelItem(i);
        // A copy, so marking the selection on it leaves rowsRead as it was read. The result
        // follows the order of the list.
        ReceiptStore::OpenRow row = rowOf(item);
        row.selected = item->isSelected();
        rows << row;
    }
    return rows;
}

void Receipt::printReceipt()
{
    const int account = utils->getAccountNumber();
    if (account <= 0) {
        DialogSeam::critical(this, tr("Clinova - Receipt"),
                             tr("You have not selected a client for this Receipt.\nPlease select the desired Client and "
                                "try again\n\n"));
        return;
    }
    // An amount that cannot be read as typed ("60,5" where the comma groups thousands) stores
    // nothing: it would count as 0.00.
    for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, DiscountAmountEdit, EFTAmountEdit,
                             BadDebtAmountEdit}) {
        double typed = 0;
        if (NumberEntry::readExact(field->text(), &typed))
            continue;
        const NumberEntry::Separators seps = NumberEntry::separators();
        DialogSeam::warning(this, tr("Clinova - Receipt"),
                            tr("The amount \"%1\" cannot be read as a number.\nType it with \"%2\" for the decimals, as "
                               "in %3; nothing was stored.")
                                .arg(field->text().trimmed(), QString(seps.decimal), utils->numStr(1234.5, 2)));
        field->setFocus();
        field->selectAll();
        return;
    }
    double cash = amount(CashAmountEdit);
    const double total = Money::nearestCents(cash + amount(CardAmountEdit) + amount(ChequeAmountEdit)
                                             + amount(DiscountAmountEdit) + amount(EFTAmountEdit)
                                             + amount(BadDebtAmountEdit));
    // Taken from the page, where amountChanged put it. With 120.00 in cash on a balance of 100.00,
    // total is 120.00, change 20.00 and net 100.00, and the cash stored is 100.00.
    const double change = amount(ChangeEdit);
    const double net = total - change;
    // The change handed back comes off the cash: the amounts then add up to what stays.
    if (Money::cents(change) != 0)
        cash = Money::nearestCents(cash - change);
    // Compared in cents, so that a tiny remainder still counts as zero. A refund has a negative
    // net and passes without the question.
    if (Money::cents(net) == 0) {
        const int answer = DialogSeam::message(QMessageBox::Warning, this, tr("Clinova - Receipt"),
                                               tr("The amount tendered for this receipt is 0.00\nDo you still want to "
                                                  "process it ?\n\n"),
                                               {tr("Yes"), tr("No")}, 0, 1);
        if (answer != 0)
            return;
    }

    // The payment as a whole (row, posting, links of the rows it covers) in one transaction;
    // the document is shown once it is stored.
    const QList<ReceiptStore::OpenRow> rows = openRows();
    // The selected total less what stays outstanding is the part that can settle rows. With 150.00
    // selected, 30.00 left outstanding and 120.00 paid, that is 120.00. If a credit had lowered
    // the sum due to 120.00 and it is paid in full, 150.00 less 0.00 is capped by net at 120.00.
    double selected = 0;
    // Stays true for an empty list, so a payment without rows clears the whole page afterwards.
    bool everySelected = true;
    for (const ReceiptStore::OpenRow& row : rows) {
        if (row.selected)
            selected += row.amount;
        else
            everySelected = false;
    }
    ReceiptStore::Request request;
    request.account = account;
    request.today = DateRange::text(Clock::today());
    request.cash = cash;
    request.cheque = amount(ChequeAmountEdit);
    request.card = amount(CardAmountEdit);
    request.eft = amount(EFTAmountEdit);
    request.discount = amount(DiscountAmountEdit);
    request.badDebt = amount(BadDebtAmountEdit);
    request.payRef = PayRefEdit->text();
    request.cashier = utils->getLogin();
    request.tendered = total;
    request.change = change;
    request.balance = amount(OutBalEdit);
    // The number left by a receipt that was closed unprinted, or -1 when there is none.
    request.heldNumber = pendingReceiptNumber;
    request.satellite = utils->dbSatellite;
    // The part of this payment that reaches the selected rows; never more than the payment
    // itself (a credit already on the account settles no invoice here).
    request.links = ReceiptStore::covered(rows, qMin(selected - amount(OutBalEdit), net));
    const ReceiptStore::Result stored = ReceiptStore::store(request);
    // The method returns here before pendingReceiptNumber is touched, so a held number is still
    // there for the next try.
    if (!stored.committed()) {
        utils->showTxError(stored.tx);
        if (stored.linksChanged)
            refresh(); // paid at another station: the account as it stands now
        return;
    }
    const int number = stored.number;
    pendingReceiptNumber = -1;
    if (!DocumentFlow(utils).receipt(number, true, total, change).kept) {
        // Closed before it was printed: the payment was taken back, and the receptionist is told
        // so; the next payment takes its number.
        pendingReceiptNumber = number;
        DialogSeam::information(this, tr("Clinova - Receipt"),
                                tr("The receipt was closed without printing, so the payment was not taken: nothing was "
                                   "stored.\nProcess the payment again to take it."));
    } else {
        // With rows left unselected only the list and the amounts are emptied; checkBox1 and the
        // payment reference stay as they are.
        if (everySelected) {
            clearAll();
        } else {
            clearRows();
            for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, DiscountAmountEdit, EFTAmountEdit,
                                     BadDebtAmountEdit})
                field->clear();
            Beeper::beep();
        }
        // Runs for any kept receipt whatever the way of payment, so a card payment calls for the
        // drawer too.
        cashDraw();
    }

    if (!receptionWindow)
        return;
    const int shown = receptionWindow->currentAccountNumber();
    if (shown != -1 && shown != 1)
        receptionWindow->reloadAll();
    receptionWindow->updateReceipt();
    // The balance is read again, because the payment may just have changed it. An account with
    // nothing left to pay, or in credit, is cleared from the window.
    if (Money::cents(utils->getBalBF(utils->getAccountNumber(), true)) <= 0)
        receptionWindow->clearAll();
}

// ---- the payment service ----

bool Receipt::referenceTaken(const QString& payRef, bool* ok)
{
    StoreError error;
    const bool taken = ReceiptStore::referenceTaken(payRef, ok, &error);
    // When *ok is false the lookup itself failed and the result says nothing about the reference.
    // The caller has to check it before treating a reference as new.
    if (!*ok)
        utils->showDBError(error.error, error.statement);
    return taken;
}

// Asks the service about the selected rows in turn. A row without a payment, or with one already
// receipted, leads on to the next; any other answer ends the check. A new completed payment is
// booked as EFT through printReceipt.
void Receipt::snapScanPayment()
{
    // The flag stays set while the requests run, so a second start during the wait is turned away
    // here.
    if (checkingService)
        return; // a check is under way
    if (Money::cents(amount(OutBalEdit)) <= 0) {
        DialogSeam::information(this, tr("Notice"), tr("No outstanding payments"));
        return;
    }
    const QString host = Setting::value(QStringLiteral("/Global/SnapScan/Host"), QString()).toString();
    const QString merchant = Setting::value(QStringLiteral("/Global/SnapScan/MerchantId"), QString()).toString();

    // The requests run off the window's thread under one limit for the whole check, while a
    // progress dialog shows the wait and offers Cancel.
    checkingService = true;
    // Made once before the loop, so all requests share one limit: time spent on the first invoice
    // is gone for the others.
    const QDeadlineTimer deadline(SnapScanService::timeLimitMs());
    // Atomic, because the window's thread sets it while the request runs on another. It is
    // declared before progress and so outlives the dialog whose signals write to it.
    std::atomic<bool> cancelled{false};
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("snapScanProgress"));
    progress.setWindowTitle(tr("SnapScan"));
    progress.setCancelButtonText(tr("Cancel"));
    progress.setRange(0, 0);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setWindowModality(Qt::WindowModal);
    // Its Cancel button, closing it and Escape all end the check.
    connect(&progress, &QProgressDialog::canceled, this, [&cancelled] { cancelled = true; });
    connect(&progress, &QDialog::rejected, this, [&cancelled] { cancelled = true; });
    // Has to run on every way out once checkingService is set; a return without it would turn away
    // all later checks. It comes before the message boxes, so the progress dialog does not stay up
    // beside them.
    auto finish = [&] {
        progress.hide();
        checkingService = false;
    };

    for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = PayListView->topLevelItem(i);
        if (!item->isSelected())
            continue;
        const int invoice = invoiceNumber(item);
        const QString url = SnapScanService::requestUrl(host, merchant, invoice);
        if (url.isEmpty()) {
            // No service is configured: there is nobody to ask.
            finish();
            DialogSeam::warning(this, tr("Error"), tr("SnapScan Communication Error, payment not verified (%1)").arg(0));
            return;
        }
        showStatus(tr("Processing SnapScan payment for Invoice #%1 %2").arg(invoice).arg(url));
        progress.setLabelText(tr("Processing SnapScan payment for Invoice #%1").arg(invoice));
        progress.show();
        SnapScanService::Reply reply;
        const bool made = SnapScanService::askAside(url, &reply, deadline, &cancelled);
        // Tested before made, so that a cancelled request ends quietly instead of being reported
        // as an error.
        if (cancelled) {
            finish();
            showStatus(tr("SnapScan check cancelled"));
            return; // nothing on the page changes
        }
        if (!made) {
            finish();
            DialogSeam::warning(this, tr("Error"), tr("Could not initialise curl"));
            return;
        }
        const SnapScanService::Verdict verdict = SnapScanService::judge(reply);
        switch (verdict.outcome) {
        case SnapScanService::MerchantRefused:
            finish();
            DialogSeam::warning(this, tr("Error"),
                                tr("SnapScan your Merchant information is incorrect\nPlease check preferences"));
            return;
        case SnapScanService::NoPayment:
            // The continue belongs to the for loop: the next selected row is asked while the
            // progress dialog stays up.
            continue;
        case SnapScanService::CommunicationError:
            finish();
            DialogSeam::warning(this, tr("Error"),
                                tr("SnapScan Communication Error, payment not verified (%1)").arg(verdict.status));
            return;
        case SnapScanService::Pending:
            finish();
            DialogSeam::warning(this, tr("Error"), tr("SnapScan payment pending please try again shortly"));
            return;
        case SnapScanService::Failed:
            finish();
            DialogSeam::warning(this, tr("Error"), tr("SnapScan payment failed, please try again shortly"));
            return;
        case SnapScanService::Completed: {
            finish();
            // This text goes into the receipt as its payment reference and is also what
            // referenceTaken looks for. Changing its wording would let a payment that was
            // receipted under the old one pass as new.
            const QString reference = QStringLiteral("SnapScan Auth: %1").arg(verdict.authCode);
            bool ok = false;
            if (referenceTaken(reference, &ok)) {
                // finish cleared the flag, so it is set again before the loop goes on; the dialog
                // comes back at the next request.
                checkingService = true;
                continue; // this payment was receipted already: never twice
            }
            // Without an answer from the database the payment might have been receipted before, so
            // nothing is booked. referenceTaken has already reported the error.
            if (!ok)
                return;
            EFTAmountEdit->setText(money(verdict.amount));
            PayRefEdit->setText(reference);
            // printReceipt takes the change and the outstanding amount from the page, so they are
            // recomputed once the EFT amount is in.
            amountChanged();
            printReceipt();
            return;
        }
        }
    }
    // Reached when no selected row had a new payment, or when no row was selected at all.
    finish();
    DialogSeam::warning(this, tr("Error"), tr("SnapScan no selected Invoice is yet paid"));
}
