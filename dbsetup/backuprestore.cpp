#include "backuprestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "backupformat.h"
#include "database.h"
#include "dbtransaction.h"
#include "dbschema.h"
#include "dialogseam.h"
#include "ledgersummary.h"

namespace {

QString shown(const QString& statement)
{
    // A row of images is megabytes long; the box shows its start.
    return statement.size() > 400 ? statement.left(400) + QStringLiteral(" ...") : statement;
}

bool isNumberOrDate(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return true;
    default:
        return false;
    }
}

// SQLite's page cache held large for the restore (the indexes of a large practice are written
// all over), and given back as it was afterwards.
class RestoreCache
{
public:
    RestoreCache(const QSqlDatabase& db, const QString& driver) : m_db(db)
    {
        if (DbSchema::dialectOf(driver) != DbSchema::Sqlite)
            return;
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("PRAGMA cache_size")) && q.next()) {
            m_before = q.value(0).toString();
            q.exec(QStringLiteral("PRAGMA cache_size=-262144")); // 256 MiB at most
        }
    }
    ~RestoreCache()
    {
        bool number = false;
        const qlonglong before = m_before.toLongLong(&number);
        if (number)
            QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size=%1").arg(before));
    }

private:
    QSqlDatabase m_db;
    QString m_before;
};

// SQLite: the restore's one large transaction written with a rollback journal instead of the
// WAL, and the WAL put back afterwards. In WAL every page of the load goes to the log and then
// again into the file at the checkpoint (a ten-year practice: 1.7 GB twice); a rollback journal
// holds only the pages that were there before the transaction, so the rows are written once.
// The commit stays as safe (synchronous stays FULL: the journal, then the file, reach the disk
// before the commit is reported), and a restore stopped anywhere is rolled back from the
// journal when the file is next opened, as it would be from the log. The switch needs the only
// connection to the file: where another one has it open, the restore keeps the WAL.
class RestoreJournal
{
public:
    RestoreJournal(const QSqlDatabase& db, const QString& driver) : m_db(db)
    {
        if (DbSchema::dialectOf(driver) != DbSchema::Sqlite)
            return;
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next()
            || q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            return;
        m_switched = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next()
            && q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    }
    ~RestoreJournal()
    {
        if (m_switched)
            QSqlQuery(m_db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }

private:
    QSqlDatabase m_db;
    bool m_switched = false;
};

} // namespace

BackupRestore::BackupRestore(const QSqlDatabase& db, const QString& settingsDriver)
    : m_db(db), m_driver(settingsDriver)
{
}

void BackupRestore::report(const QString& driverText, const QString& databaseText, const QString& statement)
{
    // A file that is no backup would give a box per line: the first few are shown, the rest
    // end in one summary box.
    if (++m_failures <= shownRefusals)
        DialogSeam::warning(parent, driverText, databaseText + QLatin1Char('\n') + shown(statement));
}

bool BackupRestore::resolveTable(const QString& written, QString* table, QString* why)
{
    QString name = written;
    if (name == QLatin1String("InvoiceItemArchive"))
        name = QStringLiteral("InvoiceItem");
    else if (name == QLatin1String("JournalArchive"))
        name = QStringLiteral("Journal");
    const QString schema = DbSchema::schemaName(name);
    if (schema.isEmpty()) {
        *why = QStringLiteral("%1 is not a table of Clinova").arg(written);
        return false;
    }
    for (const QString& t : m_tables)
        if (t.compare(schema, Qt::CaseInsensitive) == 0) {
            *table = t;
            return true;
        }
    *why = QStringLiteral("The database has no table %1").arg(schema);
    return false;
}

bool BackupRestore::describe(const QString& table, const QStringList& columns, Target* target, QString* databaseText)
{
    if (!m_records.contains(table)) {
        m_records.insert(table, m_db.record(table));
        // SQLite's driver knows few declared types; the declared type tells numbers and dates apart.
        QSet<QString> numbers;
        QSqlQuery info(m_db);
        if (DbSchema::dialectOf(m_driver) == DbSchema::Sqlite && info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            while (info.next()) {
                const QString type = info.value(2).toString().toUpper();
                for (const char* word : {"INT", "DEC", "NUM", "REAL", "FLOA", "DOUB", "DATE", "TIME"})
                    if (type.contains(QLatin1String(word)))
                        numbers.insert(info.value(1).toString().toLower());
            }
        }
        m_sqliteNumbers.insert(table, numbers);
    }
    const QSqlRecord record = m_records.value(table);
    QStringList names, marks;
    const bool sqlite = DbSchema::dialectOf(m_driver) == DbSchema::Sqlite;
    target->table = table;
    target->fields.clear();
    target->numeric.clear();
    for (const QString& c : columns) {
        int index = -1;
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i).compare(c, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0) {
            *databaseText = QStringLiteral("The table %1 has no column %2").arg(table, c);
            return false;
        }
        if (names.contains(record.fieldName(index), Qt::CaseInsensitive)) {
            *databaseText = QStringLiteral("The column %1 is named twice").arg(c);
            return false;
        }
        names << record.fieldName(index);
        target->fields << record.field(index);
        target->numeric << (sqlite ? m_sqliteNumbers.value(table).contains(names.last().toLower())
                                   : isNumberOrDate(target->fields.last().metaType()));
        marks << QStringLiteral("?");
    }
    // PostgreSQL has no REPLACE; into a new database the rows are new anyway.
    const bool postgres = DbSchema::dialectOf(m_driver) == DbSchema::Postgres;
    target->head = (postgres ? QStringLiteral("INSERT INTO ") : QStringLiteral("REPLACE INTO ")) + table
        + QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES ");
    target->rowMarks = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    target->usable = true;
    return true;
}

QVariant BackupRestore::bound(const QVariant& value, const QSqlField& field, bool numeric)
{
    if (value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    if (numeric && value.toString().isEmpty()) {
        // Older backups wrote NULL as an empty text.
        if (field.requiredStatus() != QSqlField::Required)
            return QVariant(QMetaType::fromType<QString>());
        if (field.metaType().id() != QMetaType::QDate && field.metaType().id() != QMetaType::QDateTime)
            return QStringLiteral("0");
    }
    return value;
}

bool BackupRestore::execRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows,
                             QString* driverText, QString* databaseText, QString* statement)
{
    Target target;
    if (!describe(table, columns, &target, databaseText))
        return false;
    QString sql = target.head + target.rowMarks;
    // An ImageBlobs row first gives only its first piece; the other four follow as updates.
    if (DbSchema::schemaName(table) == QLatin1String("ImageBlobs")) {
        for (int k = 1; k <= 5; ++k) {
            const QString column = QStringLiteral("Image%1").arg(k);
            bool named = false;
            for (const QSqlField& f : target.fields)
                named = named || f.name().compare(column, Qt::CaseInsensitive) == 0;
            if (!named) {
                sql.replace(QStringLiteral(") VALUES ("), QLatin1Char(',') + column + QStringLiteral(") VALUES ("));
                sql.chop(1);
                sql += QStringLiteral(",'')");
            }
        }
    }
    *statement = sql;
    // A backup repeats a few statements hundreds of thousands of times: each is prepared once.
    // (PostgreSQL keeps a prepared statement through the rollback of the savepoint it was
    // prepared in.)
    auto kept = m_prepared.find(sql);
    if (kept == m_prepared.end()) {
        QSqlQuery fresh(m_db);
        if (!fresh.prepare(sql)) {
            *driverText = fresh.lastError().driverText();
            *databaseText = fresh.lastError().databaseText();
            return false;
        }
        kept = m_prepared.insert(sql, fresh);
    }
    QSqlQuery* run = &kept.value();
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            run->bindValue(i, bound(row.at(i), target.fields.at(i), target.numeric.at(i)));
        Db::statementHook(sql);
        if (!run->exec()) {
            *driverText = run->lastError().driverText();
            *databaseText = run->lastError().databaseText();
            run->finish(); // reset, so the line's savepoint can be rolled back
            return false;
        }
        ++m_rows;
    }
    return true;
}

int BackupRestore::parameterLimit(const QSqlDatabase& db, const QString& settingsDriver)
{
    switch (DbSchema::dialectOf(settingsDriver)) {
    case DbSchema::Sqlite: {
        // SQLITE_MAX_VARIABLE_NUMBER: as the library was built, else its default (999 before
        // 3.32.0, 32766 since).
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA compile_options")))
            while (q.next()) {
                const QString option = q.value(0).toString();
                if (option.startsWith(QLatin1String("MAX_VARIABLE_NUMBER="))) {
                    bool ok = false;
                    const int n = option.mid(20).toInt(&ok);
                    if (ok && n > 0)
                        return n;
                }
            }
        if (q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next()) {
            const QStringList parts = q.value(0).toString().split(QLatin1Char('.'));
            const int major = parts.value(0).toInt(), minor = parts.value(1).toInt();
            return major > 3 || (major == 3 && minor >= 32) ? 32766 : 999;
        }
        return 999;
    }
    default:
        return 65535; // MySQL's and PostgreSQL's protocols count parameters in 16 bits
    }
}

int BackupRestore::parametersPerStatement(const QSqlDatabase& db, const QString& settingsDriver)
{
    const int limit = parameterLimit(db, settingsDriver);
    // Qt names every placeholder of a SQLite statement, and SQLite looks each name up among
    // those before it: preparing takes time growing with the square of their count.
    return DbSchema::dialectOf(settingsDriver) == DbSchema::Sqlite ? qMin(limit, int(sqliteParameters)) : limit;
}

int BackupRestore::rowsPerStatementFor(int columns, int limit)
{
    if (columns <= 0)
        return rowsPerStatement;
    return qBound(1, limit / columns, rowsPerStatement);
}

BackupRestore::Target BackupRestore::target(const QString& written, const QStringList& columns)
{
    const QString key = written + QLatin1Char('(') + columns.join(QLatin1Char(','));
    auto found = m_targets.constFind(key);
    if (found != m_targets.constEnd())
        return found.value();
    Target t;
    QString table, why;
    if (resolveTable(written, &table, &why) && DbSchema::schemaName(table) != QLatin1String("ImageBlobs")
        && !describe(table, columns, &t, &why))
        t = Target();
    return m_targets.insert(key, t).value();
}

bool BackupRestore::batchable(const BackupFormat::Line& line)
{
    // The image rows keep their own path; a line whose table or columns are wrong is reported
    // by the one-line path.
    if (line.kind != BackupFormat::Line::Replace || line.rows.isEmpty())
        return false;
    const bool same = !m_batch.lines.isEmpty() && line.table == m_batch.written && line.columns == m_batch.columns;
    const Target t = same ? m_batch.target : target(line.table, line.columns);
    if (!t.usable)
        return false;
    // A NULL for a column that takes none runs on its own: MySQL outside strict mode refuses
    // it in a statement of one row but stores a default in a statement of several.
    for (const QVariantList& row : line.rows)
        for (int i = 0; i < row.size(); ++i)
            if (row.at(i).isNull() && t.fields.at(i).requiredStatus() == QSqlField::Required)
                return false;
    return true;
}

bool BackupRestore::addToBatch(BackupFormat::Line&& line, const QString& text, int number)
{
    if (!m_batch.lines.isEmpty()
        && (line.table != m_batch.written || line.columns != m_batch.columns || m_batch.bytes + text.size() > batchBytes))
        if (!flushBatch())
            return false;
    if (m_batch.lines.isEmpty()) {
        m_batch.written = line.table;
        m_batch.columns = line.columns;
        m_batch.target = target(line.table, line.columns);
    }
    m_batch.rows += line.rows.size();
    m_batch.bytes += text.size();
    if (m_batch.lines.isEmpty())
        m_batch.lines.reserve(rowsPerStatement);
    m_batch.lines.append(PendingLine{number, text, std::move(line)});
    if (m_batch.rows >= rowsPerStatement || m_batch.bytes >= batchBytes)
        return flushBatch();
    return true;
}

bool BackupRestore::flushBatch()
{
    if (m_batch.lines.isEmpty())
        return !stopped();
    Batch batch = std::move(m_batch);
    m_batch = Batch();
    const Target& t = batch.target;
    const int columns = t.fields.size();
    if (m_parameterLimit <= 0)
        m_parameterLimit = parametersPerStatement(m_db, m_driver);
    const int perStatement = rowsPerStatementFor(columns, m_parameterLimit);

    // The batch lands whole, or is rolled back and its lines run again one by one.
    QSqlQuery sp(m_db);
    sp.exec(QStringLiteral("SAVEPOINT restore_batch"));
    bool ok = true;
    {
        int line = 0, row = 0;       // the next row to bind
        for (int done = 0; ok && done < batch.rows;) {
            const int n = qMin(perStatement, batch.rows - done);
            QString sql;
            sql.reserve(t.head.size() + n * (t.rowMarks.size() + 1));
            sql += t.head;
            for (int r = 0; r < n; ++r) {
                if (r)
                    sql += QLatin1Char(',');
                sql += t.rowMarks;
            }
            auto kept = m_prepared.find(sql);
            if (kept == m_prepared.end()) {
                QSqlQuery fresh(m_db);
                if (!fresh.prepare(sql)) {
                    ok = false;
                    break;
                }
                kept = m_prepared.insert(sql, fresh);
            }
            QSqlQuery* run = &kept.value();
            int k = 0;
            for (int r = 0; r < n; ++r) {
                const QVariantList& values = batch.lines.at(line).line.rows.at(row);
                for (int i = 0; i < columns; ++i)
                    run->bindValue(k++, bound(values.at(i), t.fields.at(i), t.numeric.at(i)));
                if (++row == batch.lines.at(line).line.rows.size()) {
                    ++line;
                    row = 0;
                }
            }
            Db::statementHook(sql);
            ok = run->exec();
            run->finish(); // its rows are written; a refused one is reset for the rollback
            done += n;
        }
    }
    if (ok) {
        sp.exec(QStringLiteral("RELEASE SAVEPOINT restore_batch"));
        m_rows += batch.rows;
        return true;
    }
    sp.exec(QStringLiteral("ROLLBACK TO SAVEPOINT restore_batch"));
    sp.exec(QStringLiteral("RELEASE SAVEPOINT restore_batch"));
    // The lines one by one, as each would have run on its own: the refused ones are reported
    // with their own message and number.
    for (const PendingLine& pending : std::as_const(batch.lines)) {
        restoreLine(pending.line, pending.text, pending.number);
        if (m_failures >= stopAfterRefusals) {
            m_stopLine = pending.number;
            return false;
        }
    }
    return true;
}

void BackupRestore::handleLine(const QString& text, int number)
{
    qint64 count = 0;
    if (BackupFormat::isEndLine(text, &count)) {
        if (!flushBatch())
            return;
        flushImage();
        m_endSeen = true;
        m_endCount = count;
        m_rowsAtEnd = m_rowsInFile;
        return;
    }
    BackupFormat::Line line = BackupFormat::parse(text);
    if (line.kind == BackupFormat::Line::Replace)
        m_rowsInFile += line.rows.size();
    // The pieces 2 to 5 of an image row follow it: they stay with that row.
    if (line.kind == BackupFormat::Line::ImageUpdate && m_image.active && line.imageId == m_image.id
        && line.imageColumn == m_image.pieces.size() + 1) {
        m_image.pieces << line.imageValue;
        if (m_image.pieces.size() == 5)
            flushImage();
        return;
    }
    flushImage();
    if (batchable(line)) {
        addToBatch(std::move(line), text, number);
        return;
    }
    // Whatever comes next sees the rows before it.
    if (!flushBatch())
        return;
    if (line.kind == BackupFormat::Line::Replace && line.rows.size() == 1 && line.columns.size() == 2
        && DbSchema::schemaName(line.table) == QLatin1String("ImageBlobs")
        && line.columns.at(0).compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0
        && line.columns.at(1).compare(QLatin1String("Image1"), Qt::CaseInsensitive) == 0) {
        m_image.active = true;
        m_image.number = number;
        m_image.text = text;
        m_image.id = line.rows.at(0).at(0).toString();
        m_image.pieces = QVariantList{line.rows.at(0).at(1)};
        return;
    }
    restoreLine(line, text, number);
}

void BackupRestore::flushImage()
{
    if (!m_image.active)
        return;
    m_image.active = false;
    BackupFormat::Line line;
    line.kind = BackupFormat::Line::Replace;
    line.table = QStringLiteral("ImageBlobs");
    line.columns = QStringList{QStringLiteral("Id")};
    QVariantList row{m_image.id};
    for (int k = 0; k < 5; ++k) {
        line.columns << QStringLiteral("Image%1").arg(k + 1);
        row << m_image.pieces.value(k, QString(QLatin1String("")));
    }
    line.rows << row;
    restoreLine(line, m_image.text, m_image.number);
}

bool BackupRestore::restoreLine(const BackupFormat::Line& line, const QString& text, int number)
{
    if (line.kind == BackupFormat::Line::Empty)
        return true;
    if (line.kind == BackupFormat::Line::Invalid) {
        report(QStringLiteral("Line %1 not restored").arg(number + 1), line.why, text);
        return false;
    }
    QString table, why;
    if (!resolveTable(line.table, &table, &why)) {
        report(QStringLiteral("Line %1 not restored").arg(number + 1), why, text);
        return false;
    }
    // A line either lands whole or not at all.
    const bool savepoint = line.rows.size() > 1 || DbSchema::dialectOf(m_driver) == DbSchema::Postgres;
    QSqlQuery sp(m_db);
    if (savepoint)
        sp.exec(QStringLiteral("SAVEPOINT restore_line"));
    QString driverText, databaseText, statement;
    bool ok;
    // The image update's statement lives until the savepoint is settled (PostgreSQL frees it
    // then).
    QSqlQuery q(m_db);
    if (line.kind == BackupFormat::Line::Replace) {
        ok = execRows(table, line.columns, line.rows, &driverText, &databaseText, &statement);
    } else {
        statement = QStringLiteral("UPDATE %1 SET Image%2=? WHERE id=?").arg(table).arg(line.imageColumn);
        bool idOk = false;
        const qlonglong id = line.imageId.toLongLong(&idOk);
        ok = idOk && q.prepare(statement);
        if (ok) {
            q.bindValue(0, line.imageValue);
            q.bindValue(1, id);
            Db::statementHook(statement);
            ok = q.exec();
        }
        if (!ok) {
            driverText = idOk ? q.lastError().driverText() : QString();
            databaseText = idOk ? q.lastError().databaseText() : QStringLiteral("Bad image number");
        }
    }
    if (savepoint)
        sp.exec(ok ? QStringLiteral("RELEASE SAVEPOINT restore_line") : QStringLiteral("ROLLBACK TO SAVEPOINT restore_line"));
    if (!ok) {
        report(driverText.isEmpty() ? QStringLiteral("Line %1 not restored").arg(number + 1) : driverText,
               databaseText, text);
        return false;
    }
    return true;
}

BackupRestore::Result BackupRestore::run(const QString& fileName)
{
    m_lines = m_failures = m_rows = 0;
    m_records.clear();
    m_prepared.clear();
    m_targets.clear();
    m_batch = Batch();
    m_parameterLimit = 0;
    m_stopLine = -1;
    m_sqliteNumbers.clear();
    m_encoding = BackupFormat::Undecided;
    m_image = PendingImage();
    m_rowsInFile = m_endCount = m_rowsAtEnd = 0;
    m_endSeen = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        DialogSeam::critical(parent, QStringLiteral("Create Database"),
                             QStringLiteral("The Clinova database could not be created\nYour backup %1 could not be "
                                            "read.\nThis wizard has no option but to terminate")
                                 .arg(fileName));
        return Unreadable;
    }
    if (onStatus)
        onStatus(QStringLiteral("Restore %1").arg(fileName));
    // Read once, front to back: a pipe or a device cannot be read again. The bar follows the
    // bytes of a file; a pipe has no size (total 0).
    const qint64 size = file.isSequential() ? 0 : file.size();
    const auto progress = [&](bool last) {
        if (!onProgress)
            return;
        if (size > 0)
            onProgress(last ? 1000 : int(file.pos() * 1000 / size), 1000);
        else
            onProgress(m_lines, 0);
    };
    progress(false);
    QElapsedTimer shown;
    shown.start();
    m_tables = m_db.tables(QSql::Tables);
    const RestoreCache cache(m_db, m_driver);
    const RestoreJournal journal(m_db, m_driver);

    // The ledger's summary is rebuilt once the rows are in, within the restore's transaction,
    // not kept row by row: stopped anywhere, the restore leaves it as it was.
    const DbSchema::Dialect dialect = DbSchema::dialectOf(m_driver);
    LedgerSummary::Load summary(m_db, dialect);
    summary.prepare();
    Db::statementHook(QStringLiteral("BEGIN"));
    const bool transaction = m_db.driver()->hasFeature(QSqlDriver::Transactions) && m_db.transaction();
    QString failure, summaryError;
    if (transaction && !summary.begin(&summaryError))
        failure = QStringLiteral("The account summary could not be set aside for the restore: %1").arg(summaryError);
    // The secondary indexes are made once the rows are in, within the same transaction.
    DbSchema::IndexLoad indexes(m_db, dialect);
    QString indexError;
    if (failure.isEmpty() && transaction && !indexes.begin(&indexError))
        failure = QStringLiteral("The indexes could not be set aside for the restore: %1").arg(indexError);
    const auto stopText = [this](int line) {
        m_lines = line + 1; // the lines after it were not taken
        return QStringLiteral("The restore stopped at line %1: %2 lines were refused (the first %3 were "
                              "shown). The file is not a Clinova backup, or it is damaged.")
            .arg(line + 1)
            .arg(m_failures)
            .arg(shownRefusals);
    };
    // One buffer for every line: a line is read into it and copied out at its own length (a
    // buffer of the longest line allocated and freed for each line cost a sixth of the run).
    QByteArray buffer(longestLine + 4, Qt::Uninitialized); // at most longestLine + 3 bytes and the NUL
    for (; failure.isEmpty();) {
        const qint64 got = file.readLine(buffer.data(), buffer.size());
        if (got <= 0)
            break; // the end, or a read error (below)
        const int number = m_lines++;
        const bool whole = buffer.at(got - 1) == '\n';
        // The line's bytes stay in the buffer until the next line is read.
        const QByteArray bytes = QByteArray::fromRawData(buffer.constData(), whole ? got - 1 : got);
        if (!whole && bytes.size() > longestLine) {
            // The lines before it are settled first: their refusals are shown as they were.
            failure = !flushBatch() ? stopText(m_stopLine) : QStringLiteral("Line %1 is longer than any line of a backup (%2 bytes): the file is not a "
                                     "Clinova backup.")
                          .arg(number + 1)
                          .arg(longestLine);
            break;
        }
        // The bar and the window are served every 50 ms, not for each of a million lines.
        if (shown.elapsed() >= 50) {
            progress(false);
            QCoreApplication::processEvents();
            shown.restart();
        }
        QString text, why;
        if (BackupFormat::decodeLine(bytes, &m_encoding, &text, &why))
            handleLine(text, number);
        else if (flushBatch())
            report(QStringLiteral("Line %1 not restored").arg(number + 1), why, QString::fromLatin1(bytes.left(200)));
        if (m_failures >= stopAfterRefusals) {
            failure = stopText(stopped() ? m_stopLine : number);
            break;
        }
    }
    if (failure.isEmpty() && !flushBatch())
        failure = stopText(m_stopLine);
    if (failure.isEmpty() && file.error() != QFileDevice::NoError)
        failure = QStringLiteral("The backup could not be read to its end: %1").arg(file.errorString());
    if (failure.isEmpty())
        flushImage();
    file.close();
    if (failure.isEmpty() && m_rows == 0)
        failure = QStringLiteral("The file holds no row that could be restored.");
    for (QSqlQuery& kept : m_prepared)
        kept.finish();
    m_prepared.clear();
    if (failure.isEmpty() && transaction && !indexes.finish(&indexError))
        failure = QStringLiteral("The indexes could not be made: %1").arg(indexError);
    if (failure.isEmpty() && transaction && !summary.finish(&summaryError))
        failure = QStringLiteral("The account summary could not be rebuilt: %1").arg(summaryError);
    if (failure.isEmpty() && transaction)
        Db::statementHook(QStringLiteral("COMMIT"));
    if (failure.isEmpty() && transaction && !m_db.commit()) {
        const QSqlError e = m_db.lastError();
        failure = QStringLiteral("The restored rows could not be committed: %1").arg(e.text());
    }
    if (!failure.isEmpty()) {
        if (transaction)
            m_db.rollback();
        m_rows = 0;
        summary.end(false, nullptr, nullptr);
        DialogSeam::critical(parent, QStringLiteral("Create Database"),
                             QStringLiteral("The backup %1 was not restored.\n%2\nNothing was restored.")
                                 .arg(fileName, failure));
        return Failed;
    }
    // A summary that was not whole before the restore: made whole now where the engine could
    // not do it in the transaction (MariaDB), or left for the upgrade when that failed.
    QStringList made;
    if (!summary.warning().isEmpty())
        report(QStringLiteral("The account summary was not rebuilt"), summary.warning(), QString());
    if (!transaction ? !LedgerSummary::upgrade(m_db, dialect, false, &made, &summaryError)
                     : !summary.end(true, &made, &summaryError))
        report(QStringLiteral("The account summary was not rebuilt"), summaryError, QString());
    afterRestore();
    if (!m_endSeen) {
        DialogSeam::warning(parent, QStringLiteral("Create Database"),
                            QStringLiteral("The backup %1 has no closing line: it may have been cut short, or an "
                                           "earlier version wrote it.\n%2 rows were restored; check that nothing is "
                                           "missing.")
                                .arg(fileName)
                                .arg(m_rows));
    } else if (m_endCount != m_rowsAtEnd || m_rowsInFile != m_rowsAtEnd) {
        ++m_failures;
        DialogSeam::warning(parent, QStringLiteral("Create Database"),
                            QStringLiteral("The backup %1 is damaged: its closing line counts %2 rows, but %3 rows "
                                           "were found in it.\n%4 rows were restored; rows are missing.")
                                .arg(fileName)
                                .arg(m_endCount)
                                .arg(m_rowsInFile)
                                .arg(m_rows));
    }
    progress(true);
    return Restored;
}

void BackupRestore::afterRestore()
{
    // Rows of an archive table that the database holds beside InvoiceItem replace the
    // InvoiceItem rows of the same invoice, patient and date.
    bool archive = false;
    for (const QString& t : m_tables)
        if (t.compare(QLatin1String("InvoiceItemArchive"), Qt::CaseInsensitive) == 0)
            archive = true;
    QSqlQuery q(m_db);
    if (archive) {
        q.exec(QStringLiteral("drop table tmp"));
        q.exec(QStringLiteral("create table tmp (MyNumber int)"));
        q.exec(QStringLiteral(
            "insert into tmp (MyNumber) select InvoiceItem.MyNumber from InvoiceItem,InvoiceItemArchive where "
            "InvoiceItem.InvoiceNumber=InvoiceItemArchive.InvoiceNumber and "
            "InvoiceItem.PetNumber=InvoiceItemArchive.PetNumber and InvoiceItem.MyDate=InvoiceItemArchive.MyDate "
            "group by InvoiceItem.MyNumber"));
        q.exec(QStringLiteral("delete from InvoiceItem where MyNumber in (select MyNumber from tmp)"));
        q.exec(QStringLiteral("drop table tmp"));
    }
    // PostgreSQL's sequences go on after the restored keys.
    for (const DbSchema::Statement& statement : DbSchema::sequenceStatements(DbSchema::dialectOf(m_driver)))
        DbSchema::run(m_db, statement);
}
