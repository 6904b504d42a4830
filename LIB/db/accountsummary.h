// Whether the database keeps the ledger's per-account summary (AccountSummary, made and kept by
// the installer's triggers on Journal; see dbsetup/ledgersummary.h). The debt reports read it to
// find the accounts that owe; on a database not yet upgraded they read the whole ledger as
// before.
#ifndef ACCOUNTSUMMARY_H
#define ACCOUNTSUMMARY_H

#include <QSqlDatabase>
#include <QStringList>

namespace AccountSummary {
inline bool kept(const QSqlDatabase& db = QSqlDatabase::database())
{
    for (const QString& t : db.tables(QSql::Tables))
        if (t.compare(QLatin1String("AccountSummary"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace AccountSummary

#endif
