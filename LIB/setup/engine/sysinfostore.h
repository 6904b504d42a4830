// The practice details of the one SysInfo row, without widgets, in the main or the second
// language ("Alt Lang": the columns named with "_A"); the two tax rates (Tax1, Tax2) are shared
// by both. A failed statement leaves its query in *failed (the page shows it).
#ifndef SYSINFOSTORE_H
#define SYSINFOSTORE_H

#include <QHash>
#include <QString>
#include <QStringList>

class QSqlQuery;

class SysInfoStore
{
public:
    // The page's columns (main-language names) in the order of the read.
    static const QStringList& columns();
    // The stored name of the column in the language.
    static QString columnName(const QString& column, bool alt);
    // Whether a tax rate is a fraction from 0 to 1.
    static bool validRate(double rate);

    // The texts of columns() as stored in the language. *found false (and *texts untouched) when
    // there is no row or its first column is NULL.
    static bool read(bool alt, QHash<QString, QString>* texts, bool* found, QSqlQuery* failed = nullptr);

    // What the page stores: each text column's text (trimmed; a missing one stores as empty)
    // and the two rates.
    struct Details {
        QHash<QString, QString> texts;
        double tax1 = 0;
        double tax2 = 0;
    };
    // Stores the details in the language over the row. A rate that is not from 0 to 1 is
    // refused and nothing stored.
    static bool write(bool alt, const Details& details, QSqlQuery* failed = nullptr);
};

#endif
