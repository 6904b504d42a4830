// Statement pieces the administration pages share.
#ifndef ADMINSQL_H
#define ADMINSQL_H

#include <QString>

namespace AdminSql {
// "column=?" comparing the exact text on every dialect: MariaDB's collations compare without
// regard to case (and "admin" would match "Admin"), so there the bytes are compared.
QString exactly(const QString& column);
}

#endif
