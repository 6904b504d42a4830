// CSV export of a document through the preview's Email/CSV button: the button's label, the
// exact file, the ".csv" suffix rule, the overwrite question and the template lookup.
#include <QSettings>

#include "dialogseam.h"
#include "docfixture.h"
#include "docprint.h"
#include "filefaults.h"
#include "paths.h"
#include "settingsfile.h"
#include "testsupport.h"

namespace {
// Gives the marker "<missing>" when the file can't be opened, so an absent file never compares
// equal to an empty one and a failed comparison prints what went wrong.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Copies the records of one kind out of the seam's history in the order the dialogs appeared.
// Tests rely on that order: in overwrite() index 0 is the email-or-CSV question and index 1 the
// overwrite question.
QList<DialogSeam::Record> ofKind(const QString& kind)
{
    QList<DialogSeam::Record> found;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == kind)
            found << r;
    return found;
}
} // namespace

// Each test queues the answers to the coming dialogs, lets DocPrint run, then checks the seam's
// history, the file and whether the preview is still open. The settings are cleared and the
// fixture rebuilt before each data row, but the output folder lives as long as the test object. A
// file written by one row is therefore still there in the next, so tests use their own file names,
// rewrite the file or remove it first.
class TestDocCsv : public QObject
{
    Q_OBJECT

private:
    // Created once and lent to SettingsFile as the shared settings; this class owns it and deletes
    // it at the end.
    QSettings* store = nullptr;
    // Null until the first init(), where deleting it does nothing; replaced before each row.
    DocFixture* fixture = nullptr;
    QTemporaryDir out;

    // Reads the document, shows the preview and presses Email/CSV, choosing CSV.
    void exportThrough(DocPrint& doc, QString xml, const QVariantList& answers)
    {
        doc.parseXml(xml, false);
        doc.show();
        // Showing the preview may leave records of its own; clearing here means the history holds
        // just what the button press causes, which the exact counts in the tests depend on.
        DialogSeam::clearHistory();
        DialogSeam::queue(QStringLiteral("&CSV"));
        // The answers are used up in the order the dialogs open: the CSV choice, then the file
        // name, then the overwrite answer if that question comes.
        DialogSeam::queue(answers);
        doc.emailPage();
    }

private slots:
    void initTestCase()
    {
        store = TestSupport::freshSettings();
        // The shared settings must be in place before the tests create a DocPrint, so that it
        // works with this store.
        SettingsFile::setShared(store);
    }

    void init()
    {
        // Clearing has to come before configure(), which writes the fixture's settings into the
        // same store; the other way round would wipe them.
        store->clear();
        DialogSeam::reset();
        delete fixture;
        fixture = new DocFixture;
        fixture->writeStandard();
        fixture->configure(store);
    }

    void cleanupTestCase()
    {
        delete fixture;
        // Withdraw the shared pointer before the store is deleted, or SettingsFile would be left
        // pointing at freed memory.
        SettingsFile::setShared(nullptr);
        delete store;
    }

    void buttonLabel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("altlang");
        QTest::addColumn<bool>("supported");
        QTest::newRow("type with CSV templates") << "statement" << "N" << true;
        QTest::newRow("type without") << "invoice" << "N" << false;
        QTest::newRow("second language falls back to the main CSV") << "statement" << "Y" << true;
        QTest::newRow("unknown type") << "nosuchtype" << "N" << false;
    }

    // Parsing alone settles the label, so the dialog is never shown. The flag and the button text
    // are checked together because the text has to follow the flag.
    void buttonLabel()
    {
        QFETCH(QString, type);
        QFETCH(QString, altlang);
        QFETCH(bool, supported);
        DocPrint doc(QStringLiteral("Clinova"));
        // The smallest document that carries a type and a language flag: no items, and an empty
        // tail.
        QString xml = QStringLiteral("<orlenda><head type=\"%1\" altlang=\"%2\"/><tail/></orlenda>").arg(type, altlang);
        doc.parseXml(xml, false);
        QCOMPARE(doc.csvSupported, supported);
        QCOMPARE(doc.pushButton3->text(), supported ? QStringLiteral("Email/CSV") : QStringLiteral("Email"));
    }

    // The whole file: comment lines dropped, values unquoted and unchanged (commas, entity
    // text, accents), the escaped line break as a real one, a value holding its own
    // placeholder filled once, one that holds another placeholder expanded; the dialog
    // closes with 0 and nothing is mailed.
    void exactFile()
    {
        DocPrint doc(QStringLiteral("Clinova"));
        const QString target = out.filePath(QStringLiteral("exact.csv"));
        // The entities decode to the text <!--$client-->, the very placeholder this value fills.
        // Were the result scanned again for the same name, the name would be inserted into itself;
        // the expected file keeps the placeholder text once.
        const QString client = QStringLiteral("Zo\u00eb M\u00fcller, &lt;!--$client--&gt; Jr");
        QString xml = DocFixture::statement(QString(), client);
        // The description now holds the placeholder of another field of the same item. That one is
        // expanded, so with an amount of 350.00 the cell becomes "Consult (see 350.00)".
        xml.replace(QStringLiteral("desc=\"Consultation\""), QStringLiteral("desc=\"Consult (see &lt;!--$amount--&gt;)\""));
        exportThrough(doc, xml, {target});

        const QList<DialogSeam::Record> questions = ofKind(QStringLiteral("message"));
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().caption, QStringLiteral("Clinova"));
        QCOMPARE(questions.first().text, QStringLiteral("Please choose email or export to CSV"));
        QCOMPARE(questions.first().buttons, (QStringList{QStringLiteral("&Email"), QStringLiteral("&CSV")}));
        const QList<DialogSeam::Record> saves = ofKind(QStringLiteral("save"));
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.first().caption, QStringLiteral("CSV Export filename"));
        // The proposed name is built from the document's type: type "statement" gives
        // statement.csv in the documents folder.
        QCOMPARE(saves.first().value, Paths::documentsDir() + QStringLiteral("/statement.csv"));
        QCOMPARE(saves.first().text, QStringLiteral("CSV (*.csv)"));
        // The address question belongs to the mail path, so its absence shows that choosing CSV
        // never enters it.
        QVERIFY(ofKind(QStringLiteral("getItem")).isEmpty());

        // The note's escaped line break becomes a real one, so that item covers two lines, while
        // its &quot; entities stay as text. Comparing the whole file also catches a stray comment
        // line, a missing final line feed or a wrong encoding, which a search for single values
        // would miss.
        const QByteArray expected = QStringLiteral(
            "Account,1042\n"
            "Client,\"Zo\u00eb M\u00fcller, <!--$client--> Jr\"\n"
            "Description,Amount\n"
            "Consult (see 350.00),350.00\n"
            "Vaccine, rabies,120.50\n"
            "Note &quot;B&quot;\nsecond line,-20.00\n"
            "Total,450.50\n").toUtf8();
        QCOMPARE(readFile(target), expected);
        QVERIFY(!doc.isVisible());
        QCOMPARE(doc.result(), 0);
    }

    // Values that a spreadsheet would evaluate are neutralised with an apostrophe, read back
    // as a spreadsheet splits the file; the amounts, the negative one included, stay numbers.
    void formulasNeutralised()
    {
        // Three values start with a character that opens a formula: '=' in the client, '@' and '-'
        // in two descriptions. The amount -20.00 also starts with '-', but as a number it must
        // stay as it is.
        DocPrint doc(QStringLiteral("Clinova"));
        const QString target = out.filePath(QStringLiteral("formulas.csv"));
        QString xml = DocFixture::statement(QString(), QStringLiteral("=HYPERLINK(1)"));
        xml.replace(QStringLiteral("desc=\"Consultation\""), QStringLiteral("desc=\"@SUM(A1:A9)\""));
        xml.replace(QStringLiteral("desc=\"Vaccine, rabies\""), QStringLiteral("desc=\"-Vaccine\""));
        exportThrough(doc, xml, {target});
        const QList<QStringList> rows = FileFaults::splitCsv(QString::fromUtf8(readFile(target)));
        // Account, Client, the column headings, two one-line items, the note on two rows and the
        // total: 1 + 1 + 1 + 2 + 2 + 1 = 8. The note's second half is thus row 6, and its last
        // cell holds the negative amount.
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.at(1), (QStringList{QStringLiteral("Client"), QStringLiteral("'=HYPERLINK(1)")}));
        QCOMPARE(rows.at(3), (QStringList{QStringLiteral("'@SUM(A1:A9)"), QStringLiteral("350.00")}));
        QCOMPARE(rows.at(4), (QStringList{QStringLiteral("'-Vaccine"), QStringLiteral("120.50")}));
        QCOMPARE(rows.at(6).last(), QStringLiteral("-20.00"));
        // The sweep covers the cells not named above, so a formula slipping through in another
        // column fails too. It also means isFormula() must accept -20.00 as a plain number.
        for (const QStringList& row : rows)
            for (const QString& cell : row)
                QVERIFY2(!FileFaults::isFormula(cell), qPrintable(cell));
    }

    // The suffix is added unless the name already ends in .csv in whatever case. It is appended,
    // not swapped, so report.txt becomes report.txt.csv.
    void suffix_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "plain" << "plain.csv";
        QTest::newRow("capital extension") << "UPPER.CSV" << "UPPER.CSV";
        QTest::newRow("mixed case") << "mixed.Csv" << "mixed.Csv";
        QTest::newRow("other extension") << "report.txt" << "report.txt.csv";
    }

    void suffix()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        DocPrint doc(QStringLiteral("Clinova"));
        // One answer is enough because the names in the table are not yet in the folder; an
        // existing file would raise the overwrite question with nothing queued for it.
        exportThrough(doc, DocFixture::statement(), {out.filePath(answer)});
        QVERIFY(QFileInfo::exists(out.filePath(written)));
        QVERIFY(readFile(out.filePath(written)).startsWith("Account,1042\n"));
        // Where the suffix was added, the name as typed must not exist as a second file.
        if (answer != written)
            QVERIFY(!QFileInfo::exists(out.filePath(answer)));
        QVERIFY(!doc.isVisible());
    }

    // An existing file: "&No" writes nothing and keeps the preview open; "&Yes" replaces it.
    void overwrite_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no") << "&No" << false;
        QTest::newRow("yes") << "&Yes" << true;
    }

    void overwrite()
    {
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        const QString target = out.filePath(QStringLiteral("existing.csv"));
        // Written anew for each row, since the "&Yes" row replaces it and the folder outlives the
        // row.
        DocFixture::write(target, "old contents\n");
        DocPrint doc(QStringLiteral("Clinova"));
        // The name is given without its suffix although the file on disk is existing.csv. The
        // question appears only if the check for an existing file is made on the name after .csv
        // is added.
        exportThrough(doc, DocFixture::statement(), {out.filePath(QStringLiteral("existing")), answer});

        const QList<DialogSeam::Record> boxes = ofKind(QStringLiteral("message"));
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(1).caption, QStringLiteral("Clinova CSV Export"));
        QCOMPARE(boxes.at(1).text, target + QStringLiteral(" exists, Overwrite ?"));
        QCOMPARE(boxes.at(1).buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
        QCOMPARE(readFile(target).startsWith("Account,1042\n"), replaced);
        if (!replaced)
            QCOMPARE(readFile(target), QByteArray("old contents\n"));
        QCOMPARE(doc.isVisible(), !replaced);
    }

    // Cancelled save: false, no message; a file that cannot be written: false and the reason
    // said. The preview stays either way.
    void notWritten_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("told");
        // A null string stands for the file dialog being cancelled.
        QTest::newRow("cancelled") << QString() << false;
        QTest::newRow("folder missing") << QStringLiteral("/nonexistent-folder/x.csv") << true;
    }

    void notWritten()
    {
        QFETCH(QString, answer);
        QFETCH(bool, told);
        DocPrint doc(QStringLiteral("Clinova"));
        exportThrough(doc, DocFixture::statement(), {answer});
        const QList<DialogSeam::Record> boxes = ofKind(QStringLiteral("message"));
        QCOMPARE(boxes.size(), told ? 2 : 1); // the email-or-CSV question, then the failure
        if (told) {
            QCOMPARE(boxes.last().caption, QStringLiteral("Clinova CSV Export"));
            // Just the start of the message is pinned, since the reason after the colon is the
            // system's wording.
            QVERIFY2(boxes.last().text.startsWith(answer + QStringLiteral(" could not be written: ")),
                     qPrintable(boxes.last().text));
        }
        QVERIFY(doc.isVisible());
        QVERIFY(QDir(out.path()).entryList(QDir::Files).filter(QStringLiteral("x.csv")).isEmpty());
    }

    // Yesterday's export on a file system that is full: the new export fails as a whole,
    // yesterday's file keeps every byte, no temporary file is left, and the user is told. With
    // room again the export replaces the file whole.
    void fullDiskKeepsYesterday()
    {
        // Mounting a file system takes rights the test may not have, so the test is skipped when
        // that fails.
        FileFaults::SmallFileSystem disk(1024);
        if (!disk.valid())
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        const QString target = disk.filePath(QStringLiteral("statement.csv"));
        const QByteArray yesterday("Account,1041\nTotal,99.00\n");
        // Yesterday's file has to be written before fill() takes up the remaining room.
        DocFixture::write(target, yesterday);
        QVERIFY(disk.fill());
        QString xml = DocFixture::statement();
        // A document long enough that its text does not fit what is left.
        QString lines;
        for (int i = 0; i < 400; ++i)
            lines +=
                QStringLiteral("<item desc=\"Line %1 of a long statement with room for nothing\" amount=\"1.00\"/>\n")
                    .arg(i);
        xml.replace(QStringLiteral("<tail"), lines + QStringLiteral("<tail"));
        {
            // The inner scope destroys this DocPrint, whose preview is still open after the
            // failure, before the second attempt starts with a fresh one.
            DocPrint doc(QStringLiteral("Clinova"));
            exportThrough(doc, xml, {target, QStringLiteral("&Yes")});
            QCOMPARE(readFile(target), yesterday);
            QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova CSV Export"));
            QVERIFY2(DialogSeam::last().text.startsWith(target + QStringLiteral(" could not be written: ")),
                     qPrintable(DialogSeam::last().text));
            QVERIFY(doc.isVisible());
            // Hidden files are listed as well, so a temporary file with a leading dot would show
            // up. The one expected dot file is the filler that fill() made.
            QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                     (QStringList{QStringLiteral(".filler"), QStringLiteral("statement.csv")}));
        }
        QVERIFY(QFile::remove(disk.filePath(QStringLiteral(".filler"))));
        DocPrint doc(QStringLiteral("Clinova"));
        exportThrough(doc, xml, {target, QStringLiteral("&Yes")});
        QVERIFY(readFile(target).startsWith("Account,1042\n"));
        QVERIFY(readFile(target).contains("Line 399 of a long statement"));
        QVERIFY(!doc.isVisible());
    }

    // The lookup: customForm takes the custom folder even when the share folder has the type;
    // a second-language type uses the main-language CSV of the share folder; a missing head
    // ends with the template box and no file question.
    void lookup_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("customForm");
        QTest::addColumn<bool>("customTemplates");
        QTest::addColumn<QByteArray>("expected"); // empty: the missing-template box
        // The custom folder has a head here too, but without customForm it must be ignored: the
        // output starts with "Account" and not "custom".
        QTest::newRow("share folder") << "Statement" << false << true << QByteArray("Account,1042\n");
        QTest::newRow("custom form wins") << "Statement" << true << true << QByteArray("custom,1042\n");
        QTest::newRow("second language falls back") << "alt/Statement" << false << false << QByteArray("Account,1042\n");
        QTest::newRow("custom form without custom head") << "Statement" << true << false << QByteArray();
    }

    void lookup()
    {
        QFETCH(QString, type);
        QFETCH(bool, customForm);
        QFETCH(bool, customTemplates);
        QFETCH(QByteArray, expected);
        // The custom head starts with its own word, so the first line of the output tells which
        // folder was used. The last row relies on init() giving it a fixture without this file.
        if (customTemplates)
            DocFixture::write(fixture->forms() + QStringLiteral("StatementHead.csv"), "custom,<!--$acc-->\n");
        DocPrint doc(QStringLiteral("Clinova"));
        QString xml = DocFixture::statement();
        doc.parseXml(xml, false);
        DialogSeam::clearHistory();
        const QString target = out.filePath(QStringLiteral("lookup.csv"));
        // Rows share this file name. A leftover would raise an overwrite question that has no
        // answer queued, and would break the check that the missing-template row writes nothing.
        QFile::remove(target);
        DialogSeam::queue(target);
        // Called directly and not through the button, so the type and the custom flag can be
        // chosen freely while the document stays the same statement.
        const bool written = doc.exportToCSV(type, doc.documentRoot, customForm);
        QCOMPARE(written, !expected.isEmpty());
        if (expected.isEmpty()) {
            // A single record means the error box came and the queued file name was never asked
            // for.
            QCOMPARE(DialogSeam::history().size(), 1);
            const DialogSeam::Record box = DialogSeam::last();
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.caption, QStringLiteral("Clinova Error"));
            // The path named is the one in the custom folder: with customForm set there is no fall
            // back to the share folder's head.
            QCOMPARE(box.text, QStringLiteral("Error: Template Statement - %1StatementHead.csv not found").arg(fixture->forms()));
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QVERIFY(readFile(target).startsWith(expected));
        }
    }
};

CLINOVA_TEST_MAIN(TestDocCsv)
#include "tst_doccsv.moc"
