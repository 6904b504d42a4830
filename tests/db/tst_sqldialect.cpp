// One statement text on SQLite and MariaDB: the MySQL functions registered on SQLite give the
// same results as the server. Also the default connection from the settings.
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include "clock.h"
#include "database.h"
#include "dbtransaction.h"
#include "settingsfile.h"
#include "testsupport.h"

// Runs the same SQL texts on different databases and compares what comes back, then checks
// connections and transactions around them. The comparison sends one statement list through one
// runner on SQLite and on MariaDB and matches the answers by position. The other tests pin the
// clock behind the SQLite functions, open the default connection from stored settings, provoke a
// login failure and leave a transaction uncommitted. Clock and default connection are shared by
// the whole process, so the tests that change them put them back.
class TestSqlDialect : public QObject
{
    Q_OBJECT

    // Runs each statement and returns the first column of its first row as text.
    static QStringList run(QSqlDatabase db, const QStringList& statements)
    {
        QStringList out;
        for (const QString& s : statements) {
            QSqlQuery q(db);
            // The text is adapted to the connection's driver just before it runs, so callers pass
            // the same list whatever the database.
            if (!q.exec(Db::forDriver(s, Db::driverOf(db)))) {
                // A failure takes a place in the list like a result does, which keeps each answer
                // at the index of its statement.
                out << QStringLiteral("ERROR: ") + q.lastError().text();
                continue;
            }
            // NULL and an empty string would both turn into empty text, so NULL is spelled out; a
            // statement without rows gets its own mark too.
            out << (q.next() ? (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString())
                             : QStringLiteral("no row"));
        }
        return out;
    }

    static QStringList statements()
    {
        // The order matters: the comparison test reads the answers at 0 and 3 by index, so new
        // statements belong after those. Several entries are edge cases: CONCAT gives NULL for a
        // NULL argument while CONCAT_WS skips it, DATEDIFF ignores the time of day, and
        // FLOOR(-2.5) is -3. LEFT also appears with a space before its parenthesis, inside a
        // string and as a LEFT JOIN, where only the first is a function call. The WEEK calls vary
        // the mode around the turn of a year.
        return {
            QStringLiteral("SELECT CONCAT('Mr ', 'O''Brien', ' ', 42)"),
            QStringLiteral("SELECT CONCAT('a', NULL)"),
            QStringLiteral("SELECT CONCAT_WS('-', 'a', NULL, 'b')"),
            QStringLiteral("SELECT DATEDIFF('2026-03-01', '2026-02-01')"),
            QStringLiteral("SELECT DATEDIFF('2024-01-01 23:59:59', '2024-12-31')"),
            QStringLiteral("SELECT DATEDIFF(CURDATE(), '2026-12-01')"),
            QStringLiteral("SELECT MONTH('2026-07-04')"),
            QStringLiteral("SELECT MONTH(NOW())"),
            QStringLiteral("SELECT YEAR('1999-12-31 10:00:00')"),
            QStringLiteral("SELECT DAYOFMONTH('2026-02-28')"),
            QStringLiteral("SELECT LEFT('Clinova', 3)"),
            QStringLiteral("SELECT RIGHT('Clinova', 4)"),
            QStringLiteral("SELECT CONCAT(LEFT ('left(', 2), 'RIGHT(x')"),
            QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS A) L LEFT JOIN (SELECT 1 AS A) R ON L.A = R.A"),
            QStringLiteral("SELECT FLOOR(-2.5)"),
            QStringLiteral("SELECT FLOOR(7.99)"),
            QStringLiteral("SELECT REGEXP_REPLACE('a1b22c', '[0-9]+', '#')"),
            QStringLiteral("SELECT WEEK('2026-01-01')"),
            QStringLiteral("SELECT WEEK('2026-12-31')"),
            QStringLiteral("SELECT WEEK('2027-01-03', 0)"),
            QStringLiteral("SELECT WEEK('2026-01-01', 1)"),
            QStringLiteral("SELECT WEEK('2021-01-03', 3)"),
            QStringLiteral("SELECT WEEK('2020-12-31', 2)"),
            QStringLiteral("SELECT DATE_FORMAT('2026-03-05 14:07:09', '%Y-%m-%d %H:%i:%s %e/%c %b %W %D %j')"),
            QStringLiteral("SELECT IF(1 > 2, 'yes', 'no')"),
            QStringLiteral("SELECT CURDATE() = LEFT(NOW(), 10)"),
        };
    }

private slots:
    void sameResultsOnSqliteAndMariaDb()
    {
        TestDb lite;
        TESTDB_OPEN(lite, TestDb::SQLite);
        TestDb maria;
        TESTDB_OPEN(maria, TestDb::MySQL);
        const QStringList onLite = run(lite.database(), statements());
        const QStringList onMaria = run(maria.database(), statements());
        QCOMPARE(onLite.size(), statements().size());
        // Comparing one by one lets the failure message name the statement and show both answers.
        for (int i = 0; i < onLite.size(); ++i)
            QVERIFY2(onLite.at(i) == onMaria.at(i),
                     qPrintable(statements().at(i) + QStringLiteral(": SQLite ") + onLite.at(i)
                                + QStringLiteral(" MariaDB ") + onMaria.at(i)));
        // Agreement alone would also accept two equal wrong answers, so two results are checked
        // against known values: 1 February to 1 March 2026 is 28 days.
        QCOMPARE(onLite.at(0), QStringLiteral("Mr O'Brien 42"));
        QCOMPARE(onLite.at(3), QStringLiteral("28"));
    }

    void sqliteNowFollowsTheClock()
    {
        TestDb lite;
        TESTDB_OPEN(lite, TestDb::SQLite);
        // Half a minute before midnight at a month's end, a slip to the real time or to the next
        // day would show in the results.
        Clock::set(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 30)));
        const QStringList r = run(lite.database(),
                                  {QStringLiteral("SELECT NOW()"), QStringLiteral("SELECT CURDATE()"),
                                   QStringLiteral("SELECT DATEDIFF(CURDATE(), '2026-01-01')")});
        // The clock is reset before the comparison, since a failing QCOMPARE leaves the function
        // at once and would carry the fixed time into later tests. The 58 days are 30 to the end
        // of January plus 28.
        Clock::reset();
        QCOMPARE(r, (QStringList{QStringLiteral("2026-02-28 23:59:30"), QStringLiteral("2026-02-28"),
                                 QStringLiteral("58")}));
    }

    void defaultConnectionFromSettings_data() { addDialectRows(); }
    void defaultConnectionFromSettings()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        std::unique_ptr<QSettings> store(TestSupport::freshSettings());
        Db::writeSettings(store.get(), db.connectionSettings());
        QString error;
        QVERIFY2(Db::openDefault(store.get(), &error), qPrintable(error));
        {
            QSqlDatabase def = QSqlDatabase::database();
            QCOMPARE(Db::driverOf(def), db.driver());
            QSqlQuery q(def);
            QVERIFY2(q.exec(QStringLiteral("SELECT CONCAT('x', 'y')")), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("xy"));
        }
        // The file that holds the password is the owner's alone.
        QCOMPARE(QFile::permissions(store->fileName()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QSqlDatabase::database().close();
        // The default connection has one name for the whole process, so it is removed for the next
        // dialect's row to start without it.
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void wrongPasswordIsReportedWithoutIt()
    {
        TestDb maria;
        TESTDB_OPEN(maria, TestDb::MySQL);
        Db::ConnectionSettings c = maria.connectionSettings();
        // Only the password differs from working settings, so the login is what fails. The text is
        // distinctive enough that finding it in the error would mean a leak.
        c.password = QStringLiteral("not-the-secret-42");
        QString error;
        QVERIFY(!Db::open(c, &error, QStringLiteral("wrongpw")));
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains(c.password));
        QSqlDatabase::removeDatabase(QStringLiteral("wrongpw"));
    }

    void transactionRollsBackUnlessCommitted_data() { addDialectRows(); }
    void transactionRollsBackUnlessCommitted()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QSqlQuery q(db.database());
        // The table is made before either transaction, as MariaDB commits implicitly on CREATE
        // TABLE.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE T (A INTEGER)")));
        {
            // This scope ends without a commit, so its destructor has to undo the insert. The
            // query uses the same connection and is therefore part of the transaction.
            DbTransaction t(db.database());
            QVERIFY(t.isActive());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO T VALUES (1)")));
        }
        {
            DbTransaction t(db.database());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO T VALUES (2)")));
            QVERIFY(t.commit());
        }
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), SUM(A) FROM T")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The sum tells which row survived: a count of 1 would also fit if the first insert had
        // stayed and the second had gone.
        QCOMPARE(q.value(1).toInt(), 2);
    }
};

CLINOVA_TEST_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
