// Raw printing through a real CUPS scheduler: the private one that the test command starts
// (its socket in CLINOVA_TEST_CUPS_SERVER). A raw queue whose device appends to a file takes
// the suite's slip jobs by queue name; the bytes must arrive unchanged, once per copy, and a
// queue that cannot take jobs must fail with the spooler's own error text.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <unistd.h>

#include "dialogseam.h"
#include "docprint.h"
#include "rawspooler.h"
#include "testsupport.h"

namespace {
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every byte value, and the escapes a slip printer gets.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    static const char tail[] = "\x1B\x40\x1B\x45Receipt\x1B\x46\r\n\x00\x0C\x1D\x56\x41\x10";
    return bytes + QByteArray(tail, sizeof tail - 1); // the NUL inside counts, the closing one does not
}
} // namespace

class TestCupsPrint : public QObject
{
    Q_OBJECT

    QString server;
    QTemporaryDir work;
    QString queue;      // this run's raw queue
    QString device;     // the file behind it
    QSettings* store = nullptr;

    // An administration command of the scheduler (they live in sbin).
    static QString tool(const QString& name)
    {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                               : found;
    }

    // Runs one of the administration commands against the private scheduler.
    bool admin(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool(program), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            qWarning("%s timed out", qPrintable(program));
            return false;
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                     p.readAll().constData());
            return false;
        }
        return true;
    }

    // Waits until the file holds at least the bytes expected (jobs print after they are queued).
    QByteArray arrived(int size)
    {
        (void)QTest::qWaitFor([&] { return QFileInfo(device).size() >= size; }, 20000);
        QTest::qWait(300); // nothing more comes after the expected bytes
        return readFile(device);
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const DialogSeam::Record& r : DialogSeam::history())
            if (r.kind == QLatin1String("message"))
                texts << r.caption + QStringLiteral(": ") + r.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        server = TestSupport::cupsServer();
        const bool tools = !tool(QStringLiteral("lpadmin")).isEmpty();
        if (server.isEmpty() || !tools) {
            const QString why = server.isEmpty()
                ? QStringLiteral("no private CUPS scheduler (scripts/test.sh starts one; CLINOVA_TEST_CUPS_SERVER)")
                : QStringLiteral("the CUPS administration commands (cups-client) are not installed");
            if (TestSupport::inCI())
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        // The library and the commands both talk to the private scheduler only.
        qputenv("CUPS_SERVER", server.toLocal8Bit());
        cupsSetServer(server.toLocal8Bit().constData());
        QVERIFY(work.isValid());
        // Engines of several runs may share a scheduler: the queue's name is this run's.
        queue = QStringLiteral("clinova_slip_%1").arg(getpid());
        device = work.filePath(QStringLiteral("slip.bin"));
        writeFile(device, QByteArray());
        QVERIFY(admin(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                                  QStringLiteral("clinovafile:") + device}));

        const QString share = work.filePath(QStringLiteral("install/share/Clinova/"));
        writeFile(share + QStringLiteral("SlipdocHead.slip"), "<B><!--$client--></B>\n");
        writeFile(share + QStringLiteral("SlipdocItem.slip"), "[-10]<!--$d-->\n");
        writeFile(share + QStringLiteral("SlipdocTail.slip"), "Total [6]<!--$total-->\n<CUT>\n");
    }

    void cleanupTestCase()
    {
        if (!queue.isEmpty())
            admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    }

    void init()
    {
        writeFile(device, QByteArray());
        store = TestSupport::freshSettings();
        store->setValue(QStringLiteral("/Global/InstallDir"), work.filePath(QStringLiteral("install")));
        store->setValue(QStringLiteral("/Global/PrintLogo"), QString());
        store->setValue(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
        store->setValue(QStringLiteral("/ReceiptPrinter/PrinterName"), queue);
        DialogSeam::reset();
    }

    void cleanup()
    {
        admin(QStringLiteral("cupsenable"), {queue});
        admin(QStringLiteral("cupsaccept"), {queue});
    }

    void bytesArriveUnchanged()
    {
        const QByteArray bytes = allBytes();
        std::unique_ptr<RawSpooler> spooler = RawSpooler::create(queue.toLocal8Bit());
        QVERIFY(dynamic_cast<CupsRawSpooler*>(spooler.get()));
        RawSpooler::Step failed = RawSpooler::Close;
        QVERIFY(RawSpooler::runJob(*spooler, queue.toLocal8Bit(), bytes, &failed));
        QCOMPARE(arrived(int(bytes.size())), bytes);
    }

    void slipCopiesThroughTheEngine()
    {
        store->setValue(QStringLiteral("/ReceiptPrinter/NumCopies"), 2);
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = QStringLiteral("<orlenda>\n  <head\n    type=\"slipdoc\"\n    printer=\"Receipt\"\n    client=\"Ann\"\n  />\n"
                                     "  <item\n    d=\"Pills\"\n  />\n  <tail\n    total=\"9.50\"\n  />\n</orlenda>");
        d.parseXml(xml, false);
        QVERIFY(d.isValidDocument());
        const QByteArray slip = d.slipBytes8();
        QVERIFY(slip.contains("\x1B\x45" "Ann" "\x1B\x46"));
        // Two copies, twice: each copy is one job, each arrives whole.
        QVERIFY(d.printOutPage());
        QCOMPARE(arrived(int(slip.size()) * 2), slip + slip);
        QVERIFY(d.printOutPage());
        QCOMPARE(arrived(int(slip.size()) * 4), slip + slip + slip + slip);
        QVERIFY(boxTexts().isEmpty());
    }

    void queueThatCannotTakeJobs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("disabled") << "cupsdisable";
        QTest::newRow("rejecting jobs") << "cupsreject";
    }
    void queueThatCannotTakeJobs()
    {
        QFETCH(QString, command);
        QVERIFY(admin(command, {queue}));
        DocPrint d(QStringLiteral("Clinova"));
        QString xml = QStringLiteral("<orlenda>\n  <head\n    type=\"slipdoc\"\n    printer=\"Receipt\"\n    client=\"Bo\"\n  />\n"
                                     "  <tail\n    total=\"1.00\"\n  />\n</orlenda>");
        d.parseXml(xml, false);
        QVERIFY(!d.printOutPage());
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Clinova Error: Error opening printer ") + queue});
        QCOMPARE(DialogSeam::history().first().icon, QMessageBox::Critical);
        // Enabled again, the same document prints.
        QVERIFY(admin(QStringLiteral("cupsenable"), {queue}));
        QVERIFY(admin(QStringLiteral("cupsaccept"), {queue}));
        QVERIFY(d.printOutPage());
        QCOMPARE(arrived(int(d.slipBytes8().size())), d.slipBytes8());
    }
};

CLINOVA_TEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
