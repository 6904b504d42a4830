// The stations' database account on the private MariaDB and PostgreSQL servers, as the installer
// makes it:
//   - its rights: the rows of every table (also of a table the administrator adds later, as an
//     upgrade does), the queues' counters; no table, trigger, database or grant of its own;
//   - a restore into a new database that names the account the stations already use: its
//     password is checked, it gets the rights on the new database and keeps everything else
//     (its password, its rights on the first database); a wrong password is refused and
//     nothing is made.
#include <QFile>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "backupwriter.h"
#include "dbinstaller.h"
#include "dialogseam.h"
#include "installeddb.h"
#include "ledgersummary.h"
#include "testsupport.h"

namespace {
const QString probe = QStringLiteral("account_probe");

// Opens the account's own connection (closed by closeProbe()).
bool logOn(const DbInstaller::Options& o, const QString& password, const QString& database)
{
    Db::ConnectionSettings c;
    c.driver = o.driver;
    c.host = o.server;
    c.port = o.port;
    c.user = o.user;
    c.password = password;
    c.database = database;
    QString err;
    return Db::open(c, &err, probe);
}

void closeProbe()
{
    {
        QSqlDatabase db = QSqlDatabase::database(probe, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(probe);
}

bool runs(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(probe));
    return q.exec(sql);
}

QVariant value(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(probe));
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// A ledger row (an invoice) of the account.
QString journalRow(int account, int number, const QString& amount)
{
    return QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyNumber, Amount, Rounding, MyDate) "
                          "VALUES (%1, 'I', %2, '%3', '0.00', '2024-06-01')")
        .arg(account)
        .arg(number)
        .arg(amount);
}

void dropDatabase(TestDb::Dialect dialect, const QString& name)
{
    TestSupport::serverExec(dialect, dialect == TestDb::MySQL ? QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name)
                                                              : QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
}
} // namespace

class TestServerAccount : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closeProbe(); }

    void stationRights_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }
    void stationRights()
    {
        QFETCH(int, dialect);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        const bool mysql = d == TestDb::MySQL;
        InstalledDb installed;
        INSTALLEDDB_OPEN(installed, d);
        // A table the administrator adds later, as an upgrade of a later version would.
        QSqlQuery admin(installed.database());
        QVERIFY2(admin.exec(QStringLiteral("CREATE TABLE LaterTable (Id INTEGER PRIMARY KEY, Note VARCHAR(20))")),
                 qPrintable(admin.lastError().text()));
        const DbInstaller::Options& o = installed.options();
        QVERIFY(logOn(o, o.password, o.database));

        // What the stations do: rows of every table, the ledger summary kept by its triggers,
        // the queues' counters set back by the cash-up.
        const int account = 1; // the cash client of the initial rows
        QVERIFY2(runs(journalRow(account, 1, QStringLiteral("12.50"))), qPrintable(QSqlDatabase::database(probe).lastError().text()));
        QCOMPARE(value(QStringLiteral("SELECT Balance FROM AccountSummary WHERE AccountNumber=%1").arg(account)).toDouble(), 12.5);
        QVERIFY(runs(QStringLiteral("UPDATE Owner SET Notes='seen' WHERE AccountNumber=%1").arg(account)));
        QVERIFY(runs(QStringLiteral("DELETE FROM ConsultQ")));
        QVERIFY(runs(mysql ? QStringLiteral("ALTER TABLE ConsultQ AUTO_INCREMENT = 1")
                           : QStringLiteral("SELECT setval('consultq_qnumber_seq', 1, false)")));
        QVERIFY(runs(QStringLiteral("INSERT INTO LaterTable (Id, Note) VALUES (1, 'x')")));
        QCOMPARE(value(QStringLiteral("SELECT Note FROM LaterTable")).toString(), QStringLiteral("x"));
        QVERIFY(runs(QStringLiteral("DELETE FROM LaterTable")));

        // What they never do: make, change or drop a table, a trigger or the database, or
        // hand rights on.
        const QStringList refused{
            QStringLiteral("DROP TABLE Journal"),
            QStringLiteral("CREATE TABLE Mine (a INTEGER)"),
            QStringLiteral("ALTER TABLE Journal ADD COLUMN Extra INTEGER"),
            QStringLiteral("TRUNCATE TABLE Journal"),
            mysql ? LedgerSummary::dropTriggerStatements(DbSchema::MySql).value(0)
                  : QStringLiteral("ALTER TABLE Journal DISABLE TRIGGER ALL"),
            mysql ? QStringLiteral("DROP DATABASE `%1`").arg(o.database) : QStringLiteral("DROP DATABASE \"%1\"").arg(o.database),
            mysql ? QStringLiteral("GRANT SELECT ON `%1`.Journal TO '%2'@'%'").arg(o.database, o.user)
                  : QStringLiteral("CREATE SCHEMA mine"),
        };
        for (const QString& statement : refused)
            QVERIFY2(!runs(statement), qPrintable(statement));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=%1").arg(account)).toInt(), 1);
    }

    void restoreWithExistingAccount_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("rightPassword");
        QTest::newRow("MariaDB") << int(TestDb::MySQL) << true;
        QTest::newRow("MariaDB, wrong password") << int(TestDb::MySQL) << false;
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL) << true;
        QTest::newRow("PostgreSQL, wrong password") << int(TestDb::PostgreSQL) << false;
    }
    void restoreWithExistingAccount()
    {
        QFETCH(int, dialect);
        QFETCH(bool, rightPassword);
        const TestDb::Dialect d = TestDb::Dialect(dialect);
        // The practice the stations use, with the account they log on with, and its backup.
        InstalledDb first;
        INSTALLEDDB_OPEN(first, d);
        QSqlQuery admin(first.database());
        QVERIFY2(admin.exec(journalRow(1, 77, QStringLiteral("5.00"))), qPrintable(admin.lastError().text()));
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("practice.cbk"));
        {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            BackupWriter writer(first.database());
            QCOMPARE(int(writer.write(&file)), int(BackupWriter::Ok));
        }
        const DbInstaller::Options& stations = first.options();

        // The restore into a new database on the same server, naming that account.
        DbInstaller::Options o = stations;
        o.database = stations.database + QStringLiteral("_r");
        o.restore = true;
        o.backupFile = backup;
        o.operatorCode.clear();
        if (!rightPassword)
            o.password = QStringLiteral("not-its-password");
        auto dropRestored = qScopeGuard([d, &o] { dropDatabase(d, o.database); });
        DialogSeam::clearHistory();
        DbInstaller installer(nullptr);
        const DbInstaller::Outcome outcome = installer.install(o);
        {
            QSqlDatabase data = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            data.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));

        if (rightPassword) {
            QCOMPARE(int(outcome), int(DbInstaller::Installed));
            QCOMPARE(installer.failures(), 0);
            QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::last().text));
            // The account reads and writes the restored practice with its own password.
            QVERIFY(logOn(o, stations.password, o.database));
            QCOMPARE(value(QStringLiteral("SELECT Amount FROM Journal WHERE MyNumber=77")).toDouble(), 5.0);
            QVERIFY(runs(journalRow(1, 78, QStringLiteral("1.00"))));
            QVERIFY(!runs(QStringLiteral("DROP TABLE Journal")));
            closeProbe();
        } else {
            QCOMPARE(int(outcome), int(DbInstaller::Terminated));
            QCOMPARE(DialogSeam::last().icon, QMessageBox::Critical);
            QVERIFY2(DialogSeam::last().text.contains(QStringLiteral("does not log on\nwith the password given")),
                     qPrintable(DialogSeam::last().text));
            QVERIFY2(!DialogSeam::last().text.contains(o.password), qPrintable(DialogSeam::last().text));
            // Nothing was made.
            QSqlQuery q(first.database());
            QVERIFY(q.exec(d == TestDb::MySQL
                               ? QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name='%1'").arg(o.database)
                               : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname='%1'").arg(o.database)));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        // Nothing else of the account changed: its password, and its work on the first practice.
        QVERIFY(!logOn(o, QStringLiteral("not-its-password"), stations.database));
        closeProbe();
        QVERIFY(logOn(o, stations.password, stations.database));
        QVERIFY(runs(journalRow(1, 79, QStringLiteral("1.00"))));
        QVERIFY(!runs(QStringLiteral("DROP TABLE Journal")));
    }
};

CLINOVA_TEST_MAIN(TestServerAccount)
#include "tst_serveraccount.moc"
