// The writes and look-ups of the price list, without widgets: an item of one of the nine category
// tables is added with its flag, changed with the renames carried into the lines that copy it,
// or deleted with its stock adjustment, each as one transaction (Db::transact; the caller shows
// a failure with Utility::showTxError). Values are bound; numbers go in as C-locale text.
//
// Lock order (as every stock writer of the suite): the lines that copy an item (AutoProcContents,
// StockTraceItem, InvoiceItem) before the item's own row, which is the stock row. The lines are
// found by a plain read (InvoiceItem and StockTraceItem through their Category, Code indexes)
// and changed by their keys, so on MariaDB a rename locks only that item's rows.
#ifndef PRICELISTSTORE_H
#define PRICELISTSTORE_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "dbtransaction.h"

class PriceListStore
{
public:
    // An item as the entry fields give it.
    struct Item {
        QString code;
        QString description;
        QString descriptionAlt;
        int schedule = 0;
        QString unit;
        QString unitAlt;
        double price = 0;
        double markup = 0;
        double cost = 0;
        double reOrder = 0;
        double toQuantity = 0;
        double onOrder = 0;
        QString supplier;
        bool tax1 = false;
        bool tax2 = false;
        bool active = true;
        int daysToReminder = 0; // "Vaccination" only
        bool rxLabel = false;   // "Medication" only
    };
    // What the lines that copy an item hold of it (the list row's columns 0 to 3).
    struct Identity {
        QString code;
        QString description;
        QString schedule; // as the list shows it (empty for a NULL schedule)
        QString unit;
    };

    // The proposal for a new code: the largest numeric value of the codes below 100000, plus
    // one ("124" after codes up to 123 and 100001). A code counts by its leading number as
    // MySQL reads text as a number ("12a" is 12, "abc" is 0). Null for an empty table;
    // *ok false when the statement failed (the query's error is in *failed).
    static QString nextCode(const QString& table, bool* ok, QSqlQuery* failed = nullptr);
    // The description of the row that holds the code (null when none; *ok false on failure).
    static QString holderOf(const QString& table, const QString& code, bool* ok, QSqlQuery* failed = nullptr);

    // The refusal of a code that another row holds: "The product %1 is already allocated Code %2".
    static QString allocatedText(const QString& description, const QString& code);

    // Inserts the item (stock 0, no remarks) with its "DTR" or "Rx Label" flag. Refused (failure
    // with the caption) when the code is held by then.
    static TxResult add(const QString& table, const Item& item, const QString& caption);
    // Stores the item over the row of old.code; when the code, description, schedule or unit
    // changed, carries them into the lines that copy the item (*renamed true then). Refused
    // (failure with the caption) when another row holds the new code.
    static TxResult change(const QString& table, const Identity& old, const Item& item, const QString& caption,
                           bool* renamed = nullptr);
    // Deletes the row of the code; for a stock category records the stock it held as an
    // adjustment (StockTrace row of SP "Admin" with one line), dated today.
    struct Removal {
        QString code;
        QString unit;
        QString description;
        int schedule = 0;
        QString supplier;
        QString note; // "Deletion of item from stock."
        QString today; // "yyyy-MM-dd"
    };
    static TxResult remove(const QString& table, const Removal& removal);

    // The reads of the page. A failed statement leaves its query in *failed; a word that is no
    // category table reads nothing (false, no query).
    // Every supplier's name (the supplier list of an item).
    static bool suppliers(QStringList* names, QSqlQuery* failed = nullptr);
    // The rows of the category's list, active items first, by description: Code, Description,
    // Schedule, UnitOfMeasure, Cost, Price, Quantity, OnOrder, OrderDate, Active, ReOrder.
    static bool listRows(const QString& table, QList<QVariantList>* rows, QSqlQuery* failed = nullptr);
    // The item of the code: Code, Description, Schedule, UnitOfMeasure, Price, MarkUp, Cost,
    // Quantity, ReOrder, ToQuantity, OnOrder, Supplier, Description_A, UnitOfMeasure_A, Tax1,
    // Tax2, Remarks, Active, then DaysToReminder ("Vaccination") or doRxLabel ("Medication").
    // *found false when no row holds the code.
    static bool itemRow(const QString& table, const QString& code, QVariantList* row, bool* found,
                        QSqlQuery* failed = nullptr);
    // The item's remarks (empty when none) / stores them (trimmed).
    static bool remarks(const QString& table, const QString& code, QString* remarks, QSqlQuery* failed = nullptr);
    static bool storeRemarks(const QString& table, const QString& code, const QString& remarks,
                             QSqlQuery* failed = nullptr);

    // Whether the identity columns differ (the schedule as a decimal number against the shown text).
    static bool identityChanged(const Identity& old, const Item& item);
};

#endif
