/*
 * Writes the database as backup lines to a device, table by table, and closes with a line that
 * gives the row count. write() picks the listed tables that the schema knows and hands each to
 * writeTable() or, for ImageBlobs, to writeImages(). Both turn values into bytes through
 * appendValue() and gather them in one buffer, which goes out about a megabyte at a time. The
 * first failure stops the run, and m_selectFailed tells a failed read from a failed write. The
 * helpers at the top are short ways for some types and must give the same bytes as BackupFormat,
 * which handles the rest.
 */
#include "backupwriter.h"

#include <QIODevice>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include "backupformat.h"
#include "schematables.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <charconv>

namespace {
// The most rows one statement holds in the optimized form: 4000 rows make lines of 1999, 1999 and
// 2.
constexpr int rowsPerLine = 1999;
// 1048576 bytes. It is the mark for a flush, not a cap: the size is checked after the bytes are
// added, so the buffer can pass it.
constexpr qsizetype bufferBytes = 1 << 20;

// Appends the escaped text (BackupFormat::escape) of an ASCII text; false, with nothing
// appended, when the text is not ASCII.
bool appendEscapedAscii(QByteArray& out, const QChar* text, qsizetype size)
{
    // The whole text is checked before anything is appended, so that after a false appendText()
    // can add the text the other way without a half-written start.
    for (qsizetype i = 0; i < size; ++i)
        if (text[i].unicode() >= 0x80)
            return false;
    qsizetype plain = 0;
    // Copies the plain run from plain up to to, one byte per UTF-16 unit. That is right only below
    // 0x80, where UTF-8 has the same single byte.
    const auto flush = [&](qsizetype to) {
        const qsizetype at = out.size();
        out.resize(at + (to - plain));
        char* d = out.data() + at;
        for (qsizetype k = plain; k < to; ++k)
            *d++ = char(text[k].unicode());
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        const char* escaped = nullptr;
        switch (c) {
        case u'\'': escaped = "''"; break;
        case u'\\': escaped = "\\\\"; break;
        case u'\n': escaped = "\\n"; break;
        case u'\r': escaped = "\\r"; break;
        case 0: escaped = "\\0"; break;
        default: continue;
        }
        flush(i);
        // Every escape is two characters long. The one for NUL is a backslash and the digit 0, not
        // a zero byte.
        out.append(escaped, 2);
        plain = i + 1;
    }
    flush(size);
    return true;
}

// Appends the escaped text of ASCII bytes.
void appendEscapedLatin1(QByteArray& out, const char* text, qsizetype size)
{
    // The caller must have checked that all bytes are below 0x80: others would be copied as they
    // are and could break the UTF-8 of the file.
    qsizetype plain = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char* escaped = nullptr;
        switch (text[i]) {
        case '\'': escaped = "''"; break;
        case '\\': escaped = "\\\\"; break;
        case '\n': escaped = "\\n"; break;
        case '\r': escaped = "\\r"; break;
        case 0: escaped = "\\0"; break;
        default: continue;
        }
        out.append(text + plain, i - plain);
        out.append(escaped, 2);
        plain = i + 1;
    }
    out.append(text + plain, size - plain);
}

void appendText(QByteArray& out, const QString& text)
{
    out += '\'';
    if (!appendEscapedAscii(out, text.constData(), text.size()))
        out += BackupFormat::escape(text).toUtf8();
    out += '\'';
}

template <typename Number>
void appendNumber(QByteArray& out, Number n)
{
    // A 64-bit number needs at most 20 characters, as -9223372036854775808 does, so to_chars() has
    // room enough and its error code is not looked at.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out += '\'';
    out.append(digits, end - digits);
    out += '\'';
}

// Fills from the last digit back, with zeros in front: 7 at width 2 gives 07. The value must fit
// the width, or its leading digits are lost. d moves on to the next free place.
void appendDigits(char*& d, int value, int width)
{
    for (int k = width - 1; k >= 0; --k) {
        d[k] = char('0' + value % 10);
        value /= 10;
    }
    d += width;
}

// "yyyy-MM-dd" of a date of the years 1 to 9999 (what QDate::toString gives for them).
bool appendDate(QByteArray& out, const QDate& date, bool withTime, const QTime& time = QTime())
{
    // A year outside this range does not fit four digits. Nothing has been appended yet, so
    // appendValue() can still fall back to BackupFormat::value().
    if (!date.isValid() || date.year() < 1 || date.year() > 9999 || (withTime && !time.isValid()))
        return false;
    // The longest text, with a time, has 19 characters; it is appended by its length and needs no
    // closing zero.
    char text[20];
    char* d = text;
    appendDigits(d, date.year(), 4);
    *d++ = '-';
    appendDigits(d, date.month(), 2);
    *d++ = '-';
    appendDigits(d, date.day(), 2);
    if (withTime) {
        *d++ = 'T';
        appendDigits(d, time.hour(), 2);
        *d++ = ':';
        appendDigits(d, time.minute(), 2);
        *d++ = ':';
        appendDigits(d, time.second(), 2);
    }
    out += '\'';
    out.append(text, d - text);
    out += '\'';
    return true;
}
} // namespace

// The casts read the variant's stored value in place, and each is valid only because its case
// matched exactly that type; a new case must cast to its own. Types without a case, such as bool,
// and values a helper turns down reach the last line.
void BackupWriter::appendValue(QByteArray& out, const QVariant& v)
{
    // Comes first because a null variant can still carry a type: a null int would otherwise be
    // written as a number.
    if (v.isNull()) {
        out += "NULL";
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::QString:
        appendText(out, *static_cast<const QString*>(v.constData()));
        return;
    case QMetaType::Int:
        appendNumber(out, *static_cast<const int*>(v.constData()));
        return;
    case QMetaType::UInt:
        appendNumber(out, *static_cast<const uint*>(v.constData()));
        return;
    case QMetaType::LongLong:
        appendNumber(out, *static_cast<const qlonglong*>(v.constData()));
        return;
    case QMetaType::ULongLong:
        appendNumber(out, *static_cast<const qulonglong*>(v.constData()));
        return;
    case QMetaType::Double:
        appendText(out, QString::number(*static_cast<const double*>(v.constData()), 'g', QLocale::FloatingPointShortest));
        return;
    case QMetaType::QByteArray: {
        // ASCII bytes are UTF-8 text: written as that text (other bytes take BackupFormat's
        // way, a hex literal when they are not UTF-8).
        const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
        bool ascii = true;
        for (const char c : bytes)
            if (uchar(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii) {
            out += '\'';
            appendEscapedLatin1(out, bytes.constData(), bytes.size());
            out += '\'';
            return;
        }
        break;
    }
    case QMetaType::QDate:
        if (appendDate(out, *static_cast<const QDate*>(v.constData()), false))
            return;
        break;
    case QMetaType::QDateTime: {
        const QDateTime& t = *static_cast<const QDateTime*>(v.constData());
        if (t.isValid() && appendDate(out, t.date(), true, t.time()))
            return;
        break;
    }
    default:
        break;
    }
    out += BackupFormat::value(v).toUtf8();
}

BackupWriter::BackupWriter(const QSqlDatabase& db) : m_db(db) {}

const QStringList& BackupWriter::schemaNames()
{
    return SchemaTables::names();
}

// Gives a table listed in lower case its schema spelling back: imageblobs becomes ImageBlobs. Any
// other name is returned unchanged, and write() skips it unless the schema has it in just that
// spelling.
QString BackupWriter::tableName(const QString& listed)
{
    for (const QString& name : schemaNames())
        if (listed == name.toLower())
            return name;
    return listed;
}

bool BackupWriter::flush(QIODevice* out)
{
    if (m_buffer.isEmpty())
        return true;
    const bool written = out->write(m_buffer) == m_buffer.size();
    // Emptied after a failed write too, so that the last flush in write() does not send the same
    // bytes again. resize(0) keeps the reserved memory for the next rows.
    m_buffer.resize(0);
    if (!written)
        m_error = out->errorString();
    return written;
}

bool BackupWriter::putBytes(QIODevice* out, const QByteArray& bytes)
{
    m_buffer += bytes;
    // True also means that the bytes only wait in the buffer: a device error may not show until a
    // later call or the last flush.
    return m_buffer.size() < bufferBytes || flush(out);
}

bool BackupWriter::put(QIODevice* out, const QString& text)
{
    return putBytes(out, text.toUtf8());
}

BackupWriter::Result BackupWriter::write(QIODevice* out)
{
    m_error.clear();
    m_selectFailed = false;
    m_rows = 0;
    m_buffer.clear();
    // Reserves a quarter more than the flush mark, 1310720 bytes, since a row is added before the
    // size is checked.
    m_buffer.reserve(bufferBytes + (bufferBytes >> 2));
    const auto done = [&](Result result) {
        // What was made before a failure still reaches the device, as it did line by line.
        const bool flushed = flush(out);
        m_buffer = QByteArray();
        // A last flush that fails turns Ok into WriteFailed; an earlier failure keeps its own
        // result.
        return result == Ok && !flushed ? WriteFailed : result;
    };
    for (const QString& listed : m_db.tables(QSql::Tables)) {
        // Only the suite's own tables: not SQLite's bookkeeping (sqlite_sequence, sqlite_stat1)
        // nor a scratch table left behind.
        const QString table = tableName(listed);
        if (!schemaNames().contains(table))
            continue;
        if (m_progress)
            m_progress(table);
        const bool ok = table == QLatin1String("ImageBlobs") ? writeImages(out) : writeTable(out, listed, table);
        if (!ok)
            return done(m_selectFailed ? SelectFailed : WriteFailed);
    }
    // Reached only when no table failed, so an incomplete backup lacks this line.
    return done(put(out, BackupFormat::endLine(m_rows) + QLatin1Char('\n')) ? Ok : WriteFailed);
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
    // The same list makes the head and the SELECT, so field i of a row belongs to column i of the
    // statement.
    QStringList columns;
    for (int i = 0; i < description.count(); ++i)
        columns << description.fieldName(i);
    const QString head = BackupFormat::head(table, columns);
    m_query = QSqlQuery(m_db);
    QSqlQuery& q = m_query;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + table)) {
        m_selectFailed = true;
        m_error = q.lastError().text();
        return false;
    }
    const int count = columns.size();
    const QByteArray headBytes = head.toUtf8();
    int counter = 0;
    while (q.next()) {
        if (!m_optimized) {
            m_buffer += headBytes;
        } else if (counter == 0) {
            // The first row opens a statement; the following ones add ,( to it until it holds
            // rowsPerLine rows, then the line is ended and a new head begins.
            m_buffer += headBytes;
            counter = 1;
        } else if (counter < rowsPerLine) {
            ++counter;
            m_buffer += ",(";
        } else {
            m_buffer += '\n';
            m_buffer += headBytes;
            counter = 1;
        }
        for (int i = 0; i < count; ++i) {
            if (i)
                m_buffer += ',';
            appendValue(m_buffer, q.value(i));
        }
        m_buffer += m_optimized ? ")" : ")\n";
        if (m_buffer.size() >= bufferBytes && !flush(out))
            return false;
        ++m_rows;
    }
    // next() returns false both at the end and on an error, so only this check tells a table read
    // in full from one cut short.
    if (readFailed(q))
        return false;
    // In the optimized form this ends the line of the last statement; otherwise the rows have
    // ended theirs, and it makes the empty line after the table.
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
    // The lines BackupFormat::imageLines makes; a piece that is NULL is an empty text.
    const auto piece = [this](const QVariant& v) {
        // appendValue() would write NULL here, which BackupFormat::parse() refuses in an image
        // update.
        if (v.isNull())
            m_buffer += "''";
        else
            appendValue(m_buffer, v);
    };
    while (q.next()) {
        const QByteArray id = QByteArray::number(q.value(0).toLongLong());
        m_buffer += "REPLACE INTO ImageBlobs (Id, Image1) VALUES ('";
        m_buffer += id;
        m_buffer += "',";
        piece(q.value(1));
        m_buffer += ")\n";
        // Id is field 0 of the SELECT, so field k is column Image k, and a single digit is enough
        // for 2 to 5.
        for (int k = 2; k <= 5; ++k) {
            m_buffer += "UPDATE ImageBlobs SET Image";
            m_buffer += char('0' + k);
            m_buffer += '=';
            piece(q.value(k));
            m_buffer += " WHERE Id='";
            m_buffer += id;
            m_buffer += "'\n";
        }
        if (m_buffer.size() >= bufferBytes && !flush(out))
            return false;
        // Counts the row once, though it takes five lines, so that the total in the closing line
        // is of rows.
        ++m_rows;
    }
    return !readFailed(q);
}
