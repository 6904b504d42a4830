// One busy day (Monday 4 March 2024) and its month, with the edge cases of the cash-up and the
// month end: open, taken ("P"), roving ("R") and closed ("Y") rows, quotes and voided rows, an
// account written with "-", an account without an Owner row, names with a comma, an ampersand,
// quotes and markup, a value with a SQLite time part, rows of the days around, receipts of every
// payment kind, lines in several categories with and without price-list rows, interest rows and
// debtors of earlier months.
#ifndef FORMSDATA_H
#define FORMSDATA_H

#include "reportdata.h"

namespace FormsData {
using namespace ReportData;

inline bool day()
{
    const QString d = QStringLiteral("2024-03-04");
    const QString later = QStringLiteral("2024-03-04 16:30:00"); // SQLite keeps the time part
    bool ok = practice();
    ok = ok && owner(2, QStringLiteral("Smith & Sons, \"Ltd\"")) && owner(3, QStringLiteral("O'Brien <b>"))
        && owner(4, QStringLiteral("M\u00fcller")) && owner(8, QStringLiteral("Quote Only")) && owner(9, QStringLiteral("Voided"))
        && owner(10, QStringLiteral("New Client")) && owner(11, QStringLiteral("Old Debtor"));
    // Invoices and returns of the day.
    ok = ok && sale(101, 2, d, QStringLiteral("114.00"), QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog food"),
                    QStringLiteral("2.00"));
    ok = ok && line(101, d, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Dog food"), QStringLiteral("1.50"),
                    QStringLiteral("0.00"));
    ok = ok && invoice(102, 3, d, QStringLiteral("0.1400"), QStringLiteral("0.0500"))
        && line(102, d, QStringLiteral("Hospital"), QStringLiteral("H1"), QStringLiteral("Ward day"), QStringLiteral("1.00"),
                QStringLiteral("57.00"), QStringLiteral("Y"), QStringLiteral("Y"))
        && line(102, d, QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("Blood test"), QStringLiteral("1.00"),
                QStringLiteral("40.00"), QStringLiteral("N"), QStringLiteral("N"))
        && line(102, d, QStringLiteral("Lab"), QStringLiteral("L2"), QStringLiteral("Blood test"), QStringLiteral("2.00"),
                QStringLiteral("10.00"), QStringLiteral(""), QStringLiteral("N"))
        && journal(3, QStringLiteral("I"), d, QStringLiteral("107.02"), 102, QStringLiteral("0.02"));
    ok = ok && line(103, d, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("Lead"), QStringLiteral("1.00"),
                    QStringLiteral("25.00"))
        && journal(-5, QStringLiteral("I"), d, QStringLiteral("25.00"), 103); // no Invoice row
    ok = ok && sale(104, 4, d, QStringLiteral("30.00"), QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("Toy"),
                    QStringLiteral("1.00"), QStringLiteral("0.00"), QStringLiteral("P"));
    ok = ok && sale(105, 2, d, QStringLiteral("45.60"), QStringLiteral("Medication"), QStringLiteral("M1"), QStringLiteral("Pills"),
                    QStringLiteral("3.00"), QStringLiteral("-0.01"), QStringLiteral("R"));
    ok = ok && sale(106, 3, d, QStringLiteral("12.00"), QStringLiteral("Vaccination"), QStringLiteral("V1"), QStringLiteral("Rabies"),
                    QStringLiteral("1.00"), QStringLiteral("0.00"), QStringLiteral("Y"));
    ok = ok && invoice(107, 2, d) && journal(2, QStringLiteral("I"), d, QStringLiteral("0.00"), 107);
    ok = ok && invoice(108, 4, d) && line(108, d, QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("Toy"),
                                          QStringLiteral("-1.00"), QStringLiteral("-20.00"))
        && journal(4, QStringLiteral("RF"), d, QStringLiteral("-20.00"), 108);
    ok = ok && journal(8, QStringLiteral("Q"), d, QStringLiteral("99.00"), 109);
    ok = ok && journal(9, QStringLiteral("VI"), d, QStringLiteral("55.00"), 110);
    ok = ok && sale(111, 4, later, QStringLiteral("11.40"), QStringLiteral("Goods"), QStringLiteral("G4"), QStringLiteral("Collar"));
    ok = ok && sale(112, 2, QStringLiteral("2024-03-03"), QStringLiteral("60.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                    QStringLiteral("Dog food"));
    ok = ok && sale(113, 2, QStringLiteral("2024-03-05"), QStringLiteral("70.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                    QStringLiteral("Dog food"));
    ok = ok && journal(10, QStringLiteral("CR"), d, QStringLiteral("0.00"), 0);
    ok = ok && journal(2, QStringLiteral("IA"), d, QStringLiteral("3.10"), 114);
    ok = ok && sale(115, 7, d, QStringLiteral("8.00"), QStringLiteral("Consult"), QStringLiteral("C1"), QStringLiteral("Consultation"));
    ok = ok && sale(116, 3, d, QStringLiteral("9.00"), QStringLiteral("Goods"), QStringLiteral("G5"), QStringLiteral("Dropped"));
    ok = ok && sale(117, 3, d, QStringLiteral("9.50"), QStringLiteral("Goods"), QStringLiteral("G6"), QStringLiteral("Never ordered"));
    // Receipts of the day.
    ok = ok && receipt(201, 2, d, 90, 0, 0, 10);
    ok = ok && receipt(202, 3, d, 0, 30, 20);
    ok = ok && receipt(203, 4, d, 100, 0, 0, 0, 5, 20);
    ok = ok && receipt(204, -5, d, 0, 0, 0, 15);
    ok = ok && receipt(205, 2, d, 40, 0, 0, 0, 0, 0, QStringLiteral("R"));
    ok = ok && journal(7, QStringLiteral("R"), d, QStringLiteral("-12.00"), 206); // no Receipt row
    ok = ok && receipt(207, 3, d, 50, 0, 0, 5, 0, 0, QString(), later);
    ok = ok && receipt(208, 4, d, 10, 0, 0, 0, 0, 0, QStringLiteral("P"));
    ok = ok && receipt(209, 2, QStringLiteral("2024-03-05"), 60); // receipt row dated after its ledger row's month
    ok = ok && run(QStringLiteral("UPDATE Receipt SET MyDate='2024-04-01' WHERE MyNumber=209"));
    ok = ok && receipt(210, 4, QStringLiteral("2024-02-28"), 7, 0, 0, 0, 0, 0, QString(), QStringLiteral("2024-03-01"));
    // Price-list rows: toQuantity 0 and ReOrder -1 leave lines out; G6 and Lab's L2 have none.
    ok = ok && stockItem(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("5.00"), QStringLiteral("2.00"),
                         QStringLiteral("1.250"), QStringLiteral("10.00"))
        && stockItem(QStringLiteral("Goods"), QStringLiteral("G3"), QStringLiteral("5.00"), QStringLiteral("0.00"),
                     QStringLiteral("2.345"), QStringLiteral("3.00"))
        && stockItem(QStringLiteral("Goods"), QStringLiteral("G5"), QStringLiteral("0.00"), QStringLiteral("1.00"))
        && stockItem(QStringLiteral("Goods"), QStringLiteral("G4"), QStringLiteral("4.00"), QStringLiteral("-1.00"))
        && stockItem(QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("4.00"), QStringLiteral("1.00"),
                     QStringLiteral("9.000"), QStringLiteral("1.00"), QStringLiteral("N"))
        && stockItem(QStringLiteral("Hospital"), QStringLiteral("H1"), QStringLiteral("1.00"), QStringLiteral("0.00"))
        && stockItem(QStringLiteral("Lab"), QStringLiteral("L1"), QStringLiteral("1.00"), QStringLiteral("0.00"),
                     QStringLiteral("0.333"), QStringLiteral("3.00"));
    return ok;
}

// The rest of the month and the months before: days with only receipts, only interest, only
// voided rows; interest rows; debtors whose invoices lie one to five months back.
inline bool month()
{
    bool ok = day();
    ok = ok && sale(301, 10, QStringLiteral("2024-03-07"), QStringLiteral("200.00"), QStringLiteral("Proc"), QStringLiteral("P1"),
                    QStringLiteral("Spay"), QStringLiteral("1.00"), QStringLiteral("0.03"));
    ok = ok && receipt(302, 10, QStringLiteral("2024-03-08"), 150);
    ok = ok && journal(11, QStringLiteral("IA"), QStringLiteral("2024-03-09"), QStringLiteral("4.00"), 303);
    ok = ok && journal(9, QStringLiteral("VR"), QStringLiteral("2024-03-11"), QStringLiteral("-5.00"), 304);
    ok = ok && sale(305, 11, QStringLiteral("2024-03-31"), QStringLiteral("33.00"), QStringLiteral("Injection"), QStringLiteral("I1"),
                    QStringLiteral("Shot"));
    ok = ok && sale(306, 11, QStringLiteral("2024-04-01"), QStringLiteral("44.00"), QStringLiteral("Injection"), QStringLiteral("I1"),
                    QStringLiteral("Shot"));
    // An invoice of March whose ledger row lies in February: not counted in March's tax.
    ok = ok && invoice(307, 11, QStringLiteral("2024-03-02")) && line(307, QStringLiteral("2024-03-02"), QStringLiteral("Goods"),
                                                                     QStringLiteral("G1"), QStringLiteral("Dog food"),
                                                                     QStringLiteral("1.00"), QStringLiteral("5.70"))
        && journal(11, QStringLiteral("I"), QStringLiteral("2024-02-27"), QStringLiteral("5.70"), 307);
    // A pending invoice of March: never in the tax totals.
    ok = ok && invoice(308, 2, QStringLiteral("2024-03-05"), QStringLiteral("0.1400"), QStringLiteral("0.0000"), QStringLiteral("P"));
    ok = ok && interest(11, QStringLiteral("2024-03-01"), QStringLiteral("1.50"), QStringLiteral("0.25"))
        && interest(2, QStringLiteral("2024-03-31"), QStringLiteral("2.00"))
        && interest(2, QStringLiteral("2024-02-29"), QStringLiteral("9.00"));
    // Debtors: account 11 owes on invoices of October to January, pays part; account 2 is level.
    ok = ok && sale(401, 11, QStringLiteral("2023-10-15"), QStringLiteral("100.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                    QStringLiteral("Dog food"))
        && sale(402, 11, QStringLiteral("2023-11-20"), QStringLiteral("80.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                QStringLiteral("Dog food"))
        && sale(403, 11, QStringLiteral("2024-01-31"), QStringLiteral("60.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                QStringLiteral("Dog food"))
        && sale(404, 11, QStringLiteral("2024-02-29"), QStringLiteral("40.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                QStringLiteral("Dog food"))
        && receipt(405, 11, QStringLiteral("2023-12-01"), 120)
        && journal(11, QStringLiteral("Q"), QStringLiteral("2024-01-05"), QStringLiteral("500.00"), 406)
        && sale(407, 3, QStringLiteral("2024-02-10"), QStringLiteral("10.00"), QStringLiteral("Goods"), QStringLiteral("G1"),
                QStringLiteral("Dog food"))
        && receipt(408, 3, QStringLiteral("2024-02-11"), 10)
        && sale(409, 4, QStringLiteral("2023-09-09"), QStringLiteral("19.99"), QStringLiteral("Goods"), QStringLiteral("G1"),
                QStringLiteral("Dog food"), QStringLiteral("1.00"), QStringLiteral("0.01"));
    return ok;
}

} // namespace FormsData

#endif
