// Rows of a small practice for the period-report tests: clients, ledger rows, invoices with
// their lines, receipts, interest, price-list rows and queue entries. Every NOT NULL column gets
// a value, so the rows suit each dialect. Amounts are given as decimal texts.
#ifndef REPORTDATA_H
#define REPORTDATA_H

#include "clientdocfixture.h"

namespace ReportData {
using ClientDocFixture::run;

// SysInfo is updated rather than inserted, so its row must already exist, and with no WHERE clause
// every row in it would get these values. The tax rates are fractions: 0.1400 is 14 percent.
// initClass() comes second, after the new values are in the table, and is skipped if the update
// fails.
inline bool practice(const QString& aline7 = QStringLiteral("VAT Reg 123456789"))
{
    return run(QStringLiteral("UPDATE SysInfo SET ALINE1=?, ALINE2=?, ALINE7=?, Tax1=?, Tax2=?, Tax1Name=?, Tax2Name=?"),
               {QStringLiteral("Riverside Vets"), QStringLiteral("12 River Road"), aline7, QStringLiteral("0.1400"),
                QStringLiteral("0.0000"), QStringLiteral("VAT"), QStringLiteral("Levy")})
        && utils->initClass(false);
}

// A client; the surname is stored as given (plain text reads back unchanged through rot13).
inline bool owner(int account, const QString& surname)
{
    // The surname is bound, not pasted into the SQL, so names such as O'Brien or one with double
    // quotes need no escaping.
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                              "TelHome,TelWork,Cell,Notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
               {account, QStringLiteral("Mr"), QStringLiteral("A"), surname, QStringLiteral(""), QStringLiteral(""),
                QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                QStringLiteral("")});
}

// Adds one ledger row and nothing else. The amount is stored with the sign the caller gives, so
// returns and receipts must arrive negative, such as -20.00 for "RF". The number is not checked
// against Invoice or Receipt, which lets day() build ledger rows that have no document behind
// them.
inline bool journal(int account, const QString& code, const QString& date, const QString& amount, int number,
                    const QString& rounding = QStringLiteral("0.00"), const QString& status = QStringLiteral(""))
{
    // A caller may pass a null QString as status, as day() does for receipt 207. Qt would bind
    // that as SQL NULL, hence the notNull() call.
    return run(QStringLiteral("INSERT INTO Journal (AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Status) "
                              "VALUES (?,?,?,?,?,?,?)"),
               {account, code, date, amount, number, rounding, Utility::notNull(status)});
}

// Writes the invoice header alone. Lines and the ledger row need their own calls, so their dates
// can differ from the header's, as with invoice 307 in month().
inline bool invoice(int number, int account, const QString& date, const QString& rate1 = QStringLiteral("0.1400"),
                    const QString& rate2 = QStringLiteral("0.0000"), const QString& status = QStringLiteral("C"))
{
    return run(QStringLiteral("INSERT INTO Invoice (MyNumber,AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                              "VALUES (?,?,?,?,?,?,?,?)"),
               {number, account, 1, status, date, rate1, rate2, QStringLiteral("Sue")});
}

// The price is for the whole line, not per unit, and tax is not added to it. Invoice 102 shows
// this: 57.00 + 40.00 + 10.00 (quantity 2.00) plus 0.02 rounding makes its ledger amount of
// 107.02.
inline bool line(int invoice, const QString& date, const QString& category, const QString& code,
                 const QString& description, const QString& quantity, const QString& price,
                 const QString& tax1 = QStringLiteral("Y"), const QString& tax2 = QStringLiteral("N"),
                 const QString& uom = QStringLiteral("each"))
{
    return run(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                              "UnitOfMeasure,UnitOfMeasure_A,Price,Discount,Description,Description_A,Tax1,Tax2,Batch,Expiry) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {invoice, 1, date, QStringLiteral("JV"), quantity, category, code, uom, QStringLiteral(""), price,
                QStringLiteral("0.00"), description, QStringLiteral(""), tax1, tax2, QStringLiteral(""), QStringLiteral("")});
}

// A receipt and its "R" row (Amount: minus the sum of the six amounts).
inline bool receipt(int number, int account, const QString& date, double cash, double card = 0, double cheque = 0,
                    double discount = 0, double eft = 0, double badDebt = 0, const QString& status = QStringLiteral(""),
                    const QString& journalDate = QString())
{
    // Gives amounts the two-decimal form the other helpers take as text, with a point in any
    // locale: 90 becomes "90.00".
    auto t = [](double v) { return QString::number(v, 'f', 2); };
    // Receipt 203 has cash 100, EFT 5 and bad debt 20, so its ledger row gets "-125.00". An empty
    // journalDate means both rows share one date; giving one moves only the ledger row. The status
    // also goes to the ledger row alone.
    return run(QStringLiteral("INSERT INTO Receipt (MyNumber,AccountNumber,MyDate,CashAmount,CardAmount,ChequeAmount,"
                              "DiscountAmount,EFTAmount,BadDebtAmount,PayRef) VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {number, account, date, t(cash), t(card), t(cheque), t(discount), t(eft), t(badDebt), QStringLiteral("")})
        && journal(account, QStringLiteral("R"), journalDate.isEmpty() ? date : journalDate,
                   t(-(cash + card + cheque + discount + eft + badDebt)), number, QStringLiteral("0.00"), status);
}

// A completed invoice of one taxed line: Invoice, InvoiceItem and its "I" row.
inline bool sale(int number, int account, const QString& date, const QString& price, const QString& category,
                 const QString& code, const QString& description, const QString& quantity = QStringLiteral("1.00"),
                 const QString& rounding = QStringLiteral("0.00"), const QString& status = QStringLiteral(""))
{
    // Quantity plays no part here: 2.00 units at price 114.00 still post 114.00. Rounding is
    // signed, so 45.60 with -0.01 posts 45.59.
    const QString amount = QString::number(price.toDouble() + rounding.toDouble(), 'f', 2);
    // The status reaches only the ledger row; the Invoice row keeps its default "C" even for a
    // sale marked "P" or "R".
    return invoice(number, account, date) && line(number, date, category, code, description, quantity, price)
        && journal(account, QStringLiteral("I"), date, amount, number, rounding, status);
}

// Each category has its own price-list table, so the table passed here must match the category of
// the invoice lines it is meant to price, and the code must match theirs.
inline bool stockItem(const QString& table, const QString& code, const QString& toQuantity, const QString& reOrder,
                      const QString& cost = QStringLiteral("1.000"), const QString& quantity = QStringLiteral("0.00"),
                      const QString& active = QStringLiteral("Y"))
{
    // A table name cannot be a bound parameter, so it is put into the text before the values are
    // bound.
    return run(QStringLiteral("INSERT INTO %1 (Code,Active,Description,Description_A,UnitOfMeasure,UnitOfMeasure_A,Cost,"
                              "Quantity,ToQuantity,ReOrder,Supplier,Remarks) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")
                   .arg(table),
               {code, active, QStringLiteral("item ") + code, QStringLiteral(""), QStringLiteral("each"), QStringLiteral(""),
                cost, quantity, toQuantity, reOrder, QStringLiteral(""), QStringLiteral("")});
}

// Only the first two age columns can be set; D90 and D120 stay at 0.00.
inline bool interest(int account, const QString& date, const QString& d30, const QString& d60 = QStringLiteral("0.00"))
{
    return run(QStringLiteral("INSERT INTO Interest (AccountNumber,MyDate,D30,D60,D90,D120) VALUES (?,?,?,?,?,?)"),
               {account, date, d30, d60, QStringLiteral("0.00"), QStringLiteral("0.00")});
}

// The client, pet and date are fixed, so entries differ only by table and status. The date is the
// day that day() fills, and the surname is written here as plain text, not read from Owner.
inline bool queueEntry(const QString& table, const QString& status)
{
    return run(QStringLiteral("INSERT INTO %1 (Vet,Surname,AccountNumber,PetName,PetNumber,Complaint,Status,MyDate) "
                              "VALUES (?,?,?,?,?,?,?,?)")
                   .arg(table),
               {QStringLiteral("JV"), QStringLiteral("Smith"), 2, QStringLiteral("Rex"), 1, QStringLiteral(""), status,
                QStringLiteral("2024-03-04")});
}

} // namespace ReportData

#endif
