/*
 * Keeps operators and their permissions in the database. The id column holds a hash of the
 * operator's code, so a typed code is checked by matching it against the stored values and not by
 * an SQL comparison. Each write runs as one Db::transact() unit whose lambda returns false at the
 * first statement that fails.
 */
#include "operatorstore.h"

#include <QSqlQuery>

#include "adminsql.h"
#include "codehash.h"
#include "dispensestore.h"
#include "utility.h"

// False means either "not in use" or "could not be read", so callers must look at ok first. On
// failure the query is moved into failed for its error.
bool OperatorStore::codeInUse(const QString& code, const QString& except, bool* ok, QSqlQuery* failed)
{
    QSqlQuery query;
    *ok = query.exec(QStringLiteral("SELECT id FROM Operators"));
    if (!*ok) {
        if (failed)
            *failed = std::move(query);
        return false;
    }
    QStringList stored;
    while (query.next()) {
        const QString value = Utility::storedText(query.value(0));
        // except is a stored hash, not a typed code; it lets an operator keep the present code
        // when edited.
        if (except.isEmpty() || value != except)
            stored << value;
    }
    return CodeHash::firstMatch(code, stored) >= 0;
}

TxResult OperatorStore::create(const Operator& op, const QList<QPair<QString, QString>>& grant)
{
    const QString hash = CodeHash::hash(op.code);
    return Db::transact([&](DbWork& w) {
        if (!w.exec(QStringLiteral("INSERT INTO Operators (Operator, id,Initials,Diary,Commission) VALUES (?,?,?,?,?)"),
                {op.name, hash, op.initials, op.diary ? QStringLiteral("Y") : QStringLiteral("N"),
                    DispenseStore::sqlNumber(op.commission)}))
            return false;
        QSqlQuery insert;
        if (!w.prepare(insert, QStringLiteral("INSERT INTO Permissions (Operator, Class, Description) VALUES (?,?,?)")))
            return false;
        // One prepared insert serves all the rights; an empty list creates an operator without
        // permissions.
        for (const auto& right : grant)
            if (!w.run(insert, {op.name, right.first, right.second}))
                return false;
        return true;
    });
}

TxResult OperatorStore::update(const QString& storedCode, const Operator& op)
{
    const QString hash = op.code.isEmpty() ? QString() : CodeHash::hash(op.code);
    return Db::transact([&](DbWork& w) {
        QString sql = QStringLiteral("UPDATE Operators SET ");
        QVariantList values;
        // An empty code leaves the stored one unchanged. Placeholders are positional, so the hash
        // must come first in both the text and the values: six values with a new code, five
        // without.
        if (!hash.isEmpty()) {
            sql += QStringLiteral("id=?, ");
            values << hash;
        }
        sql += QStringLiteral("Initials=?, Diary=?, Commission=? WHERE id=? AND ") + AdminSql::exactly(QStringLiteral("Operator"));
        values << op.initials << (op.diary ? QStringLiteral("Y") : QStringLiteral("N")) << DispenseStore::sqlNumber(op.commission)
               << storedCode << op.name;
        return w.exec(sql, values);
    });
}

TxResult OperatorStore::remove(const QString& name, const QString& storedCode)
{
    return Db::transact([&](DbWork& w) {
        // Permissions are found by operator name, the operator row by its stored code, so the
        // caller has to supply both.
        if (!w.exec(QStringLiteral("DELETE FROM Permissions WHERE ") + AdminSql::exactly(QStringLiteral("Operator")), {name}))
            return false;
        return w.exec(QStringLiteral("DELETE FROM Operators WHERE id=?"), {storedCode});
    });
}
