/*
 * Collects what a stock receipt starts from and hands it to a new Stock window. refresh() fills
 * the supplier list, supplierChanged() opens the invoice fields for a real supplier, and ok()
 * checks the entries, builds the window and empties the form for its next use. The list position
 * carries the meaning: 0 is the adjustment, higher positions are suppliers, and an empty list
 * means that the suppliers could not be read.
 */
#include "startstock.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTextEdit>

#include "dialogseam.h"
#include "moneyvalidator.h"
#include "stock.h"
#include "stocklookup.h"
#include "utility.h"

StartStock::StartStock(QWidget* parent, const char* name)
    : StartStockGui(parent, name, false, Qt::WindowFlags())
{
    if (utils) {
        pushButton1->setPalette(utils->lightGreenPalette);
        pushButton2->setPalette(utils->redPalette);
    }
    lineEdit8->setValidator(new MoneyValidator(this, 2, nullptr));
    lineEdit7->setEnabled(false);
    lineEdit8->setEnabled(false);
    refresh();
    connect(SupplierComboBox, qOverload<int>(&QComboBox::activated), this, &StartStock::supplierChanged);
}

StartStock::~StartStock() = default;

void StartStock::refresh()
{
    const QSignalBlocker block(SupplierComboBox);
    SupplierComboBox->clear();
    QStringList suppliers;
    StoreError error;
    // Gives up when the read failed and showDBError() returned true; the list is then still empty,
    // which ok() takes as a reason to do nothing.
    if (!StockLookup::suppliers(&suppliers, &error) && utils && utils->showDBError(error.error, error.statement))
        return;
    SupplierComboBox->addItem(tr("Stock Level Adjustment"));
    SupplierComboBox->addItems(suppliers);
    SupplierComboBox->setCurrentIndex(0);
}

void StartStock::supplierChanged(int index)
{
    lineEdit7->setEnabled(index != 0);
    lineEdit8->setEnabled(index != 0);
}

void StartStock::ok()
{
    if (SupplierComboBox->count() == 0)
        return; // the supplier list could not be read: nothing to proceed with
    double total = utils ? utils->strNum(lineEdit8->text()) : 0;
    if (SupplierComboBox->currentIndex() <= 0) {
        lineEdit7->setText(QString());
        lineEdit8->setText(QString());
        total = 0;
    } else if (lineEdit7->text().isEmpty() || !(total > 0)) {
        QSettings* store = Utility::store();
        // A missing invoice number or a total not above zero passes only if this setting is on (it
        // counts as off when absent) and the operator then answers Yes, which is button 0.
        const bool allowZero = store && store->value(QStringLiteral("/Global/AllowZeroTotal"), false).toBool();
        if (!allowZero) {
            DialogSeam::warning(this, tr("Receive Stock"),
                                tr("You have to enter an Invoice number\nand Value to receive stock.\n"));
            return;
        }
        const int answer = DialogSeam::question(
            this, tr("Receive Stock"),
            tr("The Invoice Total is <b>zero</b>, no verification can be done!<br>do you wish to continue anyway ?"),
            QStringList{tr("&Yes"), tr("&No")}, 1, -1, QMessageBox::Warning);
        if (answer != 0)
            return;
    }

    const QString notes = textEdit1->toPlainText();
    const QString supplier = SupplierComboBox->currentText();
    const QString invoice = lineEdit7->text();
    qDebug("Notes %s\nSupplier %s\nInv. %s\nValue %f", notes.toLatin1().constData(), supplier.toLatin1().constData(),
           invoice.toLatin1().constData(), total);

    // With a null parent the window is not owned by this dialog, so accept() below leaves it open.
    Stock* window = new Stock(notes, supplier, invoice, total, nullptr, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose); // freed once it has closed
    window->checkPermissions();
    window->show();
    window->raise();

    textEdit1->clear();
    lineEdit7->clear();
    lineEdit8->clear();
    SupplierComboBox->setCurrentIndex(0);
    accept();
}

void StartStock::cancel()
{
    reject();
}
