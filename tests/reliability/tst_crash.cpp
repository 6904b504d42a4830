// A station killed in the middle of a store: on a real SQLite file and on the private MariaDB,
// a child process (station.cpp) makes one store through the suite's own functions and kills
// itself with SIGKILL before its n-th statement (n from a fixed seed list, among the statements
// that a whole store runs). After each kill every invariant of the database holds, and the
// store happened whole or not at all (each of its transactions).
//
// Operations: an invoice with stock (the dispense page's store, then its completion), a receipt
// paying two invoices with its links (killed at a statement, or while its document is shown), a
// stock receipt, a void, a client merge, a restore, an upgrade; and a client merge racing a sale
// to that client at a second station, one of the two killed.
// The restore and the upgrade run on the three engines and are killed at every one of their
// statements (the ledger summary's included): afterwards the summary is whole or absent, never
// a table without its triggers or rows that are not the ledger's, and an upgrade run again
// after a killed one makes it whole.
// CLINOVA_CRASH_TRIALS sets the trials per operation and engine (default 25; the full run is
// 200: `CLINOVA_CRASH_TRIALS=200 ctest -R tst_crash`); for the restore and the upgrade, when it
// is set below their count of statements, that many statements spread over them. Each row
// prints its figures.
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "accountsummary.h"
#include "backupwriter.h"
#include "dbschema.h"
#include "dialogseam.h"
#include "docprint.h"
#include "invariants.h"
#include "ledgersummary.h"
#include "schematables.h"
#include "stationlines.h"
#include "stationrun.h"

using ClientDocFixture::count;
using ClientDocFixture::run;
using ClientDocFixture::value;

namespace {

int trials()
{
    const int n = qEnvironmentVariableIntValue("CLINOVA_CRASH_TRIALS");
    return n > 0 ? n : 25;
}

// The trials of an operation killed at every statement: all of them, or as many as
// CLINOVA_CRASH_TRIALS asks when it is set below their count.
int everyStatementTrials(int statements)
{
    const int n = qEnvironmentVariableIntValue("CLINOVA_CRASH_TRIALS");
    return n > 0 && n < statements ? n : statements;
}

// The indexes the upgrade's trials take away before each run.
const char* const upgradeIndexes[][2] = {{"ix_journal_date", "Journal"}, {"ix_owner_telhome", "Owner"}};

// The kill point of trial i: a statement among the `statements` of a whole store.
int killPoint(int trial, int statements)
{
    quint64 z = quint64(trial + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return 1 + int(z % quint64(qMax(1, statements)));
}


} // namespace

class TestCrash : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ClientDocFixture::release();
        qunsetenv("CLINOVA_STATION_KILL_IN_PREVIEW");
        Clock::reset();
    }

    void crash_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("operation");
        for (const char* op :
             {"invoice", "receipt", "receipt-preview", "stock", "void", "merge", "restore", "upgrade"}) {
            const bool everyEngine = qstrcmp(op, "restore") == 0 || qstrcmp(op, "upgrade") == 0;
            for (TestDb::Dialect d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
                if (everyEngine || d != TestDb::PostgreSQL)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(op), TestDb::dialectName(d))))
                        << int(d) << QString::fromLatin1(op);
        }
    }

    void crash()
    {
        QFETCH(int, dialect);
        QFETCH(QString, operation);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));

        // The restore goes into a second database of the schema, emptied before each trial,
        // from a backup of the practice with a few documents.
        TestDb target;
        QTemporaryDir dir;
        QString backup;
        QHash<QString, int> source;
        if (operation == QLatin1String("restore")) {
            for (int i = 0; i < 3; ++i)
                QVERIFY(StationLines::completedInvoice(43, 430) > 0);
            backup = dir.filePath(QStringLiteral("practice.bak"));
            QFile out(backup);
            QVERIFY(out.open(QIODevice::WriteOnly));
            BackupWriter writer(db.database());
            QCOMPARE(int(writer.write(&out)), int(BackupWriter::Ok));
            out.close();
            source = StationLines::tableCounts(db.database());
            TESTDB_OPEN(target, TestDb::Dialect(dialect));
            QSqlDatabase t = target.database();
            QString why;
            QVERIFY2(DbSchema::createTables(t, target.driver(), &why), qPrintable(why));
        }
        const TestDb& stationDb = operation == QLatin1String("restore") ? target : db;
        QSqlDatabase checked = stationDb.database();

        // Prepares trial i (its own client, pet or documents); returns the station's arguments.
        QHash<QString, int> before;
        auto prepare = [&](int i) -> QStringList {
            if (operation == QLatin1String("invoice")) {
                const int pet = 10000 + i;
                if (!StationLines::patient(pet, 42, QStringLiteral("Pet %1").arg(i)))
                    return QStringList();
                return (QStringList() << operation << QStringLiteral("42") << QString::number(pet));
            }
            if (operation.startsWith(QLatin1String("receipt"))) {
                const int a = StationLines::completedInvoice(43, 430), b = StationLines::completedInvoice(43, 430);
                if (a < 0 || b < 0)
                    return QStringList();
                before.insert(QStringLiteral("receipts"), count(QStringLiteral("Receipt")));
                return (QStringList() << QStringLiteral("receipt") << QStringLiteral("43") << QString::number(a) << QString::number(b));
            }
            if (operation == QLatin1String("stock"))
                return (QStringList() << operation << QStringLiteral("t%1").arg(i));
            if (operation == QLatin1String("void")) {
                const int n = StationLines::completedInvoice(42, 420);
                return n < 0 ? QStringList() : (QStringList() << operation << QString::number(n));
            }
            if (operation == QLatin1String("merge")) {
                const int from = 20000 + i, pet = 30000 + i;
                if (!StationLines::owner(from, QStringLiteral("Merged %1").arg(i))
                    || !StationLines::patient(pet, from, QStringLiteral("Moved %1").arg(i)) || StationLines::completedInvoice(from, pet) < 0)
                    return QStringList();
                return (QStringList() << operation << QString::number(from) << QStringLiteral("42"));
            }
            if (operation == QLatin1String("upgrade")) {
                // A database of an earlier version: no summary, two indexes missing, and a sale
                // since (the upgrade's summary must hold it).
                QString why;
                if (!LedgerSummary::remove(checked, DbSchema::dialectOf(db.driver()), &why)) {
                    qWarning("%s", qPrintable(why));
                    return QStringList();
                }
                for (const auto& index : upgradeIndexes)
                    if (!run(dialect == TestDb::MySQL
                                 ? QStringLiteral("DROP INDEX IF EXISTS %1 ON %2")
                                       .arg(QLatin1String(index[0]), QLatin1String(index[1]))
                                 : QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index[0]))))
                        return QStringList();
                if (StationLines::completedInvoice(42, 420) < 0)
                    return QStringList();
                return QStringList{operation};
            }
            if (!StationLines::empty(checked))
                return QStringList();
            return (QStringList() << operation << backup);
        };

        // Whole or absent: what trial i finds after its station ended.
        auto whole = [&](const QStringList& args) -> QString {
            if (operation == QLatin1String("invoice")) {
                const int invoices = count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=?"), {args.at(2).toInt()});
                const int lines = count(QStringLiteral("InvoiceItem"), QStringLiteral("PetNumber=?"), {args.at(2).toInt()});
                if (invoices == 0 && lines == 0)
                    return QString();
                return invoices == 1 && lines == 3 ? QString() : QStringLiteral("invoice: %1 rows, %2 lines").arg(invoices).arg(lines);
            }
            if (operation.startsWith(QLatin1String("receipt"))) {
                const int a = value(QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='I' AND MyNumber=?"), {args.at(2).toInt()}).toInt();
                const int b = value(QStringLiteral("SELECT CrossRef FROM Journal WHERE Description='I' AND MyNumber=?"), {args.at(3).toInt()}).toInt();
                const int added = count(QStringLiteral("Receipt")) - before.value(QStringLiteral("receipts"));
                if (added == 0 && a == 0 && b == 0)
                    return QString();
                const int newest = value(QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")).toInt();
                return added == 1 && a == newest && b == newest ? QString()
                                                                : QStringLiteral("receipt: %1 new, links %2 %3").arg(added).arg(a).arg(b);
            }
            if (operation == QLatin1String("stock")) {
                const int traces = count(QStringLiteral("StockTrace"), QStringLiteral("Notes=?"), {args.at(1)});
                const int items = value(QStringLiteral("SELECT COUNT(*) FROM StockTraceItem ti JOIN StockTrace t ON t.MyNumber=ti.TraceNumber "
                                                       "WHERE t.Notes=?"),
                    {args.at(1)})
                                      .toInt();
                return (traces == 0 && items == 0) || (traces == 1 && items == 2) ? QString()
                                                                                  : QStringLiteral("stock: %1 receipts, %2 lines").arg(traces).arg(items);
            }
            if (operation == QLatin1String("void")) {
                const int rows = count(QStringLiteral("Journal"), QStringLiteral("MyNumber=?"), {args.at(1).toInt()});
                const QString code = value(QStringLiteral("SELECT Description FROM Journal WHERE MyNumber=?"), {args.at(1).toInt()}).toString().trimmed();
                return rows == 1 && (code == QLatin1String("I") || code == QLatin1String("VI")) ? QString()
                                                                                                 : QStringLiteral("void: %1 rows, %2").arg(rows).arg(code);
            }
            if (operation == QLatin1String("merge")) {
                const int from = args.at(1).toInt();
                const bool kept = count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=?"), {from}) == 1;
                const int rows = count(QStringLiteral("Patient"), QStringLiteral("AccountNumber=?"), {from})
                    + count(QStringLiteral("Invoice"), QStringLiteral("AccountNumber=?"), {from})
                    + count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=?"), {from});
                return rows == (kept ? 3 : 0) ? QString() : QStringLiteral("merge: client %1, %2 rows").arg(kept ? "kept" : "gone").arg(rows);
            }
            if (operation == QLatin1String("upgrade")) {
                // Whole or absent after the kill (the invariants compare a whole one with the
                // ledger); run again, the upgrade ends with all of it there.
                const AccountSummary::State state = AccountSummary::state(checked);
                if (state != AccountSummary::Whole && state != AccountSummary::Absent)
                    return QStringLiteral("upgrade: the summary is neither whole nor absent (%1)").arg(int(state));
                for (const QString& v : Invariants::check(checked))
                    if (v.startsWith(QLatin1String("account summary")))
                        return QStringLiteral("upgrade, after the kill: %1").arg(v);
                const StationRun::Outcome again = StationRun::run(stationDb, QStringList{operation}, 0);
                if (again.killed || again.exitCode != 0)
                    return QStringLiteral("upgrade run again: failed: %1 %2")
                        .arg(again.boxes.join(QLatin1Char(';')), QString::fromUtf8(again.errors));
                if (!AccountSummary::kept(checked))
                    return QStringLiteral("upgrade run again: the summary is not whole");
                QString why;
                const QStringList missing = DbSchema::missingIndexes(checked, stationDb.driver(), &why);
                if (!missing.isEmpty() || !why.isEmpty())
                    return QStringLiteral("upgrade run again: indexes missing: %1 %2")
                        .arg(missing.join(QLatin1Char(' ')), why);
                return QString();
            }
            const QHash<QString, int> now = StationLines::tableCounts(checked);
            bool empty = true, full = true;
            for (auto it = source.begin(); it != source.end(); ++it) {
                empty = empty && now.value(it.key()) == 0;
                full = full && now.value(it.key()) == it.value();
            }
            if (!empty && !full)
                return QStringLiteral("restore: partly restored");
            // The restore makes the indexes again once the rows are in: a kill before its commit
            // leaves them as they were.
            QString why;
            const QStringList missing = DbSchema::missingIndexes(checked, stationDb.driver(), &why);
            return missing.isEmpty() && why.isEmpty()
                ? QString()
                : QStringLiteral("restore: indexes missing: %1 %2").arg(missing.join(QLatin1Char(' ')), why);
        };
        // On SQLite the restore writes with a rollback journal only where it has the file to
        // itself (as during an install): the test's own connection is closed while a station
        // restores, and opened again to look at what it left.
        const bool alone = operation == QLatin1String("restore") && dialect == TestDb::SQLite;
        auto station = [&](const QStringList& args, int at) {
            if (alone)
                checked.close();
            const StationRun::Outcome o = StationRun::run(stationDb, args, at);
            if (alone && !checked.open())
                qWarning("the restored file could not be opened again: %s", qPrintable(checked.lastError().text()));
            return o;
        };

        // A whole store first: it must succeed and shows how many statements a store runs.
        const QStringList first = prepare(-1);
        QVERIFY(!first.isEmpty());
        const StationRun::Outcome full = station(first, 0);
        QVERIFY2(full.started && !full.killed && full.exitCode == 0,
            qPrintable(full.boxes.join(QLatin1Char('\n')) + QString::fromUtf8(full.errors)));
        QVERIFY(full.statements > 0);
        QCOMPARE(whole(first), QString());
        QStringList violations = Invariants::check(checked);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));

        // The receipt's document shown after its store: the station is killed while it shows it
        // (or earlier, at the chosen statement).
        if (operation == QLatin1String("receipt-preview"))
            qputenv("CLINOVA_STATION_KILL_IN_PREVIEW", "1");
        int killed = 0, inside = 0;
        const bool everyStatement = operation == QLatin1String("restore") || operation == QLatin1String("upgrade");
        const int n = everyStatement ? everyStatementTrials(full.statements) : trials();
        for (int i = 0; i < n; ++i) {
            const QStringList args = prepare(i);
            QVERIFY2(!args.isEmpty(), qPrintable(QStringLiteral("trial %1 could not be prepared").arg(i)));
            const int at = !everyStatement ? killPoint(i, full.statements)
                : n == full.statements     ? i + 1
                                           : 1 + int(qint64(i) * full.statements / n);
            const StationRun::Outcome o = station(args, at);
            QVERIFY(o.started);
            if (o.killed) {
                ++killed;
                if (o.inTransaction)
                    ++inside;
            } else if (o.exitCode != 0) {
                violations << QStringLiteral("trial %1 (statement %2): the store failed: %3 %4")
                                  .arg(i)
                                  .arg(at)
                                  .arg(o.boxes.join(QLatin1Char(';')), QString::fromUtf8(o.errors));
            }
            const QString partial = whole(args);
            if (!partial.isEmpty())
                violations << QStringLiteral("trial %1 (statement %2): %3").arg(i).arg(at).arg(partial);
            for (const QString& v : Invariants::check(checked))
                violations << QStringLiteral("trial %1 (statement %2): %3").arg(i).arg(at).arg(v);
            if (violations.size() > 20)
                break;
        }
        qunsetenv("CLINOVA_STATION_KILL_IN_PREVIEW");
        qInfo("crash %s on %s: %d statements a store; %d trials, %d killed, %d inside a transaction, %d violations",
            qPrintable(operation), qPrintable(TestDb::dialectName(TestDb::Dialect(dialect))), full.statements, n, killed, inside,
            int(violations.size()));
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        QVERIFY(killed > 0);
    }

    // A client merge racing a sale to that client at another station, one of the two killed at
    // a chosen statement: every invariant holds (nothing posted to a removed account), the sale
    // is whole or absent, and the merge moved everything or nothing.
    void mergeRacingAStore_data()
    {
        QTest::addColumn<int>("dialect");
        for (TestDb::Dialect d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
            QTest::newRow(qPrintable(TestDb::dialectName(d))) << int(d);
    }
    void mergeRacingAStore()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(StationLines::start(db));
        auto prepare = [](int i, QStringList* store, QStringList* merge) {
            const int from = 20000 + i, pet = 30000 + i;
            if (!StationLines::owner(from, QStringLiteral("Merged %1").arg(i)) || !StationLines::patient(pet, from, QStringLiteral("Moved %1").arg(i)))
                return false;
            *store = QStringList{QStringLiteral("invoice"), QString::number(from), QString::number(pet)};
            *merge = QStringList{QStringLiteral("merge"), QString::number(from), QStringLiteral("42")};
            return true;
        };
        auto whole = [](int i) -> QString {
            const int from = 20000 + i, pet = 30000 + i;
            const bool kept = count(QStringLiteral("Owner"), QStringLiteral("AccountNumber=?"), {from}) == 1;
            const int rows = count(QStringLiteral("Invoice"), QStringLiteral("AccountNumber=?"), {from})
                + count(QStringLiteral("Journal"), QStringLiteral("AccountNumber=?"), {from})
                + count(QStringLiteral("Patient"), QStringLiteral("AccountNumber=?"), {from});
            if (!kept && rows != 0)
                return QStringLiteral("merge: client gone, %1 rows left").arg(rows);
            const int invoices = count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=?"), {pet});
            const int lines = count(QStringLiteral("InvoiceItem"), QStringLiteral("PetNumber=?"), {pet});
            if (!((invoices == 0 && lines == 0) || (invoices == 1 && lines == 3)))
                return QStringLiteral("sale: %1 rows, %2 lines").arg(invoices).arg(lines);
            return QString();
        };
        // Each alone first: how many statements they run.
        QStringList store, merge;
        QVERIFY(prepare(-1, &store, &merge));
        const StationRun::Outcome storeAlone = StationRun::run(db, store, 0);
        const StationRun::Outcome mergeAlone = StationRun::run(db, merge, 0);
        QVERIFY2(storeAlone.exitCode == 0 && mergeAlone.exitCode == 0,
                 qPrintable(storeAlone.boxes.join(QLatin1Char(';')) + mergeAlone.boxes.join(QLatin1Char(';'))));
        QCOMPARE(whole(-1), QString());

        QStringList violations;
        int killed = 0, refused = 0, moved = 0;
        const int n = qMax(6, trials() / 2);
        for (int i = 0; i < n; ++i) {
            QVERIFY(prepare(i, &store, &merge));
            const bool killStore = i % 2 == 0;
            const int at = killPoint(i, killStore ? storeAlone.statements : mergeAlone.statements);
            const QList<StationRun::Outcome> o = StationRun::together(db, {store, merge}, {killStore ? at : 0, killStore ? 0 : at});
            QCOMPARE(o.size(), 2);
            for (const StationRun::Outcome& one : o) {
                if (one.killed) {
                    ++killed;
                    continue;
                }
                if (one.exitCode == 0)
                    continue;
                if (one.boxes.join(QLatin1Char(' ')).contains(QLatin1String("load the client again")))
                    ++refused;
                else
                    violations << QStringLiteral("trial %1: a station failed: %2 %3")
                                      .arg(i)
                                      .arg(one.boxes.join(QLatin1Char(';')), QString::fromUtf8(one.errors));
            }
            if (count(QStringLiteral("Invoice"), QStringLiteral("PetNumber=? AND AccountNumber=42"), {30000 + i}) > 0)
                ++moved;
            const QString partial = whole(i);
            if (!partial.isEmpty())
                violations << QStringLiteral("trial %1 (statement %2): %3").arg(i).arg(at).arg(partial);
            for (const QString& v : Invariants::check(db.database()))
                violations << QStringLiteral("trial %1 (statement %2): %3").arg(i).arg(at).arg(v);
            if (violations.size() > 20)
                break;
        }
        qInfo("merge racing a sale on %s: %d trials, %d stations killed, %d sales refused, %d sales moved by the merge, %d "
              "violations",
              qPrintable(TestDb::dialectName(TestDb::Dialect(dialect))), n, killed, refused, moved, int(violations.size()));
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
        QVERIFY(killed > 0);
    }
};

CLINOVA_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
