// Writes the suite's tables of a connection into a backup file (see backupformat.h): one block
// per table in the order the database lists them, rows as they are read, one row (or, in the
// optimized MySQL form, up to 1999 rows) per line, an empty line after each table but
// ImageBlobs, whose rows take five lines each, and the closing line with the count of rows.
// Tables that are not the suite's own (sqlite_sequence, sqlite_stat1, a scratch table) are left
// out: the restore would refuse them.
#ifndef BACKUPWRITER_H
#define BACKUPWRITER_H

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QIODevice;

class BackupWriter
{
public:
    explicit BackupWriter(const QSqlDatabase& db = QSqlDatabase::database());

    void setOptimized(bool on) { m_optimized = on; }
    // Called with the table name before each table is read.
    void setProgress(std::function<void(const QString&)> progress) { m_progress = std::move(progress); }

    enum Result { Ok, SelectFailed, WriteFailed };
    Result write(QIODevice* out);
    // The rows written by the last write().
    qint64 rowsWritten() const { return m_rows; }
    // The failed select (SelectFailed) and the error text (either failure).
    const QSqlQuery& failedQuery() const { return m_query; }
    QString errorText() const { return m_error; }

    // The name a listed table is written under: a listed name that is the lower-case form of
    // a schema name becomes that schema name; any other name stays as listed.
    static QString tableName(const QString& listed);
    // The suite's tables (SchemaTables::names()).
    static const QStringList& schemaNames();

    // Appends a value as BackupFormat::value() writes it, in UTF-8 (what value().toUtf8() gives,
    // made without the texts between).
    static void appendValue(QByteArray& bytes, const QVariant& value);

private:
    bool put(QIODevice* out, const QString& text);
    bool putBytes(QIODevice* out, const QByteArray& bytes);
    bool flush(QIODevice* out);
    bool writeTable(QIODevice* out, const QString& listed, const QString& table);
    bool writeImages(QIODevice* out);
    bool readFailed(const QSqlQuery& q);

    QSqlDatabase m_db;
    bool m_optimized = false;
    std::function<void(const QString&)> m_progress;
    QSqlQuery m_query;
    bool m_selectFailed = false;
    QString m_error;
    qint64 m_rows = 0;
    QByteArray m_buffer; // written to the device in pieces of about a megabyte
};

#endif
