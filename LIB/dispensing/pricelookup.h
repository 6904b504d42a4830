// The dispense page's reads of the price lists, without widgets: the item search of the editor
// line (exact code or description, then descriptions beginning with the text, then descriptions
// holding it), an item's row, the receipts that give its automatic batch, the procedure
// (AutoProc) contents, a quote's lines and the label flag of a medication.
//
// Typed text and codes are bound values; "%" and "_" typed into the item field stay wildcards of
// the description search. A table name is one of the price-list tables of PriceCategory (or
// "AutoProc" for the search), checked by the caller; a schedule filter is the operator's
// ScheduleFilter text. Each read runs on the default connection (DispenseStore::select) into the
// caller's query, which holds the error when it returns false (Utility::showDBError).
#ifndef PRICELOOKUP_H
#define PRICELOOKUP_H

#include <QString>
#include <QVariantList>

class DbWork;
class QSqlQuery;

namespace PriceLookup {

// The columns of an item's row, in order: Price, Code, UnitOfMeasure, Description_A,
// UnitOfMeasure_A, Tax1, Tax2, Quantity, ToQuantity, ReOrder, Remarks, Schedule, Description.
QString itemColumns();

// The steps of the item search; each gives (Description, Code) rows. The driver (the suite's
// name, Db::currentDriver) picks the description comparison: ILIKE on PostgreSQL, LIKE elsewhere.
constexpr int searchSteps = 3;
bool search(QSqlQuery& query, int step, const QString& table, const QString& text, const QString& filter,
            const QString& driver);

// The active row of an item (itemColumns()), within the filter when one is given.
bool item(QSqlQuery& query, const QString& table, const QString& code, const QString& filter = QString());
// The description of an active item.
bool description(QSqlQuery& query, const QString& table, const QString& code);
// The receipts of a stock item (Batch, Expiry, Quantity), the newest first.
bool receipts(QSqlQuery& query, const QString& code, const QString& category);

// The Code of the procedure with this description.
bool procedureCode(QSqlQuery& query, const QString& description);
// The contents of a procedure (Quantity, Category, Code, Charge) in their order.
bool procedureContents(QSqlQuery& query, int procedure);

// A quote's lines (Quantity, Category, Code, Discount, Vet, Description) in their order.
bool quoteLines(QSqlQuery& query, int quote);

// True when the medication's doRxLabel is "Y" (false also when it cannot be read).
bool printsLabel(const QString& code);

// Inside a transaction: whether the item is active within the filter; *ok false when the
// statement failed.
bool isActive(DbWork& work, const QString& table, const QString& code, const QString& filter, bool* ok);

} // namespace PriceLookup

#endif
