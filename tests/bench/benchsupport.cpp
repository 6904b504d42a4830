/*
 * Gives the benchmarks a generated practice for each database engine, a running Utility on top of
 * it, and the means to time operations and report them. Session::start opens the practice through
 * Cache::open, which reuses a complete one or fills a new one under a temporary name and publishes
 * it. The work then runs on Qt's default connection and the global utils, with dialogs answered by
 * a responder, until stop() takes it down again. measure() and once() turn timed calls into a
 * Result, and Table prints the results and writes them as CSV. The cache folder must be read from
 * the environment before the tests move HOME, so that happens during static initialization.
 */
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "receiptstore.h"
#include "clock.h"
#include "database.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "docprint.h"
#include "ledgersummary.h"
#include "money.h"
#include "paths.h"
#include "stocktables.h"
#include "utility.h"

namespace {
// A static inside a function is built on first use, so the string already exists when prepare()
// writes to it before main().
QString& realCache()
{
    static QString dir;
    return dir;
}

// An unset variable and one holding only blanks both come back as an empty string, so callers need
// a single isEmpty() test.
QString env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name)).trimmed();
}

// Before main() runs: the real cache folder (TestSupport::isolate() moves HOME later), and no
// QtTest watchdog for operations that take minutes (a backup, a restore, a generation). The
// practice holds a clinic's kind of data, and the backups written beside it a copy of all of it:
// every file a benchmark makes is its owner's alone.
bool prepare()
{
    // The mask is also inherited by processes started from this one, so it covers the files they
    // create as well.
    umask(077);
    Bench::captureEnvironment();
    // A timeout set by whoever starts the benchmark wins; otherwise it becomes 86400000 ms, which
    // is 24 hours.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    return true;
}
// The constant exists for its initializer: that is what makes prepare() run before main().
const bool prepared = prepare();
} // namespace

// Takes the bare practice name, for SQLite too, and builds the file path itself. A practice that
// does not exist counts as dropped. why may be null, as publish() passes it when the outcome does
// not matter.
bool Bench::dropPractice(TestDb::Dialect dialect, const QString& name, QString* why)
{
    // Only the benchmarks' own databases and files.
    if (!name.startsWith(QLatin1String("clinova_bench_")) || name.contains(QLatin1Char('/'))) {
        if (why)
            *why = QStringLiteral("%1 is not a benchmark practice").arg(name);
        return false;
    }
    // The side files go first and the main file last; success is judged by the main file alone, so
    // missing side files are no error.
    if (dialect == TestDb::SQLite) {
        const QString file = cacheDir() + QLatin1Char('/') + name + QStringLiteral(".sqlite");
        for (const char* suffix : {"-wal", "-shm", ""})
            QFile::remove(file + QLatin1String(suffix));
        return !QFileInfo::exists(file);
    }
    const QString drop = dialect == TestDb::MySQL ? QStringLiteral("DROP DATABASE IF EXISTS `%1`")
                                                  : QStringLiteral("DROP DATABASE IF EXISTS \"%1\"");
    return TestSupport::serverExec(dialect, drop.arg(name), why);
}

// For the server engines only: any dialect but MySQL gets the PostgreSQL statement. There is no IF
// NOT EXISTS, so a name already taken is a failure and an existing database is never filled by
// mistake. template0 is needed because PostgreSQL refuses an encoding that differs from that of
// another template.
bool Bench::createServerDatabase(TestDb::Dialect dialect, const QString& name, QString* why)
{
    const QString create = dialect == TestDb::MySQL
        ? QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
        : QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0");
    return TestSupport::serverExec(dialect, create.arg(name), why);
}

// The inner block destroys the QSqlDatabase handle before removeDatabase() runs; with a handle
// still alive Qt warns that the connection is in use. Queries on the connection must be gone by
// then too. The false keeps database() from opening a closed connection just to close it.
void Bench::closeConnection(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// CLINOVA_BENCH_CACHE names the folder itself; without it the folder is clinova-bench below
// XDG_CACHE_HOME, or below .cache in the home folder. A process that must share its parent's
// practice therefore needs the first variable set.
void Bench::captureEnvironment()
{
    QString dir = env("CLINOVA_BENCH_CACHE");
    if (dir.isEmpty()) {
        const QString xdg = env("XDG_CACHE_HOME");
        dir = (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : xdg) + QStringLiteral("/clinova-bench");
    }
    realCache() = QDir::cleanPath(dir);
}

QString Bench::cacheDir()
{
    // Covers a call made during static initialization, before prepare() has had its turn.
    if (realCache().isEmpty())
        captureEnvironment();
    QDir().mkpath(realCache());
    // A folder made by an earlier version was left open to every user.
    QFile::setPermissions(realCache(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return realCache();
}

// Values that are missing or cannot be read leave the generator's defaults in place. A scale must
// be above 0, while a seed of 0 is accepted.
PracticeGen::Options Bench::options()
{
    PracticeGen::Options o;
    bool ok = false;
    const double scale = env("CLINOVA_BENCH_SCALE").toDouble(&ok);
    if (ok && scale > 0)
        o.scale = scale;
    const uint seed = env("CLINOVA_BENCH_SEED").toUInt(&ok);
    if (ok)
        o.seed = seed;
    return o;
}

// Looks for parts of words, so "mariadb,sqlite" selects both, and the result is in the order of
// the tests below, SQLite first, whatever the order in the variable. Unset means all three
// engines; text that matches none gives an empty list and so no rows.
QList<TestDb::Dialect> Bench::engines()
{
    const QString list = env("CLINOVA_BENCH_ENGINES").toLower();
    QList<TestDb::Dialect> engines;
    if (list.isEmpty() || list.contains(QLatin1String("sqlite")))
        engines << TestDb::SQLite;
    if (list.isEmpty() || list.contains(QLatin1String("maria")) || list.contains(QLatin1String("mysql")))
        engines << TestDb::MySQL;
    if (list.isEmpty() || list.contains(QLatin1String("postgres")) || list.contains(QLatin1String("pgsql")))
        engines << TestDb::PostgreSQL;
    return engines;
}

// toInt() gives 0 for unset or unreadable text, so that case and negative numbers both end at 20.
int Bench::runs()
{
    const int n = env("CLINOVA_BENCH_RUNS").toInt();
    return n > 0 ? n : 20;
}

QString Bench::csvPath(const QString& program)
{
    const QString path = env("CLINOVA_BENCH_CSV");
    return path.isEmpty() ? TestSupport::buildPath(QStringLiteral("bench-results/%1.csv").arg(program)) : path;
}

QString Bench::engineName(TestDb::Dialect dialect)
{
    return dialect == TestDb::SQLite ? QStringLiteral("SQLite WAL") : TestDb::dialectName(dialect);
}

// ---------------------------------------------------------------------------------------------

Bench::Cache::Cache(const PracticeGen::Options& options) : m_options(options), m_generator(options) {}

Bench::Cache::~Cache() = default;

// The two kinds of result are not interchangeable: SQLite gets a full file path, a server a
// database name. dropPractice() wants a name, so only the server branches may hand it this value.
QString Bench::Cache::location(TestDb::Dialect dialect) const
{
    const QString name = PracticeGen::databaseName(m_options);
    return dialect == TestDb::SQLite ? cacheDir() + QLatin1Char('/') + name + QStringLiteral(".sqlite") : name;
}

namespace {
// The error text carries just the first 120 characters of the statement, since a RENAME TABLE over
// a whole practice lists every table.
bool run(QSqlDatabase db, const QString& sql, QString* why)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (why)
        *why = QStringLiteral("%1: %2").arg(sql.left(120), q.lastError().text());
    return false;
}

// The server databases whose names begin with prefix (the abandoned fills of a practice).
QStringList serverDatabases(TestDb::Dialect dialect, const QString& prefix)
{
    // An empty list can also mean that the server could not be reached or asked; the caller then
    // has nothing to remove and goes on.
    QStringList names;
    Db::ConnectionSettings c;
    // The listing needs some database to connect to, and these two are there before any practice
    // is.
    const QString admin = dialect == TestDb::MySQL ? QStringLiteral("information_schema") : QStringLiteral("postgres");
    if (!TestSupport::serverConnection(dialect, admin, &c))
        return names;
    const QString connection = QStringLiteral("bench_list");
    QString error;
    if (Db::open(c, &error, connection)) {
        QSqlQuery q(QSqlDatabase::database(connection));
        q.prepare(dialect == TestDb::MySQL ? QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA")
                                           : QStringLiteral("SELECT datname FROM pg_database"));
        // startsWith() takes the prefix literally, whereas in an SQL LIKE its underscores would
        // match any character.
        if (q.exec())
            while (q.next())
                if (q.value(0).toString().startsWith(prefix))
                    names << q.value(0).toString();
    }
    Bench::closeConnection(connection);
    return names;
}

// Gives the whole filled practice the practice's own name in one step, so that a process that
// opens it sees either no practice or the whole of it. SQLite: the file is renamed over the old
// one; PostgreSQL: the database is renamed; MariaDB, which cannot rename a database: every table
// moves in one RENAME TABLE (atomic), the ledger triggers, which cannot move between databases,
// are made again on the moved tables.
bool publish(TestDb::Dialect dialect, const QString& part, const QString& where, QString* why)
{
    // The old practice's side files must be gone before the rename: SQLite finds a log or journal
    // by the name of the main file, and one left behind would be taken to belong to the new
    // practice.
    if (dialect == TestDb::SQLite) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(where + QLatin1String(suffix));
        // std::rename() replaces an existing target on POSIX systems, which QFile::rename()
        // refuses to do. From here on why is written without a null test, so publish() needs a
        // real pointer.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(where).constData()) != 0) {
            *why = QStringLiteral("cannot rename %1 to %2").arg(part, where);
            return false;
        }
        return true;
    }
    // The result can be ignored: if the old database is still there, the rename or the CREATE
    // DATABASE below fails on the taken name and reports that.
    Bench::dropPractice(dialect, where, nullptr);
    if (dialect == TestDb::PostgreSQL)
        return TestSupport::serverExec(dialect, QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(part, where), why);
    if (!Bench::createServerDatabase(dialect, where, why))
        return false;
    Db::ConnectionSettings c;
    // Connects to the part database, so that DATABASE() in the table listing below means the part
    // and not the target.
    TestSupport::serverConnection(dialect, part, &c);
    const QString connection = QStringLiteral("bench_publish");
    QString error;
    bool ok = Db::open(c, &error, connection);
    if (!ok)
        *why = error;
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(connection);
        // Must be asked before the triggers are dropped, as the answer decides whether they are
        // made again on the moved tables.
        const bool triggers = LedgerSummary::isInstalled(db, DbSchema::MySql);
        // Once ok is false the remaining statements are skipped, here and in the steps below, so
        // why keeps the first error.
        for (const QString& statement : LedgerSummary::dropTriggerStatements(DbSchema::MySql))
            ok = ok && run(db, statement, why);
        // Each table becomes one pair: with part p_part7 and target p, Journal gives
        // `p_part7`.`Journal` TO `p`.`Journal`.
        QStringList moves;
        QSqlQuery q(db);
        if (ok && q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()")))
            while (q.next())
                moves << QStringLiteral("`%1`.`%3` TO `%2`.`%3`").arg(part, where, q.value(0).toString());
        // Lets go of the finished listing and its result before the tables move on the same
        // connection.
        q = QSqlQuery();
        // An empty list counts as a failure, so a listing that failed or found nothing does not
        // publish an empty database.
        ok = ok && !moves.isEmpty() && run(db, QStringLiteral("RENAME TABLE ") + moves.join(QStringLiteral(", ")), why);
        // The connection is still in the part database, which has just been emptied; table names
        // without a database must now be looked up in the target.
        ok = ok && run(db, QStringLiteral("USE `%1`").arg(where), why);
        if (ok && triggers)
            for (const QString& statement : LedgerSummary::triggerStatements(DbSchema::MySql))
                ok = ok && run(db, statement, why);
    }
    Bench::closeConnection(connection);
    // Only the emptied shell is left to drop. After a failure the part stays, and open() removes
    // it.
    if (ok)
        Bench::dropPractice(dialect, part, nullptr);
    return ok;
}
} // namespace

// On success the practice is open under connectionName, *connection holds its settings, and *made
// tells whether it was generated just now. force generates it again even when a complete one
// exists. why and connection must not be null; made may be. The lock is released on return, so
// many processes can then work on the practice at once.
bool Bench::Cache::open(TestDb::Dialect dialect, const QString& connectionName, Db::ConnectionSettings* connection,
                        QString* why, bool force, bool* made)
{
    if (made)
        *made = false;
    const QString where = location(dialect);
    Db::ConnectionSettings c;
    // The words "not configured" in this message matter: the stations benchmark looks for them to
    // skip the engine, while any other text makes it fail.
    if (!TestSupport::serverConnection(dialect, where, &c)) {
        *why = QStringLiteral("%1 test server not configured").arg(TestDb::dialectName(dialect));
        return false;
    }
    // One process at a time looks at the practice and fills it; the others wait here and then
    // find it whole. A lock left by a process that died is taken over.
    QLockFile lock(cacheDir()
                   + QStringLiteral("/%1.%2.lock").arg(PracticeGen::databaseName(m_options), TestDb::dialectName(dialect).toLower()));
    // 0 turns off expiry by age. With the default of 30 seconds a waiting process could take the
    // lock from one that is still busy with a fill lasting minutes.
    lock.setStaleLockTime(0);
    // Waits without a limit, so false does not mean that another process holds the lock but that
    // the lock file could not be made.
    if (!lock.lock()) {
        *why = QStringLiteral("cannot lock the practice cache %1").arg(cacheDir());
        return false;
    }
    QString error;
    if (!force) {
        // SQLite by default creates a missing file when opening it, so its existence is tested
        // first; a server reports a missing database by failing to open it.
        bool present = dialect == TestDb::SQLite ? QFileInfo::exists(where) : true;
        if (present && Db::open(c, &error, connectionName)) {
            // A practice that opens but is not complete for these options falls through and is
            // generated anew.
            if (PracticeGen::Generator::complete(QSqlDatabase::database(connectionName), c.driver, m_options)) {
                *connection = c;
                return true;
            }
        }
        // The name is used again for the database being filled, so the unusable connection has to
        // go first.
        closeConnection(connectionName);
    }
    // Generate it under a name of this process's own, which gets the practice's name when the
    // practice is whole: whoever opens the practice meanwhile finds the old one or none, never
    // one half filled. What an earlier fill that died left is removed first.
    Db::ConnectionSettings target = c;
    // Holding the lock is what makes removing the parts right: no other process can be filling
    // this practice now. The patterns match names such as x.sqlite.4711.part together with side
    // files like x.sqlite.4711.part-wal, and also parts without a process number.
    if (dialect == TestDb::SQLite) {
        const QString file = QFileInfo(where).fileName();
        for (const QFileInfo& left :
             QDir(cacheDir()).entryInfoList({file + QStringLiteral(".*.part*"), file + QStringLiteral(".part*")}, QDir::Files))
            QFile::remove(left.absoluteFilePath());
        target.database = where + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
        if (!Paths::createPrivateFile(target.database, &error)) {
            *why = error;
            return false;
        }
    } else {
        // The process number follows the practice's name, as in name_part4711, so the part keeps
        // the beginning that dropPractice() insists on, and one prefix finds every leftover.
        const QString prefix = where + QStringLiteral("_part");
        for (const QString& left : serverDatabases(dialect, prefix))
            dropPractice(dialect, left, nullptr);
        target.database = prefix + QString::number(QCoreApplication::applicationPid());
        if (!createServerDatabase(dialect, target.database, &error)) {
            *why = QStringLiteral("cannot create %1: %2").arg(target.database, error);
            return false;
        }
    }
    if (!Db::open(target, &error, connectionName)) {
        *why = error;
        return false;
    }
    // Covers filling, settling and publishing; the check of an existing practice and the wait for
    // the lock are not in it.
    QElapsedTimer timer;
    timer.start();
    bool written = m_generator.write(QSqlDatabase::database(connectionName), target.driver, why, progress);
    if (written) {
        QElapsedTimer settled;
        settled.start();
        written = PracticeGen::Generator::settle(QSqlDatabase::database(connectionName), target.driver, why);
        if (written && progress && dialect == TestDb::PostgreSQL)
            progress(QStringLiteral("vacuumed and analyzed in %1 s").arg(settled.elapsed() / 1000.0, 0, 'f', 1));
    }
    // Must come before publish(): closing SQLite's last connection brings the write-ahead log into
    // the main file, the only one that is renamed, and PostgreSQL does not rename a database with
    // sessions connected.
    closeConnection(connectionName);
    if (!written || !publish(dialect, target.database, where, why)) {
        if (dialect == TestDb::SQLite)
            QFile::remove(target.database);
        else
            dropPractice(dialect, target.database, nullptr);
        return false;
    }
    if (progress)
        progress(QStringLiteral("%1 generated in %2 s").arg(TestDb::dialectName(dialect)).arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    // Opened again through c, which still carries the practice's own name; target was the copy
    // that pointed to the part.
    if (!Db::open(c, &error, connectionName)) {
        *why = error;
        return false;
    }
    if (made)
        *made = true;
    *connection = c;
    return true;
}

// ---------------------------------------------------------------------------------------------

Bench::Session::Session() = default;

Bench::Session::~Session()
{
    stop();
}

// Can be called again on the same object, as the stations benchmark does before and after its
// workers run. After a failure the caller needs to do nothing more: whatever was opened is closed
// by stop(), at the latest from the destructor.
bool Bench::Session::start(TestDb::Dialect dialect, QString* why)
{
    stop();
    m_dialect = dialect;
    m_cache.reset(new Cache(options()));
    m_cache->progress = [](const QString& line) {
        std::printf("  %s\n", qPrintable(line));
        std::fflush(stdout);
    };
    // The practice goes on Qt's default connection because a QSqlQuery made without a database, as
    // in readAll() and itemName(), uses that one.
    if (!m_cache->open(dialect, QLatin1String(QSqlDatabase::defaultConnection), &m_connection, why))
        return false;
    // The connection and the options are written and synced before Utility is created, so they are
    // in place when initClass() runs.
    settings = TestSupport::freshSettings();
    Db::writeSettings(settings, m_connection);
    settings->setValue(QStringLiteral("/Global/Rounding"), PracticeGen::roundingStep());
    settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
    settings->sync();
    // Stops the clock at 10:00 on the practice's last day, the same day that saleLines(),
    // saleRequest() and payReceipt() put on their rows.
    Clock::set(QDateTime(PracticeGen::lastDay(), QTime(10, 0)));
    utils = new Utility(QStringLiteral("Reception"));
    if (!utils->initClass(false)) {
        *why = QStringLiteral("initClass failed");
        stop();
        return false;
    }
    utils->setLocale(QStringLiteral("C"));
    // The same name as the cashier in the sale and receipt requests below. A benchmark with
    // several operators sets its own after start().
    utils->login = QStringLiteral("mary");
    utils->loginKey = QStringLiteral("mary");
    DialogSeam::reset();
    // Stands in for the user. A dialog that is not a DocPrint gets 0, as if rejected; a text
    // prompt gets the member code; everything else gets an empty QVariant. It captures this, so it
    // must not outlive the session.
    DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
        if (r.kind == QLatin1String("dialog")) {
            auto* engine = qobject_cast<DocPrint*>(r.object);
            if (!engine)
                return 0;
            ++previews;
            // Queued before exec() blocks, so the click arrives inside the dialog's own event
            // loop. With engine as the context, the call is dropped if the dialog is destroyed
            // first.
            QTimer::singleShot(0, engine, [engine] {
                engine->pushButton2->click(); // "F5 Process"
                // A preview still open after the click is rejected, otherwise exec() would never
                // return and the benchmark would hang.
                if (engine->isVisible())
                    engine->reject();
            });
            return engine->exec();
        }
        if (r.kind == QLatin1String("getText"))
            return code;
        return QVariant();
    });
    return true;
}

// Does no harm when nothing is running or when called twice. Utility goes first, while its
// connection is still open, and the connection is closed last.
void Bench::Session::stop()
{
    if (utils) {
        delete utils; // deletes the settings store too
        utils = nullptr;
        // Only forgotten here, as it was deleted together with utils; deleting it again would free
        // it twice.
        settings = nullptr;
    }
    // Removes the responder, which points to this session.
    DialogSeam::reset();
    closeConnection(QLatin1String(QSqlDatabase::defaultConnection));
    m_cache.reset();
}

// ---------------------------------------------------------------------------------------------

double Bench::percentile(QList<double> values, double fraction)
{
    // values is a copy, so sorting leaves the caller's list in the order measured. No values give
    // 0.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    // The median averages the two middle values of an even count: of 20 it takes those at index 9
    // and 10.
    if (fraction == 0.5)
        return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
    // Other fractions take an existing value by nearest rank: 0.9 of 20 values gives ceil(18) - 1
    // = 17, the 18th smallest. The clamp keeps fractions of 0 or 1 within the list.
    const int rank = std::clamp(int(std::ceil(fraction * n)) - 1, 0, n - 1);
    return values.at(rank);
}

namespace {
// Adds the time in milliseconds even when f fails, so a failed call still counts among the times.
bool timed(const std::function<bool()>& f, QList<double>* times)
{
    QElapsedTimer t;
    t.start();
    const bool ok = f();
    times->append(t.nsecsElapsed() / 1e6);
    return ok;
}
} // namespace

// Calls setup, body and floor in turn for each run, with setup outside the timing. The floor is
// timed right after the body, so both meet similar conditions. The first failure ends the loop and
// marks the result "failed", with the figures gathered until then.
Bench::Result Bench::measure(const QString& operation, const QString& engine, int runs, const std::function<bool()>& body,
                             const std::function<bool()>& floor, const std::function<bool()>& setup, bool* ok)
{
    Result r;
    r.operation = operation;
    r.engine = engine;
    QList<double> times, floors, ignored;
    bool good = true;
    // Starts at -1 for one warm-up round whose times go to ignored: 20 runs call body 21 times and
    // keep 20 values.
    for (int i = -1; i < runs && good; ++i) {
        if (setup && !setup()) {
            good = false;
            break;
        }
        good = timed(body, i < 0 ? &ignored : &times);
        if (good && floor)
            good = timed(floor, i < 0 ? &ignored : &floors);
    }
    r.runs = int(times.size());
    r.median = percentile(times, 0.5);
    r.p90 = percentile(times, 0.9);
    // -1 stands for "no floor measured", which the tables show as a dash or an empty field.
    r.floor = floor ? percentile(floors, 0.5) : -1;
    if (!good)
        r.note = QStringLiteral("failed");
    if (ok)
        *ok = good;
    return r;
}

// For operations too long to repeat: there is no warm-up, and the single time serves as both
// median and 90th percentile.
Bench::Result Bench::once(const QString& operation, const QString& engine, const std::function<bool()>& body,
                          const std::function<bool()>& floor, bool* ok)
{
    Result r;
    r.operation = operation;
    r.engine = engine;
    QList<double> times, floors;
    bool good = timed(body, &times);
    if (good && floor)
        good = timed(floor, &floors);
    r.runs = 1;
    r.median = r.p90 = times.value(0);
    r.floor = floor && !floors.isEmpty() ? floors.at(0) : -1;
    r.note = good ? QStringLiteral("one run") : QStringLiteral("failed");
    if (ok)
        *ok = good;
    return r;
}

void Bench::Table::add(const Result& result)
{
    // Kept for the final table and also printed at once, so a long benchmark shows each figure as
    // it comes.
    m_results << result;
    std::printf("  %-44s %-11s median %10.2f ms  p90 %10.2f ms  floor %10s  %s\n", qPrintable(result.operation),
                qPrintable(result.engine), result.median, result.p90,
                result.floor >= 0 ? qPrintable(QString::number(result.floor, 'f', 2) + QStringLiteral(" ms")) : "-",
                qPrintable(result.note));
    std::fflush(stdout);
}

QString Bench::Table::text() const
{
    QString out = QStringLiteral("| operation | engine | runs | median ms | p90 ms | floor ms | ratio | note |\n"
                                 "|---|---|---:|---:|---:|---:|---:|---|\n");
    // The ratio is asked for only when the floor is above 0, which leaves out both the -1 of a
    // missing floor and a division by zero.
    for (const Result& r : m_results)
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                   .arg(r.operation, r.engine)
                   .arg(r.runs)
                   .arg(r.median, 0, 'f', 2)
                   .arg(r.p90, 0, 'f', 2)
                   .arg(r.floor >= 0 ? QString::number(r.floor, 'f', 2) : QStringLiteral("-"),
                        r.floor > 0 ? QString::number(r.ratio(), 'f', 2) : QStringLiteral("-"), r.note);
    return out;
}

void Bench::Table::print() const
{
    std::printf("\n%s\n", qPrintable(text()));
    std::fflush(stdout);
}

// A CSV that cannot be written is only mentioned on the output; the benchmark does not fail for
// it.
void Bench::Table::report(const QString& program) const
{
    print();
    QString why;
    const QString path = csvPath(program);
    if (writeCsv(path, &why))
        std::printf("table written to %s\n", qPrintable(path));
    else
        std::printf("table not written to %s: %s\n", qPrintable(path), qPrintable(why));
    std::fflush(stdout);
}

// For the data function of a test: one row per chosen engine, the dialect stored as an int that
// the test casts back.
void Bench::addEngineRows()
{
    QTest::addColumn<int>("dialect");
    for (TestDb::Dialect d : engines())
        QTest::newRow(qPrintable(TestDb::dialectName(d))) << int(d);
}

bool Bench::Table::writeCsv(const QString& path, QString* why) const
{
    // Creates the folders on the way to the file; a table from an earlier run is overwritten.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (why)
            *why = file.errorString();
        return false;
    }
    // Doubles the quotes inside a field and wraps the whole, so a note may hold commas: say "x",
    // now becomes "say ""x"", now".
    auto quoted = [](QString s) { return QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    QString out = QStringLiteral("operation,engine,runs,median_ms,p90_ms,floor_ms,ratio,note\n");
    for (const Result& r : m_results)
        out += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8\n")
                   .arg(quoted(r.operation), quoted(r.engine))
                   .arg(r.runs)
                   .arg(r.median, 0, 'f', 3)
                   .arg(r.p90, 0, 'f', 3)
                   .arg(r.floor >= 0 ? QString::number(r.floor, 'f', 3) : QString(),
                        r.floor > 0 ? QString::number(r.ratio(), 'f', 3) : QString(), quoted(r.note));
    file.write(out.toUtf8());
    return file.error() == QFileDevice::NoError;
}

QString Bench::itemName(const QString& category, const QString& code)
{
    // Read once per item and connection name: the stores measured do not pay for it.
    static QHash<QString, QString> names;
    const QString key = QSqlDatabase::database().connectionName() + QLatin1Char('/') + category + QLatin1Char('/') + code;
    const auto found = names.constFind(key);
    if (found != names.constEnd())
        return *found;
    QString name = QStringLiteral("ITEM %1").arg(code);
    // A table name cannot be bound as a value, so the category goes into the SQL only after it is
    // known as a stock table. For any other category, or a code not found, the name stays "ITEM"
    // and the code, and that is remembered too.
    if (StockTables::isCategoryTable(category)) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT Description FROM %1 WHERE Code=?").arg(category));
        q.addBindValue(code);
        if (q.exec() && q.next())
            name = q.value(0).toString().toUpper();
    }
    names.insert(key, name);
    return name;
}

QList<DispenseStore::Line> Bench::saleLines(const QList<QPair<QString, QString>>& items, int lines, int first, double price)
{
    const QString today = PracticeGen::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
    QList<DispenseStore::Line> list;
    for (int i = 0; i < lines && !items.isEmpty(); ++i) {
        // Steps through the items by 3 and wraps around. With 10 items and first = 1 the lines
        // take 1, 4, 7, 0, 3, 6, 9, 2, 5, 8: every item once, in an order that changes with first.
        // With a count divisible by 3, items would repeat. The loop condition keeps an empty list
        // from reaching the modulo.
        const auto& item = items.at((first + i * 3) % items.size());
        DispenseStore::Line line;
        line.vet = QStringLiteral("AB");
        line.quantity = 1;
        line.description = itemName(item.first, item.second);
        line.descriptionAlt = line.description;
        // Each line costs 1 more than the one before, so ten lines from 10 run up to 19.
        line.price = price + i;
        line.category = item.first;
        line.code = item.second;
        line.unit = QStringLiteral("each");
        line.unitAlt = line.unit;
        line.date = today;
        line.tax1 = QStringLiteral("Y");
        line.tax2 = QStringLiteral("N");
        list << line;
    }
    return list;
}

DispenseStore::Request Bench::saleRequest(int account, int pet)
{
    DispenseStore::Request request;
    request.account = account;
    request.pet = pet;
    request.tax1 = 0.15;
    request.cashier = QStringLiteral("mary");
    request.today = PracticeGen::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
    return request;
}

// Writes only the receipt row, all of it in cash; unlike payReceipt() it neither links invoices
// nor calls processReceipt().
int Bench::insertReceipt(int account, double amount)
{
    int number = -1;
    Db::transact([&](DbWork& w) {
        // Db::transact may run this function again after a deadlock or a busy database, so each
        // try begins without the number of the last one.
        number = -1;
        const QString today = PracticeGen::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
        if (!w.exec(QStringLiteral("INSERT INTO Receipt (MyDate,AccountNumber,CashAmount,ChequeAmount,CardAmount,EFTAmount,"
                                   "DiscountAmount,BadDebtAmount,PayRef,Tendered,ChangeDue,Balance,Cashier) "
                                   "VALUES (?,?,?,'0.00','0.00','0.00','0.00','0.00','',?,'0.00','0.00','mary')"),
                    {today, account, Money::sqlAmount(amount), Money::sqlAmount(amount)}))
            return false;
        // The sequence name is for PostgreSQL, where the new number is read from a sequence.
        number = int(w.lastId(QStringLiteral("receipt_mynumber_seq")));
        return number > 0;
    });
    return number;
}

// Goes the way of the payment page: the receipt is stored with its links, then completed by
// processReceipt(). Cash and tendered are equal, so no change is due. Returns the receipt's
// number, or -1 when either step fails; a receipt stored before the second step failed is not
// removed here.
int Bench::payReceipt(int account, double amount, const QList<int>& invoices)
{
    ReceiptStore::Request request;
    request.account = account;
    request.today = PracticeGen::lastDay().toString(QStringLiteral("yyyy-MM-dd"));
    request.cash = amount;
    request.tendered = amount;
    request.cashier = QStringLiteral("mary");
    for (int invoice : invoices)
        request.links << ReceiptStore::OpenRow{QStringLiteral("I"), invoice, 0, true};
    const ReceiptStore::Result stored = ReceiptStore::store(request);
    if (!stored.committed() || utils->processReceipt(stored.number, true, amount, 0) != 1)
        return -1;
    return stored.number;
}

// Sets the receipt's number on the invoice's 'I' and 'IA' rows alike; the account in the condition
// keeps rows of other clients out. True means that the transaction was committed.
bool Bench::linkReceipt(int receipt, int account, int invoice)
{
    return Db::transact([&](DbWork& w) {
        return w.exec(QStringLiteral("UPDATE Journal SET CrossRef=? WHERE AccountNumber=? AND (Description='I' OR Description='IA') "
                                     "AND MyNumber=?"),
                      {receipt, account, invoice});
    }).committed();
}

bool Bench::readAll(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    // Set before the query runs, so Qt need not keep rows already passed; a long result is read
    // without piling up in memory.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return false;
    // The empty loop is the work to be measured: it fetches every row and not just the first.
    while (q.next()) {
    }
    return true;
}
