/*
 * Compares stock changes by code, then category, and applies that one comparison either in place
 * or to a copy.
 */
#include "stockorder.h"

#include <algorithm>

bool StockOrder::before(const StockChange& a, const StockChange& b)
{
    // Letters compare by character value, so "B2" comes before "a1".
    const int byCode = QString::compare(a.code, b.code, Qt::CaseSensitive);
    if (byCode != 0)
        return byCode < 0;
    return QString::compare(a.category, b.category, Qt::CaseSensitive) < 0;
}

void StockOrder::sort(QList<StockChange>& changes)
{
    std::stable_sort(changes.begin(), changes.end(), &StockOrder::before);
}

QList<StockChange> StockOrder::sorted(QList<StockChange> changes)
{
    sort(changes);
    return changes;
}
