// Benchmark of the consultation station on generated data: the median time of a whole queue
// refresh (five counts, the list, the shown accounts' balances) and of a selection's release,
// pending-invoice test and claim, each beside the bare statements that are its floor.
// Scale: CLINOVA_BENCH_JOURNAL ledger rows (default 300000) over 3000 accounts, a third as many
// invoices; 40 ConsultQ rows, 20 of them waiting and owing. Prints; asserts only that the
// operations worked.
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "consult.h"
#include "consultfixture.h"
#include "money.h"

using namespace ConsultFixture;

namespace {
// Reads the ledger size from the environment. An unset or non-numeric variable comes back as 0, so
// it falls to the default of 300000 just as zero or a negative number does.
int journalRows()
{
    const int n = qEnvironmentVariableIntValue("CLINOVA_BENCH_JOURNAL");
    return n > 0 ? n : 300000;
}

const int accounts = 3000;
const int firstAccount = 1000;
// Odd, so the sorted times have one middle element for median() to pick.
const int runs = 101;

// The numbers 1 ... n as a recursive common table expression, and a date i days after
// 2015-01-01, in each dialect.
QString numbers(int n)
{
    // The text ends in a space and must be followed by a SELECT that reads from n. The first row
    // is there whatever the limit, so n below 1 still gives the row 1.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) ").arg(n);
}

// The days argument is an SQL expression evaluated for each row, such as "i % 3650", not a number.
// The brackets around it keep it one operand beside || and +.
QString dayAfter(TestDb::Dialect dialect, const QString& days)
{
    switch (dialect) {
    case TestDb::SQLite: return QStringLiteral("date('2015-01-01', '+' || (%1) || ' days')").arg(days);
    case TestDb::MySQL: return QStringLiteral("DATE_ADD('2015-01-01', INTERVAL (%1) DAY)").arg(days);
    case TestDb::PostgreSQL: return QStringLiteral("DATE '2015-01-01' + (%1)").arg(days);
    }
    return QString();
}

// Fills the tables in bulk and stops at the first failing statement. Rows go round the 3000
// accounts in blocks: block i / 3000 holds receipts of -50 when divisible by 3, else invoices of
// 100. With 300000 rows account 1001 gets 34 receipts and 66 invoices, so it owes 6600 - 1700 =
// 4900. The first block is all receipts, so a ledger that ends inside it leaves nobody owing.
bool generate(TestDb::Dialect dialect, int rows)
{
    // numbers() recurses once for each row, so the session's limit must be raised before the first
    // insert.
    if (dialect == TestDb::MySQL && !run(QStringLiteral("SET SESSION max_recursive_iterations = 100000000")))
        return false;
    // Invoices and receipts spread over ten years: every account ends up owing.
    bool ok = run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding) ") + numbers(rows)
                  + QStringLiteral("SELECT %1 + i % %2, CASE WHEN (i / %2) % 3 = 0 THEN 'R' ELSE 'I' END, %3, "
                                   "CASE WHEN (i / %2) % 3 = 0 THEN -50.00 ELSE 100.00 END, i, 0 FROM n")
                        .arg(firstAccount)
                        .arg(accounts)
                        .arg(dayAfter(dialect, QStringLiteral("i % 3650"))));
    // Pet and account share the offset i % 3000, so pet 50021 always belongs to account 1021.
    // Every 97th invoice is pending.
    ok = ok
        && run(QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status) ") + numbers(rows / 3)
               + QStringLiteral("SELECT %1, %2 + i % %3, %4 + i % %3, CASE WHEN i % 97 = 0 THEN 'P' ELSE 'C' END FROM n")
                     .arg(dayAfter(dialect, QStringLiteral("i % 3650")))
                     .arg(50000)
                     .arg(accounts)
                     .arg(firstAccount));
    // The queue: 20 waiting and owing, 10 pending, 5 closed, 5 held by other stations.
    for (int i = 0; i < 40 && ok; ++i) {
        const QString status = i < 20 ? QStringLiteral("O") : i < 30 ? QStringLiteral("P") : i < 35 ? QStringLiteral("C")
                                                                                                       : QStringLiteral("B");
        // The same offset for account and pet keeps the pairing of the generated invoices: entry 3
        // is account 1021 with pet 50021.
        Entry e{QStringLiteral("Client%1").arg(i), firstAccount + i * 7, QStringLiteral("Pet%1").arg(i), 50000 + i * 7, status};
        ok = queue(QStringLiteral("ConsultQ"), e) > 0;
    }
    // Gives the planner statistics on the rows just loaded, so that the timed statements and
    // printed plans don't rest on default estimates.
    if (dialect == TestDb::PostgreSQL)
        ok = ok && run(QStringLiteral("ANALYZE"));
    else if (dialect == TestDb::SQLite)
        ok = ok && run(QStringLiteral("ANALYZE"));
    return ok;
}

// Takes the list by value, so sorting leaves the caller's order alone. With 101 times it returns
// element 50, converted from nanoseconds to milliseconds. The list must not be empty.
double median(QList<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.at(ns.size() / 2) / 1e6;
}

// Times each run separately, so a slow first run on cold caches barely moves the result. The step
// runs 101 times in a row and must leave a state in which it can run again.
double time(const std::function<void()>& step)
{
    QList<qint64> ns;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ns << t.nsecsElapsed();
    }
    return median(ns);
}

// Runs a statement and reads all its rows.
bool bare(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    // Has to be set before exec(); it spares the driver from caching rows that are read once.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return false;
    // The empty loop fetches every row, so the floor includes the transfer of the result as well
    // as its execution.
    while (q.next()) {
    }
    return true;
}

// Prints the plan one row to a line. A statement that can't be explained prints nothing and
// doesn't fail the benchmark.
void plan(TestDb::Dialect dialect, const QString& sql, const QVariantList& values)
{
    // Plain EXPLAIN in SQLite lists bytecode instead of the readable plan.
    const QString prefix = dialect == TestDb::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
    QSqlQuery q;
    q.prepare(prefix + sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        qInfo("    plan: %s", qPrintable(cells.join(QStringLiteral(" | "))));
    }
}
} // namespace

class BenchConsult : public QObject
{
    Q_OBJECT
private slots:
    void medians_data() { addDialectRows(); }
    void medians();
};

void BenchConsult::medians()
{
    QFETCH(int, dialect);
    const TestDb::Dialect d = TestDb::Dialect(dialect);
    TestDb db;
    CLIENTDOC_START(db, d);
    utils->appGroup = QStringLiteral("Consult/");
    QElapsedTimer made;
    made.start();
    QVERIFY(generate(d, journalRows()));
    qInfo("%s: %d ledger rows, %d invoices, 40 queue rows made in %lld ms", qPrintable(TestDb::dialectName(d)),
          count(QStringLiteral("Journal")), count(QStringLiteral("Invoice")), made.elapsed());

    Consult window;
    window.refreshQueue();
    QCOMPARE(window.queue_list->topLevelItemCount(), 30);
    // Twenty red rows match the waiting entries alone, although the pending entries' accounts owe
    // too.
    int owing = 0;
    for (int i = 0; i < window.queue_list->topLevelItemCount(); ++i)
        owing += window.queue_list->topLevelItem(i)->background(0).color() == QColor(Qt::red);
    QCOMPARE(owing, 20);

    // The whole refresh, and its statements alone.
    const double refresh = time([&] { window.refreshQueue(); });
    QStringList counts;
    for (const QString& kind : Consult::queueKinds())
        counts << QStringLiteral("(SELECT count(*) FROM %1 WHERE Status!='C')").arg(Consult::queueTable(kind));
    const QString countSql = QStringLiteral("SELECT ") + counts.join(QLatin1Char(','));
    const QString listSql = QStringLiteral("SELECT UPPER(Vet),QNumber,Surname,PetName,Complaint,AccountNumber,PetNumber,MyDate,"
                                           "Danger,Status FROM ConsultQ WHERE Status!='C' ORDER BY QNumber");
    QList<int> shown;
    QVariantList shownValues;
    for (int i = 0; i < 20; ++i) {
        shown << firstAccount + i * 7;
        shownValues << firstAccount + i * 7;
    }
    const QString balancesSql = Money::balancesStatement(true, shown.size());
    // QVERIFY inside the lambda returns from the lambda only: a failure is recorded, but the
    // remaining runs still go ahead.
    const double countFloor = time([&] { QVERIFY(bare(countSql)); });
    const double listFloor = time([&] { QVERIFY(bare(listSql)); });
    const double balancesFloor = time([&] { QVERIFY(bare(balancesSql, shownValues)); });
    const double oneByOne = time([&] {
        for (int account : shown)
            utils->getBalBF(account, true);
    });
    // The floor is the sum of three separate medians, not the median of the three run together.
    qInfo("  refresh (Consult::refreshQueue): median %.3f ms; floor %.3f ms = counts %.3f + list %.3f + balances %.3f; "
          "twenty getBalBF calls instead: %.3f ms",
          refresh, countFloor + listFloor + balancesFloor, countFloor, listFloor, balancesFloor, oneByOne);
    plan(d, balancesSql, shownValues);

    // A selection: release the held entry (pending test, update), claim the next one.
    const int a = window.queue_list->topLevelItem(0)->text(1).toInt();
    const int b = window.queue_list->topLevelItem(1)->text(1).toInt();
    QCOMPARE(Consult::claimEntry(QStringLiteral("Consult"), a), 1);
    // The static claim gets no window, so the held fields are set by hand for releaseHeld() to
    // work on.
    window.heldQueue = QStringLiteral("Consult");
    window.heldNumber = a;
    window.heldPet = window.queue_list->topLevelItem(0)->text(6).toInt();
    int next = b;
    int nextPet = window.queue_list->topLevelItem(1)->text(6).toInt();
    // Each run swaps the two entries: the first releases a and claims b, the second releases b and
    // claims a. After 101 runs b is held and next is a.
    const double selection = time([&] {
        const int pet = window.heldPet;
        const int number = window.heldNumber;
        window.releaseHeld();
        QCOMPARE(Consult::claimEntry(QStringLiteral("Consult"), next), 1);
        window.heldNumber = next;
        window.heldPet = nextPet;
        next = number;
        nextPet = pet;
    });
    const QString pendingSql = QStringLiteral("SELECT max(MyNumber) FROM Invoice WHERE Status='P' AND PetNumber IN (?,-1)");
    const double pendingFloor = time([&] { QVERIFY(bare(pendingSql, {nextPet})); });
    // The same changes as bare statements: the held entry back to waiting, the other one claimed.
    int held = next; // releaseHeld left `next` waiting and the window holding the other entry
    int waiting = window.heldNumber;
    window.releaseHeld();
    QCOMPARE(Consult::claimEntry(QStringLiteral("Consult"), held), 1);
    // Starts with held claimed and waiting free, as the release and claim just above left them.
    const double updatesFloor = time([&] {
        QVERIFY(bare(QStringLiteral("UPDATE ConsultQ SET Status=? WHERE QNumber=? AND Status!='C'"), {QStringLiteral("O"), held}));
        QVERIFY(bare(QStringLiteral("UPDATE ConsultQ SET Status='B' WHERE QNumber=? AND (Status='O' OR Status='P')"), {waiting}));
        // Without the swap the second run's claim would find its row already 'B' and time an
        // update that changes nothing. bare() wouldn't notice, as it reports only that the
        // statement ran.
        std::swap(held, waiting);
    });
    qInfo("  selection (Consult::releaseHeld + Consult::claimEntry): median %.3f ms; floor %.3f ms = pending test %.3f + "
          "release and claim updates %.3f",
          selection, pendingFloor + updatesFloor, pendingFloor, updatesFloor);
    plan(d, pendingSql, {nextPet});
}

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file.
CLINOVA_TEST_MAIN(BenchConsult)
#include "bench_consult.moc"
