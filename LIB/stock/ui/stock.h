// The stock receipt window: the items of one supplier receipt or stock level adjustment are
// found in their category table, entered with quantity, batch, expiry and (by the operator's
// rights) cost, mark-up and price, and listed; the running received total is compared with the
// invoice total. "Process" stores the receipt in one transaction (StockReceipt); "Cancel"
// abandons it. A top-level window that stays above the station and does not block it.
#ifndef STOCK_H
#define STOCK_H

#include <QHash>
#include <QPalette>
#include <QStringList>

#include "stockgui.h"
#include "stockreceipt.h"

class QTreeWidgetItem;

class Stock : public StockGui
{
    Q_OBJECT

public:
    // The notes, the supplier text (the translated "Stock Level Adjustment" for an adjustment),
    // the supplier's invoice number and invoice total.
    Stock(QString notes, QString supplier, QString invoiceNumber, double invoiceValue, QWidget* parent = nullptr,
          const char* name = nullptr);
    ~Stock() override;

    // Builds the category list, resets the entry and applies the operator's rights.
    void checkPermissions();
    // The receipt as "Process" stores it: the list's rows in the order shown.
    StockReceipt receipt() const;
    // The table of the category shown in CategoryComboBox.
    QString currentTable() const;

    bool adjustment = false;
    QString supplier;
    QString notes;
    QString invoiceNumber;
    double invoiceValue = 0;
    double receivedValue = 0;
    bool tax1Flag = false;
    bool tax2Flag = false;
    QString lastItem;
    // The operator's schedule condition for Medication look-ups (" AND (Schedule=2 OR
    // Schedule=5)", written from whole numbers only); empty when the operator has none.
    QString scheduleFilter;
    QStringList codeList;
    QHash<QString, QString> categoryTables; // translated category text -> table name
    bool itemValid = false;
    int schedule = 0;
    QPalette mismatchPalette;
    QPalette matchPalette;

public slots:
    void addItem() override;
    void removeItem() override;
    void adjustPrice() override;
    void ok() override;
    void cancel() override;
    void itemSelected(const QString& text) override;
    void itemReturnPressed();
    void categoryChanged(int);

private:
    void clearEntry();        // as choosing a category does
    // Empties the item field: its list and the text typed into it (clearing the list of an
    // editable combo box leaves the typed text standing).
    void emptyItemField();
    void showReceived();      // lineEdit9 and its colour
    void warn(const QString& text);
    // A stored number as the entry field shows it: the locale's notation with at most
    // maxDecimals and at least minDecimals decimals.
    static QString fieldNumber(const QVariant& value, int maxDecimals, int minDecimals);
};

#endif
