// The values of ledger and account rows as the account documents and runs read them, without
// widgets: dates of either storage (a date on MariaDB and PostgreSQL, "yyyy-MM-dd" text on
// SQLite), padded codes, money sums to the cent, decimals as the working dialect writes them,
// and one prepared statement with its values bound in order.
#ifndef LEDGERVALUES_H
#define LEDGERVALUES_H

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace LedgerValues {
// The day as the ledger stores it: "yyyy-MM-dd".
QString day(const QDate& date);
// A date column (a text that carries a time after the date counts by its date); invalid when
// null or no date.
QDate dateOf(const QVariant& value);
// That date as "yyyy-MM-dd", empty when it is no date.
QString dateText(const QVariant& value);
// A code column (CHAR(2) keeps its padding on PostgreSQL).
QString code(const QVariant& value);
// A money sum of the database, to the cent.
double sum(const QVariant& value);
// A decimal column as the working dialect writes it: two decimals and a point; empty for null.
QString decimalText(const QVariant& value);
// Runs sql with the values bound in order through the layer (Db::select: again after a lost
// connection). A statement that cannot be prepared is not run: running it would clear the
// preparation's error, and the failure would read as an empty result.
bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList());
} // namespace LedgerValues

#endif
