// The account history page's form: the invoice, receipt, quote and return lists of the current
// account, the multi-selection box under the invoice list, and a column of buttons (view each
// kind, pull a quote, void a return, a receipt or an invoice) over the period combo box. Its
// virtual slots do nothing here; the page (Invoice) gives them their work.
#ifndef INVOICEGUI_H
#define INVOICEGUI_H

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
namespace Ui {
class InvoiceGui;
}

class InvoiceGui : public QWidget {
    Q_OBJECT

public:
    InvoiceGui(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags fl = Qt::WindowFlags());
    ~InvoiceGui() override;

public slots:
    virtual void languageChange();
    virtual void showPastInvoice();
    virtual void showPastReceipt();
    virtual void showPastQuote();
    virtual void showPastReturn();
    virtual void historyPeriod(int index);
    virtual void pullQuote();
    virtual void voidReturn();
    virtual void voidReceipt();
    virtual void voidInvoice();

public:
    Ui::InvoiceGui* ui;
    // The form's widgets and layouts by their object names.
    QTreeWidget* InvoiceListView;
    QCheckBox* checkBox1;
    QTreeWidget* ReceiptListView;
    QTreeWidget* QuoteListView;
    QTreeWidget* ReturnListView;
    QPushButton* ViewInvoiceButton;
    QPushButton* ViewReceiptButton;
    QPushButton* ViewQuoteButton;
    QPushButton* PullQuoteButton;
    QPushButton* ViewReturnButton;
    QPushButton* VoidRetButton;
    QPushButton* VoidButton;
    QPushButton* VoidIButton;
    QLabel* textLabel1_3_3;
    QComboBox* HistoryComboBox;
    QGridLayout* InvoiceGuiLayout;
    QVBoxLayout* layout2_2;
    QVBoxLayout* layout2;
};

#endif
