/*
 * Builds the account history form from its generated layout and wires it up. The constructor
 * publishes the widgets as members, colours and sorts the four lists, fills the period box through
 * languageChange() and then connects buttons, double clicks and the period box to the virtual
 * slots. A click or a chosen period thus ends in whatever a derived class put in that slot; the
 * bodies here are empty.
 */
#include "invoicegui.h"

#include "ui_invoicegui.h"

#include <QComboBox>
#include <QTreeWidget>

namespace {
// Starts from the list's own palette and replaces only its background role, so text and selection
// colours stay as they were.
void listColour(QTreeWidget* list, const QColor& colour)
{
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, colour);
    list->setPalette(palette);
}
} // namespace

InvoiceGui::InvoiceGui(QWidget* parent, const char* name, Qt::WindowFlags fl)
    : QWidget(parent, fl)
    , ui(new Ui::InvoiceGui)
{
    // A null name falls back to the class name; QString::fromLatin1 is reached only with a real
    // pointer.
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("InvoiceGui"));
    ui->setupUi(this);
    // The members are plain copies of the pointers in ui, so they can be set only after setupUi()
    // has created the widgets.
    InvoiceListView = ui->InvoiceListView;
    checkBox1 = ui->checkBox1;
    ReceiptListView = ui->ReceiptListView;
    QuoteListView = ui->QuoteListView;
    ReturnListView = ui->ReturnListView;
    ViewInvoiceButton = ui->ViewInvoiceButton;
    ViewReceiptButton = ui->ViewReceiptButton;
    ViewQuoteButton = ui->ViewQuoteButton;
    PullQuoteButton = ui->PullQuoteButton;
    ViewReturnButton = ui->ViewReturnButton;
    VoidRetButton = ui->VoidRetButton;
    VoidButton = ui->VoidButton;
    VoidIButton = ui->VoidIButton;
    textLabel1_3_3 = ui->textLabel1_3_3;
    HistoryComboBox = ui->HistoryComboBox;
    InvoiceGuiLayout = ui->InvoiceGuiLayout;
    layout2_2 = ui->layout2_2;
    layout2 = ui->layout2;

    listColour(InvoiceListView, QColor(255, 205, 205));
    listColour(ReceiptListView, QColor(211, 255, 219));
    listColour(QuoteListView, QColor(174, 231, 255));
    listColour(ReturnListView, QColor(242, 228, 255));
    // Sorted by the first column, smallest first (the rows compare it as a number).
    for (QTreeWidget* list : {InvoiceListView, ReceiptListView, QuoteListView, ReturnListView})
        list->sortByColumn(0, Qt::AscendingOrder);

    // A virtual call inside a constructor runs this class's version, even when the object being
    // built is of a derived class.
    languageChange();
    resize(QSize(874, 255).expandedTo(minimumSizeHint()));

    // The lambdas call the slots virtually at the time of the click, so an override runs although
    // the connection is made here. They also drop the signal's arguments.
    connect(ViewInvoiceButton, &QPushButton::clicked, this, [this] { showPastInvoice(); });
    connect(ViewReceiptButton, &QPushButton::clicked, this, [this] { showPastReceipt(); });
    connect(ViewQuoteButton, &QPushButton::clicked, this, [this] { showPastQuote(); });
    connect(ViewReturnButton, &QPushButton::clicked, this, [this] { showPastReturn(); });
    // QComboBox::activated comes only from the user's choice, so refilling the box in
    // languageChange() does not start historyPeriod().
    connect(HistoryComboBox, &QComboBox::activated, this, [this](int index) { historyPeriod(index); });
    connect(PullQuoteButton, &QPushButton::clicked, this, [this] { pullQuote(); });
    connect(VoidRetButton, &QPushButton::clicked, this, [this] { voidReturn(); });
    connect(VoidButton, &QPushButton::clicked, this, [this] { voidReceipt(); });
    connect(VoidIButton, &QPushButton::clicked, this, [this] { voidInvoice(); });
    connect(InvoiceListView, &QTreeWidget::itemDoubleClicked, this, [this] { showPastInvoice(); });
    connect(ReceiptListView, &QTreeWidget::itemDoubleClicked, this, [this] { showPastReceipt(); });
    connect(QuoteListView, &QTreeWidget::itemDoubleClicked, this, [this] { showPastQuote(); });
    connect(ReturnListView, &QTreeWidget::itemDoubleClicked, this, [this] { showPastReturn(); });
}

InvoiceGui::~InvoiceGui()
{
    // Frees only the structure of pointers; the widgets are children of this form and go with it.
    delete ui;
}

void InvoiceGui::languageChange()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Form1"));
    // The period entries again, in their order; the period chosen stays chosen.
    const int period = qMax(0, HistoryComboBox->currentIndex());
    // Clearing sets the index to -1, so it is read beforehand. With "This Month" chosen, 2 is kept
    // and set again; an empty box gives -1, which becomes 0, "Today".
    HistoryComboBox->clear();
    HistoryComboBox->addItems({tr("Today"), tr("This Week"), tr("This Month"), tr("This Year"), tr("Forever")});
    HistoryComboBox->setCurrentIndex(period);
}

void InvoiceGui::showPastInvoice() {}
void InvoiceGui::showPastReceipt() {}
void InvoiceGui::showPastQuote() {}
void InvoiceGui::showPastReturn() {}
void InvoiceGui::historyPeriod(int) {}
void InvoiceGui::pullQuote() {}
void InvoiceGui::voidReturn() {}
void InvoiceGui::voidReceipt() {}
void InvoiceGui::voidInvoice() {}
