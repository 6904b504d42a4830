// The names of the suite's own tables, shared by the schema (dbsetup), the backup writer and
// the restore: a table that is not listed here (sqlite_sequence, sqlite_stat1, a scratch
// table left behind) is no part of a backup.
#ifndef SCHEMATABLES_H
#define SCHEMATABLES_H

#include <QString>
#include <QStringList>

namespace SchemaTables {
// The 38 tables, in the order of the MySQL script.
const QStringList& names();
// The listed spelling of a table name given in any case; empty when it is not listed.
QString schemaName(const QString& anyCase);
// The five patient queues, whose counters the daily cash-up sets back to 1 when a queue is
// empty (on MySQL by ALTER TABLE: the stations' database account holds that right on these
// tables alone).
const QStringList& queueTables();
}

#endif
