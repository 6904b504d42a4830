#include "ledgersummary.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

using DbSchema::Dialect;

// A row counts in the summary unless it is a quote or a voided receipt (or has no account).
QString counts(const char* row)
{
    return QStringLiteral("%1.AccountNumber IS NOT NULL AND %1.Description NOT IN ('Q','VR')").arg(QLatin1String(row));
}
QString balance(const char* row)
{
    return QStringLiteral("(CASE WHEN %1.Description IN ('VF','VI') THEN 0 ELSE COALESCE(%1.Amount-%1.Rounding,0) END)")
        .arg(QLatin1String(row));
}
QString voided(const char* row)
{
    return QStringLiteral("(CASE WHEN %1.Description IN ('VF','VI') THEN COALESCE(%1.Amount-%1.Rounding,0) ELSE 0 END)")
        .arg(QLatin1String(row));
}
QString paid(const char* row)
{
    return QStringLiteral("(CASE WHEN %1.Description IN ('R','RF') THEN COALESCE(%1.Amount-%1.Rounding,0) ELSE 0 END)")
        .arg(QLatin1String(row));
}
QString invoiced(const char* row)
{
    return QStringLiteral("(CASE WHEN %1.Description='I' THEN COALESCE(%1.Amount-%1.Rounding,0) ELSE 0 END)")
        .arg(QLatin1String(row));
}
// The summary row of the row's account moved by the row, with sign "+" or "-".
QString moveBy(const char* row, const char* sign)
{
    return QStringLiteral("UPDATE AccountSummary SET Balance=Balance%2%3,Voided=Voided%2%4,Paid=Paid%2%5,"
                          "Invoiced=Invoiced%2%6,Entries=Entries%2%7 WHERE AccountNumber=%1.AccountNumber")
        .arg(QLatin1String(row), QLatin1String(sign), balance(row), voided(row), paid(row), invoiced(row), QStringLiteral("1"));
}

const char* const triggerNames[] = {"Journal_summary_insert", "Journal_summary_update", "Journal_summary_delete",
                                    "Owner_summary_insert"};

bool runAll(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text() + QLatin1Char('\n') + sql;
            return false;
        }
    }
    return true;
}

bool hasTable(QSqlDatabase& db, const QString& name)
{
    for (const QString& t : db.tables(QSql::Tables))
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList presentTriggers(QSqlDatabase& db, Dialect dialect, bool* ok)
{
    QSqlQuery q(db);
    const QString sql = dialect == DbSchema::Sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'")
        : dialect == DbSchema::MySql
        ? QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA=DATABASE()")
        : QStringLiteral("SELECT tgname FROM pg_trigger WHERE NOT tgisinternal");
    QStringList names;
    *ok = q.exec(sql);
    while (*ok && q.next())
        names << q.value(0).toString().toLower();
    return names;
}

} // namespace

bool LedgerSummary::isInstalled(QSqlDatabase& db, const QString& settingsDriver)
{
    return isInstalled(db, DbSchema::dialectOf(settingsDriver));
}

bool LedgerSummary::isInstalled(QSqlDatabase& db, Dialect dialect)
{
    if (!hasTable(db, table()))
        return false;
    bool ok = false;
    const QStringList present = presentTriggers(db, dialect, &ok);
    if (!ok)
        return false;
    for (const char* name : triggerNames) {
        const QString n = QString::fromLatin1(name).toLower();
        if (dialect == DbSchema::Postgres && (n == QLatin1String("journal_summary_update") || n == QLatin1String("journal_summary_delete")))
            continue; // one trigger takes the three events
        if (!present.contains(n))
            return false;
    }
    return true;
}

QString LedgerSummary::table()
{
    return QStringLiteral("AccountSummary");
}

QString LedgerSummary::tableStatement(Dialect)
{
    return QStringLiteral("CREATE TABLE AccountSummary ("
                          "AccountNumber INT4 NOT NULL, "
                          "Balance DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Voided DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Paid DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Invoiced DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Entries INT4 NOT NULL DEFAULT 0, "
                          "PRIMARY KEY (AccountNumber))");
}

QStringList LedgerSummary::triggerStatements(Dialect dialect)
{
    QStringList list;
    const QString fresh = QStringLiteral("INSERT INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                                         "SELECT %1.AccountNumber,0,0,0,0,0 WHERE NOT EXISTS "
                                         "(SELECT 1 FROM AccountSummary WHERE AccountNumber=%1.AccountNumber)");
    switch (dialect) {
    case DbSchema::Sqlite:
        // The row of an account is made when missing (no conflict clause: the one of the outer
        // statement would take its place).
        list << QStringLiteral("CREATE TRIGGER Journal_summary_insert AFTER INSERT ON Journal WHEN %1 BEGIN %2; %3; END")
                    .arg(counts("NEW"), fresh.arg(QLatin1String("NEW")), moveBy("NEW", "+"));
        list << QStringLiteral("CREATE TRIGGER Journal_summary_update AFTER UPDATE OF AccountNumber,Description,Amount,"
                               "Rounding ON Journal BEGIN %1 AND %2; %3 AND %4; %5 AND %4; END")
                    .arg(moveBy("OLD", "-"), counts("OLD"), fresh.arg(QLatin1String("NEW")), counts("NEW"),
                         moveBy("NEW", "+"));
        list << QStringLiteral("CREATE TRIGGER Journal_summary_delete AFTER DELETE ON Journal WHEN %1 BEGIN %2; END")
                    .arg(counts("OLD"), moveBy("OLD", "-"));
        list << QStringLiteral("CREATE TRIGGER Owner_summary_insert AFTER INSERT ON Owner BEGIN %1; END")
                    .arg(fresh.arg(QLatin1String("NEW")));
        break;
    case DbSchema::MySql: {
        // By the key alone: a missing row (an account without its Owner row) is made after.
        const QString add = QStringLiteral(
                                "IF %1 THEN %2; IF ROW_COUNT()=0 THEN INSERT INTO AccountSummary "
                                "(AccountNumber,Balance,Voided,Paid,Invoiced,Entries) VALUES (NEW.AccountNumber,%3,%4,%5,%6,1) "
                                "ON DUPLICATE KEY UPDATE Balance=Balance+VALUES(Balance),Voided=Voided+VALUES(Voided),"
                                "Paid=Paid+VALUES(Paid),Invoiced=Invoiced+VALUES(Invoiced),Entries=Entries+1; "
                                "END IF; END IF;")
                                .arg(counts("NEW"), moveBy("NEW", "+"), balance("NEW"), voided("NEW"), paid("NEW"),
                                     invoiced("NEW"));
        const QString remove = QStringLiteral("IF %1 THEN %2; END IF;").arg(counts("OLD"), moveBy("OLD", "-"));
        // MySQL fires on every update: one that leaves the four columns as they were (a status
        // or a link) does nothing.
        const QString same = QStringLiteral("OLD.AccountNumber<=>NEW.AccountNumber AND OLD.Description<=>NEW.Description "
                                            "AND OLD.Amount<=>NEW.Amount AND OLD.Rounding<=>NEW.Rounding");
        list << QStringLiteral("CREATE TRIGGER Journal_summary_insert AFTER INSERT ON Journal FOR EACH ROW BEGIN %1 END")
                    .arg(add);
        list << QStringLiteral("CREATE TRIGGER Journal_summary_update AFTER UPDATE ON Journal FOR EACH ROW BEGIN "
                               "IF NOT (%1) THEN %2 %3 END IF; END")
                    .arg(same, remove, add);
        list << QStringLiteral("CREATE TRIGGER Journal_summary_delete AFTER DELETE ON Journal FOR EACH ROW BEGIN %1 END")
                    .arg(remove);
        list << QStringLiteral("CREATE TRIGGER Owner_summary_insert AFTER INSERT ON Owner FOR EACH ROW "
                               "INSERT IGNORE INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                               "VALUES (NEW.AccountNumber,0,0,0,0,0)");
        break;
    }
    case DbSchema::Postgres:
        list << QStringLiteral(
                    "CREATE OR REPLACE FUNCTION account_summary_journal() RETURNS trigger LANGUAGE plpgsql AS $summary$ "
                    "BEGIN "
                    "IF TG_OP='UPDATE' OR TG_OP='DELETE' THEN IF %1 THEN %2; END IF; END IF; "
                    "IF TG_OP='UPDATE' OR TG_OP='INSERT' THEN IF %3 THEN "
                    "INSERT INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                    "VALUES (NEW.AccountNumber,%4,%5,%6,%7,1) "
                    "ON CONFLICT (AccountNumber) DO UPDATE SET Balance=AccountSummary.Balance+EXCLUDED.Balance,"
                    "Voided=AccountSummary.Voided+EXCLUDED.Voided,Paid=AccountSummary.Paid+EXCLUDED.Paid,"
                    "Invoiced=AccountSummary.Invoiced+EXCLUDED.Invoiced,Entries=AccountSummary.Entries+1; "
                    "END IF; END IF; "
                    "RETURN NULL; END $summary$")
                    .arg(counts("OLD"), moveBy("OLD", "-"), counts("NEW"), balance("NEW"), voided("NEW"), paid("NEW"),
                         invoiced("NEW"));
        list << QStringLiteral(
            "CREATE OR REPLACE FUNCTION account_summary_owner() RETURNS trigger LANGUAGE plpgsql AS $summary$ "
            "BEGIN INSERT INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
            "VALUES (NEW.AccountNumber,0,0,0,0,0) "
            "ON CONFLICT (AccountNumber) DO NOTHING; RETURN NULL; END $summary$");
        list << QStringLiteral("CREATE TRIGGER Journal_summary_insert AFTER INSERT OR DELETE OR UPDATE OF AccountNumber,"
                               "Description,Amount,Rounding ON Journal FOR EACH ROW EXECUTE PROCEDURE account_summary_journal()");
        list << QStringLiteral("CREATE TRIGGER Owner_summary_insert AFTER INSERT ON Owner FOR EACH ROW "
                               "EXECUTE PROCEDURE account_summary_owner()");
        break;
    }
    return list;
}

QStringList LedgerSummary::dropTriggerStatements(Dialect dialect)
{
    QStringList list;
    for (const char* name : triggerNames) {
        const QString n = QLatin1String(name);
        if (dialect == DbSchema::Postgres) {
            if (n.startsWith(QLatin1String("Journal_summary_insert")))
                list << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON Journal").arg(n);
            else if (n.startsWith(QLatin1String("Owner")))
                list << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON Owner").arg(n);
        } else {
            list << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(n);
        }
    }
    return list;
}

QStringList LedgerSummary::rebuildStatements()
{
    return {QStringLiteral("DELETE FROM AccountSummary"),
            QStringLiteral("INSERT INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                           "SELECT AccountNumber,"
                           "COALESCE(SUM(CASE WHEN Description IN ('VF','VI') THEN 0 ELSE Amount-Rounding END),0),"
                           "COALESCE(SUM(CASE WHEN Description IN ('VF','VI') THEN Amount-Rounding ELSE 0 END),0),"
                           "COALESCE(SUM(CASE WHEN Description IN ('R','RF') THEN Amount-Rounding ELSE 0 END),0),"
                           "COALESCE(SUM(CASE WHEN Description='I' THEN Amount-Rounding ELSE 0 END),0),"
                           "COUNT(*) FROM Journal WHERE AccountNumber IS NOT NULL AND Description NOT IN ('Q','VR') "
                           "GROUP BY AccountNumber"),
            QStringLiteral("INSERT INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                           "SELECT Owner.AccountNumber,0,0,0,0,0 FROM Owner WHERE Owner.AccountNumber IS NOT NULL AND NOT EXISTS "
                           "(SELECT 1 FROM AccountSummary WHERE AccountSummary.AccountNumber=Owner.AccountNumber)")};
}

bool LedgerSummary::suspend(QSqlDatabase& db, const QString& settingsDriver, QString* error)
{
    return runAll(db, dropTriggerStatements(DbSchema::dialectOf(settingsDriver)), error);
}

bool LedgerSummary::install(QSqlDatabase& db, const QString& settingsDriver, QString* error, bool ownTransaction,
                            QStringList* done)
{
    return install(db, DbSchema::dialectOf(settingsDriver), error, ownTransaction, done);
}

bool LedgerSummary::keptOn(QSqlDatabase& db, Dialect dialect)
{
    if (dialect != DbSchema::MySql)
        return true;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT @@wsrep_on")) || !q.next())
        return true; // a server without Galera has no such variable
    const QString on = q.value(0).toString().trimmed();
    return !(on == QLatin1String("1") || on.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0);
}

bool LedgerSummary::install(QSqlDatabase& db, Dialect dialect, QString* error, bool ownTransaction, QStringList* done)
{
    if (!keptOn(db, dialect))
        return true;
    // A database without the ledger or the clients (a part of the schema) has nothing to sum.
    if (!hasTable(db, QStringLiteral("Journal")) || !hasTable(db, QStringLiteral("Owner")))
        return true;
    if (!hasTable(db, table())) {
        if (!runAll(db, {tableStatement(dialect)}, error))
            return false;
        if (done)
            *done << QStringLiteral("Added the table %1").arg(table());
    }
    // The triggers are made anew only when one is missing: a restore that could not take them
    // away (PostgreSQL lets only the tables' owner drop a trigger) rebuilds the summary alone.
    if (!isInstalled(db, dialect)
        && (!runAll(db, dropTriggerStatements(dialect), error) || !runAll(db, triggerStatements(dialect), error)))
        return false;
    const bool own = ownTransaction && db.transaction();
    if (!runAll(db, rebuildStatements(), error)) {
        if (own)
            db.rollback();
        return false;
    }
    if (own && !db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (done)
        *done << QStringLiteral("Rebuilt the account summary of the ledger");
    return true;
}
