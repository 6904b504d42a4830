// Statement pieces the administration pages share.
#ifndef ADMINSQL_H
#define ADMINSQL_H

#include <QString>
#include <QVariantList>

class QSqlQuery;

namespace AdminSql {
// "column=?" comparing the exact text on every dialect: MariaDB's collations compare without
// regard to case (and "admin" would match "Admin"), so there the bytes are compared.
QString exactly(const QString& column);
// Runs the statement with its values bound (once more after a lost connection); when it fails,
// hands the query to *failed (when given), for the page to show its error.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QSqlQuery* failed);
}

#endif
