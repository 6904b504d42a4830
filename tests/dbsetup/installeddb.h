// A database made by the installer itself (DbInstaller::install, as dbsetup runs it), on a new
// SQLite file or a new database and account of the private MariaDB or PostgreSQL server, so a
// test reads what a clinic's install makes. The destructor drops what the install made.
#ifndef INSTALLEDDB_H
#define INSTALLEDDB_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>

#include "dbinstaller.h"
#include "testsupport.h"

class InstalledDb
{
public:
    InstalledDb() = default;
    InstalledDb(const InstalledDb&) = delete;
    InstalledDb& operator=(const InstalledDb&) = delete;
    ~InstalledDb()
    {
        close();
        if (m_dialect == TestDb::SQLite || m_options.database.isEmpty())
            return;
        if (m_dialect == TestDb::MySQL) {
            TestSupport::serverExec(m_dialect, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_options.database));
            TestSupport::serverExec(m_dialect, QStringLiteral("DROP USER IF EXISTS '%1'@'%', '%1'@'localhost'").arg(m_options.user));
        } else {
            TestSupport::serverExec(m_dialect, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(m_options.database));
            TestSupport::serverExec(m_dialect, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_options.user));
        }
    }

    // The options of a new install of the dialect: a new file, or a new database and account on
    // the private server with its administrator. False when the server is not configured.
    static bool newOptions(TestDb::Dialect dialect, const QString& folder, DbInstaller::Options* o)
    {
        static int counter = 0;
        const QString tag = QStringLiteral("%1_%2_%3")
                                .arg(QCoreApplication::applicationPid())
                                .arg(++counter)
                                .arg(QUuid::createUuid().toString(QUuid::Id128).left(6));
        *o = DbInstaller::Options();
        o->updateSettings = false;
        o->operatorCode = QStringLiteral("1234");
        if (dialect == TestDb::SQLite) {
            o->driver = QStringLiteral("QSQLITE");
            o->database = folder + QStringLiteral("/installed_") + tag + QStringLiteral(".db");
            o->user.clear();
            return true;
        }
        Db::ConnectionSettings server;
        if (!TestSupport::serverConnection(dialect, QStringLiteral("x"), &server))
            return false;
        o->driver = dialect == TestDb::MySQL ? QStringLiteral("QMYSQL3") : QStringLiteral("QPSQL7");
        o->server = server.host;
        o->port = server.port;
        o->database = QStringLiteral("clinova_i") + tag;
        o->user = QStringLiteral("clinova_u") + tag;
        o->password = QStringLiteral("pw-") + tag;
        o->adminName = server.user;
        o->adminPassword = server.password;
        return true;
    }

    // Installs (the initial rows, or the demonstration too) and opens the administrator's
    // connection to the new database.
    TestDb::Result install(TestDb::Dialect dialect, QString* why, bool demo = false)
    {
        m_dialect = dialect;
        if (!newOptions(dialect, m_dir.path(), &m_options)) {
            *why = QStringLiteral("%1 test server not configured").arg(TestDb::dialectName(dialect));
            return TestDb::Missing;
        }
        m_options.demo = demo;
        DbInstaller installer(nullptr);
        const DbInstaller::Outcome outcome = installer.install(m_options);
        {
            QSqlDatabase data = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            data.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        if (outcome != DbInstaller::Installed || installer.failures() > 0) {
            *why = QStringLiteral("the install failed (%1 failed statements)").arg(installer.failures());
            return TestDb::Failed;
        }
        Db::ConnectionSettings c;
        c.driver = m_options.driver;
        c.database = m_options.database;
        if (dialect != TestDb::SQLite) {
            c.host = m_options.server;
            c.port = m_options.port;
            c.user = m_options.adminName;
            c.password = m_options.adminPassword;
        }
        if (!Db::open(c, why, connectionName()))
            return TestDb::Failed;
        return TestDb::Ok;
    }
    QSqlDatabase database() const { return QSqlDatabase::database(connectionName()); }
    const DbInstaller::Options& options() const { return m_options; }
    QString driver() const { return m_options.driver; }
    void close()
    {
        if (!QSqlDatabase::contains(connectionName()))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName());
    }

private:
    QString connectionName() const { return QStringLiteral("installed_%1").arg(quintptr(this)); }
    TestDb::Dialect m_dialect = TestDb::SQLite;
    DbInstaller::Options m_options;
    QTemporaryDir m_dir;
};

// Installs a database of the dialect in a test function; skips when its server is missing
// (fails under CI), fails when the install failed.
#define INSTALLEDDB_OPEN(db, dialect, ...)                                                    \
    do {                                                                                      \
        QString why_;                                                                         \
        const TestDb::Result r_ = (db).install((dialect), &why_, ##__VA_ARGS__);              \
        if (r_ == TestDb::Missing) {                                                          \
            if (TestSupport::inCI())                                                          \
                QFAIL(qPrintable(QStringLiteral("server missing under CI: ") + why_));        \
            QSKIP(qPrintable(QStringLiteral("server missing: ") + why_));                     \
        }                                                                                     \
        if (r_ != TestDb::Ok)                                                                 \
            QFAIL(qPrintable(why_));                                                          \
    } while (0)

#endif
