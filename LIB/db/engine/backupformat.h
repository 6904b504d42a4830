// The lines of a backup file (".cbk"): one SQL statement per line, each ended by a line feed.
//
//   REPLACE INTO <table> (<col>,<col>...) VALUES (<value>,...)[,(<value>,...)]...
//   REPLACE INTO ImageBlobs (Id, Image1) VALUES ('<id>','<image text>')
//   UPDATE ImageBlobs SET Image<2..5>='<image text>' WHERE Id='<id>'
//   (an empty line after the rows of each table)
//
// A value is NULL, or text between apostrophes in which an apostrophe is written twice and a
// backslash, line feed, carriage return and NUL as \\, \n, \r and \0, so that every statement
// stays on one line and MySQL reads it back unchanged (a stored backslash-N pair stays as it
// was). NULL stays NULL: an empty text would not go back into a number or date column. Bytes
// that are not UTF-8 text (a picture in a blob column) are written as a hex literal X'4a0f...',
// so that every byte survives. The file is UTF-8, so every character survives; files of older
// versions (Latin-1 throughout, NULL as an empty text) are still read.
//
// The last line says that the backup is complete and how many rows it holds (an ImageBlobs row
// counts once):  -- Clinova backup complete: <rows> rows
// The restore warns when it is missing (a cut file, or a backup of an earlier version) or when
// its count differs from the rows the file holds.
//
// The writer (BackupWriter) and the restore share this class: format() and parse() are exact
// inverses.
#ifndef BACKUPFORMAT_H
#define BACKUPFORMAT_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class BackupFormat
{
public:
    // The escaped text of a value, without the apostrophes around it.
    static QString escape(const QString& text);
    // A value as it stands in a statement: NULL, or the escaped text between apostrophes.
    // Dates are written "yyyy-MM-dd" (an empty MySQL date "0000-00-00"), date-times
    // "yyyy-MM-ddTHH:mm:ss", numbers as plain decimal text that reads back as the same value.
    static QString value(const QVariant& v);
    // The text of a value (before escaping); null for NULL.
    static QString valueText(const QVariant& v);
    // "REPLACE INTO " table " (" columns joined by "," ") VALUES ("
    static QString head(const QString& table, const QStringList& columns);
    // The values of a row joined by "," (each through value()).
    static QString rowValues(const QVariantList& values);
    // The five lines of one ImageBlobs row (without line feeds); each piece is a text or, for
    // bytes that are not UTF-8 text, a QByteArray.
    static QStringList imageLines(const QString& id, const QVariantList& images);
    // The closing line of a backup of that many rows (without its line feed), and its reading.
    static QString endLine(qint64 rows);
    static bool isEndLine(const QString& line, qint64* rows);

    // A parsed line.
    struct Line {
        enum Kind { Empty, Replace, ImageUpdate, Invalid };
        Kind kind = Invalid;
        QString table;             // as written in the line
        QStringList columns;       // Replace
        QList<QVariantList> rows;  // Replace: each value a QString, a QByteArray (hex literal),
                                   // or a null QVariant for NULL
        int imageColumn = 0;       // ImageUpdate: 2..5
        QString imageId;           // ImageUpdate
        QString imageText;         // ImageUpdate: the piece as text
        QVariant imageValue;       // ImageUpdate: the piece as written (QString or QByteArray)
        QString why;               // Invalid: what is wrong
    };
    static Line parse(const QString& line);
    // Reverses escape() (MySQL's escapes); stops at nothing, the text has no quotes around it.
    static QString unescape(const QString& text);

    // The bytes of one line of the file (UTF-8, with its line feed) and back.
    static QByteArray encodeLine(const QString& line);
    // The text encoding of a file, settled by its first line that is not plain ASCII: valid
    // UTF-8 makes it a UTF-8 file; anything else an older, Latin-1 file.
    enum Encoding { Undecided, Utf8, Latin1 };
    // Decodes one line in the file's encoding (settling it when still undecided). False, with
    // the reason in *why, for a line that does not fit it: invalid UTF-8 in a UTF-8 file, or
    // UTF-8 text in a Latin-1 file (a file of mixed encodings).
    static bool decodeLine(const QByteArray& bytes, Encoding* encoding, QString* text, QString* why);
};

#endif
