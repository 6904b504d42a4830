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
#include "stockdocuments.h"
#include "stockorder.h"
#include "stockreport.h"
#include "stocktables.h"
#include "stockwaitcursor.h"
#include "stockxml.h"

namespace {
QString todayText()
{
    return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

// Hands a finished document to the engine: parsed, the wait cursor away, the modal preview.
int showDocument(Utility* u, QString xml, StockWaitCursor& cursor)
{
    u->docPrint->parseXml(xml, false);
    // Must come before exec(), which blocks until the preview is closed; the user would otherwise
    // work in it under the wait cursor.
    cursor.restore();
    return u->docPrint->exec();
}

// The practice's part of the stock documents.
StockDocuments::Practice practice(Utility* u)
{
    StockDocuments::Practice p;
    p.lines = {u->aline1, u->aline2, u->aline3, u->aline4, u->aline5, u->aline6, u->aline7};
    p.blueBg = u->blueBg;
    p.redBg = u->redBg;
    p.darkBlueBg = u->darkBlueBg;
    p.locale = u->locale;
    const QSettings* store = Utility::store();
    // Kilograms stand in both when there is no settings store and when the key is not set.
    p.weightUnit = store ? store->value(QStringLiteral("/Global/Weight"), QStringLiteral("Kg")).toString() : QStringLiteral("Kg");
    // The function keeps the Utility pointer, so a StockDocuments built from this must not outlive
    // u.
    p.name = [u](const QString& stored) { return u->rot13(stored); };
    return p;
}

// The documents with the error report of the page: a failed read is shown and ends the
// document.
StockDocuments documents(Utility* u)
{
    // The callback hands back showDBError's own result, so the document code learns whether the
    // failure was really reported.
    return StockDocuments(practice(u), [u](const QSqlQuery& failed) { return u->showDBError(failed); });
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Receiving stock

void Utility::inputStock()
{
    // The window is created on first use and then kept, which is why refresh() runs before each
    // showing.
    if (!startStock)
        startStock = new StartStock(nullptr, nullptr);
    startStock->refresh();
    DialogSeam::execDialog(startStock);
}

// ---------------------------------------------------------------------------------------------
// The receipt history and the receipt document

void Utility::stockTraceAudit()
{
    // Neither dialog has a parent to delete it, so both are deleted by hand at the end.
    DateDialog* date = new DateDialog(nullptr, nullptr);
    date->setWindowTitle(tr("Audit From ..."));
    DialogSeam::execDialog(date); // however it closes, the list follows from the date it shows
    StockReport* list = new StockReport(date->selectedDate(), nullptr, nullptr);
    DialogSeam::execDialog(list);
    delete list;
    delete date;
}

QString Utility::stockTraceDocument(int number, bool* ok)
{
    // A new StockDocuments is made for the call, so address lines, colours and settings are read
    // as they stand now.
    return documents(this).receipt(number, ok);
}

void Utility::stockTraceAudit(int number)
{
    StockWaitCursor cursor;
    bool ok = false;
    const QString xml = stockTraceDocument(number, &ok);
    if (!ok) {
        // A false ok is taken as an error that showDBError has reported, and that has restored the
        // cursor already. Without taken() the guard would restore a second time and could remove
        // an override set by someone else.
        cursor.taken();
        return;
    }
    if (xml.isEmpty())
        return; // no such receipt: nothing to show
    showDocument(this, xml, cursor);
}

// ---------------------------------------------------------------------------------------------
// The scheduled-drug register

QString Utility::drugReceivedDocument(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                      const QDate& from, bool* ok)
{
    return documents(this).drugReceived(drug, uom, supplier, schedule, from, ok);
}

QString Utility::drugDispensedDocument(const QString& drug, const QString& uom, const QString& supplier, int schedule,
                                       const QDate& from, bool* ok)
{
    return documents(this).drugDispensed(drug, uom, supplier, schedule, from, ok);
}

// Asks for a start date, a schedule and a medicine, then previews two documents for each chosen
// medicine: first what was received, then what was dispensed. Cancelling the schedule or the
// medicine dialog ends it with no report.
void Utility::drugTraceAudit()
{
    DateDialog* date = new DateDialog(nullptr, nullptr);
    date->setWindowTitle(tr("Report Since ..."));
    DialogSeam::execDialog(date); // however it closes, its date is the start date
    const QDate from = date->selectedDate();
    delete date;

    bool ok = false;
    // The dialog starts at 6 and accepts 0 to 7 in steps of 1.
    const int schedule = DialogSeam::getInt(nullptr, tr("Clinova Drug Trace"), tr("Enter a Schedule no."), 6, 0, 7, 1, &ok);
    if (!ok)
        return;

    using Medicine = StockDocuments::Medicine;
    QList<Medicine> medicines;
    if (!documents(this).medicines(schedule, &medicines))
        return;
    if (medicines.isEmpty()) {
        DialogSeam::information(mainWidget(), tr("Clinova - Drug Trace Report"), tr("No Drugs found matching schedule %1").arg(schedule));
        return;
    }

    // This entry is left untranslated because the loop below compares the choice with the same
    // literal.
    QStringList choices{QStringLiteral("ALL")};
    for (const Medicine& m : medicines)
        choices << m.description;
    // A text that matches no description passes over each medicine in the loop, and no report
    // follows.
    const QString choice = DialogSeam::getItem(nullptr, QStringLiteral("Clinova Drugs Report"), QStringLiteral("Select a drug or ALL"),
                                               choices, 0, true, &ok);
    if (!ok)
        return;

    for (const Medicine& m : medicines) {
        if (choice == QLatin1String("ALL")) {
            const int answer = DialogSeam::question(mainWidget(), tr("Drug Report"), tr("Do you require a report for %1").arg(m.description),
                                                    QStringList{tr("&Yes"), tr("&No")}, 1, -1);
            // Answer 0 is the first button, Yes; any other answer moves on to the next medicine.
            if (answer != 0)
                continue;
        } else if (m.description != choice) {
            continue;
        }
        // The guard lives for one medicine, and showDocument restores the cursor, so the next
        // question does not appear under the wait cursor.
        StockWaitCursor cursor;
        const QString received = drugReceivedDocument(m.description, m.uom, m.supplier, schedule, from, &ok);
        if (!ok) {
            cursor.taken();
            return;
        }
        showDocument(this, received, cursor);
        // The first preview took the wait cursor away; it is set again for the second set of
        // queries.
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

QString Utility::stockItemTraceDocument(const QString& code, const QString& category, bool* ok)
{
    return documents(this).itemTrace(code, category, ok);
}

void Utility::stockItemTraceAudit(QString code, QString category)
{
    // An unknown category ends here, before a cursor is set or a query is run.
    if (!StockTables::isCategoryTable(category))
        return;
    StockWaitCursor cursor;
    bool ok = false;
    const QString xml = stockItemTraceDocument(code, category, &ok);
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
    // The documents() helper does not fit here, since its callback knows nothing of this cursor.
    // This one also calls taken() when the error was reported, and returns false when it was not.
    StockDocuments docs(practice(this), [&](const QSqlQuery& failed) {
        if (!showDBError(failed))
            return false;
        cursor.taken();
        return true;
    });
    return docs.level(code, category, ok);
}

// ---------------------------------------------------------------------------------------------
// Price lists

QString Utility::priceListDocument(const QString& table, int schedule, bool analyse, bool* ok)
{
    *ok = false;
    if (!StockTables::isCategoryTable(table))
        return QString();
    // The head is made by Utility's own buildHeader and handed over as text; StockDocuments adds
    // the rest.
    const QString head = buildHeader(QStringLiteral("PriceList"), QStringLiteral("Mail"), 0, todayText(), false, false);
    StockDocuments::Level level;
    // The function stays empty unless the stock is to be analysed. When set, it gives the level
    // worked out from the records for a code and category.
    if (analyse)
        level = [this](const QString& code, const QString& category, bool* agrees) {
            return getStockLevelFromTrace(code, category, agrees);
        };
    return documents(this).priceList(head, table, schedule, level, ok);
}

QString Utility::autoProcPriceListDocument(bool* ok)
{
    const QString head = buildHeader(QStringLiteral("PriceList"), QStringLiteral("Mail"), 0, todayText(), false, false);
    return documents(this).autoProcPriceList(head, ok);
}

void Utility::priceLists()
{
    // The two arrays run in parallel: the position of the chosen entry picks the table. Entry 8,
    // "Auto Proc", gives "AutoProc", so an addition must go into both at the same place.
    static const char* const entries[] = {"Goods", "Consult", "Hospital", "Injection", "Lab", "Medication", "Proc", "Vaccination", "Auto Proc"};
    static const char* const tables[] = {"Goods", "Consult", "Hospital", "Injection", "Lab", "Medication", "Proc", "Vaccination", "AutoProc"};
    QStringList shown;
    for (const char* entry : entries)
        shown << tr(entry);
    bool ok = false;
    const QString choice = DialogSeam::getItem(nullptr, tr("Clinova"), tr("Select category for price list"), shown, 0, false, &ok);
    if (!ok)
        return;
    // The choice comes back as translated text, so it is looked up among the translated entries
    // and never used as a table name itself.
    const int index = int(shown.indexOf(choice));
    if (index < 0)
        return;
    const QString table = QLatin1String(tables[index]);

    // Minus one means no schedule filter, because 0 is a schedule the user can enter.
    int schedule = -1;
    if (table == QLatin1String("Medication")) {
        // No comes first here, so Yes is answer 1, the reverse of the other questions in this
        // file.
        const int answer = DialogSeam::question(mainWidget(), tr("Medication Price List"), tr("Do you wish to filter on schedule number ?"),
                                                QStringList{tr("&No"), tr("&Yes")}, 1, -1);
        if (answer == 1) {
            schedule = DialogSeam::getInt(nullptr, tr("Clinova Drug Trace"), tr("Enter a Schedule no."), 6, 0, 7, 1, &ok);
            // Cancelling the number drops the whole price list and does not fall back to an
            // unfiltered one.
            if (!ok)
                return;
        }
    }
    const QSettings* s = Utility::store();
    const bool analyse = s && s->value(QStringLiteral("/Global/AnalyseProcessStock"), false).toBool();

    StockWaitCursor cursor;
    // AutoProc has its own function, which takes neither the schedule nor the analyse setting.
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
    // Only the first button, Yes, goes on; closing the message counts as a refusal.
    if (answer != 0) {
        DialogSeam::information(mainWidget(), tr("Order Management"), tr("Operation cancelled"));
        return;
    }
    // Taken once before the loop, so the forms and the filed records of one run carry the same
    // date even past midnight.
    const QString date = Clock::today().toString(Qt::TextDate);
    bool printed = false;
    if (statusBar)
        statusBar->showMessage(tr("Processing order forms"));

    // One object serves the whole run, for the supplier list as well as each order form.
    StockDocuments docs = documents(this);
    QList<StockDocuments::Supplier> suppliers;
    if (!docs.suppliers(&suppliers))
        return;

    for (const StockDocuments::Supplier& supplier : suppliers) {
        QList<StockChange> printedItems;
        bool ok = false;
        QString xml = docs.orderForm(supplier, date, login, &printedItems, &ok);
        if (!ok)
            return;
        // A supplier with no item to order gets no preview, no filed record and no booking.
        if (printedItems.isEmpty())
            continue;
        docPrint->parseXml(xml, false);
        if (docPrint->exec() == 0)
            continue; // closed: nothing filed or booked for this supplier

        addDocumentRecord(tr("Order-%1").arg(Utility::escapeText(date)), QStringLiteral("General"));
        // Set only after a preview was accepted; it decides on the closing message.
        printed = true;

        // Booked in one transaction, rows in the stock order, each amount from the row as it
        // stands now.
        const TxResult booked = transact([&](DbWork& w) { return StockDocuments::bookOrder(w, printedItems); });
        if (!booked)
            return; // shown; the run ends here
    }

    if (!printed)
        DialogSeam::information(mainWidget(), tr("Clinova - Order Forms"), tr("No Stock Orders Required."));
    if (statusBar)
        statusBar->clearMessage();
}
