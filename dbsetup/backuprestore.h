// Restores a backup file (see backupformat.h) into an open database that has the schema.
//
// Runs only the statement forms the backup writer makes: rows of the schema's tables with
// their own columns, and the ImageBlobs image updates. Each line is parsed and its values go
// to the database as bound parameters, so a line can change nothing but the rows it names.
// Any other line is refused and reported; a line the database refuses is reported too; both
// are skipped and the rest of the file goes on. Everything runs in one transaction committed
// at the end (its begin, its statements and its commit pass Db::statementHook, as the
// transaction layer's do). Lines naming InvoiceItemArchive or JournalArchive land in InvoiceItem and
// Journal.
//
// The file is read once, front to back, so a pipe or a device serves as well as a file. The
// restore fails (Failed, after one critical box, everything rolled back) when the file is not
// a backup: a line longer than any backup line, too many refused lines (the first few get a
// box each, then one summary box), a read error, or no row restored at all. An ImageBlobs row
// is stored whole with the pieces that follow it, so two rows of one id keep their own pieces.
// The closing line of the writer is checked: a missing one (a cut file, or an earlier version)
// gives a warning; a count that differs from the rows found gives a warning counted as failed.
//
// Consecutive row lines of one table and column list go to the database together, as
// statements of up to rowsPerStatement rows (fewer where the engine's limit of bound
// parameters asks for it), all within one savepoint; anything else first settles the rows
// gathered before it. When the database refuses such a batch, it is rolled back and its lines
// run again one by one, so that a refused line is found and reported as on its own.
#ifndef BACKUPRESTORE_H
#define BACKUPRESTORE_H

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QString>
#include <QWidget>
#include <functional>

#include "backupformat.h"

class BackupRestore
{
public:
    BackupRestore(const QSqlDatabase& db, const QString& settingsDriver);

    // Progress: the status text, and the bar's value and total.
    std::function<void(const QString&)> onStatus;
    std::function<void(int value, int total)> onProgress;
    // Parent of the message boxes.
    QWidget* parent = nullptr;

    enum Result { Restored, Unreadable, Failed };
    // Shows the critical box "Create Database" when the file cannot be opened (Unreadable) or
    // the restore failed (Failed).
    Result run(const QString& fileName);

    // Refused lines with a box of their own; the restore stops at stopAfterRefusals.
    static constexpr int shownRefusals = 5;
    static constexpr int stopAfterRefusals = 20;
    // Longest line a backup may hold (32 MiB less one byte, without its line feed).
    static constexpr qint64 longestLine = 33554431;
    // Rows of one statement, at most; a batch of lines is settled once it holds that many rows
    // or batchBytes of line text.
    static constexpr int rowsPerStatement = 500;
    static constexpr qint64 batchBytes = 4 * 1024 * 1024;
    // Parameters of one SQLite statement, at most (see flushBatch).
    static constexpr int sqliteParameters = 999;
    // The bound parameters one statement may hold on the driver's engine (SQLite: as the
    // library in use was built).
    static int parameterLimit(const QSqlDatabase& db, const QString& settingsDriver);
    // The parameters the restore puts in one statement: the engine's limit, and at most
    // sqliteParameters on SQLite.
    static int parametersPerStatement(const QSqlDatabase& db, const QString& settingsDriver);
    // The rows of one statement of that many columns.
    static int rowsPerStatementFor(int columns, int limit);

    int lineCount() const { return m_lines; }
    int failures() const { return m_failures; }       // refused and failed lines
    int rowsWritten() const { return m_rows; }

private:
    // A table and column list as a line writes them, resolved against the database.
    struct Target {
        bool usable = false;
        QString table;
        QList<QSqlField> fields;
        QList<bool> numeric;
        QString head;        // "REPLACE INTO <table> (<columns>) VALUES "
        QString rowMarks;    // "(?,?,...)"
    };
    // Row lines gathered for one batch.
    struct PendingLine {
        int number = 0;
        QString text;
        BackupFormat::Line line;
    };
    struct Batch {
        QString written;          // the table as written
        QStringList columns;      // as written
        Target target;
        QList<PendingLine> lines;
        int rows = 0;
        qint64 bytes = 0;
    };
    struct PendingImage {
        bool active = false;
        int number = 0;     // line number of its first line (from 0)
        QString text;       // its first line, for reports
        QString id;
        QVariantList pieces; // Image1..Image5
    };
    void handleLine(const QString& text, int number);
    bool restoreLine(const BackupFormat::Line& line, const QString& text, int number);
    void flushImage();
    void report(const QString& driverText, const QString& databaseText, const QString& statement);
    bool resolveTable(const QString& written, QString* table, QString* why);
    Target target(const QString& written, const QStringList& columns);
    bool describe(const QString& table, const QStringList& columns, Target* target, QString* databaseText);
    static QVariant bound(const QVariant& value, const QSqlField& field, bool numeric);
    bool batchable(const BackupFormat::Line& line);
    bool addToBatch(BackupFormat::Line&& line, const QString& text, int number);
    bool flushBatch();
    bool stopped() const { return m_stopLine >= 0; }
    bool execRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                  QString* driverText, QString* databaseText, QString* statement);
    void afterRestore();

    QSqlDatabase m_db;
    QString m_driver;
    QStringList m_tables; // the tables of the target database, as it lists them
    QHash<QString, QSqlRecord> m_records;
    QHash<QString, QSet<QString>> m_sqliteNumbers; // number and date columns of SQLite tables
    // The row statements prepared once for the whole restore, by their text.
    QHash<QString, QSqlQuery> m_prepared;
    QHash<QString, Target> m_targets; // by the table and columns as written
    Batch m_batch;
    int m_parameterLimit = 0;
    int m_stopLine = -1; // the line at which the refusals stopped the restore (from 0)
    int m_lines = 0;
    int m_failures = 0;
    int m_rows = 0;
    BackupFormat::Encoding m_encoding = BackupFormat::Undecided;
    PendingImage m_image;
    qint64 m_rowsInFile = 0; // rows of the lines read (whether the database took them or not)
    bool m_endSeen = false;
    qint64 m_endCount = 0;
    qint64 m_rowsAtEnd = 0;
};

#endif
