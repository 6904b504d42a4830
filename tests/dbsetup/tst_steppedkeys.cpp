// The install on a MariaDB server that hands out keys in steps, as every node of a Galera
// cluster does (auto_increment_increment=3, auto_increment_offset=2: the first key is 2). The
// test starts a MariaDB server of its own (the functions of scripts/servers.sh), sets the two
// variables for every connection of it, and runs the dbsetup program against it: the cash
// client is account 1 with its "Merchandise" patient, and every patient has its client.
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/types.h>

#include "dbschema.h"

namespace {

QString dbsetupBinary()
{
    return QString::fromLocal8Bit(qgetenv("CLINOVA_TEST_BUILD")) + QStringLiteral("/dbsetup/dbsetup");
}

// A MariaDB server of this test, in a folder of its own; stopped (by its own process id) when
// the object goes.
class OwnMariaDb
{
public:
    ~OwnMariaDb() { stop(); }

    // False with *why when the server could not be started (*missing: it is not installed).
    bool start(QString* why, bool* missing)
    {
        *missing = QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")}).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db")).isEmpty();
        if (*missing) {
            *why = QStringLiteral("MariaDB server not installed");
            return false;
        }
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        // The server runs as its own user when the test runs as root: it must reach its folder.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("source \"$0\" && start_mariadb \"$1\" >&2 && "
                                "echo \"$CLINOVA_TEST_MYSQL_PORT $CLINOVA_TEST_MYSQL_PASSWORD\""),
                 TestSupport::sourcePath(QStringLiteral("scripts/servers.sh")), m_dir.path()});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(5000);
            *why = QStringLiteral("the server did not start in time");
            readPid();
            return false;
        }
        readPid();
        const QStringList words = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (p.exitCode() != 0 || words.size() != 2) {
            *why = QStringLiteral("the server did not start: ") + QString::fromLocal8Bit(p.readAllStandardError()).right(600);
            return false;
        }
        server.driver = QStringLiteral("QMYSQL3");
        server.host = QStringLiteral("127.0.0.1");
        server.port = words.at(0).toInt();
        server.user = QStringLiteral("clinova_test");
        server.password = words.at(1);
        server.database = QStringLiteral("mysql");
        return true;
    }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(pid_t(m_pid), SIGTERM);
        for (int i = 0; i < 100 && ::kill(pid_t(m_pid), 0) == 0; ++i)
            QTest::qWait(100);
        if (::kill(pid_t(m_pid), 0) == 0)
            ::kill(pid_t(m_pid), SIGKILL);
        m_pid = 0;
    }

    Db::ConnectionSettings server;

private:
    void readPid()
    {
        // The server writes its own process id once it runs.
        const QString file = m_dir.filePath(QStringLiteral("mariadb/run/mysqld.pid"));
        for (int i = 0; i < 50 && !QFileInfo::exists(file); ++i)
            QTest::qWait(100);
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            m_pid = f.readAll().trimmed().toLongLong();
    }
    QTemporaryDir m_dir;
    qint64 m_pid = 0;
};

} // namespace

class TestSteppedKeys : public QObject
{
    Q_OBJECT
private slots:
    void installNumbersItsRows();
};

void TestSteppedKeys::installNumbersItsRows()
{
    OwnMariaDb own;
    QString why;
    bool missing = false;
    if (!own.start(&why, &missing)) {
        if (missing && !TestSupport::inCI())
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    {
        QVERIFY2(Db::open(own.server, &why, QStringLiteral("own")), qPrintable(why));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("own")));
        // Every later connection (the installer's) starts with the node's steps.
        QVERIFY2(q.exec(QStringLiteral("SET GLOBAL auto_increment_increment=3, auto_increment_offset=2")),
                 qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("own"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DB_PW"), QStringLiteral("app-pass"));
    env.insert(QStringLiteral("DB_ADMIN_PW"), own.server.password);
    env.insert(QStringLiteral("DB_CODE"), QStringLiteral("1234"));
    p.setProcessEnvironment(env);
    p.start(dbsetupBinary(), {"--install", "--driver", "QMYSQL3", "--server", own.server.host, "--port",
                              QString::number(own.server.port), "--database", "galera", "--user", "galera_app",
                              "--password-env", "DB_PW", "--admin-user", own.server.user, "--admin-password-env",
                              "DB_ADMIN_PW", "--operator-code-env", "DB_CODE", "--no-settings", "--demo"});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromLocal8Bit(p.readAllStandardError()).right(800)));

    Db::ConnectionSettings app = own.server;
    app.database = QStringLiteral("galera");
    app.user = QStringLiteral("galera_app");
    app.password = QStringLiteral("app-pass");
    QVERIFY2(Db::open(app, &why, QStringLiteral("galera")), qPrintable(why));
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("galera"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT @@auto_increment_increment, @@auto_increment_offset")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), 2);
        QVERIFY(q.exec(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Cash"));
        QVERIFY(q.exec(QStringLiteral("SELECT PetNumber, Name FROM Patient WHERE AccountNumber=1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Merchandise"));
        QVERIFY(!q.next());
        // The demonstration clients took the node's numbers, and each has its patients.
        QVERIFY(q.exec(QStringLiteral("SELECT AccountNumber FROM Owner WHERE AccountNumber<>1")));
        int clients = 0;
        while (q.next()) {
            ++clients;
            QCOMPARE(q.value(0).toInt() % 3, 2);
        }
        QCOMPARE(clients, 3);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Patient LEFT JOIN Owner ON Owner.AccountNumber=Patient.AccountNumber "
                                      "WHERE Owner.AccountNumber IS NULL")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Patient")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 8); // Merchandise of each of the four clients and four animals
        // And the install made every index.
        QString err;
        QCOMPARE(DbSchema::missingIndexes(db, QStringLiteral("QMYSQL3"), &err), QStringList());
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("galera"));
    own.stop();
}

CLINOVA_TEST_MAIN(TestSteppedKeys)
#include "tst_steppedkeys.moc"
