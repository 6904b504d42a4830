// The document engine on the offscreen platform: the preview form, reading documents, exec's
// results, raw jobs (recorded, and real ones into a file printer), the drawer kick, the payment
// QR, page printing to PDF and concatenation.
#include <cstdio>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>

#include "dialogseam.h"
#include "docpictures.h"
#include "docprint.h"
#include "doctemplate.h"
#include "paths.h"
#include "qrreader.h"
#include "rawspooler.h"
#include "recordingrawspooler.h"
#include "settingsfile.h"
#include "settingswriter.h"
#include "testsupport.h"

namespace {
// A key as the user types it: through the window, so shortcuts see it.
void pressKey(QWidget* widget, Qt::Key key)
{
    // A widget has no windowHandle() until its top-level window has been created, so this is only
    // for a preview that is already showing, which is when the onPreview callbacks run.
    QTest::keyClick(widget->window()->windowHandle(), key);
}

// Builds one indented name="value" line per pair, in list order. Values go in unescaped, so a
// caller that wants an ampersand to arrive as an entity writes &amp; itself, while one that wants
// to test a raw ampersand can simply pass it.
QString attrs(const QList<QPair<QString, QString>>& list)
{
    QString out;
    for (const auto& a : list)
        out += QStringLiteral("    ") + a.first + QStringLiteral("=\"") + a.second + QStringLiteral("\"\n");
    return out;
}

// The head, each item and the tail are ready attribute lines from attrs(), each ending in a
// newline, so the closing slash falls on its own line. The head and tail elements are written even
// when their attributes are empty. An empty item list gives a document with no item element.
QString documentXml(const QString& head, const QStringList& items = {}, const QString& tail = QString())
{
    QString xml = QStringLiteral("<orlenda>\n  <head\n") + head + QStringLiteral("  />\n");
    for (const QString& item : items)
        xml += QStringLiteral("  <item\n") + item + QStringLiteral("  />\n");
    xml += QStringLiteral("  <tail\n") + tail + QStringLiteral("  />\n</orlenda>");
    return xml;
}

// The folder is made first because opening a file does not create its parents. A failing QVERIFY
// leaves only this helper: the failure is recorded, but the calling test carries on. The data
// reaches the disk when f is destroyed at the end.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A missing file and an empty one both give an empty array, so tests that care whether a file
// exists ask QFileInfo::exists instead.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pages count from 1, and 0 means the whole document. The text comes back simplified: runs of
// blanks and line breaks become single blanks, so a check such as "Slipdoc Ann" does not depend on
// how the PDF places its lines.
QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The dash makes pdftotext write to standard output instead of a text file beside the PDF.
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // False covers both a tool that could not be started and one that is still running after ten
    // seconds. Either way the caller gets an empty string and its contains() check fails.
    if (!p.waitForFinished(10000)) {
        p.kill();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Reads the count from the "Pages:" line of pdfinfo's output. Without such a line, be it for a
// missing tool or a missing PDF, the result is -1, which fails the comparisons made here, such as
// "more than 1" or "exactly 1".
int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(10000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch m = pages.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

// Each test drives a real DocPrint, while what would need a person or a printer is replaced:
// DialogSeam hands dialogs, message boxes and print dialogs to the responder, and
// RecordingRawSpooler collects raw jobs. Qt Test calls init() and cleanup() around every test
// function and every data row, so rows share only the installed templates.
class TestDocPrint : public QObject
{
    Q_OBJECT

private:
    // Replaced before each test or data row. DocPrint is not handed this object. It sees what is
    // stored here when it reads its settings, so a test stores values before the parseXml() or
    // openDrawer() call that should see them.
    QSettings* store = nullptr;
    // Lives as long as the test object, so the templates copied once in initTestCase() serve every
    // test. Files that a test adds here remain for the tests after it.
    QTemporaryDir install;
    // Ends in a slash, so template names are appended directly.
    QString share;
    // Left empty, the preview is shown, waited on for a moment and then ended with Escape, which
    // makes exec() return 0.
    std::function<void(QDialog*)> onPreview; // what the "user" does in the shown preview
    // Taken from the front, one per box. Once the list is empty, a box is answered with 0, the
    // index of its first button.
    QList<QVariant> answers;                 // answers to message boxes, in order
    // Returns true to accept the dialog after setting up the printer, false to cancel it. Left
    // empty, the dialog counts as cancelled.
    std::function<bool(QPrinter*)> onPrintDialog;
    // Counts from the last init(), unless a test sets it back itself, as the loop over invalid
    // documents does.
    int previewsShown = 0;

    // Points the engine at the temporary install folder, so templates come from there and not from
    // an installation on the machine.
    void settingsForTest()
    {
        store = TestSupport::freshSettings();
        store->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        store->setValue(QStringLiteral("/Global/PrintLogo"), QString());
    }

    // The responder reads onPreview, onPrintDialog and answers when a dialog comes up, not when it
    // is installed. A test can therefore set them after init() and change them between two calls
    // of exec().
    void installResponder()
    {
        DialogSeam::reset();
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("dialog")) {
                ++previewsShown;
                auto* dialog = qobject_cast<QDialog*>(r.object);
                // Copied because the timer below fires later, inside the dialog's own event loop.
                // The callback then stays whole even if the member is assigned meanwhile.
                auto action = onPreview;
                // exec() blocks, so the user's actions are queued first and run once its event
                // loop turns. With the dialog as context, the call is dropped if the dialog is
                // destroyed before that.
                QTimer::singleShot(0, dialog, [dialog, action] {
                    dialog->activateWindow();
                    if (!QTest::qWaitForWindowActive(dialog))
                        qWarning("preview not active");
                    if (action)
                        action(dialog);
                    // A shortcut clicks its button after a short animation.
                    (void)QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 400);
                    if (dialog->isVisible()) // nothing ended it: the user escapes
                        QTest::keyClick(dialog, Qt::Key_Escape);
                });
                // Runs the dialog's real event loop, in which the queued actions take place, and
                // passes its result code back through the seam.
                return dialog->exec();
            }
            if (r.kind == QLatin1String("print"))
                return onPrintDialog ? onPrintDialog(r.printer) : false;
            if (r.kind == QLatin1String("message"))
                return answers.isEmpty() ? QVariant(0) : answers.takeFirst();
            // Other kinds of record get an invalid QVariant, meaning no answer from the test.
            return QVariant();
        });
    }

    // Gives the message boxes in the order they appeared, as "caption: text", and skips previews
    // and print dialogs. Comparing with a one-element list thus also proves that there was no
    // second box. Boxes pile up until the history is cleared, so a test with two phases clears it
    // in between.
    QStringList boxTexts()
    {
        QStringList texts;
        for (const DialogSeam::Record& r : DialogSeam::history()) {
            if (r.kind == QLatin1String("message"))
                texts << r.caption + QStringLiteral(": ") + r.text;
        }
        return texts;
    }

    // The type leads to the Slipdoc templates written in initTestCase(), and the printer attribute
    // selects the ReceiptPrinter settings. extraHead takes further head attributes from attrs(),
    // such as auto="print", and is placed after the fixed ones.
    QString slipDocument(const QString& extraHead = QString())
    {
        return documentXml(attrs({{QStringLiteral("type"), QStringLiteral("slipdoc")},
                                  {QStringLiteral("printer"), QStringLiteral("Receipt")},
                                  {QStringLiteral("client"), QStringLiteral("Ann")}})
                               + extraHead,
                           {attrs({{QStringLiteral("d"), QStringLiteral("Pills")}})},
                           attrs({{QStringLiteral("total"), QStringLiteral("9.50")}}));
    }

private slots:
    void initTestCase()
    {
        share = install.path() + QStringLiteral("/share/Clinova/");
        // The shipped templates, and a few of the test's own.
        QDirIterator it(TestSupport::sourcePath(QStringLiteral("share/Clinova")), QDir::Files, QDirIterator::Subdirectories);
        // The slash is part of the prefix, so cutting from.size() characters leaves a relative
        // path. A file found at share/Clinova/a/B.html, for instance, gives "a/B.html", and the
        // copy keeps the folder layout.
        const QString from = TestSupport::sourcePath(QStringLiteral("share/Clinova")) + QLatin1Char('/');
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = share + file.mid(from.size());
            // QFile::copy does not create missing folders, so the target's folder has to exist
            // first.
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
        // The probe templates echo single attributes, so expected previews can be written out
        // exactly. The line starting with # does not appear in the output, and $x is never
        // supplied by the tests, so its place stays empty: a head without values gives "H:|||".
        writeFile(share + QStringLiteral("ProbeHead.html"), "# probe\nH:<!--$v1-->|<!--$v2-->|<!--$v3-->|<!--$x-->\n");
        writeFile(share + QStringLiteral("ProbeItem.html"), "I:<!--$n-->\n");
        writeFile(share + QStringLiteral("ProbeTail.html"), "T:<!--$t--><!--$snapscan-->\n");
        // This and the next template differ in their prefix, so the text alone tells which of the
        // two slip widths was read.
        writeFile(share + QStringLiteral("ProbeHead.slip40"), "S40:<!--$v1-->\n");
        writeFile(share + QStringLiteral("ProbeHead.slip"), "S80:<!--$v1-->\n");
        writeFile(share + QStringLiteral("SlipdocHead.slip"), "<B><!--$client--></B>\n");
        // The bracketed number is a column width, and its sign sets the side. [-10] pads on the
        // right or cuts, so "Pills" gets five blanks. [6] in the tail pads on the left, so "9.50"
        // becomes two blanks and the number.
        writeFile(share + QStringLiteral("SlipdocItem.slip"), "[-10]<!--$d-->\n");
        writeFile(share + QStringLiteral("SlipdocTail.slip"), "Total [6]<!--$total-->\n<SNAPSCAN><CUT>\n");
        // The page version of the same type. Its word "Slipdoc" occurs in no slip template, which
        // lets autoPrint() recognise page output.
        writeFile(share + QStringLiteral("SlipdocHead.html"), "<p>Slipdoc <!--$client--></p>\n");
        QByteArray longItem = "<p>Line <!--$n--></p>\n";
        // This type grows with its number of items, so a test picks a document of one page or of
        // several by the length of its item list.
        writeFile(share + QStringLiteral("LongHead.html"), "<h1>Long document</h1>\n");
        writeFile(share + QStringLiteral("LongItem.html"), longItem);
    }

    // The recorder is installed for every test, so a forgotten printer setting cannot send a job
    // to a real device. Only filePrinter() takes it out again.
    void init()
    {
        settingsForTest();
        installResponder();
        onPreview = nullptr;
        onPrintDialog = nullptr;
        answers.clear();
        previewsShown = 0;
        RecordingRawSpooler::install();
    }

    // Runs after a failed test too, so the recorder does not stay installed. After filePrinter()
    // this is the second uninstall in a row.
    void cleanup()
    {
        RecordingRawSpooler::uninstall();
    }

    void form()
    {
        DocPrint d(QStringLiteral("Clinova"));
        QCOMPARE(d.objectName(), QStringLiteral("DocPrintGui"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Preview"));
        QVERIFY(!d.isModal());
        QVERIFY(d.isSizeGripEnabled());
        // Only lower bounds are checked, since fonts and style may make the form larger than its
        // designed size.
        QVERIFY(d.width() >= 683 && d.height() >= 718);
        // Called once more on a finished form: the combo must still have four entries afterwards,
        // so setting the texts again may not append a second set.
        d.languageChange();
        QCOMPARE(d.comboBox1->count(), 4);
        QCOMPARE(d.comboBox1->itemText(0), QStringLiteral("Default"));
        QCOMPARE(d.comboBox1->itemText(1), QStringLiteral("Slip80"));
        QCOMPARE(d.comboBox1->itemText(2), QStringLiteral("slip40"));
        QCOMPARE(d.comboBox1->itemText(3), QStringLiteral("Page"));
        QVERIFY(!d.comboBox1->isEditable());
        QCOMPARE(d.pushButton1->text(), QStringLiteral("F8 Print"));
        QCOMPARE(d.pushButton1->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(d.pushButton2->text(), QStringLiteral("F5 Process"));
        QCOMPARE(d.pushButton2->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(d.pushButton3->text(), QStringLiteral("Email/CSV"));
        QCOMPARE(d.pushButton4->text(), QStringLiteral("Close"));
        for (QPushButton* b : {d.pushButton1, d.pushButton2, d.pushButton3, d.pushButton4}) {
            QVERIFY(b->font().bold());
            // In a dialog, Return clicks a default or auto-default button. With both off, Return
            // in the preview cannot print or process by accident.
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
            QVERIFY(!b->icon().isNull());
        }
        QVERIFY(d.findChild<QFrame*>(QStringLiteral("frame3")));
        // Pins the tab order from the print button to the process button.
        QCOMPARE(d.pushButton1->nextInFocusChain(), static_cast<QWidget*>(d.pushButton2));
        DocPrint named(QStringLiteral("Clinova"), nullptr, "engine");
        QCOMPARE(named.objectName(), QStringLiteral("engine"));
    }

    // Result 1 means that the user printed or processed, 0 that the preview was left. The jobs
    // column counts raw jobs, which tells F8 from F5 although both return 1.
    void execResults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("jobs");
        QTest::newRow("F8 prints") << "F8" << 1 << 1;
        QTest::newRow("F5 processes") << "F5" << 1 << 0;
        QTest::newRow("Close button") << "close" << 0 << 0;
        QTest::newRow("Escape") << "escape" << 0 << 0;
        QTest::newRow("close box") << "closebox" << 0 << 0;
        QTest::newRow("Return presses nothing") << "return" << 0 << 0;
        QTest::newRow("print button") << "button1" << 1 << 1;
        QTest::newRow("combo activation keeps it open") << "combo" << 0 << 0;
    }
    void execResults()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(int, jobs);
        // Slip mode sends F8 to the raw spooler as one recorded job, so printing can be counted
        // without a print dialog.
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = slipDocument();
        d.parseXml(xml, false);
        // The action is captured by value because the callback runs later, from inside exec(). The
        // cast in it holds because the dialog given to the seam is the DocPrint itself.
        onPreview = [action](QDialog* dialog) {
            auto* engine = static_cast<DocPrint*>(dialog);
            if (action == QLatin1String("F8"))
                pressKey(dialog, Qt::Key_F8);
            else if (action == QLatin1String("F5"))
                pressKey(dialog, Qt::Key_F5);
            else if (action == QLatin1String("close"))
                engine->pushButton4->click();
            else if (action == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (action == QLatin1String("closebox"))
                dialog->close();
            else if (action == QLatin1String("return"))
                QTest::keyClick(engine->view, Qt::Key_Return);
            else if (action == QLatin1String("button1"))
                engine->pushButton1->click();
            else if (action == QLatin1String("combo"))
                engine->comboBox1->activated(2);
        };
        // The Return and combo rows end nothing themselves. The responder waits about 400 ms and
        // then presses Escape, so 0 here also proves that the preview was still open.
        QCOMPARE(d.exec(), result);
        QCOMPARE(previewsShown, 1);
        QCOMPARE(RecordingRawSpooler::jobs().size(), jobs);
        // first() on an empty list is not allowed, so the job is examined only in rows that expect
        // one.
        if (jobs) {
            const RecordingRawSpooler::Job job = RecordingRawSpooler::jobs().first();
            QCOMPARE(job.printerName, QByteArray("lp-test"));
            QCOMPARE(job.documentName, QStringLiteral("Orlenda"));
            QCOMPARE(job.dataType, QStringLiteral("RAW"));
            QCOMPARE(job.data, d.slipBytes8());
            QVERIFY(job.finished);
        }
    }

    // The preview's text keeps the width it was laid out at: reading a document taller than the
    // view, showing it and leaving it by "F5 Process" never resizes the text's viewport (each
    // change of its width lays the whole document out again), short documents and tall ones
    // alike, the first preview and the next.
    void previewLaidOutAtOneWidth()
    {
        // Only overrides a virtual method and has no signals or slots, so it needs no Q_OBJECT,
        // which a local class could not have. Returning false lets each event go on to the
        // viewport.
        class Resizes : public QObject
        {
        public:
            int count = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Resize)
                    ++count;
                return false;
            }
        };
        DocPrint d(QStringLiteral("Clinova"));
        QStringList lines;
        for (int i = 0; i < 120; ++i)
            lines << attrs({{QStringLiteral("n"), QString::number(i)}});
        const QString tall = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("long")}}), lines);
        const QString shortOne = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("long")}}), {lines.first()});
        onPreview = [](QDialog* dialog) { pressKey(dialog, Qt::Key_F5); };
        QString xml = tall;
        d.parseXml(xml, false);
        // The first showing may resize the viewport legitimately, so counting starts only after
        // it.
        QCOMPARE(d.exec(), 1); // the first showing gives the preview its size
        const int width = d.view->viewport()->width();
        Resizes resizes;
        d.view->viewport()->installEventFilter(&resizes);
        // The order covers a tall document after a tall one, tall to short and short to tall. A
        // vertical scroll bar that came and went would narrow or widen the viewport at just these
        // changes.
        for (const QString& document : {tall, shortOne, tall, tall}) {
            xml = document;
            d.parseXml(xml, false);
            // Checked after reading and again after showing, because either step could make the
            // scroll bar appear or vanish.
            QCOMPARE(d.view->viewport()->width(), width);
            QCOMPARE(d.exec(), 1);
            QCOMPARE(d.view->viewport()->width(), width);
        }
        QVERIFY(d.view->document()->size().height() > d.view->viewport()->height()); // the tall one did not fit
        QCOMPARE(resizes.count, 0);
    }

    // A value of 400 KB without a blank previews and prints in bounded time: it wraps, and
    // past the preview's cut it ends in the mark.
    void longUnbrokenValuePreviews()
    {
        // Letters a to z repeat, with the 27th character an "a" again. With no blank in the run,
        // ordinary word wrapping finds no place to break it.
        QString value;
        value.reserve(400 * 1024);
        for (int i = 0; i < 400 * 1024; ++i)
            value += QChar('a' + i % 26);
        DocPrint d(QStringLiteral("Clinova"));
        QElapsedTimer clock;
        clock.start();
        QString xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("probe")}, {QStringLiteral("v1"), value}}));
        d.parseXml(xml, false);
        // QTextDocument lays text out on demand. Asking for the size forces the whole layout, so
        // that the time measured includes it.
        d.view->document()->size();
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QString shown = d.view->toPlainText();
        // Zero-width spaces give the long run places to wrap. They are removed so that the shown
        // text can be compared with the value itself.
        shown.remove(QChar(0x200B));
        // Together with the next check this fixes the cut exactly: valueCut characters followed by
        // the mark, and not one character more.
        QVERIFY(shown.contains(value.left(DocTemplate::valueCut) + DocTemplate::cutMark()));
        QVERIFY(!shown.contains(value.left(DocTemplate::valueCut + 1)));
        // The text the engine mails and prints from holds the same cut value.
        QVERIFY(d.previewText().contains(value.left(DocTemplate::valueCut) + DocTemplate::cutMark()));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("long.pdf"));
        // Setting the index from code does not emit activated(), the signal for a user's choice,
        // so mode_activated() is called by hand after it.
        d.comboBox1->setCurrentIndex(3);
        d.mode_activated(3);
        // Stands in for the user choosing a PDF file. The path is captured by value, since the
        // callback runs during exec().
        onPrintDialog = [pdf](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        };
        onPreview = [](QDialog* dialog) { pressKey(dialog, Qt::Key_F8); };
        clock.restart();
        QCOMPARE(d.exec(), 1);
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        // More than one page shows that the long value was wrapped and carried on instead of
        // running off a single page.
        QVERIFY(pdfPages(pdf) > 1);
    }

    // Values of 1.8 million characters, without a blank and with blanks: the preview lays
    // out a bounded text (the first characters of the value and the cut mark), the text
    // before and after the value as it is.
    void hugeValuePreviewsCut_data()
    {
        QTest::addColumn<bool>("blanks");
        QTest::newRow("no blank") << false;
        QTest::newRow("with blanks") << true;
    }
    void hugeValuePreviewsCut()
    {
        QFETCH(bool, blanks);
        const int size = 1800 * 1000;
        QString value;
        value.reserve(size);
        // With blanks, every seventh character is one: a to f for i from 0 to 5, a blank at 6,
        // then h at 7. Both rows thus have the same length and differ only in where a line may
        // break.
        for (int i = 0; i < size; ++i)
            value += blanks && i % 7 == 6 ? QChar(' ') : QChar('a' + i % 26);
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("probe")}, {QStringLiteral("v1"), value},
                                         {QStringLiteral("v2"), QStringLiteral("after the value")}}));
        QElapsedTimer clock;
        clock.start();
        d.parseXml(xml, false);
        const QSizeF laidOut = d.view->document()->size();
        const qint64 ms = clock.elapsed();
        // The time is only reported here. What the test enforces is the amount of text that is
        // laid out.
        std::fprintf(stdout, "RESULT preview of a %d-character value (%s): %lld ms, %.0f px high\n", size,
                     blanks ? "with blanks" : "no blank", qint64(ms), laidOut.height());
        QString shown = d.view->toPlainText();
        shown.remove(QChar(0x200B));
        // The 2000 characters of slack cover the cut mark, the template's own text and the second
        // value.
        QVERIFY(shown.size() < DocTemplate::valueCut + 2000);
        QVERIFY(shown.contains(value.left(DocTemplate::valueCut) + DocTemplate::cutMark()));
        // Only the long value is cut. What follows it in the template must still be there.
        QVERIFY(shown.contains(QStringLiteral("after the value")));
        QVERIFY(!d.previewText().contains(value.left(DocTemplate::valueCut + 1)));
    }

    void valueByteEscapesPrintAsText()
    {
        // A client surname that would kick the cash drawer and an item that would cut the paper
        // and reset the printer: the slip prints them as text, the template's codes as bytes.
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        DocPrint d(QStringLiteral("Clinova"));
        // The entities decode to text such as &27&. Written as bytes, the surname's numbers 27,
        // 112, 48, 55 and 121 are 1B 70 30 37 79, exactly the default drawer kick in
        // drawerKick_data().
        QString xml = documentXml(
            attrs({{QStringLiteral("type"), QStringLiteral("slipdoc")},
                   {QStringLiteral("printer"), QStringLiteral("Receipt")},
                   {QStringLiteral("client"), QStringLiteral("&amp;27&amp;&amp;112&amp;&amp;48&amp;&amp;55&amp;&amp;121&amp;Smith")}}),
            {attrs({{QStringLiteral("d"), QStringLiteral("&amp;29&amp;&amp;86&amp;&amp;66&amp;&amp;27&amp;&amp;64&amp;")}})},
            attrs({{QStringLiteral("total"), QStringLiteral("9.50")}}));
        d.parseXml(xml, false);
        onPreview = [](QDialog* dialog) { pressKey(dialog, Qt::Key_F8); };
        QCOMPARE(d.exec(), 1);
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
        const QByteArray bytes = RecordingRawSpooler::jobs().first().data;
        // The bytes 1B 45 and 1B 46 around the surname come from the template's bold tags. They
        // prove that the template's codes still work while those in the value stay readable text.
        QVERIFY2(bytes.contains("\x1b\x45&27&&112&&48&&55&&121&Smith\x1b\x46\r\n"), bytes.toHex().constData());
        // "&29&" and "&86&" fill eight characters, so only "&6" of the next code fits into the
        // column of ten.
        QVERIFY(bytes.contains("&29&&86&&6\r\n")); // the item column is 10 wide
        QVERIFY(!bytes.contains("\x1b\x70"));     // no drawer kick
        QVERIFY(!bytes.contains("\x1d\x56"));     // no cut
        QVERIFY(!bytes.contains("\x1b\x40"));     // no reset
        QVERIFY(d.previewText().contains(QStringLiteral("&27&&112&&48&&55&&121&Smith")));
    }

    void noCancel()
    {
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("probe")}, {QStringLiteral("auto"), QStringLiteral("nocancel")}}));
        d.parseXml(xml, false);
        // The auto value "nocancel" disables the Close button, while processing still ends the
        // preview with 1.
        QVERIFY(!d.pushButton4->isEnabled());
        onPreview = [](QDialog* dialog) { pressKey(dialog, Qt::Key_F5); };
        QCOMPARE(d.exec(), 1);
        onPreview = nullptr; // Escape still ends with 0
        QCOMPARE(d.exec(), 0);
    }

    void autoPrint_data()
    {
        QTest::addColumn<bool>("slip");
        QTest::newRow("slip") << true;
        QTest::newRow("page") << false;
    }
    void autoPrint()
    {
        QFETCH(bool, slip);
        QTemporaryDir out;
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), slip ? QStringLiteral("slip") : QString());
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        DocPrint d(QStringLiteral("Clinova"));
        const QString pdf = out.filePath(QStringLiteral("auto.pdf"));
        // The receipt printer is pointed at a PDF file, so the page row leaves something to read.
        // The slip row goes through the spooler and does not use it.
        d.receiptPrinter->setOutputFormat(QPrinter::PdfFormat);
        d.receiptPrinter->setOutputFileName(pdf);
        QString xml = slipDocument(attrs({{QStringLiteral("auto"), QStringLiteral("print")}}));
        d.parseXml(xml, false);
        QCOMPARE(d.exec(), 1);
        // With auto="print" exec() reports success without ever showing the preview.
        QCOMPARE(previewsShown, 0);
        if (slip) {
            QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
        } else {
            QCOMPARE(RecordingRawSpooler::jobs().size(), 0);
            QVERIFY(pdfText(pdf).contains(QStringLiteral("Slipdoc Ann")));
        }
    }

    void failedAutoPrintShowsPreview()
    {
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        RecordingRawSpooler::failAt(RawSpooler::Open);
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = slipDocument(attrs({{QStringLiteral("auto"), QStringLiteral("print")}}));
        d.parseXml(xml, false);
        // Checked before exec(), because automatic printing already happens while parseXml() reads
        // the document. exec() then falls back to the preview, which gives the user a way to try
        // again.
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Clinova Error: Error opening printer lp-test")});
        QCOMPARE(DialogSeam::history().first().icon, QMessageBox::Critical);
        QCOMPARE(d.exec(), 0);
        QCOMPARE(previewsShown, 1);
    }

    // The preferences switch the receipt group while the station runs: the next document is
    // read with the new mode, margin and printer, without a restart. "page" to "slip" keeps
    // the file's size, so only its time tells the change.
    void groupChangedByAnotherProgram_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("slip40 to page") << QStringLiteral("slip40") << QStringLiteral("page");
        QTest::newRow("page to slip") << QStringLiteral("page") << QStringLiteral("slip");
        QTest::newRow("slip to slip40") << QStringLiteral("slip") << QStringLiteral("slip40");
    }
    void groupChangedByAnotherProgram()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), before);
        // The later values are equally long: 0.5 and 0.2, lp-one and lp-two, and the modes page
        // and slip with four letters each. That is why one row leaves the file size unchanged.
        store->setValue(QStringLiteral("/ReceiptPrinter/Margin"), QStringLiteral("0.5"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-one"));
        // Writes the values to the file now, so the other program changes a complete file and no
        // late write from here undoes its work.
        store->sync();
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = slipDocument();
        d.parseXml(xml, false);
        QCOMPARE(d.slipMode, before == QLatin1String("slip"));
        QCOMPARE(d.slip40Mode, before == QLatin1String("slip40"));
        QCOMPARE(d.margin, 0.5);
        QCOMPARE(d.rawPrinterName, QByteArray("lp-one"));

        // The list alternates keys and values. They are written from a separate process, so this
        // program's settings objects are not told of the change.
        QVERIFY(writeFromAnotherProgram({QStringLiteral("/ReceiptPrinter/Mode"), after,
                                         QStringLiteral("/ReceiptPrinter/Margin"), QStringLiteral("0.2"),
                                         QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-two")}));
        // The same DocPrint and the same document are used again, so a difference can only come
        // from settings read anew by parseXml().
        d.parseXml(xml, false);
        QCOMPARE(d.slipMode, after == QLatin1String("slip"));
        QCOMPARE(d.slip40Mode, after == QLatin1String("slip40"));
        QCOMPARE(d.configuredSlip40Mode, after == QLatin1String("slip40"));
        QCOMPARE(d.margin, 0.2);
        QCOMPARE(d.rawPrinterName, QByteArray("lp-two"));
        // What the station's own settings object reads now agrees (the file is the one truth).
        QCOMPARE(store->value(QStringLiteral("/ReceiptPrinter/Mode")).toString(), after);
    }

    // The drawer kick too reads the receipt group as another program left it.
    void drawerKickAfterAnotherProgram()
    {
        // Starting in page mode shows that the first kick does nothing. The job after the change
        // can then only come from the newly read mode.
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("page"));
        store->sync();
        DocPrint d(QStringLiteral("Clinova"));
        d.openDrawer();
        QCOMPARE(RecordingRawSpooler::jobs().size(), 0); // a page printer has no drawer
        QVERIFY(writeFromAnotherProgram({QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"),
                                         QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-drawer")}));
        d.openDrawer();
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
        QCOMPARE(RecordingRawSpooler::jobs().first().printerName, QByteArray("lp-drawer"));
    }

    // Each row makes one stage of a raw job fail. The "short write" row has step -1, no stage at
    // all: there the write itself works but takes fewer bytes than it was given. Both write rows
    // expect the same message.
    void rawStepFailures_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("shortWrite");
        QTest::addColumn<QString>("text");
        QTest::newRow("open") << int(RawSpooler::Open) << false << "Error opening printer lp-test";
        QTest::newRow("start document") << int(RawSpooler::StartDocument) << false << "Error starting printout";
        QTest::newRow("start page") << int(RawSpooler::StartPage) << false << "Error starting a new page";
        QTest::newRow("write") << int(RawSpooler::Write) << false << "Error writing to printer lp-test";
        QTest::newRow("short write") << -1 << true << "Error writing to printer lp-test";
        QTest::newRow("end page") << int(RawSpooler::EndPage) << false << "Error on end of page";
        QTest::newRow("end document") << int(RawSpooler::EndDocument) << false << "Error on end of printing";
        QTest::newRow("close") << int(RawSpooler::Close) << false << "Error closing printer lp-test";
    }
    void rawStepFailures()
    {
        QFETCH(int, step);
        QFETCH(bool, shortWrite);
        QFETCH(QString, text);
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        // Three copies are asked for, so a single recorded job later proves that the first failure
        // stopped the rest.
        store->setValue(QStringLiteral("/ReceiptPrinter/NumCopies"), 3);
        RecordingRawSpooler::failAt(step);
        RecordingRawSpooler::setShortWrite(shortWrite);
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = slipDocument();
        d.parseXml(xml, false);
        // Kept for comparison after the failure: the slip must be unchanged so that the user can
        // print it again from the open preview.
        const QByteArray before = d.slipBytes8();
        // F8 with a failing step: one box, the preview stays open, no further copies.
        onPreview = [](QDialog* dialog) { pressKey(dialog, Qt::Key_F8); };
        // F8 would return 1 on success. Here the preview stays open until the responder presses
        // Escape, hence 0.
        QCOMPARE(d.exec(), 0);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Clinova Error: ") + text});
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
        QVERIFY(!RecordingRawSpooler::jobs().first().finished);
        QCOMPARE(d.slipBytes8(), before);

        // The drawer kick reports the same step the same way and is not "done".
        DialogSeam::clearHistory();
        // The failure is set up again after reset(), so the kick meets the same fault whatever
        // reset() clears.
        RecordingRawSpooler::reset();
        RecordingRawSpooler::failAt(step);
        RecordingRawSpooler::setShortWrite(shortWrite);
        // A successful kick sets the result to 1, as drawerKick() checks. Starting from 0 makes a
        // wrong report of success visible.
        d.setResult(0);
        d.openDrawer();
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Clinova Error: ") + text});
        QCOMPARE(d.result(), 0);
    }

    void copies()
    {
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        store->setValue(QStringLiteral("/ReceiptPrinter/NumCopies"), 3);
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = slipDocument();
        d.parseXml(xml, false);
        // Printing is called directly, without a preview. The three copies are three separate
        // jobs, not one job with the data repeated.
        QVERIFY(d.printOutPage());
        QCOMPARE(RecordingRawSpooler::jobs().size(), 3);
        // A count of 0 still prints once. The document is read again after the change so that the
        // new count is picked up.
        store->setValue(QStringLiteral("/ReceiptPrinter/NumCopies"), 0);
        d.parseXml(xml, false);
        RecordingRawSpooler::reset();
        QVERIFY(d.printOutPage());
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
    }

    // A null kick column leaves the code list unset, so the built-in bytes apply. Otherwise the
    // list is stored as decimal numbers separated by commas.
    void drawerKick_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kick");
        QTest::addColumn<QByteArray>("bytes");
        // The default in decimal is 27, 112, 48, 55, 121. It is the same for both slip widths,
        // though each has its own settings group.
        QTest::newRow("80 default") << "slip" << QString() << QByteArray("\x1B\x70\x30\x37\x79");
        QTest::newRow("40 default") << "slip40" << QString() << QByteArray("\x1B\x70\x30\x37\x79");
        // A field of 0 ends the list: 27 and 112 become 1B 70, and the 55 after the zero is not
        // sent.
        QTest::newRow("third field 0") << "slip" << "27,112,0,55" << QByteArray("\x1B\x70");
        QTest::newRow("empty list") << "slip40" << "" << QByteArray();
    }
    void drawerKick()
    {
        QFETCH(QString, mode);
        QFETCH(QString, kick);
        QFETCH(QByteArray, bytes);
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), mode);
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-kick"));
        // Set to 4 so that the single job below shows that the number of copies is ignored for the
        // drawer.
        store->setValue(QStringLiteral("/ReceiptPrinter/NumCopies"), 4);
        if (!kick.isNull())
            store->setValue((mode == QLatin1String("slip") ? QStringLiteral("/SlipCodes/KICK") : QStringLiteral("/Slip40Codes/KICK")), kick);
        DocPrint d(QStringLiteral("Clinova"));
        d.openDrawer();
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1); // copies do not apply
        const RecordingRawSpooler::Job job = RecordingRawSpooler::jobs().first();
        QCOMPARE(job.printerName, QByteArray("lp-kick"));
        QCOMPARE(job.data, bytes);
        // The full order of a successful job, with the page inside the document and both inside
        // open and close. rawStepFailures() breaks this chain at each of its links.
        QCOMPARE(job.steps, (QStringList{QStringLiteral("open"), QStringLiteral("startDocument"), QStringLiteral("startPage"),
                                         QStringLiteral("write"), QStringLiteral("endPage"), QStringLiteral("endDocument"),
                                         QStringLiteral("close")}));
        // The kick replaces the slip data held by the engine, so a slip read earlier has to be
        // read again before it can be printed.
        QCOMPARE(d.slipBytes8(), bytes);
        QCOMPARE(d.result(), 1);
    }

    void drawerKickPageMode()
    {
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("page"));
        DocPrint d(QStringLiteral("Clinova"));
        // Marker values: in page mode openDrawer() must return before it touches the slip data or
        // the printer name.
        d.slipData = QStringLiteral("kept");
        d.rawPrinterName = "kept";
        d.openDrawer();
        QVERIFY(RecordingRawSpooler::jobs().isEmpty());
        QCOMPARE(d.slipData, QStringLiteral("kept"));
        QCOMPARE(d.rawPrinterName, QByteArray("kept"));
    }

    void filePrinter()
    {
        // The real device backend: the bytes land in the file printer byte for byte.
        RecordingRawSpooler::uninstall();
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("lp0"));
        // The device file has to exist beforehand, since the backend opens it but does not create
        // it.
        writeFile(device, QByteArray());
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), device);
        store->setValue(QStringLiteral("/ReceiptPrinter/NumCopies"), 2);
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = slipDocument();
        d.parseXml(xml, false);
        // Twelve initialisation bytes that precede the slip's text. The explicit length fixes how
        // many of them count.
        const QByteArray init("\x1B\x78\x30\x1B\x43\x21\x1B\x6A\xD8\x1A\x6A\x55", 12);
        // The literals are split because a hex escape takes in every hex digit after it, and the A
        // of "Ann" is one. By the template's widths, "Pills" has five blanks after it, and "Total
        // " plus a six-wide "9.50" gives three blanks between them.
        const QByteArray expected = init + "\x1B\x45" "Ann" "\x1B\x46\r\n" "Pills     \r\n" "Total   9.50\r\n\r\n\x0C";
        QCOMPARE(d.slipBytes8(), expected);
        QVERIFY(d.printOutPage());
        // The second copy follows the first in the file, so each job adds its bytes instead of
        // overwriting the earlier ones.
        QCOMPARE(readFile(device), expected + expected);
        QVERIFY(DialogSeam::history().isEmpty());

        // A device that does not exist is not created.
        const QString missing = dir.filePath(QStringLiteral("nodir/lp9"));
        // Not even the folder exists. The failure comes from the open step and names the whole
        // path, and it must leave no file behind.
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), missing);
        d.parseXml(xml, false);
        QVERIFY(!d.printOutPage());
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Clinova Error: Error opening printer ") + missing});
        QVERIFY(!QFileInfo::exists(missing));

        // The kick through the same backend.
        writeFile(device, QByteArray());
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), device);
        d.openDrawer();
        // The kick appears once although two copies are still configured.
        QCOMPARE(readFile(device), QByteArray("\x1B\x70\x30\x37\x79"));
    }

    void cupsUnknownQueue()
    {
        std::unique_ptr<RawSpooler> spooler = std::make_unique<CupsRawSpooler>();
        // Preset to a different step, so that finding Open afterwards proves runJob() reported
        // where it failed.
        RawSpooler::Step failed = RawSpooler::Close;
        QVERIFY(!RawSpooler::runJob(*spooler, "clinova-no-such-queue", "x", &failed));
        QCOMPARE(failed, RawSpooler::Open);
    }

    void readingDocuments()
    {
        store->setValue(QStringLiteral("/InvoicePrinter/Margin"), 1.25);
        store->setValue(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("Slip")); // not "slip"
        store->setValue(QStringLiteral("/MailPrinter/Mode"), QStringLiteral("slip"));
        DocPrint d(QStringLiteral("Clinova"));
        // Several oddities in one document: a bare ampersand, entities, a second head and an item
        // nested in a group. The expected text shows that the first head wins and that nested
        // items count in document order.
        QString xml = QStringLiteral("<orlenda>\n  <head type=\"probe\" printer=\"mail\" acc=\"12\" number=\"34\" aline1=\"Vets\""
                                     " v1=\"a&b\" v2=\"&amp;\" v3=\"&quot;x&quot;\" />\n"
                                     "  <head type=\"other\" v1=\"second\" />\n"
                                     "  <group><item n=\"1\" /></group>\n  <item n=\"2\" />\n  <tail t=\"end\" />\n</orlenda>");
        // parseXml() works on the caller's string, so a copy is kept to prove that the string
        // comes back unchanged.
        const QString copy = xml;
        d.parseXml(xml, false);
        QCOMPARE(xml, copy);
        QVERIFY(d.isValidDocument());
        // A bare ampersand stays, &amp; becomes a plain ampersand, but &quot; is kept as an entity
        // in the preview. The last field is empty because no $x was given.
        QCOMPARE(d.previewText(), QStringLiteral("H:a&b|&|&quot;x&quot;|\nI:1\nI:2\nT:end\n"));
        QCOMPARE(d.documentType, QStringLiteral("Probe"));
        // Made of the program name, the type as written, acc, and number after a hash sign.
        // documentType above has a capital first letter instead, to match the template file names.
        QCOMPARE(d.jobName, QStringLiteral("Clinova_probe_12_#34"));
        QCOMPARE(d.documentTitle, QStringLiteral("probe - Vets"));
        // Group names are compared with case, and a name that is not recognised falls back to the
        // invoice printer. The margin of 1.25 confirms that its settings were used as well.
        QCOMPARE(d.printer, d.invoicePrinter); // "mail" in lower case is not the mail group
        QCOMPARE(d.margin, 1.25);
        QVERIFY(!d.slipMode && !d.slip40Mode);
        QCOMPARE(d.pushButton3->palette().color(QPalette::Button), QColor(255, 0, 0)); // no address

        // Second language without its own templates: the main ones; the job name keeps the raw type.
        xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("probe")}, {QStringLiteral("altlang"), QStringLiteral("Y")},
                                 {QStringLiteral("printer"), QStringLiteral("Mail")}, {QStringLiteral("v1"), QStringLiteral("z")}}));
        d.parseXml(xml, false);
        QCOMPARE(d.documentType, QStringLiteral("alt/Probe"));
        QCOMPARE(d.printer, d.mailPrinter);
        // Here the name is "Mail" with a capital, so the mail group's slip mode applies.
        QVERIFY(d.slipMode);
        // Slip text is wrapped in a pre element so that its columns keep their widths on the page.
        QCOMPARE(d.previewText(), QStringLiteral("<pre>\nS80:z\n\n</pre>"));
        QVERIFY(DialogSeam::history().isEmpty());
    }

    void invalidDocumentAfterValid()
    {
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        DocPrint d(QStringLiteral("Clinova"));
        QString good = slipDocument(attrs({{QStringLiteral("auto"), QStringLiteral("print")}}));
        d.parseXml(good, false);
        QCOMPARE(d.exec(), 1);
        RecordingRawSpooler::reset();
        // One text is well-formed XML with the wrong root element, the other is not XML at all.
        // The first also asks for automatic printing, which must not take place.
        for (QString bad : {QStringLiteral("<other><head type=\"x\" auto=\"print\"/></other>"), QStringLiteral("not xml <")}) {
            previewsShown = 0;
            d.parseXml(bad, false);
            QCOMPARE(d.previewText(), QStringLiteral("<b>Not a valid Orlenda Document</b>"));
            QVERIFY(d.view->toPlainText().contains(QStringLiteral("Not a valid Orlenda Document")));
            QVERIFY(!d.isValidDocument());
            // The good document left auto mode and a type behind. If either survived, the invalid
            // one could be printed or handled under the old type.
            QVERIFY(d.autoMode.isEmpty() && d.documentType.isEmpty());
            QVERIFY(!d.pushButton1->isEnabled() && !d.pushButton2->isEnabled() && !d.pushButton3->isEnabled());
            // Tries the keys and also calls the slots directly. The disabled buttons stop only the
            // keys, so the slots themselves have to refuse an invalid document.
            onPreview = [](QDialog* dialog) {
                pressKey(dialog, Qt::Key_F8);
                pressKey(dialog, Qt::Key_F5);
                static_cast<DocPrint*>(dialog)->printPage();
                static_cast<DocPrint*>(dialog)->processPage();
            };
            QCOMPARE(d.exec(), 0);
            QCOMPARE(previewsShown, 1);
            QVERIFY(RecordingRawSpooler::jobs().isEmpty());
        }
        // The next good document works again.
        d.parseXml(good, false);
        QVERIFY(d.pushButton1->isEnabled());
        QCOMPARE(d.exec(), 1);
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
    }

    void closeWithPreviewQuestion()
    {
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        DocPrint d(QStringLiteral("Clinova"));
        // preview="print" makes the Close button ask before the preview ends.
        QString xml = slipDocument(attrs({{QStringLiteral("preview"), QStringLiteral("print")}}));
        d.parseXml(xml, false);
        answers = {QVariant(0)}; // "&Yes"
        onPreview = [](QDialog* dialog) { static_cast<DocPrint*>(dialog)->pushButton4->click(); };
        // Yes prints one job, yet the result remains 0, because the preview was closed and not
        // finished by printing.
        QCOMPARE(d.exec(), 0);
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
        const DialogSeam::Record question = DialogSeam::history().last();
        QCOMPARE(question.caption, QStringLiteral("Clinova"));
        QCOMPARE(question.text, QStringLiteral("Would you like to print a preview before closing ?"));
        QCOMPARE(question.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    }

    void modeCombo()
    {
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("probe")}, {QStringLiteral("v1"), QStringLiteral("q")}}));
        d.parseXml(xml, false);
        QVERIFY(d.previewText().startsWith(QStringLiteral("H:q")));
        d.comboBox1->setCurrentIndex(2);
        d.mode_activated(2);
        QVERIFY(d.slip40Mode && !d.slipMode);
        // The preview and the raw bytes come from the same template line but end it differently: a
        // newline inside the pre element, carriage return and newline for the printer.
        QCOMPARE(d.previewText(), QStringLiteral("<pre>\nS40:q\n\n</pre>"));
        QCOMPARE(d.slipBytes8(), QByteArray("S40:q\r\n"));
        d.mode_activated(0);
        QVERIFY(!d.slip40Mode && !d.slipMode);
        QVERIFY(d.previewText().startsWith(QStringLiteral("H:q")));
        // Leaves a choice standing on purpose: the next document must put the combo back to
        // "Default" so that it follows its own settings again.
        d.comboBox1->setCurrentIndex(2);
        d.parseXml(xml, false);
        QCOMPARE(d.comboBox1->currentIndex(), 0);
    }

    void missingAndRefusedTemplates()
    {
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("nothing")}}));
        d.parseXml(xml, false);
        // The message gives the type with its capital letter and the page template's path in the
        // custom folder.
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Clinova Error: Error: Template Nothing - ") + install.path()
                                         + QStringLiteral("/custom/Clinova/NothingHead.html not found")});
        QCOMPARE(d.previewText(), QString());
        DialogSeam::clearHistory();
        // A type that is not a plain name never becomes a path.
        writeFile(install.path() + QStringLiteral("/share/EvilHead.html"), "secret\n");
        // Joined to share/Clinova/, "../Evil" would lead to share/EvilHead.html, exactly where the
        // file above was written. A type that was used as a path would therefore show its text.
        xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("../Evil")}}));
        d.parseXml(xml, false);
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(!d.previewText().contains(QStringLiteral("secret")));
        QCOMPARE(d.exec(), 0);
    }

    void paymentQr()
    {
        if (!QrReader::available())
            QSKIP("zbarimg not installed");
        store->setValue(QStringLiteral("/Global/SnapScan/Enabled"), true);
        store->setValue(QStringLiteral("/Global/SnapScan/Host"), QStringLiteral("pos.example.test"));
        store->setValue(QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("Clinic7"));
        // Turns on the debug copies that are read back further down.
        store->setValue(QStringLiteral("/Zarn/DebugPrint"), QStringLiteral("ON"));
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = QStringLiteral("<orlenda><head type=\"probe\"/><tail t=\"x\" snapinfo=\"amount=1250&id=42&strict=true\"/></orlenda>");
        d.parseXml(xml, false);
        // The link is built from the host, the fixed part /qr/, the merchant and the tail's
        // snapinfo, which is taken over as the query with its plain ampersands.
        const QString link = QStringLiteral("https://pos.example.test/qr/Clinic7?amount=1250&id=42&strict=true");
        const QImage picture = DocPictures::image(QStringLiteral("SnapScanQR"));
        // Each column of the symbol is drawn four pixels wide.
        QCOMPARE(picture.width(), 4 * d.qrSymbol.width);
        QCOMPARE(QrReader::decode(picture), link);
        QCOMPARE(d.previewText(), QStringLiteral("H:|||\nT:x<img src=SnapScanQR><br>SnapScan\n"));
        QVERIFY(!d.qrImageBase64.isEmpty());
        QImage fromMail;
        // The copy for mails is a PNG in base64. It is decoded and read like the first picture, so
        // that both are known to carry the same link.
        QVERIFY(fromMail.loadFromData(QByteArray::fromBase64(d.qrImageBase64.toLatin1()), "PNG"));
        QCOMPARE(QrReader::decode(fromMail), link);
        // The preview shows the picture.
        const QVariant shown = d.view->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("SnapScanQR")));
        QVERIFY(!shown.value<QPixmap>().isNull());
        // Debug copies go to the private folder.
        QVERIFY(readFile(Paths::privateTempFile(QStringLiteral("orlenda.xml"))).contains("amount=1250&amp;id=42"));

        // A slip with the QR: the bit image is in the stream and its debug dump in the private folder.
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        QString slip = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("slipdoc")}, {QStringLiteral("printer"), QStringLiteral("Receipt")}}),
                                   {}, attrs({{QStringLiteral("snapinfo"), QStringLiteral("id=9&a=1")}}));
        d.parseXml(slip, false);
        // The dump has this name in the 80 wide slip mode too. It holds the bit image with its
        // caption and must appear in the slip's stream unchanged.
        const QByteArray dump = readFile(Paths::privateTempFile(QStringLiteral("slip40.bin")));
        QVERIFY(dump.endsWith("SnapScan\n"));
        QVERIFY(d.slipBytes8().contains(dump));
        QVERIFY(d.previewText().contains(QStringLiteral("<center><img src=SnapScanQR><br>SnapScan</center>")));

        // Without a host there is no QR at all.
        store->remove(QStringLiteral("/Global/SnapScan/Host"));
        // SnapScan is still enabled, so only the missing host switches the QR off. The empty
        // base64 text also shows that the previous document's picture was cleared.
        d.parseXml(xml, false);
        QVERIFY(d.qrImageBase64.isEmpty());
        QCOMPARE(d.previewText(), QStringLiteral("H:|||\nT:x\n"));
    }

    void pagesToPdf()
    {
        QTemporaryDir out;
        store->setValue(QStringLiteral("/InvoicePrinter/Margin"), 0.5);
        DocPrint d(QStringLiteral("Clinova"));
        QStringList items;
        // With 110 items there are at least three pages, so a middle page, which has both a
        // predecessor and a successor, is covered as well.
        for (int i = 1; i <= 110; ++i)
            items << attrs({{QStringLiteral("n"), QString::number(i)}});
        QString xml = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("long")}, {QStringLiteral("acc"), QStringLiteral("3")},
                                         {QStringLiteral("number"), QStringLiteral("77")}}),
                                  items);
        d.parseXml(xml, false);
        const QString pdf = out.filePath(QStringLiteral("long.pdf"));
        // "Page" in the mode combo asks for the printer: the user prints to a PDF file.
        d.comboBox1->setCurrentIndex(3);
        d.mode_activated(3);
        onPrintDialog = [pdf](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        };
        onPreview = [](QDialog* dialog) { pressKey(dialog, Qt::Key_F8); };
        QCOMPARE(d.exec(), 1);
        const int pages = pdfPages(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Every page carries its own number, but only pages before the last announce the next one.
        // With three pages, page 2 says "Continued on page 3" and page 3 must not mention a page
        // 4.
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(pdf, p);
            QVERIFY2(text.contains(QStringLiteral("Page %1").arg(p)), qPrintable(text.right(100)));
            QCOMPARE(text.contains(QStringLiteral("Continued on page %1").arg(p + 1)), p < pages);
        }
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Line 110")));
        QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("Long document")));
        QVERIFY(RecordingRawSpooler::jobs().isEmpty());

        // A short document has no footer at all.
        const QString shortPdf = out.filePath(QStringLiteral("short.pdf"));
        QString one = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("long")}}), {attrs({{QStringLiteral("n"), QStringLiteral("1")}})});
        d.parseXml(one, false);
        // This document names no printer, so the invoice printer is used. Reading it put the combo
        // back to "Default", so no print dialog comes up and the output file is set on the printer
        // directly.
        d.invoicePrinter->setOutputFormat(QPrinter::PdfFormat);
        d.invoicePrinter->setOutputFileName(shortPdf);
        QVERIFY(d.printOutPage());
        QCOMPARE(pdfPages(shortPdf), 1);
        QVERIFY(!pdfText(shortPdf).contains(QStringLiteral("Page 1")));

        // A cancelled print dialog prints nothing and the preview stays open.
        QFile::remove(pdf);
        // The index alone is enough for printing to ask for a printer. Without that question the
        // page would print and exec() would return 1.
        d.comboBox1->setCurrentIndex(3);
        onPrintDialog = [](QPrinter*) { return false; };
        onPreview = [](QDialog* dialog) {
            pressKey(dialog, Qt::Key_F8);
            // Gives the animated click time to take effect before looking, as an earlier look
            // would find the preview open in any case.
            QTest::qWait(300);
            QVERIFY(dialog->isVisible());
        };
        QCOMPARE(d.exec(), 0);
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void slipToFileFromDialog()
    {
        QTemporaryDir out;
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-test"));
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = slipDocument();
        d.parseXml(xml, false);
        // With a slip size chosen by hand the print dialog is asked even for a slip, which lets
        // the user send it to a file.
        d.comboBox1->setCurrentIndex(1);
        d.mode_activated(1);
        const QString file = out.filePath(QStringLiteral("slip.prn"));
        onPrintDialog = [file](QPrinter* printer) {
            printer->setOutputFileName(file);
            return true;
        };
        QVERIFY(d.printOutPage());
        // The file receives the raw slip bytes, not a rendered page, and the spooler is passed by.
        QCOMPARE(readFile(file), d.slipBytes8());
        QVERIFY(RecordingRawSpooler::jobs().isEmpty());
    }

    void concatenation()
    {
        store->setValue(QStringLiteral("/Global/SnapScan/Enabled"), true);
        store->setValue(QStringLiteral("/Global/SnapScan/Host"), QStringLiteral("pos.example.test"));
        // Slip mode is configured on purpose: while documents are joined, page mode must win over
        // it.
        store->setValue(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("slip"));
        DocPrint d(QStringLiteral("Clinova"));
        // Locks the combo on "Page", since pages can be joined under one another and the mode may
        // not change between two documents.
        d.setConcatDocuments(true);
        QVERIFY(d.concatDocuments);
        QCOMPARE(d.comboBox1->currentIndex(), 3);
        QVERIFY(!d.comboBox1->isEnabled());
        // Both documents carry payment data although SnapScan is enabled above. Joined documents
        // get no QR, so the tails show only "T:1" and "T:2".
        QString one = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("probe")}, {QStringLiteral("v1"), QStringLiteral("one")}}),
                                  {}, attrs({{QStringLiteral("t"), QStringLiteral("1")}, {QStringLiteral("snapinfo"), QStringLiteral("a=1")}}));
        QString two = documentXml(attrs({{QStringLiteral("type"), QStringLiteral("probe")}, {QStringLiteral("v1"), QStringLiteral("two")}}),
                                  {}, attrs({{QStringLiteral("t"), QStringLiteral("2")}, {QStringLiteral("snapinfo"), QStringLiteral("a=2")}}));
        d.parseXml(one, false);
        d.parseXml(two, false);
        // The separator stands between the two documents and not after the second. concatText does
        // end with one, ready for whatever document follows.
        QCOMPARE(d.previewText(), QStringLiteral("H:one|||\nT:1\n<hr><hr>\nH:two|||\nT:2\n"));
        QVERIFY(d.concatText.endsWith(QStringLiteral("<hr><hr>\n")));
        QVERIFY(d.qrImageBase64.isEmpty());
        QVERIFY(!d.slipMode && !d.slip40Mode);
        QVERIFY(!d.comboBox1->isEnabled());
        onPreview = [](QDialog* dialog) { pressKey(dialog, Qt::Key_F5); };
        QCOMPARE(d.exec(), 1);
        // Switching off unlocks the combo and drops the collected text, so a later run does not
        // begin with old documents.
        d.setConcatDocuments(false);
        QVERIFY(d.comboBox1->isEnabled());
        QVERIFY(d.concatText.isEmpty());
    }

    // The expected word comes from the template's heading. In the second language row it comes
    // from the item's description_a, which shows that the other description was chosen. The
    // lower-case "receipt" finds its templates too.
    void shippedClientDocuments_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("altlang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("invoice") << "Invoice" << "N" << "Invoice 1001";
        QTest::newRow("quote") << "Quote" << "N" << "Quotation 1001";
        QTest::newRow("return") << "Return" << "N" << "Credit Note 1001";
        QTest::newRow("receipt") << "receipt" << "N" << "Receipt 1001";
        QTest::newRow("invoice, second language") << "Invoice" << "Y" << "Pilletjies";
    }
    void shippedClientDocuments()
    {
        QFETCH(QString, type);
        QFETCH(QString, altlang);
        QFETCH(QString, expected);
        DocPrint d(QStringLiteral("Clinova"));
        // The logo is markup passed as an escaped value, and the client holds an escaped
        // apostrophe, which must be readable in the shown text.
        const QString head = attrs({{QStringLiteral("type"), type}, {QStringLiteral("printer"), QStringLiteral("Invoice")},
                                    {QStringLiteral("logo"), QStringLiteral("&lt;img src=PrintLogo&gt;")}, {QStringLiteral("number"), QStringLiteral("1001")},
                                    {QStringLiteral("client"), QStringLiteral("Mr A O&apos;Neil")}, {QStringLiteral("altlang"), altlang},
                                    {QStringLiteral("aline1"), QStringLiteral("Vets")}});
        const QString item = attrs({{QStringLiteral("description"), QStringLiteral("Pills")}, {QStringLiteral("description_a"), QStringLiteral("Pilletjies")},
                                    {QStringLiteral("payment"), QStringLiteral("20.00")}, {QStringLiteral("price"), QStringLiteral("20.00")}});
        QString xml = documentXml(head, {item}, attrs({{QStringLiteral("total"), QStringLiteral("20.00")}}));
        // One DocPrint reads the same document in page mode and both slip widths, so each shipped
        // type needs a working template set for all three.
        for (const QString& mode : {QString(), QStringLiteral("slip"), QStringLiteral("slip40")}) {
            store->setValue(QStringLiteral("/InvoicePrinter/Mode"), mode);
            d.parseXml(xml, false);
            // A missing template would raise a message box, so an empty history means that they
            // were found. The boxes' texts are printed if this fails.
            QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
            const QString text = d.view->toPlainText();
            QVERIFY2(text.contains(expected), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("O'Neil")));
            // A placeholder left in the text would mean that the engine did not fill in a field
            // named by a shipped template.
            QVERIFY(!d.previewText().contains(QStringLiteral("<!--$")));
        }
        QCOMPARE(d.pushButton3->text(), QStringLiteral("Email/CSV"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below, after the class is complete.
CLINOVA_TEST_MAIN(TestDocPrint)
#include "tst_docprint.moc"
