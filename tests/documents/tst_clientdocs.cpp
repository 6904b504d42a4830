// Client documents from the database: the document head, invoices, quotes and returns (their
// XML and their completion through the engine's "F5 Process"), receipts (XML and posting), and
// documents built from InvoiceItem itself without a scratch table, on each dialect.
#include <QDomDocument>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>
#include <functional>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

#include "clientdocdata.h"
#include "docxml.h"
#include "clock.h"
#include "docprint.h"
#include "money.h"
#include "settingswriter.h"
#include "dbtransaction.h"
#include <QSqlDriver>

using namespace ClientDocData;
using ClientDocFixture::count;
using ClientDocFixture::value;

namespace {
using DocXml::headOrder;
using DocXml::parse;
using DocXml::Parsed;

// Stored values are trimmed because a fixed-width CHAR column can come back padded with blanks, as
// PostgreSQL does, and a comparison with "P" or "C" would then depend on the dialect.
QString text(const QVariant& v)
{
    return Utility::storedText(v).trimmed();
}

// Drivers hand over numeric columns as different types, so amounts are compared as text with two
// decimals: 316.37 and "316.370" both become "316.37".
QString amount(const QVariant& v)
{
    return QString::number(v.toDouble(), 'f', 2);
}

// SQLite has no date type and returns text, while other drivers return a QDate. Both end as
// yyyy-MM-dd; from a text the first ten characters are taken, which drops a time that follows the
// date.
QString dateOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")) : v.toString().left(10);
}

// Counts the dialog records in the seam's history since it was last cleared. A test that wants the
// count of one action calls DialogSeam::clearHistory() before it.
int dialogsShown()
{
    int n = 0;
    for (const DialogSeam::Record& r : DialogSeam::history())
        n += r.kind == QLatin1String("dialog");
    return n;
}

// The message boxes of the history in the order they were shown, so first() is the earliest one
// since the last clear. Dialog records are left out; a shown preview does not add to the size.
QList<DialogSeam::Record> messages()
{
    QList<DialogSeam::Record> list;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == QLatin1String("message"))
            list << r;
    return list;
}

// The statements that reach SQLite while a trace is on.
QStringList& statements()
{
    // A function-local list, since the trace callback is a plain C function and gets no object to
    // write to. It keeps its content between tests, so the user of the trace clears it first.
    static QStringList list;
    return list;
}
// Callback for sqlite3_trace_v2. For a statement event the third argument is the prepared
// statement, and sqlite3_sql gives its text with the placeholders still in it, not the bound
// values. The text can be null, hence the check before it is converted. The return value carries
// no meaning to SQLite but should be 0.
int traceStatement(unsigned type, void*, void* statement, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql)
            statements() << QString::fromUtf8(sql).trimmed();
    }
    return 0;
}
} // namespace

// Each test opens its own database, lets start() fill it and set the defaults, and then drives the
// fixture's shared utils object. Previews really run: the responder of the dialog seam executes
// the engine and lets onPreview act as the user inside it. Results are checked in three places:
// the XML a builder returns, the rows in the database, and the history of dialogs and message
// boxes.
class TestClientDocs : public QObject
{
    Q_OBJECT

    std::function<void(DocPrint*)> onPreview; // acts in the shown preview; then it is escaped
    // Each message box takes the first entry away, so a test lists the button texts in the order
    // in which the boxes will come.
    QVariantList answers;                     // answers of message boxes, in order

    void useSeam()
    {
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("dialog")) {
                auto* engine = qobject_cast<DocPrint*>(r.object);
                if (!engine)
                    return 0;
                // The function is copied, because the timer's lambda runs after this point and
                // must not depend on a later change of onPreview.
                auto action = onPreview;
                // The zero timer is queued before exec() and fires inside the event loop that
                // exec() starts. Calling the action directly would act on a dialog that is not yet
                // running, and calling it after exec() would never be reached while the dialog
                // waits for a user.
                QTimer::singleShot(0, engine, [engine, action] {
                    if (action)
                        action(engine);
                    // An action that already closed the preview, as processing does, leaves
                    // nothing to escape. With no action, or one that only reads the text, Escape
                    // ends the dialog, which is how these tests close a document unprocessed.
                    if (engine->isVisible())
                        QTest::keyClick(engine, Qt::Key_Escape);
                });
                return engine->exec();
            }
            // Without a queued answer an invalid value goes back, the same as for a record of
            // another kind.
            if (r.kind == QLatin1String("message"))
                return answers.isEmpty() ? QVariant() : answers.takeFirst();
            return QVariant();
        });
    }

    // Checks the caption first so that a changed button layout shows up as a failure. A failing
    // QCOMPARE returns from this helper alone; the button is then not clicked and the responder
    // closes the preview with Escape.
    static void pressProcess(DocPrint* engine)
    {
        QCOMPARE(engine->pushButton2->text(), QStringLiteral("F5 Process"));
        engine->pushButton2->click();
    }

    // Prepares the fixture on an open database and returns false when that or the client rows
    // fail, so callers wrap it in QVERIFY. The settings made here are the baseline that later
    // expectations rest on; a test that needs another value sets it after this call.
    bool start(TestDb& db)
    {
        QString why;
        if (!ClientDocFixture::start(db, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        useSeam();
        // With the preview on, documents carry no auto attribute and pass through the responder,
        // where onPreview can act on them.
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
        settings->setValue(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
        // A step of five cents: 316.37 becomes 316.35 in the expectations below.
        settings->setValue(QStringLiteral("/Global/Rounding"), QStringLiteral("5"));
        // The templates of the source tree.
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        // The fixed date is what completion writes, so the checks on Invoice, Journal and
        // VacHistory can name 2024-06-10 exactly. It differs from the stored invoice date
        // 2024-05-01, which makes an unwritten date visible.
        Clock::set(QDateTime(QDate(2024, 6, 10), QTime(9, 30)));
        return clients();
    }

private slots:
    // The test object lives through all rows, so its two fields are reset before each. Several
    // tests store lambdas that capture their own locals by reference; one left in onPreview would
    // point at variables that no longer exist.
    void init()
    {
        onPreview = nullptr;
        answers.clear();
    }
    // Runs after every row, also when a QVERIFY left the test early, so the fixed clock and the
    // shared fixture objects do not reach the next row.
    void cleanup()
    {
        Clock::reset();
        ClientDocFixture::release();
    }

    // ---- the document head ----

    void head_data() { addDialectRows(); }
    // Builds the head for three selections in turn: a client with every field set, a
    // second-language client with gaps, and no client at all. The comparison of the attribute
    // order is exact, so an attribute that is added, dropped or moved fails here first.
    void head()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        // The last two arguments ask for the auto and preview attributes, which come at the end of
        // the list below. The call further down passes false for both and its head ends with
        // aline7_a.
        const QString xml = utils->buildHeader(QStringLiteral("Invoice"), QStringLiteral("Invoice"), 7,
                                               QStringLiteral("2024-05-01"), true, true);
        QVERIFY(xml.startsWith(QLatin1String("<orlenda>\n  <head\n    type=\"Invoice\"\n")));
        QCOMPARE(headOrder(xml),
                 QStringList({"type", "printer", "logo", "clogo", "number", "date", "acc", "client", "owner", "postal",
                              "postal1", "postal2", "postal3", "postal4", "postal5", "physical", "telw", "telh", "cell",
                              "email", "vatinfo", "altlang", "patient", "birthday", "sex", "breed", "weight", "idno",
                              "species", "colour", "weightsym", "breed_a", "aline1", "aline2", "aline3", "aline4",
                              "aline5", "aline6", "aline7", "aline1_a", "aline2_a", "aline3_a", "aline4_a", "aline5_a",
                              "aline6_a", "aline7_a", "auto", "preview"}));
        // The builder leaves the head element open for its caller to finish, so the text becomes
        // well-formed only with the closing marks added here.
        const Parsed p = parse(xml + QStringLiteral("  />\n</orlenda>\n"));
        QVERIFY(p.ok);
        const QDomElement& h = p.head;
        // The logo values are markup on purpose: after one XML parse they read as an img tag.
        // Stored text such as aline7 still shows &lt; after the same parse, because it was escaped
        // for HTML as well.
        QCOMPARE(h.attribute("logo"), QStringLiteral("<img src=PrintLogo>"));
        QCOMPARE(h.attribute("clogo"), QStringLiteral("<img src=PrintCenterLogo>"));
        QCOMPARE(h.attribute("number"), QStringLiteral("7"));
        QCOMPARE(h.attribute("acc"), QStringLiteral("42"));
        // The ampersand and the quotation marks come back as typed, so the XML escaping is undone
        // exactly once by the parser.
        QCOMPARE(h.attribute("client"), QStringLiteral("Mrs A Smith & \"Sons\""));
        QCOMPARE(h.attribute("owner"), h.attribute("client"));
        // The postal lines: the escaped line breaks stay in postal; the pieces are reversed and
        // the empty line is skipped.
        QCOMPARE(h.attribute("postal"), QStringLiteral("PO Box 5\\nRondebosch\\n\\n7700"));
        // Filling starts at postal5 and goes down. The four pieces are "PO Box 5", "Rondebosch",
        // an empty one and "7700"; the empty one uses up no line, so "7700" lands in postal3 and
        // two lines stay empty.
        QCOMPARE(h.attribute("postal5"), QStringLiteral("PO Box 5"));
        QCOMPARE(h.attribute("postal4"), QStringLiteral("Rondebosch"));
        QCOMPARE(h.attribute("postal3"), QStringLiteral("7700"));
        QCOMPARE(h.attribute("postal2"), QString());
        QCOMPARE(h.attribute("postal1"), QString());
        // telw carries the home number and telh the work number.
        QCOMPARE(h.attribute("telw"), QStringLiteral("021 111 0000"));
        QCOMPARE(h.attribute("telh"), QStringLiteral("021 222 0000"));
        QCOMPARE(h.attribute("vatinfo"), QStringLiteral("VAT No. 4123"));
        QCOMPARE(h.attribute("altlang"), QStringLiteral("N"));
        QCOMPARE(h.attribute("patient"), QStringLiteral("Rex"));
        QCOMPARE(h.attribute("birthday"), QStringLiteral("2019-05-01"));
        QCOMPARE(h.attribute("weight"), QStringLiteral("32.50"));
        QCOMPARE(h.attribute("breed"), QStringLiteral("Labrador"));
        QCOMPARE(h.attribute("breed_a"), QStringLiteral("Labrador (A)"));
        QCOMPARE(h.attribute("weightsym"), QStringLiteral("Kg"));
        QCOMPARE(h.attribute("aline1"), QStringLiteral("Riverside Vets"));
        // Plain text reaches the templates HTML-escaped.
        QCOMPARE(h.attribute("aline7"), QStringLiteral("Last &lt;line&gt;"));
        QCOMPARE(h.attribute("aline1_a"), QStringLiteral("Rivierkant Veeartse"));
        QCOMPARE(h.attribute("auto"), QStringLiteral("print"));
        QCOMPARE(h.attribute("preview"), QStringLiteral("print"));

        // The second-language client: no VAT number, no vatinfo line; a breed without a
        // second-language name keeps its own.
        utils->setDetails(43, 430);
        // The number, date and type are free arguments; what is checked here depends on client 43
        // and patient 430.
        const QString alt = utils->buildHeader(QStringLiteral("receipt"), QStringLiteral("Receipt"), 3, QStringLiteral("x"), false, false);
        QVERIFY(!headOrder(alt).contains(QLatin1String("vatinfo")));
        QCOMPARE(headOrder(alt).last(), QStringLiteral("aline7_a"));
        const Parsed a = parse(alt + QStringLiteral("  />\n</orlenda>\n"));
        QCOMPARE(a.head.attribute("altlang"), QStringLiteral("Y"));
        QCOMPARE(a.head.attribute("breed_a"), QStringLiteral("Boerboel"));
        QCOMPARE(a.head.attribute("postal5"), QStringLiteral("Posbus 9"));

        // No client and no patient: empty values, practice lines still written.
        utils->setDetails(-1, 0);
        // An account of -1 is written into acc as it is, while the fields read from the client and
        // patient rows are present but empty. The vatinfo attribute is missing altogether, not
        // empty, as for any client here without a VAT number.
        const Parsed none = parse(utils->buildHeader(QStringLiteral("x"), QStringLiteral("Mail"), 1, QString(), false, false)
                                  + QStringLiteral("  />\n</orlenda>\n"));
        QCOMPARE(none.head.attribute("acc"), QStringLiteral("-1"));
        for (const char* name : {"client", "postal", "postal5", "telw", "email", "patient", "breed", "breed_a"})
            QCOMPARE(none.head.attribute(name), QString());
        QVERIFY(!none.head.hasAttribute("vatinfo"));
        QCOMPARE(none.head.attribute("aline1"), QStringLiteral("Riverside Vets"));
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // A read of the head that fails shows its error and gives no document, on every dialect
    // (MariaDB and PostgreSQL refuse the unknown table when the statement is prepared).
    void headDatabaseError_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("table");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            for (const char* table : {"Owner", "Patient", "breeds"})
                QTest::newRow(qPrintable(TestDb::dialectName(TestDb::Dialect(d)) + QLatin1Char(' ') + QLatin1String(table)))
                    << d << QString::fromLatin1(table);
        }
    }
    // The selection is made while the tables still stand, so the one message expected below
    // belongs to the head and not to the preparation. An empty result is how callers learn that
    // there is no document.
    void headDatabaseError()
    {
        QFETCH(int, dialect);
        QFETCH(QString, table);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        QVERIFY(run(QStringLiteral("DROP TABLE %1").arg(table)));
        QCOMPARE(utils->buildHeader(QStringLiteral("Invoice"), QStringLiteral("Invoice"), 7, QString(), false, false), QString());
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        // PostgreSQL folds unquoted names to lower case, so its error speaks of "owner" where the
        // statement said Owner; the search ignores case for that reason.
        QVERIFY(messages().first().text.contains(table, Qt::CaseInsensitive));
    }

    // ---- invoices, quotes and returns: the document ----

    void invoiceDocument_data() { addDialectRows(); }
    // Follows one pending invoice through the document builder: its lines, its totals, viewing it
    // again, viewing it with another client selected, and then an invoice of a second-language
    // client. The stages share one database and one utils object, so the selection and settings
    // left by one stage are the start of the next.
    void invoiceDocument()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        // This earlier row of 100.00 is the balance brought forward. It appears in the outstanding
        // amount but not in the invoice's own total.
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("100.00"), 5));
        utils->setDetails(42, 0);

        const QString xml = utils->buildInvoice(7, false);
        const Parsed p = parse(xml);
        QVERIFY2(p.ok, qPrintable(xml));
        // The selection above had patient 0. Building the invoice sets the patient of the invoice
        // row, so this call changes state in utils besides returning text.
        QCOMPARE(utils->patientNumber, 420); // the invoice's patient
        QCOMPARE(p.head.attribute("type"), QStringLiteral("Invoice"));
        QCOMPARE(p.head.attribute("printer"), QStringLiteral("Invoice"));
        QCOMPARE(p.head.attribute("date"), QStringLiteral("2024-05-01"));
        QCOMPARE(p.head.attribute("patient"), QStringLiteral("Rex"));
        QVERIFY(!p.head.hasAttribute("auto")); // "/InvoicePrinter/Preview" is "ON"
        QCOMPARE(p.head.attribute("preview"), QStringLiteral("print")); // pending

        // The note is left out.
        QCOMPARE(p.items.size(), 6);
        const QDomElement consult = p.items.at(0);
        QCOMPARE(consult.attribute("vet"), QStringLiteral("DR VOS"));
        QCOMPARE(consult.attribute("quantity"), QStringLiteral("1.00"));
        QCOMPARE(consult.attribute("price"), QStringLiteral("114.00"));
        // A discount of nothing is written as an empty text, not as 0.00%, so that the template
        // shows no figure.
        QCOMPARE(consult.attribute("discount"), QString());
        QCOMPARE(consult.attribute("taxflags"), QString());
        // A line without a second-language description repeats the first one, so a template can
        // use the _a attributes without a check of its own.
        QCOMPARE(consult.attribute("description_a"), QStringLiteral("Consultation"));
        const QDomElement rabies = p.items.at(1);
        QCOMPARE(rabies.attribute("discount"), QStringLiteral("10.00%"));
        QCOMPARE(rabies.attribute("taxflags"), QStringLiteral("*"));
        QCOMPARE(rabies.attribute("uom_a"), QStringLiteral("dose")); // no second-language description
        QCOMPARE(rabies.attribute("category"), QStringLiteral("Vaccination"));
        QCOMPARE(rabies.attribute("date"), QStringLiteral("2024-05-01"));
        const QDomElement remark = p.items.at(2);
        QCOMPARE(remark.attribute("description"), QStringLiteral("Give with food"));
        // A remark has neither quantity nor price and shows both empty; the diagnosis further down
        // hides its quantity too but keeps a price of 0.00.
        QCOMPARE(remark.attribute("quantity"), QString());
        QCOMPARE(remark.attribute("price"), QString());
        QCOMPARE(remark.attribute("discount"), QString());
        const QDomElement diagnosis = p.items.at(3);
        QCOMPARE(diagnosis.attribute("quantity"), QString());
        QCOMPARE(diagnosis.attribute("price"), QStringLiteral("0.00"));
        const QDomElement tablets = p.items.at(4);
        QCOMPARE(tablets.attribute("description_a"), QStringLiteral("Pille"));
        QCOMPARE(tablets.attribute("uom"), QStringLiteral("tab"));
        QCOMPARE(tablets.attribute("uom_a"), QStringLiteral("tbl"));
        QCOMPARE(tablets.attribute("quantity"), QStringLiteral("2.00"));

        // 316.37 in all, 0.02 off for the five-cent step, 100.00 brought forward.
        const QDomElement& t = p.tail;
        // The rate is shown as a percentage with two decimals, 14.00, while the database holds
        // fractions such as 0.14.
        QCOMPARE(t.attribute("tax1"), QStringLiteral("14.00"));
        QCOMPARE(t.attribute("tax2"), QStringLiteral("0.00"));
        QCOMPARE(t.attribute("tax1total"), QStringLiteral("24.05"));
        QCOMPARE(t.attribute("tax2total"), QStringLiteral("0.00"));
        QCOMPARE(t.attribute("total"), QStringLiteral("316.37"));
        // The sign in the document is that of the correction: 316.37 - 0.02 = 316.35. The Journal
        // row of the same invoice stores the rounding as a positive 0.02, so the two must not be
        // compared directly.
        QCOMPARE(t.attribute("rounding"), QStringLiteral("-0.02"));
        QCOMPARE(t.attribute("due"), QStringLiteral("316.35"));
        // 100.00 brought forward and the rounded 316.35, not the unrounded total.
        QCOMPARE(t.attribute("outstanding"), QStringLiteral("416.35"));
        QCOMPARE(t.attribute("tax1name"), QStringLiteral("VAT"));
        QCOMPARE(t.attribute("tax1name_a"), QStringLiteral("BTW"));
        QCOMPARE(t.attribute("invfoot1"), QStringLiteral("Thank you"));
        QCOMPARE(t.attribute("invfoot2_a"), QStringLiteral("Betaal binne 30 dae"));
        QCOMPARE(t.attribute("cashier"), QStringLiteral("Sue"));
        QCOMPARE(t.attribute("currency"), QStringLiteral("R"));
        QCOMPARE(t.attribute("altlang"), QStringLiteral("N"));
        // The amount is the outstanding balance in cents, 416.35 as 41635, and the id is the
        // invoice number.
        QCOMPARE(t.attribute("snapinfo"), QStringLiteral("amount=41635&id=7&strict=true"));
        QVERIFY(xml.endsWith(QLatin1String("strict=true\"  />\n</orlenda>")));
        // No scratch table was made.
        QSqlQuery probe;
        // The probe has to fail: a statement on a table that does not exist. A count of any size
        // would mean that the table had been made.
        QVERIFY(!probe.exec(QStringLiteral("SELECT COUNT(*)FROM noone_Temp")));

        // Viewed again: the balance already holds the invoice; no unattended print.
        settings->remove(QStringLiteral("/InvoicePrinter/Preview"));
        // For a review the 316.35 is not added again, so the outstanding amount is the balance
        // alone, 100.00. The switch has just been removed, and a missing switch means no preview;
        // even so the review carries no auto attribute, while the same invoice built as a new one
        // does.
        const Parsed review = parse(utils->buildInvoice(7, true));
        QCOMPARE(review.tail.attribute("outstanding"), QStringLiteral("100.00"));
        QVERIFY(!review.head.hasAttribute("auto"));
        QCOMPARE(parse(utils->buildInvoice(7, false)).head.attribute("auto"), QStringLiteral("print"));

        // The head describes the invoice's own client whoever is selected; the selection and
        // its language stay.
        utils->setDetails(43, 430);
        // Client 43 is selected and uses the second language, so a builder that took the head from
        // the selection would give acc 43 and altlang Y. Both the document and the unchanged
        // selection are checked.
        const Parsed other = parse(utils->buildInvoice(7, false));
        QCOMPARE(other.head.attribute("acc"), QStringLiteral("42"));
        QCOMPARE(other.head.attribute("client"), QStringLiteral("Mrs A Smith & \"Sons\""));
        QCOMPARE(other.head.attribute("altlang"), QStringLiteral("N"));
        QCOMPARE(utils->accountNumber, 43);
        QVERIFY(utils->isAltLang());

        // A second-language client's invoice.
        QVERIFY(invoice(10, 43, 430, QStringLiteral("P")));
        // The two lines differ in their second description. With "Pille" the second unit "tbl" is
        // used; for "Lead" it is empty, and then the unit falls back to "each" as well although
        // "elk" is stored, so a line is not shown half in each language.
        QVERIFY(line({101, 10, "Medication", "Tablets", "Pille", "2", "1.87", "Y", "0", "TAB", "tab", "tbl"}));
        QVERIFY(line({102, 10, "Goods", "Lead", "", "1", "50.00", "Y", "0", "LD", "each", "elk"}));
        utils->setDetails(42, 420);
        const Parsed alt = parse(utils->buildInvoice(10, false));
        QCOMPARE(alt.head.attribute("acc"), QStringLiteral("43"));
        QCOMPARE(alt.head.attribute("altlang"), QStringLiteral("Y"));
        QCOMPARE(alt.tail.attribute("altlang"), QStringLiteral("Y"));
        QCOMPARE(alt.head.attribute("aline7_a"), QStringLiteral("Laaste reel"));
        QCOMPARE(alt.head.attribute("aline1_a"), QStringLiteral("Rivierkant Veeartse"));
        QCOMPARE(alt.items.at(0).attribute("description_a"), QStringLiteral("Pille"));
        QCOMPARE(alt.items.at(0).attribute("uom_a"), QStringLiteral("tbl"));
        QCOMPARE(alt.items.at(1).attribute("description_a"), QStringLiteral("Lead"));
        QCOMPARE(alt.items.at(1).attribute("uom_a"), QStringLiteral("each"));
        QCOMPARE(alt.tail.attribute("invfoot1_a"), QStringLiteral("Dankie"));
        QCOMPARE(alt.tail.attribute("tax1name_a"), QStringLiteral("BTW"));
        // The selected client is 42 again, so the language of invoice 10 must not stay behind in
        // utils.
        QVERIFY(!utils->isAltLang());

        // An unknown invoice gives no document.
        QCOMPARE(utils->buildInvoice(999, false), QString());
        // The empty result for an unknown number comes without a message box here. It is
        // processInvoice() that tells the user that the invoice was not found.
        QCOMPARE(messages().size(), 0);
    }

    // The preferences switch the preview of invoices and receipts while the station runs: the
    // next invoice and receipt are built with the switch as the settings file holds it now.
    void previewSwitchedByAnotherProgram_data() { addDialectRows(); }
    // Two processes work on one settings file. The station's own settings object is already open
    // with both switches on, so a value that it kept in memory would give the wrong auto attribute
    // after the other program's write.
    void previewSwitchedByAnotherProgram()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("100.00"), 5));
        QVERIFY(receipt(3, 42, QStringLiteral("100.00"), QStringLiteral("20.00"), QStringLiteral("EFT <9>"),
                        QStringLiteral("110.00"), QStringLiteral("10.00"), QStringLiteral("180.00")));
        utils->setDetails(42, 0);
        // QSettings may hold written values back until it syncs. Without this line the station's
        // pending ON could be written later, over the OFF of the other program.
        settings->sync();
        QVERIFY(!parse(utils->buildInvoice(7, false)).head.hasAttribute("auto"));
        QVERIFY(!parse(utils->buildReceipt(3, true, 150.00, 50.00)).head.hasAttribute("auto"));

        QVERIFY(writeFromAnotherProgram({QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("OFF"),
                                         QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("OFF")}));
        // With the preview off the document asks for printing by itself. No setting was changed in
        // this process, so the new value can only have come from the file.
        QCOMPARE(parse(utils->buildInvoice(7, false)).head.attribute("auto"), QStringLiteral("print"));
        QCOMPARE(parse(utils->buildReceipt(3, true, 150.00, 50.00)).head.attribute("auto"), QStringLiteral("print"));

        // Only the invoice switch goes back on. The receipt must still ask for automatic printing,
        // which shows that the two switches are read apart from each other.
        QVERIFY(writeFromAnotherProgram({QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON")}));
        QVERIFY(!parse(utils->buildInvoice(7, false)).head.hasAttribute("auto"));
        QCOMPARE(parse(utils->buildReceipt(3, true, 150.00, 50.00)).head.attribute("auto"), QStringLiteral("print"));
    }

    void quoteAndReturn_data() { addDialectRows(); }
    // The mode is state in utils and applies to each document built after it is set. The return is
    // built after quote mode was switched on and without switching it off, and its type still
    // reads Return.
    void quoteAndReturn()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        utils->setDetails(42, 420);

        utils->setQuoteMode(true);
        const Parsed quote = parse(utils->buildInvoice(7, false));
        QCOMPARE(quote.head.attribute("type"), QStringLiteral("Quote"));
        QCOMPARE(quote.tail.attribute("total"), QStringLiteral("316.37"));

        // A return: quantities stored negative show positive; prices and totals as stored;
        // the rounding goes the other way.
        QVERIFY(invoice(8, 42, 420, QStringLiteral("P")));
        // Price holds the amount of the line and not of one unit: two tablets at -12.37 together
        // and a collar at -20.00 give -32.37. Multiplying by the quantity would give a different
        // total.
        QVERIFY(line({81, 8, "Medication", "Tablets", "", "-2", "-12.37", "Y", "0", "TAB", "tab", ""}));
        QVERIFY(line({82, 8, "Goods", "Collar", "", "-1", "-20.00", "N", "0", "COL", "", ""}));
        utils->setReturnMode(true);
        const Parsed ret = parse(utils->buildInvoice(8, false));
        QCOMPARE(ret.head.attribute("type"), QStringLiteral("Return"));
        QCOMPARE(ret.items.size(), 2);
        QCOMPARE(ret.items.at(0).attribute("quantity"), QStringLiteral("2.00"));
        QCOMPARE(ret.items.at(0).attribute("price"), QStringLiteral("-12.37"));
        QCOMPARE(ret.tail.attribute("total"), QStringLiteral("-32.37"));
        // Rounding goes towards the nearer step on the negative side as well: -32.37 + 0.02 =
        // -32.35.
        QCOMPARE(ret.tail.attribute("rounding"), QStringLiteral("0.02"));
        QCOMPARE(ret.tail.attribute("due"), QStringLiteral("-32.35"));
        QCOMPARE(ret.tail.attribute("outstanding"), QStringLiteral("-32.35"));
        // Nothing is owed after a return with no earlier balance, so there is no amount to put
        // into a payment code.
        QVERIFY(!ret.tail.hasAttribute("snapinfo"));
        utils->setReturnMode(false);
    }

    void snapInfoThreshold_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("snapinfo");
        QTest::newRow("0.05") << "0.05" << QString();
        QTest::newRow("0.06") << "0.06" << "amount=6&id=9&strict=true";
    }
    // The two rows sit on either side of the limit: at 0.05 outstanding there is no snapinfo, at
    // 0.06 there is one with an amount of 6 cents. A missing attribute reads as an empty text,
    // which equals the empty text of the first row.
    void snapInfoThreshold()
    {
        QFETCH(QString, balance);
        QFETCH(QString, snapinfo);
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        // Only a note: no items, total 0.00, outstanding the balance brought forward (two
        // rows whose binary sum is not exact).
        QVERIFY(invoice(9, 42, 420, QStringLiteral("P")));
        QVERIFY(line({91, 9, "Notes", "Note", "", "0", "0", "N", "0", "", "", ""}));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("0.10"), 1));
        // For 0.05 the second row is -0.05 and for 0.06 it is -0.04. Such decimals have no exact
        // binary form, so a comparison of the raw sum with the limit could fall on the wrong side
        // by a tiny fraction.
        QVERIFY(journal(42, QStringLiteral("R"), QString::number(balance.toDouble() - 0.10, 'f', 2), 2));
        const Parsed p = parse(utils->buildInvoice(9, false));
        QCOMPARE(p.items.size(), 0);
        QCOMPARE(p.tail.attribute("total"), QStringLiteral("0.00"));
        QCOMPARE(p.tail.attribute("outstanding"), balance);
        QCOMPARE(p.tail.attribute("snapinfo"), snapinfo);
    }

    // ---- completion ----

    // Another station stores a line of 50.00 into pending invoice 7 while this station completes
    // it: either the store commits first (and the posting bills it) or it finds the invoice
    // completed and opens a new pending invoice. The line is never lost.
    void completionRace_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("storeFirst");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + QStringLiteral(" store first"))) << d << true;
            QTest::newRow(qPrintable(name + QStringLiteral(" completion first"))) << d << false;
        }
    }
    // A second thread with its own connection plays the other station. The semaphores fix which
    // side gets the invoice first; the pauses only give the other side time to run into the lock.
    // Whichever side wins, the line of 50.00 must end either in the posted amount or in a new
    // pending invoice.
    void completionRace()
    {
        QFETCH(int, dialect);
        QFETCH(bool, storeFirst);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        // The sum of the stored line amounts, 316.37, is the posting to expect when the line comes
        // too late.
        const double before = value(QStringLiteral("SELECT SUM(Price) FROM InvoiceItem WHERE InvoiceNumber=7")).toDouble();
        const Db::ConnectionSettings connection = db.connectionSettings();

        // holding tells that the store has the row and its line written, started that the second
        // connection is open, and done that the thread has finished its work.
        QSemaphore holding, started, done;
        QString otherError;
        int target = 0;
        auto store = [&]() {
            {
                // The connection is opened inside the thread because Qt allows a database
                // connection to be used only in the thread that created it.
                QString err;
                if (!Db::open(connection, &err, QStringLiteral("station2"))) {
                    // On a failed open all three semaphores are released, or the main thread would
                    // wait for a signal that never comes. The error text then fails the test.
                    otherError = err;
                    started.release();
                    holding.release();
                    done.release();
                    return;
                }
                QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
                started.release();
                const TxResult r = Db::transact(
                    [&](DbWork& w) {
                        bool ok = false, found = false;
                        // The status is read with a lock on the row, so it cannot change between
                        // this read and the insert. An unlocked read could see P just before the
                        // completion commits, and the line would then go into a completed invoice.
                        const QString status = w.value(w.forUpdate(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7")),
                                                       {}, &ok, &found).toString().trimmed();
                        if (!ok)
                            return false;
                        target = 7;
                        // The completion came first: a new pending invoice takes the line, and
                        // target carries its number to the checks. The main thread reads target
                        // after it has waited for this thread to end.
                        if (status != QLatin1String("P")) {
                            if (!w.exec(QStringLiteral("INSERT INTO Invoice (AccountNumber,PetNumber,Status,MyDate,Tax1,Tax2,Cashier) "
                                                       "VALUES (42,420,'P','2024-06-10',0.14,0,'Bob')")))
                                return false;
                            target = int(w.lastId(QStringLiteral("invoice_mynumber_seq")));
                            if (target < 0)
                                return false;
                        }
                        if (!w.exec(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,Code,"
                                                   "UnitOfMeasure,UnitOfMeasure_A,Price,Description,Description_A,Batch) "
                                                   "VALUES (?,420,'2024-06-10','bob',1,'Goods','G1','','',50.00,'Lead','','')"),
                                    {target}))
                            return false;
                        if (storeFirst) {
                            // The line is written but not yet committed when the main thread is
                            // let go. The transaction stays open during the pause, so the
                            // completion meets a store in progress.
                            holding.release();
                            QThread::msleep(300); // the completion now waits for this station
                        }
                        return true;
                    },
                    other);
                if (!r.committed())
                    otherError = r.error.text() + r.message;
            }
            // The inner block ends first so that its QSqlDatabase copy is gone; Qt warns and the
            // connection breaks when one is removed while a copy is still in use.
            QSqlDatabase::removeDatabase(QStringLiteral("station2"));
            done.release();
        };

        QThread* station2 = nullptr;
        std::atomic<bool> fired{false};
        QThread* mainThread = QThread::currentThread();
        if (storeFirst) {
            station2 = QThread::create(store);
            station2->start();
            holding.acquire();
        } else {
            // Once the completion holds the invoice row, the other station starts its store.
            Db::setStatementHook([&](const QString& sql) {
                // The hook sees the statements of both threads, so it acts for the main thread
                // alone, and once. The status update is the point at which the completion has
                // reached the invoice row.
                if (QThread::currentThread() != mainThread || fired || !sql.startsWith(QLatin1String("UPDATE Invoice SET Status='C'")))
                    return;
                fired = true;
                station2 = QThread::create(store);
                station2->start();
                // Waits for the second connection to be open, so the pause that follows is spent
                // on the store and not on connecting.
                started.acquire();
                QThread::msleep(300); // it now waits for this station's lock
            });
        }
        // The same action serves every preview that comes up. If the invoice changed after the
        // first document was built, the document is shown again and processed in the same way.
        onPreview = pressProcess;
        const int processed = utils->processInvoice(7, false);
        // The hook refers to local variables of this function, so it is taken away right after the
        // call.
        Db::setStatementHook(nullptr);
        QVERIFY(station2);
        // The wait is bounded: if both stations blocked each other, the test would fail after 30
        // seconds here.
        QVERIFY(done.tryAcquire(1, 30000));
        station2->wait();
        delete station2;
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(processed, 1);

        const double posted = value(QStringLiteral("SELECT Amount FROM Journal WHERE MyNumber=7 AND Description='I'")).toDouble();
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        if (storeFirst) {
            QCOMPARE(target, 7);
            // Compared in whole cents, because sums of doubles can differ in the last binary
            // digits. With the store first, 316.37 + 50.00 = 366.37 is posted.
            QCOMPARE(qRound(posted * 100), qRound((before + 50) * 100));
        } else {
            QVERIFY(target != 7);
            QCOMPARE(qRound(posted * 100), qRound(before * 100));
            QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=?"), {target})), QStringLiteral("P"));
            // The late line is in the new invoice, once, and the new invoice is still pending.
            QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceNumber=?"), {target}), 1);
        }
    }


    // Reception has invoice 7 (316.37) on screen; another station stores one more line of 50.00
    // into it before F5 Process. The posting is always a document that was shown: the completion
    // is refused with a message, the document is built again with the new line, and processing
    // that one posts 366.37; closing it posts nothing and leaves the invoice pending.
    void changedWhileShown_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("processAgain");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + QStringLiteral(" processed again"))) << d << true;
            QTest::newRow(qPrintable(name + QStringLiteral(" closed"))) << d << false;
        }
    }
    // Everything runs in one thread here: the other station's store happens inside the preview's
    // event loop, between showing the document and pressing the button. One processInvoice() call
    // therefore shows two documents, and its result is that of the second.
    void changedWhileShown()
    {
        QFETCH(int, dialect);
        QFETCH(bool, processAgain);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        utils->setDetails(42, 420);
        QSqlDatabase station2 = db.database(); // a connection of its own, as a second station has

        QStringList shown; // the preview text of each document shown
        QString storeError;
        // The size of shown tells which document is on screen. At the first one the line is stored
        // and then the button pressed; at the second the button is pressed or, for the closed row,
        // nothing is done and the responder sends Escape.
        onPreview = [&](DocPrint* engine) {
            shown << engine->previewText();
            if (shown.size() == 1) {
                // The other station's store into the pending invoice, committed while this
                // document is on screen.
                const TxResult stored = Db::transact(
                    [](DbWork& w) {
                        bool ok = false;
                        // The value itself is not needed. The read takes the lock on the invoice
                        // row before the line is added, in the same order as a store from a
                        // station.
                        w.value(w.forUpdate(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7")), {}, &ok);
                        return ok
                            && w.exec(QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber,PetNumber,MyDate,Vet,Quantity,Category,"
                                                     "Code,UnitOfMeasure,UnitOfMeasure_A,Price,Description,Description_A,Batch) "
                                                     "VALUES (7,420,'2024-06-10','bob',1,'Goods','G1','','',50.00,'Lead','','')"));
                    },
                    station2);
                if (!stored.committed())
                    storeError = stored.error.text() + stored.message;
                pressProcess(engine);
            } else if (processAgain) {
                pressProcess(engine);
            }
        };
        const int result = utils->processInvoice(7, false);
        QVERIFY2(storeError.isEmpty(), qPrintable(storeError));

        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.at(0).contains(QLatin1String("316.35")));
        QVERIFY(!shown.at(0).contains(QLatin1String("LEAD")) && !shown.at(0).contains(QLatin1String("Lead")));
        // 366.37 rounded down by 0.02, so the second document includes the line of 50.00.
        QVERIFY(shown.at(1).contains(QLatin1String("366.35")));
        QVERIFY(shown.at(1).contains(QLatin1String("Lead")));
        // This counts one exact text and not all message boxes, since closing a pending invoice
        // can bring a question of its own.
        int told = 0;
        for (const DialogSeam::Record& r : messages())
            told += r.text == QLatin1String("The invoice has changed since it was shown; it has been built again.");
        QCOMPARE(told, 1);
        QCOMPARE(utils->accountNumber, 42);
        QCOMPARE(utils->patientNumber, 420);
        // The posted 366.37 is the unrounded total of the second document. A posting of 316.37
        // would bill what the first one showed, after the invoice had changed.
        if (processAgain) {
            QCOMPARE(result, 1);
            QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))), QStringLiteral("C"));
            QCOMPARE(count(QStringLiteral("Journal")), 1);
            QCOMPARE(amount(value(QStringLiteral("SELECT Amount FROM Journal WHERE MyNumber=7 AND Description='I'"))),
                     QStringLiteral("366.37"));
            QCOMPARE(amount(value(QStringLiteral("SELECT Rounding FROM Journal WHERE MyNumber=7"))), QStringLiteral("0.02"));
        } else {
            QCOMPARE(result, 0);
            QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))), QStringLiteral("P"));
            QCOMPARE(count(QStringLiteral("Journal")), 0);
        }
        // Seven lines from the start and the new one. The line belongs to the other station and
        // stays in the invoice whether this one is processed or closed.
        QCOMPARE(count(QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceNumber=7")), 8);
    }

    void completeInvoice_data() { addDialectRows(); }
    // Completes the pending invoice of client 42 while client 43 is selected, then checks each
    // table that completion writes: the status and date of the invoice, the Journal row and the
    // reminders. At the end the completed invoice goes through the same call again, which must not
    // write a second time.
    void completeInvoice()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        QVERIFY(vaccine(QStringLiteral("RAB1"), 365));
        QVERIFY(vaccine(QStringLiteral("DHP"), 30));
        // An open reminder from the year before, for another vaccine code than the one that
        // becomes the new reminder. It must be closed, not deleted, so there are two rows at the
        // end.
        QVERIFY(run(QStringLiteral("INSERT INTO VacHistory (PetNumber,Code,DateDone,DateDue,NoSent,Status,Info,LastSent) "
                                   "VALUES (?,?,?,?,?,?,?,?)"),
                    {420, QStringLiteral("DHP"), QStringLiteral("2023-06-01"), QStringLiteral("2024-06-01"), 1,
                     QStringLiteral("U"), QStringLiteral("O"), QStringLiteral("2024-05-20")}));
        utils->setDetails(43, 430); // the caller's selection, put back afterwards

        onPreview = pressProcess;
        QCOMPARE(utils->processInvoice(7, false), 1);
        // One preview, so the completion went through with the document first shown.
        QCOMPARE(dialogsShown(), 1);
        // The shipped templates found every value they name.
        const QString preview = utils->docPrint->previewText();
        for (const char* shown : {"316.35", "Mrs A Smith", "Rabies vaccine", "10.00%", "Riverside Vets", "Rondebosch", "Rex"})
            QVERIFY2(preview.contains(QLatin1String(shown)), shown);
        // A placeholder that found no value would stay in the text as it stands in the template,
        // so none of them may be left.
        QVERIFY(!preview.contains(QLatin1String("<!--$")));
        QCOMPARE(utils->accountNumber, 43);
        // The document was built for account 42 and patient 420, yet the caller gets its own
        // selection back.
        QCOMPARE(utils->patientNumber, 430);

        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))), QStringLiteral("C"));
        QCOMPARE(dateOf(value(QStringLiteral("SELECT MyDate FROM Invoice WHERE MyNumber=7"))), QStringLiteral("2024-06-10"));
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        QSqlQuery j;
        QVERIFY(j.exec(QStringLiteral("SELECT AccountNumber,Description,MyDate,Amount,Rounding,Satellite,MyNumber FROM Journal")));
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toInt(), 42); // the invoice's own account
        QCOMPARE(text(j.value(1)), QStringLiteral("I"));
        QCOMPARE(dateOf(j.value(2)), QStringLiteral("2024-06-10"));
        QCOMPARE(amount(j.value(3)), QStringLiteral("316.37"));
        // The amount is posted unrounded and the rounding beside it, positive. The balance takes
        // one from the other: 316.37 - 0.02 = 316.35, as the next check shows.
        QCOMPARE(amount(j.value(4)), QStringLiteral("0.02"));
        QCOMPARE(text(j.value(5)), QStringLiteral("N"));
        QCOMPARE(j.value(6).toInt(), 7);
        j.finish();
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true)), QStringLiteral("316.35"));

        // The earlier reminder is closed; one new one for the first vaccine of the invoice.
        QCOMPARE(count(QStringLiteral("VacHistory")), 2);
        QCOMPARE(count(QStringLiteral("VacHistory"), QStringLiteral("Info='O'")), 1);
        QCOMPARE(count(QStringLiteral("VacHistory"), QStringLiteral("Code='DHP' AND Info='C'")), 1);
        QSqlQuery v;
        QVERIFY(v.exec(QStringLiteral("SELECT Code,DateDone,DateDue,Status,LastSent,NoSent,PetNumber FROM VacHistory WHERE Info='O'")));
        QVERIFY(v.next());
        QCOMPARE(text(v.value(0)), QStringLiteral("RAB1"));
        QCOMPARE(dateOf(v.value(1)), QStringLiteral("2024-06-10"));
        // 365 days after the completion date, counted from the fixed clock and not from the stored
        // invoice date of 2024-05-01.
        QCOMPARE(dateOf(v.value(2)), QStringLiteral("2025-06-10"));
        QCOMPARE(text(v.value(3)), QStringLiteral("U"));
        QCOMPARE(dateOf(v.value(4)), QStringLiteral("2024-06-10"));
        QCOMPARE(v.value(5).toInt(), 0);
        QCOMPARE(v.value(6).toInt(), 420);
        v.finish();
        QVERIFY(messages().isEmpty());

        // A second completion posts nothing; the invoice's labels are offered.
        QVERIFY(run(QStringLiteral("INSERT INTO Labels (MyDate, Description, InvoiceNumber) VALUES (?,?,?)"),
                    {QStringLiteral("2024-06-10"), QStringLiteral("1 tablet daily"), 7}));
        DialogSeam::clearHistory();
        // Refuses the question about labels. The text must match the button's caption with its
        // ampersand.
        answers = {QStringLiteral("&No")};
        QCOMPARE(utils->processInvoice(7, true), 1);
        // The call above returned 1 although nothing was posted, so the result alone does not tell
        // whether a Journal row was written.
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        QCOMPARE(count(QStringLiteral("VacHistory")), 2);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Print/Review Labels"));
        QCOMPARE(messages().first().text, QStringLiteral("Would you like to Review or Print labels\nassociated with this invoice ?"));
        QCOMPARE(messages().first().buttons, QStringList({QStringLiteral("&Yes"), QStringLiteral("&No")}));
    }

    void failedCompletionChangesNothing_data() { addDialectRows(); }
    // The reminders come last in the completion, so a failure there meets a status, a date and a
    // Journal row that are already written. They stand or fall together: after the error the
    // invoice looks exactly as before and can be processed again.
    void failedCompletionChangesNothing()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        QVERIFY(vaccine(QStringLiteral("RAB1"), 365));
        // The reminder statements fail after the status, the Journal row and the date were
        // written.
        QVERIFY(run(QStringLiteral("DROP TABLE VacHistory")));
        utils->setDetails(42, 420);
        onPreview = pressProcess;
        QCOMPARE(utils->processInvoice(7, false), 0);
        QCOMPARE(dialogsShown(), 1);
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))), QStringLiteral("P"));
        // The old date is the sharper check: it was overwritten with 2024-06-10 before the failure
        // and has to be back.
        QCOMPARE(dateOf(value(QStringLiteral("SELECT MyDate FROM Invoice WHERE MyNumber=7"))), QStringLiteral("2024-05-01"));
        QCOMPARE(count(QStringLiteral("Journal")), 0);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        QVERIFY(messages().first().text.contains(QLatin1String("VacHistory"), Qt::CaseInsensitive));

        // Once the table is back the same invoice completes.
        QVERIFY(run(QStringLiteral("CREATE TABLE VacHistory (id INTEGER, PetNumber INT4, Code VARCHAR(13), DateDone DATE, "
                                   "DateDue DATE, NoSent INT2, Status CHAR(1), Info CHAR(1), LastSent DATE)")));
        // The retry shows that the failed attempt left no trace that blocks the invoice, and that
        // exactly one Journal row results from the two attempts.
        QCOMPARE(utils->processInvoice(7, false), 1);
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        QCOMPARE(count(QStringLiteral("VacHistory")), 1);
    }

    // Covers the ways in which processInvoice() gives 0 without a failure of the database: the
    // user closes the preview, or the number is unknown. A quote follows, on the invoice that was
    // left pending by the first part.
    void closedOrMissingInvoice()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        utils->setDetails(42, 420);

        // Closed: the pending invoice asks for a printed copy on closing; nothing is written.
        answers = {QStringLiteral("&No")};
        onPreview = [](DocPrint* engine) { engine->pushButton4->click(); };
        // The result 0 means not completed, so the invoice stays pending and can be opened again.
        QCOMPARE(utils->processInvoice(7, false), 0);
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))), QStringLiteral("P"));
        QCOMPARE(count(QStringLiteral("Journal")), 0);

        // An unknown number is not handed to the engine and completes nothing.
        DialogSeam::clearHistory();
        onPreview = pressProcess;
        QCOMPARE(utils->processInvoice(999, false), 0);
        // Outside the mode that joins documents -1 is a number like any other that is not found.
        // With that mode on, the same value shows the collected documents.
        QCOMPARE(utils->processInvoice(-1, false), 0);
        QCOMPARE(dialogsShown(), 0);
        // One message for each of the two numbers, and no preview for either.
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().first().text, QStringLiteral("Invoice # 999 could not be found."));
        QCOMPARE(count(QStringLiteral("Journal")), 0);

        // A quote posts "Q" and writes no reminder.
        QVERIFY(vaccine(QStringLiteral("RAB1"), 365));
        utils->setQuoteMode(true);
        QCOMPARE(utils->processInvoice(7, false), 1);
        QCOMPARE(text(value(QStringLiteral("SELECT Description FROM Journal WHERE MyNumber=7"))), QStringLiteral("Q"));
        QCOMPARE(count(QStringLiteral("VacHistory")), 0);
        // A row with the description Q does not count towards the balance: the quote of 316.37 is
        // in the Journal and the account still owes 0.00.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true)), QStringLiteral("0.00"));
        utils->setQuoteMode(false);
    }

    // While documents are being joined, processInvoice() returns 1 for a document that was
    // appended and shows nothing. Invoice 7 is pending here, so a completion by mistake would be
    // seen in its status and in the Journal.
    void concatenationAndSecondLanguage()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        QVERIFY(invoice(10, 43, 430, QStringLiteral("C")));
        QVERIFY(line({101, 10, "Medication", "Tablets", "Pille", "2", "1.87", "Y", "0", "TAB", "tab", "tbl"}));

        // Concatenated: each document is only appended; -1 shows them all; nothing completes.
        utils->setConcatDocuments(true);
        QCOMPARE(utils->processInvoice(7, true), 1);
        QCOMPARE(utils->processInvoice(10, true), 1);
        QCOMPARE(utils->processInvoice(999, true), 0); // not appended
        QCOMPARE(dialogsShown(), 0);
        onPreview = pressProcess;
        // F5 Process is pressed on the joined preview. The call succeeds, but none of the invoices
        // in it is completed.
        QCOMPARE(utils->processInvoice(-1, true), 1);
        QCOMPARE(dialogsShown(), 1);
        const QString joined = utils->docPrint->previewText();
        QVERIFY(joined.contains(QLatin1String("Rabies vaccine")) && joined.contains(QLatin1String("Pille")));
        // The mode stays on in utils until it is switched off, and the next document would be
        // appended instead of shown.
        utils->setConcatDocuments(false);
        QCOMPARE(count(QStringLiteral("Journal")), 0);
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))), QStringLiteral("P"));

        // The second-language templates take every value they name.
        int numbers[] = {10, -1};
        DialogSeam::clearHistory();
        // The array carries no length, so the -1 after the last number marks its end.
        utils->viewInvoices(numbers);
        QCOMPARE(dialogsShown(), 1);
        // The prefix alt/ selects the templates of the second language. It follows from the client
        // of invoice 10, since no second-language client was selected by this test.
        QCOMPARE(utils->docPrint->currentDocumentType(), QStringLiteral("alt/Invoice"));
        const QString preview = utils->docPrint->previewText();
        for (const char* shown : {"Pille", "tbl", "Rivierkant Veeartse", "Mnr B Botha", "Dankie"})
            QVERIFY2(preview.contains(QLatin1String(shown)), shown);
        QVERIFY(!preview.contains(QLatin1String("<!--$")));
        QVERIFY(messages().isEmpty());
    }

    // ---- receipts ----

    void receiptDocuments_data() { addDialectRows(); }
    // Builds receipts without processing them, so the Journal keeps its one row of 300.00 and each
    // outstanding amount can be worked out from that balance and the receipt alone.
    void receiptDocuments()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("300.00"), 5));
        // The stored tendered amount of 110.00 and change of 10.00 differ from the 150.00 and
        // 50.00 passed below on purpose, so each check tells which source the builder used.
        QVERIFY(receipt(3, 42, QStringLiteral("100.00"), QStringLiteral("20.00"), QStringLiteral("EFT <9>"),
                        QStringLiteral("110.00"), QStringLiteral("10.00"), QStringLiteral("180.00")));
        utils->setDetails(42, 420);

        // A new receipt: the outstanding balance after this payment; tendered and change as given.
        Parsed p = parse(utils->buildReceipt(3, true, 150.00, 50.00));
        QVERIFY(p.ok);
        QCOMPARE(p.head.attribute("type"), QStringLiteral("receipt"));
        QCOMPARE(p.head.attribute("printer"), QStringLiteral("Receipt"));
        QCOMPARE(p.head.attribute("date"), QStringLiteral("2024-05-02"));
        QCOMPARE(p.head.attribute("telw"), QStringLiteral("021 111 0000"));
        QVERIFY(!p.head.hasAttribute("auto")); // "/ReceiptPrinter/Preview" is "ON"
        QCOMPARE(p.items.size(), 3);
        QCOMPARE(p.items.at(0).attribute("description"), QStringLiteral("Payment - Thank you"));
        QCOMPARE(p.items.at(0).attribute("payment"), QStringLiteral("100.00"));
        QCOMPARE(p.items.at(1).attribute("description"), QStringLiteral("C/Card Payment - Thank you"));
        QCOMPARE(p.items.at(1).attribute("payment"), QStringLiteral("20.00"));
        QCOMPARE(p.items.at(2).attribute("description"), QStringLiteral("Ref: EFT &lt;9&gt;"));
        // The reference line has no amount, and the angle brackets in it remain escaped for HTML
        // after the XML was parsed.
        QCOMPARE(p.items.at(2).attribute("payment"), QString());
        QCOMPARE(p.tail.attribute("tender"), QStringLiteral("150.00"));
        QCOMPARE(p.tail.attribute("change"), QStringLiteral("50.00"));
        // The receipt is not posted yet, so its sum is taken off the balance here: 300.00 - 100.00
        // - 20.00 = 180.00.
        QCOMPARE(p.tail.attribute("outstanding"), QStringLiteral("180.00"));
        QCOMPARE(p.tail.attribute("firstprint"), QStringLiteral("true"));
        QCOMPARE(p.tail.attribute("recfoot"), QStringLiteral("Come again"));
        QCOMPARE(p.tail.attribute("cashier"), QStringLiteral("Sue"));
        QCOMPARE(p.tail.attribute("currency"), QStringLiteral("R"));

        // A reprint reads tendered, change and balance from the row.
        p = parse(utils->buildReceipt(3, false, 0, 0));
        // The arguments were 0 and 0, so these figures come from the row. The balance is read from
        // it as well, because the account may have moved on since the receipt was given.
        QCOMPARE(p.tail.attribute("tender"), QStringLiteral("110.00"));
        QCOMPARE(p.tail.attribute("change"), QStringLiteral("10.00"));
        QCOMPARE(p.tail.attribute("outstanding"), QStringLiteral("180.00"));
        QCOMPARE(p.tail.attribute("firstprint"), QStringLiteral("false"));

        // Refunds: cash makes the type; any negative total gets the "Refund" item first.
        QVERIFY(receipt(4, 42, QStringLiteral("-20.00"), QStringLiteral("0.00")));
        p = parse(utils->buildReceipt(4, true, 0, 0));
        QCOMPARE(p.head.attribute("type"), QStringLiteral("refund"));
        QCOMPARE(p.items.size(), 1);
        QCOMPARE(p.items.at(0).attribute("description"), QStringLiteral("Refund"));
        QCOMPARE(p.items.at(0).attribute("payment"), QStringLiteral("-20.00"));
        // A refund adds to what the client owes: 300.00 + 20.00 = 320.00.
        QCOMPARE(p.tail.attribute("outstanding"), QStringLiteral("320.00"));
        // Money handed back through another kind is a refund too.
        QVERIFY(receipt(5, 42, QStringLiteral("0.00"), QStringLiteral("-15.00")));
        p = parse(utils->buildReceipt(5, true, 0, 0));
        // Cash is 0.00 here and the other amount is -15.00, so a test on the cash alone would miss
        // this refund.
        QCOMPARE(p.head.attribute("type"), QStringLiteral("refund"));
        QCOMPARE(p.items.at(0).attribute("description"), QStringLiteral("Refund"));

        QCOMPARE(utils->buildReceipt(99, true, 0, 0), QString());
        QVERIFY(messages().isEmpty());
    }

    // A card payment of 500.00 for 430.00 owing: the change comes off the cash (CashAmount
    // -70.00, CardAmount 500.00). It prints as a receipt with its change, not as a refund; only
    // money handed back in total (a negative sum of the amounts) makes a refund.
    void receiptWithChange_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("heading");
        // The expected lines as description=payment, in the order shown. Negative cash gives no
        // line of its own in the first case: -70.00 + 500.00 is a receipt of 430.00. In the last
        // case -70.00 + 50.00 makes a refund line of -20.00 before the card line.
        QTest::addColumn<QStringList>("items"); // description=payment
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::newRow(qPrintable(name + QStringLiteral(" card with change"))) << d << "-70.00" << "500.00" << "receipt"
                                                                                   << "Receipt 6"
                                                                                   << QStringList{"C/Card Payment - Thank you=500.00"};
            QTest::newRow(qPrintable(name + QStringLiteral(" cash refund"))) << d << "-70.00" << "0.00" << "refund" << "Refund 6"
                                                                              << QStringList{"Refund=-70.00"};
            QTest::newRow(qPrintable(name + QStringLiteral(" refund beside a card payment")))
                << d << "-70.00" << "50.00" << "refund" << "Refund 6"
                << QStringList{"Refund=-20.00", "C/Card Payment - Thank you=50.00"};
        }
    }
    // The type follows the sign of the sum, not that of the cash. The XML is checked first, for a
    // new receipt and for a reprint, and then the page made from it.
    void receiptWithChange()
    {
        QFETCH(int, dialect);
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, type);
        QFETCH(QString, heading);
        QFETCH(QStringList, items);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("430.00"), 5));
        // The row stores the same tendered amount and change as the arguments used below, so both
        // passes of the loop have the same expectations although one reads the arguments and the
        // other the row.
        QVERIFY(receipt(6, 42, cash, card, QString(), QStringLiteral("500.00"), QStringLiteral("70.00"), QStringLiteral("0.00")));
        utils->setDetails(42, 420);

        for (bool isNew : {true, false}) {
            const Parsed p = parse(utils->buildReceipt(6, isNew, 500.00, 70.00));
            QVERIFY(p.ok);
            QCOMPARE(p.head.attribute("type"), type);
            QStringList shown;
            for (const QDomElement& item : p.items)
                shown << item.attribute("description") + QLatin1Char('=') + item.attribute("payment");
            QCOMPARE(shown, items);
            QCOMPARE(p.tail.attribute("tender"), QStringLiteral("500.00"));
            QCOMPARE(p.tail.attribute("change"), QStringLiteral("70.00"));
        }

        // The page the client gets: its heading and the change given.
        QString preview;
        onPreview = [&](DocPrint* engine) { preview = engine->previewText(); };
        // The action only takes the text, and the responder then closes the preview with Escape.
        QCOMPARE(utils->processReceipt(6, false, 0, 0), 0); // a reprint writes nothing
        QVERIFY2(preview.contains(heading), qPrintable(preview.left(2000)));
        // Each kind must lack the other's heading, so a page that showed both would fail.
        QVERIFY(!preview.contains(type == QLatin1String("refund") ? QStringLiteral("Receipt 6") : QStringLiteral("Refund")));
        // The label and the amount have markup between them in the page text, so the pattern
        // allows for anything but digits there.
        QVERIFY(QRegularExpression(QStringLiteral("Change\\D*70\\.00")).match(preview).hasMatch());
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
    }

    void receiptPosting_data() { addDialectRows(); }
    // One account goes through a chain of receipts, and the counts add up from step to step: the
    // Journal has one row after the first, two after the refund, and stays at two through the
    // reprints, the closed receipt, the unknown number and the vanished one.
    void receiptPosting()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        onPreview = pressProcess;

        // Cash and card: one "R" row of the negative total, dated as the receipt.
        QVERIFY(receipt(3, 42, QStringLiteral("100.00"), QStringLiteral("50.00")));
        QCOMPARE(utils->processReceipt(3, true, 150.00, 0), 1);
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        QSqlQuery j;
        QVERIFY(j.exec(QStringLiteral("SELECT AccountNumber,Description,MyDate,Amount,Rounding,MyNumber FROM Journal")));
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toInt(), 42);
        QCOMPARE(text(j.value(1)), QStringLiteral("R"));
        QCOMPARE(dateOf(j.value(2)), QStringLiteral("2024-05-02"));
        // A payment is posted negative, since positive amounts are what the client owes: 100.00 +
        // 50.00 gives -150.00.
        QCOMPARE(amount(j.value(3)), QStringLiteral("-150.00"));
        QCOMPARE(amount(j.value(4)), QStringLiteral("0.00"));
        QCOMPARE(j.value(5).toInt(), 3);
        j.finish();

        // A refund posts the positive amount.
        QVERIFY(receipt(4, 42, QStringLiteral("-20.00"), QStringLiteral("0.00")));
        QCOMPARE(utils->processReceipt(4, true, 0, 0), 1);
        QCOMPARE(amount(value(QStringLiteral("SELECT Amount FROM Journal WHERE MyNumber=4"))), QStringLiteral("20.00"));
        // -150.00 for the payment and 20.00 for the refund.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true)), QStringLiteral("-130.00"));

        // A reprint processed again posts nothing; closed it deletes nothing.
        QCOMPARE(utils->processReceipt(3, false, 0, 0), 0);
        // With no action the next preview is closed by Escape. For a reprint that must leave the
        // row alone, unlike the new receipt closed further down.
        onPreview = nullptr;
        QCOMPARE(utils->processReceipt(3, false, 0, 0), 0);
        QCOMPARE(count(QStringLiteral("Receipt"), QStringLiteral("MyNumber=3")), 1);
        QCOMPARE(count(QStringLiteral("Journal")), 2);

        // A new receipt closed without printing is deleted.
        QVERIFY(receipt(5, 42, QStringLiteral("40.00"), QStringLiteral("0.00")));
        QCOMPARE(utils->processReceipt(5, true, 40, 0), 0);
        // The row is stored before the receipt is shown, so closing it unprinted has to take the
        // row away again; otherwise a payment would remain that was never posted.
        QCOMPARE(count(QStringLiteral("Receipt"), QStringLiteral("MyNumber=5")), 0);
        QCOMPARE(count(QStringLiteral("Journal")), 2);

        // Unknown: not shown, nothing posted.
        DialogSeam::clearHistory();
        QCOMPARE(utils->processReceipt(77, true, 0, 0), 0);
        QCOMPARE(dialogsShown(), 0);

        // The row vanishes while the receipt is shown: 0, nothing posted.
        QVERIFY(receipt(6, 42, QStringLiteral("10.00"), QStringLiteral("0.00")));
        onPreview = [](DocPrint* engine) {
            // Runs while the receipt is on screen, so the document could still be built from the
            // row but the posting no longer finds it.
            QSqlQuery gone;
            gone.exec(QStringLiteral("DELETE FROM Receipt WHERE MyNumber=6"));
            pressProcess(engine);
        };
        QCOMPARE(utils->processReceipt(6, true, 10, 0), 0);
        QCOMPARE(count(QStringLiteral("Journal")), 2);
        // Counts from the last clear, which lies before the unknown number, so the two calls
        // together gave one message.
        QCOMPARE(messages().size(), 1);

        // The posting fails: 0 and the error is shown.
        QVERIFY(receipt(7, 42, QStringLiteral("10.00"), QStringLiteral("0.00")));
        DialogSeam::clearHistory();
        onPreview = [](DocPrint* engine) {
            // The table goes away only after the document was built, since the builder needs the
            // balance from it. The failure therefore falls on the posting itself.
            QSqlQuery gone;
            gone.exec(QStringLiteral("DROP TABLE Journal"));
            pressProcess(engine);
        };
        QCOMPARE(utils->processReceipt(7, true, 10, 0), 0);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        // A receipt that could not be posted is deleted like one that was closed, so a payment is
        // never stored without its Journal row.
        QCOMPARE(count(QStringLiteral("Receipt"), QStringLiteral("MyNumber=7")), 0);
    }

    // The posting of a printed receipt fails: the error is shown, the result is 0, and neither
    // the Receipt row nor a Journal row remains; the account keeps its balance.
    void receiptPostingFails_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("trigger"); // a trigger refuses the row, else the table is dropped
        const QPair<const char*, TestDb::Dialect> dialects[] = {
            {"SQLite", TestDb::SQLite}, {"MariaDB", TestDb::MySQL}, {"PostgreSQL", TestDb::PostgreSQL}};
        for (const auto& d : dialects) {
            QTest::addRow("%s refused", d.first) << int(d.second) << true;
            QTest::addRow("%s dropped", d.first) << int(d.second) << false;
        }
    }
    // The failure is prepared as a list of statements for the dialect and run from inside the
    // preview. A refused insert leaves the table in place, so the balance and a second attempt can
    // be checked; with the table dropped the test ends after the receipt row.
    void receiptPostingFails()
    {
        QFETCH(int, dialect);
        QFETCH(bool, trigger);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        utils->setDetails(42, 420);
        // The row of 300.00 is written before the trigger exists, which would refuse it too. It is
        // also the balance that must survive the failed posting.
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("300.00"), 5));
        QVERIFY(receipt(8, 42, QStringLiteral("100.00"), QStringLiteral("20.00")));

        // The failure arrives while the receipt is in the preview, before it is processed.
        QStringList arm;
        QStringList disarm;
        if (!trigger) {
            arm << QStringLiteral("DROP TABLE Journal");
        } else if (dialect == TestDb::SQLite) {
            // RAISE(ABORT) ends the insert with this text as its error, which the message box must
            // show.
            arm << QStringLiteral("CREATE TRIGGER refuse_posting BEFORE INSERT ON Journal "
                                  "BEGIN SELECT RAISE(ABORT, 'posting refused'); END");
            disarm << QStringLiteral("DROP TRIGGER refuse_posting");
        } else if (dialect == TestDb::MySQL) {
            // SQLSTATE 45000 is the general state for an error raised by a program; the text is
            // set to the same words as in the other dialects.
            arm << QStringLiteral("CREATE TRIGGER refuse_posting BEFORE INSERT ON Journal FOR EACH ROW "
                                  "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'posting refused'");
            disarm << QStringLiteral("DROP TRIGGER refuse_posting");
        } else {
            // In PostgreSQL a trigger calls a function, so the function has to be created first.
            // Its trigger is dropped with the table's name, unlike in the other two dialects.
            arm << QStringLiteral("CREATE FUNCTION refuse_posting() RETURNS trigger AS $$ "
                                  "BEGIN RAISE EXCEPTION 'posting refused'; END $$ LANGUAGE plpgsql")
                << QStringLiteral("CREATE TRIGGER refuse_posting BEFORE INSERT ON Journal FOR EACH ROW "
                                  "EXECUTE FUNCTION refuse_posting()");
            disarm << QStringLiteral("DROP TRIGGER refuse_posting ON Journal");
        }
        bool armed = false;
        onPreview = [&](DocPrint* engine) {
            armed = true;
            // After one failed statement the rest are not run. The outcome is kept in a flag and
            // verified after the call, because a QVERIFY in here would leave the lambda and not
            // the test.
            for (const QString& sql : arm)
                armed = armed && run(sql);
            pressProcess(engine);
        };
        QCOMPARE(utils->processReceipt(8, true, 120.00, 0), 0);
        QVERIFY(armed);
        QCOMPARE(dialogsShown(), 1);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        QVERIFY2(messages().first().text.contains(trigger ? QLatin1String("posting refused") : QLatin1String("Journal"),
                                                  Qt::CaseInsensitive),
                 qPrintable(messages().first().text));
        // The receipt had been stored and shown, and its row is removed again when the posting
        // fails.
        QCOMPARE(count(QStringLiteral("Receipt")), 0);
        if (!trigger)
            return;
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        // Neither 120.00 was taken off nor a partial amount: the balance is the one from before
        // the receipt.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true)), QStringLiteral("300.00"));

        // Once the database takes rows again the payment taken anew posts as usual.
        for (const QString& sql : disarm)
            QVERIFY(run(sql));
        onPreview = pressProcess;
        // The number 8 can be used again because the failed attempt left no row with it.
        QVERIFY(receipt(8, 42, QStringLiteral("100.00"), QStringLiteral("20.00")));
        QCOMPARE(utils->processReceipt(8, true, 120.00, 0), 1);
        QCOMPARE(count(QStringLiteral("Receipt")), 1);
        // 300.00 - 120.00 = 180.00, so the payment counts once although it was tried twice.
        QCOMPARE(Money::sqlAmount(utils->getBalBF(42, true)), QStringLiteral("180.00"));
    }

    // Texts from the database and the settings reach the document as text, whatever they look
    // like; only the system's own markup (the bad-debt line) is markup.
    void markupInDataShowsAsText()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        // Each field carries a different tag, so a check that fails tells which field was passed
        // on as markup.
        QVERIFY(owner(44, QStringLiteral("Mr"), QStringLiteral("C"), QStringLiteral("<b>Bold</b>"),
                      QStringLiteral("<i>PO Box 1</i>\nCape Town"), QStringLiteral("<u>9</u>"), QStringLiteral("N")));
        QVERIFY(patient(440, 44, QStringLiteral("<font color=red>Rex</font>"), QStringLiteral("<h1>Mix</h1>")));
        QVERIFY(receipt(9, 44, QStringLiteral("10.00"), QStringLiteral("0.00"), QStringLiteral("<img src=\"x.png\">")));
        QVERIFY(run(QStringLiteral("UPDATE Receipt SET BadDebtAmount=?, Cashier=? WHERE MyNumber=9"),
                    {QStringLiteral("5.00"), QStringLiteral("<s>Sue</s>")}));
        settings->setValue(QStringLiteral("/Global/Currency"), QStringLiteral("<b>R</b>"));
        utils->setDetails(44, 440);

        const Parsed p = parse(utils->buildReceipt(9, false, 0, 0));
        QVERIFY(p.ok);
        // One round of XML escaping is already undone by the parser. What remains is the escaping
        // for HTML, which makes the later page show the tag as typed.
        QCOMPARE(p.head.attribute("client"), QStringLiteral("Mr C &lt;b&gt;Bold&lt;/b&gt;"));
        QCOMPARE(p.head.attribute("postal5"), QStringLiteral("&lt;i&gt;PO Box 1&lt;/i&gt;"));
        QCOMPARE(p.head.attribute("vatinfo"), QStringLiteral("VAT No. &lt;u&gt;9&lt;/u&gt;"));
        QCOMPARE(p.head.attribute("patient"), QStringLiteral("&lt;font color=red&gt;Rex&lt;/font&gt;"));
        QCOMPARE(p.head.attribute("breed"), QStringLiteral("&lt;h1&gt;Mix&lt;/h1&gt;"));
        QCOMPARE(p.items.size(), 3);
        // The bad-debt line comes from the program and keeps its bold tag, while the reference in
        // the next line, with a tag typed by a user, is escaped. The two stand side by side in the
        // same attribute, so escaping has to happen before the line is put together, not on the
        // finished attribute.
        QCOMPARE(p.items.at(1).attribute("description"), QStringLiteral("<b>Bad Debt Write Off</b>"));
        QCOMPARE(p.items.at(2).attribute("description"), QStringLiteral("Ref: &lt;img src=\"x.png\"&gt;"));
        QCOMPARE(p.tail.attribute("cashier"), QStringLiteral("&lt;s&gt;Sue&lt;/s&gt;"));
        QCOMPARE(p.tail.attribute("currency"), QStringLiteral("&lt;b&gt;R&lt;/b&gt;"));

        // As the preview shows it.
        QString html;
        onPreview = [&html](DocPrint* engine) { html = engine->previewText(); };
        QCOMPARE(utils->processReceipt(9, false, 0, 0), 0);
        QTextDocument shown;
        // Loading the page into a text document and taking the plain text gives what a reader
        // sees. Escaped tags turn up as characters; tags that were passed on as markup would
        // vanish from it.
        shown.setHtml(html);
        const QString seen = shown.toPlainText();
        for (const char* typed : {"Mr C <b>Bold</b>", "<i>PO Box 1</i>", "VAT No. <u>9</u>", "Ref: <img src=\"x.png\">",
                                  "<s>Sue</s>", "<b>R</b> 0.00"})
            QVERIFY2(seen.contains(QLatin1String(typed)), typed);
        QVERIFY(seen.contains(QLatin1String("Bad Debt Write Off")));
        // The heading of the line is present without its tag, so the program's own markup did take
        // effect.
        QVERIFY(!seen.contains(QLatin1String("<b>Bad Debt")));
        QCOMPARE(count(QStringLiteral("Receipt")), 1);

        // The label dialog shows the client and patient as typed too.
        utils->lastLabel = new Label;
        // A QLabel guesses the format of its text by default and would show this one in bold.
        // Plain text has to be set on the label, which the check reads back.
        for (QLabel* heading : {utils->lastLabel->TextLabel1, utils->lastLabel->TextLabel2, utils->lastLabel->TextLabel3,
                                utils->lastLabel->TextLabel4}) {
            heading->setText(QStringLiteral("<b>x</b>"));
            QCOMPARE(heading->textFormat(), Qt::PlainText);
        }
    }

    // ---- no scratch table ----

    // The documents read the invoice's lines from InvoiceItem itself: building an invoice, a
    // quote, a return, a statement with its invoice detail and the three histories of invoice
    // lines runs nothing but reads (no table is made, filled or dropped), and no scratch table
    // stands afterwards.
    void onlyReads()
    {
        // SQLite reports each statement it runs on the connection, which shows writes that leave
        // no trace afterwards, such as a table made and dropped again. The list is collected
        // during the builders alone and examined after the trace is off.
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        QVERIFY(start(db));
        QVERIFY(invoiceSeven(QStringLiteral("C")));
        QVERIFY(journal(42, QStringLiteral("I"), QStringLiteral("316.35"), 7, QStringLiteral("0.02")));
        settings->setValue(QStringLiteral("/Global/StatementDetail"), 6);
        const QVariant handle = QSqlDatabase::database().driver()->handle();
        // The handle is a driver pointer packed into a QVariant. Its type name is checked before
        // the cast, since the cast itself would accept a pointer of any kind.
        QVERIFY(handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0);
        // data() gives the address of the stored pointer, hence the cast to a pointer to sqlite3*
        // and the dereference.
        sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
        QVERIFY(connection);
        statements().clear();
        sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, traceStatement, nullptr);
        const QString invoice = utils->buildInvoice(7, false);
        utils->setQuoteMode(true);
        const QString quote = utils->buildInvoice(7, true);
        utils->setReturnMode(true);
        const QString refund = utils->buildInvoice(7, true);
        // Return mode is left before the statement and the histories are built, so those run
        // without it.
        utils->setReturnMode(false);
        // The statement with its invoice detail and the patient's histories too.
        utils->setDetails(42, 420);
        const QString statement = utils->buildStatement(false, false);
        QStringList histories;
        for (const char* type : {"History", "MedHistory", "VacHistory"})
            histories << utils->buildHistory(QLatin1String(type));
        // A mask of 0 ends the trace, so the statements of the test itself further down are not
        // recorded.
        sqlite3_trace_v2(connection, 0, nullptr, nullptr);
        QVERIFY2(statement.contains(QLatin1String("Tablets")), qPrintable(statement));
        for (const QString& history : histories)
            QVERIFY2(history.contains(QLatin1String("Rabies vaccine")), qPrintable(history));
        QCOMPARE(parse(invoice).items.size(), 6);
        QCOMPARE(parse(quote).items.size(), 6);
        QCOMPARE(parse(refund).items.size(), 6);
        // An empty list would let the loop below pass without checking anything, as it would if
        // the trace had not been connected.
        QVERIFY(!statements().isEmpty());
        // The comparison with SELECT is strict: even the BEGIN of a transaction would fail it.
        for (const QString& statement : statements())
            QVERIFY2(statement.startsWith(QLatin1String("SELECT")), qPrintable(statement));
        QSqlQuery probe;
        QVERIFY(!probe.exec(QStringLiteral("SELECT COUNT(*)FROM noone_Temp")));
        QVERIFY(messages().isEmpty());

        // A failed read of the lines: its error shown once, no document, nothing made.
        QVERIFY(run(QStringLiteral("ALTER TABLE InvoiceItem RENAME TO InvoiceItemAway")));
        // The renamed table makes the read of the lines fail while the invoice row and the client
        // can still be read, so the error comes from the middle of the build.
        QCOMPARE(utils->buildInvoice(7, false), QString());
        QCOMPARE(messages().size(), 1);
        QVERIFY2(messages().first().text.contains(QLatin1String("InvoiceItem")), qPrintable(messages().first().text));
        QVERIFY(!probe.exec(QStringLiteral("SELECT COUNT(*)FROM noone_Temp")));
        // The wait cursor has to be taken back on the way out after an error too, or the
        // application would keep it.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A scratch table "<login>_Temp" that an older version of the suite left standing, or that
    // a station of an older version uses at this moment for the same operator: the document is
    // built at once, without the waiting question, the same as without it, and the table is
    // left as it stands.
    void scratchTableLeftAlone_data() { addDialectRows(); }
    // The table made here has other columns than a copy of the invoice lines and a row marked as
    // stale, so a builder that read it or filled it would fail or give another text.
    void scratchTableLeftAlone()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        QVERIFY(start(db));
        QVERIFY(invoiceSeven());
        // The document without the table is the measure for the one built after it exists.
        // Building it as a review keeps the comparison free of an automatic print request.
        const QString alone = utils->buildInvoice(7, true);
        QVERIFY(!alone.isEmpty());
        QVERIFY(run(QStringLiteral("CREATE TABLE noone_Temp (MyNumber INT4, InvoiceNumber INT4, Description TEXT)")));
        QVERIFY(run(QStringLiteral("INSERT INTO noone_Temp (MyNumber, InvoiceNumber, Description) VALUES (1, 7, 'stale')")));
        QCOMPARE(utils->buildInvoice(7, true), alone);
        utils->setDetails(42, 420);
        QVERIFY(messages().isEmpty());
        // The row is still there with its text unchanged, so the table was neither emptied nor
        // filled nor made anew.
        QCOMPARE(count(QStringLiteral("noone_Temp")), 1);
        QCOMPARE(text(value(QStringLiteral("SELECT Description FROM noone_Temp"))), QStringLiteral("stale"));
        // And completed through the preview, with its Journal row.
        onPreview = pressProcess;
        QCOMPARE(utils->processInvoice(7, false), 1);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("MyNumber=7 AND Description='I'")), 1);
        QVERIFY(messages().isEmpty());
        // Checked again after completion, which does more than build the document.
        QCOMPARE(count(QStringLiteral("noone_Temp")), 1);
    }
};

// The class with its Q_OBJECT stands in this source file and not in a header, so the generated moc
// code is included after it.
CLINOVA_TEST_MAIN(TestClientDocs)
#include "tst_clientdocs.moc"
