// The patient histories and the patient purge on each dialect, through the real document
// engine and the installed templates: which invoices and lines are listed, their shades and
// Rx labels, amounts and second-language fall-backs, the reverse order, the weights, no
// scratch table made, a failed statement giving no preview, one medical
// history printed to PDF by the mail printer, and the purge's questions (also answered with
// Enter on the real boxes).
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include "clinicalfixture.h"
#include "clock.h"
#include "docprint.h"

using namespace ClinicalFixture;

namespace {
struct Item {
    QString category, bgcolor, invoice, description;
};

// Returns the direct "item" children of the root in document order and, on request, the type
// attribute of the head. Text that does not parse gives an empty list, just as a document without
// items does, and leaves *type as it was, so a size of 0 alone does not prove the XML is well
// formed.
QList<QDomElement> items(const QString& xml, QString* type = nullptr)
{
    QDomDocument doc;
    QList<QDomElement> list;
    if (!doc.setContent(xml))
        return list;
    if (type)
        *type = doc.documentElement().firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("type"));
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("item")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("item")))
        list << e;
    return list;
}

// "category bgcolor invoice" of every item.
QStringList sequence(const QList<QDomElement>& list)
{
    QStringList s;
    for (const QDomElement& e : list)
        s << e.attribute(QStringLiteral("category")) + QLatin1Char(' ') + e.attribute(QStringLiteral("bgcolor"))
                + QLatin1Char(' ') + e.attribute(QStringLiteral("invoice"));
    return s;
}

// Finds the first item with exactly this description. Without a match it returns a null element,
// whose attributes all read as empty strings, so a test that expects an empty attribute must also
// show that the element was found.
QDomElement byDescription(const QList<QDomElement>& list, const QString& description)
{
    for (const QDomElement& e : list)
        if (e.attribute(QStringLiteral("description")) == description)
            return e;
    return QDomElement();
}

// Probes for the table by selecting from it: the statement fails when there is no such table, and
// that failure is the answer wanted here.
bool scratchTableExists()
{
    QSqlQuery q;
    // The name an older version gave the operator's scratch copy of the lines.
    const bool exists = q.exec(QStringLiteral("SELECT COUNT(*) FROM %1_Temp").arg(utils->loginKey));
    // Ends the SELECT at once, since a statement still active on the table can block a later DROP
    // TABLE, for example on SQLite.
    q.finish();
    return exists;
}

// Counts the dialogs recorded since the last DialogSeam::clearHistory(). Message boxes have
// another kind and are left out. start() clears the record, so a test counts from zero unless it
// clears again itself.
int previews()
{
    int n = 0;
    for (const DialogSeam::Record& r : DialogSeam::history())
        n += r.kind == QLatin1String("dialog") ? 1 : 0;
    return n;
}

// Extracts the text with the external pdftotext program, which must be on the path; the last "-"
// sends its result to standard output. A program that does not start or takes longer than 20
// seconds gives an empty string, so a caller should look for some expected text before it checks
// that other text is absent.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!p.waitForFinished(20000)) {
        p.kill();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The two shades alternate by group of lines, and the first group listed is dark whichever invoice
// it is.
const char* const dark = "#e0deff";
const char* const light = "#ebedff";
} // namespace

// A fresh database of the dialect with the rows start() writes.
#define START_ON(db, dialect)                                                                                         \
    CLIENTDOC_START(db, TestDb::Dialect(dialect));                                                                     \
    QVERIFY(start())

// Each test opens its own TestDb and fills it through START_ON, so rows changed, dropped or purged
// by one test do not reach the next. A slot whose name ends in _data supplies the rows for the
// slot of the same name, mostly one or more for each dialect.
class TestHistories : public QObject {
    Q_OBJECT

    int account = 0;
    // Set by start() and used by line() when no other pet is given; it stays 0 if the client could
    // not be added.
    int pet = 0;
    int lineKey = 0;

    // Adds one invoice line with a fixed vet, code, taxes and a quantity of 2. The price is stored
    // with two decimals, so 45.5 goes in as 45.50. A negative forPet stands for the pet of
    // start(). The result is false if the insert failed, which lets start() chain the calls.
    bool line(int invoice, const QString& date, const QString& category, const QString& description, double price,
        const QString& descriptionAlt = QString(), const QString& uom = QStringLiteral("ea"),
        const QString& uomAlt = QString(), int forPet = -1)
    {
        return run(
            QStringLiteral(
                "INSERT INTO InvoiceItem (MyDate, InvoiceNumber, PetNumber, Vet, Quantity, Category, Code, "
                "UnitOfMeasure, UnitOfMeasure_A, Price, Discount, Description, Description_A, Tax1, Tax2, Batch, "
                "Expiry) VALUES (?, ?, ?, 'JvW', 2, ?, 'C1', ?, ?, ?, 0, ?, ?, 'Y', 'N', '', '')"),
            { date, invoice, forPet < 0 ? pet : forPet, category, uom, Utility::notNull(uomAlt),
                QString::number(price, 'f', 2), description, Utility::notNull(descriptionAlt) });
    }
    // A label is tied to an invoice number, not to a pet or a line. Its own date is fixed at
    // 2024-03-01, which differs from the dates of invoices 101 and 102, so a test can tell whether
    // a history shows the label's date or its invoice's.
    bool label(int invoice, const QString& text)
    {
        return run(
            QStringLiteral("INSERT INTO Labels (MyDate, InvoiceNumber, Description) VALUES ('2024-03-01', ?, ?)"),
            { invoice, text });
    }

    // Three processed invoices, a quote, a return, a pending and a voided invoice, each with
    // an Rx label, and a processed invoice of another pet.
    bool start(bool templates = true)
    {
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        // The document engine needs the templates of the source tree, so the setting must be in
        // place before a history is built.
        if (templates)
            settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        // The apostrophe would end an SQL string literal early, so this name also exercises
        // statements that carry the client's name.
        account = addClient(QStringLiteral("O'Brien"));
        pet = account ? addPet(account, QStringLiteral("Rex")) : 0;
        const int otherPet = addPet(account, QStringLiteral("Bella"));
        // Selects the client and patient that the history and purge operations work on; tests call
        // it again to change or clear the selection.
        utils->setDetails(account, pet);
        DialogSeam::clearHistory();
        // The chain stops at the first insert that fails, and START_ON then fails the test.
        // Invoices 104 to 107 have like lines and differ in their journal rows: "Q" for the quote,
        // "RF" with -10 for the return, none for the pending one and "VI" for the void one.
        // Invoice 108 has an ordinary journal row but belongs to the other pet. That leaves 101,
        // 102 and 103 to be listed for Rex.
        return pet && otherPet && line(101, "2024-01-10", "Consult", "Consultation", 350)
            && line(101, "2024-01-10", "Goods", "Dog food", 0.01)
            && line(101, "2024-01-10", "Medicine", "Amoxicillin", 45.5, "Amoksisillien", "tab", "")
            && line(102, "2024-02-15", "Vaccination", "Rabies", 120) && line(102, "2024-02-15", "Consult", "Credit", -5)
            && line(102, "2024-02-15", "Lab", "Swab", 0.02)
            && line(103, "2024-03-01", "Procedure", "Tom & Jerry <b>", 60, QString(), "ea", "x")
            && line(104, "2024-03-02", "Consult", "Quoted", 10) && line(105, "2024-03-02", "Consult", "Returned", 10)
            && line(106, "2024-03-02", "Consult", "Pending", 10) && line(107, "2024-03-02", "Consult", "Voided", 10)
            && line(108, "2024-03-02", "Consult", "Other pet", 10, QString(), "ea", QString(), otherPet)
            && label(101, "Give 1 tab twice daily") && label(101, "A & B <i>") && label(102, "Keep dry")
            && label(104, "quote label") && label(105, "return label") && label(106, "pending label")
            && label(107, "void label") && label(108, "other label") && addJournal(account, 101, 400)
            && addJournal(account, 102, 115) && addJournal(account, 103, 60) && addJournal(account, 104, 10, "Q")
            && addJournal(account, 105, -10, "RF") && addJournal(account, 107, 10, "VI")
            && addJournal(account, 108, 10);
    }

private slots:
    void cleanup()
    {
        // Runs after each test row, also when a check has ended the row early. purgeWithEnter()
        // switches to real boxes, and without this reset a failure there would leave the following
        // tests waiting for a user.
        DialogSeam::setScripted(true);
        plainLocale();
        release();
        Clock::reset();
    }

    // The three invoice-line histories on each dialect.
    void histories_data() { addDialectRows(); }
    void histories()
    {
        QFETCH(int, dialect);
        TestDb db;
        START_ON(db, dialect);

        QString type;
        const QList<QDomElement> full = items(utils->buildHistory(QStringLiteral("History")), &type);
        QCOMPARE(type, QStringLiteral("History"));
        // Seven lines and three labels make ten items. Invoices come newest first, 103, 102, 101,
        // while the lines inside an invoice keep the order in which start() added them. The shades
        // run dark, light, dark, and a label takes the shade of its invoice.
        QCOMPARE(sequence(full),
            QStringList({ QStringLiteral("Procedure %1 103").arg(dark), QStringLiteral("Vaccination %1 102").arg(light),
                QStringLiteral("Consult %1 102").arg(light), QStringLiteral("Lab %1 102").arg(light),
                QStringLiteral("Rx Label %1 102").arg(light), QStringLiteral("Consult %1 101").arg(dark),
                QStringLiteral("Goods %1 101").arg(dark), QStringLiteral("Medicine %1 101").arg(dark),
                QStringLiteral("Rx Label %1 101").arg(dark), QStringLiteral("Rx Label %1 101").arg(dark) }));
        QVERIFY(!scratchTableExists());

        // Attributes of a line, in their order.
        const QDomElement swab = byDescription(full, QStringLiteral("Swab"));
        // The price of 0.02 is the smallest amount here that is still shown; the 0.01 of "Dog
        // food" and the -5 of "Credit" below both come out as 0.00.
        QCOMPARE(swab.attribute(QStringLiteral("amount")), QStringLiteral("0.02"));
        QCOMPARE(swab.attribute(QStringLiteral("date")), QStringLiteral("2024-02-15"));
        QCOMPARE(swab.attribute(QStringLiteral("vet")), QStringLiteral("JvW"));
        QCOMPARE(swab.attribute(QStringLiteral("quantity")), QStringLiteral("2.00"));
        QStringList names;
        const QDomNamedNodeMap attributes = swab.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            names << attributes.item(i).nodeName();
        // The attribute map promises no order, so the names are sorted before they are compared.
        // The comparison then covers the exact set: an extra attribute fails it as well as a
        // missing one.
        names.sort();
        QCOMPARE(names,
            QStringList({ "amount", "bgcolor", "category", "date", "description", "description_a", "invoice",
                "quantity", "uom", "uom_a", "vet" }));
        QCOMPARE(byDescription(full, QStringLiteral("Dog food")).attribute(QStringLiteral("amount")),
            QStringLiteral("0.00"));
        QCOMPARE(
            byDescription(full, QStringLiteral("Credit")).attribute(QStringLiteral("amount")), QStringLiteral("0.00"));
        // The amount is the stored price and is not multiplied: the line has a quantity of 2 and a
        // price of 350, and 350.00 is expected.
        QCOMPARE(byDescription(full, QStringLiteral("Consultation")).attribute(QStringLiteral("amount")),
            QStringLiteral("350.00"));
        // This line has its own second-language description but an empty second-language unit. The
        // empty unit is passed on as it is and is not filled with "tab".
        const QDomElement amox = byDescription(full, QStringLiteral("Amoxicillin"));
        QCOMPARE(amox.attribute(QStringLiteral("description_a")), QStringLiteral("Amoksisillien"));
        QCOMPARE(amox.attribute(QStringLiteral("uom")), QStringLiteral("tab"));
        QCOMPARE(amox.attribute(QStringLiteral("uom_a")), QString()); // the second language has no unit
        // The parser has already undone one level of escaping, so "&" reads plainly here while the
        // angle brackets still stand as entities. That second level keeps "<b>" from acting as
        // markup when the text is shown as HTML.
        const QDomElement clip = byDescription(full, QStringLiteral("Tom & Jerry &lt;b&gt;"));
        QVERIFY2(!clip.isNull(), "database text is escaped as plain text");
        // Without a second-language description the line falls back as a whole: the description is
        // repeated and the unit becomes "ea", although "x" was stored as the second-language unit.
        QCOMPARE(clip.attribute(QStringLiteral("description_a")), clip.attribute(QStringLiteral("description")));
        QCOMPARE(clip.attribute(QStringLiteral("uom_a")), QStringLiteral("ea"));

        // Labels: after their invoice's last line, with its date and vet, empty figures.
        const QDomElement keepDry = byDescription(full, QStringLiteral("Keep dry"));
        QCOMPARE(keepDry.attribute(QStringLiteral("description_a")), QStringLiteral("Keep dry"));
        QCOMPARE(keepDry.attribute(QStringLiteral("date")), QStringLiteral("2024-02-15"));
        QCOMPARE(keepDry.attribute(QStringLiteral("vet")), QStringLiteral("JvW"));
        // An attribute that is absent also reads as an empty string, so its presence is checked
        // first. The unit of the second language, by contrast, must be absent from a label.
        for (const char* empty : { "quantity", "amount", "uom" }) {
            QVERIFY(keepDry.hasAttribute(QLatin1String(empty)));
            QCOMPARE(keepDry.attribute(QLatin1String(empty)), QString());
        }
        QVERIFY(!keepDry.hasAttribute(QStringLiteral("uom_a")));
        QVERIFY(!byDescription(full, QStringLiteral("A & B &lt;i&gt;")).isNull());

        // The medical history leaves out "Goods"; the vaccination history keeps only the
        // vaccination lines, with the labels of their invoice.
        const QList<QDomElement> medical = items(utils->buildHistory(QStringLiteral("MedHistory")), &type);
        QCOMPARE(type, QStringLiteral("MedHistory"));
        // One item fewer than the ten of the full history: "Dog food" is the one line in the
        // "Goods" category. The labels of its invoice stay, because other lines of that invoice
        // are still listed.
        QCOMPARE(medical.size(), full.size() - 1);
        QVERIFY(byDescription(medical, QStringLiteral("Dog food")).isNull());
        const QList<QDomElement> vaccination = items(utils->buildHistory(QStringLiteral("VacHistory")), &type);
        QCOMPARE(type, QStringLiteral("VacHistory"));
        // Invoice 102 was light in the full history and is dark here, since it is now the first
        // one listed. Its "Consult" and "Lab" lines drop out, yet its label stays.
        QCOMPARE(sequence(vaccination),
            QStringList(
                { QStringLiteral("Vaccination %1 102").arg(dark), QStringLiteral("Rx Label %1 102").arg(dark) }));

        // Oldest first: the first invoice listed is dark again.
        settings->setValue(QStringLiteral("/Global/ReverseHistory"), true);
        // Reversing turns round the invoices, not the lines within them, so "Dog food" is still
        // second. Invoice 101 fills positions 0 to 4 with three lines and two labels, which puts
        // the first line of 102 at position 5.
        const QList<QDomElement> reversed = items(utils->buildHistory(QStringLiteral("History")));
        QCOMPARE(sequence(reversed).first(), QStringLiteral("Consult %1 101").arg(dark));
        QCOMPARE(reversed.at(1).attribute(QStringLiteral("description")), QStringLiteral("Dog food"));
        QCOMPARE(sequence(reversed).last(), QStringLiteral("Procedure %1 103").arg(dark));
        QCOMPARE(sequence(reversed).at(5), QStringLiteral("Vaccination %1 102").arg(light));
        QVERIFY(!scratchTableExists());

        // The preview shows the text as typed; the histories ignore the preview's result.
        DialogSeam::clearHistory();
        utils->processFullHistory();
        utils->processMedHistory();
        utils->processVaccHistory();
        QCOMPARE(previews(), 3);
        // The engine keeps the type of the last document, here the vaccination history, as that
        // was processed last.
        QCOMPARE(utils->docPrint->currentDocumentType(), QStringLiteral("VacHistory"));
        // The full history is run again because the preview text belongs to the latest document,
        // and the texts checked below are not in the vaccination history.
        utils->processFullHistory();
        // Loading the preview into a text document resolves its HTML, so the checks see what a
        // reader sees: the typed angle brackets as characters and not as tags.
        QTextDocument shown;
        shown.setHtml(utils->docPrint->previewText());
        QVERIFY2(shown.toPlainText().contains(QLatin1String("A & B <i>")), qPrintable(shown.toPlainText()));
        QVERIFY(shown.toPlainText().contains(QLatin1String("Tom & Jerry <b>")));
        QVERIFY(shown.toPlainText().contains(QLatin1String("Complete history")));
        QVERIFY(!scratchTableExists());
    }

    // Groups follow adjacent lines: an invoice split by another forms two groups, each
    // followed by its labels.
    void splitGroups()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        // The date lies between those of invoices 102 (2024-02-15) and 101 (2024-01-10), so
        // invoice 103 appears once at the top and again further down.
        QVERIFY(line(103, "2024-01-20", "Procedure", "Recheck", 0));
        QVERIFY(label(103, "Rest"));
        // Four groups now alternate in shade: 103 dark, 102 light, 103 dark, 101 light. The label
        // "Rest" is listed twice, once after each group of invoice 103, and invoice 101 changes
        // from dark to light because of the extra group before it.
        QCOMPARE(sequence(items(utils->buildHistory(QStringLiteral("MedHistory")))),
            QStringList({ QStringLiteral("Procedure %1 103").arg(dark), QStringLiteral("Rx Label %1 103").arg(dark),
                QStringLiteral("Vaccination %1 102").arg(light), QStringLiteral("Consult %1 102").arg(light),
                QStringLiteral("Lab %1 102").arg(light), QStringLiteral("Rx Label %1 102").arg(light),
                QStringLiteral("Procedure %1 103").arg(dark), QStringLiteral("Rx Label %1 103").arg(dark),
                QStringLiteral("Consult %1 101").arg(light), QStringLiteral("Medicine %1 101").arg(light),
                QStringLiteral("Rx Label %1 101").arg(light), QStringLiteral("Rx Label %1 101").arg(light) }));
        // A client without a patient: the head only.
        utils->setDetails(account, -1);
        QString xml = utils->buildHistory(QStringLiteral("History"));
        // The ending shows that the head is closed and directly followed by the end of the root.
        // The item count below could not show this alone, as broken XML also gives 0.
        QVERIFY(xml.endsWith(QLatin1String("  />\n</orlenda>\n")));
        QCOMPARE(items(xml).size(), 0);
    }

    // The weight history: two decimals, newest first unless reversed; none gives the head only.
    void weights_data() { addDialectRows(); }
    void weights()
    {
        QFETCH(int, dialect);
        TestDb db;
        START_ON(db, dialect);
        // start() adds no weights, so the first call covers the empty history.
        QCOMPARE(items(utils->buildHistory(QStringLiteral("WeightHistory"))).size(), 0);
        // The third row belongs to another pet number and has the latest date, so it would head
        // the list if the statement did not filter by pet.
        QVERIFY(run(
            QStringLiteral("INSERT INTO WeightHistory (PetNumber, Weight, DateDone) VALUES (?, 12.5, '2024-01-02'), "
                           "(?, 14, '2024-02-03'), (?, 99, '2024-02-04')"),
            { pet, pet, pet + 1 }));
        QString type;
        QList<QDomElement> list = items(utils->buildHistory(QStringLiteral("WeightHistory")), &type);
        QCOMPARE(type, QStringLiteral("WeightHistory"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).attribute(QStringLiteral("date")), QStringLiteral("2024-02-03"));
        QCOMPARE(list.at(0).attribute(QStringLiteral("weight")), QStringLiteral("14.00"));
        QCOMPARE(list.at(1).attribute(QStringLiteral("weight")), QStringLiteral("12.50"));
        // A weight item carries its date and weight and nothing else.
        QCOMPARE(list.at(1).attributes().count(), 2);
        settings->setValue(QStringLiteral("/Global/ReverseHistory"), true);
        list = items(utils->buildHistory(QStringLiteral("WeightHistory")));
        QCOMPARE(list.at(0).attribute(QStringLiteral("date")), QStringLiteral("2024-01-02"));
        utils->processWeightHistory();
        // One preview in total, although buildHistory() was called several times before: building
        // the XML opens no dialog, and processWeightHistory() does.
        QCOMPARE(previews(), 1);
        QVERIFY(utils->docPrint->previewText().contains(QLatin1String("12.50")));
    }

    // A failed statement: the error is shown, no preview, no scratch table left behind.
    void failures_data()
    {
        // Each table is paired with a history that reads it, so dropping the table makes one of
        // that history's statements fail. Three tables on three dialects give nine rows.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("type");
        const QPair<const char*, TestDb::Dialect> dialects[]
            = { { "SQLite", TestDb::SQLite }, { "MariaDB", TestDb::MySQL }, { "PostgreSQL", TestDb::PostgreSQL } };
        for (const auto& d : dialects) {
            QTest::addRow("%s journal", d.first) << int(d.second) << "Journal"
                                                 << "History";
            QTest::addRow("%s labels", d.first) << int(d.second) << "Labels"
                                                << "MedHistory";
            QTest::addRow("%s weights", d.first) << int(d.second) << "WeightHistory"
                                                 << "WeightHistory";
        }
    }
    void failures()
    {
        QFETCH(int, dialect);
        QFETCH(QString, dropped);
        QFETCH(QString, type);
        TestDb db;
        START_ON(db, dialect);
        // A table name cannot be bound as a value, so it is joined to the statement; the names
        // come from the rows above.
        QVERIFY(run(QStringLiteral("DROP TABLE ") + dropped));
        if (type == QLatin1String("History"))
            utils->processFullHistory();
        else if (type == QLatin1String("MedHistory"))
            utils->processMedHistory();
        else
            utils->processWeightHistory();
        QCOMPARE(previews(), 0);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        // The error shown must name the table that is gone. Case is ignored because the dialects
        // may report the name in different case.
        QVERIFY2(messages().first().text.contains(dropped, Qt::CaseInsensitive), qPrintable(messages().first().text));
        QVERIFY(!scratchTableExists());
        // An override cursor still set here would mean that the failure path left the application
        // with its busy cursor.
        QVERIFY(!QApplication::overrideCursor());
        // The next history of the same operator does not wait for a table left behind.
        utils->processVaccHistory();
        // The vaccination history needs the journal and the labels, so it fails too and adds a
        // second message. It does not read the weights, so in that row the count stays at 1.
        QCOMPARE(messages().size(), type == QLatin1String("WeightHistory") ? 1 : 2);
    }

    // Without a client, each history says so in a box titled after itself.
    void noClient_data()
    {
        // The number is an index into the array of operations in noClient(), so both must keep the
        // same order.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        QTest::newRow("complete") << 0 << "Complete History";
        QTest::newRow("vaccination") << 1 << "Vaccination History";
        QTest::newRow("medical") << 2 << "Medical History";
        QTest::newRow("weight") << 3 << "Weight History";
    }
    void noClient()
    {
        QFETCH(int, which);
        QFETCH(QString, title);
        TestDb db;
        START_ON(db, TestDb::SQLite);
        // The pet number is valid and just the client is missing, which must be enough for the
        // history to be refused.
        utils->setDetails(-1, pet);
        void (Utility::*const operations[])() = { &Utility::processFullHistory, &Utility::processVaccHistory,
            &Utility::processMedHistory, &Utility::processWeightHistory };
        (utils->*operations[which])();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, title);
        QCOMPARE(messages().first().text, QStringLiteral("You have not selected a valid patient."));
        QCOMPARE(messages().first().icon, QMessageBox::Warning);
        QCOMPARE(previews(), 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    // One medical history printed by the mail printer group, in page mode, to a PDF file.
    void printedToPdf()
    {
        TestDb db;
        START_ON(db, TestDb::MySQL);
        // Set before the history is processed, so that the engine finds the page mode when it
        // prepares the document.
        settings->setValue(QStringLiteral("/MailPrinter/Mode"), QStringLiteral("page"));
        // The directory and the PDF in it are removed when the test ends, so the text must be read
        // and any copy made before then.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("medical.pdf"));
        // Starts as false, so the test also fails if no preview is opened and the responder never
        // gets this far.
        bool mailGroup = false;
        // Stands in for the user at the preview: it redirects the engine's current printer to the
        // file, prints, and hands back the dialog's own result. Records of another kind get an
        // empty value. The output format and file name must be set before printPage().
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            if (r.kind != QLatin1String("dialog"))
                return QVariant();
            DocPrint* engine = utils->docPrint;
            mailGroup = engine->printer == engine->mailPrinter && !engine->slipMode && !engine->slip40Mode;
            engine->printer->setOutputFormat(QPrinter::PdfFormat);
            engine->printer->setOutputFileName(pdf);
            engine->printPage();
            return engine->result();
        });
        utils->processMedHistory();
        // The responder refers to local variables of this test, so it is removed before the checks
        // below, any of which may leave the function early.
        DialogSeam::setResponder(nullptr);
        QVERIFY(mailGroup);
        const QString text = pdfText(pdf);
        // When the variable names a folder, a copy of the PDF is kept there for viewing.
        // QFile::copy does not overwrite, so an existing file of that name stays as it is.
        const QString folder = qEnvironmentVariable("CLINOVA_SHOT_DIR");
        if (!folder.isEmpty())
            QFile::copy(pdf, folder + QStringLiteral("/medical-history.pdf"));
        QVERIFY2(text.contains(QLatin1String("Medical history")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Amoxicillin")));
        QVERIFY(text.contains(QLatin1String("A & B <i>")));
        QVERIFY(text.contains(QLatin1String("Keep dry")));
        QVERIFY(text.contains(QLatin1String("350.00")));
        QVERIFY(!text.contains(QLatin1String("Dog food")));
        QVERIFY(!text.contains(QLatin1String("Quoted")));
    }

    // The purge: the questions, the optional history, status "X" and nothing else changed.
    void purge_data()
    {
        // The answers are used in order, one for each question. The cancelled row has one answer
        // although two boxes are shown, because the closing "Operation cancelled" asks nothing.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QVariantList>("answers");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("shownPreviews");
        const QPair<const char*, TestDb::Dialect> dialects[]
            = { { "SQLite", TestDb::SQLite }, { "MariaDB", TestDb::MySQL }, { "PostgreSQL", TestDb::PostgreSQL } };
        for (const auto& d : dialects) {
            QTest::addRow("%s no history", d.first) << int(d.second) << QVariantList { "&Yes", "&No" } << "X" << 0;
            QTest::addRow("%s history first", d.first) << int(d.second) << QVariantList { "&Yes", "&Yes" } << "X" << 1;
            QTest::addRow("%s cancelled", d.first) << int(d.second) << QVariantList { "&No" } << "A" << 0;
        }
    }
    void purge()
    {
        QFETCH(int, dialect);
        QFETCH(QVariantList, answers);
        QFETCH(QString, status);
        QFETCH(int, shownPreviews);
        TestDb db;
        START_ON(db, dialect);
        // The patient gets the fixed number 42, since the text of the first question contains the
        // number and is compared literally.
        QVERIFY(run(
            QStringLiteral("INSERT INTO Patient (PetNumber, AccountNumber, Name, IDno, Breed, Species, Sex, Colour, "
                           "BirthDay, Danger, Status, Weight) VALUES (42, ?, 'Tigger', '', '', 'Feline', 'Male', "
                           "'Grey', '2020-01-01', 'N', 'A', 4)"),
            { account }));
        QVERIFY(line(109, "2024-03-03", "Consult", "Tigger's visit", 40, QString(), "ea", QString(), 42));
        QVERIFY(run(QStringLiteral("INSERT INTO VacHistory (PetNumber, Code, DateDone, DateDue, NoSent, Status, Info) "
                                   "VALUES (42, 'V1', '2024-03-03', '2025-03-03', 0, 'O', 'N')")));
        // Counted after the visit is added and before the purge, so the equal count further down
        // shows that no invoice line was deleted.
        const int lines = count(QStringLiteral("InvoiceItem"));
        utils->setDetails(account, 42);
        DialogSeam::queue(answers);
        utils->purgePatient();
        // No answer may be left over: a remaining one would mean that an expected question was not
        // asked.
        QCOMPARE(DialogSeam::pending(), 0);
        const QList<DialogSeam::Record> shown = messages();
        QCOMPARE(shown.first().caption, QStringLiteral("Purge Patient"));
        QCOMPARE(shown.first().icon, QMessageBox::Warning);
        QCOMPARE(shown.first().text,
            QStringLiteral("<font color=\"red\">Confirm that you will purge Patient number 42</font>"));
        QCOMPARE(shown.first().buttons, QStringList({ "&Yes", "&No" }));
        if (status == QLatin1String("A")) {
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.last().text, QStringLiteral("Operation cancelled"));
        } else {
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.last().text, QStringLiteral("Do you wish to print a history first ?"));
        }
        QCOMPARE(previews(), shownPreviews);
        if (shownPreviews)
            QCOMPARE(utils->docPrint->currentDocumentType(), QStringLiteral("History"));
        // The value is trimmed so that padding from a fixed-width column does not matter.
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Patient WHERE PetNumber=42"))).trimmed(), status);
        // The client's other patient must keep status "A", which shows that the update is limited
        // to the selected one.
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Patient WHERE PetNumber=?"), { pet })).trimmed(),
            QStringLiteral("A"));
        QCOMPARE(count(QStringLiteral("InvoiceItem")), lines);
        QCOMPARE(count(QStringLiteral("VacHistory"), QStringLiteral("PetNumber=42")), 1);
        QCOMPARE(count(QStringLiteral("Journal"), QStringLiteral("MyNumber=101")), 1);
    }

    // Enter on the real boxes picks "&No": on the first the purge is cancelled, on the second
    // it goes on without a history. Without a client nothing is asked.
    void purgeWithEnter()
    {
        TestDb db;
        START_ON(db, TestDb::SQLite);
        QStringList seen;
        QStringList actions;
        QTimer answer;
        // A modal box blocks purgePatient() in its own event loop, where this timer still fires.
        // At each tick it notes the text of the open box and performs the next action. There must
        // be one action for each expected box, as a further box is left open and the call would
        // not return.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || actions.isEmpty())
                return;
            seen << box->text();
            const QString action = actions.takeFirst();
            if (action == QLatin1String("enter")) {
                QTest::keyClick(box, Qt::Key_Return);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == action)
                    b->click();
        });
        answer.start(20);
        // From here the real boxes appear in place of the scripted answers.
        DialogSeam::setScripted(false);

        // The first Enter refuses the purge; the second closes the "Operation cancelled" box that
        // follows.
        actions = QStringList { "enter", "enter" };
        utils->purgePatient();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), QStringLiteral("Operation cancelled"));
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Patient WHERE PetNumber=?"), { pet })).trimmed(),
            QStringLiteral("A"));

        seen.clear();
        // Here Enter falls on the history question, and its "&No" declines the history, not the
        // purge, so the status becomes "X".
        actions = QStringList { "&Yes", "enter" };
        utils->purgePatient();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), QStringLiteral("Do you wish to print a history first ?"));
        QCOMPARE(text(value(QStringLiteral("SELECT Status FROM Patient WHERE PetNumber=?"), { pet })).trimmed(),
            QStringLiteral("X"));

        seen.clear();
        actions = QStringList { "enter" };
        // With no patient selected there is a single box, so one Enter is enough.
        utils->setDetails(-1, -1);
        utils->purgePatient();
        QCOMPARE(seen, QStringList { QStringLiteral("There is no Patient selected, purge impossible !") });
        answer.stop();
        // The real box gave its text above; the same call is repeated with scripted boxes to check
        // the recorded caption as well. The record is cleared first so that the count of 1 covers
        // this call alone.
        DialogSeam::setScripted(true);
        DialogSeam::clearHistory();
        utils->purgePatient();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().caption, QStringLiteral("Clinova - Purge Patient"));
    }
};

CLINOVA_TEST_MAIN(TestHistories)
#include "tst_histories.moc"
