// The payment page (tab "F9 &Receipt"): the current client's open invoices, the tender split
// over six payment kinds (cash, card, cheque, discount, EFT, bad debt) with the outstanding
// amount and the change kept up to date while the receptionist types, and "F8 Process", which
// stores the payment as a Receipt row, has the document engine print and post it, links the
// invoices the payment covers, opens the cash drawer and reloads the reception window.
//
// Storing a payment:
//   - the change handed back always comes off the cash, so the six amounts add up to what
//     stays with the practice (a card overpaid by 20.00 with 20.00 given back in cash records
//     cash -20.00) and the ledger row "R" credits exactly that;
//   - the row, its posting "R" and the links of the invoices it covers are one transaction of
//     ReceiptStore before the preview (each link only by its own code "I" or "IA" and number,
//     and never more than the payment); when a row to link was paid at another station since
//     the page read it, nothing is stored and the page shows the account anew;
//   - a preview closed before any attempt to print takes the payment back as a whole, and the
//     page says that the payment was not taken; a number held from it is used again unless
//     another receipt took it meanwhile. After an attempt to print (one that failed included)
//     the payment stays, and DocumentFlow says how to print the receipt again.
// The amounts, codes and numbers of the open rows are those the page read (rowsRead, filled from
// ReceiptStore::openRows): each list item names its row, and the list's texts are only shown.
// An interest row shows "IA" in the "Inv#" column; its own (negative) number is the row's.
//
// The QR-code payments of the selected invoices are verified with the payment service
// (snapScanPayment(), SnapScanService).
#ifndef RECEIPT_H
#define RECEIPT_H

#include <QPalette>

#include "receiptgui.h"
#include "receiptstore.h"

class QTreeWidgetItem;

class Receipt : public ReceiptGui
{
    Q_OBJECT

public:
    explicit Receipt(QWidget* parent = nullptr, const char* name = nullptr);
    ~Receipt() override;

    void clearAll();
    void activate(bool copyBalance);
    void loadInvoices(int account);

    // The index in rowsRead of the row a list item shows.
    static constexpr int RowRole = Qt::UserRole + 1;
    // The invoice number the payment service is asked about for an item (0 for "IA").
    int invoiceNumber(const QTreeWidgetItem* item) const;
    // True when a receipt that is not voided holds the reference (a payment already taken).
    static bool referenceTaken(const QString& payRef, bool* ok);

    int pendingReceiptNumber = -1;
    QPalette owedPalette;    // white text on red
    QPalette settledPalette; // white text on blue

public slots:
    void amountChanged(const QString& text) override;
    void amountChanged() override;
    void printReceipt() override;
    void refresh() override;
    void cashDraw() override;
    void fastCash1() override;
    void fastCash2() override;
    void fastCash3() override;
    void fastCash4() override;
    void fastCash5() override;
    void fastCash6() override;
    void payInvChanged() override;
    void payInvChanged(int account);
    void cardAssist() override;
    void chequeAssist() override;
    void eftAssist() override;
    void badDebtAssist() override;
    void snapScanPayment() override;

private:
    bool checkingService = false; // a payment-service check is waiting for its reply
    QList<ReceiptStore::OpenRow> rowsRead; // the open rows as read, in the order read
    void clearRows();                      // the list and its rows emptied
    const ReceiptStore::OpenRow& rowOf(const QTreeWidgetItem* item) const;
    double amount(const QLineEdit* field) const;
    QString money(double value) const;
    void setPalettes(QLineEdit* field, bool owed);
    // Balance and Outstanding from the selection, capped by the balance.
    void showDue(double balance);
    void fastCash(int note);
    // The assist of a kind: its field takes the outstanding amount, or the credit to pay back
    // (the others of the refund kinds emptied).
    void assist(QLineEdit* field);
    // The rows of PayListView in list order, with their selection.
    QList<ReceiptStore::OpenRow> openRows() const;
    void showStatus(const QString& text);
};

#endif
