/*
 * Fills a list with the StockTrace rows dated from a given day on, the highest number first, and
 * opens the audit of the selected one. The constructor runs the query once; the receipt number
 * goes into the hidden column 0, from which details() reads it back for stockTraceAudit.
 */
#include "stockreport.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTreeWidget>

#include "ovlistitem.h"
#include "stockxml.h"
#include "utility.h"

StockReport::StockReport(QDate from, QWidget* parent, const char* name)
    : StockReportGui(parent, name, false, Qt::WindowFlags())
{
    listView1->setColumnCount(5);
    listView1->setHeaderLabels({tr("Id"), tr("Date"), tr("Invoice #"), tr("Supplier"), tr("Total")});
    listView1->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    // Sorting stays off so that the rows keep the order of the query.
    listView1->setSortingEnabled(false);

    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT MyNumber,MyDate,InvoiceNumber,Supplier,InvoiceTotal,Adjustment FROM StockTrace "
                                 "WHERE MyDate >= ? ORDER BY MyNumber DESC"));
    query.addBindValue(from.toString(QStringLiteral("yyyy-MM-dd")));
    // When showDBError returns true, the constructor ends here with the headers set and no rows.
    if (!query.exec() && utils && utils->showDBError(query))
        return;
    OvListItem* previous = nullptr;
    while (query.next()) {
        OvListItem* row = previous ? new OvListItem(listView1, previous) : new OvListItem(listView1);
        // Rows whose Adjustment is Y are set apart from ordinary receipts.
        if (Utility::storedText(query.value(5)) == QLatin1String("Y"))
            row->setAltVisual(2);
        row->setText(0, query.value(0).toString());
        row->setText(1, StockXml::dateText(query.value(1)));
        row->setText(2, Utility::storedText(query.value(2)));
        row->setText(3, Utility::storedText(query.value(3)));
        row->setText(4, query.value(4).toString());
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        previous = row;
    }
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
    // toInt returns 0 for a text that is no number; the flag keeps that 0 from being passed on as
    // a receipt number.
    bool isNumber = false;
    const int number = row->text(0).toInt(&isNumber, 10);
    if (isNumber)
        utils->stockTraceAudit(number);
}

bool StockReport::close()
{
    return QDialog::close();
}
