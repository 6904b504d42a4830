// The reads and writes of the automatic procedures page, without widgets: the procedures
// (AutoProc, found by their description) and their lines (AutoProcContents) with the current
// prices of their items. A stored category word names a table only when it is one of the nine
// category tables; any other word reads as a missing item. Values are bound; quantities go in as
// C-locale text. A failed statement leaves its query in *failed (the page shows it).
#ifndef AUTOPROCSTORE_H
#define AUTOPROCSTORE_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "dbtransaction.h"

class QSqlQuery;

class AutoProcStore
{
public:
    // A line of a procedure with its item as the category table holds it now.
    struct Line {
        double quantity = 0;
        QString category; // trimmed
        QString code;
        QString charge;      // "Y", "N" or empty (trimmed)
        QString description; // empty when the item is missing
        double price = 0;    // 0 when the item is missing
        // The line's price: nothing when it is not charged ("N").
        double linePrice() const { return charge == QLatin1String("N") ? 0 : quantity * price; }
    };

    // The key of the procedure of that description (the lowest when several): -1 when none.
    static int key(const QString& name, bool* ok, QSqlQuery* failed = nullptr);
    // Every procedure's description, in order.
    static bool names(QStringList* names, QSqlQuery* failed = nullptr);
    // The descriptions of a category table's items, in order (false for a word that is no table).
    static bool descriptions(const QString& category, QStringList* descriptions, QSqlQuery* failed = nullptr);
    // The code of the item of that description in the category (empty when none or when the
    // word is no table).
    static QString itemCode(const QString& category, const QString& description, bool* ok, QSqlQuery* failed = nullptr);
    // The procedure's lines in the order they were added. They are read newest first: when an
    // item's read fails, *lines holds the lines added after that one and the result is false.
    static bool lines(int key, QList<Line>* lines, QSqlQuery* failed = nullptr);

    // A new procedure of that description (trimmed); an empty one is refused, nothing stored.
    static bool add(const QString& name, QSqlQuery* failed = nullptr);
    // Renames the procedure of the key (the name trimmed).
    static bool rename(int key, const QString& name, QSqlQuery* failed = nullptr);
    // Deletes the procedure with its lines, in one transaction.
    static TxResult remove(int key);

    // A new line of the procedure (charged as the column's default gives).
    static bool addLine(int key, const QString& category, const QString& code, double quantity,
                        QSqlQuery* failed = nullptr);
    // Rewrites the first line of the procedure that holds old's category, quantity and code.
    // *found false (and nothing changed) when no line holds them.
    static bool updateLine(int key, const Line& old, const QString& category, const QString& code, double quantity,
                           bool charged, bool* found, QSqlQuery* failed = nullptr);
    // Deletes the procedure's lines of that category and code.
    static bool removeLines(int key, const QString& category, const QString& code, QSqlQuery* failed = nullptr);
};

#endif
