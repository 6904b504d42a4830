/*
 * Gives each test a throwaway database on SQLite, MariaDB or PostgreSQL and a process environment
 * of its own. Server addresses come from environment variables through env() and server(); a port
 * above zero is what makes a server count as configured. TestDb::open() creates a database over a
 * brief administrative connection and then connects to it, applySchema() fills it, and
 * makeDefault() writes the settings and opens Qt's default connection to the same database. The
 * destructor goes the other way: it closes the connections first, then drops the database and any
 * account made for it.
 */
#include "enginesupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdlib>
#include <unistd.h>

#include "settingsfile.h"

#ifdef CLINOVA_HAVE_SCHEMA
#include "dbschema.h"
#endif

namespace {
// Outside CI, a developer may keep servers running with scripts/dev-servers.sh; its file of
// variables stands in for the environment that scripts/test.sh sets.
QString devServerValue(const char* name)
{
    // In CI the real environment alone decides, so a file left in /tmp cannot switch a server on.
    if (qgetenv("CI") == "true")
        return QString();
    QFile file(QStringLiteral("/tmp/clinova-dev-servers.env"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The equals sign is part of the prefix, so a longer name that begins the same way does not
    // match. A line "CLINOVA_TEST_MYSQL_PORT=3307" yields "3307"; the first matching line wins.
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return QString::fromLocal8Bit(line.mid(prefix.size()).trimmed());
    return QString();
}

// A variable that is set but empty counts as unset: the lookup goes on to the developer's file and
// then to the fallback.
QString env(const char* name, const QString& fallback = QString())
{
    QString v = QString::fromLocal8Bit(qgetenv(name));
    if (v.isEmpty())
        v = devServerValue(name);
    return v.isEmpty() ? fallback : v;
}

// Made on the first call and shared from then on, so the whole process sees one folder.
QTemporaryDir* isolatedHome()
{
    static QTemporaryDir* dir = nullptr;
    if (!dir) {
        dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/clinova-test-XXXXXX"));
        dir->setAutoRemove(true);
    }
    return dir;
}

struct Server {
    // The plugin name QSqlDatabase::addDatabase() takes, which differs from the driver names put
    // into Db::ConnectionSettings (QMYSQL here, QMYSQL3 there).
    QString driver; // Qt plugin
    QString host, user, password, adminDb;
    int port = 0;
    bool present = false;
};

// For SQLite neither branch applies, so the result has port 0 and is not present.
Server server(TestDb::Dialect d)
{
    Server s;
    if (d == TestDb::MySQL) {
        s.driver = QStringLiteral("QMYSQL");
        s.port = env("CLINOVA_TEST_MYSQL_PORT").toInt();
        s.host = env("CLINOVA_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1"));
        s.user = env("CLINOVA_TEST_MYSQL_USER", QStringLiteral("clinova_test"));
        s.password = env("CLINOVA_TEST_MYSQL_PASSWORD");
        s.adminDb = QStringLiteral("mysql");
    } else if (d == TestDb::PostgreSQL) {
        s.driver = QStringLiteral("QPSQL");
        s.port = env("CLINOVA_TEST_PGSQL_PORT").toInt();
        s.host = env("CLINOVA_TEST_PGSQL_HOST", QStringLiteral("127.0.0.1"));
        s.user = env("CLINOVA_TEST_PGSQL_USER", QStringLiteral("clinova_test"));
        s.password = env("CLINOVA_TEST_PGSQL_PASSWORD");
        s.adminDb = QStringLiteral("postgres");
    }
    // Host and user have defaults and cannot tell whether a server was configured. The port can:
    // toInt() gives 0 for a missing or non-numeric value.
    s.present = s.port > 0;
    return s;
}

// One count for the whole process, shared by connection, database and account names, so that two
// TestDb objects alive together do not collide.
int& counter()
{
    static int n = 0;
    return n;
}

// Runs one statement on a short-lived administrative connection of the server.
bool adminExec(const Server& s, const QString& statement, QString* why)
{
    const QString name = QStringLiteral("clinova_admin_%1").arg(++counter());
    bool ok = false;
    {
        // The handle and its query live in this inner block because removeDatabase() below needs
        // them gone; Qt warns about a connection still in use otherwise.
        QSqlDatabase admin = QSqlDatabase::addDatabase(s.driver, name);
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setUserName(s.user);
        admin.setPassword(s.password);
        // A database that exists already, since the statement may create or drop the test's own,
        // and PostgreSQL refuses to drop the database a session is connected to.
        admin.setDatabaseName(s.adminDb);
        if (!admin.open()) {
            if (why)
                *why = admin.lastError().text();
        } else {
            QSqlQuery q(admin);
            ok = q.exec(statement);
            if (!ok && why)
                *why = q.lastError().text();
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

bool TestSupport::inCI()
{
    return qgetenv("CI") == "true";
}

// Call this before the application object is created: Qt picks its platform plugin then, and paths
// looked up earlier would still point into the real home.
void TestSupport::isolateProcess()
{
    QTemporaryDir* home = isolatedHome();
    const QByteArray root = home->path().toLocal8Bit();
    for (const char* sub : {"config", "data", "cache", "runtime", "Documents"})
        QDir().mkpath(home->path() + QLatin1Char('/') + QLatin1String(sub));
    // The XDG rules want the runtime folder open to its owner alone, and Qt checks this.
    QFile::setPermissions(home->path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    qputenv("XDG_DOCUMENTS_DIR", root + "/Documents");
    // A platform chosen by the caller stays, so a test can still be run on a real display.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QSettings* TestSupport::freshSettings()
{
    QSettings* store = SettingsFile::open();
    // Clearing alone changes the store in memory; sync() writes the emptied state out, so that
    // code opening the settings separately finds no old values.
    store->clear();
    store->sync();
    return store;
}

// The value is taken as a path that must exist. Unset and not there both give an empty string, so
// callers have one case to test.
QString TestSupport::cupsServer()
{
    const QString socket = env("CLINOVA_TEST_CUPS_SERVER");
    return !socket.isEmpty() && QFileInfo(socket).exists() ? socket : QString();
}

QString TestSupport::sourcePath(const QString& relative)
{
    return QStringLiteral(CLINOVA_SOURCE_DIR) + QLatin1Char('/') + relative;
}

QString TestSupport::buildPath(const QString& relative)
{
    return QStringLiteral(CLINOVA_BINARY_DIR) + QLatin1Char('/') + relative;
}

// *connection is written on success only; on false it keeps what the caller had in it, which
// TestDb::connectionSettings() relies on.
bool TestSupport::serverConnection(TestDb::Dialect dialect, const QString& database, Db::ConnectionSettings* connection)
{
    Db::ConnectionSettings c;
    c.database = database;
    if (dialect == TestDb::SQLite) {
        c.driver = QStringLiteral("QSQLITE");
        c.host.clear();
        c.user.clear();
    } else {
        const Server s = server(dialect);
        if (!s.present)
            return false;
        c.driver = dialect == TestDb::MySQL ? QStringLiteral("QMYSQL3") : QStringLiteral("QPSQL7");
        c.host = s.host;
        c.port = s.port;
        c.user = s.user;
        c.password = s.password;
    }
    *connection = c;
    return true;
}

// SQLite has no server, so it ends in the "not configured" branch too.
bool TestSupport::serverExec(TestDb::Dialect dialect, const QString& statement, QString* why)
{
    const Server s = server(dialect);
    if (!s.present) {
        if (why)
            *why = QStringLiteral("%1 test server not configured").arg(TestDb::dialectName(dialect));
        return false;
    }
    return adminExec(s, statement, why);
}

TestDb::TestDb() = default;

TestDb::~TestDb()
{
    if (!m_connection.isEmpty()) {
        {
            // The false keeps Qt from reopening a closed connection just to close it again.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    if (m_default) {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    // This comes after both connections are closed, because PostgreSQL does not drop a database
    // that still has sessions. An empty name means none was created.
    if (m_dialect != SQLite && !m_dbName.isEmpty()) {
        const Server s = server(m_dialect);
        const QString drop = m_dialect == MySQL ? QStringLiteral("DROP DATABASE IF EXISTS `%1`")
                                                : QStringLiteral("DROP DATABASE IF EXISTS \"%1\"");
        adminExec(s, drop.arg(m_dbName), nullptr);
        // The database went first, and its grants with it (PostgreSQL keeps none elsewhere).
        if (!m_stationAccount.isEmpty())
            adminExec(s,
                      m_dialect == MySQL ? QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(m_stationAccount)
                                         : QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_stationAccount),
                      nullptr);
    }
}

// The MySQL dialect is reported as MariaDB, matching the row name in addDialectRows().
QString TestDb::dialectName(Dialect d)
{
    switch (d) {
    case SQLite: return QStringLiteral("SQLite");
    case MySQL: return QStringLiteral("MariaDB");
    case PostgreSQL: return QStringLiteral("PostgreSQL");
    }
    return QString();
}

// Missing means the server is not configured or its Qt plugin is absent; Failed means a step that
// was tried did not work. Each of these results fills *why when it is given.
TestDb::Result TestDb::open(Dialect dialect, QString* why)
{
    m_dialect = dialect;
    m_connection = QStringLiteral("testdb_%1").arg(++counter());
    if (dialect == SQLite) {
        if (!m_dir.isValid()) {
            if (why)
                *why = QStringLiteral("no temporary folder");
            return Failed;
        }
        m_dbName = m_dir.filePath(QStringLiteral("clinova.sqlite"));
    } else {
        const Server s = server(dialect);
        if (!s.present) {
            if (why)
                *why = QStringLiteral("%1 test server not configured (run the tests through scripts/test.sh)")
                           .arg(dialectName(dialect));
            return Missing;
        }
        if (!QSqlDatabase::isDriverAvailable(s.driver)) {
            if (why)
                *why = QStringLiteral("Qt driver %1 missing").arg(s.driver);
            return Missing;
        }
        // The process id separates test programs running at once, the random part separates runs.
        // With process 4711 and the count at 3, the connection is "testdb_3" and the database
        // "clinova_t4711_3_" plus eight hex digits.
        m_dbName = QStringLiteral("clinova_t%1_%2_%3")
                       .arg(getpid())
                       .arg(counter())
                       .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        // PostgreSQL accepts an encoding other than its template's only when copying template0.
        const QString create = dialect == MySQL
            ? QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
            : QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0");
        QString err;
        if (!adminExec(s, create.arg(m_dbName), &err)) {
            if (why)
                *why = QStringLiteral("cannot create %1 database: %2").arg(dialectName(dialect), err);
            // Nothing was created, so the destructor must have nothing to drop.
            m_dbName.clear();
            return Failed;
        }
    }
    QString err;
    // connectionSettings() reads m_dialect and m_dbName, so both are set by now. If this fails the
    // name stays, and the destructor still drops the new database.
    if (!Db::open(connectionSettings(), &err, m_connection)) {
        if (why)
            *why = err;
        return Failed;
    }
    return Ok;
}

QSqlDatabase TestDb::database() const
{
    return QSqlDatabase::database(m_connection);
}

QString TestDb::driver() const
{
    switch (m_dialect) {
    case SQLite: return QStringLiteral("QSQLITE");
    case MySQL: return QStringLiteral("QMYSQL3");
    case PostgreSQL: return QStringLiteral("QPSQL7");
    }
    return QString();
}

Db::ConnectionSettings TestDb::connectionSettings() const
{
    Db::ConnectionSettings c;
    c.driver = driver();
    c.database = m_dbName;
    // Replaces the whole of c on success; if the server is not configured, the driver and database
    // set above remain.
    TestSupport::serverConnection(m_dialect, m_dbName, &c);
    return c;
}

bool TestDb::makeDefault(QSettings* store)
{
    std::unique_ptr<QSettings> own;
    if (!store) {
        // Without a store from the caller, one is opened here and freed on return.
        own.reset(SettingsFile::open());
        store = own.get();
    }
    Db::ConnectionSettings c = connectionSettings();
#ifdef CLINOVA_HAVE_SCHEMA
    // On request the default connection logs in under an account holding just the stations'
    // grants, while the test's own connection keeps the administrative user.
    if (m_dialect != SQLite && qgetenv("CLINOVA_TEST_STATION_ACCOUNT") == "1") {
        // The account is made once per TestDb; a later call reuses its name and password.
        if (m_stationAccount.isEmpty()) {
            const QString name = QStringLiteral("clinova_s%1_%2").arg(getpid()).arg(++counter());
            const QString password = QUuid::createUuid().toString(QUuid::Id128);
            const Server s = server(m_dialect);
            QString why;
            const QString account = QStringLiteral("'%1'@'%'").arg(name);
            bool ok = adminExec(s,
                                m_dialect == MySQL ? QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(account, password)
                                                   : QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(name, password),
                                &why);
            // Remembered as soon as it exists, so the destructor drops it even if a grant fails
            // below.
            if (ok)
                m_stationAccount = name;
            // PostgreSQL's grants run in the database itself, on the test's own connection.
            QSqlQuery q(database());
            const QStringList grants = DbSchema::stationGrants(m_dialect == MySQL ? DbSchema::MySql : DbSchema::Postgres, m_dbName,
                                                               m_dialect == MySQL ? account : name);
            // After the first failure ok is false and the remaining grants are not run, so why
            // keeps the first error.
            for (const QString& grant : grants) {
                // A queue table the test has not made gets no grant of its own.
                if (ok && !q.exec(grant) && !grant.startsWith(QLatin1String("GRANT CREATE, ALTER ON"))) {
                    why = q.lastError().text();
                    ok = false;
                }
            }
            if (!ok) {
                qWarning("TestDb::makeDefault: no stations' account: %s", qPrintable(why));
                return false;
            }
            m_stationPassword = password;
        }
        c.user = m_stationAccount;
        c.password = m_stationPassword;
    }
#endif
    // Stored before connecting, so code that reads the settings reaches the same database under
    // the same account as the default connection.
    Db::writeSettings(store, c);
    store->sync();
    QString err;
    // m_default also tells the destructor that there is a default connection to remove.
    m_default = Db::open(c, &err, QLatin1String(QSqlDatabase::defaultConnection));
    if (!m_default)
        qWarning("TestDb::makeDefault: %s", qPrintable(err));
    return m_default;
}

// Settled when the tests are built, so a test can ask before it calls applySchema().
bool TestDb::schemaAvailable()
{
#ifdef CLINOVA_HAVE_SCHEMA
    return true;
#else
    return false;
#endif
}

bool TestDb::applySchema(QString* why)
{
#ifdef CLINOVA_HAVE_SCHEMA
    // The tables are made over the test's own connection, so this needs open() but not
    // makeDefault().
    QSqlDatabase db = database();
    QString err;
    const bool ok = DbSchema::create(db, driver(), &err);
    if (!ok && why)
        *why = err;
    return ok;
#else
    if (why)
        *why = QStringLiteral("the schema is not built yet");
    return false;
#endif
}

void addDialectRows()
{
    // The dialect travels as an int, which QtTest can store without registering the enum; a test
    // fetches an int and casts it back.
    QTest::addColumn<int>("dialect");
    QTest::newRow("SQLite") << int(TestDb::SQLite);
    QTest::newRow("MariaDB") << int(TestDb::MySQL);
    QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
}
