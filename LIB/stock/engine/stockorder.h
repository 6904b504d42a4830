// The one order in which every stock writer changes the rows of the category tables: by Code,
// then by category word. Stations write at once; taking row locks in one order keeps two
// transactions from waiting on each other (MariaDB would end one of them with a deadlock).
// The stock receipt, order booking, the dispense page, voids and deletion all sort their
// changes through here before they update a category row.
#ifndef STOCKORDER_H
#define STOCKORDER_H

#include <QList>
#include <QString>

// One change of one category row: the table (category word), the item's Code and the quantity.
struct StockChange {
    QString category;
    QString code;
    double quantity = 0;
    int line = -1; // the caller's own index (a list row, a document line); not compared
};

class StockOrder
{
public:
    // True when a comes before b: Code first, then the category word (both compared exactly,
    // case-sensitive).
    static bool before(const StockChange& a, const StockChange& b);
    // Sorts the changes into that order; changes of one row keep their relative order.
    static void sort(QList<StockChange>& changes);
    // The same order for a list of changes built by the caller: the sorted copy.
    static QList<StockChange> sorted(QList<StockChange> changes);
};

#endif
