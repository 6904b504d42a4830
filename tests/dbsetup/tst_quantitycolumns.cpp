// The quantity columns keep three decimals on every dialect: a new database has them, and an
// older one (made by the scripts as they stood with two decimals) is widened by
// DbSchema::widenQuantityColumns without losing a stored figure, once.
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>

#include "dbschema.h"
#include "quantitycolumns.h"

namespace {

DbSchema::Dialect schemaDialect(int dialect)
{
    return dialect == TestDb::SQLite ? DbSchema::Sqlite : dialect == TestDb::MySQL ? DbSchema::MySql : DbSchema::Postgres;
}

// The schema as it stood before the quantity columns had three decimals: the same scripts with
// the older column type.
bool createOlder(QSqlDatabase& db, DbSchema::Dialect dialect, QString* error)
{
    QStringList statements = DbSchema::script(dialect);
    // The indexes too (one of them holds InvoiceItem.Quantity); PostgreSQL's script ends
    // with its COMMIT, so they follow it.
    statements << DbSchema::indexStatements(dialect);
    for (QString statement : statements) {
        statement.replace(QLatin1String(DbSchema::quantityType()), QLatin1String("DECIMAL(10,2)"));
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            *error = q.lastError().text() + QLatin1Char('\n') + statement;
            return false;
        }
    }
    return true;
}

// Each quantity column's declared scale ("Table.Column:scale").
QStringList scales(QSqlDatabase& db, DbSchema::Dialect dialect)
{
    QStringList out;
    for (const DbSchema::QuantityColumn& c : DbSchema::quantityColumns()) {
        QSqlQuery q(db);
        int scale = -1;
        if (dialect == DbSchema::Sqlite) {
            q.exec(QStringLiteral("SELECT type FROM pragma_table_info('%1') WHERE name='%2'").arg(c.table, c.column));
            if (q.next()) {
                const QString type = q.value(0).toString();
                scale = type.section(QLatin1Char(','), 1).remove(QLatin1Char(')')).trimmed().toInt();
            }
        } else if (dialect == DbSchema::MySql) {
            q.prepare(QStringLiteral("SELECT NUMERIC_SCALE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
                                     "AND TABLE_NAME=? AND COLUMN_NAME=?"));
            q.addBindValue(c.table);
            q.addBindValue(c.column);
            if (q.exec() && q.next())
                scale = q.value(0).toInt();
        } else {
            q.prepare(QStringLiteral("SELECT numeric_scale FROM information_schema.columns WHERE table_schema=current_schema() "
                                     "AND table_name=? AND column_name=?"));
            q.addBindValue(c.table.toLower());
            q.addBindValue(c.column.toLower());
            if (q.exec() && q.next())
                scale = q.value(0).toInt();
        }
        out << QStringLiteral("%1.%2:%3").arg(c.table, c.column).arg(scale);
    }
    return out;
}

QStringList allAt(int scale)
{
    QStringList out;
    for (const DbSchema::QuantityColumn& c : DbSchema::quantityColumns())
        out << QStringLiteral("%1.%2:%3").arg(c.table, c.column).arg(scale);
    return out;
}

QStringList allNames()
{
    QStringList out;
    for (const DbSchema::QuantityColumn& c : DbSchema::quantityColumns())
        out << c.table + QLatin1Char('.') + c.column;
    return out;
}

bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The stored quantities of InvoiceItem and Medication, as three-decimal texts.
QStringList stored(QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Quantity FROM InvoiceItem ORDER BY MyNumber")))
        return {q.lastError().text()};
    while (q.next())
        out << QString::number(q.value(0).toDouble(), 'f', 3);
    if (!q.exec(QStringLiteral("SELECT Quantity, OnOrder FROM Medication ORDER BY Code")))
        return {q.lastError().text()};
    while (q.next())
        out << QString::number(q.value(0).toDouble(), 'f', 3) << QString::number(q.value(1).toDouble(), 'f', 3);
    return out;
}

bool addLine(QSqlDatabase& db, const QString& quantity)
{
    return exec(db, QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,"
                                   "UnitOfMeasure_A,Description,Description_A,Batch) VALUES (1,1,'JS',?,'Medication','M5','ml','','','','')"),
                {quantity});
}

} // namespace

class TestQuantityColumns : public QObject
{
    Q_OBJECT
private slots:
    void newDatabase_data() { addDialectRows(); }
    void newDatabase()
    {
        QFETCH(int, dialect);
        TestDb tdb;
        TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
        QSqlDatabase db = tdb.database();
        QString error;
        QVERIFY2(DbSchema::create(db, tdb.driver(), &error, QString()), qPrintable(error));
        QCOMPARE(scales(db, schemaDialect(dialect)), allAt(3));
        QVERIFY(addLine(db, QStringLiteral("0.125")));
        QCOMPARE(stored(db), QStringList{QStringLiteral("0.125")});
        // Nothing to widen on a new database.
        QStringList changed;
        QVERIFY2(DbSchema::widenQuantityColumns(db, schemaDialect(dialect), &changed, &error), qPrintable(error));
        QCOMPARE(changed, QStringList());
    }

    void olderDatabase_data() { addDialectRows(); }
    void olderDatabase()
    {
        QFETCH(int, dialect);
        const DbSchema::Dialect d = schemaDialect(dialect);
        TestDb tdb;
        TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
        QSqlDatabase db = tdb.database();
        QString error;
        QVERIFY2(createOlder(db, d, &error), qPrintable(error));
        QCOMPARE(scales(db, d), allAt(2));
        // The older columns: MariaDB and PostgreSQL round a dose of 0.125 to 0.13 (SQLite keeps
        // it, its NUMERIC affinity holds the typed value).
        QVERIFY(addLine(db, QStringLiteral("0.125")));
        QVERIFY(exec(db, QStringLiteral("INSERT INTO Medication (Code,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,"
                                        "Supplier,Remarks,Quantity,OnOrder) VALUES ('M5','Morphine','','ml','','','',99999999.99,-12.5)")));
        const QString older = d == DbSchema::Sqlite ? QStringLiteral("0.125") : QStringLiteral("0.130");
        QCOMPARE(stored(db), (QStringList{older, "99999999.990", "-12.500"}));

        QStringList changed;
        QVERIFY2(DbSchema::widenQuantityColumns(db, d, &changed, &error), qPrintable(error));
        changed.sort();
        QStringList names = allNames();
        names.sort();
        QCOMPARE(changed, names);
        QCOMPARE(scales(db, d), allAt(3));
        // Every stored figure kept (the largest older one too); a new dose is kept whole.
        QVERIFY(addLine(db, QStringLiteral("0.125")));
        QCOMPARE(stored(db), (QStringList{older, "0.125", "99999999.990", "-12.500"}));
        QVERIFY(exec(db, QStringLiteral("UPDATE Medication SET Quantity=Quantity-0.125 WHERE Code='M5'")));
        QCOMPARE(stored(db).at(2), QStringLiteral("99999999.865"));

        // A second run changes nothing.
        changed.clear();
        QVERIFY2(DbSchema::widenQuantityColumns(db, d, &changed, &error), qPrintable(error));
        QCOMPARE(changed, QStringList());
        if (d == DbSchema::Sqlite) {
            QSqlQuery check(db);
            QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            // A new connection reads the new schema text.
            db.close();
            QVERIFY(db.open());
            QCOMPARE(scales(db, d), allAt(3));
            QCOMPARE(stored(db).size(), 4);
        }
    }

    // The upgrade of an older database widens them as one of its steps, inside its own
    // transaction, and says so; a second upgrade has nothing left to do.
    void upgradeWidens_data() { addDialectRows(); }
    void upgradeWidens()
    {
        QFETCH(int, dialect);
        const DbSchema::Dialect d = schemaDialect(dialect);
        TestDb tdb;
        TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
        QSqlDatabase db = tdb.database();
        QString error;
        QVERIFY2(createOlder(db, d, &error), qPrintable(error));
        QVERIFY(addLine(db, QStringLiteral("0.5")));
        DbSchema::UpgradeResult first = DbSchema::upgrade(db, tdb.driver());
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.done.filter(QStringLiteral("Widened the quantity column ")).size(), int(allNames().size()));
        QVERIFY(first.done.contains(QStringLiteral("Widened the quantity column InvoiceItem.Quantity to three decimals")));
        QCOMPARE(scales(db, d), allAt(3));
        QCOMPARE(stored(db).at(0), QStringLiteral("0.500"));
        DbSchema::UpgradeResult second = DbSchema::upgrade(db, tdb.driver());
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(second.done, QStringList());
    }
};

CLINOVA_TEST_MAIN(TestQuantityColumns)
#include "tst_quantitycolumns.moc"
