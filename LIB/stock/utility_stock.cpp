// Utility operations of stock control: receiving stock, the receipt history and its document,
// the scheduled-drug register, one item's movements, the stock level from the records, price
// lists and supplier order forms.
//
// Every value enters a statement as a bound value; the only names put into statement text are
// the category tables, and only after StockTables has checked them. Each document is built as
// text by a function that returns it (the benchmark and the tests call those), then handed to the
// one document engine for its preview.
#include "utility.h"

#include <QDate>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>

#include "clock.h"
#include "datedialog.h"
#include "dbtransaction.h"
#include "dialogseam.h"
#include "docprint.h"
#include "quantitytext.h"
#include "startstock.h"
#include "stockorder.h"
#include "stockreport.h"
#include "stocktables.h"
#include "stockwaitcursor.h"
#include "stockxml.h"

namespace {
// Prepares, binds and runs a statement on the default connection.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values = QVariantList())
{
    // Callers pass the same query object for several statements in turn. Starting from a new one
    // drops the previous result and its bound values, so nothing carries over.
    query = QSqlQuery();
    if (!query.prepare(sql))
        return false;
    // Values are bound by position, so the list must follow the order of the question marks in the
    // statement.
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}

// True when the statement failed and the failure was reported (the caller stops).
bool reported(Utility* u, bool ran, const QSqlQuery& query)
{
    // showDBError is asked only after a failure. When it returns false the caller goes on with ran
    // still false, which is why the callers test ran before they call next(): such a failure then
    // reads like an empty result.
    return !ran && u->showDBError(query);
}

QString text(const QSqlQuery& query, int column)
{
    // Gives plain, unescaped text, fit for comparing and for binding into another statement. Text
    // that goes into a document needs escaped() or escapeText.
    return Utility::storedText(query.value(column));
}

QString escaped(const QSqlQuery& query, int column)
{
    return Utility::escapeText(Utility::storedText(query.value(column)));
}

QString todayText()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

// The condition under which an invoice line counts as dispensed: its number carries an invoice
// entry ("I"), or none of the codes that decide otherwise (a quote, a return, a voided invoice or
// return); a line of a pending invoice has no entry yet and counts. Other rows of the same number
// (a receipt, interest) decide nothing.
QString countedLine(const QString& line)
{
    return QStringLiteral("(EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=%1.InvoiceNumber AND j.Description='I') "
                          "OR NOT EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=%1.InvoiceNumber "
                          "AND j.Description IN ('Q','RF','VI','VF')))")
        .arg(line);
}

// Hands a finished document to the engine: parsed, the wait cursor away, the modal preview.
int showDocument(Utility* u, QString xml, StockWaitCursor& cursor)
{
    u->docPrint->parseXml(xml, false);
    // Comes after the parsing, which may take time, and before exec(), which blocks while the user
    // reads the preview.
    cursor.restore();
    return u->docPrint->exec();
}

// The practice's address lines as aline1 to aline7, escaped.
void practiceLines(Utility* u, QString& xml)
{
    // The two arrays pair up by position, and the loop count of 7 must match both. The lines are
    // reached by pointer, so no text is copied.
    const QString* lines[] = {&u->aline1, &u->aline2, &u->aline3, &u->aline4, &u->aline5, &u->aline6, &u->aline7};
    static const char* const names[] = {"aline1", "aline2", "aline3", "aline4", "aline5", "aline6", "aline7"};
    for (int i = 0; i < 7; ++i)
        StockXml::attr(xml, names[i], Utility::escapeText(*lines[i]));
}

// A supplier's row of Supply (Company, PostalAddr, PhysicalAddr, Tel, Fax, Cell, Email); all
// empty when there is none. False when the statement failed and was reported.
bool supplierRow(Utility* u, const QString& company, QStringList* values)
{
    QSqlQuery query;
    // The order of the columns is a contract with supplierBlock, which reads the values by
    // position 0 to 6.
    const bool ran = run(query, QStringLiteral("SELECT Company, PostalAddr, PhysicalAddr, Tel, Fax, Cell, Email FROM Supply WHERE Company=?"),
                         {Utility::notNull(company)});
    if (reported(u, ran, query))
        return false;
    values->clear();
    // next() is called only on a statement that ran; a failure that was not reported is treated
    // like a supplier that does not exist.
    const bool found = ran && query.next();
    // Seven values are added whether or not a row was found, so the fixed positions in
    // supplierBlock are valid for an unknown supplier too.
    for (int i = 0; i < 7; ++i)
        *values << (found ? text(query, i) : QString());
    return true;
}

// The supplier block of the register and movement heads.
void supplierBlock(QString& xml, const QStringList& supplier)
{
    // Expects the seven plain values of supplierRow in that order and escapes them here, so
    // callers must not escape them first.
    StockXml::attr(xml, "supplier", Utility::escapeText(supplier.at(0)));
    StockXml::postal(xml, Utility::escapeText(supplier.at(1)));
    StockXml::attr(xml, "physical", Utility::escapeText(supplier.at(2)));
    StockXml::attr(xml, "tel", Utility::escapeText(supplier.at(3)));
    StockXml::attr(xml, "fax", Utility::escapeText(supplier.at(4)));
    StockXml::attr(xml, "cell", Utility::escapeText(supplier.at(5)));
    StockXml::attr(xml, "email", Utility::escapeText(supplier.at(6)));
}

// The register documents' tail: the closing figure and the unit, then the end of the document.
QString drugTail(const char* name, double value, const QString& unit)
{
    // Closes the root element as well, so nothing may be added after it. The unit is written as it
    // comes; both callers pass it already escaped.
    QString xml = QStringLiteral("  <tail\n");
    StockXml::attr(xml, name, StockXml::quantity(value));
    StockXml::attr(xml, "uom", unit);
    return xml + QStringLiteral("  />\n</orlenda>\n");
}

// The angle brackets are written as entities because a raw less-than sign is not allowed inside an
// XML attribute value.
const char* const logoValue = "&lt;img src=PrintLogo&gt;";
const char* const centreLogoValue = "&lt;img src=PrintCenterLogo&gt;";
} // namespace

// ---------------------------------------------------------------------------------------------
// Receiving stock

void Utility::inputStock()
{
    // One window serves all calls. It is made at the first and reused afterwards, so refresh()
    // must run each time before it is shown.
    if (!startStock)
        startStock = new StartStock(nullptr, nullptr);
    startStock->refresh();
    DialogSeam::execDialog(startStock);
}

// ---------------------------------------------------------------------------------------------
// The receipt history and the receipt document

void Utility::stockTraceAudit()
{
    DateDialog* date = new DateDialog(nullptr, nullptr);
    date->setWindowTitle(tr("Audit From ..."));
    DialogSeam::execDialog(date); // however it closes, the list follows from the date it shows
    // The list takes its date in the constructor and does not look at the date dialog again. Both
    // have no parent and are deleted below.
    StockReport* list = new StockReport(date->selectedDate(), nullptr, nullptr);
    DialogSeam::execDialog(list);
    delete list;
    delete date;
}

// Gives three outcomes: the text with ok true, an empty text with ok true when the receipt is not
// found, and an empty text with ok false when a failed read was reported. Callers must test ok
// before they look at the text.
QString Utility::stockTraceDocument(int number, bool* ok)
{
    *ok = true;
    QSqlQuery head;
    bool ran = run(head, QStringLiteral("SELECT MyDate,SP,Notes,Supplier,InvoiceNumber,InvoiceTotal FROM StockTrace WHERE MyNumber=?"),
                   {number});
    if (reported(this, ran, head)) {
        *ok = false;
        return QString();
    }
    // Here ok stays true, so the caller can tell a missing receipt from a reported error.
    if (!ran || !head.next())
        return QString();

    // This is the total stored with the receipt, used in both head and tail. It is not added up
    // from the lines, so the two can differ.
    const double total = head.value(5).toDouble();
    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    StockXml::attr(xml, "type", QStringLiteral("stock"));
    StockXml::attr(xml, "date", Utility::escapeText(StockXml::dateText(head.value(0))));
    StockXml::attr(xml, "sp", escaped(head, 1));
    StockXml::attr(xml, "notes", escaped(head, 2));
    StockXml::attr(xml, "supplier", escaped(head, 3), "\t");
    StockXml::attr(xml, "invno", escaped(head, 4), "\t");
    StockXml::attr(xml, "total", numStr(total, 2), "\t");
    StockXml::attr(xml, "auto", QStringLiteral("no"));
    StockXml::attr(xml, "printer", QStringLiteral("Mail"));
    xml += QStringLiteral("  />\n");

    QSqlQuery lines;
    // Ordering by id gives the lines the same order each time the document is built.
    ran = run(lines, QStringLiteral("SELECT Quantity,UnitOfMeasure,Description,Batch,Expiry,Cost FROM StockTraceItem "
                                    "WHERE TraceNumber=? ORDER BY id"),
              {number});
    if (reported(this, ran, lines)) {
        *ok = false;
        return QString();
    }
    while (ran && lines.next()) {
        const double quantity = lines.value(0).toDouble();
        // The stored cost is for one unit, so the line cost is worked out: 4 units at 2.50 come to
        // 10.00. A NULL in either column reads as 0 and makes the line cost 0.
        const double cost = lines.value(5).toDouble();
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "quantity", StockXml::quantityText(lines.value(0)));
        StockXml::attr(xml, "uom", escaped(lines, 1));
        StockXml::attr(xml, "description", escaped(lines, 2));
        StockXml::attr(xml, "batch", escaped(lines, 3));
        StockXml::attr(xml, "expiry", escaped(lines, 4));
        StockXml::attr(xml, "unitcost", numStr(cost, 2));
        StockXml::attr(xml, "cost", numStr(cost * quantity, 2));
        xml += QStringLiteral("  />\n");
    }
    xml += QStringLiteral("  <tail\n");
    StockXml::attr(xml, "total", numStr(total, 2));
    xml += QStringLiteral("  />\n</orlenda>\n");
    return xml;
}

void Utility::stockTraceAudit(int number)
{
    StockWaitCursor cursor;
    bool ok = false;
    const QString xml = stockTraceDocument(number, &ok);
    if (!ok) {
        // The error report has put the cursor back already, so the guard is told to leave it alone
        // when it goes out of scope.
        cursor.taken();
        return;
    }
    // On this way out the guard's destructor restores the cursor.
    if (xml.isEmpty())
        return; // no such receipt: nothing to show
    showDocument(this, xml, cursor);
}

// ---------------------------------------------------------------------------------------------
// The scheduled-drug register

QString Utility::buildDrugHeader(QString type, QString printer, QString supplier, QString drug, int schedule,
                                 QString fromDate)
{
    QStringList row;
    if (!supplierRow(this, supplier, &row))
        return QString();
    // Writes the complete head but leaves the root element open; the callers add their items and
    // close it with drugTail.
    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    // The type, printer and start date are written as given, so callers pass fixed words and a
    // formatted date. The supplier values and the drug name are escaped here.
    StockXml::attr(xml, "type", type);
    StockXml::attr(xml, "printer", printer);
    StockXml::attr(xml, "logo", QLatin1String(logoValue));
    StockXml::attr(xml, "clogo", QLatin1String(centreLogoValue));
    StockXml::attr(xml, "date", todayText());
    StockXml::attr(xml, "fromdate", fromDate);
    supplierBlock(xml, row);
    StockXml::attr(xml, "drug", Utility::escapeText(drug));
    StockXml::attr(xml, "schedule", QString::number(schedule));
    practiceLines(this, xml);
    xml += QStringLiteral("  />\n");
    return xml;
}

// Builds a running balance: received before the start date, less dispensed before it, plus each
// receipt since, less dispensed since. With 100, 30, 50 and 15 the closing figure is 100 - 30 + 50
// - 15 = 105. The ok flag is false from the start, so each early return counts as a failure
// without setting it again.
QString Utility::drugReceivedDocument(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                      const QDate& from, bool* ok)
{
    *ok = false;
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd"));
    // Escaped once here, since the same unit goes into each item and the tail.
    const QString unit = Utility::escapeText(uom);
    QString xml = buildDrugHeader(QStringLiteral("drugRec"), QStringLiteral("Mail"), supplier, drug, schedule, fromText);

    // Writes a summary line: the date and vet are empty because the figure stands for many
    // movements. It only adds to the text; the balance is kept separately by the code that calls
    // it.
    auto line = [&](const QString& remarks, double quantity, const QString& colour) {
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "date", QString());
        StockXml::attr(xml, "vet", QString());
        StockXml::attr(xml, "remarks", remarks);
        StockXml::attr(xml, "quantity", StockXml::quantity(quantity));
        StockXml::attr(xml, "uom", unit);
        StockXml::attr(xml, "bgcolor", colour);
        xml += QStringLiteral("  />\n");
    };
    // A sum of counted invoice lines of the medicine before or from the start date (by its name
    // whatever the case: the dispense page stores the names of its lines in capitals).
    auto dispensed = [&](const char* comparison, double* total) {
        // The comparison becomes part of the statement text and is one of the two fixed operators
        // used below. Less-than and greater-or-equal split the lines at the start date with no
        // overlap and no gap. With no matching line SUM gives NULL, which reads as 0.
        QSqlQuery sum;
        const bool ran = run(sum,
                             QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem WHERE InvoiceItem.Category='Medication' "
                                            "AND UPPER(InvoiceItem.Description)=UPPER(?) AND InvoiceItem.MyDate %1 ? AND ")
                                     .arg(QLatin1String(comparison))
                                 + countedLine(QStringLiteral("InvoiceItem")),
                             {drug, fromText});
        if (reported(this, ran, sum))
            return false;
        *total = ran && sum.next() ? sum.value(0).toDouble() : 0;
        return true;
    };

    QSqlQuery query;
    // The highest receipt number dated before the start date divides the receipts: numbers up to
    // it go into the opening total, higher ones are listed singly, and none falls in both. With no
    // earlier receipt MAX gives NULL, read as 0, so all positive numbers are listed.
    bool ran = run(query, QStringLiteral("SELECT MAX(MyNumber) FROM StockTrace WHERE MyDate < ?"), {fromText});
    if (reported(this, ran, query))
        return QString();
    const int lastEarlier = ran && query.next() ? query.value(0).toInt() : 0;

    ran = run(query, QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE TraceNumber<=? AND Schedule=? AND Description=?"),
              {lastEarlier, schedule, drug});
    if (reported(this, ran, query))
        return QString();
    const double receivedBefore = ran && query.next() ? query.value(0).toDouble() : 0;
    line(tr("Total received before %1").arg(fromText), receivedBefore, blueBg);
    double balance = receivedBefore;

    double before = 0;
    if (!dispensed("<", &before))
        return QString();
    // The figure is shown with a minus sign but held as a positive amount, so it is subtracted
    // from the balance: 30 dispensed prints as -30 and takes 30 off.
    line(tr("Less dispensed before %1").arg(fromText), -before, redBg);
    balance -= before;

    // The left join keeps an item whose receipt row is missing; its date and SP are then NULL.
    // Sorting by receipt number and then by id lists the movements in the order they were
    // numbered.
    ran = run(query, QStringLiteral("SELECT sti.Quantity, sti.TraceNumber, sti.Batch, sti.Expiry, st.MyDate, st.SP, st.Adjustment "
                                    "FROM StockTraceItem sti LEFT JOIN StockTrace st ON st.MyNumber=sti.TraceNumber "
                                    "WHERE sti.Schedule=? AND sti.Category='Medication' AND sti.Description=? AND sti.TraceNumber>? "
                                    "ORDER BY sti.TraceNumber, sti.id"),
              {schedule, drug, lastEarlier});
    if (reported(this, ran, query))
        return QString();
    while (ran && query.next()) {
        const double quantity = query.value(0).toDouble();
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "date", Utility::escapeText(StockXml::dateText(query.value(4))));
        StockXml::attr(xml, "vet", escaped(query, 5));
        // Only the value N makes a receipt; anything else in the column is shown as an adjustment.
        StockXml::attr(xml, "remarks", text(query, 6) == QLatin1String("N") ? tr("Received into stock") : tr("Stock level adjustment"));
        StockXml::attr(xml, "batch", escaped(query, 2));
        StockXml::attr(xml, "expiry", escaped(query, 3));
        StockXml::attr(xml, "quantity", StockXml::quantity(quantity));
        StockXml::attr(xml, "uom", unit);
        StockXml::attr(xml, "bgcolor", darkBlueBg);
        xml += QStringLiteral("  />\n");
        // An adjustment counts like a receipt, so one with a negative quantity lowers the balance.
        balance += quantity;
    }

    double since = 0;
    // Lines dated on the start day itself belong to this sum, not to the earlier one.
    if (!dispensed(">=", &since))
        return QString();
    line(tr("Less dispensed after %1").arg(fromText), -since, redBg);
    balance -= since;

    // The figure on hand comes from the movements alone; the quantity stored with the medicine is
    // not read here.
    xml += drugTail("onhand", balance, unit);
    *ok = true;
    return xml;
}

// Lists the counted invoice lines of a medicine from the start date on, with patient and account,
// and closes with the sum of their quantities. As in drugReceivedDocument, ok turns true only at
// the very end.
QString Utility::drugDispensedDocument(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                       const QDate& from, bool* ok)
{
    *ok = false;
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString unit = Utility::escapeText(uom);
    const QSettings* store = Utility::store();
    // The unit falls back to kilograms when there is no settings store or no such key.
    const QString weightUnit = store ? store->value(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString()
                                     : QStringLiteral("Kg");
    QString xml = buildDrugHeader(QStringLiteral("drugDis"), QStringLiteral("Mail"), supplier, drug, schedule, fromText);

    QSqlQuery lines;
    // Both joins are left joins, so a line without a matching invoice or patient still appears and
    // counts in the total; its joined columns are NULL. The name is compared without regard to
    // case, and lines of one day follow their own number.
    const bool ran = run(lines,
                         QStringLiteral("SELECT ii.MyDate, ii.InvoiceNumber, ii.PetNumber, ii.Quantity, ii.Vet, ii.Batch, ii.Expiry, "
                                        "inv.AccountNumber, p.Name, p.Sex, p.Breed, p.Weight, p.Species "
                                        "FROM InvoiceItem ii LEFT JOIN Invoice inv ON inv.MyNumber=ii.InvoiceNumber "
                                        "LEFT JOIN Patient p ON p.PetNumber=ii.PetNumber "
                                        "WHERE ii.Category='Medication' AND UPPER(ii.Description)=UPPER(?) AND ii.MyDate >= ? AND ")
                             + countedLine(QStringLiteral("ii")) + QStringLiteral(" ORDER BY ii.MyDate, ii.MyNumber"),
                         {drug, fromText});
    if (reported(this, ran, lines))
        return QString();
    double total = 0;
    while (ran && lines.next()) {
        // Summed for each line written, so the tail agrees with the items listed above it.
        total += lines.value(3).toDouble();
        // Patient names are stored in rot13 form, and applying it again gives the readable name.
        // Species, breed and sex are stored plainly and are used as read.
        const QString name = rot13(text(lines, 8));
        const QString weight = StockXml::decimalText(lines.value(11));
        const QString species = text(lines, 12);
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "date", Utility::escapeText(StockXml::dateText(lines.value(0))));
        StockXml::attr(xml, "vet", escaped(lines, 4));
        StockXml::attr(xml, "quantity", StockXml::quantityText(lines.value(3)));
        StockXml::attr(xml, "uom", unit);
        // A line with no matching invoice has no account number and gets an empty attribute.
        StockXml::attr(xml, "acc", lines.value(7).isNull() ? QString() : lines.value(7).toString());
        StockXml::attr(xml, "batch", escaped(lines, 5));
        StockXml::attr(xml, "expiry", escaped(lines, 6));
        // Joins the patient's details into one text and escapes it as a whole: Rex, Dog, 12.5 and
        // Kg give "Rex : Dog 12.5 Kg". The same parts follow as separate attributes.
        StockXml::attr(xml, "cpatient",
                       Utility::escapeText(name + QStringLiteral(" : ") + species + QLatin1Char(' ') + weight + QLatin1Char(' ') + weightUnit));
        StockXml::attr(xml, "patient", Utility::escapeText(name));
        StockXml::attr(xml, "sex", escaped(lines, 9));
        StockXml::attr(xml, "species", Utility::escapeText(species));
        StockXml::attr(xml, "breed", escaped(lines, 10));
        StockXml::attr(xml, "weight", Utility::escapeText(weight));
        StockXml::attr(xml, "weightsym", Utility::escapeText(weightUnit));
        xml += QStringLiteral("    />\n");
    }
    xml += drugTail("total", total, unit);
    *ok = true;
    return xml;
}

// Collects a start date, a schedule and a choice of medicine, then shows the received and the
// dispensed document for each medicine chosen. A reported database error ends the whole run, not
// just the current medicine.
void Utility::drugTraceAudit()
{
    DateDialog* date = new DateDialog(nullptr, nullptr);
    date->setWindowTitle(tr("Report Since ..."));
    DialogSeam::execDialog(date); // however it closes, its date is the start date
    const QDate from = date->selectedDate();
    delete date;

    bool ok = false;
    // The number is limited to 0 to 7 and starts at 6; cancelling leaves ok false and ends here.
    const int schedule = DialogSeam::getInt(nullptr, tr("Clinova Drug Trace"), tr("Enter a Schedule no."), 6, 0, 7, 1, &ok);
    if (!ok)
        return;

    struct Medicine {
        QString description, uom, supplier;
    };
    // The rows are copied into a list, and the block ends the query before the dialogs open, so no
    // result set stays open while the user decides.
    QList<Medicine> medicines;
    {
        QSqlQuery query;
        const bool ran = run(query, QStringLiteral("SELECT Description, UnitOfMeasure, Supplier FROM Medication WHERE Schedule=? ORDER BY Description"),
                             {schedule});
        if (reported(this, ran, query))
            return;
        while (ran && query.next())
            medicines << Medicine{text(query, 0), text(query, 1), text(query, 2)};
    }
    if (medicines.isEmpty()) {
        DialogSeam::information(mainWidget(), tr("Clinova - Drug Trace Report"), tr("No Drugs found matching schedule %1").arg(schedule));
        return;
    }

    // Not translated, because the loop compares the answer with this same literal.
    QStringList choices{QStringLiteral("ALL")};
    for (const Medicine& m : medicines)
        choices << m.description;
    // An answer that equals no description makes the loop skip each medicine, so nothing is shown.
    const QString choice = DialogSeam::getItem(nullptr, QStringLiteral("Clinova Drugs Report"), QStringLiteral("Select a drug or ALL"),
                                               choices, 0, true, &ok);
    if (!ok)
        return;

    // The whole list is walked even for a single choice, so two medicines with the same
    // description both get their reports.
    for (const Medicine& m : medicines) {
        if (choice == QLatin1String("ALL")) {
            const int answer = DialogSeam::question(mainWidget(), tr("Drug Report"), tr("Do you require a report for %1").arg(m.description),
                                                    QStringList{tr("&Yes"), tr("&No")}, 1, -1);
            // The buttons count from 0, so 0 is Yes. Any other answer skips this medicine but
            // keeps the run going.
            if (answer != 0)
                continue;
        } else if (m.description != choice) {
            continue;
        }
        // Made anew for each medicine after the question was answered, so the wait cursor covers
        // the queries and not the dialogs.
        StockWaitCursor cursor;
        // The flag left over from the dialogs is reused; the document functions set it to false
        // first, so its old value does not matter.
        const QString received = drugReceivedDocument(m.description, m.uom, m.supplier, schedule, from, &ok);
        if (!ok) {
            cursor.taken();
            return;
        }
        showDocument(this, received, cursor);
        // showDocument has restored the cursor for its preview, so the guard must be set again
        // before the next queries.
        cursor.set();
        const QString dispensed = drugDispensedDocument(m.description, m.uom, m.supplier, schedule, from, &ok);
        if (!ok) {
            cursor.taken();
            return;
        }
        showDocument(this, dispensed, cursor);
    }
}

// ---------------------------------------------------------------------------------------------
// One item's stock movements

QString Utility::buildStockItemTraceHeader(QString type, QString printer, QString supplier, QString code, QString category)
{
    // The category is put into the statement text as a table name, which cannot be a bound value,
    // so it must be checked before any statement is built.
    if (!StockTables::isCategoryTable(category))
        return QString();
    QStringList row;
    if (!supplierRow(this, supplier, &row))
        return QString();
    QSqlQuery item;
    const bool ran = run(item, QStringLiteral("SELECT Description, Quantity FROM %1 WHERE Code=?").arg(category), {code});
    if (reported(this, ran, item))
        return QString();
    // For a code with no row the head is still written: product and quantity stay empty, while
    // code and category show what was asked for.
    const bool found = ran && item.next();

    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    StockXml::attr(xml, "type", type);
    StockXml::attr(xml, "printer", printer);
    StockXml::attr(xml, "logo", QLatin1String(logoValue));
    StockXml::attr(xml, "clogo", QLatin1String(centreLogoValue));
    StockXml::attr(xml, "date", todayText());
    supplierBlock(xml, row);
    StockXml::attr(xml, "product", found ? escaped(item, 0) : QString());
    StockXml::attr(xml, "code", Utility::escapeText(code));
    StockXml::attr(xml, "category", Utility::escapeText(category));
    // This is the quantity stored with the item. The tail of the document gives the figure worked
    // out from the movements, so a reader can compare the two.
    StockXml::attr(xml, "qty", found ? StockXml::quantityText(item.value(1)) : QString());
    practiceLines(this, xml);
    xml += QStringLiteral("  />\n");
    return xml;
}

// Writes three groups of movements, receipts, journalled invoices and returns, then open invoices,
// while running keeps the balance. With 10 received, 3 invoiced and 2 on an open invoice the tail
// shows 5. The lines are ordered within a group, not by date across the groups.
QString Utility::stockItemTraceDocument(const QString& code, const QString& category, bool* ok)
{
    *ok = false;
    if (!StockTables::isCategoryTable(category))
        return QString();

    QSqlQuery query;
    // The head needs the supplier's details, so the item's supplier is read first. An unknown code
    // gives an empty supplier name.
    bool ran = run(query, QStringLiteral("SELECT Supplier FROM %1 WHERE Code=?").arg(category), {code});
    if (reported(this, ran, query))
        return QString();
    const QString supplier = ran && query.next() ? text(query, 0) : QString();

    QString xml = buildStockItemTraceHeader(QStringLiteral("StockItemTrace"), QStringLiteral("Mail"), supplier, code, category);
    double running = 0;
    // Takes plain text and escapes it itself, so callers must not pass escaped values. It does not
    // touch the balance; each loop below adjusts running after the call.
    auto item = [&](const QString& description, const QVariant& date, const QString& sp, const QString& invoice,
                    const QString& adjustment, const QVariant& quantity) {
        xml += QStringLiteral("<item\n");
        StockXml::attr(xml, "description", Utility::escapeText(description), "  ");
        StockXml::attr(xml, "date", Utility::escapeText(StockXml::dateText(date)), "  ");
        StockXml::attr(xml, "sp", Utility::escapeText(sp), "  ");
        StockXml::attr(xml, "inv", Utility::escapeText(invoice), "  ");
        StockXml::attr(xml, "adj", Utility::escapeText(adjustment), "  ");
        StockXml::attr(xml, "qty", StockXml::quantityText(quantity), "  ");
        xml += QStringLiteral("/>\n");
    };

    // Only lines with an existing receipt row are listed, in the order of their ids. An adjustment
    // is among them, with its flag in the adj attribute.
    ran = run(query, QStringLiteral("SELECT st.MyDate, st.SP, st.InvoiceNumber, st.Adjustment, sti.Quantity "
                                    "FROM StockTrace st, StockTraceItem sti "
                                    "WHERE sti.TraceNumber=st.MyNumber AND sti.Category=? AND sti.Code=? ORDER BY sti.id"),
              {category, code});
    if (reported(this, ran, query))
        return QString();
    while (ran && query.next()) {
        item(tr("Recieve Stock"), query.value(0), text(query, 1), text(query, 2), text(query, 3), query.value(4));
        running += query.value(4).toDouble();
    }

    ran = run(query, QStringLiteral("SELECT ii.MyDate, j.Description, ii.Quantity, ii.InvoiceNumber, ii.Vet "
                                    "FROM InvoiceItem ii, Journal j "
                                    "WHERE ii.Category=? AND ii.Code=? AND ii.InvoiceNumber=j.MyNumber AND j.Description IN ('I','RF') "
                                    "ORDER BY ii.MyNumber"),
              {category, code});
    if (reported(this, ran, query))
        return QString();
    while (ran && query.next()) {
        // Trimmed so that a value padded with spaces still matches.
        const bool invoice = text(query, 1).trimmed() == QLatin1String("I");
        item(invoice ? tr("Invoice") : tr("Return"), query.value(0), text(query, 4), query.value(3).toString(), QString(),
             query.value(2));
        // Invoices and returns are both subtracted, so a return raises the balance only when its
        // quantity is stored as a negative number: -2 adds 2.
        running -= query.value(2).toDouble();
    }

    // Open invoices have no journal entry yet, so the query above does not find them; they are
    // picked by Status P. Their goods are taken off the balance already.
    ran = run(query, QStringLiteral("SELECT ii.MyDate, ii.Quantity, ii.InvoiceNumber, ii.Vet, inv.Status "
                                    "FROM InvoiceItem ii, Invoice inv "
                                    "WHERE ii.Category=? AND ii.Code=? AND ii.InvoiceNumber=inv.MyNumber AND inv.Status='P' "
                                    "ORDER BY ii.MyNumber"),
              {category, code});
    if (reported(this, ran, query))
        return QString();
    while (ran && query.next()) {
        item(tr("Open Invoice"), query.value(0), text(query, 3), query.value(2).toString(), QString(), query.value(1));
        running -= query.value(1).toDouble();
    }

    xml += QStringLiteral("  <tail\n");
    StockXml::attr(xml, "cqty", QuantityText::shown(running));
    xml += QStringLiteral("/>\n</orlenda>\n");
    *ok = true;
    return xml;
}

void Utility::stockItemTraceAudit(QString code, QString category)
{
    // Checked before the guard is made, so an unknown category changes neither the cursor nor the
    // screen.
    if (!StockTables::isCategoryTable(category))
        return;
    StockWaitCursor cursor;
    bool ok = false;
    const QString xml = stockItemTraceDocument(code, category, &ok);
    // The document function returns false here after a reported error, when the cursor has been
    // restored already.
    if (!ok) {
        cursor.taken();
        return;
    }
    showDocument(this, xml, cursor);
}

// ---------------------------------------------------------------------------------------------
// The stock level from the records

double Utility::getStockLevelFromTrace(QString code, QString category, bool* ok)
{
    StockWaitCursor cursor;
    // Returns true when the error was reported: the cursor is then given up, ok is false and the
    // caller returns. When it was not reported the sum concerned stays at 0 and the calculation
    // goes on.
    auto failed = [&](const QSqlQuery& query) {
        if (!showDBError(query))
            return false;
        cursor.taken();
        *ok = false;
        return true;
    };
    // Code comes first and category second, the order of the marks in the first two statements.
    const QVariantList item{Utility::notNull(code), Utility::notNull(category)};
    QSqlQuery query;
    double received = 0;
    // Receipts and adjustments are added up together. With no line SUM gives NULL, which reads as
    // 0.
    if (!run(query, QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Code=? AND Category=?"), item)) {
        // The 0 returned here is no stock level; ok is false and tells the caller so.
        if (failed(query))
            return 0;
    } else if (query.next()) {
        received = query.value(0).toDouble();
    }

    double sold = 0;
    if (!run(query, QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem "
                                   "JOIN Invoice ON Invoice.MyNumber = InvoiceItem.InvoiceNumber "
                                   "JOIN Journal ON Journal.MyNumber = Invoice.MyNumber "
                                   "WHERE Journal.Description IN ('I', 'RF') "
                                   "AND InvoiceItem.Code = ? AND InvoiceItem.Category = ?"),
             item)) {
        if (failed(query))
            return 0;
    } else if (query.next()) {
        sold += query.value(0).toDouble();
    }

    // Second part: lines of pending invoices, added to the first. The marks here ask for category
    // before code, so the two values are taken from the list in reverse.
    if (!run(query, QStringLiteral("SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem,Invoice WHERE InvoiceItem.Category=? "
                                   "AND InvoiceItem.Code=? AND Invoice.MyNumber=InvoiceItem.InvoiceNumber AND Invoice.Status='P'"),
             {item.at(1), item.at(0)})) {
        if (failed(query))
            return 0;
    } else if (query.next()) {
        sold += query.value(0).toDouble();
    }
    *ok = true;
    // With 20 received, 12 invoiced and 3 pending the level is 20 - 15 = 5. It may be negative
    // when more was sold than received.
    return received - sold;
}

// ---------------------------------------------------------------------------------------------
// Price lists

QString Utility::priceListDocument(const QString& table, int schedule, bool analyse, bool* ok)
{
    *ok = false;
    // The table name goes into the statement text below, so an unknown name ends here with ok
    // still false.
    if (!StockTables::isCategoryTable(table))
        return QString();
    QString xml = buildHeader(QStringLiteral("PriceList"), QStringLiteral("Mail"), 0, todayText(), false, false);
    // Ends the head element that buildHeader begins; the items follow it.
    xml += QStringLiteral("  />\n");

    QSqlQuery rows;
    QVariantList values;
    QString filter;
    // A negative schedule means no filter, while 0 is a real schedule and does filter. The column
    // must exist in the table, and priceLists asks for a schedule only with Medication.
    if (schedule >= 0) {
        filter = QStringLiteral("AND Schedule=? ");
        values << schedule;
    }
    // Table and filter are fixed or checked text; the schedule itself is bound. Only rows marked
    // active are listed.
    const bool ran = run(rows, QStringLiteral("SELECT Code,Description,Price,Quantity,UnitOfMeasure,ReOrder FROM %1 WHERE Active='Y' %2"
                                              "ORDER By Description")
                                   .arg(table, filter),
                         values);
    if (reported(this, ran, rows))
        return QString();
    while (ran && rows.next()) {
        bool agrees = true;
        QString stock;
        // An item whose ReOrder is -1 gets an empty quantity and is not compared with the records.
        if (rows.value(5).toDouble() != -1) {
            stock = QuantityText::shown(rows.value(3).toDouble());
            if (analyse) {
                // This runs three more queries for the item, so the analysis makes a long list
                // slower. The flag turns false when a read failed and was reported, which also
                // marks the row.
                const double level = getStockLevelFromTrace(text(rows, 0), table, &agrees);
                const QString levelText = QuantityText::shown(level);
                // The shown texts are compared, not the numbers, so a difference too small to show
                // is ignored. A stored 12 against 10 from the records prints as "12 (10)" and the
                // row is coloured.
                if (levelText != stock) {
                    stock += QStringLiteral(" (") + levelText + QLatin1Char(')');
                    agrees = false;
                }
            }
        }
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "code", escaped(rows, 0));
        StockXml::attr(xml, "description", escaped(rows, 1));
        StockXml::attr(xml, "uom", escaped(rows, 4));
        StockXml::attr(xml, "price", StockXml::fixed(rows.value(2).toDouble()));
        StockXml::attr(xml, "qty", stock);
        if (!agrees)
            StockXml::attr(xml, "bgcolor", redBg);
        xml += QStringLiteral("  />\n");
    }
    xml += QStringLiteral("</orlenda>\n");
    *ok = true;
    return xml;
}

QString Utility::autoProcPriceListDocument(bool* ok)
{
    *ok = false;
    QString xml = buildHeader(QStringLiteral("PriceList"), QStringLiteral("Mail"), 0, todayText(), false, false);
    xml += QStringLiteral("  />\n");

    // A procedure has no price of its own here: it is the sum of quantity times price over its
    // contents. Two at 5.00 and one at 12.50 give 22.50.
    QSqlQuery procedures;
    bool ran = run(procedures, QStringLiteral("SELECT Code,Description FROM AutoProc ORDER By Description"));
    if (reported(this, ran, procedures))
        return QString();
    while (ran && procedures.next()) {
        double total = 0;
        // Declared inside the loop, since the outer query is still being read and must keep its
        // own result.
        QSqlQuery contents;
        const bool listed = run(contents, QStringLiteral("SELECT Quantity, Category, Code from AutoProcContents  WHERE ProcId=? ORDER BY id"),
                                {procedures.value(0).toInt()});
        if (reported(this, listed, contents))
            return QString();
        while (listed && contents.next()) {
            const QString category = text(contents, 1);
            if (!StockTables::isCategoryTable(category))
                continue; // not a price-list table: the content is priced 0
            // The price comes from the item's own table as it stands now, so the list follows
            // later price changes without any update to the procedure.
            QSqlQuery price;
            const bool found = run(price, QStringLiteral("SELECT Price FROM %1 WHERE Code=?").arg(category), {text(contents, 2)});
            if (reported(this, found, price))
                return QString();
            // A content whose code no longer exists adds nothing, and the procedure is still
            // listed.
            if (found && price.next())
                total += contents.value(0).toDouble() * price.value(0).toDouble();
        }
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "code", Utility::escapeText(procedures.value(0).toString()));
        StockXml::attr(xml, "description", escaped(procedures, 1));
        StockXml::attr(xml, "price", StockXml::fixed(total));
        xml += QStringLiteral("  />\n");
    }
    xml += QStringLiteral("</orlenda>\n");
    *ok = true;
    return xml;
}

void Utility::priceLists()
{
    // The first array is what the user sees, the second the table behind it, matched by position.
    // They differ in the last entry only, and a new category needs the same place in both.
    static const char* const entries[] = {"Goods", "Consult", "Hospital", "Injection", "Lab", "Medication", "Proc", "Vaccination", "Auto Proc"};
    static const char* const tables[] = {"Goods", "Consult", "Hospital", "Injection", "Lab", "Medication", "Proc", "Vaccination", "AutoProc"};
    QStringList shown;
    for (const char* entry : entries)
        shown << tr(entry);
    bool ok = false;
    const QString choice = DialogSeam::getItem(nullptr, tr("Clinova"), tr("Select category for price list"), shown, 0, false, &ok);
    if (!ok)
        return;
    const int index = int(shown.indexOf(choice));
    // An answer that is not among the entries ends here, which also keeps the index within the
    // tables array.
    if (index < 0)
        return;
    const QString table = QLatin1String(tables[index]);

    // Stays -1, no filter, for each table but Medication, and for Medication when the user does
    // not ask for one.
    int schedule = -1;
    if (table == QLatin1String("Medication")) {
        const int answer = DialogSeam::question(mainWidget(), tr("Medication Price List"), tr("Do you wish to filter on schedule number ?"),
                                                QStringList{tr("&No"), tr("&Yes")}, 1, -1);
        // The buttons are No and then Yes, so 1 is Yes; closing the question gives an unfiltered
        // list.
        if (answer == 1) {
            schedule = DialogSeam::getInt(nullptr, tr("Clinova Drug Trace"), tr("Enter a Schedule no."), 6, 0, 7, 1, &ok);
            if (!ok)
                return;
        }
    }
    const QSettings* s = Utility::store();
    // Off when there is no settings store or no such key.
    const bool analyse = s && s->value(QStringLiteral("/Global/AnalyseProcessStock"), false).toBool();

    StockWaitCursor cursor;
    // The automatic procedures are not a category table and would be turned away by
    // priceListDocument, so they have their own function.
    const QString xml = table == QLatin1String("AutoProc") ? autoProcPriceListDocument(&ok)
                                                           : priceListDocument(table, schedule, analyse, &ok);
    if (!ok) {
        cursor.taken();
        return;
    }
    showDocument(this, xml, cursor);
}

// ---------------------------------------------------------------------------------------------
// Supplier order forms

void Utility::printOrderForms()
{
    const int answer = DialogSeam::message(QMessageBox::Information, mainWidget(), tr("Order Management"),
                                           tr("Confirm that you wish to print order forms\nThis may take a few minutes"),
                                           QStringList{tr("&Yes"), tr("&No")}, 1, -1);
    if (answer != 0) {
        DialogSeam::information(mainWidget(), tr("Order Management"), tr("Operation cancelled"));
        return;
    }
    // Fixed before the loop, so all forms and filed records of the run carry one date.
    const QString date = Clock::today().toString(Qt::TextDate);
    bool printed = false;
    if (statusBar)
        statusBar->showMessage(tr("Processing order forms"));

    struct Supplier {
        QString company, contact, tel, fax, postal, physical, email, cell;
    };
    // All suppliers are read before the first preview opens, so no query is left open while the
    // user works through the forms. A supplier added meanwhile is not part of this run.
    QList<Supplier> suppliers;
    {
        QSqlQuery query;
        const bool ran = run(query, QStringLiteral("SELECT Company, Contact, Tel, Fax, PostalAddr, PhysicalAddr, Email, Cell FROM Supply"));
        if (reported(this, ran, query))
            return;
        while (ran && query.next()) {
            // The values fill the struct by position, so the column list, this line and the
            // members of Supplier must stay in the same order.
            suppliers << Supplier{text(query, 0), text(query, 1), text(query, 2), text(query, 3),
                                  text(query, 4), text(query, 5), text(query, 6), text(query, 7)};
        }
    }

    for (const Supplier& supplier : suppliers) {
        // The head is written before it is known whether anything is due; for a supplier with no
        // due items the text is simply dropped.
        QString xml = QStringLiteral("<orlenda>\n  <head\n");
        StockXml::attr(xml, "type", QStringLiteral("order"));
        StockXml::attr(xml, "logo", QLatin1String(logoValue));
        StockXml::attr(xml, "clogo", QLatin1String(centreLogoValue));
        StockXml::attr(xml, "number", Utility::escapeText(login));
        StockXml::attr(xml, "date", Utility::escapeText(date));
        StockXml::attr(xml, "company", Utility::escapeText(supplier.company));
        StockXml::attr(xml, "att", Utility::escapeText(supplier.contact));
        StockXml::attr(xml, "phone", Utility::escapeText(supplier.tel));
        StockXml::attr(xml, "fax", Utility::escapeText(supplier.fax));
        StockXml::attr(xml, "email", Utility::escapeText(supplier.email));
        StockXml::attr(xml, "cell", Utility::escapeText(supplier.cell));
        StockXml::postal(xml, Utility::escapeText(supplier.postal));
        StockXml::attr(xml, "shipping", Utility::escapeText(supplier.physical));
        practiceLines(this, xml);
        StockXml::attr(xml, "auto", QStringLiteral("no"));
        xml += QStringLiteral("  />\n");

        // The due items; those printed are the ones booked.
        QList<StockChange> printedItems;
        // One form covers the due items of all order tables, so a supplier gets a single order and
        // not one for each category.
        for (const QString& table : StockTables::orderCategories()) {
            QSqlQuery due;
            // An item is due when stock plus what is on order has fallen to the reorder level or
            // below. With 3 in stock, 2 on order and a level of 5 it is due, as 5 is not above 5;
            // with 3 on order it is not.
            const bool ran = run(due, QStringLiteral("SELECT Code, Description, UnitOfMeasure, Quantity, OnOrder, ToQuantity FROM %1 "
                                                     "WHERE Supplier=? AND Quantity+OnOrder <= ReOrder AND ToQuantity > 0")
                                          .arg(table),
                                 {supplier.company});
            if (reported(this, ran, due))
                return;
            while (ran && due.next()) {
                xml += QStringLiteral("  <item\n");
                StockXml::attr(xml, "description", escaped(due, 1));
                StockXml::attr(xml, "uom", escaped(due, 2));
                StockXml::attr(xml, "quantity", StockXml::quantity(due.value(5).toDouble() - due.value(4).toDouble()));
                xml += QStringLiteral("  />\n");
                // Remembers table and code for the booking below, which reads the amounts again.
                // The last value is the item's place on the form, counted from 0.
                printedItems << StockChange{table, text(due, 0), 0, int(printedItems.size())};
            }
        }
        if (printedItems.isEmpty())
            continue;
        xml += QStringLiteral("</orlenda>\n");
        docPrint->parseXml(xml, false);
        if (docPrint->exec() == 0)
            continue; // closed: nothing filed or booked for this supplier

        addDocumentRecord(tr("Order-%1").arg(Utility::escapeText(date)), QStringLiteral("General"));
        printed = true;

        // Booked in one transaction, rows in the stock order, each amount from the row as it
        // stands now: OnOrder rises to cover ToQuantity less what is in stock and on order.
        StockOrder::sort(printedItems);
        const TxResult booked = transact([&](DbWork& w) {
            for (const StockChange& item : printedItems) {
                QSqlQuery row;
                // Read again inside the transaction, because stock may have moved while the
                // preview was open. forUpdate asks for the row to be held until the booking is
                // done.
                if (!w.exec(row, w.forUpdate(QStringLiteral("SELECT Quantity, OnOrder, ToQuantity FROM %1 WHERE Code=?").arg(item.category)),
                            {item.code}))
                    return false;
                // An item deleted since the form was made is passed over and does not stop the
                // others.
                if (!row.next())
                    continue;
                const double quantity = row.value(0).toDouble();
                const double onOrder = row.value(1).toDouble();
                // With 3 in stock, 2 on order and a target of 20 the amount is 20 - 5 = 15, and
                // OnOrder becomes 17, so that stock and orders together reach 20.
                const double amount = row.value(2).toDouble() - (quantity + onOrder);
                // Tested in the same two-digit form that is stored.
                if (StockXml::sqlNumber(amount, 2).toDouble() <= 0)
                    continue; // covered meanwhile: an order never lowers what is on order
                // Returning false gives up this supplier's booking as a whole. Suppliers handled
                // earlier had their own transactions and keep theirs.
                if (!w.exec(QStringLiteral("UPDATE %1 SET OnOrder=? WHERE Code=?").arg(item.category),
                            {StockXml::sqlNumber(onOrder + amount, 2), item.code}))
                    return false;
            }
            return true;
        });
        if (!booked)
            return; // shown; the run ends here
    }

    if (!printed)
        DialogSeam::information(mainWidget(), tr("Clinova - Order Forms"), tr("No Stock Orders Required."));
    if (statusBar)
        statusBar->clearMessage();
}
