// The harness of the suite's benchmarks: the cached ten-year practice of each engine opened as
// the default connection with `settings` and `utils` set, operations timed N times after a
// warm-up beside their bare-SQL floor, and one table of medians printed and written as CSV.
//
// Environment (all optional):
//   CLINOVA_BENCH_SCALE    the practice's scale (default 1: the ten-year practice)
//   CLINOVA_BENCH_SEED     its seed (default 26)
//   CLINOVA_BENCH_ENGINES  engines to run, of "sqlite,mariadb,postgres" (default all three)
//   CLINOVA_BENCH_RUNS     timed runs per operation (default 20)
//   CLINOVA_BENCH_CACHE    folder of the cached SQLite files and backups (default the user's cache
//                          folder + "/clinova-bench"); MariaDB and PostgreSQL keep their practice
//                          as databases named "clinova_bench_v<version>_s<seed>_x<scale>"
//   CLINOVA_BENCH_CSV      where the table goes as CSV (default <build>/bench-results/<program>.csv)
// A practice that is missing is generated first (minutes at scale 1). The benchmarks write into
// it (new invoices and receipts, as stations do); the invariants keep holding.
#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

#include "dispensestore.h"
#include "practicegen.h"
#include "testsupport.h"

namespace Bench {

// Remembers the real cache folder; runs by itself before main(), so before TestSupport::isolate()
// moves HOME.
void captureEnvironment();
QString cacheDir();
PracticeGen::Options options();
QList<TestDb::Dialect> engines();
int runs();
QString csvPath(const QString& program);
QString engineName(TestDb::Dialect dialect);
// The rows of a benchmark's data function: a column "dialect", one row per engine of engines().
void addEngineRows();
// A benchmark database on an engine's server (SQLite: a file of the cache folder named so).
bool createServerDatabase(TestDb::Dialect dialect, const QString& name, QString* why = nullptr);
// Removes one; only names that begin with "clinova_bench_" are touched.
bool dropPractice(TestDb::Dialect dialect, const QString& name, QString* why = nullptr);
// Closes and removes a connection.
void closeConnection(const QString& name);

// The cached practice of an engine: found, or generated when missing (or when forced).
class Cache
{
public:
    explicit Cache(const PracticeGen::Options& options);
    ~Cache();
    // Opens the practice as the connection of that name (the suite's settings of the
    // connection in *connection). *made tells whether it was generated now.
    bool open(TestDb::Dialect dialect, const QString& connectionName, Db::ConnectionSettings* connection, QString* why,
              bool force = false, bool* made = nullptr);
    // Where the engine keeps it: the SQLite file, or the server database's name.
    QString location(TestDb::Dialect dialect) const;
    PracticeGen::Generator& generator() { return m_generator; }
    // Lines written while generating ("Owner: 100001 rows in 2.1 s" ...).
    std::function<void(const QString&)> progress;

private:
    PracticeGen::Options m_options;
    PracticeGen::Generator m_generator;
};

// A practice as the default connection, with `settings` and `utils` set (the Reception program,
// operator "mary" logged on, C-locale numbers, the source tree's templates, the practice's
// rounding, the clock on the practice's last day at 10:00). Every dialog is answered through the
// DialogSeam: the document engine's preview by "F5 Process", a log-on by `code`, any other box by
// its escape button.
class Session
{
public:
    Session();
    ~Session();
    bool start(TestDb::Dialect dialect, QString* why);
    void stop();
    TestDb::Dialect dialect() const { return m_dialect; }
    QString driver() const { return m_connection.driver; }
    Db::ConnectionSettings connection() const { return m_connection; }
    Cache& cache() { return *m_cache; }
    QString code; // the answer of the next log-on
    int previews = 0; // document previews answered

private:
    TestDb::Dialect m_dialect = TestDb::SQLite;
    Db::ConnectionSettings m_connection;
    std::unique_ptr<Cache> m_cache;
};

// One timed operation.
struct Result {
    QString operation;
    QString engine;
    int runs = 0;
    double median = 0; // ms
    double p90 = 0;
    double floor = -1; // ms, -1 without a floor
    QString note;
    double ratio() const { return floor > 0 ? median / floor : 0; }
};

// Runs setup (untimed), body and floor once as a warm-up, then `runs` times each, alternating,
// and takes the median and the 90th percentile of the body and the median of the floor. A body,
// setup or floor that returns false stops the measurement: *ok false (when given).
Result measure(const QString& operation, const QString& engine, int runs, const std::function<bool()>& body,
               const std::function<bool()>& floor, const std::function<bool()>& setup = {}, bool* ok = nullptr);
// One run of a long operation (a backup, a restore): its time as median and p90.
Result once(const QString& operation, const QString& engine, const std::function<bool()>& body,
            const std::function<bool()>& floor = {}, bool* ok = nullptr);
double percentile(QList<double> values, double fraction);

class Table
{
public:
    void add(const Result& result);
    QList<Result> results() const { return m_results; }
    QString text() const;
    void print() const;
    bool writeCsv(const QString& path, QString* why) const;
    // Prints the table and writes it to the program's CSV file (csvPath), saying where.
    void report(const QString& program) const;

private:
    QList<Result> m_results;
};

// An item's name as the dispense page stores it on a line (capitals), as the drug register
// matches it: "ITEM <code>" when the item is not found.
QString itemName(const QString& category, const QString& code);
// A sale of the dispense page on the practice's last day: `lines` lines of one each of the items
// (category, code), taken in turn from item `first` on; prices from `price` up.
QList<DispenseStore::Line> saleLines(const QList<QPair<QString, QString>>& items, int lines, int first = 0, double price = 10);
// The dispense page's store request of a client's animal on the practice's last day.
DispenseStore::Request saleRequest(int account, int pet);

// A bare Receipt row for a cash payment of `amount` on the practice's last day (the floor of the
// receipt benchmark): its number, -1 when it failed.
int insertReceipt(int account, double amount);
// The payment page's link of one open "I"/"IA" row to the receipt that paid it.
bool linkReceipt(int receipt, int account, int invoice);
// The payment page's store of a cash payment of `amount` on the practice's last day paying the
// invoices (ReceiptStore: row, posting and links in one transaction), then its document
// (Utility::processReceipt, preview processed): the receipt's number, -1 when it failed.
int payReceipt(int account, double amount, const QList<int>& invoices);

// The statement's rows read to their end (a floor); false when it failed.
bool readAll(const QString& sql, const QVariantList& values = QVariantList());

} // namespace Bench

// Opens the practice of an engine in a benchmark's test function (`session` a Bench::Session):
// an engine without a configured server is skipped, any other failure fails the test.
#define BENCH_SESSION_START(session, dialect)                                                      \
    do {                                                                                           \
        QString why_;                                                                              \
        QElapsedTimer opened_;                                                                     \
        opened_.start();                                                                           \
        if (!(session).start((dialect), &why_)) {                                                  \
            if (why_.contains(QLatin1String("not configured")))                                    \
                QSKIP(qPrintable(why_));                                                           \
            QFAIL(qPrintable(why_));                                                               \
        }                                                                                          \
        std::printf("%s: practice %s open after %.1f s\n", qPrintable(Bench::engineName(dialect)), \
                    qPrintable((session).cache().location(dialect)), opened_.elapsed() / 1000.0);  \
        std::fflush(stdout);                                                                       \
    } while (0)

#endif
