/*
 * Keeps the operators and their rights in the Operators and Permissions tables. A typed code is
 * hashed, and tagged where the database has tags, before the write transaction opens; create and
 * update then lock the operators, check the initials and write inside that transaction. The stored
 * hash is the row's key: a caller gets it from details(), hands it to update and remove, and must
 * read it again once the code has changed. Rights hang on the operator's name instead. Neither
 * create nor update calls codeInUse, so the caller has to ask it beforehand.
 */
#include "operatorstore.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "adminsql.h"
#include "codehash.h"
#include "dbreconnect.h"
#include "dispensestore.h"
#include "storedtext.h"

namespace {
// Every operator's hash and tag (no tags on a database not yet upgraded: *tags false).
bool readOperators(QList<CodeHash::Operator>* operators, bool* tags, QSqlQuery* failed,
                   const QSqlDatabase& db = QSqlDatabase::database())
{
    // The statement with CodeTag is tried first, and any failure of it leads to the one without.
    // The read as a whole fails only when both do; after the second one, each operator gets an
    // empty tag.
    QSqlQuery query(db);
    *tags = Db::select(query, QStringLiteral("SELECT id, CodeTag FROM Operators"), {}, db);
    if (!*tags && !Db::select(query, QStringLiteral("SELECT id FROM Operators"), {}, db)) {
        if (failed)
            *failed = std::move(query);
        return false;
    }
    while (query.next())
        *operators << CodeHash::Operator{Db::storedText(query.value(0)), *tags ? Db::storedText(query.value(1)) : QString()};
    return true;
}

// The stored hash and tag of a new code.
struct NewCode {
    // Empty in a NewCode made without a code, which update takes as "keep the stored code".
    QString hash;
    QString tag; // empty when the database has no tags
    bool tags = false;
};
// The tag needs the salt that is worked out from the operators already stored, so they are all
// read first, on the connection that will do the write. The hash does not depend on that read:
// when it fails, tags stays false and the statements leave CodeTag out.
NewCode newCode(const QString& code, const QSqlDatabase& db)
{
    NewCode made;
    made.hash = CodeHash::hash(code);
    QList<CodeHash::Operator> operators;
    if (readOperators(&operators, &made.tags, nullptr, db) && made.tags)
        made.tag = CodeHash::tag(code, made.hash, CodeHash::databaseTagSalt(operators));
    return made;
}
} // namespace

bool OperatorStore::codeInUse(const QString& code, const QString& except, bool* ok, QSqlQuery* failed)
{
    QList<CodeHash::Operator> all;
    bool tags = false;
    *ok = readOperators(&all, &tags, failed);
    // This false does not mean that the code is free; the caller must look at *ok first.
    if (!*ok)
        return false;
    // The operator being edited is left out, so that entering the present code again is not taken
    // for a clash. findOperator's index counts in this shortened list, so only its sign is used.
    QList<CodeHash::Operator> others;
    for (const CodeHash::Operator& op : std::as_const(all))
        if (except.isEmpty() || op.stored != except)
            others << op;
    return CodeHash::findOperator(code, others) >= 0;
}

namespace {
bool sameInitials(const QString& a, const QString& b)
{
    // " ab" and "AB " are the same initials. Two blank texts are equal as well.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A holder's name as the message shows it (never a null text: a null text means no holder).
QString shownName(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("\"\"") : name;
}

// The holder of the initials, read in the write transaction after every Operators row is
// locked: two stations adding or changing an operator at once pass here one after the other
// (SQLite's write lock is taken at the start; on MariaDB and PostgreSQL the second waits for
// the first's row locks). The second then reads in a statement of its own, begun after the
// wait, and as a locking read (MariaDB's plain reads keep the transaction's first snapshot), so
// it sees the initials the first stored.
bool holderIn(DbWork& w, const QString& initials, const QString& except, QString* holder)
{
    // This first pass only takes the locks; its rows are not read.
    QSqlQuery lock(w.database());
    if (!w.exec(lock, w.forUpdate(QStringLiteral("SELECT id FROM Operators"))))
        return false;
    // Gives up the result, not the locks: they last until the transaction ends.
    lock.finish();
    QSqlQuery q(w.database());
    if (!w.exec(q, w.forUpdate(QStringLiteral("SELECT id, Initials, Operator FROM Operators"))))
        return false;
    // The initials are compared here and not in SQL, so that sameInitials decides alike on every
    // dialect.
    while (q.next()) {
        // On an update the operator's own row is passed over; create gives an empty `except` and
        // so meets every row.
        if (!except.isEmpty() && Db::storedText(q.value(0)) == except)
            continue;
        if (sameInitials(Db::storedText(q.value(1)), initials)) {
            *holder = shownName(Db::storedText(q.value(2)));
            return true;
        }
    }
    // True with *holder still null means that the initials are free; false is kept for a failed
    // statement.
    return true;
}
} // namespace

// A plain read without locks, for asking before a write. Another station may take the initials
// right after it, which is why create and update look again through holderIn.
QString OperatorStore::initialsHolder(const QString& initials, const QString& except, bool* ok, QSqlQuery* failed)
{
    QSqlQuery query;
    *ok = Db::select(query, QStringLiteral("SELECT id, Initials, Operator FROM Operators"));
    if (!*ok) {
        if (failed)
            *failed = std::move(query);
        return QString();
    }
    while (query.next()) {
        if (!except.isEmpty() && Db::storedText(query.value(0)) == except)
            continue;
        if (sameInitials(Db::storedText(query.value(1)), initials))
            return shownName(Db::storedText(query.value(2)));
    }
    return QString();
}

QString OperatorStore::initialsInUseText(const QString& initials, const QString& holder)
{
    // Both texts go in with one arg call, so a "%2" typed as initials is shown as it is and not
    // replaced by the holder.
    return QCoreApplication::translate("Utility", "The initials %1 are already used by %2.\nEvery operator needs initials of their own: the sales "
                       "and the commission are counted by them. Choose other initials.")
        .arg(initials.trimmed(), holder);
}

TxResult OperatorStore::create(const Operator& op, const QList<QPair<QString, QString>>& grant, QSqlDatabase db)
{
    // Hashing is done before the transaction opens, so the row locks are not held while it runs.
    const NewCode code = newCode(op.code, db);
    return Db::transact([&](DbWork& w) {
        QString holder;
        if (!holderIn(w, op.initials, QString(), &holder))
            return false;
        // The test is for null, not for empty: a holder without a name arrives as two quote marks
        // and still refuses the write.
        if (!holder.isNull())
            return w.fail(QStringLiteral("New User"), initialsInUseText(op.initials, holder));
        // The order is that of the columns below; the tag is added last, as CodeTag is named last.
        const QVariantList values{op.name, code.hash, op.initials, op.diary ? QStringLiteral("Y") : QStringLiteral("N"),
                                  DispenseStore::sqlNumber(op.commission)};
        // Naming CodeTag would make the insert fail on a database without that column, hence the
        // two statements.
        if (code.tags ? !w.exec(QStringLiteral("INSERT INTO Operators (Operator, id,Initials,Diary,Commission,CodeTag) VALUES (?,?,?,?,?,?)"),
                                values + QVariantList{code.tag})
                      : !w.exec(QStringLiteral("INSERT INTO Operators (Operator, id,Initials,Diary,Commission) VALUES (?,?,?,?,?)"), values))
            return false;
        // Prepared once and run for each right. A right that cannot be stored returns false, so
        // the operator's row is not kept either; an empty grant leaves an operator without rights.
        QSqlQuery insert(w.database());
        if (!w.prepare(insert, QStringLiteral("INSERT INTO Permissions (Operator, Class, Description) VALUES (?,?,?)")))
            return false;
        for (const auto& right : grant)
            if (!w.run(insert, {op.name, right.first, right.second}))
                return false;
        return true;
    }, db);
}

TxResult OperatorStore::update(const QString& storedCode, const Operator& op, QSqlDatabase db)
{
    // An empty code skips the hashing; the empty hash then keeps id and CodeTag out of the
    // statement.
    const NewCode code = op.code.isEmpty() ? NewCode() : newCode(op.code, db);
    const QString hash = code.hash;
    return Db::transact([&](DbWork& w) {
        QString holder;
        // The row's own stored code is excluded, so saving with unchanged initials is not refused.
        if (!holderIn(w, op.initials, storedCode, &holder))
            return false;
        if (!holder.isNull())
            return w.fail(QCoreApplication::translate("Utility", "Update User"), initialsInUseText(op.initials, holder));
        // Text and values grow side by side, since the values are bound by position. A new code
        // with a tag gives seven: hash, tag, initials, diary, commission, then the stored code and
        // the name for the WHERE. Without a new code there are five.
        QString sql = QStringLiteral("UPDATE Operators SET ");
        QVariantList values;
        if (!hash.isEmpty()) {
            sql += QStringLiteral("id=?, ");
            values << hash;
            if (code.tags) {
                sql += QStringLiteral("CodeTag=?, ");
                values << code.tag;
            }
        }
        // The name only helps to find the row and is not changed here, because the rights are tied
        // to it. The row is sought by the old stored code even when the same statement sets a new
        // one.
        sql += QStringLiteral("Initials=?, Diary=?, Commission=? WHERE id=? AND ") + AdminSql::exactly(QStringLiteral("Operator"));
        values << op.initials << (op.diary ? QStringLiteral("Y") : QStringLiteral("N")) << DispenseStore::sqlNumber(op.commission)
               << storedCode << op.name;
        return w.exec(sql, values);
    }, db);
}

TxResult OperatorStore::remove(const QString& name, const QString& storedCode)
{
    return Db::transact([&](DbWork& w) {
        // Rights know only the name, the operator's row is found by its hash, so both arguments
        // must belong to the same operator.
        if (!w.exec(QStringLiteral("DELETE FROM Permissions WHERE ") + AdminSql::exactly(QStringLiteral("Operator")), {name}))
            return false;
        return w.exec(QStringLiteral("DELETE FROM Operators WHERE id=?"), {storedCode});
    });
}

bool OperatorStore::names(QStringList* names, QSqlQuery* failed)
{
    QSqlQuery query;
    // No order is asked for, so the names come as the database gives them.
    if (!AdminSql::run(query, QStringLiteral("SELECT Operator FROM Operators"), {}, failed))
        return false;
    while (query.next())
        *names << Db::storedText(query.value(0));
    return true;
}

bool OperatorStore::details(const QString& name, Details* details, bool* found, QSqlQuery* failed)
{
    *found = false;
    QSqlQuery query;
    if (!AdminSql::run(query,
                       QStringLiteral("SELECT id,Initials,Diary,Commission FROM Operators WHERE ")
                           + AdminSql::exactly(QStringLiteral("Operator")),
                       {name}, failed))
        return false;
    // An unknown name is no failure: the result is true, *found is false and *details keeps what
    // it held.
    if (!query.next())
        return true;
    *found = true;
    details->storedCode = Db::storedText(query.value(0));
    details->initials = Db::storedText(query.value(1));
    // Blanks around the letter are ignored; anything other than "Y", an empty or null column
    // included, reads as false.
    details->diary = Db::storedText(query.value(2)).trimmed() == QLatin1String("Y");
    details->commission = Db::storedText(query.value(3));
    return true;
}

bool OperatorStore::rights(const QString& name, QList<QPair<QString, QString>>* rights, QSqlQuery* failed)
{
    QSqlQuery query;
    // keynum gives the order of the rights; the pairs are added after whatever the list already
    // holds.
    if (!AdminSql::run(query,
                       QStringLiteral("SELECT Class, Description FROM Permissions where ")
                           + AdminSql::exactly(QStringLiteral("Operator")) + QStringLiteral(" ORDER BY keynum"),
                       {name}, failed))
        return false;
    while (query.next())
        *rights << qMakePair(Db::storedText(query.value(0)), Db::storedText(query.value(1)));
    return true;
}

bool OperatorStore::hasRight(const QString& name, const QString& cls, const QString& description, bool* ok,
                             QSqlQuery* failed)
{
    QSqlQuery query;
    *ok = AdminSql::run(query,
                        QStringLiteral("SELECT keynum FROM Permissions WHERE ")
                            + AdminSql::exactly(QStringLiteral("Operator"))
                            + QStringLiteral(" and  Class=? AND Description=?"),
                        {name, cls, description}, failed);
    // After a failure the query may have been moved to *failed, so next() is called only when *ok
    // is true. A false result alone does not say that the right is missing.
    return *ok && query.next();
}

bool OperatorStore::grant(const QString& name, const QString& cls, const QString& description, QSqlQuery* failed)
{
    // Refused before any statement runs, so *failed holds no error for this case.
    if (name.isEmpty())
        return false;
    QSqlQuery insert;
    return AdminSql::run(insert, QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES (?,?,?)"),
                         {name, cls, description}, failed);
}

bool OperatorStore::revoke(const QString& name, const QString& cls, const QString& description, QSqlQuery* failed)
{
    QSqlQuery remove;
    // Every row with this name, class and description goes, so a right stored twice is gone after
    // one call.
    return AdminSql::run(remove,
                         QStringLiteral("DELETE FROM Permissions WHERE ")
                             + AdminSql::exactly(QStringLiteral("Operator"))
                             + QStringLiteral(" AND Class=? AND Description=?"),
                         {name, cls, description}, failed);
}
