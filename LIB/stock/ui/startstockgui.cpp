/*
 * Builds the opening form and links its two buttons to ok() and cancel(). The constructor copies
 * the widget pointers out of ui after setupUi() has created them, so StartStock can use them as
 * soon as the base constructor has run.
 */
#include "startstockgui.h"
#include "ui_startstockgui.h"

StartStockGui::StartStockGui(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
    , ui(new Ui::StartStockGui)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("StartStockGui"));
    setModal(modal);
    ui->setupUi(this);
    textLabel4 = ui->textLabel4;
    textEdit1 = ui->textEdit1;
    textLabel1 = ui->textLabel1;
    SupplierComboBox = ui->SupplierComboBox;
    textLabel1_5 = ui->textLabel1_5;
    lineEdit7 = ui->lineEdit7;
    textLabel2_3 = ui->textLabel2_3;
    lineEdit8 = ui->lineEdit8;
    pushButton1 = ui->pushButton1;
    pushButton2 = ui->pushButton2;
    languageChange();
    resize(QSize(403, 228).expandedTo(minimumSizeHint()));
    // The lambda makes a virtual call, so a click runs the override in StartStock.
    connect(pushButton1, &QAbstractButton::clicked, this, [this] { ok(); });
    connect(pushButton2, &QAbstractButton::clicked, this, [this] { cancel(); });
}

StartStockGui::~StartStockGui()
{
    delete ui;
}

void StartStockGui::languageChange()
{
    ui->retranslateUi(this);
}

void StartStockGui::ok()
{
}

void StartStockGui::cancel()
{
}
