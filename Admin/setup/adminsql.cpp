/*
 * Builds one bound comparison for a column, with BINARY added for MySQL drivers.
 */
#include "adminsql.h"

#include "database.h"

QString AdminSql::exactly(const QString& column)
{
    if (Db::isMySql(Db::currentDriver()))
        return QStringLiteral("BINARY ") + column + QStringLiteral("=?");
    return column + QStringLiteral("=?");
}
