// What the consultation tests share: the Utility object of the program "Consult" over a fresh
// database (ClientDocFixture), and rows of clients, patients, queue entries, invoices and the
// ledger; the rows of the window's list.
#ifndef CONSULTFIXTURE_H
#define CONSULTFIXTURE_H

#include <QDate>
#include <QSqlQuery>
#include <QTreeWidget>

#include "clientsfixture.h"
#include "codehash.h"
#include "consult.h"

namespace ConsultFixture {
using ClientDocFixture::count;
using ClientDocFixture::release;
using ClientDocFixture::run;
using ClientDocFixture::value;
using ClientsFixture::messages;

// ClientDocFixture::start, then the program group of the consultation station.
inline bool start(TestDb& db, QString* why)
{
    if (!ClientDocFixture::start(db, why))
        return false;
    utils->appGroup = QStringLiteral("Consult/");
    return true;
}

inline bool owner(int account, const QString& surname)
{
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Surname,Initials,Title,PhysAddr,PostalAddr,Email,IDno,TelHome,"
                              "TelWork,Cell,Notes) VALUES (?,?,'J','Mr','','','','','','','','')"),
               {account, surname});
}

inline bool patient(int pet, int account, const QString& name)
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                              "VALUES (?,?,?,'','','Canine','Male','Black','A')"),
               {pet, account, name});
}

// A queue entry.
struct Entry {
    QString surname;
    int account = 0;
    QString petName;
    int pet = 0;
    QString status = QStringLiteral("O");
    QString complaint = QStringLiteral("Check-up");
    QString danger = QStringLiteral("N");
    QString vet = QStringLiteral("dr");
    QVariant date = QDate(2024, 5, 6);
};

// Adds the entry to the queue table, under the given QNumber (0: the table's next one); returns
// its QNumber, -1 when the insert failed.
inline int queue(const QString& table, const Entry& e, int number = 0)
{
    const QString columns = QStringLiteral("Vet,Surname,AccountNumber,PetName,PetNumber,Danger,Complaint,Status,MyDate");
    QVariantList values{e.vet, e.surname, e.account, e.petName, e.pet, e.danger, e.complaint, e.status, e.date};
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?,?,?,?,?,?,?,?,?)").arg(table, columns);
    if (number > 0) {
        sql = QStringLiteral("INSERT INTO %1 (QNumber,%2) VALUES (?,?,?,?,?,?,?,?,?,?)").arg(table, columns);
        values.prepend(number);
    }
    if (!run(sql, values))
        return -1;
    return number > 0 ? number : value(QStringLiteral("SELECT max(QNumber) FROM %1").arg(table)).toInt();
}

inline QString status(const QString& table, int number)
{
    return Utility::storedText(value(QStringLiteral("SELECT Status FROM %1 WHERE QNumber=?").arg(table), {number})).trimmed();
}

inline bool setStatus(const QString& table, int number, const QString& letter)
{
    return run(QStringLiteral("UPDATE %1 SET Status=? WHERE QNumber=?").arg(table), {letter, number});
}

inline bool invoice(int account, int pet, const QString& status)
{
    return run(QStringLiteral("INSERT INTO Invoice (MyDate,PetNumber,AccountNumber,Status) VALUES (?,?,?,?)"),
               {QDate(2024, 5, 6), pet, account, status});
}

// A ledger row; each gets a document number of its own (MySQL keys them by number and code).
inline bool journal(int account, const QString& code, const QString& amount, const QString& rounding = QStringLiteral("0.00"),
                    const QDate& date = QDate(2024, 5, 6))
{
    static int number = 0;
    ++number;
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding) VALUES (?,?,?,?,?,?)"),
               {account, code, date, amount, number, rounding});
}

// An operator whose code the log-on accepts.
inline bool operatorWithCode(const QString& name, const QString& initials, const QString& code)
{
    return run(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES (?,?,'Y',?)"),
               {name, initials, CodeHash::hash(code)});
}

// The entry's row in the window's list, or null.
inline QTreeWidgetItem* rowOf(Consult& window, int number)
{
    for (int i = 0; i < window.queue_list->topLevelItemCount(); ++i)
        if (window.queue_list->topLevelItem(i)->text(1).toInt() == number)
            return window.queue_list->topLevelItem(i);
    return nullptr;
}

// Selects the entry's row as a click does.
inline bool select(Consult& window, int number)
{
    QTreeWidgetItem* row = rowOf(window, number);
    if (!row)
        return false;
    window.queue_list->setCurrentItem(row);
    return true;
}

} // namespace ConsultFixture

#endif
