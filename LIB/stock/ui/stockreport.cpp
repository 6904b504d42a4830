/*
 * Lists the stock receipts dated from a given day on and opens the document of the one selected.
 * The constructor reads the receipts once through StockLookup and builds one row for each. Later
 * details() takes the receipt number back out of the hidden first column and hands it to Utility.
 */
#include "stockreport.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTreeWidget>

#include "ovlistitem.h"
#include "stocklookup.h"
#include "stockxml.h"
#include "utility.h"

StockReport::StockReport(QDate from, QWidget* parent, const char* name)
    : StockReportGui(parent, name, false, Qt::WindowFlags())
{
    listView1->setColumnCount(5);
    listView1->setHeaderLabels({tr("Id"), tr("Date"), tr("Invoice #"), tr("Supplier"), tr("Total")});
    listView1->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    listView1->setSortingEnabled(false);

    QList<StockLookup::Receipt> receipts;
    StoreError error;
    // Stops only when the error was reported; otherwise the rows are built from whatever receipts
    // holds.
    if (!StockLookup::receiptsSince(from.toString(QStringLiteral("yyyy-MM-dd")), &receipts, &error) && utils
        && utils->showDBError(error.error, error.statement))
        return;
    OvListItem* previous = nullptr;
    for (const StockLookup::Receipt& receipt : receipts) {
        // Each row goes in after the one before it, so the list keeps the order of receipts.
        OvListItem* row = previous ? new OvListItem(listView1, previous) : new OvListItem(listView1);
        if (receipt.adjustment)
            row->setAltVisual(2);
        row->setText(0, receipt.number.toString());
        row->setText(1, StockXml::dateText(receipt.date));
        row->setText(2, receipt.invoice);
        row->setText(3, receipt.supplier);
        row->setText(4, receipt.total.toString());
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        previous = row;
    }
    // The number column is hidden, not dropped, because details() reads it.
    listView1->setColumnWidth(0, 0);
    listView1->setColumnHidden(0, true);
    listView1->resizeColumnToContents(1);
    listView1->resizeColumnToContents(2);
    listView1->setColumnWidth(3, 340);
    listView1->resizeColumnToContents(4);
}

StockReport::~StockReport() = default;

void StockReport::details()
{
    QTreeWidgetItem* row = listView1->currentItem();
    if (!row || !utils)
        return;
    bool isNumber = false;
    const int number = row->text(0).toInt(&isNumber, 10);
    if (isNumber)
        utils->stockTraceAudit(number);
}

bool StockReport::close()
{
    return QDialog::close();
}
