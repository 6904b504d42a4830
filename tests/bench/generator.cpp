// The ten-year practice generator (run on demand, never by the test run): makes the cached
// practice of a seed and scale on SQLite, MariaDB and PostgreSQL, prints how long each took and
// its size, and with --check runs the invariant checker on it.
//
//   generator [--scale 0.01] [--seed 26] [--engines sqlite,mariadb,postgres] [--force] [--check]
//   generator --drop clinova_bench_v1_s26_x1 [--engines ...]   (removes an old practice)
//
// The SQLite file goes into $CLINOVA_BENCH_CACHE (default ~/.cache/clinova-bench); the servers
// are the private test servers of scripts/dev-servers.sh (or scripts/test.sh), the databases
// named clinova_bench_v<version>_s<seed>_x<scale>. A complete practice already there is kept
// unless --force.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

#include "benchsupport.h"
#include "invariants.h"

namespace {
// Counts in decimal megabytes, so 12345678 bytes come out as "12.3 MB".
QString sizeText(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1);
}

// SQLite is measured by its file's size on disk. The servers are asked about the database they are
// connected to, so `location` plays no part for them and the practice must still be open as the
// default connection. The result is -1 when the size query gives no row.
qint64 databaseBytes(TestDb::Dialect dialect, const QString& location)
{
    // Built without a connection, the query takes the default one, which main() has just opened on
    // this engine.
    QSqlQuery q;
    if (dialect == TestDb::SQLite)
        return QFileInfo(location).size();
    if (dialect == TestDb::MySQL)
        q.exec(QStringLiteral("SELECT SUM(DATA_LENGTH + INDEX_LENGTH) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"));
    else
        q.exec(QStringLiteral("SELECT pg_database_size(current_database())"));
    return q.next() ? q.value(0).toLongLong() : -1;
}
} // namespace

int main(int argc, char** argv)
{
    // This comes before QApplication is built, so that what Qt reads from HOME at start-up is
    // already the moved one.
    TestSupport::isolate();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Generates the ten-year benchmark practice."));
    parser.addHelpOption();
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Scale of the practice (1: ten years of 400,000 invoices)."),
                                   QStringLiteral("fraction"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the practice."), QStringLiteral("number"));
    const QCommandLineOption engines(QStringLiteral("engines"), QStringLiteral("Engines: sqlite,mariadb,postgres."),
                                     QStringLiteral("list"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Generate again even when a complete practice exists."));
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Run the invariant checker afterwards."));
    const QCommandLineOption drop(QStringLiteral("drop"), QStringLiteral("Remove the practice of that name (clinova_bench_...)."),
                                  QStringLiteral("name"));
    parser.addOptions({scale, seed, engines, force, check, drop});
    parser.process(app);
    // Bench::options() and Bench::engines() take no arguments and read the environment, so the
    // command line is handed to them through it. These assignments must therefore stay ahead of
    // the first call of either. An option that is not given leaves its variable as the caller set
    // it.
    if (parser.isSet(scale))
        qputenv("CLINOVA_BENCH_SCALE", parser.value(scale).toLocal8Bit());
    if (parser.isSet(seed))
        qputenv("CLINOVA_BENCH_SEED", parser.value(seed).toLocal8Bit());
    if (parser.isSet(engines))
        qputenv("CLINOVA_BENCH_ENGINES", parser.value(engines).toLocal8Bit());

    // Dropping ends the program here, before a Cache is built, so no practice is generated. The
    // name is used as given for each selected engine; --scale and --seed have no effect on it.
    if (parser.isSet(drop)) {
        const QString name = parser.value(drop);
        for (TestDb::Dialect dialect : Bench::engines()) {
            QString why;
            const bool ok = Bench::dropPractice(dialect, name, &why);
            std::printf("%s: %s %s\n", qPrintable(TestDb::dialectName(dialect)), ok ? "removed" : "not removed:", qPrintable(why));
        }
        return 0;
    }

    const PracticeGen::Options options = Bench::options();
    // One Cache serves all engines of the run, so they share its generator and the same options.
    Bench::Cache cache(options);
    // Flushed line by line, because output sent to a pipe or file is otherwise buffered and a long
    // generation would look stuck.
    cache.progress = [](const QString& line) {
        std::printf("  %s\n", qPrintable(line));
        std::fflush(stdout);
    };
    // Started before counts() is called, so the "made in memory" time covers that call and the
    // printing of its lines, but no database work.
    QElapsedTimer simulated;
    simulated.start();
    std::printf("practice %s (scale %g, seed %u):\n", qPrintable(PracticeGen::databaseName(options)), options.scale, options.seed);
    for (const auto& entry : cache.generator().counts())
        std::printf("  %-18s %10lld\n", qPrintable(entry.first), static_cast<long long>(entry.second));
    std::printf("  made in memory in %.1f s\n", simulated.elapsed() / 1000.0);
    int failures = 0;
    for (TestDb::Dialect dialect : Bench::engines()) {
        const QString name = TestDb::dialectName(dialect);
        QElapsedTimer timer;
        timer.start();
        Db::ConnectionSettings connection;
        QString why;
        bool made = false;
        std::printf("%s (%s):\n", qPrintable(name), qPrintable(cache.location(dialect)));
        std::fflush(stdout);
        // The practice must be opened under the default connection's name: databaseBytes() and the
        // invariant check below both look it up there. An engine that fails is counted and the
        // loop goes on with the next one.
        if (!cache.open(dialect, QLatin1String(QSqlDatabase::defaultConnection), &connection, &why, parser.isSet(force), &made)) {
            std::printf("  FAILED: %s\n", qPrintable(why));
            ++failures;
            continue;
        }
        std::printf("  %s in %.1f s, %s\n", made ? "generated" : "found complete", timer.elapsed() / 1000.0,
                    qPrintable(sizeText(databaseBytes(dialect, cache.location(dialect)))));
        if (parser.isSet(check)) {
            QElapsedTimer checked;
            checked.start();
            QList<QPair<QString, double>> timings;
            // The timings are in milliseconds: only checks above 1000 are listed below, and 2500
            // is printed as "2.5 s".
            const QStringList violations = Invariants::check(QSqlDatabase::database(), 5, &timings);
            std::printf("  invariants: %s (%.1f s)\n",
                        violations.isEmpty() ? "all hold" : qPrintable(QStringLiteral("%1 violation lines").arg(violations.size())),
                        checked.elapsed() / 1000.0);
            for (const QString& v : violations)
                std::printf("    %s\n", qPrintable(v));
            for (const auto& t : timings)
                if (t.second > 1000)
                    std::printf("    %s took %.1f s\n", qPrintable(t.first), t.second / 1000);
            // An engine adds one failure however many violation lines it has.
            if (!violations.isEmpty())
                ++failures;
        }
        std::fflush(stdout);
        {
            // The handle lives in its own block so that it is gone before removeDatabase(), which
            // warns about a connection still in use while a copy exists. Passing false fetches the
            // connection without opening it again.
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            db.close();
        }
        // Frees the default name, which the next engine's practice is opened under.
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    // The exit code is 1 when an engine could not be opened or, with --check, broke an invariant,
    // so a calling script can tell.
    return failures ? 1 : 0;
}
