#include "dbschema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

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
    // have no defaults.
    rows << plain(QStringLiteral(
        "INSERT INTO Owner (Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,TelWork,Cell,Notes) "
        "VALUES ('Cash','','','','','','','','','','')"));
    rows << plain(QStringLiteral(
        "INSERT INTO Patient (AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
        "VALUES (1,'Merchandise','','','','',' ','A')"));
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

bool DbSchema::run(QSqlDatabase& db, const Statement& statement, QString* error)
{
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
        *error = query.lastError().text() + QLatin1Char('\n') + statement.sql;
    return ok;
}

bool DbSchema::create(QSqlDatabase& db, const QString& settingsDriver, QString* error)
{
    return create(db, settingsDriver, error, QString(), false);
}

namespace {
bool runAll(QSqlDatabase& db, DbSchema::Dialect dialect, const QList<DbSchema::Statement>& statements, QString* error)
{
    // MySQL commits each CREATE TABLE by itself; SQLite and PostgreSQL take DDL in a transaction.
    const bool transaction = dialect != DbSchema::MySql && db.driver()->hasFeature(QSqlDriver::Transactions);
    if (transaction && !db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    for (const DbSchema::Statement& statement : statements) {
        if (!DbSchema::run(db, statement, error)) {
            if (transaction)
                db.rollback();
            return false;
        }
    }
    if (transaction && !db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

QList<DbSchema::Statement> tableStatements(DbSchema::Dialect dialect)
{
    QList<DbSchema::Statement> statements;
    for (const QString& sql : DbSchema::script(dialect)) {
        // The PostgreSQL script brackets itself; here the caller's transaction does.
        if (dialect == DbSchema::Postgres && (sql == QLatin1String("BEGIN") || sql == QLatin1String("COMMIT")))
            continue;
        statements << DbSchema::Statement{sql, {}};
    }
    for (const QString& sql : DbSchema::indexStatements(dialect))
        statements << DbSchema::Statement{sql, {}};
    return statements;
}
} // namespace

bool DbSchema::createTables(QSqlDatabase& db, const QString& settingsDriver, QString* error)
{
    const Dialect dialect = dialectOf(settingsDriver);
    return runAll(db, dialect, tableStatements(dialect), error);
}

bool DbSchema::create(QSqlDatabase& db, const QString& settingsDriver, QString* error, const QString& codeHash,
                      bool demo)
{
    const Dialect dialect = dialectOf(settingsDriver);
    QList<Statement> statements = tableStatements(dialect);
    statements << initialRows(codeHash);
    if (demo)
        statements << demoRows();
    return runAll(db, dialect, statements, error);
}
