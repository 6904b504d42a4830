// The ledger's per-account summary (AccountSummary) on SQLite, MariaDB and PostgreSQL: every
// kind of ledger write leaves it equal to the ledger (the invariant checker's comparison), a
// rolled-back write leaves it as it was, the upgrade builds it on a database made before it,
// and the restore rebuilds it from the restored ledger (the backup leaves it out).
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "accountsummary.h"
#include "backuprestore.h"
#include "backupwriter.h"
#include "dbschema.h"
#include "dialogseam.h"
#include "invariants.h"
#include "ledgersummary.h"
#include "testsupport.h"

namespace {

// Runs one statement in a query of its own. On failure the database's error text and the statement
// go to why, if the caller gave one; on success why keeps what it held. The false return is for
// the caller to check, since nothing is asserted here.
bool exec(QSqlDatabase db, const QString& sql, QString* why = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (why)
        *why = q.lastError().text() + QLatin1Char('\n') + sql;
    return false;
}

// The checker's lines about the summary (the synthetic rows here break other invariants).
QStringList summaryViolations(QSqlDatabase db)
{
    // The selection goes by the start of the checker's message text. That wording and this prefix
    // must change together, or the list would come back empty whatever the state of the summary.
    QStringList lines;
    for (const QString& line : Invariants::check(db, 10))
        if (line.startsWith(QLatin1String("account summary")))
            lines << line;
    return lines;
}

// One account's summary row as text ("balance voided entries"); empty when there is none.
QString summaryOf(QSqlDatabase db, int account)
{
    // A failed SELECT gives the same empty string as a missing row. Neither can match an expected
    // "0.00 0.00 0", so a comparison with that text also proves that the account has a row.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Balance, Voided, Entries FROM AccountSummary WHERE AccountNumber=?"));
    q.addBindValue(account);
    if (!q.exec() || !q.next())
        return QString();
    // Two fixed decimals absorb the noise of binary doubles, so the sums can be compared as exact
    // text.
    return QStringLiteral("%1 %2 %3")
        .arg(q.value(0).toDouble(), 0, 'f', 2)
        .arg(q.value(1).toDouble(), 0, 'f', 2)
        .arg(q.value(2).toInt());
}

// The surname is pasted between quotes without escaping, so it must not contain an apostrophe.
QString owner(int account, const char* surname)
{
    return QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                          "TelWork,Cell,Notes) VALUES (%1,'%2','','','','','','','','','','')")
        .arg(account)
        .arg(QLatin1String(surname));
}

// The account is text so that a case can pass NULL and get a row that belongs to no account.
// Amount and rounding are pasted in as SQL literals, so the database parses the decimals as
// written and no double comes between.
QString row(const QString& account, const char* code, const char* amount, int number, const char* rounding = "0")
{
    return QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Status) "
                          "VALUES (%1,'%2','2024-03-01',%3,%4,%5,'')")
        .arg(account, QLatin1String(code), QLatin1String(amount))
        .arg(number)
        .arg(QLatin1String(rounding));
}

// Two clients with a ledger of every code.
QStringList baseLedger()
{
    // Account 10 balances at 100.00 - 0.05 + 40.00 - 60.00 + 2.50 = 82.45: the rounding is
    // subtracted, and the Q, VR and VI rows stay out. Its voided sum is the VI row's 7.00, without
    // the VR row. Account 11 gives 30.00 - 10.00 - 1.00 = 19.00, with -3.00 voided from VF. The
    // entry counts, 5 and 4, match the rows that feed either sum. The tests below repeat these
    // totals as literals, so changing a row here means changing them too.
    return {owner(10, "Adams"), owner(11, "Baker"),
            row(QStringLiteral("10"), "I", "100.00", 1, "0.05"), row(QStringLiteral("10"), "I", "40.00", 2),
            row(QStringLiteral("10"), "Q", "500.00", 3), row(QStringLiteral("10"), "R", "-60.00", 4),
            row(QStringLiteral("10"), "VR", "-5.00", 5), row(QStringLiteral("10"), "VI", "7.00", 6),
            row(QStringLiteral("10"), "IA", "2.50", 7), row(QStringLiteral("11"), "I", "30.00", 8),
            row(QStringLiteral("11"), "RF", "-10.00", 9), row(QStringLiteral("11"), "VF", "-3.00", 10),
            row(QStringLiteral("11"), "CR", "-1.00", 11)};
}

// Crosses the dialects with the cases. A case is a list of statements that run in order inside one
// transaction. writes() runs the list twice from the same starting state, so a case must not
// depend on anything the first run left behind.
void addCases()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QStringList>("writes");
    // New rows take number 20, clear of the 1 to 11 in the base ledger, because the updates find
    // their rows by MyNumber. The updates make the triggers take out the old row's share and add
    // the new one's. Moving and voiding row 2 at once takes 40.00 off account 10's balance (82.45
    // to 42.45) and adds it to account 11's voided sum (-3.00 to 37.00).
    const struct {
        const char* name;
        QStringList writes;
    } cases[] = {
        {"invoice", {row(QStringLiteral("10"), "I", "12.34", 20, "0.04")}},
        {"quote", {row(QStringLiteral("10"), "Q", "99.00", 20)}},
        {"receipt", {row(QStringLiteral("11"), "R", "-20.00", 20)}},
        {"voided receipt stored", {row(QStringLiteral("11"), "VR", "-20.00", 20)}},
        {"return", {row(QStringLiteral("11"), "RF", "-5.55", 20)}},
        {"interest", {row(QStringLiteral("10"), "IA", "1.11", 20)}},
        {"interest run again",
         {QStringLiteral("DELETE FROM Journal WHERE AccountNumber=10 AND Description='IA'"), row(QStringLiteral("10"), "IA", "3.33", 20)}},
        {"invoice voided", {QStringLiteral("UPDATE Journal SET Description='VI' WHERE MyNumber=1 AND Description='I'")}},
        {"return voided", {QStringLiteral("UPDATE Journal SET Description='VF' WHERE MyNumber=9 AND Description='RF'")}},
        {"receipt voided", {QStringLiteral("UPDATE Journal SET Description='VR' WHERE MyNumber=4 AND Description='R'")}},
        {"quote made an invoice", {QStringLiteral("UPDATE Journal SET Description='I' WHERE MyNumber=3")}},
        {"amount and rounding changed", {QStringLiteral("UPDATE Journal SET Amount=101.50, Rounding=0.02 WHERE MyNumber=1")}},
        {"amount cleared", {QStringLiteral("UPDATE Journal SET Amount=NULL WHERE MyNumber=2")}},
        {"merge", {QStringLiteral("UPDATE Journal SET AccountNumber=11 WHERE AccountNumber=10"), QStringLiteral("DELETE FROM Owner WHERE AccountNumber=10")}},
        {"one row moved", {QStringLiteral("UPDATE Journal SET AccountNumber=11 WHERE MyNumber=2")}},
        {"moved and voided at once", {QStringLiteral("UPDATE Journal SET AccountNumber=11, Description='VI' WHERE MyNumber=2")}},
        {"status marked", {QStringLiteral("UPDATE Journal SET Status='P'")}},
        {"link", {QStringLiteral("UPDATE Journal SET CrossRef=4 WHERE MyNumber=1")}},
        {"receipt deleted", {QStringLiteral("DELETE FROM Journal WHERE MyNumber=4 AND Description='R'")}},
        {"purge", {QStringLiteral("DELETE FROM Journal WHERE AccountNumber=10"), QStringLiteral("DELETE FROM Owner WHERE AccountNumber=10")}},
        {"whole ledger deleted", {QStringLiteral("DELETE FROM Journal")}},
        {"new client", {owner(12, "Cole"), row(QStringLiteral("12"), "I", "9.99", 20)}},
        {"account without client", {row(QStringLiteral("99"), "I", "9.99", 20)}},
        {"row without account", {row(QStringLiteral("NULL"), "I", "9.99", 20)}},
        {"moved to no account", {QStringLiteral("UPDATE Journal SET AccountNumber=NULL WHERE MyNumber=8")}},
        {"row without amount",
         {QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,MyNumber) VALUES (11,'I','2024-03-02',20)")}},
    };
    // Counting through the enum as integers relies on the dialect values running without gaps from
    // SQLite to PostgreSQL.
    for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d)
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(c.name)))
                << d << c.writes;
}

} // namespace

// The tests share no database: each opens its own for every data row, fills it through schema()
// and then damages, upgrades or restores it. They check the result in two ways, against the
// invariant checker and against literal totals worked out from baseLedger(), so an error common to
// the checker and the summary would still show.
class TestLedgerSummary : public QObject
{
    Q_OBJECT

    bool schema(TestDb& db, QString* why)
    {
        // The schema goes in before the rows, so the triggers are already there and the summary is
        // filled by them as the ledger is written. Nothing here builds it in one go. The first
        // statement that fails ends the setup, with its reason in why.
        if (!db.applySchema(why))
            return false;
        for (const QString& sql : baseLedger())
            if (!exec(db.database(), sql, why))
                return false;
        return true;
    }

private slots:
    // Qt Test calls this before each data row. Dialogs recorded by an earlier row would otherwise
    // fail the empty-history check in restore().
    void init() { DialogSeam::reset(); }

    void writes_data() { addCases(); }
    // Runs the same statements twice, first rolled back and then committed. The rollback part
    // compares with the known starting totals; the committed part has no expected totals per case
    // and relies on the checker's comparison with the ledger.
    void writes()
    {
        QFETCH(int, dialect);
        QFETCH(QStringList, writes);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QString why;
        QVERIFY2(schema(db, &why), qPrintable(why));
        QSqlDatabase d = db.database();
        // The starting state is checked first, so a mismatch further down can be put down to the
        // writes of the case.
        QVERIFY2(summaryViolations(d).isEmpty(), qPrintable(summaryViolations(d).join(QLatin1Char('\n'))));
        QCOMPARE(summaryOf(d, 10), QStringLiteral("82.45 7.00 5"));
        QCOMPARE(summaryOf(d, 11), QStringLiteral("19.00 -3.00 4"));

        // Rolled back: as it was.
        QVERIFY(d.transaction());
        for (const QString& sql : writes)
            QVERIFY2(exec(d, sql, &why), qPrintable(why));
        // The triggers write inside the caller's transaction, so undoing the ledger rows must undo
        // their summary changes as well.
        QVERIFY(d.rollback());
        QCOMPARE(summaryOf(d, 10), QStringLiteral("82.45 7.00 5"));
        QCOMPARE(summaryOf(d, 11), QStringLiteral("19.00 -3.00 4"));

        // Committed: the ledger's.
        QVERIFY(d.transaction());
        for (const QString& sql : writes)
            QVERIFY2(exec(d, sql, &why), qPrintable(why));
        QVERIFY(d.commit());
        QVERIFY2(summaryViolations(d).isEmpty(), qPrintable(summaryViolations(d).join(QLatin1Char('\n'))));
    }

    // A database made before the summary: the upgrade adds the table and its triggers, builds
    // it from the ledger, and a second upgrade finds nothing missing.
    void upgrade_data() { addDialectRows(); }
    // Takes the summary away, posts to the ledger without it, then upgrades twice. The first
    // upgrade has to build the totals from Journal, since no trigger saw the extra row; the second
    // must report no work.
    void upgrade()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QString why;
        QVERIFY2(schema(db, &why), qPrintable(why));
        QSqlDatabase d = db.database();
        QVERIFY2(LedgerSummary::remove(d, DbSchema::dialectOf(db.driver()), &why), qPrintable(why));
        QVERIFY(!LedgerSummary::isInstalled(d, db.driver()));
        // This posting happens while neither the table nor its triggers exist, so it can reach the
        // totals only through the rebuild.
        QVERIFY2(exec(d, row(QStringLiteral("11"), "I", "5.00", 30), &why), qPrintable(why));

        const DbSchema::UpgradeResult r = DbSchema::upgrade(d, db.driver());
        QVERIFY2(r.ok, qPrintable(r.error));
        // contains() on a string list matches whole entries, so these texts must equal the
        // upgrade's messages exactly.
        QVERIFY(r.done.contains(QStringLiteral("Added the table AccountSummary")));
        QVERIFY(r.done.contains(QStringLiteral("Rebuilt the account summary of the ledger")));
        QVERIFY(LedgerSummary::isInstalled(d, db.driver()));
        QVERIFY2(summaryViolations(d).isEmpty(), qPrintable(summaryViolations(d).join(QLatin1Char('\n'))));
        // The late invoice adds to account 11: 19.00 + 5.00 = 24.00, and 4 + 1 = 5 entries.
        QCOMPARE(summaryOf(d, 11), QStringLiteral("24.00 -3.00 5"));
        QCOMPARE(summaryOf(d, 1), QStringLiteral("0.00 0.00 0")); // the cash client, no rows yet

        const DbSchema::UpgradeResult again = DbSchema::upgrade(d, db.driver());
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.done, QStringList());

        // The triggers keep it from here on.
        QVERIFY2(exec(d, row(QStringLiteral("10"), "R", "-2.45", 31), &why), qPrintable(why));
        // 82.45 - 2.45 = 80.00, and the receipt makes the sixth entry.
        QCOMPARE(summaryOf(d, 10), QStringLiteral("80.00 7.00 6"));
        QVERIFY2(summaryViolations(d).isEmpty(), qPrintable(summaryViolations(d).join(QLatin1Char('\n'))));
    }

    // A summary that is not whole (a trigger gone: a restore or an upgrade of an earlier version
    // stopped half-way) is not read: the debt reports read the ledger. The upgrade makes it anew
    // from the ledger. A whole one that drifted from the ledger (written around its triggers) is
    // found by the upgrade's comparison and rebuilt, and the upgrade says so.
    void notWholeOrDrifted_data()
    {
        // The damage word picks the branch in notWholeOrDrifted(), where a word it doesn't know
        // falls through to deleting the rows. The said text is looked for inside the joined
        // messages, so it may be just a part of one.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + QStringLiteral(" insert trigger gone")))
                << d << QStringLiteral("trigger") << QStringLiteral("Made the table AccountSummary anew");
            QTest::newRow(qPrintable(name + QStringLiteral(" every trigger gone")))
                << d << QStringLiteral("triggers") << QStringLiteral("Made the table AccountSummary anew");
            QTest::newRow(qPrintable(name + QStringLiteral(" a row changed")))
                << d << QStringLiteral("row")
                << QStringLiteral(
                       "Rebuilt the account summary of the ledger: it differed from the ledger for 2 account(s)");
            QTest::newRow(qPrintable(name + QStringLiteral(" rows gone")))
                << d << QStringLiteral("rows")
                << QStringLiteral(
                       "Rebuilt the account summary of the ledger: it differed from the ledger for 2 account(s)");
        }
    }
    // Damages a good summary in one of four ways, posts one more invoice and upgrades. Whatever
    // the damage, the end state must be the same, because the totals are made again from the
    // ledger.
    void notWholeOrDrifted()
    {
        QFETCH(int, dialect);
        QFETCH(QString, damage);
        QFETCH(QString, said);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QString why;
        QVERIFY2(schema(db, &why), qPrintable(why));
        QSqlDatabase d = db.database();
        const DbSchema::Dialect schemaDialect = DbSchema::dialectOf(db.driver());
        QVERIFY(AccountSummary::kept(d));
        const QStringList drops = LedgerSummary::dropTriggerStatements(schemaDialect);
        // The case is named after the insert trigger, so it relies on that trigger's drop
        // statement coming first in the list.
        if (damage == QLatin1String("trigger"))
            QVERIFY2(exec(d, drops.first(), &why), qPrintable(why));
        else if (damage == QLatin1String("triggers"))
            for (const QString& sql : drops)
                QVERIFY2(exec(d, sql, &why), qPrintable(why));
        else if (damage == QLatin1String("row"))
            QVERIFY2(exec(d,
                          QStringLiteral("UPDATE AccountSummary SET Balance=Balance+1 WHERE AccountNumber IN (10,11)"),
                          &why),
                     qPrintable(why));
        else
            QVERIFY2(exec(d, QStringLiteral("DELETE FROM AccountSummary"), &why), qPrintable(why));
        // kept() judges whether the table and triggers are all there, not whether the figures are
        // right: it stays true with wrong or missing rows. In those two cases the triggers are
        // still live when the next posting arrives. With the changed row, account 10 goes from
        // 83.45 to 88.45 against a ledger of 87.45, so it still differs and the upgrade counts
        // accounts 10 and 11.
        const bool whole = damage == QLatin1String("row") || damage == QLatin1String("rows");
        QCOMPARE(AccountSummary::kept(d), whole);
        // Postings meanwhile: the summary no longer sees them.
        QVERIFY2(exec(d, row(QStringLiteral("10"), "I", "5.00", 30), &why), qPrintable(why));

        const DbSchema::UpgradeResult r = DbSchema::upgrade(d, db.driver());
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY2(r.done.join(QLatin1Char('\n')).contains(said), qPrintable(r.done.join(QLatin1Char('\n'))));
        QVERIFY(AccountSummary::kept(d));
        QVERIFY2(summaryViolations(d).isEmpty(), qPrintable(summaryViolations(d).join(QLatin1Char('\n'))));
        // 82.45 + 5.00 = 87.45 with 6 entries, so the posting made after the damage is counted
        // exactly once.
        QCOMPARE(summaryOf(d, 10), QStringLiteral("87.45 7.00 6"));
        const DbSchema::UpgradeResult again = DbSchema::upgrade(d, db.driver());
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.done, QStringList());
    }

    // The triggers of an earlier version (without the restore's switch) are replaced by this
    // version's, one by one, the summary whole meanwhile; a second upgrade finds them current.
    void olderTriggersReplaced_data()
    {
        // There is no SQLite row: the switch texts cut out in the test are in MariaDB and
        // PostgreSQL syntax.
        QTest::addColumn<int>("dialect");
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }
    // Makes the older triggers by dropping the current ones and creating them again from edited
    // text. The table and its rows are not touched, so the upgrade has nothing but trigger text to
    // find different.
    void olderTriggersReplaced()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QString why;
        QVERIFY2(schema(db, &why), qPrintable(why));
        QSqlDatabase d = db.database();
        const DbSchema::Dialect schemaDialect = DbSchema::dialectOf(db.driver());
        for (const QString& sql : LedgerSummary::dropTriggerStatements(schemaDialect))
            QVERIFY2(exec(d, sql, &why), qPrintable(why));
        for (QString sql : LedgerSummary::triggerStatements(schemaDialect)) {
            // For MariaDB the condition becomes one that always holds, which keeps the IF block
            // and its END IF paired. The handler for error 1146, a table that doesn't exist, goes
            // with it.
            sql.replace(QStringLiteral("DECLARE CONTINUE HANDLER FOR 1146 BEGIN END; IF COALESCE(@clinova_summary_off,0)=0"),
                        QStringLiteral("IF 1=1"));
            // For PostgreSQL the switch is a complete statement of its own, so it can be cut out
            // whole.
            sql.replace(QStringLiteral("IF current_setting('clinova.summary_off', true)='on' THEN RETURN NULL; END IF; "), QString());
            // replace() does nothing when its text isn't found. If the trigger wording changes,
            // this check fails instead of letting the test run on current triggers.
            QVERIFY(!sql.contains(QLatin1String("summary_off")));
            QVERIFY2(exec(d, sql, &why), qPrintable(why));
        }
        QVERIFY(AccountSummary::kept(d));
        const DbSchema::UpgradeResult r = DbSchema::upgrade(d, db.driver());
        QVERIFY2(r.ok, qPrintable(r.error));
        // The whole list is compared, so the upgrade must replace the triggers without also
        // rebuilding the summary or making the table anew.
        QCOMPARE(r.done, QStringList{QStringLiteral("Brought the triggers of the account summary up to date")});
        QVERIFY(AccountSummary::kept(d));
        const DbSchema::UpgradeResult again = DbSchema::upgrade(d, db.driver());
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.done, QStringList());
        QVERIFY2(exec(d, row(QStringLiteral("10"), "I", "5.00", 30), &why), qPrintable(why));
        QVERIFY2(summaryViolations(d).isEmpty(), qPrintable(summaryViolations(d).join(QLatin1Char('\n'))));
    }

    // The backup leaves the derived table out; the restore loads the rows without the triggers
    // and rebuilds the summary once, with the triggers back after it.
    void restore_data()
    {
        // The target starts with its summary complete, missing altogether, or lacking one trigger;
        // the restore must reach the same end from all three.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("before"); // the target's summary before the restore
        for (int d = TestDb::SQLite; d <= TestDb::PostgreSQL; ++d)
            for (const char* before : {"whole", "absent", "partial"})
                QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(before)))
                    << d << QString::fromLatin1(before);
    }
    // Backs up a filled source, restores into a target that has tables but none of the base
    // ledger, and expects the source's totals there. The last step moves account 11's rows to show
    // that the triggers work again after the restore.
    void restore()
    {
        QFETCH(int, dialect);
        QFETCH(QString, before);
        TestDb source;
        TESTDB_OPEN(source, TestDb::Dialect(dialect));
        QString why;
        QVERIFY2(schema(source, &why), qPrintable(why));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.cbk"));
        {
            // The inner scope closes the file, which flushes it to disk before it is read back and
            // restored.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            BackupWriter writer(source.database());
            QCOMPARE(int(writer.write(&out)), int(BackupWriter::Ok));
        }
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // PostgreSQL folds unquoted names to lower case, so the search lower-cases the content to
        // find the table name in either spelling.
        QVERIFY(!in.readAll().toLower().contains("accountsummary"));

        TestDb target;
        TESTDB_OPEN(target, TestDb::Dialect(dialect));
        QSqlDatabase d = target.database();
        QVERIFY2(DbSchema::createTables(d, target.driver(), &why), qPrintable(why));
        const DbSchema::Dialect schemaDialect = DbSchema::dialectOf(target.driver());
        if (before == QLatin1String("absent"))
            QVERIFY2(LedgerSummary::remove(d, schemaDialect, &why), qPrintable(why));
        else if (before == QLatin1String("partial"))
            QVERIFY2(exec(d, LedgerSummary::dropTriggerStatements(schemaDialect).last(), &why), qPrintable(why));
        BackupRestore restore(d, target.driver());
        QCOMPARE(int(restore.run(path)), int(BackupRestore::Restored));
        QCOMPARE(restore.failures(), 0);
        // A restore that ends well must not have raised a dialog; if it did, the first one's text
        // becomes the failure message. value(0) gives a default entry when the history is empty,
        // where first() would not be allowed.
        QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::history().value(0).text));
        QVERIFY(LedgerSummary::isInstalled(d, target.driver()));
        QCOMPARE(summaryOf(d, 10), QStringLiteral("82.45 7.00 5"));
        QCOMPARE(summaryOf(d, 11), QStringLiteral("19.00 -3.00 4"));
        QCOMPARE(summaryOf(d, 1), QStringLiteral("0.00 0.00 0"));
        QVERIFY2(summaryViolations(d).isEmpty(), qPrintable(summaryViolations(d).join(QLatin1Char('\n'))));
        QVERIFY2(exec(d, QStringLiteral("UPDATE Journal SET AccountNumber=10 WHERE AccountNumber=11"), &why), qPrintable(why));
        // The two accounts add up: 82.45 + 19.00 = 101.45, voided 7.00 - 3.00 = 4.00, and 5 + 4 =
        // 9 entries.
        QCOMPARE(summaryOf(d, 10), QStringLiteral("101.45 4.00 9"));
        // The emptied account keeps its row at zero; had the row been deleted, summaryOf() would
        // return an empty string.
        QCOMPARE(summaryOf(d, 11), QStringLiteral("0.00 0.00 0"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
CLINOVA_TEST_MAIN(TestLedgerSummary)
#include "tst_ledgersummary.moc"
