// The practice generator at a small scale on each dialect: the rows it says it writes are there,
// every invariant holds, the same seed gives the same practice, and the invariant checker finds
// each kind of damage done to it afterwards.
#include <QSqlError>
#include <QSqlQuery>

#include "invariants.h"
#include "practicegen.h"
#include "testsupport.h"

namespace {
// These tests write a 0.001-scale practice into a new TestDb and question it with plain SQL and
// with Invariants::check. smoke() gives them one set of options, on which the expected row counts,
// the database name and the damage statements depend. The first test shows that an undamaged
// practice has no violations, and this is what lets the damage test blame a violation on the
// statements it ran. Each test, and each data row, opens its own database and builds its own
// generator, so damage doesn't carry over.
PracticeGen::Options smoke()
{
    PracticeGen::Options o;
    o.scale = 0.001;
    o.seed = 26;
    return o;
}

// Writes through the connection and driver name of the same TestDb, so schema dialect and database
// agree. On false, *why holds the generator's reason, which callers pass to QVERIFY2.
bool generate(TestDb& db, PracticeGen::Generator& generator, QString* why)
{
    QSqlDatabase c = db.database();
    return generator.write(c, db.driver(), why);
}

// Returns -1 on failure, which no expected count can equal, not even 0 for an empty table. The
// name is joined into the SQL unquoted, so it must be a plain table name.
qint64 count(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next() ? q.value(0).toLongLong() : -1;
}

// Joins row counts and column totals into one text. Totals don't depend on the order in which rows
// come back, so no ORDER BY is needed; equal texts mean equal totals, not a row-by-row match.
QString fingerprint(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*), SUM(Amount), SUM(CrossRef), SUM(MyNumber) FROM Journal"));
    if (!q.next())
        return QString();
    QString text;
    // Two fixed decimals keep floating-point noise in the sums out of the comparison, and large
    // totals out of exponent notation.
    for (int i = 0; i < 4; ++i)
        text += QString::number(q.value(i).toDouble(), 'f', 2) + QLatin1Char('/');
    q.exec(QStringLiteral("SELECT SUM(Quantity), SUM(Price) FROM InvoiceItem"));
    if (q.next())
        text += QString::number(q.value(0).toDouble(), 'f', 2) + QLatin1Char('/') + QString::number(q.value(1).toDouble(), 'f', 2);
    return text;
}

// Logs the statement with the driver's error, because QVERIFY around the call would show only the
// expression that was false.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}
} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void smallPractice_data() { addDialectRows(); }
    void smallPractice()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        PracticeGen::Generator generator(smoke());
        QString why;
        QVERIFY2(generate(db, generator, &why), qPrintable(why));
        QSqlDatabase c = db.database();
        for (const auto& entry : generator.counts()) {
            // A label with a space is not a bare table name, so count() could not put it after
            // FROM.
            if (entry.first.contains(QLatin1Char(' ')))
                continue;
            QCOMPARE(count(c, entry.first), entry.second);
        }
        // Literals check the generator independently of its own counts(): 400,000 invoices and
        // 1,000,000 lines at scale 1, times 0.001, give 400 and 1000. A change of scale in smoke()
        // must change both.
        QCOMPARE(count(c, QStringLiteral("Invoice")), 400);
        QCOMPARE(count(c, QStringLiteral("InvoiceItem")), 1000);
        QVERIFY(PracticeGen::missingIndexes(c, db.driver()).isEmpty());
        QVERIFY(PracticeGen::Generator::complete(c, db.driver(), smoke()));
        // The busiest day is the busiest.
        QSqlQuery q(c);
        // The date breaks ties towards the earlier day, so the busiest day must have more invoices
        // than any day before it and at least as many as any day after it.
        QVERIFY(q.exec(QStringLiteral("SELECT MyDate, COUNT(*) FROM Invoice GROUP BY MyDate ORDER BY COUNT(*) DESC, MyDate")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDate(), PracticeGen::busiestDay());
        // Ends the half-read SELECT before the checker runs its own statements on the same
        // connection.
        q.finish();
        const QStringList violations = Invariants::check(c);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void sameSeedSamePractice()
    {
        TestDb first, second;
        TESTDB_OPEN(first, TestDb::SQLite);
        TESTDB_OPEN(second, TestDb::SQLite);
        // Two generators are needed: one keeps its simulated practice in memory, so writing it
        // twice would compare that practice with itself.
        PracticeGen::Generator a(smoke()), b(smoke());
        QString why;
        QVERIFY2(generate(first, a, &why), qPrintable(why));
        QVERIFY2(generate(second, b, &why), qPrintable(why));
        QCOMPARE(fingerprint(first.database()), fingerprint(second.database()));
        PracticeGen::Options other = smoke();
        // Only the name is compared for seed 27; no second practice is made. Different names keep
        // databases of different seeds apart.
        other.seed = 27;
        QVERIFY(PracticeGen::databaseName(other) != PracticeGen::databaseName(smoke()));
        QCOMPARE(PracticeGen::databaseName(smoke()), QStringLiteral("clinova_bench_v%1_s26_x0_001").arg(PracticeGen::version));
    }

    // Each kind of damage is found by its invariant.
    void damageFound_data()
    {
        // "damage" holds statements run in order; "invariant" is the text a violation must start
        // with, before its colon. Both must match the wording of Invariants::check.
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("invariant");
        const QString firstInvoice = QStringLiteral("(SELECT MIN(MyNumber) FROM Journal WHERE Description='I')");
        // The join picks a line whose invoice has an 'I' row in the Journal, since only there does
        // a posted amount exist for the changed line total to contradict.
        QTest::newRow("line price changed") << QStringList{QStringLiteral(
            "UPDATE InvoiceItem SET Price=Price+1 WHERE MyNumber=(SELECT MIN(it.MyNumber) FROM InvoiceItem it, Journal j "
            "WHERE j.MyNumber=it.InvoiceNumber AND j.Description='I')")}
                                            << QStringLiteral("invoice total");
        // The number is first saved in a table of its own, so the DELETE doesn't have to select
        // from the Journal while removing from it.
        QTest::newRow("ledger row lost") << QStringList{QStringLiteral("CREATE TABLE gone AS SELECT %1 AS n").arg(firstInvoice),
                                                        QStringLiteral("DELETE FROM Journal WHERE Description='I' AND MyNumber=(SELECT n FROM gone)")}
                                         << QStringLiteral("invoice ledger rows");
        QTest::newRow("receipt posted twice") << QStringList{QStringLiteral(
            "INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Status,Satellite,CrossRef) "
            "SELECT AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Status,Satellite,CrossRef FROM Journal "
            "WHERE Description='VR' OR Description='R' ORDER BY MyNumber LIMIT 1")}
                                              << QStringLiteral("receipt ledger rows");
        // The Journal row keeps the negated old sum, so it no longer matches a receipt that is now
        // 5 higher.
        QTest::newRow("receipt amount changed") << QStringList{QStringLiteral(
            "UPDATE Receipt SET CardAmount=CardAmount+5 WHERE MyNumber=(SELECT MIN(MyNumber) FROM Receipt)")}
                                                << QStringLiteral("receipt row without its receipt");
        QTest::newRow("link to a missing receipt") << QStringList{QStringLiteral(
            "UPDATE Journal SET CrossRef=999999 WHERE Description='I' AND MyNumber=%1").arg(firstInvoice)}
                                                   << QStringLiteral("link");
        // 999999 is far above the 400 invoices of this scale, and the price of 0 adds no money,
        // which leaves the missing invoice as the damage.
        QTest::newRow("orphan line") << QStringList{QStringLiteral(
            "INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,UnitOfMeasure_A,"
            "Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) VALUES "
            "('2025-06-30',999999,0,'AB',1,'Consult','C0001','each','each',0,0,'X','X','N','N','','')")}
                                     << QStringLiteral("line without its invoice");
        // An UPDATE that matches no row still succeeds, so G0001 has to exist for this row to
        // damage anything; the same holds for account 2 below.
        QTest::newRow("stock drifted") << QStringList{QStringLiteral("UPDATE Goods SET Quantity=Quantity+1 WHERE Code='G0001'")}
                                       << QStringLiteral("stock of Goods");
        QTest::newRow("interest without its row") << QStringList{QStringLiteral("DELETE FROM Interest")}
                                                  << QStringLiteral("interest without its ledger row");
        QTest::newRow("opening row with an amount") << QStringList{QStringLiteral(
            "UPDATE Journal SET Amount=5 WHERE Description='CR' AND AccountNumber=2")}
                                                    << QStringLiteral("account balance");
        QTest::newRow("unknown code") << QStringList{QStringLiteral(
            "UPDATE Journal SET Description='ZZ' WHERE Description='CR' AND AccountNumber=2")}
                                      << QStringLiteral("unknown ledger code");
        QTest::newRow("scheduled receipt under another schedule") << QStringList{QStringLiteral(
            "UPDATE StockTraceItem SET Schedule=7 WHERE id=(SELECT MIN(ti.id) FROM StockTraceItem ti JOIN Medication m "
            "ON m.Code=ti.Code WHERE ti.Category='Medication' AND m.Schedule>0 AND ti.Quantity<>0)")}
                                                                  << QStringLiteral("scheduled-drug register");
        QTest::newRow("client deleted") << QStringList{QStringLiteral("DELETE FROM Owner WHERE AccountNumber=2")}
                                        << QStringLiteral("patient without its client");
        // Same deletion as the row before: it orphans patients and documents alike, and each data
        // row can name just one invariant.
        QTest::newRow("client deleted, documents kept") << QStringList{QStringLiteral("DELETE FROM Owner WHERE AccountNumber=2")}
                                                        << QStringLiteral("document without its client");
        QTest::newRow("label of a missing invoice") << QStringList{QStringLiteral(
            "INSERT INTO Labels (MyDate,InvoiceNumber,Description) VALUES ('2025-06-30',999999,'X')")}
                                                    << QStringLiteral("label without its invoice");
    }
    void damageFound()
    {
        QFETCH(QStringList, damage);
        QFETCH(QString, invariant);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        PracticeGen::Generator generator(smoke());
        QString why;
        QVERIFY2(generate(db, generator, &why), qPrintable(why));
        QSqlDatabase c = db.database();
        for (const QString& sql : damage)
            QVERIFY(exec(c, sql));
        const QStringList violations = Invariants::check(c);
        bool named = false;
        // The colon makes the whole name match, so "link" is not met by a longer name that starts
        // the same way. Further violations are allowed, since one deletion can break several
        // invariants.
        for (const QString& v : violations)
            named = named || v.startsWith(invariant + QLatin1Char(':'));
        QVERIFY2(named, qPrintable(violations.join(QLatin1Char('\n'))));
    }
};

CLINOVA_TEST_MAIN(TestGenerator)
#include "tst_generator.moc"
