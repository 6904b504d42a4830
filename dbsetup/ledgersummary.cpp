#include "ledgersummary.h"

#include <QSqlError>
#include <QSqlQuery>

#include "accountsummary.h"
#include "database.h"
#include "dbtransaction.h"
#include "ledgerrules.h"

namespace {

using DbSchema::Dialect;

// The ledger's rules (LedgerRules) over the row of a trigger ("NEW", "OLD") or of a statement:
// which rows the summary sums, and what each adds to its figures.
QString counts(const char* row)
{
    return LedgerRules::summed(QLatin1String(row));
}
QString balance(const char* row)
{
    return LedgerRules::balancePart(QLatin1String(row));
}
QString voided(const char* row)
{
    return LedgerRules::voidedPart(QLatin1String(row));
}
QString paid(const char* row)
{
    return LedgerRules::paidPart(QLatin1String(row));
}
QString invoiced(const char* row)
{
    return LedgerRules::invoicedPart(QLatin1String(row));
}
// The summary row of the row's account moved by the row, with sign "+" or "-".
QString moveBy(const char* row, const char* sign)
{
    return QStringLiteral("UPDATE AccountSummary SET Balance=Balance%2%3,Voided=Voided%2%4,Paid=Paid%2%5,"
                          "Invoiced=Invoiced%2%6,Entries=Entries%2%7 WHERE AccountNumber=%1.AccountNumber")
        .arg(QLatin1String(row), QLatin1String(sign), balance(row), voided(row), paid(row), invoiced(row), QStringLiteral("1"));
}

// The switch a load sets for itself (see the head of ledgersummary.h): its name as the triggers
// read it tells this version's triggers from older ones.
const char* const mysqlSwitch = "@clinova_summary_off";
const char* const postgresSwitch = "clinova.summary_off";

// MariaDB: the table a summary is filled under before it is renamed into place.
QString buildTable()
{
    return QStringLiteral("AccountSummaryBuild");
}

QString settingsDriver(Dialect dialect)
{
    return dialect == DbSchema::Sqlite ? QStringLiteral("QSQLITE")
        : dialect == DbSchema::MySql   ? QStringLiteral("QMYSQL3")
                                       : QStringLiteral("QPSQL7");
}

// Every statement passes the statement hook (tests stop a run at a chosen one).
bool run(QSqlDatabase& db, const QString& sql, QString* error, QSqlError* failure = nullptr)
{
    Db::statementHook(sql);
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (failure)
        *failure = q.lastError();
    if (error)
        *error = q.lastError().text() + QLatin1Char('\n') + sql;
    return false;
}

bool runAll(QSqlDatabase& db, const QStringList& statements, QString* error)
{
    for (const QString& sql : statements)
        if (!run(db, sql, error))
            return false;
    return true;
}

// Runs them all, whatever fails (taking away what a failed step made).
void runEach(QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& sql : statements)
        run(db, sql, nullptr);
}

bool hasTable(QSqlDatabase& db, const QString& name)
{
    for (const QString& t : db.tables(QSql::Tables))
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool hasLedger(QSqlDatabase& db)
{
    return hasTable(db, QStringLiteral("Journal")) && hasTable(db, QStringLiteral("Owner"));
}

// A transaction of the summary's own (SQLite and PostgreSQL), its begin and commit hooked.
bool begin(QSqlDatabase& db, QString* error)
{
    Db::statementHook(QStringLiteral("BEGIN"));
    if (db.transaction())
        return true;
    if (error)
        *error = db.lastError().text();
    return false;
}
bool commit(QSqlDatabase& db, QString* error)
{
    Db::statementHook(QStringLiteral("COMMIT"));
    if (db.commit())
        return true;
    if (error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}

// The count of accounts whose summary differs from the ledger; -1 when it could not be read.
int differences(QSqlDatabase& db, QString* error)
{
    const QString sql = LedgerSummary::differenceStatement();
    Db::statementHook(sql);
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        if (error)
            *error = q.lastError().text() + QLatin1Char('\n') + sql;
        return -1;
    }
    return q.value(0).toInt();
}

// Whether the triggers there are this version's (they read the load's switch). SQLite's have
// no switch: a load drops them inside its transaction.
bool triggersCurrent(QSqlDatabase& db, Dialect dialect, bool* ok)
{
    *ok = true;
    if (dialect == DbSchema::Sqlite)
        return true;
    const QString sql = dialect == DbSchema::MySql
        ? QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA=DATABASE() "
                         "AND LOWER(TRIGGER_NAME) IN ('journal_summary_insert','journal_summary_update',"
                         "'journal_summary_delete','owner_summary_insert') AND ACTION_STATEMENT LIKE '%")
            + QLatin1String(mysqlSwitch) + QStringLiteral("%' AND ACTION_STATEMENT LIKE '%HANDLER FOR 1146%'")
        : QStringLiteral(
              "SELECT COUNT(*) FROM pg_proc WHERE proname IN ('account_summary_journal','account_summary_owner') "
              "AND pg_function_is_visible(oid) AND prosrc LIKE '%")
            + QLatin1String(postgresSwitch) + QStringLiteral("%'");
    Db::statementHook(sql);
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        *ok = false;
        return false;
    }
    return q.value(0).toInt() == (dialect == DbSchema::MySql ? 4 : 2);
}

} // namespace

QString LedgerSummary::table()
{
    return AccountSummary::table();
}

bool LedgerSummary::isInstalled(QSqlDatabase& db, const QString&)
{
    return AccountSummary::kept(db);
}

bool LedgerSummary::isInstalled(QSqlDatabase& db, Dialect)
{
    return AccountSummary::kept(db);
}

QString LedgerSummary::tableStatement(Dialect, const QString& name)
{
    return QStringLiteral("CREATE TABLE %1 ("
                          "AccountNumber INT4 NOT NULL, "
                          "Balance DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Voided DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Paid DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Invoiced DECIMAL(14,2) NOT NULL DEFAULT 0, "
                          "Entries INT4 NOT NULL DEFAULT 0, "
                          "PRIMARY KEY (AccountNumber))")
        .arg(name);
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
        // Each body does nothing while the table is missing (error 1146 is handled: MariaDB makes
        // the triggers before the table, see the head) or while the session's load switch is set.
        const QString guard = QStringLiteral("DECLARE CONTINUE HANDLER FOR 1146 BEGIN END; IF COALESCE(%1,0)=0")
                                  .arg(QLatin1String(mysqlSwitch));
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
        list << QStringLiteral("CREATE TRIGGER Journal_summary_insert AFTER INSERT ON Journal FOR EACH ROW BEGIN "
                               "%1 THEN %2 END IF; END")
                    .arg(guard, add);
        list << QStringLiteral("CREATE TRIGGER Journal_summary_update AFTER UPDATE ON Journal FOR EACH ROW BEGIN "
                               "%1 AND NOT (%2) THEN %3 %4 END IF; END")
                    .arg(guard, same, remove, add);
        list << QStringLiteral("CREATE TRIGGER Journal_summary_delete AFTER DELETE ON Journal FOR EACH ROW BEGIN "
                               "%1 THEN %2 END IF; END")
                    .arg(guard, remove);
        list << QStringLiteral(
                    "CREATE TRIGGER Owner_summary_insert AFTER INSERT ON Owner FOR EACH ROW BEGIN "
                    "%1 THEN INSERT IGNORE INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                    "VALUES (NEW.AccountNumber,0,0,0,0,0); END IF; END")
                    .arg(guard);
        break;
    }
    case DbSchema::Postgres: {
        // A load sets the switch for its own transaction (SET LOCAL): the rows it writes are
        // summed once at its end.
        const QString off = QStringLiteral("IF current_setting('%1', true)='on' THEN RETURN NULL; END IF; ")
                                .arg(QLatin1String(postgresSwitch));
        list
            << QStringLiteral(
                   "CREATE OR REPLACE FUNCTION account_summary_journal() RETURNS trigger LANGUAGE plpgsql AS $summary$ "
                   "BEGIN %8"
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
                        invoiced("NEW"), off);
        list << QStringLiteral(
                    "CREATE OR REPLACE FUNCTION account_summary_owner() RETURNS trigger LANGUAGE plpgsql AS $summary$ "
                    "BEGIN %1INSERT INTO AccountSummary (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                    "VALUES (NEW.AccountNumber,0,0,0,0,0) "
                    "ON CONFLICT (AccountNumber) DO NOTHING; RETURN NULL; END $summary$")
                    .arg(off);
        list << QStringLiteral("CREATE TRIGGER Journal_summary_insert AFTER INSERT OR DELETE OR UPDATE OF AccountNumber,"
                               "Description,Amount,Rounding ON Journal FOR EACH ROW EXECUTE PROCEDURE account_summary_journal()");
        list << QStringLiteral("CREATE TRIGGER Owner_summary_insert AFTER INSERT ON Owner FOR EACH ROW "
                               "EXECUTE PROCEDURE account_summary_owner()");
        break;
    }
    }
    return list;
}

QStringList LedgerSummary::dropTriggerStatements(Dialect dialect)
{
    QStringList list;
    for (const AccountSummary::Trigger& t : AccountSummary::triggers(settingsDriver(dialect))) {
        if (dialect == DbSchema::Postgres)
            list << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(t.name, t.table);
        else
            list << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(t.name);
    }
    return list;
}

QStringList LedgerSummary::fillStatements(const QString& into)
{
    return {QStringLiteral("INSERT INTO %1 (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                           "SELECT AccountNumber,COALESCE(SUM(%2),0),COALESCE(SUM(%3),0),COALESCE(SUM(%4),0),"
                           "COALESCE(SUM(%5),0),COUNT(*) FROM Journal WHERE %6 GROUP BY AccountNumber")
                .arg(into, LedgerRules::balancePart(), LedgerRules::voidedPart(), LedgerRules::paidPart(),
                     LedgerRules::invoicedPart(), LedgerRules::summed()),
            QStringLiteral(
                "INSERT INTO %1 (AccountNumber,Balance,Voided,Paid,Invoiced,Entries) "
                "SELECT Owner.AccountNumber,0,0,0,0,0 FROM Owner WHERE Owner.AccountNumber IS NOT NULL AND NOT EXISTS "
                "(SELECT 1 FROM %1 WHERE %1.AccountNumber=Owner.AccountNumber)")
                .arg(into)};
}

QStringList LedgerSummary::rebuildStatements()
{
    return QStringList{QStringLiteral("DELETE FROM AccountSummary")} + fillStatements();
}

QString LedgerSummary::differenceStatement()
{
    return QStringLiteral(
               "SELECT COUNT(*) FROM (SELECT AccountNumber FROM ("
               "SELECT Journal.AccountNumber AS AccountNumber, SUM(%1) AS B, SUM(%2) AS V, SUM(%3) AS P, "
               "SUM(%4) AS I, COUNT(*) AS E FROM Journal WHERE %5 GROUP BY Journal.AccountNumber "
               "UNION ALL SELECT AccountNumber, -Balance, -Voided, -Paid, -Invoiced, -Entries FROM AccountSummary"
               ") parts GROUP BY AccountNumber HAVING ABS(SUM(B))>0.001 OR ABS(SUM(V))>0.001 "
               "OR ABS(SUM(P))>0.001 OR ABS(SUM(I))>0.001 OR SUM(E)<>0) differing")
        .arg(balance("Journal"), voided("Journal"), paid("Journal"), invoiced("Journal"), counts("Journal"));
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

// ---- the load --------------------------------------------------------------------------------

LedgerSummary::Load::Load(QSqlDatabase db, Dialect dialect)
    : m_db(db)
    , m_dialect(dialect)
{
}

void LedgerSummary::Load::prepare()
{
    m_keep = keptOn(m_db, m_dialect) && hasLedger(m_db);
    m_whole = m_keep && AccountSummary::state(m_db) == AccountSummary::Whole;
    m_off = false;
    m_warning.clear();
}

bool LedgerSummary::Load::begin(QString* error)
{
    if (!m_whole)
        return true;
    bool ok;
    if (m_dialect == DbSchema::Sqlite)
        ok = runAll(m_db, dropTriggerStatements(m_dialect), error);
    else if (m_dialect == DbSchema::Postgres)
        ok = run(m_db, QStringLiteral("SET LOCAL %1 = 'on'").arg(QLatin1String(postgresSwitch)), error);
    else
        ok = run(m_db, QStringLiteral("SET %1 = 1").arg(QLatin1String(mysqlSwitch)), error);
    m_off = ok;
    return ok;
}

bool LedgerSummary::Load::finish(QString* error)
{
    if (!m_keep)
        return true;
    if (m_whole)
        return runAll(m_db, rebuildStatements(), error)
            && (m_dialect != DbSchema::Sqlite || runAll(m_db, triggerStatements(m_dialect), error));
    if (m_dialect == DbSchema::MySql)
        return true; // made after the commit (end)
    // Made within the load's transaction; when it cannot be (PostgreSQL: a table of another
    // owner), the rows still go in and the summary stays as it was.
    if (!run(m_db, QStringLiteral("SAVEPOINT account_summary"), error))
        return false;
    if (make(m_db, m_dialect, true, nullptr, &m_warning))
        return run(m_db, QStringLiteral("RELEASE SAVEPOINT account_summary"), error);
    return run(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT account_summary"), error)
        && run(m_db, QStringLiteral("RELEASE SAVEPOINT account_summary"), error);
}

bool LedgerSummary::Load::end(bool committed, QStringList* done, QString* error)
{
    if (m_off && m_dialect == DbSchema::MySql)
        run(m_db, QStringLiteral("SET %1 = NULL").arg(QLatin1String(mysqlSwitch)), nullptr);
    m_off = false;
    if (committed && m_keep && !m_whole && m_dialect == DbSchema::MySql)
        return make(m_db, m_dialect, false, done, error);
    return true;
}

// ---- making it whole -------------------------------------------------------------------------

bool LedgerSummary::make(QSqlDatabase& db, Dialect dialect, bool inTransaction, QStringList* done, QString* error)
{
    const AccountSummary::State before = AccountSummary::state(db);
    if (before == AccountSummary::Unknown) {
        if (error)
            *error = QStringLiteral("The triggers of the database could not be read.");
        return false;
    }
    QStringList made;
    if (dialect != DbSchema::MySql) {
        // One transaction: all of it or nothing.
        const bool own = !inTransaction;
        if (own && !begin(db, error))
            return false;
        bool ok = runAll(db, dropTriggerStatements(dialect), error);
        if (ok && before != AccountSummary::Absent)
            ok = run(db, QStringLiteral("DROP TABLE %1").arg(table()), error);
        ok = ok && run(db, tableStatement(dialect), error) && runAll(db, triggerStatements(dialect), error)
            && runAll(db, fillStatements(), error);
        if (own && ok)
            ok = commit(db, error);
        else if (own)
            db.rollback();
        if (!ok)
            return false;
    } else {
        // MariaDB commits each statement: at none of them does the database hold a table with
        // all its triggers that is not the ledger's sum.
        // 1. A table without some of its triggers no longer follows the ledger: its triggers go,
        //    then it goes (still not whole after each statement).
        if (before == AccountSummary::Partial
            && (!runAll(db, dropTriggerStatements(dialect), error)
                || !run(db, QStringLiteral("DROP TABLE %1").arg(table()), error)))
            return false;
        // 2. The triggers, while there is no table: they keep nothing until it comes.
        if (!runAll(db, dropTriggerStatements(dialect), error) || !runAll(db, triggerStatements(dialect), error)) {
            runEach(db, dropTriggerStatements(dialect));
            return false;
        }
        // 3. The table, filled under another name and renamed into place whole.
        const QStringList build = QStringList{QStringLiteral("DROP TABLE IF EXISTS %1").arg(buildTable()),
                                              tableStatement(dialect, buildTable())}
            + fillStatements(buildTable())
            + QStringList{QStringLiteral("RENAME TABLE %1 TO %2").arg(buildTable(), table())};
        if (!runAll(db, build, error)) {
            runEach(db,
                    QStringList{QStringLiteral("DROP TABLE IF EXISTS %1").arg(buildTable())}
                        + dropTriggerStatements(dialect));
            return false;
        }
        // 4. Rows a station wrote between the fill and the rename were summed by no trigger:
        //    compared once more, and rebuilt in place when they differ.
        QString why;
        const int differing = differences(db, &why);
        if (differing != 0) {
            const TxResult tx = Db::transact(
                [](DbWork& w) {
                    for (const QString& sql : rebuildStatements())
                        if (!w.exec(sql))
                            return false;
                    return true;
                },
                db);
            if (!tx.committed()) {
                if (error)
                    *error = tx.error.text() + QLatin1Char('\n') + tx.statement;
                return false;
            }
        }
    }
    if (done) {
        *done << (before == AccountSummary::Absent
                      ? QStringLiteral("Added the table %1").arg(table())
                      : QStringLiteral("Made the table %1 anew: some of its triggers were missing").arg(table()));
        *done << QStringLiteral("Rebuilt the account summary of the ledger");
    }
    return true;
}

bool LedgerSummary::upgrade(QSqlDatabase& db, Dialect dialect, bool inTransaction, QStringList* done, QString* error)
{
    if (!keptOn(db, dialect) || !hasLedger(db))
        return true;
    const AccountSummary::State state = AccountSummary::state(db);
    if (state == AccountSummary::Unknown) {
        if (error)
            *error = QStringLiteral("The triggers of the database could not be read.");
        return false;
    }
    if (state != AccountSummary::Whole)
        return make(db, dialect, inTransaction, done, error);

    // This version's triggers (each replaced whole: the summary stays whole meanwhile).
    bool ok = false;
    const bool current = triggersCurrent(db, dialect, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("The triggers of the account summary could not be read.");
        return false;
    }
    if (!current) {
        QStringList replace;
        for (QString sql : triggerStatements(dialect)) {
            if (dialect == DbSchema::MySql)
                replace << sql.replace(QStringLiteral("CREATE TRIGGER"), QStringLiteral("CREATE OR REPLACE TRIGGER"));
            else if (sql.startsWith(QLatin1String("CREATE OR REPLACE FUNCTION")))
                replace << sql;
        }
        if (!runAll(db, replace, error))
            return false;
        if (done)
            *done << QStringLiteral("Brought the triggers of the account summary up to date");
    }

    // A whole summary that drifted from the ledger is rebuilt, so a practice always has a way
    // back.
    const int differing = differences(db, error);
    if (differing < 0)
        return false;
    if (differing == 0)
        return true;
    if (dialect == DbSchema::MySql || !inTransaction) {
        const TxResult tx = Db::transact(
            [](DbWork& w) {
                for (const QString& sql : rebuildStatements())
                    if (!w.exec(sql))
                        return false;
                return true;
            },
            db);
        if (!tx.committed()) {
            if (error)
                *error = tx.error.text() + QLatin1Char('\n') + tx.statement;
            return false;
        }
    } else if (!runAll(db, rebuildStatements(), error)) {
        return false;
    }
    if (done)
        *done << QStringLiteral(
                     "Rebuilt the account summary of the ledger: it differed from the ledger for %1 account(s)")
                     .arg(differing);
    return true;
}

bool LedgerSummary::remove(QSqlDatabase& db, Dialect dialect, QString* error)
{
    return runAll(db, dropTriggerStatements(dialect), error)
        && run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table()), error);
}
