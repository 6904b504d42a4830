// The install: the command line on SQLite, the wizard driven to its end on SQLite and MariaDB,
// the existing-database question, unavailable drivers, the failure count, the SQL quoting.
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <thread>

#include "accountsummary.h"
#include "backupformat.h"
#include "backupwriter.h"
#include "codehash.h"
#include "committoken.h"
#include "dbinstaller.h"
#include "dbschema.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "guiinstall.h"
#include "installeddb.h"
#include "invariants.h"
#include "ledgersummary.h"
#include "queuekind.h"
#include "queuestore.h"
#include "schematables.h"
#include "settingsfile.h"

namespace {
// Gives the permission bits of a path, or -1 when lstat fails, so a caller can tell a missing file
// from any real mode. lstat looks at the path itself and does not follow a symbolic link, so a
// link in place of a file would show its own bits and not those of its target.
int modeOf(const QString& path)
{
    // The word struct is needed here: the function stat has the same name and would hide the type.
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // st_mode also carries the file type. A regular file with owner-only rights reads 0100600, and
    // the mask leaves 0600, which is what filesOwnerOnly compares with.
    return int(st.st_mode & 07777);
}

// Runs one statement on a connection; false (with a warning) when it fails.
bool run(QSqlDatabase db, const QString& sql)
{
    // The database is passed by value, which copies a handle and not the connection: the statement
    // runs on the caller's own connection and inside its transaction, if one is open.
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// True when the account can log on to the database with the password.
bool canLogOn(const Db::ConnectionSettings& server, const QString& driver, const QString& user, const QString& password,
              const QString& database)
{
    // Starts from the server's settings so that host and port stay those of the scratch server;
    // the driver, the account, the password and the database are the caller's. An empty database
    // name asks for a log-on without any database.
    Db::ConnectionSettings c = server;
    c.driver = driver;
    c.user = user;
    c.password = password;
    c.database = database;
    QString err;
    // The answer is kept in a variable because the probe connection is taken down before the
    // return, whether or not the log-on worked.
    const bool ok = Db::open(c, &err, QStringLiteral("logon_probe"));
    {
        // The false asks for the handle without opening the connection again: after a refused
        // log-on a second attempt would only repeat the refusal. The block ends the handle's life
        // before removeDatabase, which warns when a connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("logon_probe"), false);
        db.close();
    }
    // The name must be free again, since existingAccountRefused and grantNamesOneDatabase probe
    // several times in a row with different passwords and databases.
    QSqlDatabase::removeDatabase(QStringLiteral("logon_probe"));
    return ok;
}
QString dbsetupBinary()
{
    // The build folder comes from the environment of the test run. With the variable unset the
    // path is "/dbsetup/dbsetup", so the tests that start the program fail at their wait or at
    // their exit code.
    return QString::fromLocal8Bit(qgetenv("CLINOVA_TEST_BUILD")) + QStringLiteral("/dbsetup/dbsetup");
}

// Checks the rows that a new database starts with, given the operator's code in plain text. A
// failed QVERIFY returns from this helper only: the test is marked as failed, but its caller goes
// on with its next line.
void checkInitialRows(QSqlDatabase db, const QString& code)
{
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Cash"));
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Patient WHERE PetNumber=1")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Merchandise"));
    QVERIFY(q.exec(QStringLiteral("SELECT id FROM Operators WHERE Operator='admin'")));
    QVERIFY(q.next());
    // Three separate properties are wanted of the stored code: it is not the plain text, it has
    // the form of a hash, and it verifies against the plain code. The first two alone would accept
    // the hash of some other code.
    const QString stored = q.value(0).toString();
    QVERIFY(stored != code);
    QVERIFY(CodeHash::isHash(stored));
    QVERIFY(CodeHash::verify(code, stored));
    // SysInfo is read by its first row; its number must be 1 in a new database.
    QVERIFY(q.exec(QStringLiteral("SELECT keynum FROM SysInfo")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}
// Every row of every table as sorted lines of text, by schema name.
QMap<QString, QStringList> snapshot(QSqlDatabase db)
{
    // The result is made for comparing two states of a database, or a database with its restored
    // copy, so everything that may differ without meaning is removed: the order of columns, the
    // order of rows and the spelling of table names.
    QMap<QString, QStringList> all;
    for (const QString& table : db.tables(QSql::Tables)) {
        const QSqlRecord rec = db.record(table);
        QStringList cols;
        for (int i = 0; i < rec.count(); ++i)
            cols << rec.fieldName(i);
        // The columns are sorted by name and then selected by name, so two tables compare equal
        // when they hold the same values, even if their columns were made in a different order,
        // for instance by a later ALTER TABLE.
        cols.sort(Qt::CaseInsensitive);
        QSqlQuery q(db);
        QStringList rows;
        // A table that cannot be read leaves one line with the error instead of stopping the
        // snapshot. The comparison then shows the reason in its failure text, and the loop below
        // ends at once, since a failed query has no next row.
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), table)))
            rows << QStringLiteral("unreadable: ") + q.lastError().text();
        while (q.next()) {
            QStringList cells;
            // NULL gets its own mark, so a value that turned from NULL into an empty text, or the
            // other way round, counts as a difference.
            for (int i = 0; i < cols.size(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<NULL>") : BackupFormat::valueText(q.value(i)));
            rows << cells.join(QStringLiteral(" | "));
        }
        // A SELECT without ORDER BY promises no order. Duplicate rows stay in the list, so a row
        // that was lost or doubled still shows.
        rows.sort();
        // The key is the schema's spelling and not the server's. PostgreSQL folds unquoted names
        // to lower case, and the tests still look up "Owner" there.
        all[DbSchema::schemaName(table)] = rows;
    }
    return all;
}

// Prepares and runs one statement with its values bound by position, and reports a failure as a
// warning with the statement. Nothing ties it to INSERT: upgradeAfterAStoppedRun uses it, without
// values, to drop an index.
bool insert(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    // The ok in the condition skips the binding after a failed prepare, and the next line then
    // skips exec, so the warning shows the error of the prepare and not one that follows from it.
    for (int i = 0; ok && i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    ok = ok && q.exec();
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

// One run of the dbsetup program: its exit code and what it wrote.
struct Run {
    // Stays -1 when the program did not end by itself: a timeout, a failed start or a crash. The
    // tests expect 0, 1, 2 or 3, so -1 matches none of them.
    int code = -1;
    QString out;
    QString err;
};

// Runs dbsetup with the verb ("--install" or "--upgrade") and the connection options of o
// (passwords and the operator's code through the environment), then the extra arguments.
Run dbsetup(const QString& verb, const DbInstaller::Options& o, const QStringList& extra = {})
{
    // Blocks until the program has ended, so it does not suit a test that must act while dbsetup
    // runs: upgradeAfterAStoppedRun starts its own QProcess for that reason.
    QProcess p;
    // The child gets the whole environment of the test and the three secrets on top. A fresh,
    // empty environment would take away what the test run has set up for it, such as its paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DB_PW"), o.password);
    env.insert(QStringLiteral("DB_ADMIN_PW"), o.adminPassword);
    env.insert(QStringLiteral("DB_CODE"), QStringLiteral("1234"));
    p.setProcessEnvironment(env);
    QStringList args{verb, QStringLiteral("--driver"), o.driver};
    // SQLite is addressed by its file alone; o.server, o.user and the administrator's fields are
    // not passed on. For a server the same options go to --upgrade as to --install, also when a
    // test has left o.user empty.
    if (Db::isSqlite(o.driver)) {
        args << QStringLiteral("--file") << o.database;
    } else {
        // The passwords are given by the name of a variable, because the arguments of a process
        // can be read by other users of the machine in the process list.
        args << QStringLiteral("--server") << o.server << QStringLiteral("--port") << QString::number(o.port)
             << QStringLiteral("--database") << o.database << QStringLiteral("--user") << o.user
             << QStringLiteral("--password-env") << QStringLiteral("DB_PW") << QStringLiteral("--admin-user") << o.adminName
             << QStringLiteral("--admin-password-env") << QStringLiteral("DB_ADMIN_PW");
    }
    // Keeps the install away from the settings file and gives it the first operator's code, "1234"
    // from DB_CODE. These options belong to the install, so an upgrade is started without them.
    if (verb == QLatin1String("--install"))
        args << QStringLiteral("--no-settings") << QStringLiteral("--operator-code-env") << QStringLiteral("DB_CODE");
    // The extra arguments come last, after a complete command line. This also lets a test add a
    // second verb, as upgradeRefusesWhatIsNoDatabase does with --install.
    args << extra;
    p.start(dbsetupBinary(), args);
    Run r;
    // False after two minutes, but also when the program could not be started at all. The second
    // wait lets the killed process be collected before the QProcess is destroyed. What it had
    // written by then is not read; the fixed text in err takes its place.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("dbsetup did not end");
        return r;
    }
    // The exit code means something only after a normal end, so a crash is turned into -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// One number a statement gives on a short-lived administrator's connection of the dialect's
// server (on its own database: "mysql", "template1"); -1 when it failed.
qlonglong serverNumber(TestDb::Dialect dialect, const QString& sql, const QVariantList& values = {})
{
    // Opens a connection of its own for the one question, apart from the connections of the test,
    // and closes it again. Its database is one that every server has, so the question can be asked
    // whether or not the install's database exists.
    Db::ConnectionSettings c;
    if (!TestSupport::serverConnection(dialect, dialect == TestDb::MySQL ? QStringLiteral("mysql") : QStringLiteral("template1"), &c))
        return -1;
    const QString name = QStringLiteral("server_probe");
    // Stays -1 through every way of failing: no connection, a statement that cannot be prepared or
    // run, or no row. A count is 0 or more, so the two cannot be mixed up.
    qlonglong n = -1;
    QString err;
    if (Db::open(c, &err, name)) {
        QSqlQuery q(QSqlDatabase::database(name));
        bool ok = q.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (ok && q.exec() && q.next())
            n = q.value(0).toLongLong();
    }
    {
        // Runs also after a failed open, since Db::open is given the name in either case and the
        // name must be free for the next call. The query above has already ended with its own
        // block.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// True when the install's database (SQLite: the file or a journal of it) is there.
bool databaseThere(TestDb::Dialect dialect, const DbInstaller::Options& o)
{
    if (dialect == TestDb::SQLite) {
        // The empty suffix is the file itself. The others are the names SQLite gives its
        // write-ahead log, its shared memory file and its rollback journal; one of these left
        // alone counts as a leftover of the install too.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (QFileInfo::exists(o.database + QLatin1String(suffix)))
                return true;
        return false;
    }
    // The name is bound as a value and compared with "=", so an underscore in it is no wildcard. A
    // question that failed gives -1, which is not above 0, and so reads as "not there".
    return serverNumber(dialect, dialect == TestDb::MySQL
                                     ? QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ?")
                                     : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"),
                        {o.database})
        > 0;
}

// True when the install's application account is there on the server.
bool accountThere(TestDb::Dialect dialect, const DbInstaller::Options& o)
{
    // SQLite has no accounts. With a plain false the tests can ask for "no account left" in the
    // same line for all three dialects.
    if (dialect == TestDb::SQLite)
        return false;
    // Asks for more than none and not for exactly one: mysql.user has a row for each pair of user
    // and host, and dropInstall below expects the account under both '%' and 'localhost'.
    return serverNumber(dialect, dialect == TestDb::MySQL ? QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ?")
                                                          : QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"),
                        {o.user})
        > 0;
}

// Drops the database and account of a server install (a test's leftovers).
void dropInstall(TestDb::Dialect dialect, const DbInstaller::Options& o)
{
    // The database goes before the account. PostgreSQL refuses to drop a role while rights in a
    // database still name it, and dropping the database removes those rights. For SQLite nothing
    // is done here: its file lies in the test's temporary folder, which goes with the test.
    if (dialect == TestDb::MySQL) {
        TestSupport::serverExec(dialect, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(o.database));
        // arg replaces both places of %1 with the same name; the '%' that stands for the host is
        // followed by a quote and so is no place marker. IF EXISTS lets this run after an install
        // that failed half way or removed its own account.
        TestSupport::serverExec(dialect, QStringLiteral("DROP USER IF EXISTS '%1'@'%', '%1'@'localhost'").arg(o.user));
    } else if (dialect == TestDb::PostgreSQL) {
        TestSupport::serverExec(dialect, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(o.database));
        TestSupport::serverExec(dialect, QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(o.user));
    }
}

// Drops a server install's database and account when the test ends, whatever its outcome.
struct DropAtEnd {
    // Holds a copy of the options from the moment it is made. failedRestoreKeepsExistingDatabase
    // relies on this: it points o.database at an existing database afterwards, and that one must
    // not be dropped by this name.
    TestDb::Dialect dialect;
    DbInstaller::Options options;
    // QVERIFY and QCOMPARE leave a test by a plain return, so a destructor is the place that is
    // reached after a failed check as well.
    ~DropAtEnd() { dropInstall(dialect, options); }
};

// A small practice's backup file (an administrator with the code 1357, a client, a patient).
bool writeBackup(const QString& file, QString* why)
{
    // The source lives in a scratch SQLite database that ends with this function; only the file
    // remains. Because the backup is written from SQLite whatever the target is, the restores on
    // MariaDB and PostgreSQL also cross from one dialect to another.
    TestDb source;
    if (source.open(TestDb::SQLite, why) != TestDb::Ok)
        return false;
    QSqlDatabase sdb = source.database();
    if (!DbSchema::create(sdb, source.driver(), why, CodeHash::hash(QStringLiteral("1357"))))
        return false;
    // The client gets its number from the database. Account 1 is the "Cash" row of the initial
    // rows, so Botha becomes 2, and the patient is put under 2 by that reckoning.
    // failedRestoreRemovesWhatItMade later looks for Rex under account 2.
    if (!insert(sdb, QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,Notes) VALUES ('Botha','J','Mr','')"))
        || !insert(sdb, QStringLiteral("INSERT INTO Patient (AccountNumber,Name,Species) VALUES (2,'Rex','Canine')"))) {
        *why = QStringLiteral("rows of the source not written");
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        *why = f.errorString();
        return false;
    }
    BackupWriter writer(sdb);
    // The writer takes an open device and does not open the file itself. The file is closed, and
    // so completely written, when f goes out of scope at the return, before a caller hands the
    // path to dbsetup.
    if (writer.write(&f) != BackupWriter::Ok) {
        *why = QStringLiteral("backup not written");
        return false;
    }
    return true;
}

// The secondary indexes of the schema that a database has, by name.
int schemaIndexCount(QSqlDatabase db, const QString& driver)
{
    // Counts by subtraction: with 34 indexes in the schema and two of them missing the result is
    // 32. An index that the schema does not know is not counted. An error while looking gives -1,
    // so it cannot pass for a database that has them all.
    QString err;
    const int missing = int(DbSchema::missingIndexes(db, driver, &err).size());
    return err.isEmpty() ? int(DbSchema::indexes(DbSchema::dialectOf(driver)).size()) - missing : -1;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data first
// fills the table of rows for its test. The tests share the settings file, the queue and history
// of the DialogSeam and Qt's default connection, which the installer leaves open; a test that used
// the default connection closes it before it ends.
class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and before each row of a test with data, so answers
    // queued or boxes recorded by the one before cannot leak into the next.
    void init()
    {
        DialogSeam::reset();
        std::unique_ptr<QSettings> s(TestSupport::freshSettings());
    }
    void quoting();
    void commandLine();
    void helpWithoutDisplay_data();
    void helpWithoutDisplay();
    void wizardSqlite();
    void wizardMariaDb();
    void existingDatabase();
    void drivers();
    void failuresCounted();
    void sqliteProposal();
    void wizardRestore();
    void existingAccountRefused_data();
    void existingAccountRefused();
    void refusedConnectionSaysWhy_data();
    void refusedConnectionSaysWhy();
    void grantNamesOneDatabase();
    void postgresPasswordNeverShown();
    void emptyUserRefusedBeforeConnecting();
    void filesOwnerOnly();
    void settingsNotWritten();
    void wizardRestoreOfNothing();
    void commandLineRestore_data();
    void commandLineRestore();
    // The row table has the column "dialect", which the test fetches as an int and turns back into
    // a TestDb::Dialect.
    void failedRestoreRemovesWhatItMade_data() { addDialectRows(); }
    void failedRestoreRemovesWhatItMade();
    void failedRestoreKeepsExistingDatabase_data() { addDialectRows(); }
    void failedRestoreKeepsExistingDatabase();
    void upgradeAddsWhatIsMissing_data();
    void upgradeAddsWhatIsMissing();
    void upgradeFromTheWizard();
    void upgradeRefusesWhatIsNoDatabase();
    void upgradeAddsTheOperatorTags_data();
    void upgradeAddsTheOperatorTags();
    void upgradeAddsTheCommitTokens_data() { addDialectRows(); }
    void upgradeAddsTheCommitTokens();
    void restoreSumsTheLedgerOnce_data() { addDialectRows(); }
    void restoreSumsTheLedgerOnce();
    void upgradeWithoutTheTriggerRight();
    void upgradeAfterAStoppedRun();
    // Takes the row table of the operator tags' test: one row for each of the three dialects.
    void upgradeAddsTheQueueHolders_data() { upgradeAddsTheOperatorTags_data(); }
    void upgradeAddsTheQueueHolders();
};

namespace {
// A backup of a practice with a ledger: `accounts` clients, each with invoices, receipts, a
// quote and a voided row.
bool writeLedgerBackup(const QString& file, int accounts, int* ledgerRows, QString* why)
{
    // Like writeBackup, but with a ledger large enough to count, and with the number of its rows
    // handed back, so that the test does not have to know how many rows a client gets.
    TestDb source;
    if (source.open(TestDb::SQLite, why) != TestDb::Ok)
        return false;
    QSqlDatabase sdb = source.database();
    if (!DbSchema::create(sdb, source.driver(), why, CodeHash::hash(QStringLiteral("1357"))))
        return false;
    // Eight codes and eight amounts, one ledger row each per client. The amounts are shifted by
    // the client's number below, so the codes meet different amounts: client 2 begins with "I" and
    // -80.00, client 8 with "I" and 120.00. A summary that mixed up clients or codes would hardly
    // come out right by chance.
    const char* const codes[] = {"I", "I", "R", "Q", "VI", "RF", "I", "VR"};
    const char* const amounts[] = {"120.00", "35.50", "-80.00", "300.00", "12.00", "-5.25", "9.99", "-1.00"};
    // Raised before each use, so every ledger row has a number of its own: 1001 is the first, and
    // with 60 clients 1480 is the last.
    int number = 1000;
    *ledgerRows = 0;
    // Account 1 is taken by "Cash", so 60 clients get the numbers 2 to 61. The numbers are written
    // out here because the ledger rows below refer to them.
    for (int a = 2; a < 2 + accounts; ++a) {
        if (!insert(sdb,
                    QStringLiteral(
                        "INSERT INTO Owner (AccountNumber,Surname,Initials,Title,Notes) VALUES (?,?,'J','Mr','')"),
                    {a, QStringLiteral("Client%1").arg(a)}))
            return false;
        // The row counter moves together with i, so after 60 clients it stands at 480. The dates
        // spread over the months: client 2 starts 14 days after 1 January 2023, on the 15th, and
        // its eighth row is 231 days after it, on 20 August.
        for (int i = 0; i < 8; ++i, ++*ledgerRows)
            if (!insert(sdb,
                        QStringLiteral(
                            "INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                            "VALUES (?,?,?,?,0,?)"),
                        {a, QLatin1String(codes[i]), QDate(2023, 1, 1).addDays(a * 7 + i * 31).toString(Qt::ISODate),
                         QLatin1String(amounts[(i + a) % 8]), ++number}))
                return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        *why = f.errorString();
        return false;
    }
    BackupWriter writer(sdb);
    if (writer.write(&f) != BackupWriter::Ok) {
        *why = QStringLiteral("backup not written");
        return false;
    }
    return true;
}

// The invariant checker's lines about the ledger summary.
QStringList summaryViolations(QSqlDatabase db)
{
    // Keeps the lines that begin with "account summary" and drops the checker's other findings, so
    // these tests fail for the summary and for nothing else. An empty list means that the checker
    // found no difference between summary and ledger.
    QStringList lines;
    for (const QString& line : Invariants::check(db, 10))
        if (line.startsWith(QLatin1String("account summary")))
            lines << line;
    return lines;
}

// One number on an open connection; -1 when the statement failed.
qlonglong number(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    // The counterpart of serverNumber for a connection the test already has: it runs as that
    // connection's account and sees that connection's database and transaction.
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!ok || !q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}
} // namespace

// The installer's own restore (`dbsetup --install ... --restore`) runs as the new application
// account, which on PostgreSQL owns none of the tables the administrator made: it loads the
// rows with the summary's triggers off (no summary row is written while they load) and sums the
// ledger once before its commit, so the restored summary is whole and the ledger's.
void TestInstall::restoreSumsTheLedgerOnce()
{
    QFETCH(int, dialect);
    const TestDb::Dialect d = TestDb::Dialect(dialect);
    QTemporaryDir dir;
    DbInstaller::Options o;
    // For a server dialect this fails when no server can be used. On a developer's machine that
    // skips the row; under CI it is a failure, because a skipped row there would look like a
    // passed test.
    if (!InstalledDb::newOptions(d, dir.path(), &o)) {
        if (TestSupport::inCI())
            QFAIL("server missing under CI");
        QSKIP("server missing");
    }
    // Declared after the temporary folder, so it is destroyed first: database and account go while
    // the rest of the test's surroundings still stand.
    const DropAtEnd dropAtEnd{d, o};
    const QString backup = dir.filePath(QStringLiteral("ledger.cbk"));
    QString why;
    int ledgerRows = 0;
    // 60 clients with eight rows each give a ledger of 480 rows.
    QVERIFY2(writeLedgerBackup(backup, 60, &ledgerRows, &why), qPrintable(why));
    const Run r = dbsetup(QStringLiteral("--install"), o, {QStringLiteral("--restore"), backup});
    QVERIFY2(r.code == 0, qPrintable(r.err.right(800)));

    // Logs on as the application's account and not as the administrator. This shows that the
    // account can use what was restored, and the ownership question below is asked with
    // current_user.
    Db::ConnectionSettings c;
    c.driver = o.driver;
    c.database = o.database;
    c.host = o.server;
    c.port = o.port;
    c.user = o.user;
    c.password = o.password;
    QVERIFY2(Db::open(c, &why, QStringLiteral("restored")), qPrintable(why));
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("restored"));
        QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) FROM Journal")), qlonglong(ledgerRows));
        QVERIFY(AccountSummary::kept(db));
        QVERIFY2(summaryViolations(db).isEmpty(), qPrintable(summaryViolations(db).join(QLatin1Char('\n'))));
        // Exactly the 60 clients of the backup have entries. "Cash" has no ledger rows in the
        // source, so it must not be among them.
        QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) FROM AccountSummary WHERE Entries>0")), 60);
        // PostgreSQL only: the next checks read its table ownership and its own statistics of
        // inserted and updated rows.
        if (d == TestDb::PostgreSQL) {
            QVERIFY(number(db,
                           QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tablename='journal' "
                                          "AND tableowner=current_user"))
                    == 0); // the administrator's table
            // The restore's counts of row writes reach the statistics once its session has
            // ended: read after the ledger's inserts are all counted.
            qlonglong journalInserts = -1;
            // Waits up to 600 times 50 ms, half a minute, since the statistics arrive some time
            // after the session that caused them. A failed question gives -1 and is simply tried
            // again.
            for (int tries = 0; tries < 600 && journalInserts < ledgerRows; ++tries) {
                journalInserts =
                    number(db, QStringLiteral("SELECT n_tup_ins FROM pg_stat_user_tables WHERE relname='journal'"));
                // Without this check the loop would pause once more after the count had already
                // arrived.
                if (journalInserts < ledgerRows)
                    QTest::qWait(50);
            }
            // Equal and not just reached: more than 480 inserts would mean that rows of the ledger
            // were written more than once.
            QCOMPARE(journalInserts, qlonglong(ledgerRows));
            // The number of summary rows is read and not taken as 60, because accounts without
            // entries may have a row too. The inserts counted for the table must be this same
            // number.
            const qlonglong rows = number(db, QStringLiteral("SELECT COUNT(*) FROM AccountSummary"));
            // Each summary row written once, by the sum at the end: none by a trigger.
            QCOMPARE(number(db,
                            QStringLiteral("SELECT n_tup_upd FROM pg_stat_user_tables WHERE relname='accountsummary'")),
                     0);
            QCOMPARE(number(db,
                            QStringLiteral("SELECT n_tup_ins FROM pg_stat_user_tables WHERE relname='accountsummary'")),
                     rows);
        }
        // The triggers keep it from here on.
        QVERIFY(insert(db,
                       QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                      "VALUES (2,'I','2024-05-01',10.00,0,99999)")));
        // The new row belongs to client 2, who already has a summary. The checker compares again,
        // so a summary that was right after the restore but no longer followed the ledger would
        // show here.
        QVERIFY2(summaryViolations(db).isEmpty(), qPrintable(summaryViolations(db).join(QLatin1Char('\n'))));
        // Closed while the handle is still alive; the end of the block then releases it, and the
        // name can be removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restored"));
}

// MariaDB: an account without the TRIGGER right cannot make the summary's triggers. The
// upgrade fails at its "ledger summary" step and leaves nothing of the summary (no table the
// debt reports would take for a summary saying nobody owes); the administrator's upgrade then
// makes it.
void TestInstall::upgradeWithoutTheTriggerRight()
{
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::MySQL);
    QSqlDatabase db = tdb.database();
    // The indexes are built in, so the upgrade below has nothing to add before the summary that
    // would blur the result.
    DbSchema::Build build;
    build.parts = DbSchema::Tables | DbSchema::Indexes | DbSchema::InitialRows;
    QString err;
    QVERIFY2(DbSchema::build(db, tdb.driver(), build, &err), qPrintable(err));
    // Takes the summary away before the ledger row is written. The row therefore goes in unsummed,
    // and the later upgrade has to find it by reading the ledger.
    QVERIFY2(LedgerSummary::remove(db, DbSchema::MySql, &err), qPrintable(err)); // an earlier version's database
    QVERIFY(insert(db,
                   QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) "
                                  "VALUES (1,'I','2024-05-01',48.10,0,7)")));
    const Db::ConnectionSettings c = tdb.connectionSettings();
    // The process number keeps two test runs on one server from using the same account. A leftover
    // with this name from an earlier process is dropped first.
    const QString account = QStringLiteral("clinova_nt%1").arg(QCoreApplication::applicationPid());
    QVERIFY(TestSupport::serverExec(TestDb::MySQL, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(account)));
    QVERIFY(TestSupport::serverExec(TestDb::MySQL,
                                    QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'nt-pw'").arg(account)));
    // Drops the restricted account however the test ends. It is made right after the account, so
    // each check from here on may leave the test.
    struct DropUser {
        QString account;
        ~DropUser()
        {
            TestSupport::serverExec(TestDb::MySQL, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(account));
        }
    } dropUser{account};
    // Every right on the database but TRIGGER.
    QVERIFY2(TestSupport::serverExec(TestDb::MySQL,
                                     QStringLiteral(
                                         "GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, CREATE "
                                         "TEMPORARY TABLES, LOCK TABLES, EXECUTE, CREATE VIEW, SHOW VIEW, CREATE "
                                         "ROUTINE, ALTER ROUTINE, REFERENCES ON `%1`.* TO '%2'@'%'")
                                         .arg(c.database, account),
                                     &err),
             qPrintable(err));
    // Starts from the restricted account in the place of the administrator. The database and the
    // server stay the same for both runs; only name and password are exchanged for the second one.
    DbInstaller::Options o;
    o.driver = tdb.driver();
    o.database = c.database;
    o.server = c.host;
    o.port = c.port;
    o.adminName = account;
    o.adminPassword = QStringLiteral("nt-pw");
    Run r = dbsetup(QStringLiteral("--upgrade"), o);
    QCOMPARE(r.code, 1);
    // Two things are asked of the message: it names the step that failed, and it does not also say
    // that the database is upgraded.
    QVERIFY2(r.err.contains(QStringLiteral("\"ledger summary\" failed")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("is upgraded")), qPrintable(r.err));
    QCOMPARE(AccountSummary::state(db), AccountSummary::Absent);
    // Tells an empty list of triggers from a list that could not be read; without it a failed
    // lookup would look like "none present".
    bool ok = false;
    QCOMPARE(AccountSummary::presentTriggers(db, &ok), QStringList());
    QVERIFY(ok);
    // The pattern also catches a table whose name merely begins like the summary's. LOWER is
    // needed because the server's settings decide how table names are spelled.
    QCOMPARE(number(db,
                    QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                                   "AND LOWER(TABLE_NAME) LIKE 'accountsummary%'")),
             0);

    o.adminName = c.user;
    o.adminPassword = c.password;
    r = dbsetup(QStringLiteral("--upgrade"), o);
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    QVERIFY2(r.out.contains(QStringLiteral("Added the table AccountSummary")), qPrintable(r.out));
    QVERIFY(AccountSummary::kept(db));
    QVERIFY2(summaryViolations(db).isEmpty(), qPrintable(summaryViolations(db).join(QLatin1Char('\n'))));
    // The balance is multiplied in the statement so that it can be compared as a whole number:
    // 48.10 becomes 4810. It can only come from the row written while there was no summary.
    QCOMPARE(number(db, QStringLiteral("SELECT Balance*100 FROM AccountSummary WHERE AccountNumber=1")), 4810);
}

// MariaDB: an upgrade stopped during its CREATE INDEX leaves the statement running on the
// server. The upgrade run again meanwhile finds the index missing, waits for the table behind
// that statement and then finds the name taken: it takes the index as there and goes on. The
// server session that still runs the statement is a connection of the test here, held behind
// a transaction that reads the table, so both statements are seen waiting before it ends.
void TestInstall::upgradeAfterAStoppedRun()
{
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::MySQL);
    QSqlDatabase db = tdb.database();
    DbSchema::Build build;
    build.parts = DbSchema::Tables | DbSchema::Indexes | DbSchema::InitialRows;
    QString err;
    QVERIFY2(DbSchema::build(db, tdb.driver(), build, &err), qPrintable(err));
    QVERIFY(insert(db, QStringLiteral("DROP INDEX ix_journal_date ON Journal")));
    const Db::ConnectionSettings c = tdb.connectionSettings();
    // Counts the sessions of this database that wait with the CREATE INDEX for the table. The
    // question does not count itself, since its own text begins with SELECT. The database name
    // keeps out other tests on the same server.
    const auto waiting = [&db, &c]() {
        return number(db,
                      QStringLiteral(
                          "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB=? AND INFO LIKE "
                          "'CREATE INDEX ix_journal_date%' AND STATE LIKE 'Waiting for table metadata lock%'"),
                      {c.database});
    };
    const auto open = [&c](const QString& name) {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        h.setHostName(c.host);
        h.setPort(c.port);
        h.setUserName(c.user);
        h.setPassword(c.password);
        h.setDatabaseName(c.database);
        return h.open();
    };
    QVERIFY(open(QStringLiteral("holder")));
    // Plain variables written by the thread. They are read after the join at the end, which is
    // what makes reading them without a lock correct.
    bool standInDone = false, standInOk = false;
    {
        QSqlDatabase holder = QSqlDatabase::database(QStringLiteral("holder"));
        // On MariaDB a transaction that has read a table keeps a lock on the table's definition
        // until it ends. CREATE INDEX needs that lock for itself, so it stays waiting for as long
        // as this transaction is open.
        QVERIFY(holder.transaction());
        QVERIFY(number(holder, QStringLiteral("SELECT COUNT(*) FROM Journal")) >= 0);
        // The stopped run's statement, still running on the server.
        std::thread standIn([&]() {
            if (open(QStringLiteral("stand_in"))) {
                QSqlQuery q(QSqlDatabase::database(QStringLiteral("stand_in")));
                standInOk = q.exec(QStringLiteral("CREATE INDEX ix_journal_date ON Journal (MyDate)"));
            }
            // Closes the connection in its own thread, also when it could not be opened, so that
            // the main thread only has to remove the name.
            QSqlDatabase::database(QStringLiteral("stand_in"), false).close();
            standInDone = true;
        });
        // Covers the checks that leave the test early. The transaction must end first, because the
        // thread waits for the lock it holds, and a join before that would block. A std::thread
        // destroyed without a join would end the whole program. After a normal run the thread is
        // already joined and this does no more than a rollback with nothing to undo.
        struct Join {
            std::thread& t;
            QSqlDatabase& holder;
            ~Join()
            {
                if (holder.isOpen())
                    holder.rollback();
                if (t.joinable())
                    t.join();
            }
        } join{standIn, holder};
        for (int tries = 0; tries < 1200 && waiting() < 1; ++tries)
            QTest::qWait(25);
        QCOMPARE(waiting(), 1);

        // Started directly and not through the dbsetup helper, which would wait for an end that
        // cannot come while the holder's transaction is open.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DB_ADMIN_PW"), c.password);
        p.setProcessEnvironment(env);
        p.start(dbsetupBinary(),
                {QStringLiteral("--upgrade"), QStringLiteral("--driver"), tdb.driver(), QStringLiteral("--server"),
                 c.host, QStringLiteral("--port"), QString::number(c.port), QStringLiteral("--database"), c.database,
                 QStringLiteral("--admin-user"), c.user, QStringLiteral("--admin-password-env"),
                 QStringLiteral("DB_ADMIN_PW")});
        QVERIFY(p.waitForStarted());
        // Gives up early when the program has already ended: it then never reached the index, and
        // its error output is shown by the check below.
        for (int tries = 0; tries < 1200 && waiting() < 2 && p.state() != QProcess::NotRunning; ++tries)
            QTest::qWait(25);
        QVERIFY2(waiting() == 2, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        // Lets go of the table. The two waiting statements can now run, and one of them finds the
        // index already made by the other.
        QVERIFY(holder.commit());
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()),
                      errors = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(errors + out));
        // The server's refusal of the second index is expected and handled by the program, so it
        // must not reach the user as an error.
        QVERIFY2(!errors.contains(QStringLiteral("Duplicate key name")), qPrintable(errors));
        // Joined by hand before the flags are read and before the connection names are removed;
        // the Join object then finds nothing left to join.
        standIn.join();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stand_in"));
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QVERIFY(standInDone && standInOk);
    QCOMPARE(DbSchema::missingIndexes(db, tdb.driver(), &err), QStringList());
    QVERIFY(AccountSummary::kept(db));
}

void TestInstall::quoting()
{
    // For MariaDB both the quote and the backslash are doubled, since both are special inside its
    // texts: a'b\c becomes 'a''b\\c'.
    QCOMPARE(DbInstaller::quoteLiteral(QStringLiteral("QMYSQL3"), QStringLiteral("a'b\\c")), QStringLiteral("'a''b\\\\c'"));
    // For PostgreSQL only the quote is doubled. A backslash is an ordinary character in its
    // standard texts, and doubling it would change the password that is stored.
    QCOMPARE(DbInstaller::quoteLiteral(QStringLiteral("QPSQL7"), QStringLiteral("a'b\\c")), QStringLiteral("'a''b\\c'"));
    // In a name it is the enclosing character that has to be doubled: the backtick for MariaDB,
    // the double quote for PostgreSQL.
    QCOMPARE(DbInstaller::quoteIdentifier(QStringLiteral("QMYSQL3"), QStringLiteral("x`y")), QStringLiteral("`x``y`"));
    QCOMPARE(DbInstaller::quoteIdentifier(QStringLiteral("QPSQL7"), QStringLiteral("x\"y")), QStringLiteral("\"x\"\"y\""));
}

void TestInstall::commandLine()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cli.sqlite"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The blanks around the code are deliberate: the operator must be able to log on with "4321",
    // which checkInitialRows verifies below.
    env.insert(QStringLiteral("CODE"), QStringLiteral("  4321 "));
    p.setProcessEnvironment(env);
    const QStringList args{"--install", "--driver", "QSQLITE", "--file", file, "--operator-code-env", "CODE", "--demo"};
    p.start(dbsetupBinary(), args);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    {
        // The settings are opened only after the program has ended, so they show what it wrote.
        // This install runs without --no-settings and therefore leaves its connection here.
        std::unique_ptr<QSettings> s(SettingsFile::open());
        QCOMPARE(s->value(QStringLiteral("/Global/DBDriver")).toString(), QStringLiteral("QSQLITE"));
        QCOMPARE(s->value(QStringLiteral("/Global/DBName")).toString(), file);
        // Cuts out the rights of group and others; none may remain, since the same file holds the
        // database password for a server install.
        QCOMPARE(QFileInfo(s->fileName()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                            | QFile::WriteOther),
                 QFile::Permissions());
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cli"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        checkInitialRows(db, QStringLiteral("4321"));
        QSqlQuery q(db);
        // Every index of the schema: the install makes them, not only the tests.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'ix_%'")));
        QVERIFY(q.next());
        // The two counts see different things. This one counts what is really in the file by name,
        // so an index too many would show; the next one asks whether each index of the schema is
        // there.
        QCOMPARE(q.value(0).toInt(), 34);
        QCOMPARE(schemaIndexCount(db, QStringLiteral("QSQLITE")), 34);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Owner")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 4); // Cash and three demonstration clients
        // Each client has its opening row, so "Ignore Aged" finds them.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(DISTINCT AccountNumber) FROM Journal WHERE Description='CR' AND "
                                      "AccountNumber>1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        // The administrator may dispense from every category at the demonstration's stations
        // (and holds every other right too: tst_demo).
        QVERIFY(q.exec(QStringLiteral("SELECT Description FROM Permissions WHERE Operator='admin' AND Class='Dispense' "
                                      "ORDER BY keynum")));
        QStringList rights;
        while (q.next())
            rights << q.value(0).toString();
        // The whole list in the order of its keys, so a right that is missing, doubled or out of
        // place fails the test.
        QCOMPARE(rights, (QStringList{"Tax Controls", "Price Overide", "Discount Overide", "Goods", "Hospital", "Consult",
                                      "Diagnosis", "Injection", "Lab", "Medication", "Proc", "AutoProc", "Vaccination",
                                      "Remarks", "Notes"}));
        // The demonstration previews its documents on pages.
        std::unique_ptr<QSettings> s(SettingsFile::open());
        QCOMPARE(s->value(QStringLiteral("/InvoicePrinter/Preview")).toString(), QStringLiteral("ON"));
        QCOMPARE(s->value(QStringLiteral("/ReceiptPrinter/Mode")).toString(), QStringLiteral("page"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cli"));
    // The bytes of the database after the first run, read once its connection is closed. The
    // second run is the same command again and must leave them unchanged.
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Never over an existing database.
    p.start(dbsetupBinary(), args);
    QVERIFY(p.waitForFinished(20000));
    // 3 is the exit code for a database that is already there, apart from 2 for a command line
    // that cannot be used and 1 for an install that failed.
    QCOMPARE(p.exitCode(), 3);
    QVERIFY(p.readAllStandardError().contains("already exists"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // No code, no install.
    env.insert(QStringLiteral("CODE"), QStringLiteral("   "));
    p.setProcessEnvironment(env);
    p.start(dbsetupBinary(), {"--install", "--driver", "QSQLITE", "--file", dir.filePath(QStringLiteral("n.sqlite")),
                              "--operator-code-env", "CODE"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 2);
    // The refusal comes before anything is made, so not even an empty file may be left.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("n.sqlite"))));
}

void TestInstall::helpWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    // Each row varies two things: the spelling of the option, and whether a platform that needs a
    // display is asked for by name.
    QTest::addColumn<QString>("platform"); // empty: QT_QPA_PLATFORM unset
    QTest::newRow("--help, platform unset") << QStringList{"--help"} << QString();
    QTest::newRow("-h, platform unset") << QStringList{"-h"} << QString();
    QTest::newRow("--help, xcb") << QStringList{"--help"} << "xcb";
    QTest::newRow("-h, xcb") << QStringList{"-h"} << "xcb";
    // --install alone would lack its driver and its file. Help must win over that and still end
    // with 0.
    QTest::newRow("--install --help, xcb") << QStringList{"--install", "--help"} << "xcb";
}

// The usage is printed without a display and without opening the wizard.
void TestInstall::helpWithoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, platform);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display to be found, creating the graphical application on xcb would abort the
    // program. The checks below can pass only if the usage is printed before that.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    p.setProcessEnvironment(env);
    p.start(dbsetupBinary(), args);
    QVERIFY(p.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Comes before the exit code, which has no meaning after an abort, and shows the platform
    // plugin's own message in that case.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(out.startsWith(QStringLiteral("Usage: ")), qPrintable(out));
    // Looks for a sample of the options. The option itself is the failure message, so the one that
    // is missing is named.
    for (const char* option : {"--install", "--driver <name>", "--file <path>", "--operator-code-env <var>", "--restore <file>",
                               "-h, --help", "installer wizard"})
        QVERIFY2(out.contains(QLatin1String(option)), option);
}

void TestInstall::wizardSqlite()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wizard.sqlite"));
    {
        // Written before the wizard is made, and in a block of its own so that the values are
        // saved when the object goes; the wizard is then expected to show them.
        std::unique_ptr<QSettings> s(SettingsFile::open());
        s->setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE"));
        s->setValue(QStringLiteral("/Global/DBName"), dir.filePath(QStringLiteral("saved.sqlite")));
    }
    GUIInstall w;
    QVERIFY(w.ui.RadioButton6->isChecked());
    QVERIFY(w.ui.toolButton1->isEnabled());
    QVERIFY(w.ui.DBNameEdit->isReadOnly());
    // The saved database file is offered again, not the proposed one.
    QCOMPARE(w.ui.DBNameEdit->text(), dir.filePath(QStringLiteral("saved.sqlite")));
    // Browsing gives the file name.
    DialogSeam::queue(file);
    w.sqliteBrowse();
    QCOMPARE(w.ui.DBNameEdit->text(), file);
    w.show();
    w.next(); // Server Selection
    w.next(); // Administrator Details
    QCOMPARE(w.currentPage(), w.ui.AdminPage);
    // A SQLite file has no administrator account, so the page is shown but its user name cannot be
    // edited.
    QVERIFY(!w.ui.LineEdit2->isEnabled());
    w.next(); // Finish: a new database checks all three tasks
    QCOMPARE(w.currentPage(), w.ui.FinishPage);
    QVERIFY(w.ui.CheckBox1->isChecked() && w.ui.CheckBox2->isChecked() && w.ui.CheckBox3->isChecked());
    // The third task is the restore. Without it the first operator does not come from a backup,
    // and the wizard has to ask for a code.
    w.ui.CheckBox3->setChecked(false);
    // The first operator's code is asked for, masked and twice.
    DialogSeam::queue(QVariantList{QStringLiteral("9876"), QStringLiteral("9876")});
    w.next(); // Progress
    // Waits with the event loop running, because the page changes only when the wizard has done
    // its work.
    QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), w.ui.CongratulationsPage, 10000);
    QCOMPARE(w.failures(), 0);
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    // Three dialogs in all: the file dialog of the browse button and then the code, asked for
    // twice. Any error box would make it more.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(1).kind, QStringLiteral("getText"));
    QCOMPARE(w.ui.ProgressBar1->value(), w.ui.ProgressBar1->maximum());
    QVERIFY(w.ui.TextLabel1_3->text().contains(QStringLiteral("succesfully")));

    std::unique_ptr<QSettings> s(SettingsFile::open());
    QCOMPARE(DbInstaller::settingsKeys(),
             (QStringList{"/Global/DBServer", "/Global/DBDriver", "/Global/DBName", "/Global/DBUser",
                          "/Global/DBPassword", "/Global/DBPort"}));
    QCOMPARE(s->value(QStringLiteral("/Global/DBDriver")).toString(), QStringLiteral("QSQLITE"));
    QCOMPARE(s->value(QStringLiteral("/Global/DBName")).toString(), file);
    // The keys of a server are written for SQLite as well, with their defaults, so all six keys
    // are there whatever the driver.
    QCOMPARE(s->value(QStringLiteral("/Global/DBServer")).toString(), QStringLiteral("localhost"));
    QCOMPARE(s->value(QStringLiteral("/Global/DBPort")).toInt(), 3306);
    QCOMPARE(QFileInfo(s->fileName()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The wizard leaves the default connection open on the new database; the check uses it, and
    // the next line closes it before the folder is removed.
    checkInitialRows(QSqlDatabase::database(), QStringLiteral("9876"));
    QSqlDatabase::database().close();
}

void TestInstall::wizardMariaDb()
{
    // A unique database name (dropped at the end) on the private server.
    TestDb scratch;
    TESTDB_OPEN(scratch, TestDb::MySQL);
    const Db::ConnectionSettings server = scratch.connectionSettings();
    // Derived from the scratch database, so it is as unique as that one. The scratch connection
    // stays open as the administrator's view of the server.
    const QString name = server.database + QStringLiteral("_w");
    {
        QSqlQuery q(scratch.database());
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    }
    // The application account is new to the server for each run (several runs may share it).
    const QString user = QStringLiteral("wiz'u%1").arg(QCoreApplication::applicationPid());
    // This test's own statements need the name as SQL text, with the quote doubled; the settings
    // and the connection are compared with the plain name.
    QString quotedUser = user;
    quotedUser.replace(QLatin1Char('\''), QLatin1String("''"));
    GUIInstall w;
    w.show();
    w.next(); // Server Selection
    QVERIFY(w.ui.RadioButton1->isEnabled());
    w.ui.RadioButton1->setChecked(true);
    w.ui.DBServerEdit->setText(server.host);
    w.ui.DBPortEdit->setText(QString::number(server.port));
    w.ui.DBNameEdit->setText(name);
    w.ui.DBUserEdit->setText(user);
    w.ui.DBPasswordEdit->setText(QStringLiteral("pa'ss\\word"));
    w.next(); // Administrator Details
    QCOMPARE(w.ui.LineEdit2->text(), QStringLiteral("root"));
    QVERIFY(w.ui.LineEdit2->isEnabled());
    w.ui.LineEdit2->setText(server.user);
    w.ui.LineEdit3->setText(server.password);
    w.next(); // Finish
    w.ui.CheckBox3->setChecked(false);
    {
        // A code put into the settings beforehand answers the question for the operator's code.
        // The empty dialog history below shows that nothing was asked.
        std::unique_ptr<QSettings> s(SettingsFile::open());
        s->setValue(DbInstaller::operatorCodeKey(), QStringLiteral("1357"));
    }
    w.next();
    QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), w.ui.CongratulationsPage, 20000);
    QCOMPARE(w.failures(), 0);
    QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::history().value(0).text));
    std::unique_ptr<QSettings> s(SettingsFile::open());
    // The code stands there in plain text, so it has to be gone once the install has used it.
    QVERIFY(!s->contains(DbInstaller::operatorCodeKey()));
    QCOMPARE(s->value(QStringLiteral("/Global/DBUser")).toString(), user);
    // The settings keep the password exactly as typed. The quoting needed for SQL must not find
    // its way into the file.
    QCOMPARE(s->value(QStringLiteral("/Global/DBPassword")).toString(), QStringLiteral("pa'ss\\word"));
    QCOMPARE(s->value(QStringLiteral("/Global/DBPort")).toInt(), server.port);
    // The default connection is the application's account.
    QSqlDatabase db = QSqlDatabase::database();
    // The administrator's account is for making the database; what remains open afterwards must be
    // the account the application will use, and it must be able to read the initial rows.
    QCOMPARE(db.userName(), user);
    checkInitialRows(db, QStringLiteral("1357"));
    QCOMPARE(db.tables().size(), 40); // the suite's 38 tables, the ledger's summary and the commit tokens
    db.close();
    QSqlQuery q(scratch.database());
    QVERIFY(q.exec(QStringLiteral("SHOW GRANTS FOR '%1'@'%'").arg(quotedUser)));
    QStringList grants;
    while (q.next())
        grants << q.value(0).toString();
    // The grant names this one database: its "_" are escaped, so they are no wildcards.
    QVERIFY2(grants.join(QLatin1Char('\n'))
                 .contains(QStringLiteral("SELECT, INSERT, UPDATE, DELETE ON `%1`.*").arg(DbInstaller::grantPattern(name))),
             qPrintable(grants.join(QLatin1Char('\n'))));
    // The application's account must not be able to hand its rights on to others.
    QVERIFY(!grants.join(QLatin1Char('\n')).contains(QStringLiteral("GRANT OPTION")));
    q.exec(QStringLiteral("DROP DATABASE `%1`").arg(name));
    q.exec(QStringLiteral("DROP USER '%1'@'%', '%1'@'localhost'").arg(quotedUser));
}

void TestInstall::existingDatabase()
{
    TestDb existing;
    TESTDB_OPEN(existing, TestDb::SQLite);
    QSqlDatabase edb = existing.database();
    QString err;
    // Made without an operator's code, so the database has its tables and one owner, "Cash". That
    // single owner is the sign below that nothing was written into it.
    QVERIFY2(DbSchema::create(edb, existing.driver(), &err), qPrintable(err));
    const QString file = existing.connectionSettings().database;
    // The answers are the positions of the buttons: 0 is "Continue" and 1 is "Exit". Each round
    // has its own wizard and a cleared dialog history.
    for (int answer : {0, 1}) {
        DialogSeam::reset();
        {
            std::unique_ptr<QSettings> s(SettingsFile::open());
            s->setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE"));
        }
        GUIInstall w;
        // The field is read-only for typing, but it can still be set from code, which takes the
        // place of the browse dialog here.
        w.ui.DBNameEdit->setText(file);
        w.show();
        w.next();
        w.next();
        DialogSeam::queue(answer);
        w.next(); // Finish
        const DialogSeam::Record r = DialogSeam::last();
        QCOMPARE(r.caption, QStringLiteral("Create Database"));
        QCOMPARE(r.icon, QMessageBox::Information);
        QCOMPARE(r.text, QStringLiteral("The Clinova database already exists, should we\ncontinue and use it ? Or should "
                                        "we exit this wizard ?"));
        QCOMPARE(r.buttons, (QStringList{"Continue", "Exit"}));
        if (answer == 0) {
            // After "Continue" the tasks that would write into the database are off, and the one
            // for the settings stays on.
            QVERIFY(!w.ui.CheckBox1->isChecked());
            QVERIFY(!w.ui.CheckBox3->isChecked());
            QVERIFY(w.ui.CheckBox2->isChecked());
            // "Continue" with only the settings task writes only the settings.
            w.next();
            QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), w.ui.CongratulationsPage, 10000);
            std::unique_ptr<QSettings> s(SettingsFile::open());
            QCOMPARE(s->value(QStringLiteral("/Global/DBName")).toString(), file);
            QSqlQuery q(edb);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Owner")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QSqlDatabase::database().close();
        } else {
            // The wizard closes by way of the event loop and not inside next(), so this waits. A
            // rejected result tells a caller that nothing was installed.
            QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
            QCOMPARE(w.result(), int(QDialog::Rejected));
        }
    }
}

void TestInstall::drivers()
{
    {
        std::unique_ptr<QSettings> s(SettingsFile::open());
        // A driver that has no button in the wizard. It makes sure that none of the buttons is
        // preset, which is the state this test needs.
        s->setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QIBASE"));
    }
    GUIInstall w;
    // The expected pairing of buttons and Qt driver names. Whether a button can be used depends on
    // the drivers present, so the test asks Qt instead of assuming a list.
    const QList<QPair<QRadioButton*, QString>> buttons{{w.ui.RadioButton1, "QMYSQL"}, {w.ui.RadioButton2, "QPSQL"},
                                                       {w.ui.RadioButton6, "QSQLITE"}, {w.ui.RadioButton3, "QODBC"}};
    for (const auto& b : buttons) {
        QCOMPARE(b.first->isEnabled(), QSqlDatabase::isDriverAvailable(b.second));
        QVERIFY(!b.first->isChecked()); // the saved driver is none of them
    }
    QCOMPARE(w.checkedDriver(), QString());
    // Going on without a driver is refused with the driver box, and the wizard goes back.
    w.show();
    w.next();
    w.next();
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova"));
    QCOMPARE(DialogSeam::last().text, QStringLiteral("Could not load the database driver "));
    QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), w.ui.ServerPage, 5000);
}

void TestInstall::failuresCounted()
{
    // The database is complete before the installer starts. DbInstaller is called directly, past
    // the question that the wizard asks and past the refusal of the command line.
    TestDb existing;
    TESTDB_OPEN(existing, TestDb::SQLite);
    QSqlDatabase edb = existing.database();
    QString err;
    QVERIFY2(DbSchema::create(edb, existing.driver(), &err), qPrintable(err));
    DbInstaller::Options o;
    o.driver = QStringLiteral("QSQLITE");
    o.database = existing.connectionSettings().database;
    o.updateSettings = false;
    o.operatorCode = QStringLiteral("2468");
    DbInstaller installer(nullptr);
    // Statements that fail do not stop the install or change its result; the number of failures is
    // what tells a clean run from this one.
    QCOMPARE(int(installer.install(o)), int(DbInstaller::Installed));
    // The 38 tables, the ledger's summary and its four triggers, the commit tokens and the indexes exist already,
    // and so do account 1 and pet 1 (the initial rows carry their numbers); the administrator,
    // whose id is new, and the practice details land. Each failure is reported and counted.
    const int indexes = int(DbSchema::indexes(DbSchema::Sqlite).size());
    // The number is fixed here on purpose: the sums below use the schema's own count and would not
    // notice a lost index by themselves.
    QCOMPARE(indexes, 34);
    // 38 tables, 5 for the summary and its triggers, 1 for the commit tokens, 34 indexes and 2
    // rows make 80 failures, with one box for each.
    QCOMPARE(installer.failures(), 38 + 5 + 1 + indexes + 2);
    QCOMPARE(DialogSeam::history().size(), 38 + 5 + 1 + indexes + 2);
    // The boxes come in the order of the statements. Positions 0 to 37 are the tables, 38 is the
    // summary, 39 to 42 its triggers, 43 the commit tokens, 44 to 77 the indexes, 78 the owner and
    // 79 the patient. The tables must come before the triggers and indexes that are made on them.
    QVERIFY(DialogSeam::history().first().text.contains(QStringLiteral("CREATE TABLE Attachments")));
    QVERIFY(DialogSeam::history().at(38).text.contains(QStringLiteral("CREATE TABLE AccountSummary")));
    QVERIFY(DialogSeam::history().at(39).text.contains(QStringLiteral("CREATE TRIGGER Journal_summary_insert")));
    QVERIFY(DialogSeam::history().at(38 + 5).text.contains(QStringLiteral("CREATE TABLE CommitToken")));
    QVERIFY(DialogSeam::history().at(38 + 5 + 1).text.contains(QStringLiteral("CREATE INDEX ix_journal_account")));
    QVERIFY(DialogSeam::history().at(38 + 5 + 1 + indexes).text.contains(QStringLiteral("INSERT INTO Owner")));
    QVERIFY(DialogSeam::history().at(38 + 5 + 1 + indexes + 1).text.contains(QStringLiteral("INSERT INTO Patient")));
    QSqlQuery q(edb);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Owner")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1); // no second "Cash"
    QSqlDatabase::database().close();
}

void TestInstall::sqliteProposal()
{
    {
        std::unique_ptr<QSettings> s(SettingsFile::open());
        // A saved server database, so that the name field starts with "Practice" and the test can
        // see it change with the chosen driver.
        s->setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QMYSQL3"));
        s->setValue(QStringLiteral("/Global/DBName"), QStringLiteral("Practice"));
    }
    GUIInstall w;
    // The file lies in the user's data folder (the test's isolated one).
    const QString proposed = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Clinova/Clinova.db");
    QCOMPARE(GUIInstall::proposedSqliteFile(), proposed);
    // Proposing a file must not make its folder; only the install itself does that.
    QVERIFY(!QFileInfo::exists(QFileInfo(proposed).absolutePath()));
    // click() acts like the user's mouse and sends the signals that follow a choice, which is what
    // swaps the name field.
    w.ui.RadioButton6->click();
    QCOMPARE(w.ui.DBNameEdit->text(), proposed);
    QVERIFY(w.ui.DBNameEdit->isReadOnly());
    QVERIFY(w.ui.toolButton1->isEnabled());
    // Going back to a server brings back the name that was there before. A file path would be no
    // use as the name of a server database.
    w.ui.RadioButton1->click();
    QCOMPARE(w.ui.DBNameEdit->text(), QStringLiteral("Practice"));
    QVERIFY(!w.ui.DBNameEdit->isReadOnly());
    QVERIFY(!w.ui.toolButton1->isEnabled());
    w.ui.RadioButton6->click();

    // The install makes the folder and the database in it.
    w.show();
    w.next();
    w.next();
    w.next(); // Finish
    QVERIFY(w.ui.CheckBox1->isChecked());
    w.ui.CheckBox3->setChecked(false);
    DialogSeam::queue(QVariantList{QStringLiteral("1111"), QStringLiteral("1111")});
    w.next();
    QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), w.ui.CongratulationsPage, 10000);
    QCOMPARE(w.failures(), 0);
    // The install is done: Back would run it again.
    QVERIFY(!w.button(QWizard::BackButton)->isEnabled());
    QCOMPARE(QSqlDatabase::database().databaseName(), proposed);
    QStringList tables = QSqlDatabase::database().tables();
    // SQLite lists tables of its own, such as the one for its running numbers. They are not part
    // of the schema and would spoil the count.
    tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("sqlite_")); });
    QCOMPARE(tables.size(), 40); // the suite's 38 tables, the ledger's summary and the commit tokens
    QSqlDatabase::database().close();
}

void TestInstall::wizardRestore()
{
    // A practice database with awkward values, written to a backup file by the writer.
    TestDb source;
    TESTDB_OPEN(source, TestDb::SQLite);
    QSqlDatabase sdb = source.database();
    QString err;
    QVERIFY2(DbSchema::create(sdb, source.driver(), &err, CodeHash::hash(QStringLiteral("2222"))), qPrintable(err));
    // Each part of this text can break a format made of lines: a single quote, a lone backslash, a
    // backslash followed by the letter n, a real line break, a carriage return with line break,
    // letters of more than one byte and two quotes in a row.
    const QString awkward = QString::fromUtf8("O'Brien \\ back\\n \nline two\r\nthree é € ''");
    QVERIFY(insert(sdb, QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,Notes,Discount,Created) "
                                       "VALUES (?,'A','Mr',?,'12.50','2023-12-31')"),
                   {awkward, awkward}));
    QVERIFY(insert(sdb, QStringLiteral("INSERT INTO Patient (AccountNumber,Name,Species,BirthDay,Weight) "
                                       "VALUES (2,?,'Canine','2020-02-29',4.25)"),
                   {QString::fromUtf8("Fénix")}));
    QVERIFY(insert(sdb, QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber) "
                                       "VALUES (2,'I','2024-02-29',-1234.56,1)")));
    // The first image is 70000 characters, more than 16 bits can count, and the third is empty, so
    // one row tests both a very long value and an empty one next to short ones.
    QVERIFY(insert(sdb, QStringLiteral("INSERT INTO ImageBlobs (id,Image1,Image2,Image3,Image4,Image5) "
                                       "VALUES (3,?,'b','','d','e')"),
                   {QString(70000, QLatin1Char('a'))}));
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("practice.cbk"));
    {
        QFile f(backup);
        QVERIFY(f.open(QIODevice::WriteOnly));
        BackupWriter writer(sdb);
        QCOMPARE(int(writer.write(&f)), int(BackupWriter::Ok));
    }
    // Counts the physical lines of the file. The check further down needs more than 40 of them, so
    // that a bar counting lines could not be mistaken for one in thousandths.
    int lines = 0;
    {
        QFile f(backup);
        QVERIFY(f.open(QIODevice::ReadOnly));
        while (!f.atEnd()) {
            f.readLine();
            ++lines;
        }
    }

    // The wizard restores it into a new SQLite file.
    const QString target = dir.filePath(QStringLiteral("restored.db"));
    {
        std::unique_ptr<QSettings> s(SettingsFile::open());
        s->setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE"));
    }
    GUIInstall w;
    DialogSeam::queue(target);
    w.sqliteBrowse();
    w.show();
    w.next();
    w.next();
    w.next(); // Finish: a new database, all three tasks
    QVERIFY(w.ui.CheckBox1->isChecked() && w.ui.CheckBox2->isChecked() && w.ui.CheckBox3->isChecked());
    // Cancelling the backup dialog goes back to "Finish" with nothing done.
    DialogSeam::queue(QString());
    w.next();
    QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), w.ui.FinishPage, 5000);
    QVERIFY(!QFileInfo::exists(target));
    // The history is cleared so that the count below covers this one attempt and not the browse
    // and the cancelled dialog before it.
    DialogSeam::clearHistory();
    DialogSeam::queue(backup);
    w.next();
    QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), w.ui.CongratulationsPage, 20000);
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    // A single dialog, the one for the backup. No code is asked for, since the operators come out
    // of the backup.
    QVERIFY2(shown.size() == 1, qPrintable(shown.value(shown.size() - 1).caption + QLatin1Char(' ') +
                                           shown.value(shown.size() - 1).text));
    QCOMPARE(shown.at(0).kind, QStringLiteral("open"));
    QCOMPARE(shown.at(0).caption, QStringLiteral("Choose a backup"));
    QCOMPARE(shown.at(0).text, QStringLiteral("Clinova Backup (*.cbk)"));
    QCOMPARE(w.failures(), 0);
    QCOMPARE(w.ui.TextLabel1_2->text(), QStringLiteral("Restore %1").arg(backup));
    // The bar follows the bytes of the file, in thousandths.
    QVERIFY(lines > 40);
    QCOMPARE(w.ui.ProgressBar1->maximum(), 1000);
    QCOMPARE(w.ui.ProgressBar1->value(), 1000);

    QSqlDatabase restored = QSqlDatabase::database();
    QCOMPARE(restored.databaseName(), target);
    // Both databases are read in the same normalised form, so the comparison covers every value of
    // every table, the awkward texts included.
    const QMap<QString, QStringList> before = snapshot(sdb);
    const QMap<QString, QStringList> after = snapshot(restored);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    // Guards the comparison itself: two snapshots that had both missed the clients would be equal
    // too.
    QVERIFY(!before.value(QStringLiteral("Owner")).filter(QStringLiteral("O'Brien")).isEmpty());
    restored.close();
    std::unique_ptr<QSettings> s(SettingsFile::open());
    QCOMPARE(s->value(QStringLiteral("/Global/DBName")).toString(), target);
}

void TestInstall::refusedConnectionSaysWhy_data()
{
    // Only the two servers have an administrator to refuse; SQLite has no log-on.
    QTest::addColumn<int>("dialect");
    QTest::newRow("MariaDB") << int(TestDb::MySQL);
    QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
}

// The administrator's password refused: the install ends with its own message and the server's
// reason beside it, and makes nothing.
void TestInstall::refusedConnectionSaysWhy()
{
    QFETCH(int, dialect);
    TestDb scratch;
    TESTDB_OPEN(scratch, TestDb::Dialect(dialect));
    const Db::ConnectionSettings server = scratch.connectionSettings();
    DbInstaller::Options o;
    o.driver = scratch.driver();
    o.server = server.host;
    o.port = server.port;
    // Names that exist nowhere on the server, so neither the database nor the account can be the
    // reason for the refusal.
    o.database = server.database + QStringLiteral("_refused");
    o.user = QStringLiteral("refused_%1").arg(QCoreApplication::applicationPid());
    o.password = QStringLiteral("new-pass");
    o.adminName = server.user;
    // Adding to the right password gives one that is certainly wrong, whatever the test server
    // uses.
    o.adminPassword = server.password + QStringLiteral("-wrong");
    o.updateSettings = false;
    o.operatorCode = QStringLiteral("1234");
    DialogSeam::clearHistory();
    DbInstaller installer(nullptr);
    QCOMPARE(int(installer.install(o)), int(DbInstaller::Terminated));
    // One box and no more: without a connection no statement may be tried, as each would add a
    // failure of its own.
    QCOMPARE(DialogSeam::history().size(), 1);
    const QString text = DialogSeam::last().text;
    QVERIFY2(text.startsWith(QStringLiteral("The Clinova database could not be created\nas it was unable to connect")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("This wizard has no option but to terminate\n\nThe server said: ")),
             qPrintable(text));
    QVERIFY2(text.contains(server.user), qPrintable(text)); // the refused account, as the server names it
}

void TestInstall::existingAccountRefused_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<bool>("administrator"); // the application's user is the administrator
    QTest::newRow("MariaDB, an existing account") << int(TestDb::MySQL) << false;
    QTest::newRow("MariaDB, the administrator's own name") << int(TestDb::MySQL) << true;
    QTest::newRow("PostgreSQL, an existing role") << int(TestDb::PostgreSQL) << false;
    QTest::newRow("PostgreSQL, the administrator's own name") << int(TestDb::PostgreSQL) << true;
}

void TestInstall::existingAccountRefused()
{
    QFETCH(int, dialect);
    QFETCH(bool, administrator);
    TestDb scratch;
    TESTDB_OPEN(scratch, TestDb::Dialect(dialect));
    const Db::ConnectionSettings server = scratch.connectionSettings();
    const bool mysql = dialect == TestDb::MySQL;
    // Carries the process number, so runs side by side on one server do not find each other's
    // account.
    const QString account = QStringLiteral("h2acct_%1").arg(QCoreApplication::applicationPid());
    // A MariaDB account without grants logs on without a database.
    const QString logOnDatabase = mysql ? QString() : server.database;
    if (!administrator) {
        QVERIFY(run(scratch.database(), mysql ? QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'old-pass'").arg(account)
                                              : QStringLiteral("CREATE USER %1 WITH LOGIN PASSWORD 'old-pass'").arg(account)));
        // Shows that the probe works for this account. Without it, the refused log-on after the
        // install could have a reason that has nothing to do with the password.
        QVERIFY(canLogOn(server, scratch.driver(), account, QStringLiteral("old-pass"), logOnDatabase));
    }
    DbInstaller::Options o;
    o.driver = scratch.driver();
    o.server = server.host;
    o.port = server.port;
    o.database = server.database + QStringLiteral("_acct");
    // With the administrator's own name the danger is greatest: an install that set the password
    // for its user would lock the administrator out.
    o.user = administrator ? server.user : account;
    o.password = QStringLiteral("new-pass");
    o.adminName = server.user;
    o.adminPassword = server.password;
    o.updateSettings = false;
    o.operatorCode = QStringLiteral("1234");
    DbInstaller installer(nullptr);
    QCOMPARE(int(installer.install(o)), int(DbInstaller::Terminated));
    QCOMPARE(DialogSeam::history().size(), 1);
    QCOMPARE(DialogSeam::last().icon, QMessageBox::Critical);
    QVERIFY2(DialogSeam::last().text.contains(QStringLiteral("the database user %1 already exists").arg(o.user)),
             qPrintable(DialogSeam::last().text));
    // The account is as it was, and nothing was made.
    QVERIFY(!canLogOn(server, scratch.driver(), o.user, QStringLiteral("new-pass"), logOnDatabase));
    // The old password must still work, which together with the refused new one shows that the
    // account was not altered. The statement that drops the account also fails if the account is
    // gone.
    if (administrator) {
        QVERIFY(canLogOn(server, scratch.driver(), server.user, server.password, server.database));
    } else {
        QVERIFY(canLogOn(server, scratch.driver(), account, QStringLiteral("old-pass"), logOnDatabase));
        QVERIFY(run(scratch.database(), mysql ? QStringLiteral("DROP USER '%1'@'%'").arg(account)
                                              : QStringLiteral("DROP ROLE %1").arg(account)));
    }
    // The account is checked before the database is made, so a refusal leaves no database behind.
    QSqlQuery q(scratch.database());
    QVERIFY(q.exec(mysql ? QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = '%1'").arg(o.database)
                         : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = '%1'").arg(o.database)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestInstall::grantNamesOneDatabase()
{
    TestDb scratch;
    TESTDB_OPEN(scratch, TestDb::MySQL);
    const Db::ConnectionSettings server = scratch.connectionSettings();
    // "vet_db": the "_" of its grant would also grant "vetXdb".
    const QString name = server.database + QStringLiteral("_vet_db");
    QString other = name;
    // The third character from the end is the underscore of "_db", so "..._vet_db" becomes
    // "..._vetXdb": a name that an unescaped pattern would match.
    other[other.size() - 3] = QLatin1Char('X');
    const QString account = QStringLiteral("h2grant_%1").arg(QCoreApplication::applicationPid());
    // The other database must really exist; otherwise the refused log-on below could come from a
    // missing database and would say nothing about the grant.
    QVERIFY(run(scratch.database(), QStringLiteral("CREATE DATABASE `%1`").arg(other)));
    DbInstaller::Options o;
    o.driver = scratch.driver();
    o.server = server.host;
    o.port = server.port;
    o.database = name;
    o.user = account;
    o.password = QStringLiteral("grant-pass");
    o.adminName = server.user;
    o.adminPassword = server.password;
    o.updateSettings = false;
    o.operatorCode = QStringLiteral("1234");
    DbInstaller installer(nullptr);
    QCOMPARE(int(installer.install(o)), int(DbInstaller::Installed));
    QCOMPARE(installer.failures(), 0);
    QSqlDatabase::database().close();
    // The pair belongs together: the account reaches its own database, so its refusal at the other
    // one is a matter of rights and not of a wrong password.
    QVERIFY(canLogOn(server, o.driver, account, o.password, name));
    QVERIFY(!canLogOn(server, o.driver, account, o.password, other));
    QSqlQuery q(scratch.database());
    QVERIFY(q.exec(QStringLiteral("SHOW GRANTS FOR '%1'@'%'").arg(account)));
    QStringList grants;
    while (q.next())
        grants << q.value(0).toString();
    QVERIFY2(grants.join('\n').contains(QStringLiteral("ON `%1`.*").arg(DbInstaller::grantPattern(name))),
             qPrintable(grants.join('\n')));
    // Underscore and percent sign are the wildcards of a grant, and the backslash is the character
    // that escapes them, so all three get a backslash in front.
    QCOMPARE(DbInstaller::grantPattern(QStringLiteral("a_b%c\\d")), QStringLiteral("a\\_b\\%c\\\\d"));
    run(scratch.database(), QStringLiteral("DROP DATABASE `%1`").arg(name));
    run(scratch.database(), QStringLiteral("DROP DATABASE `%1`").arg(other));
    run(scratch.database(), QStringLiteral("DROP USER '%1'@'%', '%1'@'localhost'").arg(account));
}

void TestInstall::postgresPasswordNeverShown()
{
    TestDb scratch;
    TESTDB_OPEN(scratch, TestDb::PostgreSQL);
    // The server quotes a failed statement in its error text, password included.
    const QString secret = QStringLiteral("Sekr3t-pass");
    // The empty user name makes the server refuse the statement while it parses it, so no account
    // is made and the error text carries the statement.
    QSqlQuery q(scratch.database());
    QVERIFY(!q.exec(QStringLiteral("CREATE USER \"\" WITH LOGIN PASSWORD '%1' NOSUPERUSER NOCREATEDB NOCREATEROLE").arg(secret)));
    const QString text = q.lastError().databaseText() + QLatin1Char('\n') + q.lastError().driverText();
    // Checks the premise: if the server did not quote the password, the checks that follow would
    // pass without proving anything.
    QVERIFY2(text.contains(secret), qPrintable(text));
    const QString shown = DbInstaller::withoutSecrets(text, {secret});
    QVERIFY(!shown.contains(secret));
    // The quoted statement goes as a whole, not only the password in it, while the reason that the
    // user needs stays readable.
    QVERIFY(!shown.contains(QStringLiteral("LINE 1")));
    QVERIFY2(shown.contains(QStringLiteral("zero-length delimited identifier")), qPrintable(shown));
    // MariaDB quotes it too ("near '...'"): masked wherever it stands.
    QCOMPARE(DbInstaller::withoutSecrets(QStringLiteral("error near 'Sekr3t-pass' at line 1"), {secret}),
             QStringLiteral("error near '********' at line 1"));
}

void TestInstall::emptyUserRefusedBeforeConnecting()
{
    // Both server dialects, with no server needed: the refusal has to come before any connection.
    for (const QString& driver : {QStringLiteral("QPSQL7"), QStringLiteral("QMYSQL3")}) {
        DialogSeam::reset();
        DbInstaller::Options o;
        o.driver = driver;
        o.server = QStringLiteral("127.0.0.1");
        o.port = 1; // nothing listens: a connection attempt would say so
        // Blanks alone count as no name.
        o.user = QStringLiteral("  ");
        o.password = QStringLiteral("pw");
        o.updateSettings = false;
        o.operatorCode = QStringLiteral("1234");
        DbInstaller installer(nullptr);
        QCOMPARE(int(installer.install(o)), int(DbInstaller::Terminated));
        // A single box with the reason. A connection attempt to the closed port would have brought
        // another text.
        QCOMPARE(DialogSeam::history().size(), 1);
        QVERIFY2(DialogSeam::last().text.contains(QStringLiteral("no database user name was given")),
                 qPrintable(DialogSeam::last().text));
    }
}

void TestInstall::filesOwnerOnly()
{
    // A new home: the settings folder and file are owner-only before anything is written.
    {
        std::unique_ptr<QSettings> s(SettingsFile::open());
        const QString file = s->fileName();
        // Takes away the folder as well as the file, so that opening the settings has to make
        // both, as for a user who starts for the first time.
        QDir(QFileInfo(file).absolutePath()).removeRecursively();
    }
    std::unique_ptr<QSettings> s(SettingsFile::open());
    const QString file = s->fileName();
    QCOMPARE(modeOf(QFileInfo(file).absolutePath()), 0700);
    QCOMPARE(modeOf(file), 0600);
    // Lets go of the file before the program writes it; otherwise this object could write its own
    // state back later.
    s.reset();
    // The command-line install: the settings and the SQLite database (in a folder it makes).
    QTemporaryDir dir;
    // The folder does not exist yet and has a blank in its name: the install has to make it, with
    // owner-only rights.
    const QString db = dir.filePath(QStringLiteral("new folder/practice.db"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CODE"), QStringLiteral("4321"));
    p.setProcessEnvironment(env);
    p.start(dbsetupBinary(), {"--install", "--driver", "QSQLITE", "--file", db, "--operator-code-env", "CODE"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(modeOf(file), 0600);
    QCOMPARE(modeOf(db), 0600);
    QCOMPARE(modeOf(QFileInfo(db).absolutePath()), 0700);
    // Which of these files are left depends on how SQLite closed the database. A missing one is
    // fine, and one that exists holds rows of the practice and must be as private as the database.
    for (const QString& journal : {db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), db + QStringLiteral("-journal")})
        QVERIFY(modeOf(journal) == -1 || modeOf(journal) == 0600);
    // A file left readable by an older version is closed when the settings are written.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // reset hands the new object to the same pointer, and restrict gets it by get(), so the
    // pointer keeps the ownership and frees it at the end.
    s.reset(SettingsFile::open());
    s->setValue(QStringLiteral("/Global/DBPassword"), QStringLiteral("x"));
    QVERIFY(SettingsFile::restrict(s.get()));
    QCOMPARE(modeOf(file), 0600);
}

void TestInstall::settingsNotWritten()
{
    // The settings file cannot be written: a folder stands in its place.
    std::unique_ptr<QSettings> s(SettingsFile::open());
    const QString file = s->fileName();
    s.reset();
    QFile::remove(file);
    // A folder of the same name stops the writing for any user. Taking away rights on the file
    // would not stop root, who may be running the tests.
    QVERIFY(QDir().mkpath(file));
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("s.db"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CODE"), QStringLiteral("4321"));
    p.setProcessEnvironment(env);
    p.start(dbsetupBinary(), {"--install", "--driver", "QSQLITE", "--file", db, "--operator-code-env", "CODE"});
    QVERIFY(p.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardError());
    // Removed before the first check, since a failed check returns at once and would leave the
    // folder in the way of the settings.
    QDir(file).removeRecursively();
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(out.contains(QStringLiteral("the connection settings could not be written")), qPrintable(out));
    // The message of success must not appear beside the error, as the application would not know
    // how to reach the database.
    QVERIFY(!out.contains(QStringLiteral("is installed")));
}

void TestInstall::wizardRestoreOfNothing()
{
    // A backup that holds nothing (an empty device): the wizard says the restore failed and
    // ends, instead of claiming a database nobody can log on to.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("nothing.db"));
    {
        std::unique_ptr<QSettings> s(SettingsFile::open());
        s->setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE"));
    }
    GUIInstall w;
    DialogSeam::queue(target);
    w.sqliteBrowse();
    w.show();
    w.next();
    w.next();
    w.next(); // Finish
    // The restore has to be chosen, because it is what leads to the question for the backup file.
    QVERIFY(w.ui.CheckBox3->isChecked());
    DialogSeam::clearHistory();
    // Reading this device ends at once, so the restore gets a file that opens well and has no
    // rows.
    DialogSeam::queue(QStringLiteral("/dev/null"));
    w.next();
    // The failed restore closes the wizard, so the test waits for the window to go and not for a
    // page.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(w.currentPage() != w.ui.CongratulationsPage);
    const DialogSeam::Record box = DialogSeam::last();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.caption, QStringLiteral("Create Database"));
    QVERIFY2(box.text.startsWith(QStringLiteral("The backup /dev/null was not restored.")), qPrintable(box.text));
    // The default connection may still hold the file, so it is closed before the test looks at
    // what is left on the disk.
    QSqlDatabase::database().close();
    // The file the failed install made is gone, so the install can be run again.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QVERIFY2(!QFileInfo::exists(target + QLatin1String(suffix)), suffix);
}

void TestInstall::commandLineRestore_data()
{
    QTest::addColumn<QString>("source"); // "fifo", or a device
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // The three sources differ in how they end: the pipe gives a good backup but cannot be
    // rewound, /dev/null ends at once, and /dev/zero goes on for ever without a line break. The
    // last one can only be refused by a limit on the length of a line.
    QTest::newRow("from a pipe") << "fifo" << 0 << "is installed";
    QTest::newRow("/dev/null") << "/dev/null" << 1 << "The file holds no row that could be restored.";
    QTest::newRow("/dev/zero") << "/dev/zero" << 1 << "is longer than any line of a backup";
}

void TestInstall::commandLineRestore()
{
    QFETCH(QString, source);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QString from = source;
    QProcess feeder;
    if (source == QLatin1String("fifo")) {
        // A backup of a small practice, fed through a named pipe (as <(zcat backup.cbk.gz)).
        TestDb sourceDb;
        TESTDB_OPEN(sourceDb, TestDb::SQLite);
        QSqlDatabase sdb = sourceDb.database();
        QString err;
        QVERIFY2(DbSchema::create(sdb, sourceDb.driver(), &err), qPrintable(err));
        // The database was made without a code, so the operator is added by hand. It is the one
        // row that the restored database is later asked for.
        QVERIFY(insert(sdb, QStringLiteral("INSERT INTO Operators (Operator,Initials,id) VALUES ('admin','AD',?)"),
                       {CodeHash::hash(QStringLiteral("1357"))}));
        const QString backup = dir.filePath(QStringLiteral("b.cbk"));
        {
            QFile f(backup);
            QVERIFY(f.open(QIODevice::WriteOnly));
            BackupWriter writer(sdb);
            QCOMPARE(int(writer.write(&f)), int(BackupWriter::Ok));
        }
        from = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {from}), 0);
        // After -c the shell takes the next arguments as $0 and $1, so the paths need no quoting.
        // Opening the pipe for writing blocks until dbsetup opens it for reading, so the feeder
        // can be started first.
        feeder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), backup, from});
        QVERIFY(feeder.waitForStarted());
    }
    const QString db = dir.filePath(QStringLiteral("r.db"));
    QProcess p;
    // No operator's code is given: with --restore the operators come from the backup.
    p.start(dbsetupBinary(), {"--install", "--driver", "QSQLITE", "--file", db, "--restore", from});
    QVERIFY(p.waitForFinished(60000));
    // Collects the feeder, which ends when the pipe has been read. For the two devices it was not
    // started, and the call returns at once.
    feeder.waitForFinished(1000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(out.contains(said), qPrintable(out.right(600)));
    if (exitCode == 0) {
        QSqlDatabase r = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restored"));
        r.setDatabaseName(db);
        QVERIFY(r.open());
        QSqlQuery q(r);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Operators")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The query and the database handle are emptied in turn, because both still live in this
        // block and removeDatabase wants no user of the connection left.
        q = QSqlQuery();
        r.close();
        r = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("restored"));
    }
}

void TestInstall::failedRestoreRemovesWhatItMade()
{
    QFETCH(int, dialect);
    const TestDb::Dialect d = TestDb::Dialect(dialect);
    QTemporaryDir dir;
    DbInstaller::Options o;
    if (!InstalledDb::newOptions(d, dir.path(), &o)) {
        if (TestSupport::inCI())
            QFAIL("server missing under CI");
        QSKIP("server missing");
    }
    const DropAtEnd dropAtEnd{d, o};
    const QString backup = dir.filePath(QStringLiteral("good.cbk"));
    QString why;
    QVERIFY2(writeBackup(backup, &why), qPrintable(why));
    // A restore of something that is no backup fails, and takes away the database (and on a
    // server the account) that its run made...
    Run r = dbsetup(QStringLiteral("--install"), o, {QStringLiteral("--restore"), QStringLiteral("/dev/zero")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("is longer than any line of a backup")), qPrintable(r.err.right(600)));
    // The error output is shown on a failure, as it may say why something could not be removed.
    QVERIFY2(!databaseThere(d, o), qPrintable(r.err.right(600)));
    QVERIFY(!accountThere(d, o));
    // ...so the retry with a good backup installs.
    r = dbsetup(QStringLiteral("--install"), o, {QStringLiteral("--restore"), backup});
    QVERIFY2(r.code == 0, qPrintable(r.err.right(800)));
    QVERIFY(databaseThere(d, o));
    {
        // Logs on with the application's account and password, so the check also covers the
        // account that the second run had to make anew.
        Db::ConnectionSettings c;
        c.driver = o.driver;
        c.database = o.database;
        c.host = o.server;
        c.port = o.port;
        c.user = o.user;
        c.password = o.password;
        QString err;
        QVERIFY2(Db::open(c, &err, QStringLiteral("retried")), qPrintable(err));
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("retried"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Operators")));
        QVERIFY(q.next());
        // One operator, the one of the backup. The code "1234" that the helper passes to each
        // install must not add a second one beside it.
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Patient WHERE AccountNumber=2")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Rex"));
        QCOMPARE(schemaIndexCount(db, o.driver), int(DbSchema::indexes(DbSchema::dialectOf(o.driver)).size()));
        qInfo("%s: the install made %d secondary indexes", qPrintable(TestDb::dialectName(d)),
              schemaIndexCount(db, o.driver));
        // Lets go of the result before the connection is closed and, after the block, removed by
        // name.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("retried"));
    // A third run finds the database and changes nothing, even with a bad backup.
    r = dbsetup(QStringLiteral("--install"), o, {QStringLiteral("--restore"), QStringLiteral("/dev/zero")});
    // The existing database is found before the backup is read: the exit code is 3 and not the 1
    // that /dev/zero would give.
    QCOMPARE(r.code, 3);
    QVERIFY(databaseThere(d, o));
}

void TestInstall::failedRestoreKeepsExistingDatabase()
{
    // The installer run on a database that is there already (the wizard's create box left on
    // for a database its account could not open): the restore fails, and the database with
    // its rows stays; only what the run made (a server account) goes.
    QFETCH(int, dialect);
    const TestDb::Dialect d = TestDb::Dialect(dialect);
    QTemporaryDir dir;
    DbInstaller::Options o;
    // Gives the name of a new account and the administrator's access; the database name in it is
    // exchanged below for that of the existing database.
    QVERIFY(InstalledDb::newOptions(d, dir.path(), &o));
    const DropAtEnd dropAtEnd{d, o}; // the account, should it be left (after the TestDb's database)
    TestDb existing;
    TESTDB_OPEN(existing, d);
    QSqlDatabase edb = existing.database();
    QString err;
    QVERIFY2(DbSchema::create(edb, existing.driver(), &err, CodeHash::hash(QStringLiteral("2468")), true), qPrintable(err));
    const QMap<QString, QStringList> before = snapshot(edb);
    o.database = existing.connectionSettings().database;
    // The installer is called directly, because the command line stops with 3 at a database that
    // exists and would not reach the restore.
    o.restore = true;
    o.backupFile = QStringLiteral("/dev/zero");
    if (d == TestDb::SQLite) {
        // Closed, so nothing but the installer holds the file.
        edb.close();
    }
    DbInstaller installer(nullptr);
    QCOMPARE(int(installer.install(o)), int(DbInstaller::Terminated));
    QVERIFY(DialogSeam::last().text.contains(QStringLiteral("was not restored")));
    // No box may say that something could not be removed: keeping the database is intended here
    // and is not a failed clean-up.
    for (const DialogSeam::Record& shown : DialogSeam::history())
        QVERIFY2(!shown.text.contains(QStringLiteral("could not all be removed")), qPrintable(shown.text));
    {
        // The installer works on Qt's default connection. It is closed and removed so that the
        // file is free before it is opened again for the snapshot.
        QSqlDatabase data = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        data.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    QVERIFY(databaseThere(d, o));
    QVERIFY(!accountThere(d, o));
    if (d == TestDb::SQLite)
        QVERIFY(edb.open());
    QCOMPARE(snapshot(edb), before);
    // Without a client in it the equal snapshots would prove little.
    QVERIFY(!before.value(QStringLiteral("Owner")).isEmpty());
}

void TestInstall::upgradeAddsWhatIsMissing_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QStringList>("dropped"); // empty: made without any index
    // The row's name is built from the dialect, so a failure names the server it happened on. The
    // empty list stands for a database made without a single index.
    for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)})
        QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QStringLiteral(", no index"))) << d << QStringList();
    QTest::newRow("SQLite, two indexes lost") << int(TestDb::SQLite)
                                              << QStringList{"ix_journal_date", "ix_owner_telhome"};
    QTest::newRow("MariaDB, two indexes lost") << int(TestDb::MySQL)
                                               << QStringList{"ix_journal_date", "ix_owner_telhome"};
    // A database of the version before the month end read its periods by date alone.
    for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)})
        QTest::newRow(
            qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QStringLiteral(", without the period indexes")))
            << d << QStringList{"ix_interest_date", "ix_journal_period"};
}

void TestInstall::upgradeAddsWhatIsMissing()
{
    QFETCH(int, dialect);
    QFETCH(QStringList, dropped);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    const DbSchema::Dialect schemaDialect = DbSchema::dialectOf(tdb.driver());
    // A practice made by the one schema function: without its indexes (a database of an
    // earlier version), or with all of them and then two lost.
    DbSchema::Build build;
    // The indexes are built in only when some of them are to be dropped again; with an empty list
    // the flag is left out and the upgrade has all 34 to add.
    build.parts = DbSchema::Tables | DbSchema::InitialRows | DbSchema::DemoRows
        | (dropped.isEmpty() ? 0 : int(DbSchema::Indexes));
    build.codeHash = CodeHash::hash(QStringLiteral("1357"));
    QString err;
    QVERIFY2(DbSchema::build(db, tdb.driver(), build, &err), qPrintable(err));
    // Goes through the schema's list and not through the names, because MariaDB also wants the
    // table in DROP INDEX, and the schema knows which table it is.
    for (const DbSchema::Index& index : DbSchema::indexes(schemaDialect))
        if (dropped.contains(index.name))
            QVERIFY(run(db, schemaDialect == DbSchema::MySql ? QStringLiteral("DROP INDEX %1 ON %2").arg(index.name, index.table)
                                                             : QStringLiteral("DROP INDEX %1").arg(index.name)));
    QStringList expected = DbSchema::missingIndexes(db, tdb.driver(), &err);
    // Makes sure of the starting point: 34 missing indexes, or the two that were dropped. A drop
    // that did nothing would otherwise go unnoticed.
    QCOMPARE(expected.size(), dropped.isEmpty() ? int(DbSchema::indexes(schemaDialect).size()) : dropped.size());
    const QMap<QString, QStringList> before = snapshot(db);

    const Db::ConnectionSettings c = tdb.connectionSettings();
    DbInstaller::Options o;
    o.driver = tdb.driver();
    o.database = c.database;
    o.server = c.host;
    o.port = c.port;
    o.adminName = c.user;
    o.adminPassword = c.password;
    QElapsedTimer timer;
    timer.start();
    Run r = dbsetup(QStringLiteral("--upgrade"), o);
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    qInfo("upgrade added %lld indexes in %lld ms", qlonglong(expected.size()), timer.elapsed());
    // It says what it added, index by index, and adds nothing else.
    QStringList added;
    // Takes the index name out of a line such as "Added the index ix_journal_date on Journal":
    // split at the blanks and counted from 0, it is part 3.
    for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("Added the index ")))
            added << line.section(QLatin1Char(' '), 3, 3);
    // Both lists are sorted, as the order in which the indexes are added is not what is tested
    // here.
    added.sort();
    expected.sort();
    QCOMPARE(added, expected);
    // The total includes additions of every kind, so with a number equal to the indexes nothing
    // else was added.
    QVERIFY2(r.out.contains(QStringLiteral("is upgraded: %1 addition(s)").arg(expected.size())), qPrintable(r.out));
    QCOMPARE(DbSchema::missingIndexes(db, tdb.driver(), &err), QStringList());
    QCOMPARE(schemaIndexCount(db, tdb.driver()), int(DbSchema::indexes(schemaDialect).size()));
    // Not a row touched.
    const QMap<QString, QStringList> after = snapshot(db);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    QVERIFY(!before.value(QStringLiteral("Owner")).isEmpty());
    // A second run finds nothing missing.
    r = dbsetup(QStringLiteral("--upgrade"), o);
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("Added")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("is up to date: nothing was added.")), qPrintable(r.out));
    // Compared once more after the second run, which has to leave the rows alone as well.
    QCOMPARE(snapshot(db), before);
}

void TestInstall::upgradeAddsTheOperatorTags_data()
{
    QTest::addColumn<int>("dialect");
    for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)})
        QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)))) << d;
}

// A database made before the operators had log-on tags: the upgrade step "operator tags" adds
// the column, empty, every operator kept; a second upgrade adds nothing.
void TestInstall::upgradeAddsTheOperatorTags()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    DbSchema::Build build;
    build.parts = DbSchema::Tables | DbSchema::Indexes | DbSchema::InitialRows | DbSchema::DemoRows;
    build.codeHash = CodeHash::hash(QStringLiteral("1357"));
    QString err;
    QVERIFY2(DbSchema::build(db, tdb.driver(), build, &err), qPrintable(err));
    // Turns the finished database back into one without the tags, which is simpler than keeping an
    // old schema for the test.
    QVERIFY(run(db, QStringLiteral("ALTER TABLE Operators DROP COLUMN CodeTag")));
    // PostgreSQL keeps the names in lower case, so both the table and the column are looked for in
    // their lower-case spelling too.
    auto hasTag = [&] {
        const QSqlRecord r = db.record(dialect == int(TestDb::PostgreSQL) ? QStringLiteral("operators") : QStringLiteral("Operators"));
        return !r.isEmpty() && r.contains(QStringLiteral("Operator")) == false ? false : r.contains(QStringLiteral("CodeTag")) || r.contains(QStringLiteral("codetag"));
    };
    // A table that could not be read would also show no such column. This check rules that out
    // before the next one is believed.
    QVERIFY(!db.record(dialect == int(TestDb::PostgreSQL) ? QStringLiteral("operators") : QStringLiteral("Operators")).isEmpty());
    QVERIFY(!hasTag());
    const QMap<QString, QStringList> before = snapshot(db);
    bool named = false;
    for (const DbSchema::UpgradeStep& step : DbSchema::upgradeSteps())
        named = named || step.name == QLatin1String("operator tags");
    QVERIFY(named);

    DbSchema::UpgradeResult r = DbSchema::upgrade(db, tdb.driver());
    QVERIFY2(r.ok, qPrintable(r.error));
    // The whole list is compared, so the upgrade must report this one addition and no other.
    QCOMPARE(r.done, QStringList{QStringLiteral("Added the column CodeTag to Operators")});
    QVERIFY(hasTag());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Operator, id, CodeTag FROM Operators")));
    int operators = 0;
    while (q.next()) {
        ++operators;
        // NULL and an empty text both come out as an empty string here; either one means that the
        // operator has no tag yet.
        QCOMPARE(q.value(2).toString(), QString());
    }
    QVERIFY(operators > 0);
    QCOMPARE(int(before.value(QStringLiteral("Operators")).size()), operators);
    r = DbSchema::upgrade(db, tdb.driver());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.done, QStringList());
}

// A database made before the commit tokens: its stations write none (a COMMIT whose answer was
// lost could not be looked up); the upgrade step "commit tokens" adds the table, empty, every row
// kept, and the next write transaction carries its token. A second upgrade adds nothing.
void TestInstall::upgradeAddsTheCommitTokens()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    QString err;
    QVERIFY2(DbSchema::create(db, tdb.driver(), &err), qPrintable(err));
    QVERIFY(run(db, QStringLiteral("DROP TABLE CommitToken")));
    // The table was dropped behind the back of CommitToken, so what it has remembered is thrown
    // away before it is asked again.
    CommitToken::forgetAll();
    QVERIFY(!CommitToken::available(db));
    // A write without the table must still commit: a station has to go on working with a database
    // that was not upgraded.
    QVERIFY(
        Db::transact(
            [](DbWork& w) { return w.exec(QStringLiteral("UPDATE SysInfo SET ALINE2=?"), {QStringLiteral("before")}); },
            db)
            .committed());
    // The suite's own tables, row by row (the summary and the tokens have no schema name).
    auto tables = [&db] {
        QMap<QString, QStringList> all = snapshot(db);
        all.remove(QString());
        return all;
    };
    const QMap<QString, QStringList> before = tables();

    DbSchema::UpgradeResult r = DbSchema::upgrade(db, tdb.driver());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.done,
             QStringList{
                 QStringLiteral("Added the table CommitToken (the outcome of a commit whose answer was lost)")});
    QCOMPARE(tables(), before);
    // This time nothing is forgotten by hand: the table has to be seen as available right after
    // the upgrade, in the same process and on the same connection.
    QVERIFY(CommitToken::available(db));
    QVERIFY(
        Db::transact(
            [](DbWork& w) { return w.exec(QStringLiteral("UPDATE SysInfo SET ALINE2=?"), {QStringLiteral("after")}); },
            db)
            .committed());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM CommitToken")) && q.next());
    // Exactly one token: the second transaction left it, and the first one, from before the
    // upgrade, left none.
    QCOMPARE(q.value(0).toInt(), 1);
    r = DbSchema::upgrade(db, tdb.driver());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.done, QStringList());
}

// A database made before the queue entries had holders: the stations claim and release its
// entries by their status alone, as before; the upgrade step "queue holders" adds the column,
// empty, to the five queue tables, every entry kept, and a second upgrade adds nothing.
void TestInstall::upgradeAddsTheQueueHolders()
{
    QFETCH(int, dialect);
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::Dialect(dialect));
    QSqlDatabase db = tdb.database();
    DbSchema::Build build;
    build.parts = DbSchema::Tables | DbSchema::Indexes | DbSchema::InitialRows;
    QString err;
    QVERIFY2(DbSchema::build(db, tdb.driver(), build, &err), qPrintable(err));
    // The list of tables is taken from the schema, and the expected messages are built in its
    // order, which is also the order the upgrade has to report them in.
    const QStringList queues = SchemaTables::queueTables();
    QStringList expected;
    for (const QString& table : queues) {
        QVERIFY(run(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN Holder").arg(table)));
        expected << QStringLiteral("Added the column Holder to %1").arg(table);
    }
    QVERIFY(run(db,
                QStringLiteral(
                    "INSERT INTO ConsultQ (QNumber,Vet,Surname,AccountNumber,PetName,PetNumber,Complaint,Status) "
                    "VALUES (7,'AB','Smith',1,'Rex',1,'Limping','O')")));
    // Trimmed because the column may come back padded with blanks. A failed read gives an empty
    // text, which matches none of the expected states.
    auto status = [&] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT Status FROM ConsultQ WHERE QNumber=7")) && q.next()
            ? q.value(0).toString().trimmed()
            : QString();
    };
    // Each call must change exactly one row. Claiming moves the entry from "O" to "B", and
    // releasing it unfinished moves it back to "O"; it is then claimed again so that it is held
    // while the upgrade runs.
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 7, db).rows, 1);
    QCOMPARE(status(), QStringLiteral("B"));
    QCOMPARE(QueueStore::release(QueueKind::Consult, 7, false, db).rows, 1);
    QCOMPARE(status(), QStringLiteral("O"));
    QCOMPARE(QueueStore::claim(QueueKind::Consult, 7, db).rows, 1);

    DbSchema::UpgradeResult r = DbSchema::upgrade(db, tdb.driver());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.done, expected);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Status, Holder FROM ConsultQ WHERE QNumber=7")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("B"));
    QCOMPARE(q.value(1).toString(), QString());
    // Ends the reading statement before the entry is written; on SQLite an unfinished SELECT can
    // stand in the way of a write.
    q.finish();
    // Held before the upgrade, by nobody the column names: its station still lets it go.
    QCOMPARE(QueueStore::release(QueueKind::Consult, 7, true, db).rows, 1);
    QCOMPARE(status(), QStringLiteral("P"));
    r = DbSchema::upgrade(db, tdb.driver());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.done, QStringList());
}

void TestInstall::upgradeFromTheWizard()
{
    TestDb tdb;
    TESTDB_OPEN(tdb, TestDb::SQLite);
    QSqlDatabase db = tdb.database();
    DbSchema::Build build;
    // Without the indexes, so that there is something to add: one line for each of the 34 is
    // counted in the box below.
    build.parts = DbSchema::Tables | DbSchema::InitialRows;
    QString err;
    QVERIFY2(DbSchema::build(db, tdb.driver(), build, &err), qPrintable(err));
    const QString file = tdb.connectionSettings().database;
    {
        std::unique_ptr<QSettings> s(SettingsFile::open());
        s->setValue(QStringLiteral("/Global/DBDriver"), QStringLiteral("QSQLITE"));
        s->setValue(QStringLiteral("/Global/DBName"), file);
    }
    GUIInstall w;
    w.show();
    w.next();
    w.next();
    // The wizard asks this when it enters "Finish" and finds the database, so the answer is queued
    // before that step.
    DialogSeam::queue(0); // "Continue" with the database that is there
    w.next();             // Finish
    QCOMPARE(w.currentPage(), w.ui.FinishPage);
    QVERIFY(w.ui.UpgradeButton->isVisible());
    DialogSeam::clearHistory();
    w.ui.UpgradeButton->click();
    DialogSeam::Record shown = DialogSeam::last();
    QCOMPARE(shown.caption, QStringLiteral("Upgrade Database"));
    QCOMPARE(shown.icon, QMessageBox::Information);
    QCOMPARE(shown.text.count(QStringLiteral("Added the index ")), 34);
    QVERIFY(shown.text.contains(QStringLiteral("Added the index ix_journal_account on Journal")));
    QCOMPARE(DbSchema::missingIndexes(db, tdb.driver(), &err), QStringList());
    DialogSeam::clearHistory();
    // The second click runs the same upgrade on the same page and must find nothing left to do.
    w.ui.UpgradeButton->click();
    QCOMPARE(DialogSeam::history().size(), 1);
    QCOMPARE(DialogSeam::last().text,
             QStringLiteral("The Clinova database %1 is up to date: nothing was added.").arg(file));
    // The wizard stays on its page.
    QCOMPARE(w.currentPage(), w.ui.FinishPage);
}

void TestInstall::upgradeRefusesWhatIsNoDatabase()
{
    QTemporaryDir dir;
    DbInstaller::Options o;
    // Driver and file are enough for SQLite; the helper leaves out all other fields.
    o.driver = QStringLiteral("QSQLITE");
    // No file: nothing is made.
    o.database = dir.filePath(QStringLiteral("none.db"));
    Run r = dbsetup(QStringLiteral("--upgrade"), o);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("There is no Clinova database in the file")), qPrintable(r.err));
    // Opening a missing file with SQLite would make an empty one, so the program has to look for
    // the file before it connects.
    QVERIFY(!QFileInfo::exists(o.database));
    // A database of something else: left as it is.
    o.database = dir.filePath(QStringLiteral("other.db"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(o.database);
        QVERIFY(other.open());
        // A valid SQLite database with a table that the application does not know.
        QVERIFY(run(other, QStringLiteral("CREATE TABLE notes (x TEXT)")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    r = dbsetup(QStringLiteral("--upgrade"), o);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("none of the tables of Clinova")), qPrintable(r.err));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(o.database);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")));
        QVERIFY(q.next());
        // One entry in sqlite_master is the table "notes" alone: the refused upgrade added neither
        // a table nor an index.
        QCOMPARE(q.value(0).toInt(), 1);
        q = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // --install and --upgrade together are refused.
    r = dbsetup(QStringLiteral("--upgrade"), o, {QStringLiteral("--install")});
    QCOMPARE(r.code, 2);
}

// Supplies the main function of this test program. The class with Q_OBJECT stands in a source file
// and not in a header, so the code that moc makes for it has to be included below.
CLINOVA_TEST_MAIN(TestInstall)
#include "tst_install.moc"
