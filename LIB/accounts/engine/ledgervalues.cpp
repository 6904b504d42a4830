/*
 * Turns database variants into the dates, codes and amounts that ledger code compares and prints.
 * dateText() chains dateOf() and day(), so a value that yields no valid date ends as an empty
 * string.
 */
#include "ledgervalues.h"

#include "accountmath.h"
#include "dbreconnect.h"
#include "money.h"
#include "storedtext.h"

QString LedgerValues::day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate LedgerValues::dateOf(const QVariant& value)
{
    if (value.isNull())
        return QDate();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // The format must match the whole string, so a text such as "2024-03-05 10:15:00" is first cut
    // to its ten leading characters, "2024-03-05".
    return QDate::fromString(Db::storedText(value).trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString LedgerValues::dateText(const QVariant& value)
{
    const QDate date = dateOf(value);
    return date.isValid() ? day(date) : QString();
}

QString LedgerValues::code(const QVariant& value)
{
    return Db::storedText(value).trimmed();
}

double LedgerValues::sum(const QVariant& value)
{
    return Money::nearestCents(value.toDouble());
}

QString LedgerValues::decimalText(const QVariant& value)
{
    return value.isNull() ? QString() : AccountMath::plain(value.toDouble());
}

bool LedgerValues::exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    return Db::select(query, sql, values);
}
