// Stored text: a text written through the suite and read back is identical on every dialect,
// and the bytes the database stores are the UTF-8 bytes of the text. The Qt 6 drivers already
// carry QString as UTF-8 in both directions (MySQL on a utf8mb4 connection, SQLite natively,
// PostgreSQL with client encoding UTF8), so the one pair of conversion helpers is storedText()
// (a column value to text, decoding a byte value as UTF-8 exactly once) and storedBytes() (a
// text to the bytes the database holds, for code that writes or measures those bytes itself).
// No reader decodes again.
//
// The stores include this header, never utility.h; Utility::storedText, Utility::storedBytes,
// Utility::notNull and Utility::rot13 forward here for the pages.
#ifndef STOREDTEXT_H
#define STOREDTEXT_H

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace Db {
// A column value as text: null for SQL NULL, a byte value decoded as UTF-8 once.
QString storedText(const QVariant& value);
// The bytes the database holds for a text.
QByteArray storedBytes(const QString& text);
// The text itself, or an empty (not null) text for a null one: a null QString binds as SQL
// NULL, which NOT NULL text columns refuse.
inline QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
// A name stored marked ("#@#" and the rot13 letters, each followed by a filler character)
// decoded; any other text as it is. Utility::rot13 forwards here.
QString rot13(const QString& text);
} // namespace Db

#endif
