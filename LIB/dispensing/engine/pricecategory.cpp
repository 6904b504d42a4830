/*
 * Category words are checked against fixed lists by exact, case-sensitive comparison, so "lab" or
 * "Lab " with a trailing space is refused.
 */
#include "pricecategory.h"

const QStringList& PriceCategory::tables()
{
    // Built on the first call, then shared by reference; a word added here passes isTable and
    // lookupTable alike.
    static const QStringList words{QStringLiteral("Goods"), QStringLiteral("Hospital"), QStringLiteral("Consult"),
        QStringLiteral("Diagnosis"), QStringLiteral("Injection"), QStringLiteral("Lab"), QStringLiteral("Medication"),
        QStringLiteral("Proc"), QStringLiteral("Vaccination")};
    return words;
}

const QStringList& PriceCategory::stockTables()
{
    // Nothing derives this list from tables(), so a new stock category has to be entered in both.
    static const QStringList words{QStringLiteral("Goods"), QStringLiteral("Hospital"), QStringLiteral("Lab"),
        QStringLiteral("Medication"), QStringLiteral("Injection"), QStringLiteral("Vaccination")};
    return words;
}

bool PriceCategory::isTable(const QString& word)
{
    return tables().contains(word);
}

bool PriceCategory::isStock(const QString& word)
{
    return stockTables().contains(word);
}

bool PriceCategory::isText(const QString& word)
{
    return word == QLatin1String("Notes") || word == QLatin1String("Remarks");
}

QString PriceCategory::lookupTable(const QString& word)
{
    // "AutoProc" passes here although isTable refuses it.
    if (isTable(word) || word == QLatin1String("AutoProc"))
        return word;
    return QString();
}
