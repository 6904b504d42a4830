/*
 * Writes the suite's tables to a device as the SQL lines of a backup. write() walks the tables the
 * database lists, sends ImageBlobs to writeImages() and the others to writeTable(), and closes
 * with an end line made from the row count. Text reaches the device through put(), and the first
 * failure stops the run. m_error holds its text, while m_selectFailed tells a failed read from a
 * failed write.
 */
#include "backupwriter.h"

#include <QIODevice>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include "backupformat.h"
#include "schematables.h"

namespace {
// The most rows one REPLACE statement takes in optimized mode: 4000 rows become statements of
// 1999, 1999 and 2 rows.
constexpr int rowsPerLine = 1999;
}

BackupWriter::BackupWriter(const QSqlDatabase& db) : m_db(db) {}

const QStringList& BackupWriter::schemaNames()
{
    return SchemaTables::names();
}

// Gives a name listed in lower case its schema spelling, so that the backup does not depend on the
// server's case rules. Other names come back unchanged, and write() skips them unless the schema
// has them.
QString BackupWriter::tableName(const QString& listed)
{
    for (const QString& name : schemaNames())
        if (listed == name.toLower())
            return name;
    return listed;
}

bool BackupWriter::put(QIODevice* out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Compared in UTF-8 bytes, not characters; a short write counts as a failure too.
    if (out->write(bytes) != bytes.size()) {
        m_error = out->errorString();
        return false;
    }
    return true;
}

BackupWriter::Result BackupWriter::write(QIODevice* out)
{
    m_error.clear();
    m_selectFailed = false;
    m_rows = 0;
    for (const QString& listed : m_db.tables(QSql::Tables)) {
        // Only the suite's own tables: not SQLite's bookkeeping (sqlite_sequence, sqlite_stat1)
        // nor a scratch table left behind.
        const QString table = tableName(listed);
        if (!schemaNames().contains(table))
            continue;
        if (m_progress)
            m_progress(table);
        const bool ok = table == QLatin1String("ImageBlobs") ? writeImages(out) : writeTable(out, listed, table);
        // put() sets only m_error, so a failure without m_selectFailed came from the device.
        if (!ok)
            return m_selectFailed ? SelectFailed : WriteFailed;
    }
    // Written only after every table succeeded, so a backup that stopped early has no end line.
    return put(out, BackupFormat::endLine(m_rows) + QLatin1Char('\n')) ? Ok : WriteFailed;
}

bool BackupWriter::readFailed(const QSqlQuery& q)
{
    // A row that cannot be read (a step error) ends the loop like the last row would.
    if (!q.lastError().isValid())
        return false;
    m_selectFailed = true;
    m_error = q.lastError().text();
    return true;
}

bool BackupWriter::writeTable(QIODevice* out, const QString& listed, const QString& table)
{
    // The database describes the table under the name it lists (PostgreSQL: lower case).
    const QSqlRecord description = m_db.record(listed);
    if (description.isEmpty()) {
        m_selectFailed = true;
        m_error = QStringLiteral("the columns of the table %1 cannot be read").arg(table);
        return false;
    }
    QStringList columns;
    for (int i = 0; i < description.count(); ++i)
        columns << description.fieldName(i);
    const QString head = BackupFormat::head(table, columns);
    m_query = QSqlQuery(m_db);
    QSqlQuery& q = m_query;
    // Set before exec(), so that the driver need not keep rows already passed of a large table.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table)) {
        m_selectFailed = true;
        m_error = q.lastError().text();
        return false;
    }
    const int count = columns.size();
    int counter = 0;
    QVariantList values;
    while (q.next()) {
        values.clear();
        for (int i = 0; i < count; ++i)
            values << q.value(i);
        const QString row = BackupFormat::rowValues(values);
        QString text;
        // Plain mode writes one complete statement per row. Optimized mode leaves the statement
        // open after each row, because only the next row shows whether it continues with a comma
        // or a new line begins.
        if (!m_optimized) {
            text = head + row + QStringLiteral(")\n");
        } else if (counter == 0) {
            text = head + row + QLatin1Char(')');
            counter = 1;
        } else if (counter < rowsPerLine) {
            ++counter;
            text = QStringLiteral(",(") + row + QLatin1Char(')');
        } else {
            text = QLatin1Char('\n') + head + row + QLatin1Char(')');
            counter = 1;
        }
        if (!put(out, text))
            return false;
        ++m_rows;
    }
    if (readFailed(q))
        return false;
    // Ends the statement optimized mode left open; in plain mode, where each row has its own line
    // feed, it gives the empty line after the table.
    return put(out, QStringLiteral("\n"));
}

bool BackupWriter::writeImages(QIODevice* out)
{
    m_query = QSqlQuery(m_db);
    QSqlQuery& q = m_query;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Id, Image1, Image2, Image3, Image4, Image5 FROM ImageBlobs"))) {
        m_selectFailed = true;
        m_error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        QVariantList images;
        for (int i = 1; i <= 5; ++i)
            images << q.value(i);
        // One row becomes several lines, one per image, but counts once in m_rows.
        for (const QString& line : BackupFormat::imageLines(QString::number(q.value(0).toLongLong()), images))
            if (!put(out, line + QLatin1Char('\n')))
                return false;
        ++m_rows;
    }
    return !readFailed(q);
}
