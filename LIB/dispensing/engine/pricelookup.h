// The dispense page's reads of the price lists, without widgets: the item search of the editor
// line (exact code or description, then descriptions beginning with the text, then descriptions
// holding it), an item's row, the receipts that give its automatic batch, the procedure
// (AutoProc) contents, a quote's lines and the label flag of a medication.
//
// Each read hands back plain values (the structs below), read in full before it returns; a read
// that failed returns false with the database's error and the statement in *error, for
// Utility::showDBError. Typed text and codes are bound values; "%" and "_" typed into the item
// field stay wildcards of the description search. A table name is one of the price-list tables
// of PriceCategory (or "AutoProc" for the search), checked by the caller; a schedule filter is
// the operator's ScheduleFilter text. Each read runs on the default connection (Db::select,
// once more after a lost connection).
#ifndef PRICELOOKUP_H
#define PRICELOOKUP_H

#include <QList>
#include <QString>

#include "storeerror.h"

class DbWork;

namespace PriceLookup {

// A match of the item search: what the item field lists, and the item's code.
struct Match {
    QString description;
    QString code;
};

// An item's active row of its price-list table.
struct Item {
    bool found = false;  // false: no active row (within the filter)
    bool priced = false; // false: its Price is NULL
    double price = 0;    // the unit price
    QString code;
    QString unit;
    QString descriptionAlt;
    QString unitAlt;
    QString tax1; // "Y" when the item bears the first tax (blanks trimmed)
    QString tax2;
    double quantity = 0; // the stock on hand
    double toQuantity = 0;
    double reOrder = 0;
    QString remarks;        // with its parameters
    bool scheduled = false; // false: its Schedule is NULL
    int schedule = 0;
    QString description;
};

// A stock receipt of an item, for its automatic batch.
struct Receipt {
    QString batch;
    QString expiry;
    double quantity = 0;
};

// One item of an automatic procedure (category word, code and charge flag trimmed).
struct Content {
    double quantity = 0;
    QString category;
    QString code;
    QString charge; // "N": free of charge
};

// A stored quote's line (category word and code trimmed).
struct QuoteLine {
    double quantity = 0;
    QString category;
    QString code;
    double discount = 0;
    QString vet;
    QString description;
};

// The steps of the item search; each gives the matches in its order. The driver (the suite's
// name, Db::currentDriver) picks the description comparison: ILIKE on PostgreSQL, LIKE elsewhere.
constexpr int searchSteps = 3;
bool search(int step, const QString& table, const QString& text, const QString& filter, const QString& driver,
            QList<Match>* matches, StoreError* error = nullptr);

// The active row of an item, within the filter when one is given.
bool item(const QString& table, const QString& code, const QString& filter, Item* item, StoreError* error = nullptr);
// The description of an active item (empty when there is none).
bool description(const QString& table, const QString& code, QString* description, StoreError* error = nullptr);
// The receipts of a stock item, the newest first.
bool receipts(const QString& code, const QString& category, QList<Receipt>* receipts, StoreError* error = nullptr);

// The Code of the procedure with this description (the first row's; 0 when there is none).
bool procedureCode(const QString& description, int* code, StoreError* error = nullptr);
// The contents of a procedure in their order.
bool procedureContents(int procedure, QList<Content>* contents, StoreError* error = nullptr);

// A quote's lines in their order.
bool quoteLines(int quote, QList<QuoteLine>* lines, StoreError* error = nullptr);

// True when the medication's doRxLabel is "Y" (false also when it cannot be read).
bool printsLabel(const QString& code);

// Inside a transaction: whether the item is active within the filter; *ok false when the
// statement failed.
bool isActive(DbWork& work, const QString& table, const QString& code, const QString& filter, bool* ok);

} // namespace PriceLookup

#endif
