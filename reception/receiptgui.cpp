/*
 * Builds the form from its generated description, copies the widget pointers into public members
 * and routes each user signal through a virtual slot, so a derived page works by overriding slots
 * and using those pointers. The constructor's order matters: the widgets must exist before they
 * are copied, and the texts are set before the signals are connected, so filling the form calls no
 * slot. Later, a change in an amount field, the invoice selection or a button goes straight to the
 * override.
 */
#include "receiptgui.h"
#include "ui_receiptgui.h"

ReceiptGui::ReceiptGui(QWidget* parent, const char* name)
    : QWidget(parent)
    , ui(new Ui::ReceiptGui)
{
    ui->setupUi(this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    // These are plain copies of pointers to widgets that setupUi() created as descendants of this
    // one. Qt's parent tree owns them, so they must not be deleted through these members.
    Frame4 = ui->Frame4;
    TextLabel18 = ui->TextLabel18;
    CurBalEdit = ui->CurBalEdit;
    TextLabel19 = ui->TextLabel19;
    OutBalEdit = ui->OutBalEdit;
    ChangeDueLabel = ui->ChangeDueLabel;
    ChangeEdit = ui->ChangeEdit;
    checkBox1 = ui->checkBox1;
    PayRefLabel = ui->PayRefLabel;
    PayRefEdit = ui->PayRefEdit;
    CashLabel = ui->CashLabel;
    CashAmountEdit = ui->CashAmountEdit;
    CardButton = ui->CardButton;
    CardAmountEdit = ui->CardAmountEdit;
    ChequeButton = ui->ChequeButton;
    ChequeAmountEdit = ui->ChequeAmountEdit;
    DiscountLabel = ui->DiscountLabel;
    DiscountAmountEdit = ui->DiscountAmountEdit;
    EFTButton = ui->EFTButton;
    EFTAmountEdit = ui->EFTAmountEdit;
    BadDebtButton = ui->BadDebtButton;
    BadDebtAmountEdit = ui->BadDebtAmountEdit;
    PayListView = ui->PayListView;
    bankNoteButton1 = ui->bankNoteButton1;
    bankNoteButton2 = ui->bankNoteButton2;
    bankNoteButton3 = ui->bankNoteButton3;
    bankNoteButton4 = ui->bankNoteButton4;
    bankNoteButton5 = ui->bankNoteButton5;
    bankNoteButton6 = ui->bankNoteButton6;
    RefreshButton = ui->RefreshButton;
    pushButton9 = ui->pushButton9;
    pushButton15 = ui->pushButton15;
    ProcessButton = ui->ProcessButton;

    // Called from a constructor, this runs the version of this class even when a derived page
    // overrides it.
    languageChange();
    // The size is a lower bound in each direction: a minimum hint of 700 x 200 gives 700 x 227, so
    // no widget is squeezed.
    resize(QSize(639, 227).expandedTo(minimumSizeHint()));

    // The form's connections (through the virtual slots, so the page's overrides run).
    connect(pushButton9, &QPushButton::clicked, this, [this] { cashDraw(); });
    connect(CardButton, &QPushButton::clicked, this, [this] { cardAssist(); });
    connect(ChequeButton, &QPushButton::clicked, this, [this] { chequeAssist(); });
    connect(EFTButton, &QPushButton::clicked, this, [this] { eftAssist(); });
    connect(BadDebtButton, &QPushButton::clicked, this, [this] { badDebtAssist(); });
    // Calling a virtual method through a member pointer still reaches the override. The two arrays
    // are matched by index, so their order must agree: index 0 ties bankNoteButton1 to
    // fastCash1().
    void (ReceiptGui::*const notes[])() = {&ReceiptGui::fastCash1, &ReceiptGui::fastCash2, &ReceiptGui::fastCash3,
                                          &ReceiptGui::fastCash4, &ReceiptGui::fastCash5, &ReceiptGui::fastCash6};
    QPushButton* const noteButtons[] = {bankNoteButton1, bankNoteButton2, bankNoteButton3,
                                        bankNoteButton4, bankNoteButton5, bankNoteButton6};
    for (int n = 0; n < 6; ++n) {
        // Captured by value below, because the array is gone by the time a button is clicked.
        const auto slot = notes[n];
        connect(noteButtons[n], &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    }
    connect(RefreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(ProcessButton, &QPushButton::clicked, this, [this] { printReceipt(); });
    connect(pushButton15, &QPushButton::clicked, this, [this] { snapScanPayment(); });
    // textChanged is also emitted when code sets the text, so an amount written by an override
    // comes back through amountChanged(). The balance, outstanding and change fields are left
    // unconnected.
    for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, DiscountAmountEdit, EFTAmountEdit,
                             BadDebtAmountEdit})
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { amountChanged(text); });
    connect(PayListView, &QTreeWidget::itemSelectionChanged, this, [this] { payInvChanged(); });
    // clicked comes from the user only; a setChecked() in code does not recalculate.
    connect(checkBox1, &QCheckBox::clicked, this, [this] { amountChanged(); });
}

ReceiptGui::~ReceiptGui()
{
    // Frees only the structure of pointers; the widgets go afterwards with the QWidget base.
    delete ui;
}

void ReceiptGui::languageChange()
{
    ui->retranslateUi(this);
    // On a call after construction, each amount field that held text also reports its clearing
    // through amountChanged().
    for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, DiscountAmountEdit, EFTAmountEdit,
                             BadDebtAmountEdit, CurBalEdit, ChangeEdit, OutBalEdit})
        field->setText(QString());
    for (QPushButton* note : {bankNoteButton1, bankNoteButton2, bankNoteButton3, bankNoteButton4, bankNoteButton5,
                              bankNoteButton6})
        note->setText(QString());
}

// Empty rather than pure virtual, so a derived page need override only the slots it uses.
void ReceiptGui::snapScanPayment() {}
void ReceiptGui::fastCash1() {}
void ReceiptGui::fastCash2() {}
void ReceiptGui::fastCash3() {}
void ReceiptGui::fastCash4() {}
void ReceiptGui::fastCash5() {}
void ReceiptGui::fastCash6() {}
void ReceiptGui::cashDraw() {}
void ReceiptGui::payInvChanged() {}
void ReceiptGui::cardAssist() {}
void ReceiptGui::chequeAssist() {}
void ReceiptGui::eftAssist() {}
void ReceiptGui::badDebtAssist() {}
void ReceiptGui::refresh() {}
void ReceiptGui::printReceipt() {}
void ReceiptGui::amountChanged(const QString&) {}
void ReceiptGui::amountChanged() {}
