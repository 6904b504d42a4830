// Rows the appointment book, the attachments and the document manager need: clients, patients
// and operators, over the client-document fixture (Utility over a fresh schema database).
#ifndef DIARYFIXTURE_H
#define DIARYFIXTURE_H

#include "clientdocfixture.h"

namespace DiaryFixture {

inline bool addClient(int account, const QString& title, const QString& initials, const QString& surname)
{
    return ClientDocFixture::run(
        QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                       "TelWork,Cell,Notes) VALUES (?,?,?,?,'','','','','','','','')"),
        {account, surname, initials, title});
}

inline bool addPatient(int pet, int account, const QString& name)
{
    return ClientDocFixture::run(
        QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                       "VALUES (?,?,?,'','','','','','A')"),
        {pet, account, name});
}

inline bool addOperator(const QString& name, const QString& initials, const QString& diary)
{
    return ClientDocFixture::run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES (?,?,?,?)"),
                                 {name, initials, diary, QStringLiteral("pbkdf2-sha256$1$") + name});
}

} // namespace DiaryFixture

#endif
