// The quantity columns: every column that holds a dispensed, received or stocked quantity (the
// invoice lines, the price lists' stock figures, the stock trace lines and the automatic
// procedures' contents). They keep three decimals, as the dispense page's quantity field takes
// them, so that what is typed is what is stored and counted on every engine.
#ifndef QUANTITYCOLUMNS_H
#define QUANTITYCOLUMNS_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "dbschema.h"

namespace DbSchema {

// The column type of every quantity column: three decimals, and the eight whole digits that
// the older DECIMAL(10,2) held, so widening never cuts a stored figure.
inline const char* quantityType() { return "DECIMAL(11,3)"; }
inline int quantityScale() { return 3; }

struct QuantityColumn {
    QString table;
    QString column;
};
// The quantity columns of the schema: the nine price lists' Quantity, ReOrder, OnOrder and
// ToQuantity, then InvoiceItem, AutoProcContents and StockTraceItem's Quantity.
QList<QuantityColumn> quantityColumns();

// Widens the quantity columns of an older database (one made when they held two decimals) to
// quantityType(). Idempotent: a column that already has three decimals is left alone, so a
// second run changes nothing. *changed receives "Table.Column" for each column it widened.
// MariaDB: ALTER TABLE ... MODIFY (its default and nullability as the script declares them);
// PostgreSQL: ALTER COLUMN ... TYPE, in one transaction; SQLite: the stored values already keep
// their digits (the column's affinity is NUMERIC either way), so only the declared type in the
// schema text is rewritten, in one transaction, and the database is checked afterwards.
// Returns false with *error set on the first failure (nothing of PostgreSQL's or SQLite's run
// is then left half-done).
// With ownTransaction false the caller holds a transaction around the whole change (the
// upgrade runs its steps in one) and no transaction is begun or ended here.
bool widenQuantityColumns(QSqlDatabase& db, Dialect dialect, QStringList* changed, QString* error,
                          bool ownTransaction = true);

} // namespace DbSchema

#endif
