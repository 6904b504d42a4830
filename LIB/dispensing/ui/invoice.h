// The account history page: the posted documents of the current client account (invoices,
// receipts, quotes, returns) for the period chosen in HistoryComboBox, each kind in a list of
// its own. From it the operator views a past document through the document engine (several
// invoices at once as one document while multi-selection is on), pulls a quote into the
// dispense page and voids an invoice, a receipt or a return.
//
// The station window hears of the page through two signals: pullQuoteNo(n) when quote n is to
// be pulled into the dispense page, and voidedDocument() after a void was attempted (the
// payment page refreshes). It calls fillInDetails(account) when it loads the client and
// clearAll() when it clears it.
//
// Rows: the document number, its date ("yyyy-MM-dd") and its amount (receipts with the sign
// turned); an invoice paid by a receipt shows the receipt's number. A voided document's row is
// grey and cannot be selected (it can still be the current row).
#ifndef INVOICE_H
#define INVOICE_H

#include "invoicegui.h"

class Utility;

class Invoice : public InvoiceGui {
    Q_OBJECT

public:
    explicit Invoice(QWidget* parent = nullptr, const char* name = nullptr);
    ~Invoice() override;

    void clearAll();
    void fillInDetails(int account);
    void doHistoryPeriod(int account);

public slots:
    void setMultiSelect(bool on);
    void pullQuote() override;
    void historyPeriod(int index) override;
    void showPastInvoice() override;
    void showPastInvoices();
    void showPastReceipt() override;
    void showPastQuote() override;
    void showPastReturn() override;
    void voidReturn() override;
    void voidReceipt() override;
    void voidInvoice() override;

signals:
    void pullQuoteNo(int quote);
    void voidedDocument();

private:
    // The current row's number; false when there is none, or when it is voided and the user
    // does not wish to view it (the question under caption with text).
    bool viewable(QTreeWidget* list, const QString& caption, const QString& text, int* number);
    // The void of the current row of list: the operator's right first, then operation.
    void voidCurrent(QTreeWidget* list, const QString& caption, void (Utility::*operation)(int));
};

#endif
