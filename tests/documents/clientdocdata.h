// Rows of a small practice for the client-document tests: the practice details, two clients
// (one reading the second language), their pets, invoices with their lines, receipts and
// vaccines. Every NOT NULL column gets a value, so the rows suit each dialect.
#ifndef CLIENTDOCDATA_H
#define CLIENTDOCDATA_H

#include "clientdocfixture.h"

namespace ClientDocData {
using ClientDocFixture::run;

// The UPDATE has no WHERE clause, so it changes whatever rows SysInfo already holds and inserts
// none. utils->initClass runs only when the UPDATE succeeded, and utils must be set before the
// call. The angle brackets in "Last <line>" are there to need escaping in the document XML.
inline bool practice()
{
    return run(QStringLiteral("UPDATE SysInfo SET ALINE1=?, ALINE2=?, ALINE7=?, ALINE1_A=?, ALINE7_A=?, Tax1=?, Tax2=?, "
                              "Tax1Name=?, Tax1Name_A=?, InvFooter=?, InvFooter_A=?, InvFooter1=?, InvFooter1_A=?, "
                              "RecFooter=?, LABEL2=?, LABEL3=?, LABEL2_A=?, LABEL3_A=?"),
               {QStringLiteral("Riverside Vets"), QStringLiteral("12 River Road"), QStringLiteral("Last <line>"),
                QStringLiteral("Rivierkant Veeartse"), QStringLiteral("Laaste reel"), QStringLiteral("0.1400"),
                QStringLiteral("0.0000"), QStringLiteral("VAT"), QStringLiteral("BTW"), QStringLiteral("Thank you"),
                QStringLiteral("Dankie"), QStringLiteral("Pay within 30 days"), QStringLiteral("Betaal binne 30 dae"),
                QStringLiteral("Come again"), QStringLiteral("Tel 021 555 1234"), QStringLiteral("Dr Vos BVSc"),
                QStringLiteral("Tel 021 555 1234 (A)"), QStringLiteral("Dr Vos BVSc (A)")})
        && utils->initClass(false);
}

inline bool owner(int account, const QString& title, const QString& initials, const QString& surname,
                  const QString& postal, const QString& vat, const QString& language,
                  const QString& telHome = QStringLiteral("021 111 0000"),
                  const QString& telWork = QStringLiteral("021 222 0000"))
{
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                              "TelHome,TelWork,Cell,Notes,VatNo,Language) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {account, title, initials, surname, postal, QStringLiteral("1 Main Road"),
                QStringLiteral("client%1@example.com").arg(account), QString(QLatin1String("")), telHome, telWork,
                QStringLiteral("082 000 0000"), QString(QLatin1String("")), vat, language});
}

// Only number, owner, name and breed vary. Every pet shares one IDno, so pets 420 and 430 cannot
// be told apart by it.
inline bool patient(int pet, int account, const QString& name, const QString& breed)
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,BirthDay,Weight) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {pet, account, name, QStringLiteral("900118000123456"), breed, QStringLiteral("Canine"),
                QStringLiteral("Male"), QStringLiteral("Yellow"), QStringLiteral("2019-05-01"), QStringLiteral("32.50")});
}

// Writes the invoice head only: its lines come from line() and its ledger row from journal().
// rate1 is a fraction, so 0.1400 means 14 %. Prices include the tax: buildInvoice takes 114.00 -
// 114.00 / 1.14 = 14.00 as the tax part. Status "P" makes buildInvoice ask for a preview header.
inline bool invoice(int number, int account, int pet, const QString& status, const QString& rate1 = QStringLiteral("0.1400"),
                    const QString& date = QStringLiteral("2024-05-01"))
{
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                              "VALUES (?,?,?,?,?,?,?,?)"),
               {number, account, pet, status, date, rate1, QStringLiteral("0.0000"), QStringLiteral("Sue")});
}

// One InvoiceItem row as literals. invoiceSeven() fills it by position, so reordering the fields
// would silently shift texts into other columns.
struct Line {
    int myNumber;
    int invoice;
    // The category steers the document: buildInvoice skips "Notes", prints no price or quantity
    // for "Remarks" and no quantity for "Diagnosis".
    const char* category;
    const char* description;
    const char* descriptionAlt;
    const char* quantity;
    // The amount of the whole line, not of one unit: two tablets at 1.87 add 1.87 to the total.
    const char* price;
    // "Y" counts the line towards the first tax; "N" earns it a "*" flag when the invoice's rate
    // is above zero.
    const char* tax1;
    // A percentage that is only printed. The price is not reduced by it, so 120.50 with discount
    // 10 still adds 120.50.
    const char* discount;
    const char* code;
    const char* uom;
    const char* uomAlt;
};

// Pet 420 and the date are fixed, whatever the invoice says, so a history of another pet will not
// find these lines. The vet is stored in lower case, which shows that invoices and statements read
// it through UPPER while the history prints it as stored.
inline bool line(const Line& l)
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (MyNumber,InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                              "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {l.myNumber, l.invoice, 420, QStringLiteral("2024-05-01"), QStringLiteral("dr vos"), QLatin1String(l.quantity),
                QLatin1String(l.category), QLatin1String(l.code), QLatin1String(l.uom), QLatin1String(l.uomAlt),
                QLatin1String(l.price), QLatin1String(l.discount), QString::fromUtf8(l.description),
                QString::fromUtf8(l.descriptionAlt), QLatin1String(l.tax1), QStringLiteral("N"), QString(QLatin1String("")),
                QString(QLatin1String(""))});
}

// The amount is stored with the sign given. Statements add up Amount-Rounding, so a receipt (code
// "R") must be negative to lower the balance. A history lists an invoice's lines only when a row
// with code "I" carries its number.
inline bool journal(int account, const QString& code, const QString& amount, int number,
                    const QString& rounding = QStringLiteral("0.00"))
{
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,Rounding,MyNumber) VALUES (?,?,?,?,?,?)"),
               {account, code, QStringLiteral("2024-04-01"), amount, rounding, number});
}

inline bool receipt(int number, int account, const QString& cash, const QString& card, const QString& payRef = QString(),
                    const QString& tendered = QStringLiteral("0.00"), const QString& change = QStringLiteral("0.00"),
                    const QString& balance = QStringLiteral("0.00"))
{
    // Balance, change and tendered are bound in column order, the reverse of the parameter order.
    // All are texts, so a swap would go unnoticed by the compiler. A null payRef becomes an empty
    // text, since it would otherwise be bound as NULL.
    return run(QStringLiteral("INSERT INTO Receipt (MyNumber,MyDate,AccountNumber,CashAmount,CardAmount,ChequeAmount,EFTAmount,"
                              "DiscountAmount,BadDebtAmount,Balance,ChangeDue,Tendered,Cashier,PayRef) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {number, QStringLiteral("2024-05-02"), account, cash, card, QStringLiteral("0.00"), QStringLiteral("0.00"),
                QStringLiteral("0.00"), QStringLiteral("0.00"), balance, change, tendered, QStringLiteral("Sue"),
                payRef.isNull() ? QString(QLatin1String("")) : payRef});
}

// The description is built from the code: "RAB1" gives "Vaccine RAB1". invoiceSeven() uses the
// codes RAB1 and DHP but does not add them here.
inline bool vaccine(const QString& code, int days)
{
    return run(QStringLiteral("INSERT INTO Vaccination (Code,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,Supplier,"
                              "Remarks,DaysToReminder) VALUES (?,?,?,?,?,?,?,?)"),
               {code, QStringLiteral("Vaccine ") + code, QString(QLatin1String("")), QStringLiteral("dose"),
                QString(QLatin1String("")), QString(QLatin1String("")), QString(QLatin1String("")), days});
}

// Clients 42 (Mrs A Smith, a three-line postal address with an empty line, VAT number) and 43
// (second language, no VAT number); pet 420 of client 42, a Labrador with a second-language
// breed name.
inline bool clients()
{
    // The chain stops at the first failure and keeps the rows already written. Only Labrador gets
    // a breeds row; Boerboel has none.
    return practice()
        && owner(42, QStringLiteral("Mrs"), QStringLiteral("A"), QStringLiteral("Smith & \"Sons\""),
                 QStringLiteral("PO Box 5\nRondebosch\n\n7700"), QStringLiteral("4123"), QStringLiteral("N"))
        && owner(43, QStringLiteral("Mnr"), QStringLiteral("B"), QStringLiteral("Botha"), QStringLiteral("Posbus 9"),
                 QString(QLatin1String("")), QStringLiteral("Y"))
        && patient(420, 42, QStringLiteral("Rex"), QStringLiteral("Labrador"))
        && patient(430, 43, QStringLiteral("Bles"), QStringLiteral("Boerboel"))
        && run(QStringLiteral("INSERT INTO breeds (Description, Description_A) VALUES (?,?)"),
               {QStringLiteral("Labrador"), QStringLiteral("Labrador (A)")});
}

// Invoice 7 of client 42, pending: a consultation with tax, a vaccine without tax and with a
// discount, a note, a remark, a diagnosis, tablets with second-language texts and a second
// vaccine. Total 114.00 + 120.50 + 1.87 + 80.00 = 316.37.
inline bool invoiceSeven(const QString& status = QStringLiteral("P"))
{
    const Line lines[] = {
        {71, 7, "Consult", "Consultation", "", "1", "114.00", "Y", "0", "C1", "", ""},
        {72, 7, "Vaccination", "Rabies vaccine", "", "1", "120.50", "N", "10", "RAB1", "dose", "dosis"},
        {73, 7, "Notes", "Patient calm", "", "0", "0", "N", "0", "", "", ""},
        {74, 7, "Remarks", "Give with food", "", "0", "0", "N", "5", "", "", ""},
        {75, 7, "Diagnosis", "Otitis", "", "0", "0", "N", "0", "", "", ""},
        {76, 7, "Medication", "Tablets", "Pille", "2", "1.87", "Y", "0", "TAB", "tab", "tbl"},
        {77, 7, "Vaccination", "DHP booster", "", "1", "80.00", "Y", "0", "DHP", "dose", ""},
    };
    // The head goes in first, so a failure here leaves no lines without an invoice.
    if (!invoice(7, 42, 420, status))
        return false;
    for (const Line& l : lines)
        if (!line(l))
            return false;
    return true;
}
} // namespace ClientDocData

#endif
