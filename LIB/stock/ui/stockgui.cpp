/*
 * Builds the receipt form and routes its signals to virtual slots, which Stock overrides. The
 * constructor loads the resources, creates the widgets, copies their pointers out of ui, sets
 * their look and makes the connections last, so building the form triggers none of the slots. From
 * then on, a change in the cost or mark-up text leads to adjustPrice(), whether it was typed or
 * set by code.
 */
#include "stockgui.h"
#include "ui_stockgui.h"

#include <QIcon>

// Q_INIT_RESOURCE may not be used inside a namespace, hence a plain function. It registers
// resources that are linked in from a static library, and has to run before the icons below are
// loaded.
static void initStockResources()
{
    Q_INIT_RESOURCE(stock);
}

StockGui::StockGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::StockGui)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("StockGui"));
    setModal(modal);
    initStockResources();
    ui->setupUi(this);
    // These pointers are valid only after setupUi(). The widgets belong to the dialog as its
    // children, so the copies are not to be deleted.
    pushButton1 = ui->pushButton1;
    pushButton2 = ui->pushButton2;
    addPushButton = ui->addPushButton;
    remPushButton = ui->remPushButton;
    listView1 = ui->listView1;
    frame3 = ui->frame3;
    textLabel1 = ui->textLabel1;
    textLabel1_5 = ui->textLabel1_5;
    lineEdit7 = ui->lineEdit7;
    textLabel2_3 = ui->textLabel2_3;
    lineEdit8 = ui->lineEdit8;
    textLabel1_6 = ui->textLabel1_6;
    lineEdit9 = ui->lineEdit9;
    batchLabel = ui->batchLabel;
    batchEdit = ui->batchEdit;
    expiryLabel = ui->expiryLabel;
    expiryEdit = ui->expiryEdit;
    textLabel1_2 = ui->textLabel1_2;
    CategoryComboBox = ui->CategoryComboBox;
    textLabel3 = ui->textLabel3;
    ItemComboBox = ui->ItemComboBox;
    scheduleLabel = ui->scheduleLabel;
    textLabel1_4 = ui->textLabel1_4;
    codeLabel = ui->codeLabel;
    checkBox2 = ui->checkBox2;
    textLabel2 = ui->textLabel2;
    QuantityEdit = ui->QuantityEdit;
    unitsLabel = ui->unitsLabel;
    priceAdjustCheckBox = ui->priceAdjustCheckBox;
    textLabel1_3 = ui->textLabel1_3;
    costEdit = ui->costEdit;
    textLabel2_2 = ui->textLabel2_2;
    markUpEdit = ui->markUpEdit;
    textLabel3_2 = ui->textLabel3_2;
    priceEdit = ui->priceEdit;

    addPushButton->setIcon(QIcon(QStringLiteral(":/stock/add.png")));
    remPushButton->setIcon(QIcon(QStringLiteral(":/stock/remove.png")));
    // Return belongs to the item and quantity fields: no button is pressed by it.
    for (QPushButton* b : {pushButton1, pushButton2, addPushButton, remPushButton}) {
        // Push buttons in a QDialog are auto-default from the start, so Return in the quantity
        // field could press one as well as calling addItem(); both flags are therefore cleared.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The item field finds items itself; no completion from earlier matches.
    ItemComboBox->setCompleter(nullptr);

    // The schedule in bold red; cost, mark-up and price white bold on blue.
    QPalette red = scheduleLabel->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 4));
    scheduleLabel->setPalette(red);
    QFont boldFont = scheduleLabel->font();
    boldFont.setBold(true);
    scheduleLabel->setFont(boldFont);
    for (QLineEdit* edit : {costEdit, markUpEdit, priceEdit}) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, QColor(0, 24, 202));
        p.setColor(QPalette::Text, Qt::white);
        edit->setPalette(p);
        QFont f = edit->font();
        f.setBold(true);
        edit->setFont(f);
    }
    listView1->sortByColumn(0, Qt::AscendingOrder);

    languageChange();
    resize(QSize(1006, 353).expandedTo(minimumSizeHint()));

    connect(pushButton1, &QAbstractButton::clicked, this, [this] { ok(); });
    connect(pushButton2, &QAbstractButton::clicked, this, [this] { cancel(); });
    connect(addPushButton, &QAbstractButton::clicked, this, [this] { addItem(); });
    connect(remPushButton, &QAbstractButton::clicked, this, [this] { removeItem(); });
    // textActivated comes from a choice by the user, so filling the combo box from code does not
    // start a look-up.
    connect(ItemComboBox, &QComboBox::textActivated, this, [this](const QString& text) { itemSelected(text); });
    connect(QuantityEdit, &QLineEdit::returnPressed, this, [this] { addItem(); });
    // textChanged also fires on setText() and clear(), so code that sets cost or mark-up must
    // write the price afterwards if it wants to keep its own value.
    connect(costEdit, &QLineEdit::textChanged, this, [this] { adjustPrice(); });
    connect(markUpEdit, &QLineEdit::textChanged, this, [this] { adjustPrice(); });
}

StockGui::~StockGui()
{
    // Frees only the structure holding the pointers; the widgets go with the dialog, their parent.
    delete ui;
}

void StockGui::languageChange()
{
    ui->retranslateUi(this);
}

void StockGui::addItem()
{
}

void StockGui::removeItem()
{
}

void StockGui::adjustPrice()
{
}

void StockGui::ok()
{
}

void StockGui::cancel()
{
}

void StockGui::itemSelected(const QString&)
{
}
