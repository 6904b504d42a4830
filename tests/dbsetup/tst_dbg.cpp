// The debug log window and its message handlers.
#include "testsupport.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include "dbg.h"

namespace {
// The text is split into lines and only lines equal to the whole word are counted, so a message
// that merely contains "Debug" or "Warning" is not taken for a heading.
int headings(const QString& plain, const QString& word)
{
    return plain.split(QLatin1Char('\n')).count(word);
}
} // namespace

// Qt Test runs each private slot as a test, and fatal_data supplies the rows for fatal. The window
// and the handler are set through static calls, so each test that logs sets both up and takes them
// down again itself.
class TestDbg : public QObject
{
    Q_OBJECT
private slots:
    void window();
    void headingsAndEscaping();
    void manyMessagesAppend();
    void logKeepsItsNewestParagraphs();
    void messagesFromOtherThreads();
    void messageDuringAnUpdate();
    void fatal_data();
    void fatal();
};

void TestDbg::window()
{
    Dbg dbg(nullptr, nullptr);
    // The dialog is never shown here, so the size is the one its constructor gives it.
    QCOMPARE(dbg.size(), QSize(400, 305));
    QCOMPARE(dbg.view->objectName(), QStringLiteral("view"));
    QVERIFY(dbg.view->isReadOnly());
    QCOMPARE(dbg.PushButton_1->text(), QStringLiteral("CLEAR"));
    QCOMPARE(dbg.Frame_1->objectName(), QStringLiteral("Frame_1"));
    QVERIFY(!dbg.isModal());
}

void TestDbg::headingsAndEscaping()
{
    Dbg dbg(nullptr, nullptr);
    Dbg::setDebugWindow(&dbg);
    Dbg::installHandler(true);
    qDebug("Validate user\n");
    qDebug("second");
    QString plain = dbg.view->toPlainText();
    // Two debug messages in a row share one heading; a heading is added only when the kind
    // changes.
    QCOMPARE(headings(plain, QStringLiteral("Debug")), 1);
    qWarning("careful");
    qInfo("info counts as debug");
    qCritical("critical counts as warning");
    plain = dbg.view->toPlainText();
    Dbg::installHandler(false);
    // The kinds run Debug, Debug, Warning, Debug (info), Warning (critical), which makes two runs
    // of each. If info had a kind of its own, the Debug count would stay at 1.
    QCOMPARE(headings(plain, QStringLiteral("Debug")), 2);
    QCOMPARE(headings(plain, QStringLiteral("Warning")), 2);
    QVERIFY(plain.contains(QStringLiteral("Validate user")));
    const QString html = dbg.view->document()->toHtml();
    QVERIFY(html.contains(QStringLiteral("#0000ff"), Qt::CaseInsensitive));
    QVERIFY(html.contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive));

    // Message text is text, not markup.
    Dbg::installHandler(true);
    // The last kind before this was Warning, so this message makes Debug the last kind, which the
    // check after CLEAR depends on.
    qDebug("<b>bold?</b> & <i>");
    plain = dbg.view->toPlainText();
    QVERIFY(plain.contains(QStringLiteral("<b>bold?</b> & <i>")));
    // CLEAR empties the log and keeps the last kind: the same kind gets no heading.
    dbg.PushButton_1->click();
    QVERIFY(dbg.view->toPlainText().isEmpty());
    qDebug("after clear");
    plain = dbg.view->toPlainText();
    QCOMPARE(headings(plain, QStringLiteral("Debug")), 0);
    QVERIFY(plain.contains(QStringLiteral("after clear")));
    qWarning("then a warning");
    // CLEAR removed the earlier headings, so the one counted here comes from this change of kind.
    QCOMPARE(headings(dbg.view->toPlainText(), QStringLiteral("Warning")), 1);
    Dbg::installHandler(false);
    // The quiet handler leaves no trace.
    qWarning("quiet");
    QVERIFY(!dbg.view->toPlainText().contains(QStringLiteral("quiet")));
    Dbg::setDebugWindow(nullptr);
}

void TestDbg::manyMessagesAppend()
{
    // 2,000 messages into a shown window: each is appended, the text is not set again.
    Dbg dbg(nullptr, nullptr);
    dbg.show();
    Dbg::setDebugWindow(&dbg);
    Dbg::installHandler(true);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 2000; ++i) {
        // Every hundredth message, 99 to 1999, is a warning: 20 in all. They split the debug
        // messages into 20 runs, hence 20 headings of each kind below.
        if (i % 100 == 99)
            qWarning("warning %d", i);
        else
            qDebug("message %d with some text after it", i);
    }
    // Read before the text is fetched, so only the logging is timed.
    const qint64 took = clock.elapsed();
    Dbg::installHandler(false);
    QVERIFY2(took < 30000, qPrintable(QString::number(took)));
    const QString plain = dbg.view->toPlainText();
    // The first message must survive, so 2,000 messages and 40 headings, 2,040 paragraphs, have to
    // fit within Dbg::maximumParagraphs.
    QVERIFY(plain.contains(QStringLiteral("message 0 with")));
    QVERIFY(plain.contains(QStringLiteral("message 1998 with")));
    QVERIFY(plain.indexOf(QStringLiteral("message 1000 ")) < plain.indexOf(QStringLiteral("warning 1099")));
    QCOMPARE(headings(plain, QStringLiteral("Warning")), 20);
    QCOMPARE(headings(plain, QStringLiteral("Debug")), 20);
    Dbg::setDebugWindow(nullptr);
}

void TestDbg::logKeepsItsNewestParagraphs()
{
    // The log is bounded: past its size the oldest paragraphs go, the newest stay, and every
    // message is still one paragraph of its own.
    Dbg dbg(nullptr, nullptr);
    Dbg::setDebugWindow(&dbg);
    Dbg::installHandler(true);
    const int total = Dbg::maximumParagraphs + 500;
    for (int i = 0; i < total; ++i)
        qDebug("line %d", i);
    Dbg::installHandler(false);
    QTextDocument* document = dbg.view->document();
    QCOMPARE(document->blockCount(), Dbg::maximumParagraphs);
    QCOMPARE(document->lastBlock().text(), QStringLiteral("line %1").arg(total - 1));
    QCOMPARE(document->firstBlock().text(), QStringLiteral("line %1").arg(total - Dbg::maximumParagraphs));
    Dbg::setDebugWindow(nullptr);
}

void TestDbg::messagesFromOtherThreads()
{
    Dbg dbg(nullptr, nullptr);
    dbg.show();
    Dbg::setDebugWindow(&dbg);
    Dbg::installHandler(true);
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, as the loop changes it while the threads run. Four threads of
        // 250 messages give the 1000 awaited below.
        threads << QThread::create([t] {
            for (int i = 0; i < 250; ++i)
                qDebug("thread %d message %d", t, i);
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        // The wait runs no event loop in this thread, so logging must not block a worker until the
        // window has taken its message. A thread must also have finished before it is deleted.
        QVERIFY(thread->wait(20000));
        delete thread;
    }
    // The window takes them from the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(dbg.view->toPlainText().count(QStringLiteral(" message ")) == 1000, 20000);
    Dbg::installHandler(false);
    for (int t = 0; t < 4; ++t)
        QVERIFY(dbg.view->toPlainText().contains(QStringLiteral("thread %1 message 249").arg(t)));
    Dbg::setDebugWindow(nullptr);
}

void TestDbg::messageDuringAnUpdate()
{
    // With Qt's text-layout logging on, the view's own layout raises messages while it lays
    // itself out: they wait for the event loop instead of changing the document under it.
    Dbg dbg(nullptr, nullptr);
    dbg.show();
    Dbg::setDebugWindow(&dbg);
    Dbg::installHandler(true);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.layout.debug=true"));
    for (int i = 0; i < 50; ++i) {
        qDebug("message %d", i);
        // The width cycles from 400 to 406, so each step after the first changes the size and
        // forces a new layout.
        dbg.resize(400 + i % 7, 305);
        // Runs the event loop, so that layout and waiting messages take turns.
        QTest::qWait(2);
    }
    QTest::qWait(300);
    // Layout logging stops first, then the second wait lets messages already queued reach the view
    // before the handler is removed.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.layout.debug=false"));
    QTest::qWait(300);
    Dbg::installHandler(false);
    const QString plain = dbg.view->toPlainText();
    QVERIFY(plain.contains(QStringLiteral("message 49")));
    QVERIFY(plain.indexOf(QStringLiteral("message 10\n")) < plain.indexOf(QStringLiteral("message 11\n")));
    Dbg::setDebugWindow(nullptr);
}

void TestDbg::fatal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("debug") << QStringLiteral("debug");
    QTest::newRow("quiet") << QStringLiteral("quiet");
}

// A fatal message ends its process, so it is raised in a helper program and judged by that
// program's exit and output.
void TestDbg::fatal()
{
    QFETCH(QString, mode);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the helper open its windows without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dbgfatalhelper"), {mode});
    QVERIFY(p.waitForFinished(15000));
    // Qt's own fatal handling aborts, which QProcess reports as a crash; a normal exit with code 1
    // shows that the handler ended the program itself.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The icon is compared as a number, and QMessageBox::Critical is 3, so the line begins "BOX
    // 3|".
    QVERIFY2(out.contains(QStringLiteral("BOX %1|Orlenda|it broke <here>").arg(int(QMessageBox::Critical))),
             qPrintable(out));
    if (mode == QLatin1String("debug")) {
        QVERIFY(out.contains(QStringLiteral("SHOWN 1")));
        // Takes everything after the first "LOG ", so the box's copy of the text, if printed
        // earlier, cannot satisfy the checks on the log.
        const QString log = out.section(QStringLiteral("LOG "), 1);
        QVERIFY(log.contains(QStringLiteral("FATAL")));
        QVERIFY(log.contains(QStringLiteral("it broke <here>")));
        QVERIFY(log.contains(QStringLiteral("before <b>fatal</b>")));
        QCOMPARE(headings(log, QStringLiteral("Debug")), 1);
        QCOMPARE(headings(log, QStringLiteral("Warning")), 1);
    }
}

CLINOVA_TEST_MAIN(TestDbg)
#include "tst_dbg.moc"
