// Restores a backup file (see backupformat.h) into an open database that has the schema.
//
// Runs only the statement forms the backup writer makes: rows of the schema's tables with
// their own columns, and the ImageBlobs image updates. Each line is parsed and its values go
// to the database as bound parameters, so a line can change nothing but the rows it names.
// Any other line is refused and reported; a line the database refuses is reported too; both
// are skipped and the rest of the file goes on. Everything runs in one transaction committed
// at the end. Lines naming InvoiceItemArchive or JournalArchive land in InvoiceItem and
// Journal.
#ifndef BACKUPRESTORE_H
#define BACKUPRESTORE_H

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QString>
#include <QWidget>
#include <functional>

class BackupRestore
{
public:
    BackupRestore(const QSqlDatabase& db, const QString& settingsDriver);

    // Progress: the status text, and the bar's value and total.
    std::function<void(const QString&)> onStatus;
    std::function<void(int value, int total)> onProgress;
    // Parent of the message boxes.
    QWidget* parent = nullptr;

    enum Result { Restored, Unreadable };
    // Shows the critical box "Create Database" when the file cannot be read.
    Result run(const QString& fileName);

    int lineCount() const { return m_lines; }
    int failures() const { return m_failures; }       // refused and failed lines
    int rowsWritten() const { return m_rows; }

private:
    struct Target;
    bool restoreLine(const QString& text, int number);
    void report(const QString& driverText, const QString& databaseText, const QString& statement);
    bool resolveTable(const QString& written, QString* table, QString* why);
    bool execRows(QSqlQuery& q, const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                  QString* driverText, QString* databaseText, QString* statement);
    void afterRestore();

    QSqlDatabase m_db;
    QString m_driver;
    QStringList m_tables; // the tables of the target database, as it lists them
    QHash<QString, QSqlRecord> m_records;
    QHash<QString, QSet<QString>> m_sqliteNumbers; // number and date columns of SQLite tables
    int m_lines = 0;
    int m_failures = 0;
    int m_rows = 0;
};

#endif
