// Rows helpers on the default connection for the tests (QtSql only, so the engine tests use
// them too): a statement run with bound values, its first value, the rows of a table counted.
#ifndef SQLROWS_H
#define SQLROWS_H

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace SqlRows {

// Runs a statement with bound values; on failure *why gets the statement and the error.
inline bool run(const QString& sql, const QVariantList& values = QVariantList(), QString* why = nullptr)
{
    QSqlQuery q;
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql); // PostgreSQL cannot prepare DDL
    } else {
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (ok)
        return true;
    if (why)
        *why = sql + QStringLiteral(": ") + q.lastError().text();
    else
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The first value of a statement (invalid when there is no row or it failed).
inline QVariant value(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

inline int count(const QString& table, const QString& where = QString(), const QVariantList& values = QVariantList())
{
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                 values)
        .toInt();
}

} // namespace SqlRows

#endif
