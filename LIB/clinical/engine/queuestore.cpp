#include "queuestore.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QSysInfo>

#include "dbreconnect.h"
#include "accountguard.h"
#include "queuekind.h"

namespace {
QueueStore::Outcome failed(const QSqlQuery& query)
{
    QueueStore::Outcome o;
    o.ok = false;
    o.error = query.lastError();
    o.statement = query.lastQuery();
    return o;
}

QueueStore::Outcome failed(const DbWork& w)
{
    QueueStore::Outcome o;
    o.ok = false;
    o.error = w.error();
    o.statement = w.statement();
    return o;
}

// A position that names no queue: refused before any statement.
QueueStore::Outcome noQueue(int kind)
{
    QueueStore::Outcome o;
    o.ok = false;
    o.error = QSqlError(QStringLiteral("No such queue"), QStringLiteral("There is no queue %1").arg(kind),
                        QSqlError::StatementError);
    return o;
}

// A read on the default connection, through the layer: after a lost connection (a server
// restart, a node that died) the connection is opened again and the read runs once more, so the
// queue polls every three seconds show no box for an outage the layer rides out.
bool read(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList())
{
    query.setForwardOnly(true);
    return Db::select(query, sql, values);
}

// One write on the default connection, on its own.
QueueStore::Outcome write(const QString& sql, const QVariantList& values, QSqlDatabase db = QSqlDatabase::database())
{
    DbWork w(db);
    QueueStore::Outcome o;
    if (!w.exec(sql, values, &o.rows))
        return failed(w);
    return o;
}

const QString columns = QStringLiteral("UPPER(Vet),QNumber,Surname,PetName,Complaint,AccountNumber,PetNumber,MyDate,Danger,"
                                       "Status");

// Whether the queue's table has the Holder column (a database not yet upgraded has none: its
// entries are claimed and released as before, by status alone).
bool keepsHolders(const QSqlDatabase& db, int kind)
{
    const QString table = QueueKind::table(kind);
    QSqlRecord columns = db.record(table);
    if (columns.isEmpty())
        columns = db.record(table.toLower()); // PostgreSQL keeps unquoted names in lower case
    return columns.indexOf(QStringLiteral("Holder")) >= 0;
}
} // namespace

QString QueueStore::holder(const QSqlDatabase& db)
{
    // The program's own mark: its computer, its process and a random part (a process started
    // again under the same number is another station).
    static const QString station = QStringLiteral("%1:%2:%3")
                                       .arg(QSysInfo::machineHostName().left(24))
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const QString name = db.connectionName();
    const QString mark
        = name == QLatin1String(QSqlDatabase::defaultConnection) ? station : station + QLatin1Char('/') + name;
    return mark.left(64);
}

QString QueueStore::storedText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

QString QueueStore::Row::text(int column) const
{
    return column >= 0 && column < columnCount ? storedText(values[column]) : QString();
}

QueueStore::Outcome QueueStore::entries(int kind, bool withClosed, QList<Row>* rows)
{
    rows->clear();
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    const QString open = withClosed ? QString() : QStringLiteral(" WHERE Status!='C'");
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY QNumber").arg(columns, QueueKind::table(kind), open)))
        return failed(query);
    // The whole result is read before anything else runs (a driver may keep only one result in
    // flight).
    while (query.next()) {
        Row row;
        for (int i = 0; i < columnCount; ++i)
            row.values[i] = query.value(i);
        rows->append(row);
    }
    return Outcome();
}

QueueStore::Outcome QueueStore::counts(bool withClosed, QList<qint64>* counts)
{
    counts->clear();
    const QString open = withClosed ? QString() : QStringLiteral(" WHERE Status!='C'");
    QStringList each;
    for (int kind = 0; kind < QueueKind::count; ++kind)
        each << QStringLiteral("(SELECT count(*) FROM %1%2)").arg(QueueKind::table(kind), open);
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT ") + each.join(QLatin1Char(','))))
        return failed(query);
    if (query.next())
        for (int kind = 0; kind < QueueKind::count; ++kind)
            counts->append(query.value(kind).toLongLong());
    return Outcome();
}

QueueStore::Outcome QueueStore::status(int kind, int number, QString* status, bool* found)
{
    status->clear();
    if (found)
        *found = false;
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT Status FROM %1 WHERE QNumber=?").arg(QueueKind::table(kind)), {number}))
        return failed(query);
    if (query.next()) {
        *status = storedText(query.value(0));
        if (found)
            *found = true;
    }
    return Outcome();
}

QueueStore::Outcome QueueStore::patientOf(int kind, int number, int* account, int* pet, bool* found)
{
    *found = false;
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT AccountNumber, PetNumber FROM %1 WHERE QNumber=?").arg(QueueKind::table(kind)),
              {number}))
        return failed(query);
    if (query.next() && !query.value(0).isNull()) {
        *account = query.value(0).toInt();
        *pet = query.value(1).toInt();
        *found = true;
    }
    return Outcome();
}

QueueStore::Outcome QueueStore::pendingInvoice(int pet, bool* pending)
{
    *pending = false;
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT max(MyNumber) FROM Invoice WHERE Status='P' AND PetNumber IN (?,-1)"), {pet}))
        return failed(query);
    *pending = query.next() && query.value(0).toLongLong() != 0;
    return Outcome();
}

QueueStore::Outcome QueueStore::claim(int kind, int number, QSqlDatabase db)
{
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    const QString table = QueueKind::table(kind);
    const QString open = QStringLiteral(" WHERE QNumber=? AND (Status='O' OR Status='P')");
    if (!keepsHolders(db, kind))
        return write(QStringLiteral("UPDATE %1 SET Status='B'").arg(table) + open, {number}, db);
    return write(QStringLiteral("UPDATE %1 SET Status='B', Holder=?").arg(table) + open, {holder(db), number}, db);
}

QueueStore::Outcome QueueStore::take(int kind, int number, QSqlDatabase db)
{
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    const QString table = QueueKind::table(kind);
    if (!keepsHolders(db, kind))
        return write(QStringLiteral("UPDATE %1 SET Status='B' WHERE QNumber=?").arg(table), {number}, db);
    return write(QStringLiteral("UPDATE %1 SET Status='B', Holder=? WHERE QNumber=?").arg(table), {holder(db), number},
                 db);
}

QueueStore::Outcome QueueStore::release(int kind, int number, bool pending, QSqlDatabase db)
{
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    const QString table = QueueKind::table(kind);
    const QString letter = pending ? QStringLiteral("P") : QStringLiteral("O");
    if (!keepsHolders(db, kind))
        return write(QStringLiteral("UPDATE %1 SET Status=? WHERE QNumber=? AND Status!='C'").arg(table),
                     {letter, number}, db);
    // Only the station that holds the entry lets it go (one that another station took over with
    // "process anyway" stays with that station); an entry that nobody holds is released as before.
    return write(QStringLiteral("UPDATE %1 SET Status=?, Holder='' WHERE QNumber=? AND Status!='C' "
                                "AND (Holder=? OR Holder='' OR Holder IS NULL)")
                     .arg(table),
                 {letter, number, holder(db)}, db);
}

QueueStore::Outcome QueueStore::close(int kind, int number, bool pending, QSqlDatabase db)
{
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    return write(QStringLiteral("UPDATE %1 SET Status=? WHERE QNumber=?").arg(QueueKind::table(kind)),
                 {pending ? QStringLiteral("P") : QStringLiteral("C"), number}, db);
}

TxResult QueueStore::move(int kind, int number, int target, bool pending, QSqlDatabase db)
{
    if (!QueueKind::isValid(kind) || !QueueKind::isValid(target) || kind == target) {
        TxResult refused;
        refused.outcome = TxResult::Failed;
        refused.caption = QStringLiteral("Clinova");
        refused.message = QStringLiteral("There is no such queue to move the entry to.");
        return refused;
    }
    const QString table = QueueKind::table(kind);
    // The same row in the other queue, waiting or pending (the letter comes from the flag, never
    // from outside).
    const QString insert = QStringLiteral(
        "INSERT INTO %1 (Vet,Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,Status,MyDate) "
        "SELECT UPPER(Vet),Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,'%3',MyDate FROM %2 WHERE QNumber=?")
        .arg(QueueKind::table(target), table, pending ? QStringLiteral("P") : QStringLiteral("O"));
    return Db::transact([&](DbWork& w) {
        // The entry first, locked: a second station moving it at the same moment waits here and
        // then finds it gone, so one copy is made.
        QSqlQuery entry(w.database());
        entry.setForwardOnly(true);
        const QString read = QStringLiteral("SELECT AccountNumber, PetNumber FROM %1 WHERE QNumber=?").arg(table);
        if (!w.exec(entry, w.forUpdate(read), {number}))
            return false;
        if (!entry.next())
            return w.abort(); // the entry is gone: nothing to move
        const int account = entry.value(0).toInt();
        const int pet = entry.value(1).toInt();
        const bool named = !entry.value(0).isNull();
        entry.finish();
        // Then its client and patient, held against a merge or purge at another station (a merge
        // that moved the entry meanwhile has given it its new client). The patient may belong
        // to another client by now (moved after it was queued).
        if (named && !AccountGuard::hold(w, account, pet, false))
            return false;
        int inserted = 0;
        if (!w.exec(insert, {number}, &inserted))
            return false;
        if (inserted == 0)
            return w.abort();
        int removed = 0;
        if (!w.exec(QStringLiteral("DELETE FROM %1 WHERE QNumber=?").arg(table), {number}, &removed))
            return false;
        return removed == 1 || w.abort(); // never a copy without the entry gone
    }, db);
}

TxResult QueueStore::add(const NewEntry& e)
{
    const int kind = QueueKind::isValid(e.kind) ? e.kind : 0;
    return Db::transact([&](DbWork& w) {
        // The client and the patient queued, held against a merge or purge at another station.
        if (!AccountGuard::hold(w, e.account, e.pet))
            return false;
        if (!w.exec(QStringLiteral("INSERT INTO %1 (Vet, Surname, AccountNumber, PetName, PetNumber, Danger, Complaint, "
                                   "Status, MyDate) VALUES (?, ?, ?, ?, ?, ?, ?, 'O', ?)")
                        .arg(QueueKind::table(kind)),
                    {e.vet, e.surname, e.account, e.petName, e.pet, e.danger, e.complaint, e.today}))
            return false;
        if (e.weight.isEmpty())
            return true;
        return w.exec(QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, ?, ?)"),
                      {e.pet, e.weight, e.today})
            && w.exec(QStringLiteral("UPDATE Patient SET Weight=? WHERE PetNumber=?"), {e.weight, e.pet});
    });
}

TxResult QueueStore::change(int kind, int number, const QString& vet, const QString& complaint, const QString& weight,
                            const QString& today, int currentPet)
{
    if (!QueueKind::isValid(kind)) {
        TxResult refused;
        refused.outcome = TxResult::Failed;
        refused.error = noQueue(kind).error;
        return refused;
    }
    const QString table = QueueKind::table(kind);
    return Db::transact([&](DbWork& w) {
        bool ok = false;
        bool found = false;
        const QVariant stored = w.value(QStringLiteral("SELECT PetNumber FROM %1 WHERE QNumber=?").arg(table), {number}, &ok,
                                        &found);
        if (!ok)
            return false;
        const int pet = found && !stored.isNull() ? stored.toInt() : currentPet;
        if (!w.exec(QStringLiteral("UPDATE %1 SET Vet=?, Complaint=? WHERE QNumber=?").arg(table), {vet, complaint, number}))
            return false;
        if (weight.isEmpty())
            return true;
        return w.exec(QStringLiteral("UPDATE WeightHistory SET Weight=? WHERE PetNumber=? AND DateDone=?"),
                      {weight, pet, today})
            && w.exec(QStringLiteral("UPDATE Patient SET Weight=? WHERE PetNumber=?"), {weight, pet});
    });
}

QueueStore::Outcome QueueStore::remove(int kind, int number)
{
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    return write(QStringLiteral("DELETE FROM %1 WHERE QNumber=?").arg(QueueKind::table(kind)), {number});
}

QueueStore::Outcome QueueStore::setStatus(int kind, int number, const QString& letter)
{
    if (!QueueKind::isValid(kind))
        return noQueue(kind);
    return write(QStringLiteral("UPDATE %1 SET Status=? WHERE QNumber=?").arg(QueueKind::table(kind)), {letter, number});
}

QueueStore::Outcome QueueStore::patientFacts(int pet, QString* name, QString* danger)
{
    name->clear();
    danger->clear();
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT Name, Danger FROM Patient WHERE PetNumber=?"), {pet}))
        return failed(query);
    if (query.next()) {
        *name = storedText(query.value(0));
        *danger = storedText(query.value(1));
    }
    return Outcome();
}

QueueStore::Outcome QueueStore::ownerSurname(int account, QString* surname)
{
    surname->clear();
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=?"), {account}))
        return failed(query);
    if (query.next())
        *surname = storedText(query.value(0));
    return Outcome();
}

QueueStore::Outcome QueueStore::vetInitials(QStringList* initials)
{
    initials->clear();
    QSqlQuery query;
    if (!read(query, QStringLiteral("SELECT Initials FROM Operators")))
        return failed(query);
    while (query.next()) {
        const QString one = storedText(query.value(0));
        if (!one.isEmpty())
            initials->append(one);
    }
    return Outcome();
}
