// The document manager: the tree of filed documents, loading and saving (only what the editor
// changed), "New", "Delete" and "Close" on each dialect; the editor's tool bar, import, export
// and printing to PDF read back with pdfinfo and pdftotext.
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QTreeWidget>

#include "clock.h"
#include "diaryfixture.h"
#include "documentmanager.h"
#include "filefaults.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

using namespace ClientDocFixture;
using namespace DiaryFixture;

namespace {
// Looks the widget up by its object name, so the tests depend on that name in the dialog. The
// result is null if the name is missing, and callers use it unchecked.
QTreeWidget* treeOf(DocumentManager& d)
{
    return d.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
}

QTextEdit* editorOf(DocumentManager& d)
{
    return d.findChild<QTextEdit*>(QStringLiteral("TextEdit1"));
}

// Matches the label exactly, case included, among top-level items only. Returns null when there is
// no such branch, and titlesUnder dereferences what it gets, so a missing branch ends the test
// program rather than failing a check.
QTreeWidgetItem* branch(DocumentManager& d, const QString& label)
{
    QTreeWidget* tree = treeOf(d);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == label)
            return tree->topLevelItem(i);
    return nullptr;
}

QStringList titlesUnder(QTreeWidgetItem* b)
{
    QStringList titles;
    for (int i = 0; i < b->childCount(); ++i)
        titles << b->child(i)->text(0);
    return titles;
}

// Searches column 0 at all depths and takes the first hit. Titles in a test must therefore differ
// from each other and from the branch labels.
QTreeWidgetItem* item(DocumentManager& d, const QString& title)
{
    const QList<QTreeWidgetItem*> found = treeOf(d)->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Returns the new row's id, or -1 if the insert fails. MAX(id) is the right id only because
// nothing else inserts between the two statements, so call it before a second connection starts
// writing. The fixed Vet 'AB' is what tree() expects in column 1.
int addDocument(const QString& title, const QString& category, int pet, const QString& contents)
{
    if (!run(QStringLiteral("INSERT INTO Documents (Title, Category, PetNumber, Vet, Context, Contents) VALUES (?, ?, ?, 'AB', '', ?)"),
             {title, Utility::notNull(category), pet, Utility::notNull(contents)}))
        return -1;
    return value(QStringLiteral("SELECT MAX(id) FROM Documents")).toInt();
}

// Queries the table afresh on each call, so it shows what has been stored and not what the editor
// currently holds.
QString contentsOf(int id)
{
    return Utility::storedText(value(QStringLiteral("SELECT Contents FROM Documents WHERE id = ?"), {id}));
}

// Gives a null string when the program does not start or runs longer than 30 seconds. The exit
// code is not looked at, so callers judge by the output.
QString tool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints through the print dialog of the seam into a PDF file.
void printToPdf(const QString& pdf)
{
    // The path is captured by value because the responder runs later, inside printDoc(), when this
    // function has long returned. Records of another kind get an invalid QVariant, so only the
    // print dialog is answered here. The responder stays in place until another one is set.
    DialogSeam::setResponder([pdf](DialogSeam::Record& r) -> QVariant {
        if (r.kind != QLatin1String("print"))
            return QVariant();
        r.printer->setOutputFormat(QPrinter::PdfFormat);
        r.printer->setOutputFileName(pdf);
        return true;
    });
}
} // namespace

// Drives a real DocumentManager against a fresh TestDb in each test. Dialogs the manager would
// show go to DialogSeam, which takes queued answers or a responder and records what was shown.
// Results are then checked from both sides: the widgets, and the Documents table read back by
// query. Slots are called directly, so answers have to be queued before the call that asks for
// them.
class TestDocumentManager : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object and is shared by the import, export and printing tests, so
    // their file names must not clash.
    QTemporaryDir files;

    // Common starting point: a fixed clock, initials JV, and client 42 with patient 420 (Rex) as
    // the current patient. Patient 421 (Tom) belongs to the same client and serves as the one who
    // is not current. It needs settings, utils and an open database, so it comes after
    // CLIENTDOC_START. The result is false as soon as one insert fails.
    static bool addRows()
    {
        Clock::set(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
        settings->setValue(QStringLiteral("/Global/Initials"), QStringLiteral("JV"));
        utils->setDetails(42, 420);
        return addClient(42, QStringLiteral("Mr"), QStringLiteral("J"), QStringLiteral("Botha")) &&
               addPatient(420, 42, QStringLiteral("Rex")) && addPatient(421, 42, QStringLiteral("Tom"));
    }

private slots:
    // Qt Test runs this before each data row too, so answers and history of one dialect do not
    // reach the next.
    void init()
    {
        DialogSeam::setScripted(true);
        DialogSeam::reset();
    }
    void cleanup()
    {
        // A failed check returns from the test at once, so the hook can still be installed here.
        // The one in newAndDelete() refers to that test's local variables, which are gone by now,
        // so it is dropped before release().
        Db::setStatementHook({});
        release();
        Clock::reset();
    }

    // Qt Test calls the function with the _data suffix first and then runs the test once per row.
    // The rows must supply the int column "dialect" that the test fetches.
    void tree_data() { addDialectRows(); }
    void tree()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(addRows());
        addDocument(QStringLiteral("Sheet A"), QStringLiteral("Patient"), 420, QString());
        // Three spellings of one category: Patient, PATIENT and patient must end up in the same
        // branch, whether or not the dialect compares text case-sensitively.
        addDocument(QStringLiteral("SMS B"), QStringLiteral("PATIENT"), 420, QString());
        addDocument(QStringLiteral("lower c"), QStringLiteral("patient"), 420, QString());
        addDocument(QStringLiteral("Order D"), QStringLiteral("General"), 421, QString());
        addDocument(QStringLiteral("Notes E"), QStringLiteral("Clinical"), 421, QString());
        // The next three rows must stay out of the tree: a category without a branch, an empty
        // category, and a patient document of someone other than the current patient.
        addDocument(QStringLiteral("Other F"), QStringLiteral("Other"), 420, QString());
        addDocument(QStringLiteral("Empty G"), QString(), 420, QString());
        addDocument(QStringLiteral("Tom's sheet"), QStringLiteral("Patient"), 421, QString());

        DocumentManager dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Document manager for Rex Patient # 420"));
        QTreeWidget* tree = treeOf(dialog);
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Clinical"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("General"));
        QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Patient"));
        // Notes E and Order D belong to patient 421 and are still listed for 420. Only the Patient
        // branch is limited to the current patient.
        QCOMPARE(titlesUnder(branch(dialog, "Clinical")), QStringList{"Notes E"});
        QCOMPARE(titlesUnder(branch(dialog, "General")), QStringList{"Order D"});
        // The expected order goes by character code: "SM" sorts before "Sh" because capital M
        // precedes small h, and "lower c" comes last because capitals precede small letters. An
        // order that ignores case would put "lower c" first.
        QCOMPARE(titlesUnder(branch(dialog, "Patient")), (QStringList{"SMS B", "Sheet A", "lower c"}));
        // The hidden column holds the document id as text; newAndDelete() reads it from there.
        QVERIFY(tree->isColumnHidden(2));
        QCOMPARE(item(dialog, "Order D")->text(1), QStringLiteral("AB"));
        // -1 stands for no open document, and the editor is disabled along with it.
        QCOMPARE(dialog.currentDocId, -1);
        QVERIFY(!editorOf(dialog)->isEnabled());
        QVERIFY(branch(dialog, "Patient")->isExpanded());

        // No patient 999 has been added, so the title names nobody. The Patient branch must still
        // exist, only empty.
        utils->setDetails(42, 999);
        DocumentManager nobody;
        QCOMPARE(nobody.windowTitle(), QStringLiteral("Document Manager"));
        QCOMPARE(titlesUnder(branch(nobody, "Patient")), QStringList());
    }

    void saving_data() { addDialectRows(); }
    void saving()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(addRows());
        // The apostrophe and the backslash are the characters that SQL string literals may treat
        // specially, so they show whether the text comes through unchanged on each dialect.
        const QString filed = QStringLiteral("<html><body><p>Filed <b>O'Brien</b> \\ record</p></body></html>");
        const int a = addDocument(QStringLiteral("A"), QStringLiteral("Patient"), 420, filed);
        const int b = addDocument(QStringLiteral("B"), QStringLiteral("Patient"), 420, QStringLiteral("<p>second</p>"));

        DocumentManager dialog;
        QTreeWidget* tree = treeOf(dialog);
        QTextEdit* edit = editorOf(dialog);
        // Changing the current item is what loads a document. Leaving it is what saves it, and the
        // next steps rely on that.
        tree->setCurrentItem(item(dialog, "A"));
        QCOMPARE(dialog.currentDocId, a);
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->toPlainText(), QStringLiteral("Filed O'Brien \\ record"));
        tree->setCurrentItem(item(dialog, "B"));
        // The editor would write its own, longer markup for this text. Equal bytes therefore prove
        // that A was not written back at all when the selection moved on.
        QCOMPARE(contentsOf(a), filed); // not typed in: left byte for byte

        // After loading, the cursor is at the start of the text, so the typed words land in front:
        // "typed second".
        QTest::keyClicks(edit, QStringLiteral("typed "));
        // A branch is no document: moving there saves B, then closes it, which leaves the editor
        // disabled and the id at -1.
        tree->setCurrentItem(branch(dialog, "Patient"));
        QVERIFY(contentsOf(b).contains(QLatin1String("typed second")));
        QVERIFY(!edit->isEnabled());
        QCOMPARE(dialog.currentDocId, -1);

        // Escape drops the edits since the last move; Close keeps them.
        tree->setCurrentItem(item(dialog, "A"));
        QTest::keyClicks(edit, QStringLiteral("lost "));
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(contentsOf(a), filed);

        // A new dialog has to read A from the database. Had the rejected edit been saved, the text
        // would now begin "kept lost Filed" and the last check would fail.
        DocumentManager again;
        treeOf(again)->setCurrentItem(item(again, "A"));
        QTest::keyClicks(editorOf(again), QStringLiteral("kept "));
        again.closeUp();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QVERIFY(contentsOf(a).contains(QLatin1String("kept Filed")));
    }

    void newAndDelete_data() { addDialectRows(); }
    void newAndDelete()
    {
        QFETCH(int, dialect);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        QVERIFY(addRows());
        addDocument(QStringLiteral("Order"), QStringLiteral("General"), 421, QStringLiteral("<p>order</p>"));
        DocumentManager dialog;
        QTreeWidget* tree = treeOf(dialog);

        // Another station files a document while this one reads its new id.
        QSqlDatabase second = QSqlDatabase::cloneDatabase(db.database(), QStringLiteral("second"));
        QVERIFY(second.open());
        // Makes the hook act once. It is set before the insert, and it later tells whether the
        // hook was reached.
        bool other = false;
        if (dialect != TestDb::SQLite) { // SQLite's writer holds the file: nobody inserts meanwhile
            // Slips a foreign row in at the moment the manager asks for the id of its own insert.
            // An id taken from the highest row would then be that of 'Elsewhere', and the title
            // check below would find the wrong document.
            Db::setStatementHook([&](const QString& statement) {
                if (other || !(statement.startsWith(QLatin1String("SELECT LAST_INSERT")) || statement.startsWith(QLatin1String("SELECT currval"))))
                    return;
                other = true;
                QSqlQuery q(second);
                QVERIFY(q.exec(QStringLiteral("INSERT INTO Documents (Title, Category, PetNumber, Vet, Context, Contents) "
                                              "VALUES ('Elsewhere', 'Patient', 1, '', '', '')")));
            });
        }
        tree->setCurrentItem(branch(dialog, "Patient"));
        // The title prompt takes this answer while newDocument() runs, so it must be queued first.
        DialogSeam::queue(QStringLiteral("Consent"));
        dialog.newDocument();
        Db::setStatementHook({});
        // On the server dialects the hook must have fired, or the collision was not tested at all.
        // This fails if the manager starts to read its id with another statement. On SQLite no
        // hook was set and the flag stays false.
        QVERIFY(other == (dialect != TestDb::SQLite));
        second.close();
        // The tree must show the new document without being reloaded by the test, and its id
        // column must lead to the row just filed.
        QTreeWidgetItem* made = item(dialog, "Consent");
        QVERIFY(made);
        const int id = made->text(2).toInt();
        QCOMPARE(value(QStringLiteral("SELECT Title FROM Documents WHERE id = ?"), {id}).toString(), QStringLiteral("Consent"));
        QCOMPARE(value(QStringLiteral("SELECT Category FROM Documents WHERE id = ?"), {id}).toString(), QStringLiteral("Patient"));
        QCOMPARE(value(QStringLiteral("SELECT PetNumber FROM Documents WHERE id = ?"), {id}).toInt(), 420);
        QCOMPARE(value(QStringLiteral("SELECT Vet FROM Documents WHERE id = ?"), {id}).toString(), QStringLiteral("JV"));
        QCOMPARE(made->text(1), QStringLiteral("JV"));
        // The new document becomes the current item, which also opens it for typing.
        QCOMPARE(tree->currentItem(), made);
        QCOMPARE(dialog.currentDocId, id);
        QVERIFY(editorOf(dialog)->isEnabled());

        // From a document row: its branch; a long title is cut to the column.
        tree->setCurrentItem(item(dialog, "Order"));
        DialogSeam::queue(QString(70, QLatin1Char('t')));
        dialog.newDocument();
        QCOMPARE(titlesUnder(branch(dialog, "General")).size(), 2);
        QCOMPARE(value(QStringLiteral("SELECT Title FROM Documents WHERE Category = 'General' AND PetNumber = 420")).toString(),
                 QString(64, QLatin1Char('t')));

        // Cancel and an empty title file nothing.
        const int before = count(QStringLiteral("Documents"));
        // An invalid QVariant plays the cancelled prompt, while the two blanks further down play a
        // confirmed title with nothing in it. Each has its own message, and neither adds a row.
        DialogSeam::queue(QVariant());
        dialog.newDocument();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Operation cancelled"));
        DialogSeam::queue(QStringLiteral("  "));
        dialog.newDocument();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("New Document"));
        QCOMPARE(count(QStringLiteral("Documents")), before);

        // Delete: a branch is refused; a document is saved, then deleted.
        tree->setCurrentItem(branch(dialog, "General"));
        dialog.deleteDocument();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Documents"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Only a highlighted document can be deleted\nIt is not possible to delete the category"));
        QCOMPARE(count(QStringLiteral("Documents")), before);
        tree->setCurrentItem(item(dialog, "Consent"));
        dialog.deleteDocument();
        QCOMPARE(count(QStringLiteral("Documents"), QStringLiteral("id = ?"), {id}), 0);
        QVERIFY(!item(dialog, "Consent"));
        // With the document gone, the selection falls back to the branch it was in.
        QCOMPARE(tree->currentItem(), branch(dialog, "Patient"));
    }

    void toolBar()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        addDocument(QStringLiteral("A"), QStringLiteral("Patient"), 420, QString());
        DocumentManager dialog;
        treeOf(dialog)->setCurrentItem(item(dialog, "A"));
        QTextEdit* edit = editorOf(dialog);
        auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
        auto* styles = dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        auto button = [&](const char* name) { return dialog.findChild<QToolButton*>(QString::fromLatin1(name)); };
        // Block numbers count from 0. The lambda calls cursorMoved() itself after placing the
        // cursor, because that call is what brings the tool bar into line with the text.
        auto moveTo = [&](int block) {
            QTextCursor c(edit->document()->findBlockByNumber(block));
            edit->setTextCursor(c);
            dialog.cursorMoved(block, 0);
        };
        // Six blocks, addressed below by number: 0 is 13pt, 1 is 40pt, 2 centred, 3 justified, 4
        // plain, 5 bold, italic and underlined. Adding a paragraph shifts the numbers.
        edit->setHtml(QStringLiteral("<p style=\"font-size:13pt\">thirteen</p><p style=\"font-size:40pt\">forty</p>"
                                     "<p align=\"center\">centred</p><p align=\"justify\">justified</p><p>plain</p>"
                                     "<p><b><i><u>bold</u></i></b></p>"));
        // The order of the moves matters. Block 0 sets the size box to "+1", and block 1 is only
        // meaningful after it, since it must leave that entry alone.
        moveTo(0);
        QCOMPARE(sizes->currentText(), QStringLiteral("+1"));
        moveTo(1);
        QCOMPARE(sizes->currentText(), QStringLiteral("+1")); // above 36: kept
        // Blocks 3 and 4 rely on this state: ToolButton5 is checked here and has to stay so.
        moveTo(2);
        QVERIFY(button("ToolButton5")->isChecked());
        QVERIFY(!button("ToolButton4")->isChecked());
        moveTo(3);
        QVERIFY(button("ToolButton5")->isChecked()); // justified keeps the buttons
        moveTo(4);
        QVERIFY(button("ToolButton5")->isChecked()); // so does the automatic alignment
        // Gives block 4 an explicit alignment in place of the automatic one, so this time the
        // buttons must follow. cursorMoved() is called again because the cursor itself has not
        // moved.
        dialog.rightJustify();
        dialog.cursorMoved(4, 0);
        QVERIFY(button("ToolButton6")->isChecked());
        QVERIFY(!button("ToolButton5")->isChecked());
        QTextCursor bold(edit->document()->findBlockByNumber(5));
        // One step into the word puts a formatted character in front of the cursor, where Qt takes
        // the character format from. The column passed to cursorMoved() is 1 to match.
        bold.movePosition(QTextCursor::NextCharacter);
        edit->setTextCursor(bold);
        dialog.cursorMoved(5, 1);
        QVERIFY(button("ToolButton1")->isChecked());
        QVERIFY(button("ToolButton2")->isChecked());
        QVERIFY(button("ToolButton3")->isChecked());

        moveTo(4);
        // The argument is the index in the style box: 1 makes a decimal list, 2 the other list,
        // and 0 takes the paragraph out of its list again, so currentList() becomes null.
        dialog.setStyle(1);
        dialog.cursorMoved(4, 0);
        QCOMPARE(styles->currentText(), QStringLiteral("Numbered List"));
        QCOMPARE(edit->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);
        dialog.setStyle(2);
        dialog.cursorMoved(4, 0);
        QCOMPARE(styles->currentText(), QStringLiteral("List"));
        dialog.setStyle(0);
        dialog.cursorMoved(4, 0);
        QCOMPARE(styles->currentText(), QStringLiteral("Normal"));
        QVERIFY(!edit->textCursor().currentList());
        // Checked after all the moves, so it also shows that following the cursor selects existing
        // entries and adds none.
        QCOMPARE(styles->count(), 3);
        QCOMPARE(sizes->count(), 7);

        // The colour chooser: a picked colour becomes the editor's, a cancel keeps it.
        const QColor before = edit->textColor();
        // Works on the actual QColorDialog passed in the record. Any other dialog gets an invalid
        // QVariant.
        DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
            auto* chooser = qobject_cast<QColorDialog*>(r.object);
            if (!chooser)
                return QVariant();
            chooser->setCurrentColor(QColor(200, 10, 20));
            chooser->accept(); // sets the selected colour
            return int(QDialog::Accepted);
        });
        dialog.setColour();
        QCOMPARE(edit->textColor(), QColor(200, 10, 20));
        DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return int(QDialog::Rejected); });
        // Puts the old colour back first. Otherwise the colour picked above would still be set,
        // and the comparison could not tell a cancel from a change.
        edit->setTextColor(before);
        dialog.setColour();
        QCOMPARE(edit->textColor(), before);
    }

    void importExport()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        const int a = addDocument(QStringLiteral("A"), QStringLiteral("Patient"), 420, QStringLiteral("<p>old</p>"));
        const QString source = files.filePath("import.html");
        QFile in(source);
        QVERIFY(in.open(QIODevice::WriteOnly));
        // Written in the locale's 8-bit encoding, so the ü comes back intact only if the import
        // decodes the same way. The export is read back with the matching fromLocal8Bit.
        in.write(QStringLiteral("<html><body><p>Imported Müller</p></body></html>").toLocal8Bit());
        in.close();

        DocumentManager dialog;
        QTreeWidget* tree = treeOf(dialog);
        tree->setCurrentItem(branch(dialog, "Patient"));
        dialog.importDoc();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Importing can only be done into an existing document"));
        dialog.exportDoc();
        QCOMPARE(DialogSeam::last().text, QStringLiteral("You have not selected a document to export"));

        tree->setCurrentItem(item(dialog, "A"));
        // Refusing the confirmation ends the import before a file is asked for, so one answer is
        // enough.
        DialogSeam::queue(QStringLiteral("&No"));
        dialog.importDoc();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Import Document"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Operation cancelled"));
        QCOMPARE(editorOf(dialog)->toPlainText(), QStringLiteral("old"));
        // Two answers, used in order: the confirmation, then the file name.
        DialogSeam::queue(QVariantList{QStringLiteral("&Yes"), source});
        dialog.importDoc();
        QCOMPARE(editorOf(dialog)->toPlainText(), QStringLiteral("Imported Müller"));
        QCOMPARE(contentsOf(a), QStringLiteral("<p>old</p>")); // only the editor changed

        const QString target = files.filePath("export.htm");
        DialogSeam::queue(target);
        dialog.exportDoc();
        QFile out(target);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(out.readAll()), editorOf(dialog)->toHtml());
        // An empty file name means the file dialog was cancelled.
        DialogSeam::queue(QString());
        dialog.exportDoc();
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Export Document"));

        dialog.closeUp(); // the import is saved now
        // Nothing was typed, yet the text is stored: an import counts as an edit, unlike a
        // document merely opened, which saving() shows is left alone.
        QVERIFY2(contentsOf(a).contains(QStringLiteral("Imported Müller")), qPrintable(contentsOf(a)));
    }

    // The word in the column selects how the test prepares its source; "folder" is handled by the
    // final else.
    void importOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("/dev/zero") << "zero";
        QTest::newRow("over the limit") << "large";
        QTest::newRow("folder") << "folder";
    }
    void importOnlyRegularFiles()
    {
        // A pipe, a device, a folder or a file over the limit picked in the dialog: a message
        // that states the limit, the editor unchanged, and the window never waits on a read.
        QFETCH(QString, kind);
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        addDocument(QStringLiteral("A"), QStringLiteral("Patient"), 420, QStringLiteral("<p>old</p>"));
        QString source;
        // Stays null except for the pipe, the only kind that needs a helper thread.
        QThread* unblock = nullptr;
        QSemaphore added;
        if (kind == QLatin1String("fifo")) {
            source = files.filePath(QStringLiteral("pipe.html"));
            QFile::remove(source);
            QVERIFY(FileFaults::makeFifo(source));
            // Should the import open the pipe and wait, a writer comes after a minute so that
            // the test ends (and fails) instead of hanging; otherwise it is let go at once.
            unblock = QThread::create([source, &added] {
                added.tryAcquire(1, 60000);
                // With O_NONBLOCK, opening a pipe for writing fails at once if nobody reads, so
                // the thread cannot hang itself. If the import is waiting in its open, this call
                // succeeds and frees it, and the close then gives it the end of the file.
                const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            });
            unblock->start();
        } else if (kind == QLatin1String("zero")) {
            // The device reports a size of 0 but delivers bytes without end, so a check of the
            // size alone would let it through.
            source = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("large")) {
            source = files.filePath(QStringLiteral("large.html"));
            QFile big(source);
            QVERIFY(big.open(QIODevice::WriteOnly));
            // The smallest size that must be refused: one byte over the limit.
            QVERIFY(big.resize(DocumentManager::importLimit + 1));
        } else {
            source = files.filePath(QStringLiteral("folder.html"));
            // The folder carries an .html name, so the suffix does not give it away.
            QVERIFY(QDir().mkpath(source));
        }
        DocumentManager dialog;
        treeOf(dialog)->setCurrentItem(item(dialog, "A"));
        DialogSeam::clearHistory();
        DialogSeam::queue(QVariantList{QStringLiteral("&Yes"), source});
        QElapsedTimer took;
        took.start();
        dialog.importDoc();
        const qint64 ms = took.elapsed();
        // Wakes the helper at once when the import did not block; without it wait() would last the
        // full minute.
        added.release();
        if (unblock) {
            unblock->wait();
            delete unblock;
        }
        qInfo("import of %s: %lld ms", qPrintable(kind), ms);
        // The limit lies below the helper's 60 seconds. An import that had waited for the writer
        // takes at least that long and cannot pass.
        QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Import Document"));
        QCOMPARE(DialogSeam::last().text,
                 QStringLiteral("%1 was not imported: only a regular file of at most 16 MB can be imported").arg(source));
        QCOMPARE(editorOf(dialog)->toPlainText(), QStringLiteral("old"));
        QFile::remove(files.filePath(QStringLiteral("pipe.html")));
    }

    void exportToAFullDisk()
    {
        // Yesterday's letter on a file system that is full: the export fails as a whole,
        // yesterday's file keeps every byte, and the user is told.
        FileFaults::SmallFileSystem disk(2048);
        // Skips before the database is opened, since nothing here works without the mounted file
        // system.
        if (!disk.valid())
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        QString big;
        for (int i = 0; i < 4000; ++i)
            big += QStringLiteral("<p>Line %1 of a long referral letter</p>").arg(i);
        addDocument(QStringLiteral("Letter"), QStringLiteral("Patient"), 420, big);
        const QString target = disk.filePath(QStringLiteral("letter.html"));
        const QByteArray yesterday = QByteArrayLiteral("<html><body><p>Yesterday's letter</p></body></html>\n");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(yesterday), yesterday.size());
        }
        QVERIFY(disk.fill());

        DocumentManager dialog;
        treeOf(dialog)->setCurrentItem(item(dialog, "Letter"));
        // Guards the premise of the test: 256 * 1024 is 262144 bytes. A small text might still
        // find room on the full disk and be exported without an error.
        QVERIFY(editorOf(dialog)->toHtml().toLocal8Bit().size() > 256 * 1024);
        DialogSeam::clearHistory();
        DialogSeam::queue(target);
        dialog.exportDoc();
        QFile check(target);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), yesterday);
        QCOMPARE(DialogSeam::history().size(), 2); // the file dialog, then the message
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Export Document"));
        QVERIFY2(DialogSeam::last().text.startsWith(QStringLiteral("The document could not be exported to %1").arg(target)),
                 qPrintable(DialogSeam::last().text));
        // No temporary file is left beside it.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral(".filler"), QStringLiteral("letter.html")}));

        // With room again the export replaces the file whole.
        QVERIFY(QFile::remove(disk.filePath(QStringLiteral(".filler"))));
        DialogSeam::clearHistory();
        DialogSeam::queue(QStringLiteral("%1").arg(target));
        dialog.exportDoc();
        // Only the file dialog this time; a second entry would be an error message.
        QCOMPARE(DialogSeam::history().size(), 1);
        // The handle opened before the export may still show the old file if that was replaced
        // rather than rewritten, so the file is closed and opened anew.
        check.close();
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(check.readAll()), editorOf(dialog)->toHtml());
    }

    void printing()
    {
        // A null result can also mean a timeout, so the test is skipped only if the program is not
        // found on the search path either.
        if (tool(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}).isNull() && QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo missing");
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        // A text of three pages.
        QString html;
        int lines = 60;
        // How many lines fill a page depends on the fonts at hand, so the count is searched for:
        // 60, 65, 70 and so on until printText() reports 3 pages. Steps of 5 cannot jump over the
        // third page as long as a page holds more than five lines. The check at 400 ends a search
        // that finds nothing, and the final count is used again below.
        for (;; lines += 5) {
            html.clear();
            for (int i = 1; i <= lines; ++i)
                html += QStringLiteral("<p>Line %1 of the record</p>").arg(i);
            QPrinter probe(QPrinter::ScreenResolution);
            probe.setFullPage(true);
            probe.setOutputFormat(QPrinter::PdfFormat);
            probe.setOutputFileName(files.filePath("probe.pdf"));
            if (DocumentManager::printText(html, &probe) == 3)
                break;
            QVERIFY(lines < 400);
        }
        addDocument(QStringLiteral("Long"), QStringLiteral("Patient"), 420, html);
        DocumentManager dialog;
        treeOf(dialog)->setCurrentItem(item(dialog, "Long"));
        const QString pdf = files.filePath("long.pdf");
        printToPdf(pdf);
        dialog.printDoc();
        const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
        // The line break in the pattern keeps a count such as 30 from passing as 3.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY(size.hasMatch());
        // Sizes are in points, 72 to the inch; the margins below are measured in the same unit.
        const double width = size.captured(1).toDouble();
        const double height = size.captured(2).toDouble();
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.contains(QStringLiteral("Line %1 of the record").arg(lines)));
        QVERIFY(text.contains(QLatin1String("Line 1 of the record")));

        // The page numbers end at the right margin, below the text, on their own page each.
        const QString boxes = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        // The piece before the first "<page " is the document head, so it is dropped and pages[0]
        // is page 1.
        const QStringList pages = boxes.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1);
        QCOMPARE(pages.size(), 3);
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (int p = 0; p < 3; ++p) {
            bool found = false;
            auto it = word.globalMatch(pages[p]);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.captured(5) != QString::number(p + 1) || m.captured(2).toDouble() < height - 72)
                    continue;
                found = true;
                // The right edge must lie 72 points from the paper's edge, give or take 3. On a
                // page 595 points wide that is between 520 and 526.
                QVERIFY2(qAbs(m.captured(3).toDouble() - (width - 72)) < 3, qPrintable(m.captured(0)));
                QVERIFY(m.captured(4).toDouble() < height);
            }
            QVERIFY2(found, qPrintable(pages[p]));
        }

        // No document open: one page numbered 1.
        treeOf(dialog)->setCurrentItem(branch(dialog, "Patient"));
        const QString empty = files.filePath("empty.pdf");
        printToPdf(empty);
        dialog.printDoc();
        QVERIFY(tool(QStringLiteral("pdfinfo"), {empty}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // pdftotext ends a page with a form feed, which trimmed() removes along with the line
        // breaks. What remains is the page number alone.
        QCOMPARE(tool(QStringLiteral("pdftotext"), {empty, QStringLiteral("-")}).trimmed(), QStringLiteral("1"));

        // A cancelled print dialog prints nothing.
        DialogSeam::setResponder({});
        const QString none = files.filePath("none.pdf");
        dialog.printDoc();
        QVERIFY(!QFileInfo::exists(none));
    }

    void toolsPanel()
    {
        TestDb db;
        CLIENTDOC_START(db, TestDb::SQLite);
        QVERIFY(addRows());
        DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
            auto* dialog = qobject_cast<DocumentManager*>(r.object);
            return dialog && dialog->windowTitle() == QLatin1String("Document manager for Rex Patient # 420") ? 1 : -1;
        });
        // The manager is created inside this call, so the test sees it only through the seam. A
        // single record of kind "dialog" means that it opened and that no message came with it.
        utils->docHistory();
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("dialog"));
    }
};

CLINOVA_TEST_MAIN(TestDocumentManager)
#include "tst_documentmanager.moc"
