#include "practicerecords.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include "database.h"
#include "dbreconnect.h"
#include "storedtext.h"

bool PracticeRecords::practiceRow(const QStringList& columns, QVariantList* row, bool* haveRow, StoreError* error)
{
    if (haveRow)
        *haveRow = false;
    QSqlQuery query;
    // The drivers carry text as UTF-8; a MySQL connection must say so (see utility.h).
    if (Db::isMySql(Db::driverOf(QSqlDatabase::database())))
        Db::select(query, QStringLiteral("SET NAMES 'utf8mb4'"));
    if (!Db::select(query,
                    QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM SysInfo")))
        return StoreError::of(query, error);
    if (!query.next())
        return true;
    if (haveRow)
        *haveRow = true;
    if (row)
        for (int i = 0; i < columns.size(); ++i)
            row->append(query.value(i));
    return true;
}

PracticeRecords::Read PracticeRecords::alternativeLanguage(int account, bool* alternative, StoreError* error)
{
    if (alternative)
        *alternative = false;
    QSqlQuery query;
    // Through the layer: after a lost connection the read runs again on the connection opened
    // again, so a node that died does not cost the client their language.
    if (!Db::select(query, QStringLiteral("SELECT Language FROM Owner WHERE accountNumber=?"), {account})) {
        StoreError::of(query, error);
        return Failed;
    }
    if (query.next() && alternative)
        *alternative = Db::storedText(query.value(0)).startsWith(QLatin1Char('Y'));
    return Done;
}

namespace {
bool rewrite(const QString& select, const QString& update, const std::function<QString(const QString&)>& decode,
             const std::function<bool(const StoreError&)>& onReadError,
             const std::function<void(const StoreError&)>& onWriteError)
{
    QList<QPair<QString, int>> marked;
    {
        QSqlQuery query;
        query.setForwardOnly(true);
        if (!Db::select(query, select)) {
            StoreError error;
            StoreError::of(query, &error);
            return !(onReadError && onReadError(error));
        }
        // Every name read before the first write: nothing of the read is open while they run.
        while (query.next()) {
            const QString name = Db::storedText(query.value(0));
            if (name.startsWith(QLatin1String("#@#")))
                marked.append({name, query.value(1).toInt()});
        }
    }
    for (const auto& row : marked) {
        QSqlQuery write;
        if (!Db::select(write, update, {decode(row.first).trimmed(), row.second}) && onWriteError) {
            StoreError error;
            StoreError::of(write, &error);
            onWriteError(error);
        }
    }
    return true;
}
} // namespace

bool PracticeRecords::rewriteMarkedNames(const std::function<QString(const QString&)>& decode,
                                         const std::function<bool(const StoreError&)>& onReadError,
                                         const std::function<void(const StoreError&)>& onWriteError)
{
    // Only the marked names are read: the prefix is answered by the name indexes (SQLite's
    // case-blind one, PostgreSQL's pattern index on the lower-cased name), so the start does not
    // grow with the practice.
    const bool postgres = Db::isPostgres(Db::driverOf(QSqlDatabase::database()));
    const QString surname = postgres ? QStringLiteral("LOWER(Surname)") : QStringLiteral("Surname");
    const QString name = postgres ? QStringLiteral("LOWER(Name)") : QStringLiteral("Name");
    return rewrite(QStringLiteral("SELECT Surname,AccountNumber from Owner WHERE ") + surname
                       + QStringLiteral(" LIKE '#@#%'"),
                   QStringLiteral("UPDATE Owner set Surname=? WHERE AccountNumber=?"), decode, onReadError, onWriteError)
        && rewrite(QStringLiteral("SELECT Name,PetNumber FROM Patient WHERE ") + name + QStringLiteral(" LIKE '#@#%'"),
                   QStringLiteral("UPDATE Patient set Name=? WHERE PetNumber=?"), decode, onReadError, onWriteError);
}
