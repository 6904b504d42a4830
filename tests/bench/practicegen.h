// The ten-year practice of the benchmarks: a deterministic, seeded practice (clients, patients,
// invoices with their lines, the ledger, receipts and their links, the price list with its
// stock trace, appointments, vaccinations, weighings, filed documents, images, queues and
// operators) spread over ten years that end on a fixed day, written into a database of the
// suite's own schema.
//
// The practice is made in memory first (simulate), then written to any number of databases
// (write): every engine gets the same rows. Figures agree with each other as the suite leaves
// them: each completed invoice has one Journal row whose Amount is the sum of its lines with the
// cash rounding of roundingStep(); receipts post the negated sum of their amounts and link the
// open rows they paid in full (CrossRef); stock equals what the trace received less what
// completed invoices, returns and pending invoices took; keys are never reused.
//
// At scale 1: 100,000 clients (each with the "Merchandise" pseudo-patient) and 200,000 animals,
// 400,000 invoices with 1,000,000 lines (a busiest day of 400 invoices in the last year and a
// busiest month), about 2,000,000 Journal rows and 300,000 receipts, 2,000 price-list items with
// 250,000 stock-trace lines, 300,000 appointments over six vets, 300,000 vaccinations, 500,000
// weighings, 200,000 documents, 100,000 images with their blobs, 40 entries in each queue.
#ifndef PRACTICEGEN_H
#define PRACTICEGEN_H

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace PracticeGen {

// Bumped whenever the rows made for a seed and scale change (cached databases carry it).
constexpr int version = 2;

struct Options {
    double scale = 1.0;
    quint32 seed = 26;
};

// The last day of the ten years; the first is ten years earlier plus one day.
QDate lastDay();
QDate firstDay();
// The busiest day (400 invoices at scale 1) and the first day of the busiest month.
QDate busiestDay();
QDate busiestMonth();
// "/Global/Rounding" of the practice (a step in cents) and the tax rate of SysInfo.
QString roundingStep();
// The practice's operators: login, initials, log-on code, vet (in the appointment book).
struct Operator {
    QString login;
    QString initials;
    QString code;
    bool vet;
};
QList<Operator> operators();

// The name of a practice's database or file (without extension): "clinova_bench_v<version>_s
// <seed>_x<scale>", the scale with "_" for its point ("clinova_bench_v1_s26_x0_01").
QString databaseName(const Options& options);

class Practice;

class Generator
{
public:
    explicit Generator(const Options& options);
    ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Makes the practice in memory (once; write() calls it when needed).
    void simulate();
    // Creates the schema through DbSchema::build on the open, empty database of the suite's
    // driver ("QSQLITE", "QMYSQL3", "QPSQL7") and writes every row with its number; the
    // secondary indexes of the schema are built after the load (the same build's Indexes part)
    // and checked, and the ledger's summary is made after them, built once from the ledger
    // (no trigger keeps it while the rows load). progress gets a line per table. False with
    // *why on the first failure.
    bool write(QSqlDatabase db, const QString& settingsDriver, QString* why,
               const std::function<void(const QString&)>& progress = {});
    // Rows per table that write() stores (the schema's initial rows included).
    QList<QPair<QString, qint64>> counts();
    // True when the database holds a complete practice of these options (the last table
    // written has its rows, every index of the schema exists and the ledger's summary with its
    // triggers is there).
    static bool complete(QSqlDatabase db, const QString& settingsDriver, const Options& options);
    // After write(), what a clinic's server does by itself to a loaded database: PostgreSQL's
    // tables are vacuumed and analyzed (nothing on the other engines). Not part of the load.
    static bool settle(QSqlDatabase db, const QString& settingsDriver, QString* why);

private:
    Options m_options;
    std::unique_ptr<Practice> m_practice;
};

// The secondary indexes of DbSchema::indexes(dialect) that the database lacks (empty: all there).
QStringList missingIndexes(QSqlDatabase db, const QString& settingsDriver);

} // namespace PracticeGen

#endif
