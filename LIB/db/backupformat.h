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
// was). NULL stays NULL: an empty text would not go back into a number or date column. The file
// is UTF-8, so every character survives; files of older versions (Latin-1, NULL as an empty
// text) are still read.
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
    // The five lines of one ImageBlobs row (without line feeds).
    static QStringList imageLines(const QString& id, const QStringList& images);

    // A parsed line.
    struct Line {
        enum Kind { Empty, Replace, ImageUpdate, Invalid };
        Kind kind = Invalid;
        QString table;             // as written in the line
        QStringList columns;       // Replace
        QList<QVariantList> rows;  // Replace: each value a QString, or a null QVariant for NULL
        int imageColumn = 0;       // ImageUpdate: 2..5
        QString imageId;           // ImageUpdate
        QString imageText;         // ImageUpdate
        QString why;               // Invalid: what is wrong
    };
    static Line parse(const QString& line);
    // Reverses escape() (MySQL's escapes); stops at nothing, the text has no quotes around it.
    static QString unescape(const QString& text);

    // The bytes of one line of the file (UTF-8, with its line feed) and back. A line that is
    // not valid UTF-8 comes from an older, Latin-1 backup and is read as Latin-1.
    static QByteArray encodeLine(const QString& line);
    static QString decodeLine(const QByteArray& bytes);
};

#endif
