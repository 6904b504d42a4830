/*
 * Builds the exact-text condition for the driver in use and runs bound statements through
 * DispenseStore::select, moving a failed query to the caller with its error.
 */
#include "adminsql.h"

#include <QSqlQuery>

#include "database.h"
#include "dispensestore.h"

QString AdminSql::exactly(const QString& column)
{
    if (Db::isMySql(Db::currentDriver()))
        return QStringLiteral("BINARY ") + column + QStringLiteral("=?");
    return column + QStringLiteral("=?");
}

bool AdminSql::run(QSqlQuery& query, const QString& sql, const QVariantList& values, QSqlQuery* failed)
{
    if (DispenseStore::select(query, sql, values))
        return true;
    if (failed)
        *failed = std::move(query);
    return false;
}
