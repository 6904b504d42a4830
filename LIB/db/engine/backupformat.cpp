/*
 * Turns database values into the SQL lines of a backup, and reads such lines back into values. On
 * the way out a value becomes plain text, is escaped and gets its apostrophes, or becomes a hex
 * literal. On the way in, the bytes of a line are first decoded in the file's encoding, then
 * parsed by a cursor that unescapes the texts as it moves along. Two things outlive a single call:
 * the encoding, which the caller holds and passes in for the lines in file order, and the last
 * statement head, kept per thread. A line that cannot be read comes back as a failed result with
 * its reason.
 */
#include "backupformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cctype>

namespace {
// Decides in piece() between quoted text and a hex literal. Empty bytes decode without an error,
// so an empty blob is written as '' and not as X''.
bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // the decoding runs when the result is taken
    Q_UNUSED(text);
    return !utf8.hasError();
}

// Two digits per byte: the bytes 4A 0F become X'4a0f'. The count of digits is therefore even,
// which Cursor::hex() requires.
QString hexLiteral(const QByteArray& bytes)
{
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

// A piece of an image row: a text between apostrophes, or a hex literal for bytes that are
// not UTF-8 text.
QString piece(const QVariant& v)
{
    // This test comes before any conversion to text: fromUtf8() in valueText() would put
    // replacement characters for the invalid bytes, and the stored bytes would be lost.
    if (v.typeId() == QMetaType::QByteArray && !isUtf8(v.toByteArray()))
        return hexLiteral(v.toByteArray());
    // A null variant gives '' here, because valueText() returns an empty text for it. So value()
    // has to test for null first, while imageLines() relies on the ''.
    return QLatin1Char('\'') + BackupFormat::escape(BackupFormat::valueText(v)) + QLatin1Char('\'');
}
} // namespace

// Makes one pass over the source, so the backslashes it adds are not escaped again. The text a'b
// with a line feed after it comes out as a''b\n, ending in a backslash and an n. BackupWriter has
// its own ASCII versions of this table of escapes: a change here must be made there and in
// appendUnescaped() too.
QString BackupFormat::escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\'':
            out += QLatin1String("''");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case 0:
            out += QLatin1String("\\0");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString BackupFormat::valueText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00");
    }
    case QMetaType::QDateTime: {
        // The format below has no fraction of a second, so milliseconds are dropped. appendDate()
        // in the writer does the same.
        const QDateTime t = v.toDateTime();
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QStringLiteral("0000-00-00 00:00:00");
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Takes the shortest digits that read back as the same double: 0.1 gives 0.1 and not a
        // long tail of digits.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

QString BackupFormat::value(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    return piece(v);
}

// Ends with the opening parenthesis of the first row, so the caller adds the values and the
// closing one. The names go in as given, without quotes; parse() reads back only names of ASCII
// letters, digits and underscores.
QString BackupFormat::head(const QString& table, const QStringList& columns)
{
    return QStringLiteral("REPLACE INTO ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") VALUES (");
}

QString BackupFormat::rowValues(const QVariantList& values)
{
    QString out;
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += value(values.at(i));
    }
    return out;
}

QStringList BackupFormat::imageLines(const QString& id, const QVariantList& images)
{
    // The list counts from 0 and the columns from 1: Image1 is images[0] and Image5 is images[4].
    // A list that is too short gives '' for the pieces it lacks. NULL would not do, as parse()
    // refuses it in an image update.
    const auto pieceOf = [&images](int i) { return piece(images.value(i, QString(QLatin1String("")))); };
    QStringList lines;
    // This line has to come first: it makes the row that the four UPDATE lines then fill in.
    lines << QStringLiteral("REPLACE INTO ImageBlobs (Id, Image1) VALUES ('") + escape(id) + QStringLiteral("',")
            + pieceOf(0) + QLatin1Char(')');
    for (int k = 2; k <= 5; ++k)
        lines << QStringLiteral("UPDATE ImageBlobs SET Image%1=").arg(k) + pieceOf(k - 1)
                + QStringLiteral(" WHERE Id='") + escape(id) + QLatin1Char('\'');
    return lines;
}

QString BackupFormat::endLine(qint64 rows)
{
    return QStringLiteral("-- Clinova backup complete: %1 rows").arg(rows);
}

// parse() calls this line invalid, so it has to be recognised here. At most 18 digits are
// accepted; the largest qint64 has 19, so the conversion cannot overflow. rows may be null, and is
// left untouched when the line does not match.
bool BackupFormat::isEndLine(const QString& line, qint64* rows)
{
    static const QRegularExpression pattern(QStringLiteral("^-- Clinova backup complete: (\\d{1,18}) rows\\r?$"));
    const QRegularExpressionMatch m = pattern.match(line);
    if (!m.hasMatch())
        return false;
    if (rows)
        *rows = m.captured(1).toLongLong();
    return true;
}

namespace {
// Appends what the escape of a backslash and n stands for (MySQL's escapes).
void appendUnescaped(QString& out, QChar n)
{
    // Gets only the character after the backslash; the caller must step over both. unescape() and
    // Cursor::value() share this, so the two read escapes alike.
    switch (n.unicode()) {
    case 'n': out += QLatin1Char('\n'); break;
    case 'r': out += QLatin1Char('\r'); break;
    case 't': out += QLatin1Char('\t'); break;
    case '0': out += QChar(0); break;
    case 'b': out += QLatin1Char('\b'); break;
    case 'Z': out += QChar(26); break;
    case '%':
    case '_':
        // MySQL keeps the backslash before these two.
        out += QLatin1Char('\\');
        out += n;
        break;
    default: out += n; // \\ \' \" and any other character stand for themselves
    }
}
} // namespace

// Works from left to right, and an escape uses up both of its characters. A stored backslash
// followed by n, written \\n, thus gives the backslash and then a plain n, not a line feed. A
// single apostrophe, or a backslash at the very end, has no partner and is kept as it is.
QString BackupFormat::unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
            out += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        appendUnescaped(out, text.at(++i));
    }
    return out;
}

namespace {

// A small reader over one line.
class Cursor
{
public:
    // Keeps a reference, not a copy: the string must outlive the cursor.
    explicit Cursor(const QString& s) : m_s(s) {}
    bool atEnd() const { return m_i >= m_s.size(); }
    int position() const { return m_i; }
    void seek(int i) { m_i = i; }
    void blanks()
    {
        while (m_i < m_s.size() && (m_s.at(m_i) == QLatin1Char(' ') || m_s.at(m_i) == QLatin1Char('\t')))
            ++m_i;
    }
    // Moves only on a match and, unlike symbol(), identifier() and value(), does not skip blanks
    // first: call blanks() before it where they may stand. Near the end mid() gives a shorter
    // piece, which does not match.
    bool literal(const QString& word, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
    {
        if (QStringView(m_s).mid(m_i, word.size()).compare(word, cs) == 0) {
            m_i += word.size();
            return true;
        }
        return false;
    }
    bool symbol(QChar c)
    {
        blanks();
        if (m_i < m_s.size() && m_s.at(m_i) == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    QString identifier()
    {
        blanks();
        const int start = m_i;
        // isLetterOrNumber() accepts letters of any script, so the limit of 128 is what keeps
        // names to ASCII. An empty result means that no name stood here.
        while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == QLatin1Char('_'))
               && m_s.at(m_i).unicode() < 128)
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    // A quoted text (unescaped) or NULL (a null QVariant). ok false when neither.
    QVariant value(bool* ok)
    {
        blanks();
        *ok = true;
        // Tested before the apostrophe. The quoted text 'NULL' begins with an apostrophe, does not
        // match here and stays a text.
        if (literal(QStringLiteral("NULL")))
            return QVariant();
        if (literal(QStringLiteral("X'")))
            return hex(ok);
        if (m_i >= m_s.size() || m_s.at(m_i) != QLatin1Char('\'')) {
            *ok = false;
            return QVariant();
        }
        ++m_i;
        // The plain characters between escapes are taken as one piece each.
        QString out(QLatin1String("")); // an empty text is not NULL
        const QChar* data = m_s.constData();
        const int size = m_s.size();
        int plain = m_i;
        while (m_i < size) {
            const char16_t c = data[m_i].unicode();
            // The backslash is tested before the apostrophe, so that \' does not end the text. A
            // backslash with nothing after it counts as a plain character, and the text then ends
            // as unterminated.
            if (c == u'\\' && m_i + 1 < size) {
                out.append(data + plain, m_i - plain);
                appendUnescaped(out, data[m_i + 1]);
                m_i += 2;
                plain = m_i;
                continue;
            }
            if (c == u'\'') {
                // In 'a''b' the apostrophe after a is followed by another, so a' is appended and
                // both are passed; b is then plain up to the closing apostrophe.
                if (m_i + 1 < size && data[m_i + 1] == QLatin1Char('\'')) {
                    out.append(data + plain, m_i + 1 - plain); // one apostrophe of the two
                    m_i += 2;
                    plain = m_i;
                    continue;
                }
                out.append(data + plain, m_i - plain);
                ++m_i;
                return out;
            }
            ++m_i;
        }
        *ok = false; // unterminated
        return QVariant();
    }

private:
    // The rest of a hex literal X'...' (after its opening apostrophe): an even number of hex
    // digits and the closing apostrophe.
    QVariant hex(bool* ok)
    {
        const int start = m_i;
        // isxdigit() is defined only for values of an unsigned char, so a character beyond ASCII
        // is replaced by g, which is no hex digit and ends the run.
        while (m_i < m_s.size() && isxdigit(m_s.at(m_i).unicode() < 128 ? m_s.at(m_i).toLatin1() : 'g'))
            ++m_i;
        const int digits = m_i - start;
        // Two digits make one byte, so X'4a0' with its three digits is refused.
        if (m_i >= m_s.size() || m_s.at(m_i) != QLatin1Char('\'') || digits % 2 != 0) {
            *ok = false;
            return QVariant();
        }
        ++m_i;
        return QByteArray::fromHex(QStringView(m_s).mid(start, digits).toLatin1());
    }

    const QString& m_s;
    int m_i = 0;
};

// Starts from a fresh Line, so whatever was read before the error does not reach the caller.
BackupFormat::Line invalid(const QString& why)
{
    BackupFormat::Line l;
    l.kind = BackupFormat::Line::Invalid;
    l.why = why;
    return l;
}

} // namespace

BackupFormat::Line BackupFormat::parse(const QString& lineIn)
{
    QString line = lineIn;
    // Only carriage returns and spaces are cut. A line feed must be gone already: after a
    // statement it would count as extra text and make the line invalid.
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    Line out;
    bool blank = true;
    for (const QChar ch : std::as_const(line))
        if (!ch.isSpace()) {
            blank = false;
            break;
        }
    if (blank) {
        out.kind = Line::Empty;
        return out;
    }
    Cursor c(line);
    c.blanks();
    // Consecutive lines of a table begin alike: the head of the last line read is kept, and a
    // line that begins with the same text takes its table and columns.
    struct Head {
        QString text; // from the start of the line to the end of VALUES
        QString table;
        QStringList columns;
    };
    // Kept per thread, so it needs no lock, and it lasts from call to call. Only the exact same
    // text up to VALUES matches; a line with another table or column order is read in full and
    // replaces it.
    thread_local Head last;
    if (!last.text.isEmpty() && QStringView(line).startsWith(last.text)) {
        out.table = last.table;
        out.columns = last.columns;
        // Lands just behind VALUES, where the full reading below also leaves the cursor, so both
        // go on at the first row's parenthesis.
        c.seek(int(last.text.size()));
    } else if (c.literal(QStringLiteral("REPLACE INTO "))) {
        out.table = c.identifier();
        if (out.table.isEmpty())
            return invalid(QStringLiteral("no table name"));
        if (!c.symbol(QLatin1Char('(')))
            return invalid(QStringLiteral("no column list"));
        do {
            const QString column = c.identifier();
            if (column.isEmpty())
                return invalid(QStringLiteral("bad column list"));
            out.columns << column;
        } while (c.symbol(QLatin1Char(',')));
        if (!c.symbol(QLatin1Char(')')))
            return invalid(QStringLiteral("bad column list"));
        c.blanks();
        if (!c.literal(QStringLiteral("VALUES")))
            return invalid(QStringLiteral("no VALUES"));
        // Stored only once the whole head has been read, so a broken head is not reused. The text
        // counts from the start of the line, with any blanks before the statement.
        last.text = line.left(c.position());
        last.table = out.table;
        last.columns = out.columns;
    }
    if (!out.table.isEmpty()) {
        do {
            if (!c.symbol(QLatin1Char('(')))
                return invalid(QStringLiteral("no row"));
            QVariantList row;
            row.reserve(out.columns.size());
            do {
                bool ok = false;
                const QVariant v = c.value(&ok);
                if (!ok)
                    return invalid(QStringLiteral("bad value"));
                row << v;
            } while (c.symbol(QLatin1Char(',')));
            if (!c.symbol(QLatin1Char(')')))
                return invalid(QStringLiteral("bad row"));
            // With two columns, (1,2),(3) written with quoted values fails at the second row, and
            // the first row is given up with it.
            if (row.size() != out.columns.size())
                return invalid(QStringLiteral("a row has %1 values for %2 columns").arg(row.size()).arg(out.columns.size()));
            out.rows << row;
        } while (c.symbol(QLatin1Char(',')));
        c.blanks();
        if (!c.atEnd())
            return invalid(QStringLiteral("text after the statement"));
        out.kind = Line::Replace;
        return out;
    }
    if (c.literal(QStringLiteral("UPDATE ImageBlobs SET Image"), Qt::CaseSensitive)) {
        const QString digit = c.identifier();
        bool ok = false;
        out.imageColumn = digit.toInt(&ok);
        // One character is required, so that 02 does not pass as 2. Column 1 is refused because it
        // comes with the REPLACE line.
        if (!ok || digit.size() != 1 || out.imageColumn < 2 || out.imageColumn > 5)
            return invalid(QStringLiteral("bad image column"));
        if (!c.symbol(QLatin1Char('=')))
            return invalid(QStringLiteral("bad image update"));
        const QVariant text = c.value(&ok);
        if (!ok || text.isNull())
            return invalid(QStringLiteral("bad image text"));
        c.blanks();
        if (!c.literal(QStringLiteral("WHERE Id=")))
            return invalid(QStringLiteral("bad image update"));
        const QVariant id = c.value(&ok);
        if (!ok || id.isNull())
            return invalid(QStringLiteral("bad image id"));
        c.blanks();
        if (!c.atEnd())
            return invalid(QStringLiteral("text after the statement"));
        out.kind = Line::ImageUpdate;
        out.table = QStringLiteral("ImageBlobs");
        out.imageValue = text;
        // Latin-1 gives one character per byte, so the text of a hex piece has as many characters
        // as the piece has bytes; imageValue keeps the bytes themselves.
        out.imageText = text.typeId() == QMetaType::QByteArray ? QString::fromLatin1(text.toByteArray()) : text.toString();
        out.imageId = id.toString();
        return out;
    }
    return invalid(QStringLiteral("not a statement of a backup"));
}

QByteArray BackupFormat::encodeLine(const QString& line)
{
    // escape() leaves no raw line feed in a value, so the one added here can serve as the end of
    // the line.
    return line.toUtf8() + '\n';
}

bool BackupFormat::decodeLine(const QByteArray& bytes, Encoding* encoding, QString* text, QString* why)
{
    bool ascii = true;
    for (const char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII reads the same in both encodings, so such a line leaves the encoding undecided for a
    // later one to settle.
    if (ascii) {
        *text = QString::fromLatin1(bytes);
        return true;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    const bool valid = !utf8.hasError();
    // Settled once, in the caller's variable, and held for the lines that follow. An e with an
    // acute accent as the bytes C3 A9 makes the file UTF-8; as a single E9 before an ASCII letter
    // it is not valid UTF-8 and makes it Latin-1.
    if (*encoding == Undecided)
        *encoding = valid ? Utf8 : Latin1;
    if (*encoding == Utf8) {
        if (!valid) {
            *why = QStringLiteral("The line is not valid UTF-8 text, as the lines before it are");
            return false;
        }
        *text = decoded;
        return true;
    }
    // Read as Latin-1, each multi-byte character would turn into two or more wrong ones, so the
    // line is refused instead.
    if (valid) {
        *why = QStringLiteral("The line is UTF-8 text in a Latin-1 file");
        return false;
    }
    *text = QString::fromLatin1(bytes);
    return true;
}
