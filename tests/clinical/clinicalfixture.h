// What the queue and history tests share: the client and patient test helpers, names in their
// stored (marked) form, a client with one pet, queue entries and Journal rows written through a
// second connection (another station).
#ifndef CLINICALFIXTURE_H
#define CLINICALFIXTURE_H

#include <QSqlDatabase>
#include <QSqlQuery>

#include "../clients/clientsfixture.h"
#include "codehash.h"

namespace ClinicalFixture {
using namespace ClientsFixture;

// The stored form of a name (Utility::rot13 reads it back as the plain text).
inline QString marked(const QString& plain)
{
    QString stored = QStringLiteral("#@#");
    for (const QChar c : plain) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'M') || (u >= 'a' && u <= 'm'))
            stored += QChar(u + 13);
        else if ((u >= 'N' && u <= 'Z') || (u >= 'n' && u <= 'z'))
            stored += QChar(u - 13);
        else
            stored += c;
        stored += QLatin1Char('x');
    }
    return stored;
}

// A statement on a connection of its own (another station); false with a warning on failure.
inline bool runOn(const QSqlDatabase& db, const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// A client (surname stored marked) with one pet (name stored marked); 0 on failure.
inline int addClient(const QString& surname)
{
    if (!run(QStringLiteral(
                 "INSERT INTO Owner (Surname, Initials, Title, Email, IDno, TelHome, TelWork, Cell, Notes, VatNo) "
                 "VALUES (?, 'P', 'Mr', '', '', '', '', '', '', '')"),
            { marked(surname) }))
        return 0;
    return value(QStringLiteral("SELECT MAX(AccountNumber) FROM Owner")).toInt();
}

inline int addPet(int account, const QString& name, const QString& danger = QStringLiteral("N"))
{
    if (!run(QStringLiteral(
                 "INSERT INTO Patient (AccountNumber, Name, IDno, Breed, Species, Sex, Colour, BirthDay, Danger, "
                 "Status, Weight) VALUES (?, ?, '985', 'Beagle', 'Canine', 'Male', 'Brown', '2019-04-01', ?, 'A', 20)"),
            { account, marked(name), danger }))
        return 0;
    return value(QStringLiteral("SELECT MAX(PetNumber) FROM Patient")).toInt();
}

// A queue entry written by another station; its QNumber (0 on failure).
inline int addEntry(const QSqlDatabase& db, const QString& table, const QString& vet, const QString& status,
    int account, int pet, const QString& complaint = QStringLiteral("Limping"))
{
    if (!runOn(db,
            QStringLiteral(
                "INSERT INTO %1 (Vet, Surname, AccountNumber, PetName, PetNumber, Danger, Complaint, Status, "
                "MyDate) VALUES (?, 'Venter', ?, 'Rex', ?, 'N', ?, ?, '2024-03-05')")
                .arg(table),
            { vet, account, pet, complaint, status }))
        return 0;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT MAX(QNumber) FROM %1").arg(table)) && q.next() ? q.value(0).toInt() : 0;
}

// A Journal row (invoice "I" by default) for an account.
inline bool addJournal(int account, int number, double amount, const QString& code = QStringLiteral("I"))
{
    return run(
        QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Rounding, Status) "
                       "VALUES (?, ?, '2024-03-01', ?, ?, 0, 'C')"),
        { account, code, QString::number(amount, 'f', 2), number });
}

// An operator with initials and a login code (stored hashed).
inline bool addOperator(const QString& name, const QString& initials, const QString& code)
{
    return run(QStringLiteral("INSERT INTO Operators (Operator, Initials, id) VALUES (?, ?, ?)"),
        { name, initials, CodeHash::hash(code, 1000) });
}
} // namespace ClinicalFixture

#endif
