// The queue store on its own, without a window: the protocol between stations (claim, release,
// close, move), the complaint page's writes and the reads of the lists, on each dialect over the
// installer's schema. The station under test works on the default connection; another station
// is a second connection to the same database.
#include "enginesupport.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include "accountguard.h"
#include "dbtransaction.h"
#include "queuekind.h"
#include "queuestore.h"
#include "racingstation.h"
#include "recordmerge.h"

namespace {
// Runs a statement with bound values on the connection; warns with the error when it fails.
bool run(QSqlDatabase db, const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q(db);
    bool ok;
    // Statements that have placeholders go through the prepared branch, where the values are bound
    // by position: the first value fills the first question mark.
    if (values.isEmpty()) {
        ok = q.exec(sql); // PostgreSQL cannot prepare DDL
    } else {
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

// The default connection is looked up on each call, not kept, because every data row opens a new
// database under that same name.
bool run(const QString& sql, const QVariantList& values = QVariantList())
{
    return run(QSqlDatabase::database(), sql, values);
}

QVariant value(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

int count(const QString& table)
{
    // The table name is joined into the text because SQL can bind values but not identifiers; the
    // callers here pass fixed names or those of QueueKind::table().
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

QString status(const QString& table, int number)
{
    // Trimming lets a letter compare equal even when the column pads it with blanks. A number
    // without an entry gives an empty string, which the "gone" case of claim() relies on.
    return QueueStore::storedText(value(QStringLiteral("SELECT Status FROM %1 WHERE QNumber=?").arg(table), {number}))
        .trimmed();
}

// Makes every statement of the kind ("INSERT", "UPDATE" or "DELETE") on the table fail with
// "refused by test".
bool refuse(TestDb::Dialect dialect, const QString& event, const QString& table)
{
    // The name comes from the table alone, ConsultQ giving refuse_consultq, so a table can take
    // one refusal per database; each test starts with a new database, which removes the trigger
    // again.
    const QString name = QStringLiteral("refuse_") + table.toLower();
    // ABORT undoes the failing statement but leaves SQLite's surrounding transaction open. What
    // was written earlier in that transaction therefore goes only if the store itself rolls back,
    // which is what the all-or-nothing tests look for.
    if (dialect == TestDb::SQLite)
        return run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                       .arg(name, event, table));
    if (dialect == TestDb::MySQL)
        return run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by test'")
                       .arg(name, event, table));
    // A PostgreSQL trigger can only call a function, so the function is created first and the
    // trigger second; && skips the trigger when the function could not be made. Both share one
    // name. As on the other dialects the trigger works per row, so a statement that matches no row
    // is not refused.
    return run(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused by test'; END $$ "
                              "LANGUAGE plpgsql")
                   .arg(name))
        && run(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
}

// The rows of the tests: SMITH (account 20) with Rex (pet 21), JONES (30) with Bella (31).
bool addPeople()
{
    const QString owner = QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,"
                                         "IDno,TelHome,TelWork,Cell,Notes) VALUES (?,?,'J','Mr','','','','','','','','')");
    const QString patient = QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,"
                                           "Status,Danger) VALUES (?,?,?,'','','Canine','Male','Black','A',?)");
    // Each owner is inserted before its pet, so the pet's AccountNumber names an existing row. Rex
    // is marked dangerous and Bella is not, while queue() writes 'N' into the entry for both,
    // which keeps the pet's own flag and the entry's flag distinguishable.
    return run(owner, {20, QStringLiteral("SMITH")}) && run(patient, {21, 20, QStringLiteral("Rex"), QStringLiteral("Y")})
        && run(owner, {30, QStringLiteral("JONES")}) && run(patient, {31, 30, QStringLiteral("Bella"), QStringLiteral("N")});
}

// A queue entry of SMITH's Rex (or JONES's Bella) under the number, with the status.
bool queue(const QString& table, int number, const QString& letter, bool jones = false, const QString& vet = QStringLiteral("dr"))
{
    return run(QStringLiteral("INSERT INTO %1 (QNumber,Vet,Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,Status,MyDate) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?)")
                   .arg(table),
               {number, vet, jones ? QStringLiteral("JONES") : QStringLiteral("SMITH"), jones ? 30 : 20,
                jones ? QStringLiteral("Bella") : QStringLiteral("Rex"), jones ? 31 : 21, QStringLiteral("N"),
                QStringLiteral("Check-up"), letter, QDate(2024, 5, 6)});
}

// The account is 20 whatever the pet, even for Bella's number 31 or for -1. An invoice of "another
// pet" thus differs from Rex's in the pet number alone, so a search by account would give the
// wrong answer in pendingInvoice().
bool invoice(int pet, const QString& letter)
{
    return run(QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status) VALUES (?,?,?,?)"),
               {QDate(2024, 5, 6), pet, 20, letter});
}

const QString consultQ = QStringLiteral("ConsultQ");
} // namespace

// Qt Test calls each slot once for every row its _data slot adds, with init() before and cleanup()
// after each call. No state passes from one row to the next, and a test can drop tables or install
// triggers without undoing them.
class TestQueueStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void claim_data();
    void claim();
    void twoStationsClaimOneEntry_data() { addDialectRows(); }
    void twoStationsClaimOneEntry();
    void release_data();
    void release();
    void pendingInvoice_data();
    void pendingInvoice();
    void close_data();
    void close();
    void move_data();
    void move();
    void moveIsAllOrNothing_data() { addDialectRows(); }
    void moveIsAllOrNothing();
    void twoStationsMoveOneEntry_data() { addDialectRows(); }
    void twoStationsMoveOneEntry();
    void moveWhileAMergeRuns_data() { addDialectRows(); }
    void moveWhileAMergeRuns();
    void releaseByAStationThatNoLongerHolds_data() { addDialectRows(); }
    void releaseByAStationThatNoLongerHolds();
    void entriesAndCounts_data() { addDialectRows(); }
    void entriesAndCounts();
    void complaintWrites_data() { addDialectRows(); }
    void complaintWrites();
    void failedWeightStoresNothing_data() { addDialectRows(); }
    void failedWeightStoresNothing();
    void errors_data() { addDialectRows(); }
    void errors();

private:
    // Owned by the fixture and valid between init() and cleanup(). It supplies the extra
    // connections to the same database and the settings with which a racing station opens its own.
    TestDb* m_db = nullptr;
};

void TestQueueStore::init()
{
    // The dialect is not known yet, since it is fetched inside the test function; the database
    // itself is set up there by START.
    m_db = new TestDb;
}

void TestQueueStore::cleanup()
{
    // The connection is removed before the TestDb behind it is deleted. By now the test function
    // has returned and its queries and connection handles are gone, which removeDatabase() needs:
    // Qt warns and the queries stop working if a connection is still in use.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    delete m_db;
    m_db = nullptr;
}

// A fresh database of the dialect with the installer's schema as the default connection, and
// the people.
#define START(dialect)                                                                            \
    do {                                                                                          \
        TESTDB_INSTALLED(*m_db, TestDb::Dialect(dialect), TestSupport::freshSettings());          \
        QVERIFY(addPeople());                                                                     \
    } while (0)

void TestQueueStore::claim_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("before"); // empty: no such entry
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("after");
    struct Case {
        const char* name;
        const char* before;
        int rows;
        const char* after;
    };
    // A claim succeeds from 'O' and from 'P' and makes either 'B'. From 'B' or 'C' it changes no
    // row and the letter stays as it was; an empty letter means that no entry is inserted at all.
    const Case cases[] = {{"waiting", "O", 1, "B"}, {"pending", "P", 1, "B"}, {"held elsewhere", "B", 0, "B"},
                          {"closed", "C", 0, "C"},  {"gone", "", 0, ""}};
    // Every case is run on every dialect, so three dialects and five cases give fifteen rows. The
    // dialect's name is part of the row's name so that a failure shows where it happened.
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(c.name)))
                << d << QString::fromLatin1(c.before) << c.rows << QString::fromLatin1(c.after);
}

void TestQueueStore::claim()
{
    QFETCH(int, dialect);
    QFETCH(QString, before);
    QFETCH(int, rows);
    QFETCH(QString, after);
    // START is a macro because QVERIFY leaves the function it is written in. Inside a helper
    // function a failed setup would end the helper only, and the test would run on without its
    // data.
    START(dialect);
    if (!before.isEmpty())
        QVERIFY(queue(consultQ, 12, before));
    // A waiting entry of the other client, which a claim without the condition on the number would
    // also turn to 'B'.
    QVERIFY(queue(consultQ, 13, QStringLiteral("O"), true));
    const QueueStore::Outcome claimed = QueueStore::claim(QueueKind::Consult, 12);
    // Losing a claim is not an error: ok stays true and rows is 0. Callers need both values to
    // tell "someone else has it" from "the statement failed".
    QVERIFY2(claimed.ok, qPrintable(claimed.error.text()));
    QCOMPARE(claimed.rows, rows);
    QCOMPARE(status(consultQ, 12), after);
    QCOMPARE(status(consultQ, 13), QStringLiteral("O")); // only the entry named
    // Taking it anyway holds it whatever its status (nothing for an entry that is gone). The
    // count of rows is not compared: MariaDB counts only rows whose value changed.
    QVERIFY(QueueStore::take(QueueKind::Consult, 12).ok);
    QCOMPARE(status(consultQ, 12), before.isEmpty() ? QString() : QStringLiteral("B"));
}

void TestQueueStore::twoStationsClaimOneEntry()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, 12, QStringLiteral("O")));
    const QSqlDatabase other = m_db->database(); // the other station's connection
    // If both handles named one connection, both claims would come from the same station and the
    // test would prove nothing about two.
    QVERIFY(other.connectionName() != QSqlDatabase::database().connectionName());

    // This station first: the other station's claim changes nothing.
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12).rows, 1);
    // The claim tests the status and sets it in one UPDATE, so the second station sees the 'B' of
    // the first and matches no row.
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12, other).rows, 0);
    // The other station takes it anyway ("process anyway").
    QVERIFY(QueueStore::take(QueueKind::Consult, 12, other).ok);
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    // The other station closes it; this station's release leaves it closed.
    QVERIFY(QueueStore::close(QueueKind::Consult, 12, false, other).ok);
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
    // The pending flag is true here, which would give 'P' for a held entry. The closed entry
    // matches nothing, so a late release can neither reopen it nor mark it pending.
    QCOMPARE(QueueStore::release(QueueKind::Consult, 12, true).rows, 0);
    QCOMPARE(status(consultQ, 12), QStringLiteral("C"));
    // A closed entry is claimed by nobody.
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12).rows, 0);
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12, other).rows, 0);

    // Two stations closing an entry both held: the first moves it, the second finds it gone.
    QVERIFY(queue(consultQ, 14, QStringLiteral("B")));
    QCOMPARE(QueueStore::move(QueueKind::Consult, 14, QueueKind::Hospital, false).outcome, TxResult::Committed);
    // The first move deleted entry 14 from ConsultQ, so the second finds no source row and ends as
    // Aborted, not Failed: a lost race is told apart from a database error. TheatreQ stays empty
    // because nothing was copied.
    QCOMPARE(QueueStore::move(QueueKind::Consult, 14, QueueKind::Theatre, false, other).outcome, TxResult::Aborted);
    QCOMPARE(count(QStringLiteral("HospitalQ")), 1);
    QCOMPARE(count(QStringLiteral("TheatreQ")), 0);
}

void TestQueueStore::release_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QString>("after");
    struct Case {
        const char* name;
        const char* before;
        bool pending;
        const char* after;
    };
    // Release turns a held entry into 'P' when an invoice is pending and into 'O' otherwise. The
    // last case goes from 'P' back to 'O', since the flag passed in decides and not the letter
    // found; 'C' is left alone with either flag.
    const Case cases[] = {{"held", "B", false, "O"},
                          {"held, pending invoice", "B", true, "P"},
                          {"closed meanwhile", "C", false, "C"},
                          {"closed meanwhile, pending invoice", "C", true, "C"},
                          {"pending entry", "P", false, "O"}};
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(c.name)))
                << d << QString::fromLatin1(c.before) << c.pending << QString::fromLatin1(c.after);
}

void TestQueueStore::release()
{
    QFETCH(int, dialect);
    QFETCH(QString, before);
    QFETCH(bool, pending);
    QFETCH(QString, after);
    START(dialect);
    QVERIFY(queue(QStringLiteral("TheatreQ"), 12, before));
    QVERIFY(queue(QStringLiteral("TheatreQ"), 13, QStringLiteral("B"), true));
    QVERIFY(queue(consultQ, 12, QStringLiteral("B"))); // the same number in another queue
    // Entry 12 is held without a station's name, and release still lets it go. An entry that names
    // another station is refused instead, as releaseByAStationThatNoLongerHolds() shows.
    const QueueStore::Outcome released = QueueStore::release(QueueKind::Theatre, 12, pending);
    QVERIFY(released.ok);
    QCOMPARE(released.rows, before == QLatin1String("C") ? 0 : 1);
    QCOMPARE(status(QStringLiteral("TheatreQ"), 12), after);
    QCOMPARE(status(QStringLiteral("TheatreQ"), 13), QStringLiteral("B"));
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
}

void TestQueueStore::pendingInvoice_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<int>("invoicePet"); // 0: no invoice
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("pending");
    struct Case {
        const char* name;
        int pet;
        const char* letter;
        bool pending;
    };
    // The question is always asked for Rex, pet 21. A 'P' invoice counts when it names pet 21 or
    // -1, the number for no pet, so an invoice without a pet makes the answer true. Pet 31 or the
    // letter 'C' does not count.
    const Case cases[] = {{"none", 0, "P", false},
                          {"the pet's", 21, "P", true},
                          {"no pet's", -1, "P", true},
                          {"another pet's", 31, "P", false},
                          {"the pet's completed", 21, "C", false}};
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL})
        for (const Case& c : cases)
            QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(c.name)))
                << d << c.pet << QString::fromLatin1(c.letter) << c.pending;
}

void TestQueueStore::pendingInvoice()
{
    QFETCH(int, dialect);
    QFETCH(int, invoicePet);
    QFETCH(QString, letter);
    QFETCH(bool, pending);
    START(dialect);
    if (invoicePet != 0)
        QVERIFY(invoice(invoicePet, letter));
    // The variable starts as the opposite of the expected answer, so the comparison fails if
    // pendingInvoice() returns without writing to it.
    bool found = !pending;
    const QueueStore::Outcome tested = QueueStore::pendingInvoice(21, &found);
    QVERIFY(tested.ok);
    QCOMPARE(found, pending);
}

void TestQueueStore::close_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("pending");
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(TestDb::Dialect(d));
        QTest::newRow(qPrintable(name + QStringLiteral(" closed"))) << d << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" pending"))) << d << true;
    }
}

void TestQueueStore::close()
{
    QFETCH(int, dialect);
    QFETCH(bool, pending);
    START(dialect);
    QVERIFY(queue(QStringLiteral("RxQ"), 12, QStringLiteral("B")));
    QVERIFY(queue(QStringLiteral("RxQ"), 13, QStringLiteral("O"), true));
    const QueueStore::Outcome closed = QueueStore::close(QueueKind::Rx, 12, pending);
    QVERIFY(closed.ok);
    QCOMPARE(closed.rows, 1);
    // The flag chooses the letter here too: with a pending invoice the entry ends as 'P', from
    // which it can be claimed again, and without one as 'C', from which it cannot.
    QCOMPARE(status(QStringLiteral("RxQ"), 12), pending ? QStringLiteral("P") : QStringLiteral("C"));
    QCOMPARE(status(QStringLiteral("RxQ"), 13), QStringLiteral("O"));
}

void TestQueueStore::move_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("pending");
    // Three rows for each of three dialects give nine. The target travels as a plain int because
    // that is the type of the data column.
    for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
        const QString name = TestDb::dialectName(TestDb::Dialect(d));
        QTest::newRow(qPrintable(name + QStringLiteral(" hospital"))) << d << int(QueueKind::Hospital) << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" hospital pending"))) << d << int(QueueKind::Hospital) << true;
        QTest::newRow(qPrintable(name + QStringLiteral(" theatre"))) << d << int(QueueKind::Theatre) << false;
    }
}

void TestQueueStore::move()
{
    QFETCH(int, dialect);
    QFETCH(int, target);
    QFETCH(bool, pending);
    START(dialect);
    // The apostrophe, backslash, line break and double quotes are the characters that SQL dialects
    // quote or escape differently. The text must arrive in the target queue unchanged, which it
    // would not if it were pasted into a statement.
    const QString complaint = QStringLiteral("Dog's ear \\ left\nand \"limping\"");
    QVERIFY(queue(consultQ, 12, QStringLiteral("B"), false, QStringLiteral("dR")));
    // queue() writes 'N' for Danger, so the entry is set to 'Y' here; a copy that fell back to 'N'
    // would be noticed below.
    QVERIFY(run(QStringLiteral("UPDATE ConsultQ SET Complaint=?, Danger='Y' WHERE QNumber=12"), {complaint}));
    QVERIFY(queue(consultQ, 13, QStringLiteral("O"), true));
    const TxResult moved = QueueStore::move(QueueKind::Consult, 12, target, pending);
    QCOMPARE(moved.outcome, TxResult::Committed);

    const QString table = QueueKind::table(target);
    QCOMPARE(count(consultQ), 1);
    QCOMPARE(status(consultQ, 13), QStringLiteral("O"));
    QCOMPARE(count(table), 1);
    QList<QueueStore::Row> rows;
    // The argument true asks for closed entries as well, so that the size check below counts every
    // row in the target, whatever its letter.
    QVERIFY(QueueStore::entries(target, true, &rows).ok);
    QCOMPARE(rows.size(), 1);
    const QueueStore::Row& row = rows.first();
    // The entry was stored with "dR" and is read as "DR": the case of the initials does not
    // survive the way through the store.
    QCOMPARE(row.text(QueueStore::Vet), QStringLiteral("DR"));
    QCOMPARE(row.text(QueueStore::Surname), QStringLiteral("SMITH"));
    QCOMPARE(row.values[QueueStore::Account].toInt(), 20);
    QCOMPARE(row.text(QueueStore::PetName), QStringLiteral("Rex"));
    QCOMPARE(row.values[QueueStore::Pet].toInt(), 21);
    QCOMPARE(row.text(QueueStore::Danger), QStringLiteral("Y"));
    QCOMPARE(row.text(QueueStore::Complaint), complaint);
    // The copy starts as 'O' or 'P', although the source was 'B'. The hold ends with the move, so
    // a station in the target queue can claim the entry at once.
    QCOMPARE(row.text(QueueStore::Status), pending ? QStringLiteral("P") : QStringLiteral("O"));
    // The entry keeps the date it was queued on; the day of the move does not replace it.
    QCOMPARE(row.values[QueueStore::Date].toDate(), QDate(2024, 5, 6));

    // An entry that is gone meanwhile: nothing to move, nothing changed.
    const TxResult again = QueueStore::move(QueueKind::Consult, 12, target, pending);
    QCOMPARE(again.outcome, TxResult::Aborted);
    QCOMPARE(count(table), 1);
    QCOMPARE(count(consultQ), 1);
}

void TestQueueStore::moveIsAllOrNothing()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, 12, QStringLiteral("B")));
    // The copy is written, the removal refused: the copy goes too.
    QVERIFY(refuse(TestDb::Dialect(dialect), QStringLiteral("DELETE"), consultQ));
    const TxResult moved = QueueStore::move(QueueKind::Consult, 12, QueueKind::Hospital, false);
    QCOMPARE(moved.outcome, TxResult::Failed);
    QVERIFY2(moved.error.text().contains(QLatin1String("refused by test")), qPrintable(moved.error.text()));
    // The statement reported is the DELETE, which shows that the move got past its INSERT. The
    // empty HospitalQ after it is therefore the work of the rollback and not of a copy never made.
    QVERIFY(moved.statement.startsWith(QLatin1String("DELETE FROM ConsultQ")));
    QCOMPARE(count(QStringLiteral("HospitalQ")), 0);
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    // A queue that is none, or the same queue: refused before any statement.
    for (int target : {-1, 5, int(QueueKind::Consult)}) {
        // The values are one below the first position, one past the last of the five queues, and
        // the source itself. Moving an entry onto its own queue would otherwise insert it and
        // delete it in the same table.
        const TxResult refused = QueueStore::move(QueueKind::Consult, 12, target, false);
        QCOMPARE(refused.outcome, TxResult::Failed);
        QVERIFY(refused.statement.isEmpty());
        // Without a statement there is no database error to show, so the reason comes in message.
        // The failed DELETE above reports through error and statement instead.
        QVERIFY(!refused.message.isEmpty());
    }
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
}

// Two stations that both took one entry ("process anyway") move it at the same moment: one
// copy in the target queues, the entry gone from its own; the later station finds nothing to
// move. A third connection holds the entry until both wait, so both moves meet.
void TestQueueStore::twoStationsMoveOneEntry()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, 12, QStringLiteral("B")));
    const QSqlDatabase holding = m_db->database();
    // The stations write these from their own runs. They are read only after both wait() calls
    // have returned, so no read meets a write.
    TxResult first, second;
    {
        DbTransaction held(holding);
        QVERIFY(held.isActive());
        DbWork w(holding);
        QSqlQuery lock(holding);
        // The entry is read with the dialect's locking form inside the open transaction, so that
        // the two moves started below stop at it.
        QVERIFY(w.exec(lock, w.forUpdate(QStringLiteral("SELECT QNumber FROM ConsultQ WHERE QNumber=12"))));
        // Gives up the result set but not the lock, which belongs to the transaction and lasts
        // until its commit.
        lock.finish();
        // The station gets the settings and not a connection, because Qt lets a connection be used
        // only in the thread that created it. The move runs on the handle passed to the lambda.
        RacingStation one(m_db->connectionSettings(), [&](QSqlDatabase db) {
            first = QueueStore::move(QueueKind::Consult, 12, QueueKind::Hospital, false, db);
        });
        RacingStation two(m_db->connectionSettings(), [&](QSqlDatabase db) {
            second = QueueStore::move(QueueKind::Consult, 12, QueueKind::Theatre, true, db);
        });
        one.start();
        two.start();
        // Without these two waits the commit could come before the moves reach the entry. They
        // would then run one after the other, and the test would pass without any race.
        QVERIFY(one.waitUntilWaitingOrDone());
        QVERIFY(two.waitUntilWaitingOrDone());
        QVERIFY(held.commit());
        one.wait();
        two.wait();
    }
    QCOMPARE(count(QStringLiteral("HospitalQ")) + count(QStringLiteral("TheatreQ")), 1);
    QCOMPARE(count(consultQ), 0);
    // Either station may win, so the outcomes are compared as a sum, which does not depend on the
    // order.
    QCOMPARE(int(first.outcome) + int(second.outcome), int(TxResult::Committed) + int(TxResult::Aborted));
    // The copy must be in the queue of the station that was told Committed. One row in the loser's
    // queue would satisfy the count above but not this check.
    QCOMPARE(count(QueueKind::table(first.committed() ? QueueKind::Hospital : QueueKind::Theatre)), 1);
}

// A station moves an entry to the hospital queue while another station merges the entry's
// client into another: the copy names the client the entry has once the merge committed, never
// the one the merge removed.
void TestQueueStore::moveWhileAMergeRuns()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, 12, QStringLiteral("B")));
    const QSqlDatabase merging = m_db->database();
    TxResult moved;
    {
        DbTransaction merge(merging);
        QVERIFY(merge.isActive());
        DbWork w(merging);
        // Client 20 is merged into client 30, but not committed yet. A move that read the entry
        // now and did not wait would carry account 20, which has no owner once the merge commits.
        QVERIFY(RecordMerge::mergeClients(w, 20, 30));
        RacingStation station(m_db->connectionSettings(), [&](QSqlDatabase db) {
            moved = QueueStore::move(QueueKind::Consult, 12, QueueKind::Hospital, false, db);
        });
        station.start();
        // The merge is committed only when the move is waiting or has finished, so the two really
        // overlap. After the commit the move must work with the account as merged, 30.
        QVERIFY(station.waitUntilWaitingOrDone());
        QVERIFY(merge.commit());
        station.wait();
    }
    QCOMPARE(count(consultQ), 0);
    QCOMPARE(count(QStringLiteral("HospitalQ")), 1);
    QVERIFY2(moved.committed(), qPrintable(moved.error.text() + moved.message));
    QCOMPARE(value(QStringLiteral("SELECT AccountNumber FROM HospitalQ")).toInt(), 30);
    // Counts the hospital entries whose account has no Owner row. Zero means that the copy was not
    // left pointing at the removed client.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM HospitalQ h WHERE NOT EXISTS "
                                  "(SELECT 1 FROM Owner o WHERE o.AccountNumber=h.AccountNumber)"))
                 .toInt(),
             0);

    // A move after the entry's client was purged away finds nothing; one whose client is gone
    // while the entry stayed is refused with the guard's message and moves nothing.
    QVERIFY(queue(consultQ, 13, QStringLiteral("B"), true));
    // Only the owner is deleted; entry 13 keeps account 30. The move finds its entry but not the
    // client, which gives Failed with a message, where a vanished entry gives Aborted.
    QVERIFY(run(QStringLiteral("DELETE FROM Owner WHERE AccountNumber=30")));
    const TxResult refused = QueueStore::move(QueueKind::Consult, 13, QueueKind::Theatre, false);
    QCOMPARE(refused.outcome, TxResult::Failed);
    QCOMPARE(refused.message, AccountGuard::goneText());
    QCOMPARE(count(QStringLiteral("TheatreQ")), 0);
    QCOMPARE(count(consultQ), 1);
}

// This station held an entry that another station then took ("process anyway"): when this
// station goes on to another entry, its release leaves the entry with the station that holds it
// now; that station's release lets it go.
void TestQueueStore::releaseByAStationThatNoLongerHolds()
{
    QFETCH(int, dialect);
    START(dialect);
    QVERIFY(queue(consultQ, 12, QStringLiteral("O")));
    const QSqlDatabase other = m_db->database();
    // Release decides by comparing holders, so two connections with the same holder text would
    // pass for one station.
    QVERIFY(QueueStore::holder() != QueueStore::holder(other));
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12).rows, 1);
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12, other).rows, 0);
    QVERIFY(QueueStore::take(QueueKind::Consult, 12, other).ok);
    // The take writes its own station into Holder over the first one. A claim could not do this,
    // since it does not match an entry that is already 'B'.
    QCOMPARE(QueueStore::storedText(value(QStringLiteral("SELECT Holder FROM ConsultQ WHERE QNumber=12"))),
             QueueStore::holder(other));

    const QueueStore::Outcome mine = QueueStore::release(QueueKind::Consult, 12, false);
    QVERIFY(mine.ok);
    // The letter is still 'B', so the status alone would allow the release. The holder stored in
    // the row names the other station, and that is why no row matches.
    QCOMPARE(mine.rows, 0);
    QCOMPARE(status(consultQ, 12), QStringLiteral("B"));
    // Nobody else can claim it while the other station holds it.
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12).rows, 0);

    const QueueStore::Outcome theirs = QueueStore::release(QueueKind::Consult, 12, true, other);
    QVERIFY(theirs.ok);
    QCOMPARE(theirs.rows, 1);
    QCOMPARE(status(consultQ, 12), QStringLiteral("P"));
    // Release empties Holder along with the hold. The entry is then 'P' and belongs to nobody, so
    // the first station can claim it in the next step.
    QCOMPARE(QueueStore::storedText(value(QStringLiteral("SELECT Holder FROM ConsultQ WHERE QNumber=12"))), QString());
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 12).rows, 1);
}

void TestQueueStore::entriesAndCounts()
{
    QFETCH(int, dialect);
    START(dialect);
    // The numbers go in as 14, 12, 13, so the order checked below can come only from sorting by
    // number and not from the order of insertion.
    QVERIFY(queue(consultQ, 14, QStringLiteral("P"), true));
    QVERIFY(queue(consultQ, 12, QStringLiteral("O"), false, QStringLiteral("ab")));
    QVERIFY(queue(consultQ, 13, QStringLiteral("C")));
    QVERIFY(queue(QStringLiteral("MiscQ"), 12, QStringLiteral("B")));
    QVERIFY(queue(QStringLiteral("HospitalQ"), 12, QStringLiteral("C")));

    QList<QueueStore::Row> rows;
    QVERIFY(QueueStore::entries(QueueKind::Consult, false, &rows).ok);
    // Entry 13 is closed and left out, which leaves 12 and 14.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).values[QueueStore::Number].toInt(), 12);
    QCOMPARE(rows.at(0).text(QueueStore::Vet), QStringLiteral("AB"));
    QCOMPARE(rows.at(0).text(QueueStore::Date), QStringLiteral("2024-05-06"));
    QCOMPARE(rows.at(1).values[QueueStore::Number].toInt(), 14);
    QCOMPARE(rows.at(1).text(QueueStore::Surname), QStringLiteral("JONES"));
    QVERIFY(QueueStore::entries(QueueKind::Consult, true, &rows).ok);
    // The list still held two rows from the first read. A size of three shows that entries()
    // replaces the content of the list and does not append to it.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).text(QueueStore::Status), QStringLiteral("C"));

    QList<qint64> counts;
    QVERIFY(QueueStore::counts(false, &counts).ok);
    // One count per queue, in the order of the QueueKind positions. ConsultQ has 'O' and 'P' open,
    // HospitalQ has only a closed entry, and the held entry of MiscQ counts as open. With closed
    // entries included, the first two become 3 and 1.
    QCOMPARE(counts, (QList<qint64>{2, 0, 0, 0, 1}));
    QVERIFY(QueueStore::counts(true, &counts).ok);
    QCOMPARE(counts, (QList<qint64>{3, 1, 0, 0, 1}));

    QString letter;
    bool found = false;
    QVERIFY(QueueStore::status(QueueKind::Consult, 14, &letter, &found).ok);
    QVERIFY(found);
    QCOMPARE(letter.trimmed(), QStringLiteral("P"));
    // An unknown number is a successful read with found false. The letter still holds "P" from the
    // call before and must be cleared, so that a caller cannot take it for this entry's status.
    QVERIFY(QueueStore::status(QueueKind::Consult, 99, &letter, &found).ok);
    QVERIFY(!found);
    QVERIFY(letter.isEmpty());

    int account = 0;
    int pet = 0;
    QVERIFY(QueueStore::patientOf(QueueKind::Consult, 14, &account, &pet, &found).ok);
    QVERIFY(found);
    QCOMPARE(account, 30);
    QCOMPARE(pet, 31);
    QVERIFY(QueueStore::patientOf(QueueKind::Consult, 99, &account, &pet, &found).ok);
    QVERIFY(!found);

    QString name;
    QString danger;
    QVERIFY(QueueStore::patientFacts(21, &name, &danger).ok);
    QCOMPARE(name, QStringLiteral("Rex"));
    // The flag comes from the Patient row, where Rex has 'Y'; the queue entries made for him here
    // say 'N'.
    QCOMPARE(danger.trimmed(), QStringLiteral("Y"));
    QVERIFY(QueueStore::patientFacts(99, &name, &danger).ok);
    QVERIFY(name.isEmpty());
    // The vets an entry can be queued for: the operators' initials, the empty ones left out.
    QVERIFY(run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES ('doc','DR','Y','x'),"
                               "('nobody','','N','y')")));
    QStringList vets;
    QVERIFY(QueueStore::vetInitials(&vets).ok);
    QVERIFY(vets.contains(QStringLiteral("DR")));
    QVERIFY(!vets.contains(QString()));
    // Compared with the size of the table, not with a fixed number, so operators that come with
    // the installer's schema are counted too. The one taken off is "nobody", whose initials are
    // empty.
    QCOMPARE(vets.size(), count(QStringLiteral("Operators")) - 1);

    QString surname;
    QVERIFY(QueueStore::ownerSurname(30, &surname).ok);
    QCOMPARE(surname, QStringLiteral("JONES"));
    QVERIFY(QueueStore::ownerSurname(99, &surname).ok);
    QVERIFY(surname.isEmpty());
}

void TestQueueStore::complaintWrites()
{
    QFETCH(int, dialect);
    START(dialect);
    QueueStore::NewEntry e;
    e.kind = QueueKind::Hospital;
    e.vet = QStringLiteral("DR");
    e.surname = QStringLiteral("SMITH");
    e.account = 20;
    e.petName = QStringLiteral("Rex");
    e.pet = 21;
    e.danger = QStringLiteral("Y");
    e.complaint = QStringLiteral("Limping 'left' \\ leg");
    e.weight = QStringLiteral("12.5");
    e.today = QStringLiteral("2024-05-06");
    // With a weight given, add() writes the queue entry, a row of WeightHistory and the weight in
    // Patient. All three are checked below.
    QCOMPARE(QueueStore::add(e).outcome, TxResult::Committed);
    QCOMPARE(count(QStringLiteral("HospitalQ")), 1);
    // The entry is added without a number of its own, so it is read back from the table; this is
    // the only row there.
    const int number = value(QStringLiteral("SELECT max(QNumber) FROM HospitalQ")).toInt();
    QCOMPARE(status(QStringLiteral("HospitalQ"), number), QStringLiteral("O"));
    QCOMPARE(QueueStore::storedText(value(QStringLiteral("SELECT Complaint FROM HospitalQ"))), e.complaint);
    QCOMPARE(value(QStringLiteral("SELECT Weight FROM WeightHistory WHERE PetNumber=21")).toDouble(), 12.5);
    QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=21")).toDouble(), 12.5);
    // Without a weight: the entry alone.
    e.kind = QueueKind::Consult;
    e.weight.clear();
    QCOMPARE(QueueStore::add(e).outcome, TxResult::Committed);
    QCOMPARE(count(consultQ), 1);
    // The count is still the one from the first entry: an empty weight means that nothing was
    // weighed, and no row with zero is written.
    QCOMPARE(count(QStringLiteral("WeightHistory")), 1);

    // The change: vet and complaint, and the weight of the entry's own pet (not the current one).
    QCOMPARE(QueueStore::change(QueueKind::Hospital, number, QStringLiteral("AB"), QStringLiteral("Better"),
                                QStringLiteral("13"), QStringLiteral("2024-05-06"), 31)
                 .outcome,
             TxResult::Committed);
    QCOMPARE(QueueStore::storedText(value(QStringLiteral("SELECT Vet FROM HospitalQ"))), QStringLiteral("AB"));
    QCOMPARE(QueueStore::storedText(value(QStringLiteral("SELECT Complaint FROM HospitalQ"))), QStringLiteral("Better"));
    // Both weighings have the same date, and the query takes the first row it gets, which must be
    // 13 and not the earlier 12.5.
    QCOMPARE(value(QStringLiteral("SELECT Weight FROM WeightHistory WHERE PetNumber=21")).toDouble(), 13.0);
    QCOMPARE(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=21")).toDouble(), 13.0);
    QVERIFY(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=31")).toDouble() != 13.0);

    // Discharge, unlock and remove.
    QVERIFY(QueueStore::setStatus(QueueKind::Hospital, number, QStringLiteral("C")).ok);
    QCOMPARE(status(QStringLiteral("HospitalQ"), number), QStringLiteral("C"));
    // setStatus() goes from 'C' to 'P' without looking at the present letter. Release would leave
    // a closed entry as it is, so unlocking needs this call.
    QVERIFY(QueueStore::setStatus(QueueKind::Hospital, number, QStringLiteral("P")).ok);
    QCOMPARE(status(QStringLiteral("HospitalQ"), number), QStringLiteral("P"));
    const QueueStore::Outcome removed = QueueStore::remove(QueueKind::Hospital, number);
    QVERIFY(removed.ok);
    QCOMPARE(removed.rows, 1);
    QCOMPARE(count(QStringLiteral("HospitalQ")), 0);
    QCOMPARE(count(consultQ), 1);
}

void TestQueueStore::failedWeightStoresNothing()
{
    QFETCH(int, dialect);
    START(dialect);
    // The refusal hits the INSERT into WeightHistory, one of several writes that add() makes in a
    // single transaction.
    QVERIFY(refuse(TestDb::Dialect(dialect), QStringLiteral("INSERT"), QStringLiteral("WeightHistory")));
    QueueStore::NewEntry e;
    e.vet = QStringLiteral("DR");
    e.surname = QStringLiteral("SMITH");
    e.account = 20;
    e.petName = QStringLiteral("Rex");
    e.pet = 21;
    e.complaint = QStringLiteral("Check-up");
    e.weight = QStringLiteral("12.5");
    e.today = QStringLiteral("2024-05-06");
    const TxResult stored = QueueStore::add(e);
    QCOMPARE(stored.outcome, TxResult::Failed);
    QVERIFY2(stored.error.text().contains(QLatin1String("refused by test")), qPrintable(stored.error.text()));
    QCOMPARE(count(consultQ), 0); // the entry went with the weight
    // The patient's weight belongs to the same transaction, so it must not keep 12.5 when the
    // history row was refused.
    QVERIFY(value(QStringLiteral("SELECT Weight FROM Patient WHERE PetNumber=21")).toDouble() != 12.5);
}

void TestQueueStore::errors()
{
    QFETCH(int, dialect);
    START(dialect);
    // The entry has to exist and be claimable: the trigger works per row, and an UPDATE that
    // matched nothing would succeed with no rows.
    QVERIFY(queue(consultQ, 12, QStringLiteral("O")));
    // A failed statement: not ok, with its error and statement, nothing changed.
    QVERIFY(refuse(TestDb::Dialect(dialect), QStringLiteral("UPDATE"), consultQ));
    const QueueStore::Outcome claimed = QueueStore::claim(QueueKind::Consult, 12);
    QVERIFY(!claimed.ok);
    QVERIFY2(claimed.error.text().contains(QLatin1String("refused by test")), qPrintable(claimed.error.text()));
    // The exact text is compared because its condition is the protocol. Test and change are one
    // statement, so no other station can come between them. A separate read followed by an UPDATE
    // would let two stations both see 'O'. The statement is reported with its placeholders,
    // without the bound values.
    QCOMPARE(claimed.statement,
             QStringLiteral("UPDATE ConsultQ SET Status='B', Holder=? WHERE QNumber=? AND (Status='O' OR Status='P')"));
    QVERIFY(!QueueStore::release(QueueKind::Consult, 12, false).ok);
    QVERIFY(!QueueStore::close(QueueKind::Consult, 12, false).ok);
    QCOMPARE(status(consultQ, 12), QStringLiteral("O"));
    // A failed read.
    QVERIFY(run(QStringLiteral("DROP TABLE Invoice")));
    // Starts as true and must end as false. When the read fails, the answer is "not pending", and
    // the caller has to look at ok to know that nothing was found out.
    bool pending = true;
    const QueueStore::Outcome tested = QueueStore::pendingInvoice(21, &pending);
    QVERIFY(!tested.ok);
    QVERIFY(!pending);
    QVERIFY(tested.statement.contains(QLatin1String("FROM Invoice")));
    // A position that names no queue (a text made into a table never reaches a statement).
    QList<QueueStore::Row> rows;
    // The two values just outside the valid range, which runs from 0 to QueueKind::count minus 1.
    for (int kind : {-1, QueueKind::count}) {
        const QueueStore::Outcome none = QueueStore::claim(kind, 12);
        QVERIFY(!none.ok);
        QVERIFY(none.statement.isEmpty());
        // An error is set although no statement ran, so a caller that shows error.text() after a
        // failure has something to show here as well.
        QVERIFY(none.error.isValid());
        QVERIFY(!QueueStore::entries(kind, true, &rows).ok);
        QVERIFY(!QueueStore::remove(kind, 12).ok);
        QVERIFY(QueueStore::change(kind, 12, QString(), QString(), QString(), QString(), 0).outcome == TxResult::Failed);
    }
    // The calls with a wrong position included remove(), and entry 12 is still in the first queue:
    // such a position is not replaced by a default one.
    QCOMPARE(count(consultQ), 1);
}

// No widgets: the store needs none.
CLINOVA_ENGINE_TEST_MAIN(TestQueueStore)
#include "tst_queuestore.moc"
