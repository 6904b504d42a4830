// The detailed stock trace of one price-list item, without widgets: what its records say was
// received (StockTraceItem) and dispensed (its invoice lines: a pending invoice's lines once,
// the others' once for every journal row "I" or "RF" of their invoice: the stock level of
// LedgerRules::stockLevel), and the adjustment that sets the stored level to what is on hand.
#ifndef STOCKAUDIT_H
#define STOCKAUDIT_H

#include <QHash>
#include <QString>

class QSqlQuery;

class StockAudit
{
public:
    struct Figures {
        double received = 0;
        double dispensed = 0;
        double onHand() const { return received - dispensed; }
    };
    // The figures of the item (code, category word). False when a statement failed (its query
    // in *failed) or the category is not one of the nine tables.
    static bool trace(const QString& code, const QString& category, Figures* figures, QSqlQuery* failed);
    // The level from the records (Utility::getStockLevelFromTrace) of every item of a category
    // at once, by code: received, less what was invoiced or returned (once per journal row "I"
    // or "RF" of the invoice), less what stands on pending invoices. Items without records are
    // missing (level 0). False when a statement failed (its query in *failed).
    static bool levels(const QString& category, QHash<QString, double>* levels, QSqlQuery* failed);
    // The key of a code in levels(): MariaDB groups codes without regard to case or trailing
    // blanks, as its comparisons do.
    static QString levelKey(const QString& code);
    // Stores the on-hand figure as the item's stock level.
    static bool adjust(const QString& category, const QString& code, double onHand, QSqlQuery* failed);
};

#endif
