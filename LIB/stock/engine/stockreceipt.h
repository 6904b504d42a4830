// Storing one stock receipt or stock level adjustment: the StockTrace row, each line's
// StockTraceItem row, its change of the item's stock figures and, on request, the item's new
// prices, in one transaction (all or nothing: the trace rows are the register's legal record, so
// no stock change commits without its row). The locks follow the suite's order: the receipt row,
// its lines (in the order of the list), then the category rows in the stock order (StockOrder).
// After the commit every negative OnOrder of the tables concerned is set to 0, once per table.
//
// Plain class without widgets: the receipt window hands its list over, the benchmark calls it
// directly.
#ifndef STOCKRECEIPT_H
#define STOCKRECEIPT_H

#include <QDate>
#include <QList>
#include <QString>

#include "dbtransaction.h"

struct StockReceiptLine {
    QString category;    // the category table ("Goods" ...)
    QString code;        // the item's Code: the row that changes
    QString description; // the item's description, as received
    QString uom;
    QString batch;
    QString expiry;      // free text, at most 12 characters are kept
    double quantity = 0; // negative lowers the stock (adjustments)
    double cost = 0;
    double price = 0;
    double markup = 0;
    int schedule = 0;
};

class StockReceipt
{
public:
    QString notes;
    QString supplier;
    QString invoiceNumber;
    QString login;         // SP: cut to the 10 characters of the column
    double invoiceTotal = 0;
    bool adjustment = false;
    bool adjustPrices = false; // "Adjust stock prices if required"
    QDate date;                // the day of storing
    QList<StockReceiptLine> lines;

    // Stores the receipt on the connection (the default one unless given). Committed: *number
    // holds the receipt number. Failed: nothing is stored; the result holds the error (a
    // database error, or the caption "Receive Stock" and a text when the receipt number could
    // not be read).
    TxResult store(int* number = nullptr, QSqlDatabase db = QSqlDatabase::database()) const;
    // Sets the negative OnOrder figures of the tables to 0 (after the commit; a failure is
    // not reported).
    static void floorOnOrder(const QStringList& tables, QSqlDatabase db = QSqlDatabase::database());
    // The tables the lines change, each once, in the order of their first line.
    QStringList tables() const;
};

#endif
