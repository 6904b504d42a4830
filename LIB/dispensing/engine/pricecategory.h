// The category words of the price list and what each one may do in a statement.
//
// A category word comes from data (the operator's Permissions rows, AutoProcContents, stored
// InvoiceItem rows). It names a table only when it is one of the nine price-list tables, or
// "AutoProc" for the procedure lookup; any other word reaches no statement.
#ifndef PRICECATEGORY_H
#define PRICECATEGORY_H

#include <QString>
#include <QStringList>

class PriceCategory {
public:
    // "Goods", "Hospital", "Consult", "Diagnosis", "Injection", "Lab", "Medication", "Proc",
    // "Vaccination".
    static const QStringList& tables();
    // The six categories whose tables hold stock: "Goods", "Hospital", "Lab", "Medication",
    // "Injection", "Vaccination".
    static const QStringList& stockTables();
    static bool isTable(const QString& word);
    static bool isStock(const QString& word);
    // "Notes" and "Remarks": free-text lines.
    static bool isText(const QString& word);
    // The table that an item lookup of this category reads: the word itself for the nine
    // tables and "AutoProc"; empty for any other word.
    static QString lookupTable(const QString& word);
};

#endif
