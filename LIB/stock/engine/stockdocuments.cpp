/*
 * Builds the stock documents as XML text from the database, computes an item's stock level from
 * its movements, and books supplier orders. The reads go through run(), and a failed one through
 * reported(), where the report callback chooses between stopping and going on as if no row had
 * come. Builders with an ok flag use it to tell a stopped document from one that is merely empty.
 * orderForm() and bookOrder() are a pair: the first prints the due items and lists them, the
 * second takes such a list and raises the amounts on order through the DbWork it is given.
 */
#include "stockdocuments.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QVariant>

#include "clock.h"
#include "dbreconnect.h"
#include "dbtransaction.h"
#include "ledgerrules.h"
#include "quantitytext.h"
#include "stocktables.h"
#include "stockxml.h"
#include "storedtext.h"
#include "xmltext.h"

namespace {
QString text(const QSqlQuery& query, int column)
{
    return Db::storedText(query.value(column));
}

// For values that go straight into an attribute. Where a value is first compared or joined with
// others, text() is used and the escaping is done once on the result.
QString escaped(const QSqlQuery& query, int column)
{
    return XmlText::escapeText(Db::storedText(query.value(column)));
}

QString todayText()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

// The supplier block of the register and movement heads.
void supplierBlock(QString& xml, const QStringList& supplier)
{
    // The positions follow the column order of the SELECT in supplierRow(), which fills seven
    // entries even when no supplier is found, so at() stays in range. A column added or moved
    // there has to be followed here.
    StockXml::attr(xml, "supplier", XmlText::escapeText(supplier.at(0)));
    StockXml::postal(xml, XmlText::escapeText(supplier.at(1)));
    StockXml::attr(xml, "physical", XmlText::escapeText(supplier.at(2)));
    StockXml::attr(xml, "tel", XmlText::escapeText(supplier.at(3)));
    StockXml::attr(xml, "fax", XmlText::escapeText(supplier.at(4)));
    StockXml::attr(xml, "cell", XmlText::escapeText(supplier.at(5)));
    StockXml::attr(xml, "email", XmlText::escapeText(supplier.at(6)));
}

// The register documents' tail: the closing figure and the unit, then the end of the document.
QString drugTail(const char* name, double value, const QString& unit)
{
    // name goes in as the attribute's name and unit as its value without escaping, so callers pass
    // a unit they have already escaped.
    QString xml = QStringLiteral("  <tail\n");
    StockXml::attr(xml, name, StockXml::quantity(value));
    StockXml::attr(xml, "uom", unit);
    return xml + QStringLiteral("  />\n</orlenda>\n");
}

// Both values are already escaped markup and go into the attributes as they are; passing them
// through escapeText() would escape the ampersands a second time.
const char* const logoValue = "&lt;img src=PrintLogo&gt;";
const char* const centreLogoValue = "&lt;img src=PrintCenterLogo&gt;";
} // namespace

// Brings the practice data into a form the builders can use without checks: at least seven address
// lines, since practiceLines() reads positions 0 to 6, and a name function that can be called.
StockDocuments::StockDocuments(Practice practice, Report report, QSqlDatabase db)
    : m_practice(std::move(practice))
    , m_report(std::move(report))
    , m_db(db)
{
    while (m_practice.lines.size() < 7)
        m_practice.lines << QString();
    // Without a function from the caller, patient names are printed as stored; calling an empty
    // std::function would throw.
    if (!m_practice.name)
        m_practice.name = [](const QString& stored) { return stored; };
}

// True means the caller must stop. That takes a failed statement and either no report callback or
// one that answers true; when the callback answers false, the caller goes on and its "ran &&"
// tests treat the result as having no rows.
bool StockDocuments::reported(bool ran, const QSqlQuery& query)
{
    return !ran && (!m_report || m_report(query));
}

// Runs a statement on the documents' connection through the layer (a read again after a lost
// connection).
bool StockDocuments::run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    return Db::select(query, sql, values, m_db);
}

// A supplier's row of Supply (Company, PostalAddr, PhysicalAddr, Tel, Fax, Cell, Email); all
// empty when there is none. False when the statement failed and the report stopped it.
bool StockDocuments::supplierRow(const QString& company, QStringList* values)
{
    QSqlQuery query;
    const bool ran = run(query, QStringLiteral("SELECT Company, PostalAddr, PhysicalAddr, Tel, Fax, Cell, Email FROM Supply WHERE Company=?"),
                         {Db::notNull(company)});
    if (reported(ran, query))
        return false;
    values->clear();
    // A missing supplier and a failure the report let pass end the same way, with seven empty
    // strings and a true result, so a document can still be made with a blank supplier block.
    const bool found = ran && query.next();
    for (int i = 0; i < 7; ++i)
        *values << (found ? text(query, i) : QString());
    return true;
}

// The practice's address lines as aline1 to aline7, escaped.
void StockDocuments::practiceLines(QString& xml) const
{
    static const char* const names[] = {"aline1", "aline2", "aline3", "aline4", "aline5", "aline6", "aline7"};
    for (int i = 0; i < 7; ++i)
        StockXml::attr(xml, names[i], XmlText::escapeText(m_practice.lines.at(i)));
}

// The document of one stock receipt. An empty text with ok still true means there is no such
// receipt, or that its failed read was let pass; ok turns false only when a failure stopped the
// work.
QString StockDocuments::receipt(int number, bool* ok)
{
    *ok = true;
    QSqlQuery head;
    bool ran = run(head, QStringLiteral("SELECT MyDate,SP,Notes,Supplier,InvoiceNumber,InvoiceTotal FROM StockTrace WHERE MyNumber=?"),
                   {number});
    if (reported(ran, head)) {
        *ok = false;
        return QString();
    }
    if (!ran || !head.next())
        return QString();

    // The total is the one stored with the receipt, printed in both head and tail. It is not added
    // up from the lines, so the two can differ.
    const double total = head.value(5).toDouble();
    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    StockXml::attr(xml, "type", QStringLiteral("stock"));
    StockXml::attr(xml, "date", XmlText::escapeText(StockXml::dateText(head.value(0))));
    StockXml::attr(xml, "sp", escaped(head, 1));
    StockXml::attr(xml, "notes", escaped(head, 2));
    StockXml::attr(xml, "supplier", escaped(head, 3), "\t");
    StockXml::attr(xml, "invno", escaped(head, 4), "\t");
    StockXml::attr(xml, "total", money(total), "\t");
    StockXml::attr(xml, "auto", QStringLiteral("no"));
    StockXml::attr(xml, "printer", QStringLiteral("Mail"));
    xml += QStringLiteral("  />\n");

    QSqlQuery lines;
    // Ordering by id gives the lines a stable order; without it the database may return them in
    // any.
    ran = run(lines, QStringLiteral("SELECT Quantity,UnitOfMeasure,Description,Batch,Expiry,Cost FROM StockTraceItem "
                                    "WHERE TraceNumber=? ORDER BY id"),
              {number});
    if (reported(ran, lines)) {
        *ok = false;
        return QString();
    }
    while (ran && lines.next()) {
        const double quantity = lines.value(0).toDouble();
        const double cost = lines.value(5).toDouble();
        xml += QStringLiteral("  <item\n");
        // The printed quantity is made from the stored value itself; the double read above serves
        // only the line's cost.
        StockXml::attr(xml, "quantity", StockXml::quantityText(lines.value(0)));
        StockXml::attr(xml, "uom", escaped(lines, 1));
        StockXml::attr(xml, "description", escaped(lines, 2));
        StockXml::attr(xml, "batch", escaped(lines, 3));
        StockXml::attr(xml, "expiry", escaped(lines, 4));
        StockXml::attr(xml, "unitcost", money(cost));
        // The table holds the cost of one unit, so the line's cost is worked out here: 4 units at
        // 2.50 give 10.00.
        StockXml::attr(xml, "cost", money(cost * quantity));
        xml += QStringLiteral("  />\n");
    }
    xml += QStringLiteral("  <tail\n");
    StockXml::attr(xml, "total", money(total));
    xml += QStringLiteral("  />\n</orlenda>\n");
    return xml;
}

// The head of the two medicine registers, closed and ready for items. type, printer and fromDate
// go in unescaped; the callers here pass literals and a formatted date. An unknown supplier leaves
// blank fields, while an empty result means the supplier's read was stopped.
QString StockDocuments::drugHeader(const QString& type, const QString& printer, const QString& supplier,
                                   const QString& drug, int schedule, const QString& fromDate)
{
    QStringList row;
    if (!supplierRow(supplier, &row))
        return QString();
    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    StockXml::attr(xml, "type", type);
    StockXml::attr(xml, "printer", printer);
    StockXml::attr(xml, "logo", QLatin1String(logoValue));
    StockXml::attr(xml, "clogo", QLatin1String(centreLogoValue));
    StockXml::attr(xml, "date", todayText());
    StockXml::attr(xml, "fromdate", fromDate);
    supplierBlock(xml, row);
    StockXml::attr(xml, "drug", XmlText::escapeText(drug));
    StockXml::attr(xml, "schedule", QString::number(schedule));
    practiceLines(xml);
    xml += QStringLiteral("  />\n");
    return xml;
}

// The register of a medicine's receipts, with a balance carried through four steps: received
// before the start date, less dispensed before it, plus each receipt since, less dispensed since.
// With 100, 60, 20 and 15 the balance goes 100, 40, 60 and ends at 45 on hand. ok stays false
// until the end, so each early return counts as a failure.
QString StockDocuments::drugReceived(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                     const QDate& from, bool* ok)
{
    *ok = false;
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString unit = XmlText::escapeText(uom);
    QString xml = drugHeader(QStringLiteral("drugRec"), QStringLiteral("Mail"), supplier, drug, schedule, fromText);

    // A summary row: it stands for a whole period, so date and vet are left blank. The remarks are
    // not escaped here.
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
        // The comparison is put into the statement's text because an operator cannot be bound; it
        // is called with the literals "<" and ">=", which together put a dated line on exactly one
        // side of the start date. A sum over no rows is NULL and reads as 0.
        QSqlQuery sum;
        const bool ran =
            run(sum,
                QStringLiteral(
                    "SELECT SUM(InvoiceItem.Quantity) FROM InvoiceItem WHERE InvoiceItem.Category='Medication' "
                    "AND UPPER(InvoiceItem.Description)=UPPER(?) AND InvoiceItem.MyDate %1 ? AND ")
                        .arg(QLatin1String(comparison))
                    + LedgerRules::dispensed(QStringLiteral("InvoiceItem")),
                {drug, fromText});
        if (reported(ran, sum))
            return false;
        *total = ran && sum.next() ? sum.value(0).toDouble() : 0;
        return true;
    };

    QSqlQuery query;
    // Receipts are divided by number, not by date: the highest number dated before the start marks
    // the border. The sum below takes numbers up to it and the list further down those above it,
    // so no receipt is counted on both sides. With no earlier receipt MAX gives NULL, read as 0.
    bool ran = run(query, QStringLiteral("SELECT MAX(MyNumber) FROM StockTrace WHERE MyDate < ?"), {fromText});
    if (reported(ran, query))
        return QString();
    const int lastEarlier = ran && query.next() ? query.value(0).toInt() : 0;

    ran = run(query, QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE TraceNumber<=? AND Schedule=? AND Description=?"),
              {lastEarlier, schedule, drug});
    if (reported(ran, query))
        return QString();
    const double receivedBefore = ran && query.next() ? query.value(0).toDouble() : 0;
    line(QCoreApplication::translate("Utility", "Total received before %1").arg(fromText), receivedBefore, m_practice.blueBg);
    double balance = receivedBefore;

    double before = 0;
    if (!dispensed("<", &before))
        return QString();
    // Dispensed amounts are shown with a minus sign, but the total itself is positive and is
    // subtracted from the balance.
    line(QCoreApplication::translate("Utility", "Less dispensed before %1").arg(fromText), -before, m_practice.redBg);
    balance -= before;

    // The left join keeps a line whose receipt head is missing; it then shows without date and vet
    // but still counts in the balance.
    ran = run(query, QStringLiteral("SELECT sti.Quantity, sti.TraceNumber, sti.Batch, sti.Expiry, st.MyDate, st.SP, st.Adjustment "
                                    "FROM StockTraceItem sti LEFT JOIN StockTrace st ON st.MyNumber=sti.TraceNumber "
                                    "WHERE sti.Schedule=? AND sti.Category='Medication' AND sti.Description=? AND sti.TraceNumber>? "
                                    "ORDER BY sti.TraceNumber, sti.id"),
              {schedule, drug, lastEarlier});
    if (reported(ran, query))
        return QString();
    while (ran && query.next()) {
        const double quantity = query.value(0).toDouble();
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "date", XmlText::escapeText(StockXml::dateText(query.value(4))));
        StockXml::attr(xml, "vet", escaped(query, 5));
        // Only the stored value "N" reads as a receipt; anything else is labelled an adjustment.
        StockXml::attr(xml, "remarks",
                       text(query, 6) == QLatin1String("N")
                           ? QCoreApplication::translate("Utility", "Received into stock")
                           : QCoreApplication::translate("Utility", "Stock level adjustment"));
        StockXml::attr(xml, "batch", escaped(query, 2));
        StockXml::attr(xml, "expiry", escaped(query, 3));
        StockXml::attr(xml, "quantity", StockXml::quantity(quantity));
        StockXml::attr(xml, "uom", unit);
        StockXml::attr(xml, "bgcolor", m_practice.darkBlueBg);
        xml += QStringLiteral("  />\n");
        // The quantity is added with its stored sign, so a line with a negative quantity lowers
        // the balance.
        balance += quantity;
    }

    // The start date itself belongs to this sum, although the row's remark says "after".
    double since = 0;
    if (!dispensed(">=", &since))
        return QString();
    line(QCoreApplication::translate("Utility", "Less dispensed after %1").arg(fromText), -since, m_practice.redBg);
    balance -= since;

    xml += drugTail("onhand", balance, unit);
    *ok = true;
    return xml;
}

// The register of a medicine's dispensed lines from the start date on, closed by the sum of their
// quantities rather than a balance. schedule and supplier only fill the head; the lines are chosen
// by name, category and date.
QString StockDocuments::drugDispensed(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                      const QDate& from, bool* ok)
{
    *ok = false;
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString unit = XmlText::escapeText(uom);
    const QString weightUnit = m_practice.weightUnit;
    QString xml = drugHeader(QStringLiteral("drugDis"), QStringLiteral("Mail"), supplier, drug, schedule, fromText);

    QSqlQuery lines;
    // Left joins, so that a line without a matching invoice or patient still appears and still
    // counts in the total. The medicine's name is compared without regard to case, as in
    // drugReceived().
    const bool ran =
        run(lines,
            QStringLiteral(
                "SELECT ii.MyDate, ii.InvoiceNumber, ii.PetNumber, ii.Quantity, ii.Vet, ii.Batch, ii.Expiry, "
                "inv.AccountNumber, p.Name, p.Sex, p.Breed, p.Weight, p.Species "
                "FROM InvoiceItem ii LEFT JOIN Invoice inv ON inv.MyNumber=ii.InvoiceNumber "
                "LEFT JOIN Patient p ON p.PetNumber=ii.PetNumber "
                "WHERE ii.Category='Medication' AND UPPER(ii.Description)=UPPER(?) AND ii.MyDate >= ? AND ")
                + LedgerRules::dispensed(QStringLiteral("ii")) + QStringLiteral(" ORDER BY ii.MyDate, ii.MyNumber"),
            {drug, fromText});
    if (reported(ran, lines))
        return QString();
    double total = 0;
    while (ran && lines.next()) {
        total += lines.value(3).toDouble();
        // Name, species and weight stay unescaped here because they are used twice, alone and
        // within the combined patient text; each use escapes its own result once.
        const QString name = m_practice.name(text(lines, 8));
        const QString weight = StockXml::decimalText(lines.value(11));
        const QString species = text(lines, 12);
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "date", XmlText::escapeText(StockXml::dateText(lines.value(0))));
        StockXml::attr(xml, "vet", escaped(lines, 4));
        StockXml::attr(xml, "quantity", StockXml::quantityText(lines.value(3)));
        StockXml::attr(xml, "uom", unit);
        // A line without a matching invoice has no account number and gets an empty attribute.
        StockXml::attr(xml, "acc", lines.value(7).isNull() ? QString() : lines.value(7).toString());
        StockXml::attr(xml, "batch", escaped(lines, 5));
        StockXml::attr(xml, "expiry", escaped(lines, 6));
        // Joins the patient's details into one text: Rex, Dog, 12.5 and kg become "Rex : Dog 12.5
        // kg". The blanks and the colon stay even when a part is empty.
        StockXml::attr(xml, "cpatient",
                       XmlText::escapeText(name + QStringLiteral(" : ") + species + QLatin1Char(' ') + weight + QLatin1Char(' ') + weightUnit));
        StockXml::attr(xml, "patient", XmlText::escapeText(name));
        StockXml::attr(xml, "sex", escaped(lines, 9));
        StockXml::attr(xml, "species", XmlText::escapeText(species));
        StockXml::attr(xml, "breed", escaped(lines, 10));
        StockXml::attr(xml, "weight", XmlText::escapeText(weight));
        StockXml::attr(xml, "weightsym", XmlText::escapeText(weightUnit));
        xml += QStringLiteral("    />\n");
    }
    xml += drugTail("total", total, unit);
    *ok = true;
    return xml;
}

// The head of an item's movement document, closed and ready for items. It is empty when the
// category is no price-list table or when a read was stopped.
QString StockDocuments::itemTraceHeader(const QString& type, const QString& printer, const QString& supplier,
                                        const QString& code, const QString& category)
{
    // The category becomes a table name in the statement below, which cannot be bound as a value,
    // so it must pass this check before any SQL is built from it.
    if (!StockTables::isCategoryTable(category))
        return QString();
    QStringList row;
    if (!supplierRow(supplier, &row))
        return QString();
    QSqlQuery item;
    const bool ran = run(item, QStringLiteral("SELECT Description, Quantity FROM %1 WHERE Code=?").arg(category), {code});
    if (reported(ran, item))
        return QString();
    // An item that is not in its table still gets a head, with product and quantity left blank.
    const bool found = ran && item.next();

    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    StockXml::attr(xml, "type", type);
    StockXml::attr(xml, "printer", printer);
    StockXml::attr(xml, "logo", QLatin1String(logoValue));
    StockXml::attr(xml, "clogo", QLatin1String(centreLogoValue));
    StockXml::attr(xml, "date", todayText());
    supplierBlock(xml, row);
    StockXml::attr(xml, "product", found ? escaped(item, 0) : QString());
    StockXml::attr(xml, "code", XmlText::escapeText(code));
    StockXml::attr(xml, "category", XmlText::escapeText(category));
    StockXml::attr(xml, "qty", found ? StockXml::quantityText(item.value(1)) : QString());
    practiceLines(xml);
    xml += QStringLiteral("  />\n");
    return xml;
}

// Lists an item's movements in three blocks, receipts, booked invoice lines and lines of open
// invoices, and closes with the resulting quantity. Receipts of 50, sales of 12, a return stored
// as -2 and 3 on open invoices give 50 - 12 + 2 - 3 = 37. The rows are grouped by kind, not merged
// by date, so the figure holds only for the end of the list.
QString StockDocuments::itemTrace(const QString& code, const QString& category, bool* ok)
{
    *ok = false;
    // Checked here as well as in itemTraceHeader(), because the supplier is read from the
    // category's table before the head is made.
    if (!StockTables::isCategoryTable(category))
        return QString();

    QSqlQuery query;
    bool ran = run(query, QStringLiteral("SELECT Supplier FROM %1 WHERE Code=?").arg(category), {code});
    if (reported(ran, query))
        return QString();
    const QString supplier = ran && query.next() ? text(query, 0) : QString();

    QString xml = itemTraceHeader(QStringLiteral("StockItemTrace"), QStringLiteral("Mail"), supplier, code, category);
    double running = 0;
    auto item = [&](const QString& description, const QVariant& date, const QString& sp, const QString& invoice,
                    const QString& adjustment, const QVariant& quantity) {
        // The texts are escaped in here, so callers pass them plain; escaping them beforehand
        // would do it twice.
        xml += QStringLiteral("<item\n");
        StockXml::attr(xml, "description", XmlText::escapeText(description), "  ");
        StockXml::attr(xml, "date", XmlText::escapeText(StockXml::dateText(date)), "  ");
        StockXml::attr(xml, "sp", XmlText::escapeText(sp), "  ");
        StockXml::attr(xml, "inv", XmlText::escapeText(invoice), "  ");
        StockXml::attr(xml, "adj", XmlText::escapeText(adjustment), "  ");
        StockXml::attr(xml, "qty", StockXml::quantityText(quantity), "  ");
        xml += QStringLiteral("/>\n");
    };

    ran = run(query, QStringLiteral("SELECT st.MyDate, st.SP, st.InvoiceNumber, st.Adjustment, sti.Quantity "
                                    "FROM StockTrace st, StockTraceItem sti "
                                    "WHERE sti.TraceNumber=st.MyNumber AND sti.Category=? AND sti.Code=? ORDER BY sti.id"),
              {category, code});
    if (reported(ran, query))
        return QString();
    while (ran && query.next()) {
        item(QCoreApplication::translate("Utility", "Recieve Stock"), query.value(0), text(query, 1), text(query, 2), text(query, 3), query.value(4));
        // Adjustments come through this query too and count with their stored sign.
        running += query.value(4).toDouble();
    }

    // The journal entry decides which lines count and whether a line is called an invoice or a
    // return. The inner join leaves out lines whose number has no journal entry.
    ran = run(query,
              QStringLiteral("SELECT ii.MyDate, j.Description, ii.Quantity, ii.InvoiceNumber, ii.Vet "
                             "FROM InvoiceItem ii, Journal j "
                             "WHERE ii.Category=? AND ii.Code=? AND ii.InvoiceNumber=j.MyNumber AND ")
                  + LedgerRules::stockSold(QStringLiteral("j")) + QStringLiteral(" ORDER BY ii.MyNumber"),
              {category, code});
    if (reported(ran, query))
        return QString();
    while (ran && query.next()) {
        const bool invoice = LedgerCode::is(text(query, 1), LedgerCode::Invoice);
        item(invoice ? QCoreApplication::translate("Utility", "Invoice")
                     : QCoreApplication::translate("Utility", "Return"),
             query.value(0), text(query, 4), query.value(3).toString(), QString(), query.value(2));
        // Subtracted whatever the label says: a return adds to the stock only through a negative
        // stored quantity.
        running -= query.value(2).toDouble();
    }

    // Open invoices are found through the Invoice table and its own rule instead of the journal,
    // and their quantities are taken off like sales.
    ran = run(query,
              QStringLiteral("SELECT ii.MyDate, ii.Quantity, ii.InvoiceNumber, ii.Vet, inv.Status "
                             "FROM InvoiceItem ii, Invoice inv "
                             "WHERE ii.Category=? AND ii.Code=? AND ii.InvoiceNumber=inv.MyNumber AND ")
                  + LedgerRules::stockHeld(QStringLiteral("inv")) + QStringLiteral(" ORDER BY ii.MyNumber"),
              {category, code});
    if (reported(ran, query))
        return QString();
    while (ran && query.next()) {
        item(QCoreApplication::translate("Utility", "Open Invoice"), query.value(0), text(query, 3), query.value(2).toString(), QString(), query.value(1));
        running -= query.value(1).toDouble();
    }

    xml += QStringLiteral("  <tail\n");
    // The closing quantity is what the movements add up to; the head's "qty" is the one stored
    // with the item, so the document shows both side by side.
    StockXml::attr(xml, "cqty", QuantityText::shown(running));
    xml += QStringLiteral("/>\n</orlenda>\n");
    *ok = true;
    return xml;
}

// The stock level that follows from the movements: received less sold less pending, so 50, 12 and
// 3 give 35. When a failure stops it, the result is 0 with ok false, which only the flag tells
// from a real level of 0.
double StockDocuments::level(const QString& code, const QString& category, bool* ok)
{
    // Called only after a statement has failed. True means stop, with ok already set to false;
    // false lets the level go on with that sum counted as 0.
    auto failed = [&](const QSqlQuery& query) {
        if (!reported(false, query))
            return false;
        *ok = false;
        return true;
    };
    // The three sums of the level (LedgerRules::stockLevel), each bound to the category and code.
    const QVariantList item{Db::notNull(category), Db::notNull(code)};
    const LedgerRules::StockLevel statements = LedgerRules::stockLevel(false);
    QSqlQuery query;
    double received = 0;
    if (!run(query, statements.received, item)) {
        if (failed(query))
            return 0;
    } else if (query.next()) {
        received = query.value(0).toDouble();
    }

    double sold = 0;
    if (!run(query, statements.sold, item)) {
        if (failed(query))
            return 0;
    } else if (query.next()) {
        sold += query.value(0).toDouble();
    }

    // Pending quantities are added to the sold ones, so goods on them no longer count as
    // available.
    if (!run(query, statements.pending, item)) {
        if (failed(query))
            return 0;
    } else if (query.next()) {
        sold += query.value(0).toDouble();
    }
    *ok = true;
    return received - sold;
}

// Prices of the active items of one table. head must come with its head element still open, since
// the closing "/>" is added here. A negative schedule lists all items; with a level function, each
// stocked item's stored quantity is also checked against it.
QString StockDocuments::priceList(const QString& head, const QString& table, int schedule, const Level& level,
                                  bool* ok)
{
    *ok = false;
    if (!StockTables::isCategoryTable(table))
        return QString();
    QString xml = head;
    xml += QStringLiteral("  />\n");

    QSqlQuery rows;
    QVariantList values;
    QString filter;
    if (schedule >= 0) {
        // The blank at the end separates the condition from ORDER, which follows directly in the
        // statement.
        filter = QStringLiteral("AND Schedule=? ");
        values << schedule;
    }
    const bool ran = run(rows, QStringLiteral("SELECT Code,Description,Price,Quantity,UnitOfMeasure,ReOrder FROM %1 WHERE Active='Y' %2"
                                              "ORDER By Description")
                                   .arg(table, filter),
                         values);
    if (reported(ran, rows))
        return QString();
    while (ran && rows.next()) {
        bool agrees = true;
        QString stock;
        // A reorder level of -1 marks an item whose stock is not shown: its quantity stays blank
        // and is not checked.
        if (rows.value(5).toDouble() != -1) {
            stock = QuantityText::shown(rows.value(3).toDouble());
            if (level) {
                // The row's own flag is passed as the function's ok, so a level that could not be
                // worked out colours the row even when the two texts happen to match.
                const double traced = level(text(rows, 0), table, &agrees);
                const QString levelText = QuantityText::shown(traced);
                // Compared as shown, so a difference too small to appear in the text is no
                // mismatch. A stored 10 against a traced 8 becomes "10 (8)" and the row gets the
                // red background.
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
            StockXml::attr(xml, "bgcolor", m_practice.redBg);
        xml += QStringLiteral("  />\n");
    }
    xml += QStringLiteral("</orlenda>\n");
    *ok = true;
    return xml;
}

// Prices each automatic procedure as the sum of its contents, quantity times current price: 2 at
// 15 and 1 at 40 give 70. As in priceList(), head must arrive with its element still open.
QString StockDocuments::autoProcPriceList(const QString& head, bool* ok)
{
    *ok = false;
    QString xml = head;
    xml += QStringLiteral("  />\n");

    QSqlQuery procedures;
    bool ran = run(procedures, QStringLiteral("SELECT Code,Description FROM AutoProc ORDER By Description"));
    if (reported(ran, procedures))
        return QString();
    while (ran && procedures.next()) {
        double total = 0;
        // Separate query objects for contents and price, because the outer results are still being
        // read; running a new statement on one of those would discard its remaining rows.
        QSqlQuery contents;
        const bool listed = run(contents, QStringLiteral("SELECT Quantity, Category, Code from AutoProcContents  WHERE ProcId=? ORDER BY id"),
                                {procedures.value(0).toInt()});
        if (reported(listed, contents))
            return QString();
        while (listed && contents.next()) {
            const QString category = text(contents, 1);
            if (!StockTables::isCategoryTable(category))
                continue; // not a price-list table: the content is priced 0
            QSqlQuery price;
            const bool found = run(price, QStringLiteral("SELECT Price FROM %1 WHERE Code=?").arg(category), {text(contents, 2)});
            if (reported(found, price))
                return QString();
            // A content whose code is not found in its table adds nothing, and the procedure is
            // still listed.
            if (found && price.next())
                total += contents.value(0).toDouble() * price.value(0).toDouble();
        }
        xml += QStringLiteral("  <item\n");
        StockXml::attr(xml, "code", XmlText::escapeText(procedures.value(0).toString()));
        StockXml::attr(xml, "description", escaped(procedures, 1));
        StockXml::attr(xml, "price", StockXml::fixed(total));
        xml += QStringLiteral("  />\n");
    }
    xml += QStringLiteral("</orlenda>\n");
    *ok = true;
    return xml;
}

// The list is emptied first, so it never mixes with earlier entries. True with an empty list means
// that no medicine has this schedule, or that the report let a failure pass.
bool StockDocuments::medicines(int schedule, QList<Medicine>* medicines)
{
    medicines->clear();
    QSqlQuery query;
    const bool ran = run(query, QStringLiteral("SELECT Description, UnitOfMeasure, Supplier FROM Medication WHERE Schedule=? ORDER BY Description"),
                         {schedule});
    if (reported(ran, query))
        return false;
    while (ran && query.next())
        *medicines << Medicine{text(query, 0), text(query, 1), text(query, 2)};
    return true;
}

bool StockDocuments::suppliers(QList<Supplier>* suppliers)
{
    suppliers->clear();
    QSqlQuery query;
    // The columns are handed to Supplier by position, so their order must match its members; it
    // differs from the order used in supplierRow().
    const bool ran = run(query, QStringLiteral("SELECT Company, Contact, Tel, Fax, PostalAddr, PhysicalAddr, Email, Cell FROM Supply"));
    if (reported(ran, query))
        return false;
    while (ran && query.next()) {
        *suppliers << Supplier{text(query, 0), text(query, 1), text(query, 2), text(query, 3),
                               text(query, 4), text(query, 5), text(query, 6), text(query, 7)};
    }
    return true;
}

// The order for one supplier, with the due items given back through items. There are three
// outcomes: a text with ok true, an empty text with ok true when nothing is due, and an empty text
// with ok false when a read was stopped.
QString StockDocuments::orderForm(const Supplier& supplier, const QString& date, const QString& login,
                                  QList<StockChange>* items, bool* ok)
{
    *ok = false;
    items->clear();
    QString xml = QStringLiteral("<orlenda>\n  <head\n");
    StockXml::attr(xml, "type", QStringLiteral("order"));
    StockXml::attr(xml, "logo", QLatin1String(logoValue));
    StockXml::attr(xml, "clogo", QLatin1String(centreLogoValue));
    StockXml::attr(xml, "number", XmlText::escapeText(login));
    StockXml::attr(xml, "date", XmlText::escapeText(date));
    StockXml::attr(xml, "company", XmlText::escapeText(supplier.company));
    StockXml::attr(xml, "att", XmlText::escapeText(supplier.contact));
    StockXml::attr(xml, "phone", XmlText::escapeText(supplier.tel));
    StockXml::attr(xml, "fax", XmlText::escapeText(supplier.fax));
    StockXml::attr(xml, "email", XmlText::escapeText(supplier.email));
    StockXml::attr(xml, "cell", XmlText::escapeText(supplier.cell));
    StockXml::postal(xml, XmlText::escapeText(supplier.postal));
    StockXml::attr(xml, "shipping", XmlText::escapeText(supplier.physical));
    practiceLines(xml);
    StockXml::attr(xml, "auto", QStringLiteral("no"));
    xml += QStringLiteral("  />\n");

    // The due items; those printed are the ones booked.
    for (const QString& table : StockTables::orderCategories()) {
        QSqlQuery due;
        // What is already on order counts as stock: with a reorder level of 10, an item with 4 in
        // stock and 3 on order is due (7), one with 4 and 8 is not (12). Items without a target
        // quantity above 0 are left out.
        const bool ran = run(due, QStringLiteral("SELECT Code, Description, UnitOfMeasure, Quantity, OnOrder, ToQuantity FROM %1 "
                                                 "WHERE Supplier=? AND Quantity+OnOrder <= ReOrder AND ToQuantity > 0")
                                      .arg(table),
                             {supplier.company});
        if (reported(ran, due)) {
            // Items of the tables read so far are dropped, so that a stopped document leaves no
            // partial list to be booked.
            items->clear();
            return QString();
        }
        while (ran && due.next()) {
            xml += QStringLiteral("  <item\n");
            StockXml::attr(xml, "description", escaped(due, 1));
            StockXml::attr(xml, "uom", escaped(due, 2));
            StockXml::attr(xml, "quantity", StockXml::quantity(due.value(5).toDouble() - due.value(4).toDouble()));
            xml += QStringLiteral("  />\n");
            *items << StockChange{table, text(due, 0), 0, int(items->size())};
        }
    }
    *ok = true;
    // No document is made when nothing is due; ok is already true, so this does not count as a
    // failure.
    if (items->isEmpty())
        return QString();
    xml += QStringLiteral("</orlenda>\n");
    return xml;
}

// Raises the amount on order of each item so that stock and orders together reach its target. The
// amounts are worked out anew from the current rows instead of being taken from the list. It stops
// at the first failed statement and undoes nothing itself; that is left to the owner of w.
bool StockDocuments::bookOrder(DbWork& w, QList<StockChange> items)
{
    // Sorted before the first row is read for update, so that two bookings with the same items
    // take their rows in the same order instead of each waiting for the other. The list is a copy,
    // so the caller's order is not disturbed.
    StockOrder::sort(items);
    for (const StockChange& item : items) {
        QSqlQuery row;
        if (!w.exec(row, w.forUpdate(QStringLiteral("SELECT Quantity, OnOrder, ToQuantity FROM %1 WHERE Code=?").arg(item.category)),
                    {item.code}))
            return false;
        // An item that has gone from its table since the order was made is passed over and does
        // not fail the booking.
        if (!row.next())
            continue;
        const double quantity = row.value(0).toDouble();
        const double onOrder = row.value(1).toDouble();
        // With a target of 20, 4 in stock and 3 on order the amount is 13, and the item ends with
        // 16 on order: 4 + 16 = 20.
        const double amount = row.value(2).toDouble() - (quantity + onOrder);
        // Tested in the same converted form as the stored figure, so that a remainder which
        // vanishes in the conversion does not cause an update.
        if (StockXml::sqlNumber(amount, 2).toDouble() <= 0)
            continue; // covered meanwhile: an order never lowers what is on order
        // Only OnOrder changes; the quantity in stock is left as it is. The value rests on the row
        // read just above, so the read and this update must stay in the same unit of work.
        if (!w.exec(QStringLiteral("UPDATE %1 SET OnOrder=? WHERE Code=?").arg(item.category),
                    {StockXml::sqlNumber(onOrder + amount, 2), item.code}))
            return false;
    }
    return true;
}
