/*
 * Reads and writes one set of practice texts and two tax rates in SysInfo, with the language
 * chosen by a column suffix. Callers use the main-language column names as keys in both
 * directions; the suffix is added only while the SQL is built. Both directions pair columns with
 * values by position, so the order of the name lists matters. Because the rates have no
 * second-language column, a write in either language replaces them.
 */
#include "sysinfostore.h"

#include <QSqlQuery>

#include "adminsql.h"
#include "dispensestore.h"
#include "storedtext.h"

namespace {
bool isRate(const QString& column)
{
    return column == QLatin1String("Tax1") || column == QLatin1String("Tax2");
}
} // namespace

const QStringList& SysInfoStore::columns()
{
    // The read selects in this order and takes the values back by index. The first entry also
    // decides whether details count as found, so moving another column to the front changes that
    // test.
    static const QStringList names{QStringLiteral("ALINE1"),           QStringLiteral("ALINE2"),
                                   QStringLiteral("ALINE3"),           QStringLiteral("ALINE4"),
                                   QStringLiteral("ALINE5"),           QStringLiteral("ALINE6"),
                                   QStringLiteral("ALINE7"),           QStringLiteral("InvFooter"),
                                   QStringLiteral("InvFooter1"),       QStringLiteral("RecFooter"),
                                   QStringLiteral("StatementFooter1"), QStringLiteral("StatementFooter2"),
                                   QStringLiteral("StatementFooter3"), QStringLiteral("Tax1"),
                                   QStringLiteral("Tax1Name"),         QStringLiteral("Tax2"),
                                   QStringLiteral("Tax2Name"),         QStringLiteral("HandOverFooter"),
                                   QStringLiteral("LABEL2"),           QStringLiteral("LABEL3")};
    return names;
}

QString SysInfoStore::columnName(const QString& column, bool alt)
{
    // With alt, "ALINE1" becomes "ALINE1_A" and "Tax1Name" becomes "Tax1Name_A", while "Tax1"
    // stays as it is.
    return column + (alt && !isRate(column) ? QStringLiteral("_A") : QString());
}

bool SysInfoStore::validRate(double rate)
{
    // Rates are fractions: 0.15 passes, 15 does not. NaN fails both comparisons and is refused
    // too.
    return rate >= 0 && rate <= 1;
}

bool SysInfoStore::read(bool alt, QHash<QString, QString>* texts, bool* found, QSqlQuery* failed)
{
    *found = false;
    QStringList names;
    for (const QString& column : columns())
        names << columnName(column, alt);
    QSqlQuery query;
    if (!AdminSql::run(query,
                       QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM SysInfo"),
                       {}, failed))
        return false;
    // No details is not a failure: the result is true with *found false. Callers need both values
    // to tell this from a failed statement.
    if (!query.next() || query.value(0).isNull())
        return true;
    *found = true;
    // The keys are the main-language names even when the "_A" columns were read, so the texts can
    // go back through write() in either language.
    for (int i = 0; i < columns().size(); ++i)
        texts->insert(columns().at(i), Db::storedText(query.value(i)));
    return true;
}

bool SysInfoStore::write(bool alt, const Details& details, QSqlQuery* failed)
{
    // Both rates are checked before any SQL is built. This refusal leaves *failed untouched, so
    // false does not always come with a query error.
    if (!validRate(details.tax1) || !validRate(details.tax2))
        return false;
    // The order of the update.
    static const char* const storeOrder[] = {"ALINE1",
                                             "ALINE2",
                                             "ALINE3",
                                             "ALINE4",
                                             "ALINE5",
                                             "ALINE6",
                                             "ALINE7",
                                             "InvFooter",
                                             "InvFooter1",
                                             "RecFooter",
                                             "StatementFooter1",
                                             "StatementFooter2",
                                             "StatementFooter3",
                                             "HandOverFooter",
                                             "LABEL2",
                                             "LABEL3",
                                             "Tax1",
                                             "Tax1Name",
                                             "Tax2",
                                             "Tax2Name"};
    QStringList assignments;
    QVariantList values;
    // Each pass appends one assignment and one value, which keeps the placeholders and the bound
    // values in step. A new column has to be added here and in columns().
    for (const char* name : storeOrder) {
        const QString column = QLatin1String(name);
        assignments << columnName(column, alt) + QStringLiteral("=?");
        // The rates come from the numeric fields; a "Tax1" or "Tax2" entry in the texts is
        // ignored. Fill both fields even when only texts changed, since their default of 0 would
        // be stored.
        if (column == QLatin1String("Tax1"))
            values << DispenseStore::sqlNumber(details.tax1);
        else if (column == QLatin1String("Tax2"))
            values << DispenseStore::sqlNumber(details.tax2);
        else
            values << Db::notNull(details.texts.value(column).trimmed());
    }
    QSqlQuery update;
    // There is no WHERE, as the table is meant to hold one row; on an empty table the update
    // changes nothing.
    return AdminSql::run(update, QStringLiteral("UPDATE SysInfo SET ") + assignments.join(QLatin1Char(',')), values,
                         failed);
}
