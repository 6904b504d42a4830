// Broken document texts: cut off at every point, in a wrong encoding, with an unclosed
// attribute or other faults of form. The engine must take each exactly like a text with the
// wrong root: the view says "<b>Not a valid Orlenda Document</b>", no box, nothing of it or of
// the document before it in force, nothing printed, processed or mailed, exec 0; and an invoice
// whose document breaks is not completed (no Journal row), even when its head asks for
// automatic printing.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include "clientdocdata.h"
#include "clock.h"
#include "dialogseam.h"
#include "docprint.h"
#include "recordingrawspooler.h"
#include "testsupport.h"

using namespace ClientDocData;
using ClientDocFixture::count;
using ClientDocFixture::value;

namespace {
const QString notValid = QStringLiteral("<b>Not a valid Orlenda Document</b>");

// A small invoice as the builders write it, without a final line break (so that no proper
// prefix of it is well-formed). Its head asks for automatic printing.
const QString invoiceText = QStringLiteral(
    "<orlenda>\n"
    "  <head\n    type=\"invoice\"\n    printer=\"Receipt\"\n    auto=\"print\"\n    email=\"ann@example.com\"\n"
    "    acc=\"42\"\n    number=\"7\"\n    client=\"Ann &amp; Bob\"\n  />\n"
    "  <item\n    description=\"Pills\"\n    price=\"9.50\"\n  />\n"
    "  <tail\n    total=\"9.50\"\n  />\n"
    "</orlenda>");

// The document in force before each broken text: everything that could linger.
const QString previousText = QStringLiteral(
    "<orlenda>\n  <head\n    type=\"invoice\"\n    printer=\"Receipt\"\n    auto=\"nocancel\"\n    preview=\"print\"\n"
    "    email=\"old@example.com\"\n    acc=\"41\"\n    number=\"6\"\n  />\n"
    "  <item\n    description=\"Old\"\n    price=\"1.00\"\n  />\n  <tail\n    total=\"1.00\"\n  />\n</orlenda>");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int shown(const QString& kind)
{
    int n = 0;
    for (const DialogSeam::Record& r : DialogSeam::history())
        n += r.kind == kind;
    return n;
}
} // namespace

class TestBrokenDocs : public QObject
{
    Q_OBJECT

    QTemporaryDir install;
    QSettings* store = nullptr;
    DocPrint* engine = nullptr;
    bool pressKeys = false; // the "user" presses F8 and F5 in the shown preview (slower)

    // What a user tries in the preview: print, process, mail; then Escape.
    void useSeam()
    {
        DialogSeam::reset();
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            auto* d = qobject_cast<DocPrint*>(r.object);
            if (r.kind != QLatin1String("dialog") || !d)
                return QVariant();
            if (!pressKeys) {
                d->printPage();
                d->processPage();
                d->emailPage();
                return d->result();
            }
            QTimer::singleShot(0, d, [d] {
                d->activateWindow();
                (void)QTest::qWaitForWindowActive(d);
                for (Qt::Key key : {Qt::Key_F8, Qt::Key_F5})
                    QTest::keyClick(d->windowHandle(), key);
                d->pushButton1->click();
                d->pushButton2->click();
                d->pushButton3->click();
                (void)QTest::qWaitFor([d] { return !d->isVisible(); }, 300);
                if (d->isVisible())
                    QTest::keyClick(d, Qt::Key_Escape);
            });
            return d->exec();
        });
    }

    // The engine's state after a broken text: the Part's text and nothing else.
    void checkNothingInForce()
    {
        QCOMPARE(engine->previewText(), notValid);
        QVERIFY(engine->view->toPlainText().contains(QStringLiteral("Not a valid Orlenda Document")));
        QVERIFY(!engine->isValidDocument());
        QVERIFY(DialogSeam::history().isEmpty()); // no box
        QVERIFY(engine->documentType.isEmpty());
        QVERIFY(engine->autoMode.isEmpty());
        QVERIFY(engine->emailAddress.isEmpty());
        QVERIFY(engine->jobName.isEmpty() && engine->documentTitle.isEmpty());
        QVERIFY(!engine->previewOnClose);
        QVERIFY(!engine->slipMode && !engine->slip40Mode);
        QVERIFY(engine->rawPrinterName.isEmpty());
        QVERIFY(engine->slipBytes8().isEmpty());
        QCOMPARE(engine->printer, engine->invoicePrinter);
        QVERIFY(!engine->pushButton1->isEnabled());
        QVERIFY(!engine->pushButton2->isEnabled());
        QVERIFY(!engine->pushButton3->isEnabled());
        QVERIFY(engine->pushButton4->isEnabled()); // "nocancel" of the document before is gone
        QVERIFY(RecordingRawSpooler::jobs().isEmpty());
    }

private slots:
    void initTestCase()
    {
        const QString share = install.filePath(QStringLiteral("share/Clinova/"));
        writeFile(share + QStringLiteral("InvoiceHead.slip"), "<B><!--$client--></B>\n");
        writeFile(share + QStringLiteral("InvoiceItem.slip"), "[-10]<!--$description-->[7]<!--$price-->\n");
        writeFile(share + QStringLiteral("InvoiceTail.slip"), "Total [6]<!--$total-->\n<CUT>\n");
    }

    void init()
    {
        store = TestSupport::freshSettings();
        store->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        store->setValue(QStringLiteral("/Global/PrintLogo"), QString());
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), QStringLiteral("lp-desk"));
        RecordingRawSpooler::install();
        useSeam();
        pressKeys = false;
    }

    void cleanup()
    {
        delete engine;
        engine = nullptr;
        if (utils)
            ClientDocFixture::release();
        Clock::reset();
        delete store;
        store = nullptr;
        RecordingRawSpooler::uninstall();
        DialogSeam::reset();
    }

    // The whole invoice is a document: it prints by itself, once.
    void wholeInvoicePrints()
    {
        engine = new DocPrint(QStringLiteral("Clinova"));
        QString xml = invoiceText;
        engine->parseXml(xml, false);
        QVERIFY(engine->isValidDocument());
        QCOMPARE(engine->exec(), 1);
        QCOMPARE(RecordingRawSpooler::jobs().size(), 1);
        QVERIFY(RecordingRawSpooler::jobs().first().data.contains("Ann & Bob"));
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // Names that XML allows stay a document: hyphens, points, digits after the first character,
    // letters beyond ASCII, a colon.
    void namesXmlAllows()
    {
        engine = new DocPrint(QStringLiteral("Clinova"));
        QString xml = QStringLiteral("<orlenda>\n  <head\n    type=\"invoice\"\n    printer=\"Receipt\"\n    auto=\"no\"\n"
                                     "    x-y.z9=\"1\"\n    _a=\"2\"\n    n:s=\"3\"\n  />\n  <item\n    pr\u00e9is=\"4\"\n"
                                     "    \u4e2d=\"5\"\n  />\n  <tail\n    total=\"1.00\"\n  />\n</orlenda>");
        engine->parseXml(xml, false);
        QVERIFY(engine->isValidDocument());
        QVERIFY(engine->pushButton1->isEnabled());
    }

    void brokenTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keys");
        for (int n = 0; n < invoiceText.size(); ++n)
            QTest::addRow("cut after %d characters", n) << invoiceText.left(n) << false;
        const QString head = QStringLiteral("<orlenda>\n  <head\n    type=\"invoice\"\n    printer=\"Receipt\"\n    auto=\"print\"\n  />\n");
        QTest::newRow("cut in the head, auto print before") << QStringLiteral("<orlenda><head type=\"invoice\" auto=\"print\"") << true;
        QTest::newRow("cut after a whole head with auto print") << head + QStringLiteral("  <item\n    description=\"Pi") << true;
        QTest::newRow("unclosed attribute")
            << QStringLiteral("<orlenda>\n  <head\n    type=\"invoice\n    auto=\"print\"\n  />\n  <tail\n    total=\"1\"\n  />\n</orlenda>")
            << true;
        QTest::newRow("unclosed element") << head + QStringLiteral("  <item description=\"Pills\">\n</orlenda>") << false;
        QTest::newRow("a second root after the document") << invoiceText + QStringLiteral("\n<orlenda>") << true;
        QTest::newRow("markup character in a value") << head + QStringLiteral("  <item\n    description=\"a<b\"\n  />\n</orlenda>") << false;
        QTest::newRow("control character in a value")
            << head + QStringLiteral("  <item\n    description=\"M") + QChar(0x1A) + QStringLiteral("ller\"\n  />\n</orlenda>") << true;
        // Names that XML does not allow, which the reader lets through: a control character
        // inside an attribute name of the head that asks for automatic printing, or of an item,
        // or inside an element name.
        const QString autoHead = QStringLiteral("<orlenda>\n  <head\n    type=\"invoice\"\n    printer=\"Receipt\"\n    au");
        QTest::newRow("NUL in an attribute name of the head")
            << autoHead + QChar(0) + QStringLiteral("to=\"print\"\n    auto=\"print\"\n  />\n</orlenda>") << true;
        QTest::newRow("SUB in an attribute name of the head")
            << autoHead + QChar(0x1A) + QStringLiteral("to=\"print\"\n    auto=\"print\"\n  />\n</orlenda>") << true;
        QTest::newRow("SUB in an attribute name of an item")
            << head + QStringLiteral("  <item\n    descr") + QChar(0x1A) + QStringLiteral("iption=\"Pills\"\n  />\n</orlenda>") << false;
        QTest::newRow("NUL in an attribute name of an item")
            << head + QStringLiteral("  <item\n    price") + QChar(0) + QStringLiteral("=\"1.00\"\n  />\n</orlenda>") << true;
        QTest::newRow("SUB in an element name")
            << head + QStringLiteral("  <it") + QChar(0x1A) + QStringLiteral("em\n    description=\"Pills\"\n  />\n</orlenda>") << false;
        QTest::newRow("escape character in an attribute name")
            << head + QStringLiteral("  <item\n    a") + QChar(0x1B) + QStringLiteral("=\"1\"\n  />\n</orlenda>") << false;
        // A wrong encoding: the bytes of another encoding taken as 8-bit text.
        const QByteArray utf16(reinterpret_cast<const char*>(invoiceText.utf16()), invoiceText.size() * 2);
        QTest::newRow("UTF-16 read as 8-bit text") << QString::fromLatin1(utf16) << false;
        QTest::newRow("UTF-8 byte order mark read as 8-bit text")
            << QString::fromLatin1("\xEF\xBB\xBF") + invoiceText << false;
        QTest::newRow("wrong root, well-formed") << QStringLiteral("<other><head type=\"invoice\" auto=\"print\"/></other>") << false;
    }
    void brokenTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, keys);
        engine = new DocPrint(QStringLiteral("Clinova"));
        QString previous = previousText;
        engine->parseXml(previous, false);
        QVERIFY(engine->isValidDocument());
        QVERIFY(!engine->pushButton4->isEnabled());
        DialogSeam::clearHistory();

        QString broken = text;
        engine->parseXml(broken, false);
        QCOMPARE(broken, text); // the caller's text is not changed
        checkNothingInForce();

        pressKeys = keys;
        QCOMPARE(engine->exec(), 0);
        QCOMPARE(shown(QStringLiteral("dialog")), 1); // the preview with the Part's text
        QCOMPARE(DialogSeam::history().size(), 1);    // and nothing else: no box, no mail address asked
        QVERIFY(RecordingRawSpooler::jobs().isEmpty());
    }

    // A character that XML does not allow, pasted into a stored text from another program,
    // used to cut the invoice's document short after its head, so the invoice could be neither
    // printed nor completed. Stored text now enters documents without such characters: the
    // invoice goes out whole and is completed once, with the preview on (the user presses F5)
    // and with automatic printing (the head says auto="print").
    void controlCharacterInStoredText_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<bool>("preview");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            QTest::addRow("%s, preview", qPrintable(name)) << d << true;
            QTest::addRow("%s, automatic print", qPrintable(name)) << d << false;
        }
    }
    void controlCharacterInStoredText()
    {
        QFETCH(int, dialect);
        QFETCH(bool, preview);
        TestDb db;
        CLIENTDOC_START(db, TestDb::Dialect(dialect));
        settings->setValue(QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString()));
        settings->setValue(QStringLiteral("/InvoicePrinter/Preview"), preview ? QStringLiteral("ON") : QStringLiteral("OFF"));
        settings->setValue(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("slip"));
        settings->setValue(QStringLiteral("/InvoicePrinter/PrinterName"), QStringLiteral("lp-invoice"));
        Clock::set(QDateTime(QDate(2024, 6, 10), QTime(9, 30)));
        QVERIFY(clients());
        QVERIFY(invoiceSeven());
        QVERIFY(run(QStringLiteral("UPDATE InvoiceItem SET Description=? WHERE MyNumber=76"),
                    {QStringLiteral("Tablets ") + QChar(0x1B) + QStringLiteral("[0m")}));
        // The user presses "F5 Process" in the preview.
        DialogSeam::reset();
        DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
            auto* d = qobject_cast<DocPrint*>(r.object);
            if (r.kind != QLatin1String("dialog") || !d)
                return QVariant();
            d->processPage();
            return d->result();
        });
        utils->setDetails(42, 420);

        QCOMPARE(utils->processInvoice(7, false), 1);
        QVERIFY(utils->docPrint->isValidDocument());
        QVERIFY(utils->docPrint->previewText().contains(QLatin1String("Tablets [0m")));
        QCOMPARE(shown(QStringLiteral("message")), 0);
        QCOMPARE(RecordingRawSpooler::jobs().size(), preview ? 0 : 1);
        QCOMPARE(count(QStringLiteral("Journal")), 1);
        QCOMPARE(Utility::storedText(value(QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=7"))).trimmed(),
                 QStringLiteral("C"));
    }
};

CLINOVA_TEST_MAIN(TestBrokenDocs)
#include "tst_brokendocs.moc"
