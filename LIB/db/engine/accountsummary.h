// Whether the database keeps the ledger's per-account summary whole (AccountSummary, made and
// kept by the installer's triggers on Journal and Owner; see dbsetup/ledgersummary.h). The debt
// reports read it to find the accounts that owe only when it is whole: the table and every one
// of its triggers there (and, on PostgreSQL, enabled). A table without its triggers no longer
// follows the ledger (a restore or an upgrade stopped half-way by an older version left such
// tables), so it is read as no summary at all; the reports then read the whole ledger, as on a
// database not yet upgraded or a Galera node, which keep none. This is the one check: every
// reader, the installer and the upgrade ask it.
#ifndef ACCOUNTSUMMARY_H
#define ACCOUNTSUMMARY_H

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace AccountSummary {

// The table's name.
QString table();

// A trigger of the summary and the table it fires on, as the database lists them (PostgreSQL
// one trigger on Journal takes the insert, update and delete of a row).
struct Trigger {
    QString name;
    QString table;
};
// The triggers that keep the summary on a database of that driver ("QSQLITE", "QMYSQL3",
// "QPSQL7"; the suite's driver names).
QList<Trigger> triggers(const QString& settingsDriver);

enum State {
    Absent,  // no table (triggers left behind with no table keep nothing: none is read)
    Whole,   // the table and every trigger
    Partial, // the table without one or more of its triggers
    Unknown, // the database's catalogue could not be read
};
State state(const QSqlDatabase& db = QSqlDatabase::database());
// The names of the summary's triggers that the database has (lower case), whatever the table.
QStringList presentTriggers(const QSqlDatabase& db, bool* ok);

// True when the summary is whole: the debt reports may read it.
bool kept(const QSqlDatabase& db = QSqlDatabase::database());

} // namespace AccountSummary

#endif
