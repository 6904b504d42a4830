// The engine part of the shared test harness (QtCore, QtSql and QtTest only, no widgets):
// isolated settings and home, and a fresh database per test case on each dialect (a temporary
// SQLite file, or a uniquely named database on the private MariaDB and PostgreSQL servers that
// scripts/test.sh starts). testsupport.h adds the scripted dialogs and the QApplication.
#ifndef ENGINESUPPORT_H
#define ENGINESUPPORT_H

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "database.h"

class QSettings;

namespace TestSupport {
// True when running under CI (CI=true): tests that need a server fail instead of skipping.
bool inCI();
// Prepares the process before the application object: offscreen platform, a temporary HOME
// and XDG folders (so the settings store is never the user's). isolate() (testsupport.h) adds
// the scripted dialogs.
void isolateProcess();
// The settings store of the suite (in the isolated home), emptied.
QSettings* freshSettings();
// The socket of the private CUPS scheduler that scripts/test.sh (or scripts/dev-servers.sh)
// starts; empty when there is none.
QString cupsServer();
// Path of a file in the source tree (tests' data).
QString sourcePath(const QString& relative);
// Path of the build folder.
QString buildPath(const QString& relative);
}

class TestDb
{
public:
    enum Dialect { SQLite, MySQL, PostgreSQL };
    enum Result { Ok, Missing, Failed };

    TestDb();
    ~TestDb(); // closes the connections and drops the database
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    // Makes a fresh, empty database of the dialect and opens a connection to it.
    Result open(Dialect dialect, QString* why);
    QSqlDatabase database() const;            // the test's own connection
    QString connectionName() const { return m_connection; }
    QString driver() const;                   // the suite's driver name ("QSQLITE", "QMYSQL3", "QPSQL7")
    Dialect dialect() const { return m_dialect; }
    Db::ConnectionSettings connectionSettings() const;
    // Makes the database the default connection too, and writes its "/Global/DB*" keys into
    // the store (the isolated settings when null). With CLINOVA_TEST_STATION_ACCOUNT=1 a server
    // database's default connection (the stations' one) logs on with an account of its own
    // that holds only the stations' rights (DbSchema::stationGrants), as at a clinic, while the
    // test's own connection keeps the administrator's: run the station tests so to find a
    // statement the stations' account may not run.
    bool makeDefault(QSettings* store = nullptr);
    // Runs the suite's schema (tables and initial rows) on the database.
    bool applySchema(QString* why = nullptr);
    static bool schemaAvailable();
    static QString dialectName(Dialect d);

private:
    Dialect m_dialect = SQLite;
    QString m_connection;
    QString m_dbName;
    QTemporaryDir m_dir;
    bool m_default = false;
    QString m_stationAccount; // the stations' account made for the database, if any
    QString m_stationPassword;
};

namespace TestSupport {
// The connection settings of a named database on the private server of a dialect (MariaDB or
// PostgreSQL; for SQLite the name is the file). False when that server is not configured.
bool serverConnection(TestDb::Dialect dialect, const QString& database, Db::ConnectionSettings* connection);
// Runs one statement on a short-lived administrative connection of the dialect's server
// (CREATE DATABASE, DROP DATABASE ...).
bool serverExec(TestDb::Dialect dialect, const QString& statement, QString* why = nullptr);
}

// Opens a fresh database of the dialect in a test function; skips when its server is missing
// (fails under CI), fails when it could not be made.
#define TESTDB_OPEN(db, dialect)                                                              \
    do {                                                                                      \
        QString why_;                                                                         \
        const TestDb::Result r_ = (db).open((dialect), &why_);                                \
        if (r_ == TestDb::Missing) {                                                          \
            if (TestSupport::inCI())                                                          \
                QFAIL(qPrintable(QStringLiteral("server missing under CI: ") + why_));        \
            QSKIP(qPrintable(QStringLiteral("server missing: ") + why_));                     \
        }                                                                                     \
        if (r_ != TestDb::Ok)                                                                 \
            QFAIL(qPrintable(why_));                                                          \
    } while (0)

// Opens a fresh database of the dialect (as TESTDB_OPEN), gives it the installer's schema and
// makes it the default connection with the settings store (null: the isolated settings).
#define TESTDB_INSTALLED(db, dialect, settings)                                               \
    do {                                                                                      \
        TESTDB_OPEN(db, dialect);                                                             \
        QString installWhy_;                                                                  \
        QVERIFY2((db).applySchema(&installWhy_), qPrintable(installWhy_));                    \
        QVERIFY((db).makeDefault(settings));                                                  \
    } while (0)

// Adds the data column "dialect" with the three dialects as rows (for _data functions).
void addDialectRows();

// main() of an engine-only test program: isolation first, then a QCoreApplication and the
// test object.
#define CLINOVA_ENGINE_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char** argv)                                                           \
    {                                                                                         \
        TestSupport::isolateProcess();                                                        \
        QCoreApplication app(argc, argv);                                                     \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }

#endif
