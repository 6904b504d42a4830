/*
 * Holds three fixed lists of table names and answers membership questions against them. Each list
 * is a function-local static, built on the first call and returned by const reference, so callers
 * share one copy. Both checks compare whole strings with regard to case, so "goods" is refused.
 */
#include "stocktables.h"

const QStringList& StockTables::categoryTables()
{
    static const QStringList tables{QStringLiteral("Goods"),     QStringLiteral("Hospital"),   QStringLiteral("Consult"),
                                    QStringLiteral("Diagnosis"), QStringLiteral("Injection"),  QStringLiteral("Lab"),
                                    QStringLiteral("Medication"), QStringLiteral("Proc"),      QStringLiteral("Vaccination")};
    return tables;
}

const QStringList& StockTables::receiptCategories()
{
    static const QStringList tables{QStringLiteral("Goods"),      QStringLiteral("Hospital"),    QStringLiteral("Lab"),
                                    QStringLiteral("Medication"), QStringLiteral("Vaccination"), QStringLiteral("Injection")};
    return tables;
}

const QStringList& StockTables::orderCategories()
{
    static const QStringList tables{QStringLiteral("Goods"),      QStringLiteral("Hospital"),  QStringLiteral("Lab"),
                                    QStringLiteral("Medication"), QStringLiteral("Injection"), QStringLiteral("Vaccination")};
    return tables;
}

bool StockTables::isCategoryTable(const QString& name)
{
    return categoryTables().contains(name);
}

// Consult, Diagnosis and Proc pass isCategoryTable but fail here.
bool StockTables::isStockTable(const QString& name)
{
    return receiptCategories().contains(name);
}
