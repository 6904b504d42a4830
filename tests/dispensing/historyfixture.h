// Posted documents for the account history and void tests: ledger rows, invoices with their
// lines, receipts and an administrator code.
#ifndef HISTORYFIXTURE_H
#define HISTORYFIXTURE_H

#include "codehash.h"
#include "dispensefixture.h"

namespace HistoryFixture {
using ClientDocFixture::run;

// The administrator's code that adminOverride() accepts after adminCode().
inline QString adminCodeText()
{
    return QStringLiteral("4321");
}

inline bool adminCode()
{
    return run(QStringLiteral("INSERT INTO Operators (Operator,Initials,id) VALUES ('admin','AD',?)"),
        {CodeHash::hash(adminCodeText(), 1000)});
}

// A ledger row.
inline bool journal(int account, const char* code, int number, const char* date, const char* amount, int crossRef = 0,
    const char* status = "")
{
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Status,Satellite,"
                              "CrossRef) VALUES (?,?,?,?,?,'0.00',?,'N',?)"),
        {account, QLatin1String(code), QLatin1String(date), QLatin1String(amount), number, QString(QLatin1String(status)),
            crossRef});
}

// A stored invoice (quote, return) row.
inline bool invoice(int number, int account, int pet, const char* date, const char* status = "C")
{
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,MyDate,PetNumber,AccountNumber,Status,Tax1,Tax2,Cashier) "
                              "VALUES (?,?,?,?,?,'0.1400','0.0000','Sue')"),
        {number, QLatin1String(date), pet, account, QLatin1String(status)});
}

// One line of a stored invoice.
inline bool line(int number, const char* category, const char* code, const char* quantity, const char* price,
    const char* description, const char* date = "2024-05-10")
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyDate,InvoiceNumber,PetNumber,Vet,Quantity,Category,Code,UnitOfMeasure,"
                              "UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                              "VALUES (?,?,420,'JV',?,?,?,'each','elk',?,'0',?,'','Y','N','','')"),
        {QLatin1String(date), number, QLatin1String(quantity), QLatin1String(category), QLatin1String(code),
            QLatin1String(price), QString::fromUtf8(description)});
}

// A receipt row (cash amount only).
inline bool receipt(int number, int account, const char* date, const char* cash)
{
    return run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,CashAmount,PayRef,Cashier) "
                              "VALUES (?,?,?,?,'','Sue')"),
        {number, QLatin1String(date), account, QLatin1String(cash)});
}

} // namespace HistoryFixture

#endif
