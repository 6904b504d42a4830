#include "dbschema.h"
#include "demopractice.h"
#include "quantitycolumns.h"
#include "ledgersummary.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlField>
#include <QSet>

#include "committoken.h"
#include "dbtransaction.h"
#include "schematables.h"

namespace {

// The practice details of a new database, column by column.
const char* const sysInfoRow[][2] = {
    {"ALINE1", "Clinova Veterinary Clinic"},
    {"ALINE2", "CK00/00000/00"},
    {"ALINE3", "P.O. BOX 0000"},
    {"ALINE4", "Zelmarton"},
    {"ALINE5", "0000"},
    {"ALINE6", "TEL : 000-0000/0"},
    {"ALINE7", "VAT Registration: 00000000000"},
    {"LABEL2", "P.O. BOX 0000,Zelmarton 0000"},
    {"LABEL3", "TEL : 000-0000/0"},
    {"InvFooter", "Thank you for using Clinova Veterinary Clinic."},
    {"InvFooter1", "PLEASE NOTE OUR NEW EMERGENCY NUMBER is 000-000-0000"},
    {"RecFooter", "Thank you for prompt payments."},
    {"HandOverFooter", "This account has been handed over for collection"},
    {"StatementFooter1", "Note: We do not carry accounts over 30 days -"},
    {"StatementFooter2", "Any account at 60 days will be handed over for legal action."},
    {"StatementFooter3", "PLEASE NOTE OUR NEW EMERGENCY NUMBER IS 000-000-0000"},
    {"Tax1Name", "VAT"},
    {"Tax2Name", ""},
    {"ALINE1_A", "Clinova Diere Klinik"},
    {"ALINE2_A", "CK00/00000/00"},
    {"ALINE3_A", "Posbus 0000"},
    {"ALINE4_A", "Zelmarton"},
    {"ALINE5_A", "0000"},
    {"ALINE6_A", "TEL : 000-0000/0"},
    {"ALINE7_A", "BTW Registrasie: 00000000000"},
    {"LABEL2_A", "Posbus 0000,Zelmarton 0000"},
    {"LABEL3_A", "TEL : 000-0000/0"},
    {"InvFooter_A", ""},
    {"InvFooter1_A", ""},
    {"RecFooter_A", ""},
    {"HandOverFooter_A", ""},
    {"StatementFooter1_A", ""},
    {"StatementFooter2_A", ""},
    {"StatementFooter3_A", ""},
    {"Tax1Name_A", "BTW"},
    {"Tax2Name_A", ""},
    {"Tax1", "0.1500"},
    {"Tax2", "0.0"},
    {"keynum", "1"},
};

DbSchema::Statement plain(const QString& sql)
{
    return DbSchema::Statement{sql, {}};
}

} // namespace

DbSchema::Dialect DbSchema::dialectOf(const QString& settingsDriver)
{
    const QString d = settingsDriver.trimmed().toUpper();
    if (d == QLatin1String("QMYSQL3") || d == QLatin1String("QMYSQL"))
        return MySql;
    if (d == QLatin1String("QSQLITE") || d == QLatin1String("QSQLITE3"))
        return Sqlite;
    return Postgres;
}

QStringList DbSchema::stationGrants(Dialect dialect, const QString& database, const QString& account)
{
    QStringList out;
    if (dialect == MySql) {
        auto name = [](QString n) { return QLatin1Char('`') + n.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`'); };
        // In the database-wide grant "_", "%" and a backslash are wildcards: escaped, it names this
        // database alone. A table's grant names its database plainly.
        QString pattern;
        for (const QChar c : database) {
            if (c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char('\\'))
                pattern += QLatin1Char('\\');
            pattern += c;
        }
        out << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1.* TO %2").arg(name(pattern), account);
        // The daily cash-up sets an emptied queue's counter back to 1 with ALTER TABLE, which
        // MariaDB runs only with ALTER, CREATE and INSERT on that table.
        for (const QString& queue : SchemaTables::queueTables())
            out << QStringLiteral("GRANT CREATE, ALTER ON %1.%2 TO %3").arg(name(database), name(queue), account);
    } else if (dialect == Postgres) {
        auto name = [](QString n) { return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); };
        const QString role = name(account);
        out << QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(name(database), role)
            << QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role)
            << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role)
            << QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role)
            << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %1")
                   .arg(role)
            << QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %1")
                   .arg(role);
    }
    return out;
}

QStringList DbSchema::tableNames()
{
    return SchemaTables::names();
}

QString DbSchema::schemaName(const QString& anyCase)
{
    return SchemaTables::schemaName(anyCase);
}

QList<DbSchema::GeneratedKey> DbSchema::generatedKeys()
{
    static const char* const keys[][3] = {
        {"Attachments", "id", "attach_id_seq"},
        {"breeds", "id", "breeds_id_seq"},
        {"ConsultQ", "QNumber", "consultq_qnumber_seq"},
        {"HospitalQ", "QNumber", "hospitalq_qnumber_seq"},
        {"TheatreQ", "QNumber", "theatreq_qnumber_seq"},
        {"RxQ", "QNumber", "rxq_qnumber_seq"},
        {"MiscQ", "QNumber", "miscq_qnumber_seq"},
        {"Invoice", "MyNumber", "invoice_mynumber_seq"},
        {"InvoiceItem", "MyNumber", "invoiceitem_mynumber_seq"},
        {"Owner", "AccountNumber", "owner_accountnumber_seq"},
        {"Patient", "PetNumber", "patient_petnumber_seq"},
        {"Permissions", "keynum", "permissions_keynum_seq"},
        {"Receipt", "MyNumber", "receipt_mynumber_seq"},
        {"VacHistory", "id", "vachistory_id_seq"},
        {"Images", "id", "images_id_seq"},
        {"AutoProc", "Code", "autoproc_code_seq"},
        {"AutoProcContents", "id", "autoproccontents_id_seq"},
        {"Documents", "id", "documents_id_seq"},
        {"StockTrace", "MyNumber", "stocktrace_seq"},
        {"StockTraceItem", "id", "stocktraceitem_seq"},
        {"WeightHistory", "id", "weighthistory_seq"},
    };
    QList<GeneratedKey> list;
    for (const auto& k : keys)
        list << GeneratedKey{QString::fromLatin1(k[0]), QString::fromLatin1(k[1]), QString::fromLatin1(k[2])};
    return list;
}

int DbSchema::operatorIdWidth()
{
    return 128;
}

QList<DbSchema::Statement> DbSchema::initialRows(const QString& codeHash)
{
    QList<Statement> rows;
    // Every NOT NULL column gets a value, so the rows suit PostgreSQL too, whose text columns
    // have no defaults. The cash client and its patient carry their numbers (account 1, pet 1).
    rows << plain(QStringLiteral(
        "INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,TelWork,Cell,"
        "Notes) VALUES (1,'Cash','','','','','','','','','','')"));
    rows << plain(QStringLiteral(
        "INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
        "VALUES (1,1,'Merchandise','','','','',' ','A')"));
    if (!codeHash.isEmpty())
        rows << Statement{QStringLiteral("INSERT INTO Operators (Operator,Initials,id) VALUES ('admin','',?)"),
                          {codeHash}};
    QStringList columns, values;
    for (const auto& cell : sysInfoRow) {
        columns << QString::fromLatin1(cell[0]);
        const QString value = QString::fromLatin1(cell[1]);
        const bool number = columns.last() == QLatin1String("Tax1") || columns.last() == QLatin1String("Tax2")
            || columns.last() == QLatin1String("keynum");
        values << (number ? value : QLatin1Char('\'') + value + QLatin1Char('\''));
    }
    rows << plain(QStringLiteral("INSERT INTO SysInfo (%1) VALUES (%2)")
                      .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    return rows;
}

namespace {

bool exec(QSqlDatabase& db, const DbSchema::Statement& statement, QSqlError* error)
{
    Db::statementHook(statement.sql);
    QSqlQuery query(db);
    bool ok;
    if (statement.values.isEmpty()) {
        ok = query.exec(statement.sql);
    } else {
        ok = query.prepare(statement.sql);
        if (ok) {
            for (int i = 0; i < statement.values.size(); ++i)
                query.bindValue(i, statement.values.at(i));
            ok = query.exec();
        }
    }
    if (!ok && error)
        *error = query.lastError();
    return ok;
}

// MySQL commits each CREATE TABLE and CREATE INDEX by itself; SQLite and PostgreSQL take DDL in
// a transaction.
bool takesDdlInTransaction(QSqlDatabase& db, DbSchema::Dialect dialect)
{
    return dialect != DbSchema::MySql && db.driver()->hasFeature(QSqlDriver::Transactions);
}

bool hasTable(const QStringList& tables, const QString& name)
{
    for (const QString& t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool DbSchema::run(QSqlDatabase& db, const Statement& statement, QString* error)
{
    QSqlError e;
    const bool ok = exec(db, statement, &e);
    if (!ok && error)
        *error = e.text() + QLatin1Char('\n') + statement.sql;
    return ok;
}

QList<DbSchema::Statement> DbSchema::sequenceStatements(Dialect dialect)
{
    QList<Statement> list;
    if (dialect != Postgres)
        return list;
    for (const GeneratedKey& k : generatedKeys())
        list << plain(QStringLiteral("SELECT setval('%1', COALESCE(MAX(%2), 1), MAX(%2) IS NOT NULL) FROM %3")
                          .arg(k.sequence, k.column, k.table));
    return list;
}

QList<DbSchema::Statement> DbSchema::statements(Dialect dialect, const Build& build)
{
    QList<Statement> list;
    if (build.parts & Tables) {
        for (const QString& sql : script(dialect)) {
            // The PostgreSQL script brackets itself; here build() does.
            if (dialect == Postgres && (sql == QLatin1String("BEGIN") || sql == QLatin1String("COMMIT")))
                continue;
            list << plain(sql);
        }
        // The ledger's per-account summary and the triggers that keep it.
        if (build.ledgerSummary) {
            list << plain(LedgerSummary::tableStatement(dialect));
            for (const QString& sql : LedgerSummary::triggerStatements(dialect))
                list << plain(sql);
        }
        // The tokens by which a COMMIT whose answer was lost is looked up.
        list << plain(commitTokenStatement(dialect));
    }
    if (build.parts & Indexes)
        for (const QString& sql : indexStatements(dialect))
            list << plain(sql);
    if (build.parts & InitialRows) {
        list << initialRows(build.codeHash);
        // The numbered rows move PostgreSQL's sequences on; the demonstration rows then take
        // the next numbers.
        list << sequenceStatements(dialect);
    }
    if (build.parts & DemoRows)
        list << demoRows();
    return list;
}

bool DbSchema::build(QSqlDatabase& db, const QString& settingsDriver, const Build& build, QString* error)
{
    const Dialect dialect = dialectOf(settingsDriver);
    Build made = build;
    made.ledgerSummary = build.ledgerSummary && LedgerSummary::keptOn(db, dialect); // none on a Galera node
    const QList<Statement> list = statements(dialect, made);
    const bool goOn = bool(build.onFailure);
    const bool transaction = takesDdlInTransaction(db, dialect);
    // PostgreSQL refuses every statement of a transaction after a failed one: going on past a
    // failure needs a savepoint around each statement.
    const bool savepoints = goOn && transaction && dialect == Postgres;
    if (transaction && !db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool allOk = true;
    const int total = int(list.size());
    for (int i = 0; i < total; ++i) {
        const Statement& statement = list.at(i);
        if (build.onProgress)
            build.onProgress(i, total);
        QSqlQuery mark(db);
        if (savepoints)
            mark.exec(QStringLiteral("SAVEPOINT schema_statement"));
        QSqlError e;
        const bool ok = exec(db, statement, &e);
        if (savepoints)
            mark.exec(ok ? QStringLiteral("RELEASE SAVEPOINT schema_statement")
                         : QStringLiteral("ROLLBACK TO SAVEPOINT schema_statement"));
        if (ok)
            continue;
        if (error && allOk)
            *error = e.text() + QLatin1Char('\n') + statement.sql;
        allOk = false;
        if (!goOn) {
            if (transaction)
                db.rollback();
            return false;
        }
        build.onFailure(e, statement.sql);
    }
    if (transaction && !db.commit()) {
        const QSqlError e = db.lastError();
        if (error)
            *error = e.text();
        db.rollback();
        if (goOn)
            build.onFailure(e, QStringLiteral("COMMIT"));
        return false;
    }
    // The demonstration's stock comes in through its opening stock receipts, stored as a
    // clinic's are (each in a transaction of its own, so after the rows are committed).
    if ((build.parts & DemoRows) && allOk) {
        QSqlError e;
        QString statement;
        if (!DemoPractice::receiveStock(db, &e, &statement)) {
            if (error)
                *error = e.text() + QLatin1Char('\n') + statement;
            if (goOn)
                build.onFailure(e, statement);
            return false;
        }
    }
    if (build.onProgress)
        build.onProgress(total, total);
    CommitToken::forgetAll(); // the stations' connections ask again whether the table is there
    return allOk;
}

bool DbSchema::create(QSqlDatabase& db, const QString& settingsDriver, QString* error)
{
    return create(db, settingsDriver, error, QString(), false);
}

bool DbSchema::createTables(QSqlDatabase& db, const QString& settingsDriver, QString* error)
{
    Build b;
    b.parts = Tables | Indexes;
    return build(db, settingsDriver, b, error);
}

bool DbSchema::create(QSqlDatabase& db, const QString& settingsDriver, QString* error, const QString& codeHash,
                      bool demo)
{
    Build b;
    b.parts = Tables | Indexes | InitialRows | (demo ? DemoRows : 0);
    b.codeHash = codeHash;
    return build(db, settingsDriver, b, error);
}

namespace {
QStringList missingIndexesOf(QSqlDatabase& db, DbSchema::Dialect dialect, QString* error)
{
    using namespace DbSchema;
    QSet<QString> present;
    QSqlQuery q(db);
    const QString list = dialect == Sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'")
        : dialect == MySql
        ? QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE()")
        : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname=current_schema()");
    if (!q.exec(list)) {
        if (error)
            *error = q.lastError().text();
        QStringList all;
        for (const Index& index : indexes(dialect))
            all << index.name;
        return all;
    }
    while (q.next())
        present.insert(q.value(0).toString().toLower());
    QStringList missing;
    for (const Index& index : indexes(dialect))
        if (!present.contains(index.name.toLower()))
            missing << index.name;
    return missing;
}
} // namespace

QStringList DbSchema::missingIndexes(QSqlDatabase& db, const QString& settingsDriver, QString* error)
{
    return missingIndexesOf(db, dialectOf(settingsDriver), error);
}

DbSchema::IndexLoad::IndexLoad(QSqlDatabase db, Dialect dialect)
    : m_db(db)
    , m_dialect(dialect)
{
}

bool DbSchema::IndexLoad::begin(QString* error)
{
    m_setAside.clear();
    if (!takesDdlInTransaction(m_db, m_dialect))
        return true;
    QString listError;
    const QStringList missing = missingIndexesOf(m_db, m_dialect, &listError);
    if (!listError.isEmpty())
        return true; // not listed: the load keeps whatever there is
    QStringList present;
    for (const Index& index : indexes(m_dialect))
        if (!missing.contains(index.name))
            present << index.name;
    if (present.isEmpty())
        return true;
    // All of them or none: PostgreSQL refuses the rest of a transaction after a failed
    // statement, so the drops run within a savepoint that a refusal rolls back.
    if (!run(m_db, plain(QStringLiteral("SAVEPOINT load_indexes")), error))
        return false;
    bool dropped = true;
    for (const QString& name : std::as_const(present))
        if (!(dropped = run(m_db, plain(QStringLiteral("DROP INDEX %1").arg(name)))))
            break;
    if (!dropped && !run(m_db, plain(QStringLiteral("ROLLBACK TO SAVEPOINT load_indexes")), error))
        return false;
    if (!run(m_db, plain(QStringLiteral("RELEASE SAVEPOINT load_indexes")), error))
        return false;
    if (dropped)
        m_setAside = present;
    return true;
}

bool DbSchema::IndexLoad::finish(QString* error)
{
    for (const Index& index : indexes(m_dialect))
        if (m_setAside.contains(index.name) && !run(m_db, plain(indexStatement(index)), error))
            return false;
    m_setAside.clear();
    return true;
}

QList<DbSchema::UpgradeStep> DbSchema::upgradeSteps()
{
    QList<UpgradeStep> steps;
    // The secondary indexes: a database made before the installer created them (or one that
    // lost some) gets each missing one. An index of that name that is there is left as it is.
    steps << UpgradeStep{
        QStringLiteral("indexes"), [](QSqlDatabase& db, Dialect dialect, QStringList* done, QString* error) {
            QString listError;
            const QStringList missing = missingIndexesOf(db, dialect, &listError);
            if (!listError.isEmpty()) {
                *error = QStringLiteral("The indexes of the database could not be read: %1").arg(listError);
                return false;
            }
            const QStringList tables = db.tables(QSql::Tables);
            for (const Index& index : indexes(dialect)) {
                if (!missing.contains(index.name))
                    continue;
                if (!hasTable(tables, index.table)) {
                    *error = QStringLiteral("The table %1 is missing, so the index %2 cannot be added.")
                                 .arg(index.table, index.name);
                    return false;
                }
                if (!run(db, plain(indexStatement(index)), error)) {
                    // MariaDB: a run stopped during its CREATE INDEX leaves the statement running
                    // on the server; this one waited for it and found the name taken. An index
                    // that is there now is there.
                    QString again;
                    if (!missingIndexesOf(db, dialect, &again).contains(index.name) && again.isEmpty())
                        continue;
                    return false;
                }
                *done << QStringLiteral("Added the index %1 on %2 (%3)").arg(index.name, index.table, index.columns);
            }
            return true;
        }};
    // The quantity columns keep three decimals: an older database's two-decimal columns are
    // widened, every stored figure kept.
    steps << UpgradeStep{
        QStringLiteral("quantities"), [](QSqlDatabase& db, Dialect dialect, QStringList* done, QString* error) {
            QStringList widened;
            if (!widenQuantityColumns(db, dialect, &widened, error, false))
                return false;
            for (const QString& column : widened)
                *done << QStringLiteral("Widened the quantity column %1 to three decimals").arg(column);
            return true;
        }};
    // The operators' log-on lookup tags (CodeTag, see codehash.h): an older database gets the
    // column, empty; each operator's tag is made at their next log-on or change of code.
    steps << UpgradeStep{
        QStringLiteral("operator tags"), [](QSqlDatabase& db, Dialect dialect, QStringList* done, QString* error) {
            if (!hasTable(db.tables(QSql::Tables), QStringLiteral("Operators"))) {
                *error = QStringLiteral("The table Operators is missing.");
                return false;
            }
            // PostgreSQL keeps the unquoted names in lower case.
            const auto tagged = [&db, dialect]() {
                const QSqlRecord columns =
                    db.record(dialect == Postgres ? QStringLiteral("operators") : QStringLiteral("Operators"));
                for (int i = 0; i < columns.count(); ++i)
                    if (columns.fieldName(i).compare(QLatin1String("CodeTag"), Qt::CaseInsensitive) == 0)
                        return 1;
                return columns.isEmpty() ? -1 : 0;
            };
            const int found = tagged();
            if (found > 0)
                return true;
            if (found < 0) {
                *error = QStringLiteral("The columns of Operators could not be read.");
                return false;
            }
            // MariaDB: the ALTER of a run stopped during it may still run on the server; a column
            // that is there once this one could run is there.
            if (!run(db, plain(QStringLiteral("ALTER TABLE Operators ADD CodeTag VARCHAR(128) NOT NULL DEFAULT ''")), error))
                return dialect == MySql && tagged() > 0;
            *done << QStringLiteral("Added the column CodeTag to Operators");
            return true;
        }};
    // The ledger's per-account summary (AccountSummary) and its triggers: a database without a
    // whole one (the table and every trigger) gets it made anew from the ledger (it holds nothing
    // else); a whole one gets this version's triggers and is compared with the ledger, and
    // rebuilt when they differ. Nothing half made stays when the step fails (ledgersummary.h).
    steps << UpgradeStep{QStringLiteral("ledger summary"),
                         [](QSqlDatabase& db, Dialect dialect, QStringList* done, QString* error) {
                             return LedgerSummary::upgrade(db, dialect, dialect != MySql, done, error);
                         }};
    // The holder of each queue entry (Holder: the station that claimed it, so that only that
    // station releases it): an older database gets the column, empty, in the five queue tables.
    steps << UpgradeStep{
        QStringLiteral("queue holders"), [](QSqlDatabase& db, Dialect dialect, QStringList* done, QString* error) {
            const QStringList tables = db.tables(QSql::Tables);
            for (const QString& table : SchemaTables::queueTables()) {
                if (!hasTable(tables, table)) {
                    *error = QStringLiteral("The table %1 is missing.").arg(table);
                    return false;
                }
                // PostgreSQL keeps the unquoted names in lower case.
                const QSqlRecord columns = db.record(dialect == Postgres ? table.toLower() : table);
                if (columns.isEmpty()) {
                    *error = QStringLiteral("The columns of %1 could not be read.").arg(table);
                    return false;
                }
                if (columns.indexOf(QStringLiteral("Holder")) >= 0) // the lookup ignores case
                    continue;
                const QString add = QStringLiteral("ALTER TABLE %1 ADD Holder VARCHAR(64) NOT NULL DEFAULT ''").arg(table);
                if (!run(db, plain(add), error))
                    return false;
                *done << QStringLiteral("Added the column Holder to %1").arg(table);
            }
            return true;
        }};
    // The commit tokens (CommitToken, see LIB/db/engine/committoken.h): a database without the table
    // gets it, empty. Until then its stations write no tokens, and a COMMIT whose answer was
    // lost cannot be looked up.
    steps << UpgradeStep{QStringLiteral("commit tokens"),
                         [](QSqlDatabase& db, Dialect dialect, QStringList* done, QString* error) {
                             if (hasTable(db.tables(QSql::Tables), CommitToken::table()))
                                 return true;
                             if (!run(db, plain(commitTokenStatement(dialect)), error))
                                 return false;
                             *done << QStringLiteral(
                                 "Added the table CommitToken (the outcome of a commit whose answer was lost)");
                             return true;
                         }};
    // Later steps go here, in the order they came.
    return steps;
}

DbSchema::UpgradeResult DbSchema::upgrade(QSqlDatabase& db, const QString& settingsDriver)
{
    UpgradeResult result;
    const Dialect dialect = dialectOf(settingsDriver);
    // Only a database of the suite is upgraded: one without any of its tables is left alone.
    const QStringList tables = db.tables(QSql::Tables);
    bool any = false;
    for (const QString& name : tableNames())
        any = any || hasTable(tables, name);
    if (!any) {
        result.error = QStringLiteral("The database holds none of the tables of Clinova; nothing was changed.");
        return result;
    }
    const bool transaction = takesDdlInTransaction(db, dialect);
    if (transaction)
        Db::statementHook(QStringLiteral("BEGIN"));
    if (transaction && !db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    for (const UpgradeStep& step : upgradeSteps()) {
        QString error;
        if (!step.run(db, dialect, &result.done, &error)) {
            result.error = QStringLiteral("The upgrade step \"%1\" failed: %2").arg(step.name, error);
            if (transaction) {
                db.rollback();
                result.done.clear();
            }
            return result;
        }
    }
    if (transaction)
        Db::statementHook(QStringLiteral("COMMIT"));
    if (transaction && !db.commit()) {
        result.error = db.lastError().text();
        db.rollback();
        result.done.clear();
        return result;
    }
    CommitToken::forgetAll();
    result.ok = true;
    return result;
}
