// The stock documents from the database: the receipt history and receipt document, the
// scheduled-drug register, one item's movements, the stock level from the records, price lists
// and supplier order forms, on each dialect; each shown through the engine with the installed
// templates.
#include <QSqlDriver>
#include <QTreeWidget>
#include <QtTest>
#include <sqlite3.h>

#include "../documents/clientdocdata.h"
#include "datedialog.h"
#include "ovlistitem.h"
#include "stockdocumentsfixture.h"
#include "stockfixture.h"
#include "stockreport.h"
#include "stockxml.h"

using namespace StockFixture;

namespace {
// Every document of the fixture through the page's operations, each after a "==== name" line.
QString documentsThroughUtility()
{
    QString all;
    bool ok = false;
    // The document is an argument, so the operation has run and set ok before this body reads it.
    // That is why each call below passes &ok; without it the line would carry the result of the
    // call before. A receipt that succeeds starts with "==== receipt ok".
    auto add = [&](const char* name, const QString& xml) {
        all += QStringLiteral("==== %1 %2\n").arg(QLatin1String(name), ok ? QStringLiteral("ok") : QStringLiteral("failed")) + xml;
    };
    // The names and the order of these calls are part of the golden text. Moving, renaming or
    // adding one makes the comparison in documentsAsKept() fail until the golden file is written
    // anew.
    add("receipt", utils->stockTraceDocument(101, &ok));
    add("drugReceived", utils->drugReceivedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"),
                                                    QStringLiteral("Pharma Co"), 6, registerFrom(), &ok));
    add("drugDispensed", utils->drugDispensedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"),
                                                      QStringLiteral("Pharma Co"), 6, registerFrom(), &ok));
    add("itemTrace", utils->stockItemTraceDocument(QStringLiteral("M6"), QStringLiteral("Medication"), &ok));
    // A number has no text form of its own, so it is fixed at three decimals and closed with a
    // line end: a level of 6 becomes "6.000". This keeps the text the same on the different
    // dialects.
    add("level", QString::number(utils->getStockLevelFromTrace(QStringLiteral("M6"), QStringLiteral("Medication"), &ok), 'f', 3)
                     + QLatin1Char('\n'));
    // Schedule -1 means no filter, and true asks for the quantity from the records beside the
    // stored one. The next call takes the other side of both: schedule 6 and the stored quantity
    // alone.
    add("priceList", utils->priceListDocument(QStringLiteral("Medication"), -1, true, &ok));
    add("priceListSchedule", utils->priceListDocument(QStringLiteral("Medication"), 6, false, &ok));
    add("autoProc", utils->autoProcPriceListDocument(&ok));
    return all;
}

// Statements that reach SQLite, by their first words.
QStringList traced;
// The callback for sqlite3_trace_v2(). For a statement event the third argument is the prepared
// statement, and sqlite3_sql() gives its whole text with the placeholders unfilled. SQLite owns
// that memory, so the text is copied into the list at once.
int traceStatement(unsigned type, void*, void* statement, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql)
            traced << QString::fromUtf8(sql);
    }
    return 0;
}

// Turns the recording on or off for the default connection. The result is false where the driver
// is not SQLite, and the caller then leaves out its checks on the statements; the test itself
// still runs on that dialect.
bool traceSqlite(bool on)
{
    QSqlDatabase db = QSqlDatabase::database();
    const QVariant handle = db.driver()->handle();
    // The type name has to be checked before the cast below: the handle of another driver holds a
    // different type, and reading it as a sqlite3 pointer would be undefined.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // data() points at the pointer stored in the variant, not at the connection, hence the extra
    // dereference.
    sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
    // The list is emptied on starting and kept on stopping, so a caller can stop first and then
    // count without its later statements joining in.
    if (on)
        traced.clear();
    // A connection has one trace callback, so this replaces whatever was set. Mask 0 with a null
    // callback switches tracing off.
    return sqlite3_trace_v2(h, on ? SQLITE_TRACE_STMT : 0, on ? traceStatement : nullptr, nullptr) == SQLITE_OK;
}

// Gives one value per item in document order. An item without the attribute gives an empty string,
// so a list such as "N", "Y", "", "" cannot tell an absent attribute from an empty one; where that
// matters the tests ask hasAttribute().
QStringList itemValues(const Parsed& p, const char* name)
{
    QStringList values;
    for (const QDomElement& e : p.items)
        values << e.attribute(QLatin1String(name));
    return values;
}
} // namespace

// Most tests run once per dialect through their _data function and compare the documents as raw
// text, as parsed values or both. The expected texts take 2026-12-20 as today. Dialogues and
// previews are answered and counted by the seam, which has to be installed before an operation
// opens one.
class TestStockDocs : public QObject
{
    Q_OBJECT

    Seam seam;

    // Reports a failure through the result and why, since a QVERIFY in here would leave this
    // helper alone and not the test. The caller wraps it in QVERIFY2, which stops the test and
    // prints the reason.
    bool start(TestDb& db, QString* why)
    {
        if (!StockFixture::start(db, why))
            return false;
        seam.install();
        if (!ClientDocData::practice()) {
            *why = QStringLiteral("practice rows");
            return false;
        }
        return true;
    }

    // The register's medicine with its history around the start date 2026-06-01.
    bool registerRows()
    {
        // The sums the register tests rely on, for M6 and the start 2026-06-01: 100 received and
        // 30 dispensed before it, 50 received and 12 + 8 dispensed since. That leaves 100 - 30 +
        // 50 - 20 = 100 on hand. The quote of 7, the voided 5 and the returned 4 must not change
        // it.
        Item morphine = item(QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 0, 0, 1, 2);
        morphine.schedule = 6;
        morphine.uom = QStringLiteral("ml");
        morphine.supplier = QStringLiteral("Pharma Co");
        // A copy, so this medicine shares schedule, unit and supplier with the first. Code and
        // description are all that part them, and its 9 received must stay out of the register of
        // M6.
        Item other = morphine;
        other.code = QStringLiteral("M7");
        other.description = QStringLiteral("Pethidine");
        // One chain of &&, so the first insert that fails ends it and the caller gets false. The
        // blank third line in the postal address is deliberate: the register test checks that it
        // takes up no address field.
        return addSupplier(QStringLiteral("Pharma Co"), QStringLiteral("PO Box 1\nCape Town\n\n8000")) && addItem(morphine)
            && addItem(other) && ClientDocData::owner(42, "Mrs", "A", "Smith", "1 Road", "", "N")
            && ClientDocData::patient(420, 42, QStringLiteral("Rex"), QStringLiteral("Labrador"))
            && addTrace(101, QStringLiteral("2026-05-01"), false, QStringLiteral("sue"))
            && addTraceLine(101, QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 100, 6)
            && addTrace(102, QStringLiteral("2026-06-05"), false, QStringLiteral("tom"))
            && addTraceLine(102, QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 50, 6,
                            QStringLiteral("B7"), QStringLiteral("2027-01"))
            && addTraceLine(102, QStringLiteral("Medication"), QStringLiteral("M7"), QStringLiteral("Pethidine"), 9, 6)
            // before the start: 30 on a posted invoice
            && addInvoice(11, 42, 420, QStringLiteral("2026-05-10"), QStringLiteral("C"), QStringLiteral("I"))
            && addSale(11, 420, QStringLiteral("2026-05-10"), QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 30)
            // since: 12 on a posted invoice whose number a receipt also carries, 8 pending
            && addInvoice(12, 42, 420, QStringLiteral("2026-06-10"), QStringLiteral("C"), QStringLiteral("I"))
            && addJournal(12, QStringLiteral("R"))
            && addSale(12, 420, QStringLiteral("2026-06-10"), QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 12,
                       QStringLiteral("JvW"), QStringLiteral("B7"), QStringLiteral("2027-01"))
            && addInvoice(13, 42, 420, QStringLiteral("2026-06-11"), QStringLiteral("P"), QString())
            && addJournal(13, QStringLiteral("IA"))
            && addSale(13, 420, QStringLiteral("2026-06-11"), QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 8)
            // not dispensed: a quote, a voided invoice, a return
            && addInvoice(14, 42, 420, QStringLiteral("2026-06-12"), QStringLiteral("C"), QStringLiteral("Q"))
            && addSale(14, 420, QStringLiteral("2026-06-12"), QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 7)
            && addInvoice(15, 42, 420, QStringLiteral("2026-06-12"), QStringLiteral("C"), QStringLiteral("VI"))
            && addSale(15, 420, QStringLiteral("2026-06-12"), QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 5)
            && addInvoice(16, 42, 420, QStringLiteral("2026-05-12"), QStringLiteral("C"), QStringLiteral("RF"))
            && addSale(16, 420, QStringLiteral("2026-05-12"), QStringLiteral("Medication"), QStringLiteral("M6"), QStringLiteral("Morphine 10mg"), 4);
    }

private slots:
    void init()
    {
        // Answers, inputs and preview counts start afresh. The lambdas of a finished test refer to
        // its local variables and must not be called again.
        seam = Seam();
    }
    void cleanup()
    {
        // Qt Test runs cleanup() after a failed test too, so the next one starts from a released
        // fixture.
        StockFixture::release();
    }

    // ---- the receipt history ----

    void receiptDocument_data() { addDialectRows(); }
    void receiptDocument()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        // The odd spacing, the "&" and the line break are the input for the text rules checked
        // below: runs of spaces become one, "&" is escaped, and a line break in the notes becomes
        // a backslash and an n.
        QVERIFY(addTrace(101, QStringLiteral("2026-12-01"), false, QStringLiteral("sue"), QStringLiteral("Vet  Supplies & Co"),
                         QStringLiteral("INV-9"), QStringLiteral("150"), QStringLiteral("Two\nlines   here")));
        QVERIFY(addTraceLine(101, QStringLiteral("Goods"), QStringLiteral("G1"), QStringLiteral("Bandage <wide>"), 3, 0, QStringLiteral("B1"),
                             QStringLiteral("12/27"), 2.5, QStringLiteral("roll")));
        // Without batch and expiry, and one unit at 4, for a second line whose cost is 4.00.
        QVERIFY(addTraceLine(101, QStringLiteral("Goods"), QStringLiteral("G2"), QStringLiteral("Tape"), 1, 0, QString(), QString(), 4));

        bool ok = false;
        const QString xml = utils->stockTraceDocument(101, &ok);
        QVERIFY(ok);
        // The order is taken from the text itself, as the attributes of a parsed DOM element keep
        // no order to rely on.
        QCOMPARE(headOrder(xml), QStringList({"type", "date", "sp", "notes", "supplier", "invno", "total", "auto", "printer"}));
        // These checks compare white space as well: supplier, invno and total are indented by a
        // tab, date by four spaces. The total given as "150" comes out with two decimals.
        QVERIFY(xml.contains(QLatin1String("\n\tsupplier=\"Vet Supplies &amp; Co\"\n\tinvno=\"INV-9\"\n\ttotal=\"150.00\"\n")));
        QVERIFY(xml.contains(QLatin1String("\n    date=\"2026-12-01\"\n")));
        QVERIFY(xml.endsWith(QLatin1String("  <tail\n    total=\"150.00\"\n  />\n</orlenda>\n")));
        const Parsed p = parse(xml);
        QVERIFY(p.ok);
        QCOMPARE(p.head.attribute("type"), QStringLiteral("stock"));
        QCOMPARE(p.head.attribute("printer"), QStringLiteral("Mail"));
        QCOMPARE(p.head.attribute("auto"), QStringLiteral("no"));
        QCOMPARE(p.head.attribute("sp"), QStringLiteral("sue"));
        // The doubled backslash is C++ quoting; the attribute holds a single backslash and an n
        // where the notes had a line break.
        QCOMPARE(p.head.attribute("notes"), QStringLiteral("Two\\nlines here"));
        QCOMPARE(p.items.size(), 2);
        QCOMPARE(p.items[0].attribute("quantity"), QStringLiteral("3.00"));
        QCOMPARE(p.items[0].attribute("uom"), QStringLiteral("roll"));
        QCOMPARE(p.items[0].attribute("description"), QStringLiteral("Bandage &lt;wide&gt;")); // shown as typed
        QCOMPARE(p.items[0].attribute("batch"), QStringLiteral("B1"));
        QCOMPARE(p.items[0].attribute("expiry"), QStringLiteral("12/27"));
        QCOMPARE(p.items[0].attribute("unitcost"), QStringLiteral("2.50"));
        // The line cost is quantity times unit cost: 3 x 2.50 = 7.50.
        QCOMPARE(p.items[0].attribute("cost"), QStringLiteral("7.50"));
        QCOMPARE(p.items[1].attribute("cost"), QStringLiteral("4.00"));
        QCOMPARE(p.tail.attribute("total"), QStringLiteral("150.00")); // the invoice total, not the lines' 11.50

        // An unknown receipt gives an empty text but leaves ok true: finding nothing is not a
        // failure. The audit call further down relies on the same split and shows neither a
        // preview nor a message.
        QVERIFY(utils->stockTraceDocument(999, &ok).isEmpty());
        QVERIFY(ok);

        utils->stockTraceAudit(101);
        QCOMPARE(seam.previews, 1);
        QCOMPARE(seam.shownTypes.first(), QStringLiteral("Stock"));
        QVERIFY(seam.shownTexts.first().contains(QLatin1String("Bandage &lt;wide&gt;")));
        QVERIFY(!templateMissing());
        utils->stockTraceAudit(999);
        QCOMPARE(seam.previews, 1);
        QVERIFY(messages().isEmpty());
    }

    // The list from a start date: highest number first, adjustments red, "Details" shows the
    // chosen receipt; the date window closed either way still leads to the list from its date.
    void receiptList()
    {
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY2(start(db, &why), qPrintable(why));
        // The numbers and the dates disagree on purpose: 102 is dated a day before 101. Newest
        // date first would put 102 last, so the expected 103, 102, 101 can come from the number
        // alone.
        QVERIFY(addTrace(101, QStringLiteral("2026-12-20"), false, QStringLiteral("sue"), QStringLiteral("Vet Supplies"),
                         QStringLiteral("INV-1"), QStringLiteral("150")));
        QVERIFY(addTrace(102, QStringLiteral("2026-12-19"), true, QStringLiteral("sue"), QStringLiteral("Stock Level Adjustment"),
                         QString(QLatin1String("")), QStringLiteral("0")));
        QVERIFY(addTrace(103, QStringLiteral("2026-12-20"), true, QStringLiteral("sue"), QStringLiteral("Stock Level Adjustment"),
                         QString(QLatin1String("")), QStringLiteral("0")));

        StockReport list(QDate(2026, 12, 1));
        QCOMPARE(list.windowTitle(), QStringLiteral("Received Stock Events"));
        QCOMPARE(list.listView1->topLevelItemCount(), 3);
        QStringList numbers;
        for (int i = 0; i < 3; ++i)
            numbers << list.listView1->topLevelItem(i)->text(0);
        QCOMPARE(numbers, QStringList({"103", "102", "101"}));
        // Value 2 marks an adjustment and 0 an ordinary receipt. Row 0 is the adjustment 103 and
        // row 2 the receipt 101.
        QCOMPARE(static_cast<OvListItem*>(list.listView1->topLevelItem(0))->getAltVisual(), 2);
        QCOMPARE(static_cast<OvListItem*>(list.listView1->topLevelItem(2))->getAltVisual(), 0);
        QCOMPARE(list.listView1->topLevelItem(2)->text(1), QStringLiteral("2026-12-20"));
        QCOMPARE(list.listView1->topLevelItem(2)->text(3), QStringLiteral("Vet Supplies"));
        // With sorting on, the tree widget would reorder the rows by column text and lose the
        // order in which the list was filled.
        QVERIFY(!list.listView1->isSortingEnabled());
        QCOMPARE(list.listView1->headerItem()->text(4), QStringLiteral("Total"));
        list.details(); // no current row: nothing
        QCOMPARE(seam.previews, 0);
        // Row 2 is receipt 101. details() works on the current row, so this has to be set before
        // the second call.
        list.listView1->setCurrentItem(list.listView1->topLevelItem(2));
        list.details();
        QCOMPARE(seam.previews, 1);

        // The whole history from today (the date window closed without "OK").
        int listed = -1;
        QString dateCaption;
        // Both windows pass through this one answer, the date window and then the list. What they
        // hold is read here, while they are open. Returning 0 closes the date window without "OK",
        // and the list must still follow from the date it shows, which is today.
        seam.dialogAnswer = [&](DialogSeam::Record& r) -> QVariant {
            if (auto* date = qobject_cast<DateDialog*>(r.object))
                dateCaption = date->windowTitle();
            if (auto* report = qobject_cast<StockReport*>(r.object))
                listed = report->listView1->topLevelItemCount();
            return 0;
        };
        utils->stockTraceAudit();
        QCOMPARE(dateCaption, QStringLiteral("Audit From ..."));
        QCOMPARE(listed, 2); // 103 and 101 are dated today; 102 yesterday
    }

    // ---- the scheduled-drug register ----

    void drugRegister_data() { addDialectRows(); }
    void drugRegister()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        QVERIFY(registerRows());
        const QDate from(2026, 6, 1);

        bool ok = false;
        const QString received = utils->drugReceivedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"), QStringLiteral("Pharma Co"), 6,
                                                             from, &ok);
        QVERIFY(ok);
        // The postal1 to postal5 fields are in the head even when empty, so the empty values
        // checked below are empty attributes and not absent ones.
        QCOMPARE(headOrder(received),
                 QStringList({"type", "printer", "logo", "clogo", "date", "fromdate", "supplier", "postal", "postal1", "postal2",
                              "postal3", "postal4", "postal5", "physical", "tel", "fax", "cell", "email", "drug", "schedule", "aline1",
                              "aline2", "aline3", "aline4", "aline5", "aline6", "aline7"}));
        Parsed p = parse(received);
        QVERIFY(p.ok);
        QCOMPARE(p.head.attribute("type"), QStringLiteral("drugRec"));
        QCOMPARE(p.head.attribute("date"), QStringLiteral("2026-12-20"));
        QCOMPARE(p.head.attribute("fromdate"), QStringLiteral("2026-06-01"));
        QCOMPARE(p.head.attribute("supplier"), QStringLiteral("Pharma Co"));
        QCOMPARE(p.head.attribute("postal"), QStringLiteral("PO Box 1\\nCape Town\\n\\n8000"));
        // The address fills the fields from postal5 downwards and skips blank lines: "PO Box 1"
        // goes to 5, "Cape Town" to 4 and "8000" to 3, while 2 and 1 stay empty. The postal
        // attribute above keeps the blank line.
        QCOMPARE(p.head.attribute("postal5"), QStringLiteral("PO Box 1"));
        QCOMPARE(p.head.attribute("postal4"), QStringLiteral("Cape Town"));
        QCOMPARE(p.head.attribute("postal3"), QStringLiteral("8000"));
        QCOMPARE(p.head.attribute("postal2"), QString());
        QCOMPARE(p.head.attribute("postal1"), QString());
        QCOMPARE(p.head.attribute("drug"), QStringLiteral("Morphine 10mg"));
        QCOMPARE(p.head.attribute("schedule"), QStringLiteral("6"));
        QCOMPARE(p.head.attribute("aline1"), QStringLiteral("Riverside Vets"));
        // Two sums before the start date, each receipt since it, and one sum of what was dispensed
        // since. Dispensed amounts are negative, so the column adds up to the quantity on hand:
        // 100 - 30 + 50 - 20 = 100.
        QCOMPARE(itemValues(p, "quantity"), QStringList({"100.00", "-30.00", "50.00", "-20.00"}));
        QCOMPARE(itemValues(p, "remarks"),
                 QStringList({"Total received before 2026-06-01", "Less dispensed before 2026-06-01", "Received into stock",
                              "Less dispensed after 2026-06-01"}));
        QCOMPARE(itemValues(p, "bgcolor"), QStringList({"#ebedff", "#f8edef", "#e0deff", "#f8edef"}));
        QCOMPARE(itemValues(p, "uom"), QStringList({"ml", "ml", "ml", "ml"}));
        // Item 2 is a receipt of its own and carries its date, person, batch and expiry. The lines
        // that are sums have a date attribute but no batch, as the first one shows below.
        QCOMPARE(p.items[2].attribute("date"), QStringLiteral("2026-06-05"));
        QCOMPARE(p.items[2].attribute("vet"), QStringLiteral("tom"));
        QCOMPARE(p.items[2].attribute("batch"), QStringLiteral("B7"));
        QCOMPARE(p.items[2].attribute("expiry"), QStringLiteral("2027-01"));
        QVERIFY(!p.items[0].hasAttribute("batch"));
        QVERIFY(p.items[0].hasAttribute("date"));
        QCOMPARE(p.tail.attribute("onhand"), QStringLiteral("100.00"));
        QCOMPARE(p.tail.attribute("uom"), QStringLiteral("ml"));
        QVERIFY(received.endsWith(QLatin1String("</orlenda>\n")));

        const QString dispensed = utils->drugDispensedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"), QStringLiteral("Pharma Co"),
                                                               6, from, &ok);
        QVERIFY(ok);
        p = parse(dispensed);
        QVERIFY(p.ok);
        QCOMPARE(p.head.attribute("type"), QStringLiteral("drugDis"));
        // The dispensed register lists sales one by one from the start date: 12 on the posted
        // invoice and 8 on the pending one. The 30 of May are left out, and so are the quote and
        // the voided invoice, though both fall after the start.
        QCOMPARE(itemValues(p, "quantity"), QStringList({"12.00", "8.00"}));
        QCOMPARE(itemValues(p, "date"), QStringList({"2026-06-10", "2026-06-11"}));
        // The account is the owner's number from the invoice, and the patient's details come from
        // the patient row. The cpatient attribute joins name, species and weight into one text.
        QCOMPARE(p.items[0].attribute("acc"), QStringLiteral("42"));
        QCOMPARE(p.items[0].attribute("vet"), QStringLiteral("JvW"));
        QCOMPARE(p.items[0].attribute("batch"), QStringLiteral("B7"));
        QCOMPARE(p.items[0].attribute("patient"), QStringLiteral("Rex"));
        QCOMPARE(p.items[0].attribute("cpatient"), QStringLiteral("Rex : Canine 32.50 Kg"));
        QCOMPARE(p.items[0].attribute("breed"), QStringLiteral("Labrador"));
        QCOMPARE(p.items[0].attribute("weightsym"), QStringLiteral("Kg"));
        QCOMPARE(p.tail.attribute("total"), QStringLiteral("20.00"));
        QVERIFY(dispensed.contains(QLatin1String("\n    />\n")));

        // The whole run: schedule 6, the one medicine chosen, both documents shown in turn.
        seam.inputs = {6, QStringLiteral("Morphine 10mg")};
        // The inputs are taken in the order the run asks for them: first the schedule number, then
        // the medicine. The start date comes from a dialog and uses up no input.
        utils->drugTraceAudit();
        QCOMPARE(seam.shownTypes, QStringList({"DrugRec", "DrugDis"}));
        QVERIFY(!templateMissing());
        QVERIFY(seam.shownTexts.at(0).contains(QLatin1String("100.00")));
        // Override cursors form a stack for the whole application, so a wait cursor that is not
        // restored would outlive this run.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The run's dialogues: the texts, a schedule without medicines, "ALL" asked per medicine,
    // a typed name that matches nothing; a failed statement ends the run with nothing shown.
    // The dispense page stores descriptions in capitals: its lines count for the medicine all
    // the same, on every engine (MariaDB compares without case, SQLite and PostgreSQL do not).
    void drugRegisterStoredNames_data() { addDialectRows(); }
    void drugRegisterStoredNames()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        QVERIFY(registerRows());
        // Invoice 17 is pending and has no journal row here, yet its sale has to count in both
        // registers.
        QVERIFY(addInvoice(17, 42, 420, QStringLiteral("2026-06-13"), QStringLiteral("P"), QString()));
        // The same item code with the description in capitals, so a lookup by exact description
        // would miss these 3 units.
        QVERIFY(addSale(17, 420, QStringLiteral("2026-06-13"), QStringLiteral("Medication"), QStringLiteral("M6"),
                        QStringLiteral("MORPHINE 10MG"), 3));
        const QDate from(2026, 6, 1);
        bool ok = false;
        Parsed p = parse(utils->drugReceivedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"), QStringLiteral("Pharma Co"), 6,
                                                     from, &ok));
        QVERIFY(ok && p.ok);
        // The last sum grows from 20 to 23 with the 3 units in capitals, and the quantity on hand
        // falls to 100 - 30 + 50 - 23 = 97.
        QCOMPARE(itemValues(p, "quantity"), QStringList({"100.00", "-30.00", "50.00", "-23.00"}));
        QCOMPARE(p.tail.attribute("onhand"), QStringLiteral("97.00"));
        p = parse(utils->drugDispensedDocument(QStringLiteral("Morphine 10mg"), QStringLiteral("ml"), QStringLiteral("Pharma Co"), 6, from,
                                               &ok));
        QVERIFY(ok && p.ok);
        QCOMPARE(itemValues(p, "quantity"), QStringList({"12.00", "8.00", "3.00"}));
        QCOMPARE(p.tail.attribute("total"), QStringLiteral("23.00"));
    }

    // Follows the questions of drugTraceAudit() through the dialog history: entry 0 is the date
    // window, 1 the schedule number and 2 the choice of medicine. These indexes hold from a
    // cleared history, so it is emptied before a run whose entries are read by position.
    void drugRegisterRun()
    {
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY2(start(db, &why), qPrintable(why));
        QVERIFY(registerRows());

        QString dateCaption;
        seam.dialogAnswer = [&](DialogSeam::Record& r) -> QVariant {
            if (auto* date = qobject_cast<DateDialog*>(r.object))
                dateCaption = date->windowTitle();
            return 0;
        };
        // One input is enough: no medicine has schedule 2, so the run ends with its message before
        // it asks for a medicine.
        seam.inputs = {2};
        utils->drugTraceAudit();
        QCOMPARE(dateCaption, QStringLiteral("Report Since ..."));
        const DialogSeam::Record ask = DialogSeam::history().at(1);
        QCOMPARE(ask.kind, QStringLiteral("getInt"));
        QCOMPARE(ask.caption, QStringLiteral("Clinova Drug Trace"));
        QCOMPARE(ask.text, QStringLiteral("Enter a Schedule no."));
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - Drug Trace Report"));
        QCOMPARE(messages().first().text, QStringLiteral("No Drugs found matching schedule 2"));

        // "ALL": yes for the second of the two only.
        DialogSeam::clearHistory();
        seam.inputs = {6, QStringLiteral("ALL")};
        // An answer is the position of the pressed button: 1 turns down the report for Morphine
        // 10mg and 0 accepts the one for Pethidine. One accepted medicine gives the two previews
        // expected below.
        seam.answers = {1, 0};
        utils->drugTraceAudit();
        const DialogSeam::Record choice = DialogSeam::history().at(2);
        QCOMPARE(choice.caption, QStringLiteral("Clinova Drugs Report"));
        QCOMPARE(choice.text, QStringLiteral("Select a drug or ALL"));
        QCOMPARE(choice.buttons, QStringList({"ALL", "Morphine 10mg", "Pethidine"}));
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().at(0).caption, QStringLiteral("Drug Report"));
        QCOMPARE(messages().at(0).text, QStringLiteral("Do you require a report for Morphine 10mg"));
        QCOMPARE(seam.shownTypes, QStringList({"DrugRec", "DrugDis"}));

        // A typed name that matches no medicine: nothing, no message.
        DialogSeam::clearHistory();
        // The start of a name must not count as a match. The input is a single medicine that is
        // not in the list, so no register is made.
        seam.inputs = {6, QStringLiteral("Morphine")};
        utils->drugTraceAudit();
        // The preview count runs through the whole test: the 2 come from the "ALL" run, and
        // neither this run nor the next adds to them.
        QCOMPARE(seam.previews, 2);
        QVERIFY(messages().isEmpty());

        // The journal cannot be read: the run ends with the error, no register is shown.
        QVERIFY(run(QStringLiteral("DROP TABLE Journal")));
        // The history is not cleared here, but the run before left no message in it, so the one
        // message counted below belongs to this run.
        seam.inputs = {6, QStringLiteral("Morphine 10mg")};
        utils->drugTraceAudit();
        QCOMPARE(seam.previews, 2);
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().first().text.contains(QLatin1String("Journal")));
        QVERIFY(!QApplication::overrideCursor());
    }

    // ---- one item's movements ----

    void movements_data() { addDialectRows(); }
    void movements()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        // The quotes in the code and in the supplier's name have to pass through each statement
        // that looks them up. The stored quantity of 12 differs from the records on purpose, so
        // that the head and the tail of the document can be told apart.
        Item drip = item(QStringLiteral("Hospital"), QStringLiteral("H'1"), QStringLiteral("Drip set"), 12, 0, 3, 5);
        drip.supplier = QStringLiteral("O'Neill Pharma");
        QVERIFY(addItem(drip));
        QVERIFY(addSupplier(QStringLiteral("O'Neill Pharma"), QStringLiteral("Box 9\nDurban")));
        QVERIFY(addTrace(101, QStringLiteral("2026-11-01"), false, QStringLiteral("sue"), QStringLiteral("O'Neill Pharma"), QStringLiteral("INV-1")));
        QVERIFY(addTraceLine(101, QStringLiteral("Hospital"), QStringLiteral("H'1"), QStringLiteral("Drip set"), 5));
        QVERIFY(addTrace(102, QStringLiteral("2026-11-02"), true, QStringLiteral("tom"), QStringLiteral("Stock Level Adjustment"), QString(QLatin1String(""))));
        QVERIFY(addTraceLine(102, QStringLiteral("Hospital"), QStringLiteral("H'1"), QStringLiteral("Drip set"), 3));
        // The same code under another category. Its 40 must not count: an item is identified by
        // category and code together.
        QVERIFY(addTraceLine(102, QStringLiteral("Goods"), QStringLiteral("H'1"), QStringLiteral("Other table"), 40));
        QVERIFY(addInvoice(21, 42, 420, QStringLiteral("2026-11-05"), QStringLiteral("C"), QStringLiteral("I")));
        QVERIFY(addSale(21, 420, QStringLiteral("2026-11-05"), QStringLiteral("Hospital"), QStringLiteral("H'1"), QStringLiteral("Drip set"), 2));
        QVERIFY(addInvoice(22, 42, 420, QStringLiteral("2026-11-06"), QStringLiteral("P"), QString()));
        QVERIFY(addSale(22, 420, QStringLiteral("2026-11-06"), QStringLiteral("Hospital"), QStringLiteral("H'1"), QStringLiteral("Drip set"), 1));
        // A quote moves no stock, so its 9 must be left out. The rest gives 5 + 3 - 2 - 1 = 5, the
        // figure in the tail.
        QVERIFY(addInvoice(23, 42, 420, QStringLiteral("2026-11-07"), QStringLiteral("C"), QStringLiteral("Q")));
        QVERIFY(addSale(23, 420, QStringLiteral("2026-11-07"), QStringLiteral("Hospital"), QStringLiteral("H'1"), QStringLiteral("Drip set"), 9));

        bool ok = false;
        const QString xml = utils->stockItemTraceDocument(QStringLiteral("H'1"), QStringLiteral("Hospital"), &ok);
        QVERIFY(ok);
        QCOMPARE(headOrder(xml),
                 QStringList({"type", "printer", "logo", "clogo", "date", "supplier", "postal", "postal1", "postal2", "postal3",
                              "postal4", "postal5", "physical", "tel", "fax", "cell", "email", "product", "code", "category", "qty",
                              "aline1", "aline2", "aline3", "aline4", "aline5", "aline6", "aline7"}));
        QVERIFY(xml.contains(QLatin1String("\n<item\n  description=\"Recieve Stock\"\n")));
        // The tail is compared as raw text with its own indentation: its closing mark stands at
        // the start of the line, unlike the two spaces before it in the receipt document.
        QVERIFY(xml.contains(QLatin1String("  <tail\n    cqty=\"5.00\"\n/>\n</orlenda>\n")));
        const Parsed p = parse(xml);
        QVERIFY(p.ok);
        QCOMPARE(p.head.attribute("type"), QStringLiteral("StockItemTrace"));
        QCOMPARE(p.head.attribute("supplier"), QStringLiteral("O'Neill Pharma"));
        QCOMPARE(p.head.attribute("postal5"), QStringLiteral("Box 9"));
        QCOMPARE(p.head.attribute("postal4"), QStringLiteral("Durban"));
        QCOMPARE(p.head.attribute("product"), QStringLiteral("Drip set"));
        QCOMPARE(p.head.attribute("code"), QStringLiteral("H'1"));
        QCOMPARE(p.head.attribute("qty"), QStringLiteral("12.00")); // recorded, not traced
        // Receipts come first, then the posted invoice, then the pending one, which is called
        // "Open Invoice". The quantities stay positive here; the description says which way the
        // stock moved.
        QCOMPARE(itemValues(p, "description"), QStringList({"Recieve Stock", "Recieve Stock", "Invoice", "Open Invoice"}));
        QCOMPARE(itemValues(p, "qty"), QStringList({"5.00", "3.00", "2.00", "1.00"}));
        // The adjustment mark belongs to receipts. The two sales have none, and an empty string
        // stands for that in the list.
        QCOMPARE(itemValues(p, "adj"), QStringList({"N", "Y", "", ""}));
        QCOMPARE(itemValues(p, "sp"), QStringList({"sue", "tom", "JvW", "JvW"}));
        // A receipt shows the supplier's invoice number, a sale the practice's own. The adjustment
        // 102 was stored without one.
        QCOMPARE(itemValues(p, "inv"), QStringList({"INV-1", "", "21", "22"}));
        QCOMPARE(itemValues(p, "date"), QStringList({"2026-11-01", "2026-11-02", "2026-11-05", "2026-11-06"}));
        QCOMPARE(p.tail.attribute("cqty"), QStringLiteral("5.00"));

        utils->stockItemTraceAudit(QStringLiteral("H'1"), QStringLiteral("Hospital"));
        QCOMPARE(seam.shownTypes, QStringList({"StockItemTrace"}));
        QVERIFY(!templateMissing());
        // A table name that is not a category table shows nothing.
        utils->stockItemTraceAudit(QStringLiteral("H'1"), QStringLiteral("Hospital WHERE 1=1; --"));
        // A name that is not one of the stock categories gives an empty text and ok false, unlike
        // an unknown receipt number, which leaves ok true. No message is shown in this case.
        QVERIFY(utils->stockItemTraceDocument(QStringLiteral("H'1"), QStringLiteral("Owner"), &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(seam.previews, 1);
        QVERIFY(messages().isEmpty());
        QVERIFY(!QApplication::overrideCursor());

        // Never received or sold: no items, 0.00.
        QVERIFY(addItem(item(QStringLiteral("Lab"), QStringLiteral("L0"), QStringLiteral("Unused"), 0, 0, 0, 0)));
        // An item without movements still has a document with head and tail, so the text is not
        // empty; it just holds no items.
        const Parsed none = parse(utils->stockItemTraceDocument(QStringLiteral("L0"), QStringLiteral("Lab"), &ok));
        QVERIFY(none.items.isEmpty());
        QCOMPARE(none.tail.attribute("cqty"), QStringLiteral("0.00"));
    }

    // ---- the stock level from the records ----

    void stockLevel_data() { addDialectRows(); }
    void stockLevel()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        QVERIFY(addTrace(101, QStringLiteral("2026-11-01"), false));
        QVERIFY(addTraceLine(101, QStringLiteral("Goods"), QStringLiteral("S'1"), QStringLiteral("Shampoo"), 10));
        // Another category with the same code; its 50 would show at once if the level were summed
        // by code alone.
        QVERIFY(addTraceLine(101, QStringLiteral("Lab"), QStringLiteral("S'1"), QStringLiteral("Other table"), 50));
        QVERIFY(addInvoice(21, 42, 420, QStringLiteral("2026-11-05"), QStringLiteral("C"), QStringLiteral("I")));
        QVERIFY(addSale(21, 420, QStringLiteral("2026-11-05"), QStringLiteral("Goods"), QStringLiteral("S'1"), QStringLiteral("Shampoo"), 3));
        QVERIFY(addInvoice(22, 42, 420, QStringLiteral("2026-11-06"), QStringLiteral("C"), QStringLiteral("RF")));
        // A return is stored as a negative sale, so it lowers the quantity sold instead of being a
        // receipt.
        QVERIFY(addSale(22, 420, QStringLiteral("2026-11-06"), QStringLiteral("Goods"), QStringLiteral("S'1"), QStringLiteral("Shampoo"), -1));
        QVERIFY(addInvoice(23, 42, 420, QStringLiteral("2026-11-07"), QStringLiteral("P"), QString()));
        QVERIFY(addSale(23, 420, QStringLiteral("2026-11-07"), QStringLiteral("Goods"), QStringLiteral("S'1"), QStringLiteral("Shampoo"), 2));
        QVERIFY(addInvoice(24, 42, 420, QStringLiteral("2026-11-08"), QStringLiteral("C"), QStringLiteral("Q")));
        QVERIFY(addSale(24, 420, QStringLiteral("2026-11-08"), QStringLiteral("Goods"), QStringLiteral("S'1"), QStringLiteral("Shampoo"), 7));
        QVERIFY(addInvoice(25, 42, 420, QStringLiteral("2026-11-09"), QStringLiteral("C"), QStringLiteral("VI")));
        QVERIFY(addSale(25, 420, QStringLiteral("2026-11-09"), QStringLiteral("Goods"), QStringLiteral("S'1"), QStringLiteral("Shampoo"), 4));

        bool ok = false;
        // 10 received, less 3 sold, less the return of -1, less 2 pending: 10 - 3 + 1 - 2 = 6. The
        // quote of 7 and the voided 4 do not count.
        QCOMPARE(utils->getStockLevelFromTrace(QStringLiteral("S'1"), QStringLiteral("Goods"), &ok), 6.0);
        QVERIFY(ok);
        // No records at all give 0 with ok true, so a caller needs ok to tell this 0 from the 0 of
        // a failed read.
        QCOMPARE(utils->getStockLevelFromTrace(QStringLiteral("none"), QStringLiteral("Goods"), &ok), 0.0);
        QVERIFY(ok);
        QVERIFY(addSale(21, 420, QStringLiteral("2026-11-05"), QStringLiteral("Goods"), QStringLiteral("X1"), QStringLiteral("Sold only"), 2));
        // Sales without a receipt take the level below zero; the result is not held at 0.
        QCOMPARE(utils->getStockLevelFromTrace(QStringLiteral("X1"), QStringLiteral("Goods"), &ok), -2.0);
        QVERIFY(!QApplication::overrideCursor());

        // The first statement fails: 0, not ok, the error shown once, no cursor left, and the
        // other two statements do not run (on SQLite the trace counts what runs).
        const bool tracing = traceSqlite(true);
        // A run that succeeds comes first and is there for its statement count, so the value is
        // not looked at. The failing run is then measured against these 3 statements.
        utils->getStockLevelFromTrace(QStringLiteral("S'1"), QStringLiteral("Goods"), &ok);
        traceSqlite(false);
        const qsizetype statements = traced.size();
        // The table is dropped while tracing is off, so this statement is not recorded as one of
        // the level's own.
        QVERIFY(run(QStringLiteral("DROP TABLE StockTraceItem")));
        traceSqlite(true);
        QCOMPARE(utils->getStockLevelFromTrace(QStringLiteral("S'1"), QStringLiteral("Goods"), &ok), 0.0);
        traceSqlite(false);
        QVERIFY(!ok);
        // This holds for the whole test: the successful calls before it showed no message, and the
        // failed one shows its error a single time.
        QCOMPARE(messages().size(), 1);
        QVERIFY(!QApplication::overrideCursor());
        if (tracing) {
            QCOMPARE(statements, qsizetype(3));
            // Not even the first statement is in the list: SQLite cannot prepare a query on a
            // table that is gone, and the trace reports statements as they start to run.
            QVERIFY2(traced.isEmpty(), qPrintable(traced.join(QLatin1Char('\n'))));
        }
    }

    // ---- price lists ----

    void priceList_data() { addDialectRows(); }
    void priceList()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        // Stored 5, but the receipt below records 3, so this item differs from its records. P2 has
        // 5 in both places and is the counterpart that agrees.
        QVERIFY(addItem(item(QStringLiteral("Goods"), QStringLiteral("P1"), QStringLiteral("Aspirin"), 5, 0, 5, 12.5)));
        QVERIFY(addItem(item(QStringLiteral("Goods"), QStringLiteral("P2"), QStringLiteral("Brush"), 5, 0, 1, 10)));
        Item service = item(QStringLiteral("Goods"), QStringLiteral("P3"), QStringLiteral("Clipping"), 0, 0, 0, 5.5);
        // A reorder level of -1 means no stock control. Such a service is listed with its price
        // and an empty quantity.
        service.reOrder = -1;
        QVERIFY(addItem(service));
        Item old = item(QStringLiteral("Goods"), QStringLiteral("P4"), QStringLiteral("Discontinued"), 1, 0, 1, 1);
        old.active = QStringLiteral("N");
        QVERIFY(addItem(old));
        QVERIFY(addTrace(101, QStringLiteral("2026-11-01"), false));
        QVERIFY(addTraceLine(101, QStringLiteral("Goods"), QStringLiteral("P1"), QStringLiteral("Aspirin"), 3));
        QVERIFY(addTraceLine(101, QStringLiteral("Goods"), QStringLiteral("P2"), QStringLiteral("Brush"), 5));

        bool ok = false;
        Parsed p = parse(utils->priceListDocument(QStringLiteral("Goods"), -1, true, &ok));
        QVERIFY(ok && p.ok);
        QCOMPARE(p.head.attribute("type"), QStringLiteral("PriceList"));
        QCOMPARE(p.head.attribute("printer"), QStringLiteral("Mail"));
        QCOMPARE(itemValues(p, "code"), QStringList({"P1", "P2", "P3"}));
        QCOMPARE(itemValues(p, "price"), QStringList({"12.50", "10.00", "5.50"}));
        // The quantity from the records follows in brackets where it differs from the stored one:
        // 5.00 against 3.00 for P1. P2 agrees and shows one figure.
        QCOMPARE(itemValues(p, "qty"), QStringList({"5.00 (3.00)", "5.00", ""}));
        // The coloured row marks the same difference as the brackets, so rows that agree and rows
        // without stock control have no colour attribute at all.
        QCOMPARE(p.items[0].attribute("bgcolor"), QStringLiteral("#f8edef"));
        QVERIFY(!p.items[1].hasAttribute("bgcolor") && !p.items[2].hasAttribute("bgcolor"));
        QVERIFY(p.tail.isNull());

        // Without the comparison P1 shows its stored quantity alone, though its records still
        // differ.
        p = parse(utils->priceListDocument(QStringLiteral("Goods"), -1, false, &ok));
        QCOMPARE(itemValues(p, "qty"), QStringList({"5.00", "5.00", ""}));
        // The locale changes the quantity to a decimal comma but leaves the price with a point.
        utils->setLocale(QStringLiteral("de_DE"));
        p = parse(utils->priceListDocument(QStringLiteral("Goods"), -1, false, &ok));
        QCOMPARE(itemValues(p, "qty"), QStringList({"5,00", "5,00", ""}));
        QCOMPARE(itemValues(p, "price"), QStringList({"12.50", "10.00", "5.50"}));
        // Set back because the price list shown later in this test is expected to read "5.00
        // (3.00)" with points.
        utils->setLocale(QStringLiteral("C"));

        // Medication filtered on schedule 3: active schedule-3 rows only.
        Item m = item(QStringLiteral("Medication"), QStringLiteral("M3"), QStringLiteral("Ketamine"), 1, 0, 1, 2);
        m.schedule = 3;
        QVERIFY(addItem(m));
        // The same structure is changed and added again, so the second row differs in code,
        // description and schedule. Schedule 4 must not pass a filter on 3: the filter wants the
        // exact number, not a lower limit.
        m.code = QStringLiteral("M4");
        m.description = QStringLiteral("Keto");
        m.schedule = 4;
        QVERIFY(addItem(m));
        p = parse(utils->priceListDocument(QStringLiteral("Medication"), 3, false, &ok));
        QCOMPARE(itemValues(p, "code"), QStringList({"M3"}));

        // Automatic procedures: 2 x 10.00 and 1 x 5.50; a content of no price-list table adds 0.
        QVERIFY(addItem(item(QStringLiteral("Proc"), QStringLiteral("AB-1"), QStringLiteral("Spay"), 0, 0, 0, 5.5)));
        // This procedure is not active and is still listed, unlike the inactive goods item above.
        QVERIFY(run(QStringLiteral("INSERT INTO AutoProc (Code, Active, Description) VALUES (7, 'N', 'Spay pack')")));
        // Two of P2 at 10.00 count in full although Charge is "N"; the price list adds up contents
        // without regard to that mark.
        QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity, Category, Code, Charge, ProcId) VALUES "
                                   "('2.00', 'Goods', 'P2', 'N', 7)")));
        QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity, Category, Code, Charge, ProcId) VALUES "
                                   "('1.00', 'Proc', 'AB-1', 'Y', 7)")));
        QVERIFY(run(QStringLiteral("INSERT INTO AutoProcContents (Quantity, Category, Code, Charge, ProcId) VALUES "
                                   "('3.00', 'Owner', '1', 'Y', 7)")));
        p = parse(utils->autoProcPriceListDocument(&ok));
        QVERIFY(ok && p.ok);
        QCOMPARE(itemValues(p, "code"), QStringList({"7"}));
        QCOMPARE(itemValues(p, "description"), QStringList({"Spay pack"}));
        // 2 x 10.00 + 1 x 5.50 = 25.50. The three units of category "Owner" have no price to find
        // and leave the sum as it is.
        QCOMPARE(itemValues(p, "price"), QStringList({"25.50"}));

        // The dialogue: Medication, filtered, schedule 3; then the automatic procedures.
        settings->setValue(QStringLiteral("/Global/AnalyseProcessStock"), true);
        // One queue feeds three runs: "Medication" and schedule 3 for the first, "Auto Proc" for
        // the second, "Goods" for the third. The single answer belongs to the filter question of
        // the first run; position 1 is "&Yes" there, as the buttons are "&No" and "&Yes".
        seam.inputs = {QStringLiteral("Medication"), 3, QStringLiteral("Auto Proc"), QStringLiteral("Goods")};
        seam.answers = {1};
        utils->priceLists();
        const DialogSeam::Record choice = DialogSeam::history().first();
        QCOMPARE(choice.caption, QStringLiteral("Clinova"));
        QCOMPARE(choice.text, QStringLiteral("Select category for price list"));
        QCOMPARE(choice.buttons,
                 QStringList({"Goods", "Consult", "Hospital", "Injection", "Lab", "Medication", "Proc", "Vaccination", "Auto Proc"}));
        QCOMPARE(messages().first().caption, QStringLiteral("Medication Price List"));
        QCOMPARE(messages().first().text, QStringLiteral("Do you wish to filter on schedule number ?"));
        QCOMPARE(messages().first().buttons, QStringList({"&No", "&Yes"}));
        utils->priceLists();
        utils->priceLists();
        QCOMPARE(seam.shownTypes, QStringList({"PriceList", "PriceList", "PriceList"}));
        QVERIFY(seam.shownTexts.at(0).contains(QLatin1String("Ketamine")));
        QVERIFY(!seam.shownTexts.at(0).contains(QLatin1String("Keto<")));
        QVERIFY(seam.shownTexts.at(1).contains(QLatin1String("25.50")));
        // With the AnalyseProcessStock setting on, the page asks for the comparison with the
        // records, so the figure in brackets appears here as well.
        QVERIFY(seam.shownTexts.at(2).contains(QLatin1String("5.00 (3.00)")));
        QVERIFY(!templateMissing());
        // Cancelled: nothing.
        seam.inputs = {QVariant()};
        // An invalid QVariant as input stands for a cancelled choice. The preview count must stay
        // at the 3 of the runs before.
        utils->priceLists();
        QCOMPARE(seam.previews, 3);
        QVERIFY(!QApplication::overrideCursor());
    }

    // ---- supplier order forms ----

    void orderForms_data() { addDialectRows(); }
    void orderForms()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY2(start(db, &why), qPrintable(why));
        QVERIFY(addSupplier(QStringLiteral("Alpha"), QStringLiteral("A\nB"), QStringLiteral("Ann")));
        QVERIFY(addSupplier(QStringLiteral("Beta's"), QStringLiteral("Box 2"), QStringLiteral("Ben")));
        // Makes an item from the figures that decide about an order: stock, quantity on order,
        // reorder level and the quantity to fill up to. Unit cost and price are the same for all,
        // as they play no part in the checks.
        auto due = [](const QString& table, const QString& code, const QString& supplier, double q, double onOrder, double reOrder,
                      double to) {
            Item i = item(table, code, QStringLiteral("Item ") + code, q, onOrder, 1, 2);
            i.supplier = supplier;
            i.reOrder = reOrder;
            i.toQuantity = to;
            return addItem(i);
        };
        QVERIFY(due(QStringLiteral("Goods"), QStringLiteral("A1"), QStringLiteral("Alpha"), 0, 0, 5, 10));
        QVERIFY(due(QStringLiteral("Goods"), QStringLiteral("B'1"), QStringLiteral("Beta's"), 5, 0, 10, 50));
        // Figures in the thousands and a fraction, to show that neither the document nor the
        // booking loses digits or takes a thousands mark into the number.
        QVERIFY(due(QStringLiteral("Lab"), QStringLiteral("B2"), QStringLiteral("Beta's"), 2346, 0, 3000, 40000.25));
        QVERIFY(due(QStringLiteral("Medication"), QStringLiteral("B3"), QStringLiteral("Beta's"), 20, 0, 10, 30)); // not due yet
        QVERIFY(due(QStringLiteral("Hospital"), QStringLiteral("B4"), QStringLiteral("Beta's"), 0, 0, 10, 0));    // ToQuantity 0
        QVERIFY(due(QStringLiteral("Injection"), QStringLiteral("B5"), QStringLiteral("Beta's"), 0, 0, -1, 9));   // no stock control
        settings->setValue(QStringLiteral("/Admin/Initials"), QStringLiteral("JvW"));
        utils->login = QStringLiteral("sue");

        QStringList shown;
        // Called at each preview with a number from 0, so 1 is the second supplier, Beta's. Its
        // form is processed, which books the order and files the document; Alpha's is merely
        // looked at. B3 falls due after this form was made, so the booking must keep to the lines
        // on the form.
        seam.onPreview = [&](DocPrint* engine, int n) {
            shown << engine->previewText();
            if (n == 1) {
                QVERIFY(run(QStringLiteral("UPDATE Medication SET Quantity=5 WHERE Code='B3'"))); // falls due meanwhile
                Seam::process(engine);
            }
        };
        // Position 0 is "&Yes" here, as this question has its buttons the other way round from the
        // price list's.
        seam.answers = {0};
        utils->printOrderForms();
        const DialogSeam::Record ask = DialogSeam::history().first();
        QCOMPARE(ask.caption, QStringLiteral("Order Management"));
        QCOMPARE(ask.text, QStringLiteral("Confirm that you wish to print order forms\nThis may take a few minutes"));
        QCOMPARE(ask.buttons, QStringList({"&Yes", "&No"}));
        // One form per supplier with something due: the two due items of Beta's share a form,
        // though they come from different categories.
        QCOMPARE(seam.previews, 2);
        QCOMPARE(seam.shownTypes, QStringList({"Order", "Order"}));
        QVERIFY(!templateMissing());
        QCOMPARE(messages().size(), 1); // only the question: something was printed
        QVERIFY(shown.at(0).contains(QLatin1String("Item A1")));
        QVERIFY2(shown.at(1).contains(QLatin1String("Item B&apos;1")), qPrintable(shown.at(1)));

        // Two forms were shown but one was processed, so one document is filed.
        QCOMPARE(count(QStringLiteral("Documents")), 1);
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Title FROM Documents"))), QStringLiteral("Order-Sun Dec 20 2026 20/12/26"));
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Category FROM Documents"))), QStringLiteral("General"));
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("A1")), QStringLiteral("0.00/0.00"));
        // The quantity on order becomes what is needed to fill up: 50 - 5 = 45. For B2 in the line
        // below it is 40000.25 - 2346 = 37654.25. The stock itself does not change by ordering.
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("B'1")), QStringLiteral("5.00/45.00"));
        QCOMPARE(stockOf(QStringLiteral("Lab"), QStringLiteral("B2")), QStringLiteral("2346.00/37654.25"));
        // Due by now with 5 in stock, but not on the processed form, so nothing is booked for it.
        // The second run picks it up.
        QCOMPARE(stockOf(QStringLiteral("Medication"), QStringLiteral("B3")), QStringLiteral("5.00/0.00"));
        QCOMPARE(stockOf(QStringLiteral("Hospital"), QStringLiteral("B4")), QStringLiteral("0.00/0.00"));

        // The second run: Beta's items are covered; Alpha closed again; nothing printed.
        seam.onPreview = nullptr;
        seam.answers = {0};
        DialogSeam::clearHistory();
        utils->printOrderForms();
        QCOMPARE(seam.previews, 4); // Alpha, and Beta's for B3 only
        // The message depends on forms processed, not on forms shown: this run had two previews,
        // both closed, and still reports that no orders were required.
        QCOMPARE(messages().last().caption, QStringLiteral("Clinova - Order Forms"));
        QCOMPARE(messages().last().text, QStringLiteral("No Stock Orders Required."));

        // "&No": cancelled.
        seam.answers = {1};
        DialogSeam::clearHistory();
        utils->printOrderForms();
        QCOMPARE(messages().last().text, QStringLiteral("Operation cancelled"));
        // Refusing the question ends the run before a form is made, so the count stays where the
        // second run left it.
        QCOMPARE(seam.previews, 4);
    }

    // The order document itself: the head, the reversed postal lines, the ordered quantity.
    void orderDocument()
    {
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY2(start(db, &why), qPrintable(why));
        QVERIFY(addSupplier(QStringLiteral("Alpha"), QStringLiteral("A\nB"), QStringLiteral("Ann")));
        // 5 in stock and 2 on order are below the reorder level of 10 set next, so the item is due
        // although an order is already open.
        Item i = item(QStringLiteral("Goods"), QStringLiteral("A1"), QStringLiteral("Gauze"), 5, 2, 1, 2);
        i.supplier = QStringLiteral("Alpha");
        i.reOrder = 10;
        i.toQuantity = 50;
        QVERIFY(addItem(i));
        utils->login = QStringLiteral("sue");
        QString xml;
        // The document is copied out as text while the preview is open, since printOrderForms()
        // returns none of it.
        seam.onPreview = [&](DocPrint* engine, int) { xml = engine->documentRoot.ownerDocument().toString(); };
        seam.answers = {0};
        utils->printOrderForms();
        const Parsed p = parse(xml);
        QVERIFY(p.ok);
        QCOMPARE(p.head.attribute("type"), QStringLiteral("order"));
        // The order's number attribute is the login name set above, not a running number.
        QCOMPARE(p.head.attribute("number"), QStringLiteral("sue"));
        QCOMPARE(p.head.attribute("date"), QStringLiteral("Sun Dec 20 2026"));
        QCOMPARE(p.head.attribute("company"), QStringLiteral("Alpha"));
        QCOMPARE(p.head.attribute("att"), QStringLiteral("Ann"));
        // The supplier's address fills the lines from postal5 downwards, as in the register: "A"
        // goes to 5, "B" to 4 and the rest stay empty.
        QCOMPARE(p.head.attribute("postal5"), QStringLiteral("A"));
        QCOMPARE(p.head.attribute("postal4"), QStringLiteral("B"));
        QCOMPARE(p.head.attribute("postal1"), QString());
        QCOMPARE(p.head.attribute("shipping"), QStringLiteral("1 Depot Road"));
        QCOMPARE(p.head.attribute("auto"), QStringLiteral("no"));
        // The price list and the register name a printer in the head; the order form leaves that
        // attribute out.
        QVERIFY(!p.head.hasAttribute("printer"));
        QCOMPARE(p.items.size(), 1);
        QCOMPARE(p.items[0].attribute("description"), QStringLiteral("Gauze"));
        QCOMPARE(p.items[0].attribute("quantity"), QStringLiteral("48.00")); // ToQuantity - OnOrder
        QVERIFY(p.tail.isNull());
        QCOMPARE(stockOf(QStringLiteral("Goods"), QStringLiteral("A1")), QStringLiteral("5.00/2.00")); // closed: not booked
    }

    // Every stock document type renders through its installed templates: page, CSV, slips.
    void templates()
    {
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY2(start(db, &why), qPrintable(why));
        for (const char* type : {"stock", "drugRec", "drugDis", "StockItemTrace", "PriceList", "order"}) {
            // The empty mode is the full page, the other two are slips. With six types this makes
            // 18 rounds, and a template is wanted for each.
            for (const char* mode : {"", "slip", "slip40"}) {
                // Both printer settings get the mode, so it holds whichever of the two a document
                // type goes by.
                settings->setValue(QStringLiteral("/MailPrinter/Mode"), QLatin1String(mode));
                settings->setValue(QStringLiteral("/InvoicePrinter/Mode"), QLatin1String(mode));
                // Emptied for each round, so that a message from an earlier type or mode is not
                // taken for one of this round.
                DialogSeam::clearHistory();
                // The item gives "Line" in three attributes because the document types print
                // different ones: the description, the remarks of the register or the cpatient of
                // the dispensed list. One of them has to reach the page.
                QString xml = QStringLiteral("<orlenda>\n  <head\n    type=\"%1\"\n    printer=\"Mail\"\n  />\n"
                                             "  <item\n    description=\"Line\"\n    remarks=\"Line\"\n    cpatient=\"Line\"\n  />\n"
                                             "  <tail\n  />\n</orlenda>\n")
                                  .arg(QLatin1String(type));
                utils->docPrint->parseXml(xml, false);
                QVERIFY2(!templateMissing(), type);
                QVERIFY2(utils->docPrint->csvSupported, type);
                // The text is looked for on the page alone; for the slips it is enough that a
                // template was found and that CSV is supported.
                if (!*mode)
                    QVERIFY2(utils->docPrint->previewText().contains(QLatin1String("Line")), type);
            }
        }
    }

    // ---- the documents as they were ----

    // The page's operations (which forward to StockDocuments) give every document of the
    // stock documents' fixture as the texts kept in stockdocuments.golden, the same on every
    // dialect (tst_stockdocuments compares the class itself with them, with the price lists'
    // header the page builds, compared here); CLINOVA_WRITE_GOLDEN=1 writes them anew.
    void documentsAsKept_data() { addDialectRows(); }
    void documentsAsKept()
    {
        QFETCH(int, dialect);
        TestDb db;
        QString why;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        // The fixture's own start() is called, not the one of this class, so the seam is not
        // installed here and the practice rows have to be added separately. That is enough, as
        // these operations return texts and open no dialogue.
        QVERIFY2(StockFixture::start(db, &why), qPrintable(why));
        QVERIFY(ClientDocData::practice());
        QVERIFY(StockFixture::rows());
        const QString utility = documentsThroughUtility();
        QFile golden(goldenPath());
        // Writing ends in a skip, so such a run is not taken for a passed comparison. The skip
        // covers the current row alone: each dialect writes the whole file again, and the text of
        // the last one stays.
        if (qEnvironmentVariableIsSet("CLINOVA_WRITE_GOLDEN")) {
            QVERIFY(golden.open(QIODevice::WriteOnly));
            golden.write(utility.toUtf8());
            QSKIP("golden written");
        }
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        const QString expected = QString::fromUtf8(golden.readAll());
        // A golden file written while an operation failed would match the same failure later, so
        // the word "failed" must not occur in the kept text.
        QVERIFY(!expected.contains(QLatin1String("failed")));
        QCOMPARE(utility, expected);
        // The page builds this header itself, so it is compared separately with the price list's
        // head in the golden text; the date has to be the fixture's today.
        QCOMPARE(utils->buildHeader(QStringLiteral("PriceList"), QStringLiteral("Mail"), 0, QStringLiteral("2026-12-20"), false,
                                    false),
                 priceListHead(expected));
    }
};

CLINOVA_TEST_MAIN(TestStockDocs)
#include "tst_stockdocs.moc"
