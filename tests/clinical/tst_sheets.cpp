// The clinical sheets: hospital (with and without indemnity), anaesthetic, euthanasia,
// post-care and custom sheets. The document each sheet gives the engine (its raw text and its
// parsed attributes), the questions and their captions, the preview through its real buttons,
// and the Documents row filed after "F5 Process" on each dialect.
#include <QDomDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "postop.h"
#include "sheetsfixture.h"
#include "ui_postop.h"

using namespace ClientDocFixture;
using namespace SheetsFixture;

namespace {
// The caller passes in the document because the returned element belongs to it. Keep that document
// in scope for as long as the element is read.
QDomElement parsed(const QString& xml, QDomDocument* doc)
{
    // setContent replaces whatever the document held, so complaintRows can parse two sheets into
    // one QDomDocument.
    doc->setContent(xml);
    return doc->documentElement();
}

QDomElement child(const QDomElement& root, const QString& name)
{
    // The search covers descendants at any depth and takes the first match. With no match the
    // result is a null element, and its attributes read as empty strings.
    return root.elementsByTagName(name).item(0).toElement();
}

// The attribute lines of the document's item element, as written.
QStringList itemLines(const QString& xml)
{
    // This works on the raw text because a parsed element would lose the order, indentation and
    // line layout of the attributes, which the callers compare.
    const qsizetype start = xml.indexOf(QLatin1String("  <item\n"));
    if (start < 0)
        return QStringList();
    // The search for the closing mark starts at the item, since the head element closes with the
    // same "  />" line earlier in the text. The opening line "  <item" plus its line break is 8
    // characters, hence the two 8s below. An item holding one line, eaten="NO", gives a list with
    // that single line and its indentation.
    const qsizetype end = xml.indexOf(QLatin1String("  />\n"), start);
    return xml.mid(start + 8, end - start - 8).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A snapshot of the Documents table: the row count together with the values of one row. The zero
// and empty defaults remain when the table has no row or the query fails.
struct Filed {
    int rows = 0;
    QString title, category, vet, contents;
    int pet = 0;
};

// The query has no ORDER BY, so the values describe a known row just when the table holds exactly
// one. The tests therefore compare rows with 1 before they look at the other fields.
Filed filed()
{
    Filed f;
    f.rows = count(QStringLiteral("Documents"));
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT Title, Category, Vet, PetNumber, Contents FROM Documents")) && q.next()) {
        f.title = Utility::storedText(q.value(0));
        f.category = Utility::storedText(q.value(1));
        f.vet = Utility::storedText(q.value(2));
        f.pet = q.value(3).toInt();
        f.contents = Utility::storedText(q.value(4));
    }
    return f;
}

// A pointer to a member function of Utility, so that a data row can carry the sheet to print and
// the test can call it on the fixture's object.
typedef void (Utility::*SheetOperation)();
} // namespace
// QtTest stores column values by meta type, so addColumn and QFETCH need this declaration. It has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SheetOperation)

class TestSheets : public QObject
{
    Q_OBJECT

    Script script;

private slots:
    // QtTest calls init before each data row, so answers, previews and dialog handlers left over
    // from one row cannot reach the next.
    void init() { script = Script(); }
    void cleanup()
    {
        // QtTest runs cleanup after a failed check as well, which returns early from the test
        // function. Teardown placed at the end of a test would be skipped in that case.
        release();
        Clock::reset();
    }

    // ---- the shape every sheet shares ----

    void noPatient_data()
    {
        // Five sheets with two selections give ten rows. The value -1 stands for "nothing
        // selected", first for client and pet together, then for the pet alone.
        QTest::addColumn<SheetOperation>("operation");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("pet");
        const struct {
            const char* name;
            SheetOperation op;
            const char* caption;
        } sheets[] = {
            {"hospital", &Utility::printHospitalSheet, "Print Hospital Sheet"},
            {"anaesthetic", &Utility::printAnaestheticSheet, "Print Anaesthetic Sheet"},
            {"euthanasia", &Utility::printEuthanasiaSheet, "Print Euthanasia Sheet"},
            {"post care", &Utility::printPostCareSheet, "Print Post Operative Care  Sheet"},
            {"custom", &Utility::printCustomSheet, "Print Custom Sheet"},
        };
        // The caption travels with the operation because the warning has to appear under the
        // caption of the sheet that was asked for.
        for (const auto& s : sheets) {
            QTest::addRow("%s, no client", s.name) << s.op << s.caption << -1 << -1;
            QTest::addRow("%s, client without pet", s.name) << s.op << s.caption << account << -1;
        }
    }
    // No selection: the warning under the sheet's caption and nothing else (no question, no
    // statement: the tables are gone, so a statement would show an error).
    void noPatient()
    {
        QFETCH(SheetOperation, operation);
        QFETCH(QString, caption);
        QFETCH(int, account);
        QFETCH(int, pet);
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // The tables go after the fixture has been set up, since the setup needs them. Documents
        // stays so that it can still be counted at the end.
        QVERIFY(run(QStringLiteral("DROP TABLE HospitalQ")) && run(QStringLiteral("DROP TABLE Patient")));
        utils->setDetails(account, pet);
        // Clearing here limits the history to what the sheet operation itself shows, which makes
        // the exact count of one record below meaningful.
        DialogSeam::clearHistory();
        (utils->*operation)();
        const QList<DialogSeam::Record> records = DialogSeam::history();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().icon, QMessageBox::Warning);
        QCOMPARE(records.first().caption, caption);
        QCOMPARE(records.first().text, QStringLiteral("You have not selected a valid patient."));
        QCOMPARE(records.first().buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(count(QStringLiteral("Documents")), 0);
    }

    // ---- hospital and anaesthetic ----

    void admissionDocument_data()
    {
        // The two answers are QVariant columns because a box can also be closed without an answer,
        // which a plain string column could not tell apart from a button text.
        QTest::addColumn<bool>("hospital");
        QTest::addColumn<QVariant>("indemnity");
        QTest::addColumn<QVariant>("eaten");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("eatenValue");
        // An invalid QVariant plays the part of a box closed without pressing a button.
        const QVariant yes = QStringLiteral("&Yes"), no = QStringLiteral("&No"), closed = QVariant();
        QTest::newRow("hospital, indemnity yes, eaten yes") << true << yes << yes << "HosptialIndemnity" << "YES";
        QTest::newRow("hospital, indemnity no, eaten no") << true << no << no << "Hosptial" << "NO";
        // Closing the boxes has to give the same document as answering no twice: the type without
        // indemnity and eaten="NO".
        QTest::newRow("hospital, boxes closed") << true << closed << closed << "Hosptial" << "NO";
        // The anaesthetic sheet has no indemnity question, so the second column is unused in these
        // two rows and the test does not queue it.
        QTest::newRow("anaesthetic, eaten yes") << false << QVariant() << yes << "Anaesthetic" << "YES";
        QTest::newRow("anaesthetic, eaten no") << false << QVariant() << no << "Anaesthetic" << "NO";
    }
    void admissionDocument()
    {
        QFETCH(bool, hospital);
        QFETCH(QVariant, indemnity);
        QFETCH(QVariant, eaten);
        QFETCH(QString, type);
        QFETCH(QString, eatenValue);
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // Markup, quotes, an ampersand and a line break in the complaint show as typed.
        const QString complaint = QStringLiteral("<b>Rex</b> & \"Co\"\nsecond line");
        // The entry must exist before the sheet is printed, because the sheet reads the complaint
        // from the database.
        QVERIFY(hospitalEntry(7, complaint));
        if (hospital)
            script.messages << indemnity;
        // Answers are taken in the order the questions appear, so the indemnity answer has to be
        // queued ahead of this one. Swapping them would exchange the answers without an error in
        // the queue itself.
        script.messages << eaten;
        if (hospital)
            utils->printHospitalSheet();
        else
            utils->printAnaestheticSheet();

        const QString caption = hospital ? QStringLiteral("Print Hospital Sheet") : QStringLiteral("Print Anaesthetic Sheet");
        const QList<DialogSeam::Record> questions = shown(QStringLiteral("message"));
        // With a single question, first() and last() are the same record, so the check on the
        // eaten question below serves both sheets.
        QCOMPARE(questions.size(), hospital ? 2 : 1);
        if (hospital)
            QCOMPARE(questions.first().text, QStringLiteral("Do you wish to include an indemnity form ?"));
        QCOMPARE(questions.last().text, QStringLiteral("Has this animal eaten ?"));
        for (const DialogSeam::Record& q : questions) {
            QCOMPARE(q.caption, caption);
            QCOMPARE(q.icon, QMessageBox::Information);
            // The extra parentheses keep the comma inside the braces from being read as a
            // separator between the macro's arguments.
            QCOMPARE(q.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
        }

        const QString xml = lastDocument();
        QDomDocument doc;
        const QDomElement root = parsed(xml, &doc);
        QCOMPARE(root.tagName(), QStringLiteral("orlenda"));
        const QDomElement head = child(root, QStringLiteral("head"));
        QCOMPARE(head.attribute(QStringLiteral("type")), type);
        QCOMPARE(head.attribute(QStringLiteral("printer")), QStringLiteral("Mail"));
        QCOMPARE(head.attribute(QStringLiteral("number")), QStringLiteral("0"));
        QCOMPARE(head.attribute(QStringLiteral("date")), QStringLiteral("2024-03-05"));
        QCOMPARE(head.attribute(QStringLiteral("patient")), QStringLiteral("Rex"));
        // attribute() returns an empty string for a missing attribute, so absence has to be tested
        // with hasAttribute.
        QVERIFY(!head.hasAttribute(QStringLiteral("auto")));
        QVERIFY(!head.hasAttribute(QStringLiteral("preview")));
        // Both sheets write a single item and no tail element; the count covers the entire
        // document.
        QCOMPARE(root.elementsByTagName(QStringLiteral("item")).count(), 1);
        QCOMPARE(root.elementsByTagName(QStringLiteral("tail")).count(), 0);
        const QStringList lines = itemLines(xml);
        // Two lines in a fixed order: the complaint first, then the eaten answer.
        QCOMPARE(lines.size(), 2);
        // Just the beginning of the complaint line is compared here, as the rest holds escaped
        // text. Its content is checked through the preview further down.
        QVERIFY2(lines.at(0).startsWith(QLatin1String("    complaint=\"")), qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("    eaten=\"%1\"").arg(eatenValue));
        QCOMPARE(child(root, QStringLiteral("item")).attribute(QStringLiteral("eaten")), eatenValue);
        // The document ends with the item's closing mark directly followed by the root's, so
        // nothing may be written after the item.
        QVERIFY(xml.endsWith(QLatin1String("  />\n</orlenda>\n")));

        // The preview shows the complaint as typed, its line break as a break.
        QCOMPARE(script.previewTexts.size(), 1);
        // The expected text has a blank before the line break that the typed complaint lacks. It
        // comes from the preview's plain text, so keep it when editing this string.
        QVERIFY2(script.previewTexts.first().contains(QStringLiteral("<b>Rex</b> & \"Co\" \nsecond line")),
                 qPrintable(script.previewTexts.first()));
        // The heading tells the two templates apart, which shows that the document type picked the
        // right one.
        QVERIFY(script.previewTexts.first().contains(hospital ? QStringLiteral("Hospital Admission") : QStringLiteral("Anaesthetic Record")));
        if (type == QLatin1String("HosptialIndemnity"))
            QVERIFY(script.previewTexts.first().contains(QStringLiteral("Consent and indemnity")));
        else
            QVERIFY(!script.previewTexts.first().contains(QStringLiteral("indemnity")));
        QCOMPARE(count(QStringLiteral("Documents")), 0); // closed: nothing filed
    }

    // Enter on the real boxes presses their default button, "&No".
    void enterAnswersNo()
    {
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // From here real message boxes open, so their default button and key handling are
        // exercised instead of queued answers. Scripting has to be switched on again before the
        // test ends.
        DialogSeam::setScripted(false);
        QStringList boxes;
        // A modal box runs its own event loop and blocks printHospitalSheet. The timer keeps
        // firing inside that loop, which is how the test can operate the windows from outside the
        // blocked call.
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&boxes] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // A later tick can find the same box still open. Comparing its text with the last
                // one recorded avoids a second key press; it works because the two questions have
                // different texts.
                if (!boxes.isEmpty() && boxes.last() == box->text())
                    return;
                boxes << box->text();
                // The default button is compared by text before Return is pressed, so the test
                // names the button as well as proving its effect.
                QCOMPARE(box->defaultButton()->text(), QStringLiteral("&No"));
                QTest::keyClick(box, Qt::Key_Return);
            } else if (auto* engine = qobject_cast<DocPrint*>(modal)) {
                // After the questions the modal window is the preview. Clicking this button ends
                // it, which lets printHospitalSheet return.
                engine->pushButton4->click();
            }
        });
        // The timer has to run before the sheet is printed, because the next call does not return
        // until the last window is closed.
        driver.start(20);
        utils->printHospitalSheet();
        driver.stop();
        DialogSeam::setScripted(true);
        QCOMPARE(boxes, (QStringList{QStringLiteral("Do you wish to include an indemnity form ?"),
                                     QStringLiteral("Has this animal eaten ?")}));
        QDomDocument doc;
        const QDomElement root = parsed(lastDocument(), &doc);
        // The document confirms that Return counted as no for both questions: the type lacks the
        // indemnity part and eaten is NO.
        QCOMPARE(child(root, QStringLiteral("head")).attribute(QStringLiteral("type")), QStringLiteral("Hosptial"));
        QCOMPARE(child(root, QStringLiteral("item")).attribute(QStringLiteral("eaten")), QStringLiteral("NO"));
    }

    // A pet without a hospital entry gets an empty complaint; with two entries the newest counts.
    void complaintRows()
    {
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        utils->printAnaestheticSheet();
        QDomDocument doc;
        // The sheet is still written when the complaint query finds no row. A null QString
        // compares equal to an empty one, so this accepts an empty attribute.
        QCOMPARE(child(parsed(lastDocument(), &doc), QStringLiteral("item")).attribute(QStringLiteral("complaint")), QString());
        // The entries are added after the first print, so one test covers the change from no entry
        // to several.
        QVERIFY(hospitalEntry(3, QStringLiteral("older stay")) && hospitalEntry(9, QStringLiteral("newest stay")));
        utils->printAnaestheticSheet();
        QCOMPARE(child(parsed(lastDocument(), &doc), QStringLiteral("item")).attribute(QStringLiteral("complaint")),
                 QStringLiteral("newest stay"));
    }

    // ---- the installed templates ----

    void installedTemplates_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("heading");
        // Each sheet has two expected headings, one for the page layout and one for the slip
        // layouts, since the installed templates word them differently.
        const struct {
            const char* sheet;
            const char* page;
            const char* slip;
        } sheets[] = {{"hospital", "Hospital Admission Sheet", "HOSPITAL ADMISSION"},
                      {"indemnity", "Consent and indemnity", "I consent to the treatment"},
                      {"anaesthetic", "Anaesthetic Record", "ANAESTHETIC RECORD"},
                      {"euthanasia", "Consent to Euthanasia", "CONSENT TO EUTHANASIA"},
                      {"postcare", "Post-Operative Care Instructions", "POST-OPERATIVE CARE"}};
        // Five sheets in three modes give fifteen rows. The slip heading is expected for both slip
        // and slip40, the page heading for the remaining mode.
        for (const auto& s : sheets)
            for (const char* mode : {"", "slip", "slip40"})
                QTest::addRow("%s %s", s.sheet, *mode ? mode : "page") << s.sheet << mode << (*mode ? s.slip : s.page);
    }
    // Every sheet renders from its installed head, item and tail in each output mode of the
    // mail printer, and offers its CSV export.
    void installedTemplates()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, mode);
        QFETCH(QString, heading);
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // The mode has to be stored before the sheet is printed, as it decides which template
        // files are used.
        settings->setValue(QStringLiteral("/MailPrinter/Mode"), mode);
        QVERIFY(hospitalEntry(7, QStringLiteral("Vomiting since Sunday, bloods to be taken before any fluids are given")));
        // This handler stands in for the user of the post-care dialog: it fills in the fields and
        // returns 1, the value of QDialog::Accepted. It is set for each sheet, although the others
        // do not depend on it.
        script.dialog = [](QDialog* d) {
            auto* dialog = qobject_cast<PostOp*>(d);
            dialog->ui->lineEdit1->setText(QStringLiteral("Bland food only"));
            dialog->ui->checkBox2->setChecked(true);
            return 1;
        };
        // The queue suits the hospital sheet, which takes both answers. The anaesthetic sheet asks
        // one question, so it takes the first answer and leaves the second; the euthanasia sheet
        // asks nothing.
        script.messages << QVariant(sheet == QLatin1String("indemnity") ? QStringLiteral("&Yes") : QStringLiteral("&No"));
        script.messages << QVariant(QStringLiteral("&Yes"));
        script.previews << QStringLiteral("process");
        if (sheet == QLatin1String("hospital") || sheet == QLatin1String("indemnity"))
            utils->printHospitalSheet();
        else if (sheet == QLatin1String("anaesthetic"))
            utils->printAnaestheticSheet();
        else if (sheet == QLatin1String("euthanasia"))
            utils->printEuthanasiaSheet();
        else
            utils->printPostCareSheet();
        // The questions carry the Information icon, so a message with another icon means that
        // something went wrong while printing.
        for (const DialogSeam::Record& r : shown(QStringLiteral("message")))
            QVERIFY2(r.icon == QMessageBox::Information, qPrintable(r.text)); // no missing template
        QCOMPARE(script.previewTexts.size(), 1);
        const QString preview = script.previewTexts.first();
        QVERIFY2(preview.contains(heading), qPrintable(preview));
        QVERIFY(preview.contains(QStringLiteral("Rex")));
        // A short fragment is enough here. Looking for the full complaint would tie the test to
        // where a layout breaks its lines.
        if (sheet == QLatin1String("hospital") || sheet == QLatin1String("anaesthetic"))
            QVERIFY2(preview.contains(QStringLiteral("bloods to be")), qPrintable(preview));
        if (sheet == QLatin1String("postcare")) {
            QVERIFY(preview.contains(QStringLiteral("Bland food only")));
            // The expected date is ten days after 5 March 2024, the date found in the documents
            // and titles. dateText is used so that the format is defined in one place.
            QVERIFY(preview.contains(PostOp::dateText(QDate(2024, 3, 15))));
        }
        QVERIFY(utils->docPrint->csvSupported);
        // One "process" was queued, so one filed row is expected in each mode.
        QCOMPARE(count(QStringLiteral("Documents")), 1);
    }

    // ---- filing, on each dialect ----

    void filing_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("title");
        // Three dialects with four sheets give twelve rows. The dialect travels as an int and is
        // cast back to the enum where it is used.
        for (int d : {TestDb::SQLite, TestDb::MySQL, TestDb::PostgreSQL}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            // The title holds the day without a leading zero, the month with two digits and a
            // two-digit year, so 2024-03-05 becomes 5/03/24. The indemnity form does not change
            // the title.
            QTest::addRow("%s hospital", qPrintable(name)) << d << "hospital" << "Hospital 5/03/24";
            QTest::addRow("%s hospital with indemnity", qPrintable(name)) << d << "indemnity" << "Hospital 5/03/24";
            QTest::addRow("%s anaesthetic", qPrintable(name)) << d << "anaesthetic" << "Anaesthetic 5/03/24";
            QTest::addRow("%s euthanasia", qPrintable(name)) << d << "euthanasia" << "Euthanasia 5/03/24";
        }
    }
    // "Close" files nothing; "F5 Process" files one row with the dated title, "Patient", the
    // pet, the initials and the preview's text.
    void filing()
    {
        QFETCH(int, dialect);
        QFETCH(QString, sheet);
        QFETCH(QString, title);
        TestDb db;
        SHEETS_START(db, TestDb::Dialect(dialect), script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // The apostrophe would end an SQL string literal that was put together without quoting,
        // and the tags and ampersand would be altered by a missing escape. The text has to survive
        // storage, printing and filing.
        QVERIFY(hospitalEntry(7, QStringLiteral("O'Brien's dog: <b>limping</b> & \"sore\"")));
        // The lambda runs twice in a test. It queues fresh answers on each run because the first
        // run uses up the earlier ones.
        auto runSheet = [&] {
            if (sheet == QLatin1String("hospital") || sheet == QLatin1String("indemnity")) {
                script.messages << QVariant(sheet == QLatin1String("indemnity") ? QStringLiteral("&Yes") : QStringLiteral("&No"))
                                << QVariant(QStringLiteral("&Yes"));
                utils->printHospitalSheet();
            } else if (sheet == QLatin1String("anaesthetic")) {
                script.messages << QVariant(QStringLiteral("&No"));
                utils->printAnaestheticSheet();
            } else {
                utils->printEuthanasiaSheet();
            }
        };
        // Closing comes first, while the table is still empty. That way the single row found later
        // can only come from the processed preview.
        script.previews << QStringLiteral("close");
        runSheet();
        QCOMPARE(script.previewTexts.size(), 1);
        QCOMPARE(count(QStringLiteral("Documents")), 0);

        script.previews << QStringLiteral("process");
        runSheet();
        // previewTexts adds up over both runs, so the second run brings it to two.
        QCOMPARE(script.previewTexts.size(), 2);
        const Filed f = filed();
        QCOMPARE(f.rows, 1);
        QCOMPARE(f.title, title);
        QCOMPARE(f.category, QStringLiteral("Patient"));
        QCOMPARE(f.pet, pet);
        QCOMPARE(f.vet, QStringLiteral("JvW"));
        // The filed text is the preview's text without leading and trailing white space.
        QCOMPARE(f.contents, utils->docPrint->previewText().trimmed());
        // The client's name contains an ampersand and angle brackets, so this shows that the
        // head's values are escaped as well as the complaint.
        QVERIFY2(script.previewTexts.last().contains(QStringLiteral("Mrs J Smith & <Co>")), qPrintable(script.previewTexts.last()));
        if (sheet != QLatin1String("euthanasia"))
            QVERIFY2(script.previewTexts.last().contains(QStringLiteral("O'Brien's dog: <b>limping</b> & \"sore\"")),
                     qPrintable(script.previewTexts.last()));
        else
            QCOMPARE(lastDocument().count(QLatin1String("<item")), 0);
        // The history covers both runs: the hospital sheet asks two questions each time, giving 4,
        // the anaesthetic sheet one, giving 2, and the euthanasia sheet none.
        QVERIFY(shown(QStringLiteral("message")).size() == (sheet == QLatin1String("euthanasia") ? 0 : sheet == QLatin1String("anaesthetic") ? 2 : 4));
    }

    void failingComplaint_data() { addDialectRows(); }
    // The complaint statement fails: the database error, no eaten question, no preview, no row.
    void failingComplaint()
    {
        QFETCH(int, dialect);
        TestDb db;
        SHEETS_START(db, TestDb::Dialect(dialect), script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // The table is dropped after the setup, so the first statement to miss it is the one that
        // reads the complaint.
        QVERIFY(run(QStringLiteral("DROP TABLE HospitalQ")));
        // One answer suffices, because printing stops before the eaten question is reached.
        script.messages << QVariant(QStringLiteral("&Yes"));
        utils->printHospitalSheet();
        const QList<DialogSeam::Record> messages = shown(QStringLiteral("message"));
        // The indemnity question is asked before the database is read, so it comes first and the
        // error second.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first().text, QStringLiteral("Do you wish to include an indemnity form ?"));
        QCOMPARE(messages.last().icon, QMessageBox::Warning);
        QVERIFY2(messages.last().text.contains(QStringLiteral("SELECT Complaint FROM HospitalQ")), qPrintable(messages.last().text));
        // The preview would appear in the history as a dialog, so zero dialogs means that printing
        // stopped before it.
        QCOMPARE(shown(QStringLiteral("dialog")).size(), 0);
        QCOMPARE(count(QStringLiteral("Documents")), 0);
    }

    // ---- post-care ----

    void postCarePatient_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("shownName");
        // The order of each list matters, as the test compares by position: gender is "him",
        // genderp "he" and genderpp "his" in the male set.
        QTest::addColumn<QStringList>("pronouns"); // gender, genderp, genderpp
        const QStringList male{QStringLiteral("him"), QStringLiteral("he"), QStringLiteral("his")};
        const QStringList female{QStringLiteral("her"), QStringLiteral("she"), QStringLiteral("her")};
        // The first letter of the name is made upper case and the remainder lower case, so REX
        // becomes Rex.
        QTest::newRow("Male") << "REX" << "Male" << "Rex" << male;
        QTest::newRow("Neutered") << "rex" << "Neutered" << "Rex" << male;
        QTest::newRow("?") << "x" << "?" << "X" << male;
        // The comparison of the sex respects case: "Male", "Neutered" and "?" give the male set,
        // while "male" falls through to the female set like other values.
        QTest::newRow("male in lower case") << "Bella" << "male" << "Bella" << female;
        // Only the first letter of the whole name is raised, not that of each word: BELLA JANE
        // becomes "Bella jane".
        QTest::newRow("Female") << "BELLA JANE" << "Female" << "Bella jane" << female;
        // An empty name has no first letter to change and stays empty.
        QTest::newRow("Spayed") << "" << "Spayed" << "" << female;
        QTest::newRow("no sex") << "Bella" << "" << "Bella" << female;
    }
    void postCarePatient()
    {
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(QString, shownName);
        QFETCH(QStringList, pronouns);
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, name, sex);
        // The dialog is accepted untouched, since the patient's attributes do not depend on its
        // fields.
        script.dialog = [](QDialog*) { return 1; };
        // A processed preview ends the sheet. After a closed one the dialog would be shown again,
        // and this handler would accept it without end.
        script.previews << QStringLiteral("process");
        utils->printPostCareSheet();
        QDomDocument doc;
        const QDomElement item = child(parsed(lastDocument(), &doc), QStringLiteral("item"));
        QCOMPARE(item.attribute(QStringLiteral("patient")), shownName);
        QCOMPARE(item.attribute(QStringLiteral("gender")), pronouns.at(0));
        QCOMPARE(item.attribute(QStringLiteral("genderp")), pronouns.at(1));
        QCOMPARE(item.attribute(QStringLiteral("genderpp")), pronouns.at(2));
    }

    // A pet number without a row: an empty name and the female set.
    void postCareWithoutRow()
    {
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // The client stays valid and the pet number is positive, so the selection passes the
        // patient check and the lookup simply finds nothing. That is treated as empty data, unlike
        // a failing statement, which stops the sheet.
        utils->setDetails(account, 999);
        script.dialog = [](QDialog*) { return 1; };
        script.previews << QStringLiteral("process");
        utils->printPostCareSheet();
        QDomDocument doc;
        const QDomElement item = child(parsed(lastDocument(), &doc), QStringLiteral("item"));
        QCOMPARE(item.attribute(QStringLiteral("patient")), QString());
        QCOMPARE(item.attribute(QStringLiteral("genderp")), QStringLiteral("she"));
    }

    void postCareLoop_data() { addDialectRows(); }
    // Closed twice, then processed: the dialog shows three times with the entries kept, one row
    // holds the third showing's values.
    void postCareLoop()
    {
        QFETCH(int, dialect);
        TestDb db;
        SHEETS_START(db, TestDb::Dialect(dialect), script, QStringLiteral("REX"), QStringLiteral("Male"));
        // These variables are captured by reference and updated inside the dialog handler, so they
        // must outlive the printPostCareSheet call.
        QStringList dietsSeen;
        int showings = 0;
        script.dialog = [&](QDialog* d) {
            auto* dialog = qobject_cast<PostOp*>(d);
            // Returning 0 cancels the dialog, which ends the sheet's loop should another kind of
            // dialog ever arrive here.
            if (!dialog)
                return 0;
            ++showings;
            // The diet is read before it is overwritten, so the list records what the previous
            // showing left behind: nothing, then "diet of showing 1", then "diet of showing 2".
            dietsSeen << dialog->ui->lineEdit1->text();
            dialog->ui->lineEdit1->setText(QStringLiteral("diet of showing %1").arg(showings));
            dialog->ui->lineEdit4->setText(QStringLiteral("Keep \"quiet\" & warm\nsecond line"));
            // The box is checked in the third showing alone, so the processed document has to
            // reflect the last state and not an earlier one.
            dialog->ui->checkBox2->setChecked(showings == 3);
            return 1;
        };
        // The two closed previews send control back to the dialog; the processed one ends the
        // loop.
        script.previews << QStringLiteral("close") << QStringLiteral("close") << QStringLiteral("process");
        utils->printPostCareSheet();
        QCOMPARE(showings, 3);
        QCOMPARE(dietsSeen, (QStringList{QString(), QStringLiteral("diet of showing 1"), QStringLiteral("diet of showing 2")}));
        QCOMPARE(script.previewTexts.size(), 3);

        const QString xml = lastDocument();
        QDomDocument doc;
        const QDomElement root = parsed(xml, &doc);
        const QDomElement head = child(root, QStringLiteral("head"));
        QCOMPARE(head.attribute(QStringLiteral("type")), QStringLiteral("Postcare"));
        QCOMPARE(head.attribute(QStringLiteral("printer")), QStringLiteral("Mail"));
        QVERIFY(!head.hasAttribute(QStringLiteral("auto")) && !head.hasAttribute(QStringLiteral("preview")));
        // The names are taken from the raw lines because their order is part of what is checked. A
        // line such as diet="..." is trimmed and cut at its first equals sign, leaving diet.
        QStringList names;
        for (const QString& line : itemLines(xml))
            names << line.trimmed().section(QLatin1Char('='), 0, 0);
        QCOMPARE(names, (QStringList{QStringLiteral("patient"), QStringLiteral("gender"), QStringLiteral("genderp"),
                                     QStringLiteral("genderpp"), QStringLiteral("procedure"), QStringLiteral("exercise"),
                                     QStringLiteral("diet"), QStringLiteral("checkup"), QStringLiteral("suture"),
                                     QStringLiteral("bandage"), QStringLiteral("other"), QStringLiteral("medication"),
                                     QStringLiteral("instructions")}));
        const QDomElement item = child(root, QStringLiteral("item"));
        // The handler does not touch the procedure or the exercise, so these are the values the
        // dialog starts with.
        QCOMPARE(item.attribute(QStringLiteral("procedure")), QStringLiteral("Soft Tissue Surgery"));
        QCOMPARE(item.attribute(QStringLiteral("exercise")), QStringLiteral("Normal regular exercise"));
        QCOMPARE(item.attribute(QStringLiteral("diet")), QStringLiteral("diet of showing 3"));
        QCOMPARE(item.attribute(QStringLiteral("checkup")), QString());
        QCOMPARE(item.attribute(QStringLiteral("suture")), PostOp::dateText(QDate(2024, 3, 15)));
        // One level of escaping remains after parsing: the quote is still written as an entity and
        // the line break as a backslash followed by n. The ampersand was escaped once and is back
        // to a plain character.
        QCOMPARE(item.attribute(QStringLiteral("instructions")), QStringLiteral("Keep &quot;quiet&quot; & warm\\nsecond line"));
        // In the raw text the quote's entity has its own ampersand escaped, giving "&amp;quot;".
        // Parsing undoes one of the two levels, which explains the difference from the line above.
        QVERIFY(xml.contains(QStringLiteral("    instructions=\"Keep &amp;quot;quiet&amp;quot; &amp; warm\\nsecond line\"\n")));
        // In the preview both levels are resolved: real quotes and a real line break, again with a
        // blank before the break.
        QVERIFY(script.previewTexts.last().contains(QStringLiteral("Keep \"quiet\" & warm \nsecond line")));

        const Filed f = filed();
        QCOMPARE(f.rows, 1);
        QCOMPARE(f.title, QStringLiteral("PostCare 5/03/24"));
        QCOMPARE(f.category, QStringLiteral("Patient"));
        QCOMPARE(f.pet, pet);
        QVERIFY(f.contents.contains(QStringLiteral("diet of showing 3")));
        // The values of closed previews must not leak into the filed text.
        QVERIFY(!f.contents.contains(QStringLiteral("diet of showing 2")));
        // This sentence and the next prove that the adjusted name and the male pronouns reach the
        // template: REX is printed as Rex, with "him" and "his".
        QVERIFY(script.previewTexts.last().contains(QStringLiteral("Rex has had Soft Tissue Surgery today")));
        QVERIFY(script.previewTexts.last().contains(QStringLiteral("Do not let him lick or chew at his wound")));
    }

    void postCareCancel_data()
    {
        // The value is the number of times the dialog is accepted before it is cancelled.
        QTest::addColumn<int>("closedPreviews");
        QTest::newRow("cancelled at once") << 0;
        QTest::newRow("cancelled after a closed preview") << 1;
    }
    void postCareCancel()
    {
        QFETCH(int, closedPreviews);
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        int showings = 0;
        // The counter is raised before the comparison. With closedPreviews 1 the first showing
        // gives 1 <= 1 and accepts, the second 2 <= 1 and cancels. No preview action is queued,
        // and an unqueued preview counts as closed, so the dialog returns.
        script.dialog = [&](QDialog*) { return ++showings <= closedPreviews ? 1 : 0; };
        utils->printPostCareSheet();
        QCOMPARE(showings, closedPreviews + 1);
        // One preview per accepted dialog; the cancelled showing adds none and files nothing.
        QCOMPARE(script.previewTexts.size(), closedPreviews);
        QCOMPARE(count(QStringLiteral("Documents")), 0);
    }

    void postCareFailingStatement()
    {
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        QVERIFY(run(QStringLiteral("DROP TABLE Patient")));
        int showings = 0;
        // The handler is there to count. The patient is read before the dialog opens, so a failing
        // statement must leave the counter at zero.
        script.dialog = [&](QDialog*) { return ++showings; };
        utils->printPostCareSheet();
        QCOMPARE(showings, 0);
        QCOMPARE(shown(QStringLiteral("message")).size(), 1);
        QVERIFY(shown(QStringLiteral("message")).first().text.contains(QStringLiteral("SELECT Name,Sex FROM Patient")));
    }

    // ---- custom sheets ----

    void customListing_data()
    {
        // The mode is a QVariant so that a row can leave the setting unwritten, which differs from
        // storing some value.
        QTest::addColumn<QVariant>("mode");
        QTest::addColumn<QStringList>("names");
        // Without a mode the slip40 templates are listed. PreHeadOpHead becomes PreOp because each
        // "Head" in the name is removed, not just the last.
        QTest::newRow("mode absent") << QVariant() << QStringList{QStringLiteral("Consent"), QStringLiteral("discharge"),
                                                                  QStringLiteral("PreOp")};
        // The page mode looks at the html templates. Con.sentHead.html is cut at its first full
        // stop and becomes Con.
        QTest::newRow("page") << QVariant(QStringLiteral("page")) << QStringList{QStringLiteral("Con"), QStringLiteral("Consent")};
        // The slip pattern matches the exact ending, so the slip40 files do not appear here.
        QTest::newRow("slip") << QVariant(QStringLiteral("slip")) << QStringList{QStringLiteral("Consent")};
        // The mode is compared with case, so "Page" is not the page mode and gives the same list
        // as an absent setting.
        QTest::newRow("another mode") << QVariant(QStringLiteral("Page")) << QStringList{QStringLiteral("Consent"), QStringLiteral("discharge"),
                                                                                        QStringLiteral("PreOp")};
    }
    // The head templates of the mode's pattern become sheet names (before the first full stop,
    // without "Head"), in name order ignoring case; names that are not plain are left out.
    void customListing()
    {
        QFETCH(QVariant, mode);
        QFETCH(QStringList, names);
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        // QTemporaryDir deletes the folder and its files when it goes out of scope at the end of
        // the test.
        QTemporaryDir attachments;
        const QString forms = attachments.path() + QStringLiteral("/Forms/");
        QDir().mkpath(forms);
        // Names meant to be left out: the hyphen in Bad-name, the empty name left by Head.slip40,
        // the .bak ending, the lower-case "head" and the .prm file.
        for (const char* file : {"ConsentHead.slip40", "dischargeHead.slip40", "PreHeadOpHead.slip40", "Bad-nameHead.slip40",
                                 "Head.slip40", "ConsentHead.slip40.bak", "consenthead.slip40", "Con.sentHead.html",
                                 "ConsentHead.html", "ConsentHead.slip", "Consent.prm"})
            QVERIFY(QFile(forms + QLatin1String(file)).open(QIODevice::WriteOnly));
        // This is a folder whose name fits the pattern, so the listing has to take files alone.
        QDir().mkpath(forms + QStringLiteral("FolderHead.slip40"));
        settings->setValue(QStringLiteral("/Global/attachmentDir"), attachments.path());
        if (mode.isValid())
            settings->setValue(QStringLiteral("/MailPrinter/Mode"), mode);
        utils->printCustomSheet(); // the choice is cancelled
        const QList<DialogSeam::Record> choices = shown(QStringLiteral("getItem"));
        QCOMPARE(choices.size(), 1);
        QCOMPARE(choices.first().caption, QStringLiteral("Select Custom Sheet"));
        QCOMPARE(choices.first().text, QStringLiteral("Sheet Name:"));
        // For a choice box the record's buttons hold the offered items and its value the
        // preselected one, which is the first name.
        QCOMPARE(choices.first().buttons, names);
        QCOMPARE(choices.first().value, names.first());
        QCOMPARE(shown(QStringLiteral("dialog")).size(), 0);
    }

    void customNoSheets()
    {
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        QTemporaryDir attachments;
        // The folder exists but is empty, so this is the case of no templates and not of a missing
        // folder.
        QDir().mkpath(attachments.path() + QStringLiteral("/Forms"));
        settings->setValue(QStringLiteral("/Global/attachmentDir"), attachments.path());
        utils->printCustomSheet();
        // The entire history is compared, so a choice box with an empty list would be noticed as
        // well.
        const QList<DialogSeam::Record> records = DialogSeam::history();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().caption, QStringLiteral("Print Custom Sheet"));
        QCOMPARE(records.first().text, QStringLiteral("No custom sheets are defined."));
    }

    void customSheet_data() { addDialectRows(); }
    // The prompts of the head and item files: exact attribute lines, Cancel keeping the default
    // as written, OK the resolved default; lines that are not plain attributes are skipped.
    void customSheet()
    {
        QFETCH(int, dialect);
        TestDb db;
        SHEETS_START(db, TestDb::Dialect(dialect), script, QStringLiteral("Rex"), QStringLiteral("Male"));
        QTemporaryDir attachments;
        const QString forms = attachments.path() + QStringLiteral("/Forms/");
        // The folder is created first, because QFile does not create missing folders. The file is
        // closed when the local object goes out of scope, before the sheet reads it.
        auto write = [](const QString& path, const QByteArray& bytes) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // No mode is set, so the listing looks for slip40 heads, while the text is rendered from
        // the html files. The sheet needs both to be chosen and shown.
        write(forms + QStringLiteral("ConsentHead.slip40"), "# listed in the default mode\n");
        write(forms + QStringLiteral("ConsentHead.html"),
              "<h1>Consent for <!--$patient--></h1>\n<p>Witness: <!--$witness--> Cell: <!--$phone--></p>\n");
        write(forms + QStringLiteral("ConsentItem.html"), "<p>Reason: <!--$reason--> Phone: <!--$cell--></p>\n");
        write(forms + QStringLiteral("Consent.hprm"),
              "Notes for the practice: this line is no prompt\n"
              "    witness=??Witness name??Nobody??\n"
              "\tphone=??Client cell?\?<!--$cell-->??anything after is ignored\n"
              "    cell=??The head has a cell already??u??\n"
              "    note=??no third marks\n"
              "    <b>x</b>=??Injected??y??\n"
              "    type=??Another type??z??\n"
              "    witness=??Witness again??w??\n"
              "    bad name=??Blank in the name??v??\n");
        // The item has its own set of names, so cell is accepted here although the head already
        // has one. The unknown placeholder of the last line resolves to nothing.
        write(forms + QStringLiteral("Consent.prm"),
              "  reason=??Reason??Routine??\n"
              "  cell=??Cell?\?<!--$cell-->??\n"
              "  other=??Other placeholder?\?<!--$fax-->??\n");
        settings->setValue(QStringLiteral("/Global/attachmentDir"), attachments.path());
        // The inputs are used up in the order of the questions: the sheet, two head prompts, three
        // item prompts. An invalid QVariant is Cancel, and "=" accepts the value offered.
        script.inputs << QVariant(QStringLiteral("Consent"))              // the sheet
                      << QVariant(QStringLiteral("Dr <A> & \"B\"")) << QVariant() // witness typed; cell cancelled
                      << QVariant(QStringLiteral("=")) << QVariant(QStringLiteral("=")) << QVariant(QStringLiteral("="));
        script.previews << QStringLiteral("process");
        utils->printCustomSheet();

        const QList<DialogSeam::Record> prompts = shown(QStringLiteral("getText"));
        // Two prompts from the head file and three from the item file; the skipped lines must not
        // ask anything.
        QCOMPARE(prompts.size(), 5);
        const char* const expected[][2] = {{"Witness name", "Nobody"}, {"Client cell", "082 000 0000"}, {"Reason", "Routine"},
                                           {"Cell", "082 000 0000"}, {"Other placeholder", ""}};
        // The value is the default as offered to the user, with placeholders already resolved: the
        // phone prompt shows 082 000 0000, not the placeholder.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(prompts.at(i).caption, QStringLiteral("Clinova"));
            QCOMPARE(prompts.at(i).text, QLatin1String(expected[i][0]));
            QCOMPARE(prompts.at(i).value, QLatin1String(expected[i][1]));
        }

        const QString xml = lastDocument();
        // The engine's copy: it reads "&quot;" as text ("&amp;quot;"), which HTML then shows as a quote.
        // The head prompts follow the head writer's last attribute.
        const qsizetype afterHead = xml.indexOf(QLatin1Char('\n'), xml.indexOf(QLatin1String("\n    aline7_a=\"")) + 1) + 1;
        // The position after aline7_a's line is found by stepping past the line break that begins
        // the match, then searching for the next one. The text from there on holds just what the
        // prompt files added and the item.
        QVERIFY(afterHead > 0);
        // The lines keep the indentation of their prompt files: four blanks, a tab, two blanks.
        // The cancelled phone prompt keeps its placeholder as escaped text, while the accepted
        // cell prompt holds the resolved number.
        QCOMPARE(xml.mid(afterHead),
                 QStringLiteral("    witness=\"Dr &amp;lt;A&amp;gt; &amp; &amp;quot;B&amp;quot;\"\n"
                                "\tphone=\"&amp;lt;!--$cell--&amp;gt;\"\n"
                                "  />\n"
                                "  <item\n"
                                "  reason=\"Routine\"\n"
                                "  cell=\"082 000 0000\"\n"
                                "  other=\"\"\n"
                                "  />\n"
                                "</orlenda>\n"));
        QDomDocument doc;
        const QDomElement head = child(parsed(xml, &doc), QStringLiteral("head"));
        // The type line of the prompt file was skipped, so the sheet's own name is still the type.
        QCOMPARE(head.attribute(QStringLiteral("type")), QStringLiteral("Consent"));
        QVERIFY(!head.hasAttribute(QStringLiteral("auto")) && !head.hasAttribute(QStringLiteral("preview")));
        QCOMPARE(script.previewTexts.size(), 1);
        // The typed markup shows as plain characters, and the placeholder kept by Cancel is
        // printed as text, not resolved a second time.
        QVERIFY2(script.previewTexts.first().contains(QStringLiteral("Witness: Dr <A> & \"B\" Cell: <!--$cell-->")),
                 qPrintable(script.previewTexts.first()));
        // The item's cell attribute fills the Phone placeholder, so the item template reads the
        // item's own attributes.
        QVERIFY(script.previewTexts.first().contains(QStringLiteral("Reason: Routine Phone: 082 000 0000")));

        const Filed f = filed();
        QCOMPARE(f.rows, 1);
        QCOMPARE(f.title, QStringLiteral("Consent 5/03/24"));
        QCOMPARE(f.category, QStringLiteral("Patient"));
        QCOMPARE(f.pet, pet);
    }

    // Without prompt files the head writer's attributes and an empty item; a long sheet name
    // is cut before the date when filed.
    void customSheetWithoutPrompts_data() { addDialectRows(); }
    void customSheetWithoutPrompts()
    {
        QFETCH(int, dialect);
        TestDb db;
        SHEETS_START(db, TestDb::Dialect(dialect), script, QStringLiteral("Rex"), QStringLiteral("Male"));
        QTemporaryDir attachments;
        const QString forms = attachments.path() + QStringLiteral("/Forms/");
        QDir().mkpath(forms);
        // The name has 66 characters, more than a filed title can hold once the date is added. It
        // uses letters and underscores so that the listing accepts it.
        const QString name = QStringLiteral("Discharge_note_for_the_owner_with_a_very_long_name_of_the_practice");
        // Empty files are enough: the slip40 head gets the sheet listed and the html head gives
        // the page layout a template.
        for (const QString& file : {name + QStringLiteral("Head.slip40"), name + QStringLiteral("Head.html")})
            QVERIFY(QFile(forms + file).open(QIODevice::WriteOnly));
        settings->setValue(QStringLiteral("/Global/attachmentDir"), attachments.path());
        // The int picks an entry by its position instead of its name; this folder holds a single
        // sheet.
        script.inputs << QVariant(0);
        script.previews << QStringLiteral("process");
        utils->printCustomSheet();
        // The head closes and an item without attributes follows, so a missing prompt file still
        // yields a complete document.
        QVERIFY(lastDocument().endsWith(QLatin1String("  />\n  <item\n  />\n</orlenda>\n")));
        QCOMPARE(shown(QStringLiteral("getText")).size(), 0);
        const Filed f = filed();
        QCOMPARE(f.rows, 1);
        QCOMPARE(f.title, Utility::documentTitle(name, QDate(2024, 3, 5)));
        // This pins the length independently of documentTitle: " 5/03/24" takes 8 characters,
        // which leaves 56 of the name's 66 for a total of 64.
        QVERIFY(f.title.endsWith(QLatin1String(" 5/03/24")) && f.title.size() == 64);
    }

    void specialCustomValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("cell") << "<!--$cell-->" << "082 000 0000";
        QTest::newRow("home") << "<!--$telh-->" << "021 111 0000";
        QTest::newRow("work") << "<!--$telw-->" << "021 222 0000";
        // A placeholder with both marks but an unknown name gives an empty value instead of the
        // text as written.
        QTest::newRow("other placeholder") << "<!--$fax-->" << "";
        // Placeholder names are compared with case, so CELL is an unknown name.
        QTest::newRow("case counts") << "<!--$CELL-->" << "";
        QTest::newRow("plain text") << "Routine" << "Routine";
        // A text that lacks one of the two marks is no placeholder and comes back unchanged; the
        // same holds for the next row.
        QTest::newRow("no end") << "<!--$cell" << "<!--$cell";
        QTest::newRow("no start") << "cell-->" << "cell-->";
    }
    void specialCustomValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        TestDb db;
        SHEETS_START(db, TestDb::SQLite, script, QStringLiteral("Rex"), QStringLiteral("Male"));
        QCOMPARE(utils->specialCustomValue(text), value);
        // The selection changes after the first check, so the same text is resolved once with the
        // fixture's client and once without a matching row.
        utils->setDetails(7, -1); // no such client: every placeholder is empty
        // The condition repeats the rule for a placeholder: both marks present gives an empty
        // value, while any other text is returned as it stands.
        QCOMPARE(utils->specialCustomValue(text), text.startsWith(QLatin1String("<!--$")) && text.endsWith(QLatin1String("-->")) ? QString() : text);
        // Neither the unknown name nor the missing client may raise a message, since these values
        // are looked up while a sheet is being filled in.
        QVERIFY(DialogSeam::history().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it for its meta object to be compiled.
CLINOVA_TEST_MAIN(TestSheets)
#include "tst_sheets.moc"
