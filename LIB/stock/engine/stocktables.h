// The names of the price-list category tables, the only table names that stock control puts
// into a statement. A table name that comes from an argument or a stored row is checked here
// first.
#ifndef STOCKTABLES_H
#define STOCKTABLES_H

#include <QString>
#include <QStringList>

class StockTables
{
public:
    // The nine category tables of the price list.
    static const QStringList& categoryTables();
    // The six that hold stock, in the order of the receipt window's category list.
    static const QStringList& receiptCategories();
    // The same six in the order of the supplier order forms.
    static const QStringList& orderCategories();
    // True when the name is exactly one of the nine category tables.
    static bool isCategoryTable(const QString& name);
    // True when the name is exactly one of the six stock tables.
    static bool isStockTable(const QString& name);
};

#endif
