// Operators.id holds each operator's code as a salted hash (codehash.h); the typed code is
// verified against the stored hashes and never written into a statement. A clear code left in
// an old database is accepted once and replaced by its hash.
#include "operatorlogon.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "codehash.h"
#include "dbreconnect.h"
#include "storedtext.h"

bool OperatorLogOn::findOperator(const QString& code, QString* name, QString* initials)
{
    // A database not yet upgraded has no CodeTag: every hash is verified then.
    QSqlQuery query;
    bool tags = Db::select(query, QStringLiteral("SELECT Operator, Initials, id, CodeTag FROM Operators"));
    if (!tags && !Db::select(query, QStringLiteral("SELECT Operator, Initials, id FROM Operators")))
        return false;
    QStringList names;
    QStringList initialsOf;
    QList<CodeHash::Operator> operators;
    while (query.next()) {
        names << Db::storedText(query.value(0));
        initialsOf << Db::storedText(query.value(1));
        operators << CodeHash::Operator{Db::storedText(query.value(2)), tags ? Db::storedText(query.value(3)) : QString()};
    }
    const int match = CodeHash::findOperator(code, operators);
    if (match < 0)
        return false;
    if (name)
        *name = names.at(match);
    if (initials)
        *initials = initialsOf.at(match);
    const CodeHash::Operator& found = operators.at(match);
    // A clear code of an old database becomes a hash; an operator without a tag gets one, so
    // later log-ons need not verify every operator.
    const bool clear = !CodeHash::isHash(found.stored);
    if (clear || (tags && !CodeHash::tagBelongsTo(found.tag, found.stored))) {
        const QString hash = clear ? CodeHash::hash(code) : found.stored;
        const QString tag = tags ? CodeHash::tag(code, hash, CodeHash::databaseTagSalt(operators)) : QString();
        QSqlQuery upgrade;
        const bool stored = tags
            ? Db::select(upgrade, QStringLiteral("UPDATE Operators SET id=?, CodeTag=? WHERE id=?"),
                         {hash, tag, found.stored})
            : Db::select(upgrade, QStringLiteral("UPDATE Operators SET id=? WHERE id=?"), {hash, found.stored});
        if (!stored)
            qWarning("Operator code of %s could not be stored as a hash: %s", qPrintable(names.at(match)),
                     qPrintable(upgrade.lastError().databaseText()));
    }
    return true;
}

QStringList OperatorLogOn::rights(const QString& operatorName, const QString& rightsClass, bool* ok)
{
    const QString& name = operatorName;
    QStringList found;
    QSqlQuery rows;
    const bool ran = Db::select(
        rows,
        QStringLiteral(
            "SELECT Operator, Class, Description FROM Permissions WHERE Class=? AND Operator=? ORDER BY keynum"),
        {rightsClass, name});
    if (ok)
        *ok = ran;
    if (!ran)
        return found;
    while (rows.next()) {
        if (Db::storedText(rows.value(0)) == name && Db::storedText(rows.value(1)) == rightsClass)
            found << Db::storedText(rows.value(2));
    }
    return found;
}
