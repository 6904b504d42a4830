// The stock pages' reads, without widgets: the item search of the stock receipt page (an exact
// code or description, then descriptions holding the text), an item's price-list details, the
// Goods the bar-code sheet offers, the suppliers of the opening-stock window and the stock
// receipts of the stock report. A table is one of StockTables' tables, checked by the caller;
// a schedule filter is the operator's ScheduleFilter text. A failed statement comes back as
// false with its error (StoreError), shown by the page as before.
#ifndef STOCKLOOKUP_H
#define STOCKLOOKUP_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "storeerror.h"

namespace StockLookup {

// Exact: an active item by its code, or any item by its description, within the filter.
bool exactMatches(const QString& table, const QString& text, const QString& filter, QStringList* descriptions,
                  QStringList* codes, StoreError* error = nullptr);
// The active items whose description holds the text, by description, within the filter.
bool descriptionMatches(const QString& table, const QString& text, const QString& filter, QStringList* descriptions,
                        QStringList* codes, StoreError* error = nullptr);

// An item's details as stored (the numbers as the database gives them).
struct Details {
    QString unit;
    QVariant onOrder;
    int schedule = 0;
    QVariant price, markUp, cost;
    bool tax1 = false, tax2 = false;
};
// *found false when the item has no row.
bool details(const QString& table, const QString& code, Details* details, bool* found, StoreError* error = nullptr);

// The descriptions of the Goods, in order.
bool goodsDescriptions(QStringList* descriptions, StoreError* error = nullptr);
// The code and price of the Goods item with the description; *found false without one.
bool goodsByDescription(const QString& description, QString* code, QVariant* price, bool* found,
                        StoreError* error = nullptr);

// The companies of the Supply table, in the table's order.
bool suppliers(QStringList* companies, StoreError* error = nullptr);

// A stock receipt (StockTrace) of the report.
struct Receipt {
    QVariant number, date;
    QString invoice, supplier;
    QVariant total;
    bool adjustment = false;
};
// The receipts dated on or after `from` ("yyyy-MM-dd"), the newest number first.
bool receiptsSince(const QString& from, QList<Receipt>* receipts, StoreError* error = nullptr);

} // namespace StockLookup

#endif
