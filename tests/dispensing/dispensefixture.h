// A small practice for the dispense page's tests: VAT at 14 %, two clients with a pet each,
// price-list items in several categories (stock levels, schedules, remarks, an inactive and an
// unpriced item), stock receipts with batches, an automatic procedure, and an operator whose
// login holds an apostrophe with the usual dispensing rights.
#ifndef DISPENSEFIXTURE_H
#define DISPENSEFIXTURE_H

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "clientdocfixture.h"
#include "dispense.h"
#include "ovlistitem.h"

// The test's practice on a dialect (on the dialect of the test row) through the test class's own
// start(db), the default connection of the Utility object.
#define PRACTICE_ON(db, dialect)                                                                                                \
    TestDb db;                                                                                                                   \
    TESTDB_OPEN(db, dialect);                                                                                                    \
    QVERIFY(start(db))
// Reads the row's "dialect" column into a local int named dialect, which the test body may go on
// using, as the trigger tests do to pick their SQL. The macro therefore fits only tests whose data
// function supplies that column; the others name a dialect through PRACTICE_ON.
#define PRACTICE_START(db)                                                                                                      \
    QFETCH(int, dialect);                                                                                                        \
    PRACTICE_ON(db, TestDb::Dialect(dialect))

namespace DispenseFixture {
using ClientDocFixture::run;

// The login is kept in a function-local static, so the returned reference stays valid for the
// whole run. Its apostrophe would end a quoted SQL literal early, so every test run under this
// operator also shows that the login reaches the statements correctly.
inline const QString& vet()
{
    static const QString login = QStringLiteral("O'Brien");
    return login;
}

// One price-list row. Amounts are held as text so that they are bound exactly as written, such as
// "12345.67", with no detour through a floating-point literal.
struct Item {
    const char* table;
    const char* code;
    const char* description;
    const char* price; // nullptr: NULL
    const char* quantity;
    const char* reOrder;
    const char* toQuantity;
    const char* tax1;
    int schedule; // -1: NULL
    const char* active;
    const char* remarks;
};

// Inserts one row. A table name cannot be a bound parameter, so it is put into the text and must
// come from the fixture's own list, while the values are bound. The alternative description is the
// normal one plus " (A)", which lets a test tell the two columns apart.
inline bool item(const Item& i)
{
    QString sql = QStringLiteral("INSERT INTO %1 (Code,Active,Description,Description_A,Schedule,UnitOfMeasure,UnitOfMeasure_A,"
                                 "Price,Quantity,ReOrder,ToQuantity,Tax1,Tax2,Supplier,Remarks) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                      .arg(QLatin1String(i.table));
    return run(sql,
        {QLatin1String(i.code), QLatin1String(i.active), QString::fromUtf8(i.description),
            QString::fromUtf8(i.description) + QStringLiteral(" (A)"), i.schedule < 0 ? QVariant() : QVariant(i.schedule),
            QStringLiteral("each"), QStringLiteral("elk"), i.price ? QVariant(QLatin1String(i.price)) : QVariant(),
            QLatin1String(i.quantity), QLatin1String(i.reOrder), QLatin1String(i.toQuantity), QLatin1String(i.tax1),
            QStringLiteral("N"), QString(QLatin1String("")), QString::fromUtf8(i.remarks)});
}

inline bool right(const QString& operatorName, const QString& cls, const QString& description)
{
    return run(
        QStringLiteral("INSERT INTO Permissions (Operator,Class,Description) VALUES (?,?,?)"), {operatorName, cls, description});
}

// Stops at the first failed insert and returns false, leaving the rows already written. The
// permissions test expects the category box to follow the order of the dispense list given here.
inline bool rights(const QString& operatorName, const QStringList& dispense, const QStringList& schedules)
{
    for (const QString& d : dispense)
        if (!right(operatorName, QStringLiteral("Dispense"), d))
            return false;
    for (const QString& s : schedules)
        if (!right(operatorName, QStringLiteral("Schedule"), s))
            return false;
    return true;
}

// Mixes line categories with rights over single fields, such as "Tax Controls". "Lab" and
// "Discount Overide" are left out on purpose of the tests: a quote holding a Lab line must be
// refused, and the test that types a discount first grants that right itself.
inline QStringList allRights()
{
    return {QStringLiteral("Goods"), QStringLiteral("Tax Controls"), QStringLiteral("Medication"),
        QStringLiteral("Price Overide"), QStringLiteral("Consult"), QStringLiteral("Proc"), QStringLiteral("AutoProc"),
        QStringLiteral("Injection"), QStringLiteral("Remarks"), QStringLiteral("Notes")};
}

// Records a receipt of one batch without touching the item's Quantity. Tests set the stock level
// separately, and the order of the calls stands for the age of the batches.
inline bool receipt(const char* code, const char* category, const char* quantity, const char* batch, const char* expiry)
{
    return run(
        QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Category,Code,Quantity,Batch,Expiry,UnitOfMeasure,Description) "
                       "VALUES (1,?,?,?,?,?,'each','')"),
        {QLatin1String(category), QLatin1String(code), QLatin1String(quantity), QLatin1String(batch), QLatin1String(expiry)});
}

inline bool owner(int account, const QString& surname, const QString& discount = QStringLiteral("0"))
{
    return run(
        QStringLiteral("INSERT INTO Owner (AccountNumber,Title,Initials,Surname,PostalAddr,PhysAddr,Email,IDno,TelHome,"
                       "TelWork,Cell,Notes,VatNo,Language,Discount) VALUES (?,'Mr','A',?,'','','','','','','','','','N',?)"),
        {account, surname, discount});
}

inline bool patient(int pet, int account, const QString& name)
{
    return run(QStringLiteral("INSERT INTO Patient (PetNumber,AccountNumber,Name,IDno,Breed,Species,Sex,Colour,Status) "
                              "VALUES (?,?,?,'','','Canine','Male','','A')"),
        {pet, account, name});
}

// Practice, clients 42 and 43 with pets 420 and 430, the price list and the operator's rights.
inline bool practice()
{
    // The tests rely on these numbers. BIG takes totals past a thousand, so group signs show; M5
    // has schedule 5, outside the rights given below; G3 carries no first tax; and a ToQuantity of
    // 0 keeps the stock level off the page.
    const Item items[] = {
        {"Goods", "G1", "Dog Food 5kg", "22.50", "10", "2", "20", "Y", -1, "Y", ""},
        {"Goods", "G2", "Dog Collar", "50.00", "5", "-1", "0", "Y", -1, "Y", ""},
        {"Goods", "G3", "Cat Food", "10.00", "25", "5", "20", "N", -1, "Y", ""},
        {"Goods", "BWL", "Dog Bowl", "15.00", "3", "0", "0", "Y", -1, "Y", ""},
        {"Goods", "BIG", "Saddle Deluxe", "12345.67", "2", "0", "0", "Y", -1, "Y", ""},
        {"Goods", "OLD", "Old Lead", "5.00", "1", "0", "0", "Y", -1, "N", ""},
        {"Goods", "NOP", "Unpriced Toy", nullptr, "1", "0", "0", "Y", -1, "Y", ""},
        {"Medication", "M1", "Amoxicillin 250mg", "12.34", "100", "10", "200", "Y", 2, "Y",
            "Give ??QUANTITY (ML)??5?? twice daily"},
        {"Medication", "M5", "Morphine 10mg", "80.00", "20", "5", "40", "Y", 5, "Y", ""},
        {"Medication", "M2", "Ear Drops", "40.00", "30", "5", "40", "Y", 3, "Y", ""},
        {"Goods", "G4", "Grooming Brush", "120.00", "8", "0", "0", "Y", -1, "Y", ""},
        {"Lab", "L1", "Blood Panel", "250.00", "0", "0", "0", "Y", -1, "Y", ""},
        {"Medication", "M0", "Vitamin Paste", "30.00", "12", "5", "20", "Y", 0, "Y", "Apply daily"},
        {"Consult", "C1", "Consultation", "300.00", "0", "0", "0", "Y", -1, "Y", ""},
        {"Proc", "P1", "Spay Surgery", "900.00", "0", "0", "0", "Y", 0, "Y", ""},
        {"Injection", "I1", "Rabies Shot", "120.00", "50", "5", "60", "Y", -1, "Y", ""},
    };
    for (const Item& i : items)
        if (!item(i))
            return false;
    // The chain runs left to right and stops at the first failure. The tax rates are written
    // before initClass(false), the same order the permissions test uses when it changes them.
    // Procedure 7 holds a charged item, a charged item taken twice and one with Charge 'N', which
    // is listed at 0.00.
    return run(QStringLiteral("UPDATE SysInfo SET Tax1=?, Tax2=?, Tax1Name=?, Tax2Name=?"),
               {QStringLiteral("0.1400"), QStringLiteral("0.0000"), QStringLiteral("VAT"), QString(QLatin1String(""))})
        && utils->initClass(false) && owner(42, QStringLiteral("Smith")) && owner(43, QStringLiteral("Botha"))
        && patient(420, 42, QStringLiteral("Rex")) && patient(430, 43, QStringLiteral("Bles"))
        && run(QStringLiteral("INSERT INTO AutoProc (Code,Description,Active) VALUES (7,'Spay Package','Y')"))
        && run(QStringLiteral("INSERT INTO AutoProcContents (ProcId,Quantity,Category,Code,Charge) VALUES "
                              "(7,1,'Consult','C1','Y'),(7,2,'Medication','M2','Y'),(7,1,'Goods','G3','N')"))
        && rights(vet(), allRights(), {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")})
        && rights(QStringLiteral("admin"), allRights(), {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")});
}

// The message boxes shown so far: "caption|text".
inline QStringList messages()
{
    QStringList shown;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            shown << r.caption + QLatin1Char('|') + r.text;
    return shown;
}

// The stock on hand of an item.
inline double stock(const QString& table, const QString& code)
{
    // Only the table name goes into the text; the code is bound. The result is a double, so tests
    // with fractional stock format it to three decimals before comparing.
    return ClientDocFixture::value(QStringLiteral("SELECT Quantity FROM %1 WHERE Code=?").arg(table), {code}).toDouble();
}

// Puts a line straight into the page's invoice, below its last line (as addItem would have made
// it: the numbers are the texts read in the station's locale), and makes it the current row.
inline QTreeWidgetItem* line(Dispense& page, const QString& category, const QString& code, const QString& description,
    const QString& quantity, const QString& amount, const QString& discount = QStringLiteral("0"))
{
    // Builds the line without any lookup or permission check, so a test can list a category the
    // operator may not choose. The fixed date, 2024-06-10, differs from the test clock's 12 June
    // and shows whether a store keeps the line's own date.
    InvoiceDraft::Line l;
    l.vet = QStringLiteral("JV");
    l.quantity = utils->strNum(quantity);
    l.quantityText = quantity;
    l.description = description;
    l.price = utils->strNum(amount);
    l.category = category;
    l.code = code;
    l.unit = QStringLiteral("each");
    l.date = QStringLiteral("2024-06-10");
    l.descriptionAlt = description + QStringLiteral(" (A)");
    l.unitAlt = QStringLiteral("elk");
    l.discount = utils->strNum(discount);
    l.discountText = discount;
    l.tax1 = QStringLiteral("Y");
    l.tax2 = QStringLiteral("N");
    QTreeWidgetItem* row = page.insertLine(page.invoiceDraft().count(), l);
    page.list->setCurrentItem(row);
    // Set by hand because this path goes round the editor line, where typing marks the page busy.
    page.busy = true;
    return row;
}

// Chooses the line type as the user does.
inline void choose(Dispense& page, const QString& word)
{
    // Setting the index from code does not emit the combo box's activated signal, so the slot is
    // called directly afterwards. An unknown word gives -1 and fails the check, which leaves this
    // helper only, not the calling test.
    const int i = page.category_combo->findText(word);
    QVERIFY2(i >= 0, qPrintable(word));
    page.category_combo->setCurrentIndex(i);
    page.categorySelected(i);
}

// Types into the item field and presses Enter.
inline void enter(Dispense& page, const QString& text)
{
    page.itemEdit->setText(text);
    page.itemReturnPressed();
}

// Looks an item up by its code and adds it with the given quantity.
inline void dispense(Dispense& page, const QString& category, const QString& code, const QString& quantity)
{
    // The category comes first because the lookup depends on it. The quantity is set after
    // enter(), since a change of the item text resets the editor line and would put it back to 1.
    choose(page, category);
    enter(page, code);
    QVERIFY(page.validated);
    page.quantity_tf->setText(quantity);
    page.addItem();
}

// The rows of the list, column by column.
inline QStringList column(Dispense& page, int c)
{
    QStringList texts;
    for (int i = 0; i < page.list->topLevelItemCount(); ++i)
        texts << page.list->topLevelItem(i)->text(c);
    return texts;
}
} // namespace DispenseFixture

#endif
