// The stock documents' fixture (QtSql only, for the engine test and the page's test alike): the
// practice's lines, a receipt, a scheduled medicine with its history around 2026-06-01,
// price-list items, an automatic procedure, a supplier with items due; and the documents as
// the page's operations made them, kept in stockdocuments.golden (the same on every dialect).
#ifndef STOCKDOCUMENTSFIXTURE_H
#define STOCKDOCUMENTSFIXTURE_H

#include <QDate>
#include <QString>
#include <cstring>

#include "stockrows.h"

namespace StockFixture {
// The practice's rows of SysInfo as the client documents' fixture writes them (the Utility
// object reads them with initClass()).
inline bool practiceRows()
{
    return run(QStringLiteral("UPDATE SysInfo SET ALINE1=?, ALINE2=?, ALINE7=?, ALINE1_A=?, ALINE7_A=?, Tax1=?, Tax2=?, "
                              "Tax1Name=?, Tax1Name_A=?, InvFooter=?, InvFooter_A=?, InvFooter1=?, InvFooter1_A=?, "
                              "RecFooter=?, LABEL2=?, LABEL3=?, LABEL2_A=?, LABEL3_A=?"),
               {QStringLiteral("Riverside Vets"), QStringLiteral("12 River Road"), QStringLiteral("Last <line>"),
                QStringLiteral("Rivierkant Veeartse"), QStringLiteral("Laaste reel"), QStringLiteral("0.1400"),
                QStringLiteral("0.0000"), QStringLiteral("VAT"), QStringLiteral("BTW"), QStringLiteral("Thank you"),
                QStringLiteral("Dankie"), QStringLiteral("Pay within 30 days"), QStringLiteral("Betaal binne 30 dae"),
                QStringLiteral("Come again"), QStringLiteral("Tel 021 555 1234"), QStringLiteral("Dr Vos BVSc"),
                QStringLiteral("Tel 021 555 1234 (A)"), QStringLiteral("Dr Vos BVSc (A)")});
}

// Client 42 and its patient 420, as the client documents' fixture writes them.
inline bool owner42()
{
    return run(QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,"
                              "TelHome,TelWork,Cell,Notes,VatNo,Language) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {42, QStringLiteral("Mrs"), QStringLiteral("A"), QStringLiteral("Smith"), QStringLiteral("1 Road"),
                QStringLiteral("1 Main Road"), QStringLiteral("client42@example.com"), QString(QLatin1String("")),
                QStringLiteral("021 111 0000"), QStringLiteral("021 222 0000"), QStringLiteral("082 000 0000"),
                QString(QLatin1String("")), QString(QLatin1String("")), QStringLiteral("N")});
}

inline bool patient420()
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,BirthDay,Weight) "
                              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {420, 42, QStringLiteral("Rex"), QStringLiteral("900118000123456"), QStringLiteral("Labrador"),
                QStringLiteral("Canine"), QStringLiteral("Male"), QStringLiteral("Yellow"), QStringLiteral("2019-05-01"),
                QStringLiteral("32.50")});
}

// The fixture: a receipt, a scheduled medicine with its history around 2026-06-01, price-list
// items, an automatic procedure, a supplier with items due.
inline bool rows()
{
    Item morphine = item(QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 42, 0, 1, 2);
    morphine.schedule = 6;
    morphine.uom = QStringLiteral("ml");
    morphine.supplier = QStringLiteral("Pharma Co");
    Item other = morphine;
    other.code = QStringLiteral("M7");
    other.description = QStringLiteral("Pethidine & <co>");
    other.quantity = 9;
    Item due = item(QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), 1, 0, 2.5, 4.25);
    due.supplier = QStringLiteral("Pharma Co");
    due.reOrder = 5;
    due.toQuantity = 12;
    return addSupplier(QStringLiteral("Pharma Co"), QStringLiteral("PO Box 1\nCape Town\n\n8000"), QStringLiteral("Ann"))
        && addItem(morphine) && addItem(other) && addItem(due)
        && addItem(item(QStringLiteral("Proc"), QStringLiteral("AB-1"), QStringLiteral("Spay"), 0, 0, 0, 5.5))
        && owner42()
        && patient420()
        && addTrace(101, QStringLiteral("2026-05-01"), false, QStringLiteral("sue"), QStringLiteral("Vet  Supplies & Co"),
                    QStringLiteral("INV-9"), QStringLiteral("1234.5"), QStringLiteral("Two\nlines"))
        && addTraceLine(101, QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 100, 6,
                        QStringLiteral("B1"), QStringLiteral("12/27"), 2.5, QStringLiteral("ml"))
        && addTraceLine(101, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage"), 3.125, 0, QString(),
                        QString(), 1.1)
        && addTrace(102, QStringLiteral("2026-06-05"), true, QStringLiteral("tom"))
        && addTraceLine(102, QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 50, 6,
                        QStringLiteral("B7"), QStringLiteral("2027-01"))
        && addInvoice(11, 42, 420, QStringLiteral("2026-05-10"), QStringLiteral("C"), QStringLiteral("I"))
        && addSale(11, 420, QStringLiteral("2026-05-10"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("Morphine 10mg"), 30)
        && addInvoice(12, 42, 420, QStringLiteral("2026-06-10"), QStringLiteral("C"), QStringLiteral("RF"))
        && addSale(12, 420, QStringLiteral("2026-06-10"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("MORPHINE 10MG"), 12.5, QStringLiteral("JvW"), QStringLiteral("B7"), QStringLiteral("2027-01"))
        && addInvoice(13, 42, 420, QStringLiteral("2026-06-11"), QStringLiteral("P"), QString())
        && addSale(13, 420, QStringLiteral("2026-06-11"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("Morphine 10mg"), 8)
        && addInvoice(14, 42, 420, QStringLiteral("2026-06-12"), QStringLiteral("C"), QStringLiteral("Q"))
        && addSale(14, 420, QStringLiteral("2026-06-12"), QStringLiteral("Medication"), QStringLiteral("M6"),
                   QStringLiteral("Morphine 10mg"), 7)
        && run(QStringLiteral("INSERT INTO AutoProc (Code, Active, Description) VALUES (7, 'N', 'Spay pack')"))
        && run(QStringLiteral("INSERT INTO AutoProcContents (Quantity, Category, Code, Charge, ProcId) VALUES "
                              "('2.00', 'Goods', 'G1', 'N', 7)"))
        && run(QStringLiteral("INSERT INTO AutoProcContents (Quantity, Category, Code, Charge, ProcId) VALUES "
                              "('1.00', 'Proc', 'AB-1', 'Y', 7)"));
}

// The day the drug registers start.
inline QDate registerFrom()
{
    return QDate(2026, 6, 1);
}

// The documents as the page's operations made them, each after a "==== name ok|failed" line.
inline QString goldenPath()
{
    return QStringLiteral(CLINOVA_TEST_DIR "/stockdocuments.golden");
}
// The price lists' header as the page builds it (Utility::buildHeader, the day 2026-12-20):
// the kept price list up to the end of its head.
inline QString priceListHead(const QString& expected)
{
    const qsizetype start = expected.indexOf(QLatin1String("==== priceList ok\n"));
    if (start < 0)
        return QString();
    const QString section = expected.mid(start + qsizetype(strlen("==== priceList ok\n")));
    return section.left(section.indexOf(QLatin1String("  />\n")));
}
} // namespace StockFixture

#endif
