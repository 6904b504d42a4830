#include "accountsummary.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "database.h"
#include "dbreconnect.h"

namespace {

struct Listed {
    bool ok = false;
    bool table = false;
    QList<AccountSummary::Trigger> triggers; // lower case
};

// The summary's table and every trigger of the database with the table it fires on, in one
// read of the catalogue. A MariaDB account sees only the triggers of the tables it holds the
// TRIGGER right on: without that right the summary reads as not whole. MariaDB narrows a read of
// its trigger catalogue to one database only by the triggers' table's schema
// (EVENT_OBJECT_SCHEMA); by TRIGGER_SCHEMA it opens the trigger files of every database on the
// server and waits behind any of them being created or dropped.
Listed list(const QSqlDatabase& db)
{
    Listed out;
    const QString driver = Db::driverOf(db);
    QString sql;
    if (Db::isSqlite(driver))
        sql = QStringLiteral("SELECT type, LOWER(name), LOWER(tbl_name) FROM sqlite_master "
                             "WHERE (type='table' AND LOWER(name)='accountsummary') OR type='trigger'");
    else if (Db::isMySql(driver))
        sql = QStringLiteral("SELECT 'table', LOWER(TABLE_NAME), '' FROM information_schema.TABLES "
                             "WHERE TABLE_SCHEMA=DATABASE() AND LOWER(TABLE_NAME)='accountsummary' "
                             "UNION ALL SELECT 'trigger', LOWER(TRIGGER_NAME), LOWER(EVENT_OBJECT_TABLE) "
                             "FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA=DATABASE()");
    else
        // A disabled trigger (ALTER TABLE ... DISABLE TRIGGER) keeps nothing: it counts as missing.
        sql = QStringLiteral("SELECT 'table', LOWER(c.relname), '' FROM pg_class c WHERE c.relkind IN ('r','p') "
                             "AND LOWER(c.relname)='accountsummary' AND pg_table_is_visible(c.oid) "
                             "UNION ALL SELECT 'trigger', LOWER(t.tgname), LOWER(c.relname) FROM pg_trigger t "
                             "JOIN pg_class c ON c.oid=t.tgrelid WHERE NOT t.tgisinternal AND t.tgenabled<>'D' "
                             "AND pg_table_is_visible(c.oid)");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Db::select(q, sql, {}, db))
        return out;
    while (q.next()) {
        if (q.value(0).toString() == QLatin1String("table"))
            out.table = true;
        else
            out.triggers << AccountSummary::Trigger{q.value(1).toString(), q.value(2).toString()};
    }
    out.ok = true;
    return out;
}

} // namespace

QString AccountSummary::table()
{
    return QStringLiteral("AccountSummary");
}

QList<AccountSummary::Trigger> AccountSummary::triggers(const QString& settingsDriver)
{
    if (!Db::isSqlite(settingsDriver) && !Db::isMySql(settingsDriver))
        return {{QStringLiteral("Journal_summary_insert"), QStringLiteral("Journal")},
                {QStringLiteral("Owner_summary_insert"), QStringLiteral("Owner")}};
    return {{QStringLiteral("Journal_summary_insert"), QStringLiteral("Journal")},
            {QStringLiteral("Journal_summary_update"), QStringLiteral("Journal")},
            {QStringLiteral("Journal_summary_delete"), QStringLiteral("Journal")},
            {QStringLiteral("Owner_summary_insert"), QStringLiteral("Owner")}};
}

QStringList AccountSummary::presentTriggers(const QSqlDatabase& db, bool* ok)
{
    const Listed listed = list(db);
    if (ok)
        *ok = listed.ok;
    QStringList names;
    for (const Trigger& wanted : triggers(Db::driverOf(db)))
        for (const Trigger& t : listed.triggers)
            if (t.name == wanted.name.toLower() && t.table == wanted.table.toLower())
                names << t.name;
    return names;
}

AccountSummary::State AccountSummary::state(const QSqlDatabase& db)
{
    const Listed listed = list(db);
    if (!listed.ok)
        return Unknown;
    if (!listed.table)
        return Absent;
    for (const Trigger& wanted : triggers(Db::driverOf(db))) {
        bool found = false;
        for (const Trigger& t : listed.triggers)
            found = found || (t.name == wanted.name.toLower() && t.table == wanted.table.toLower());
        if (!found)
            return Partial;
    }
    return Whole;
}

bool AccountSummary::kept(const QSqlDatabase& db)
{
    return state(db) == Whole;
}
