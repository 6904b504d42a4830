// The debug log window and its message handlers.
#include "testsupport.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>

#include "dbg.h"

namespace {
int headings(const QString& plain, const QString& word)
{
    return plain.split(QLatin1Char('\n')).count(word);
}
} // namespace

class TestDbg : public QObject
{
    Q_OBJECT
private slots:
    void window();
    void headingsAndEscaping();
    void fatal_data();
    void fatal();
};

void TestDbg::window()
{
    Dbg dbg(nullptr, nullptr);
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
    QCOMPARE(headings(plain, QStringLiteral("Debug")), 1);
    qWarning("careful");
    qInfo("info counts as debug");
    qCritical("critical counts as warning");
    plain = dbg.view->toPlainText();
    Dbg::installHandler(false);
    QCOMPARE(headings(plain, QStringLiteral("Debug")), 2);
    QCOMPARE(headings(plain, QStringLiteral("Warning")), 2);
    QVERIFY(plain.contains(QStringLiteral("Validate user")));
    const QString html = dbg.view->toHtml();
    QVERIFY(html.contains(QStringLiteral("#0000ff"), Qt::CaseInsensitive));
    QVERIFY(html.contains(QStringLiteral("#ff0000"), Qt::CaseInsensitive));

    // Message text is text, not markup.
    Dbg::installHandler(true);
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
    QCOMPARE(headings(dbg.view->toPlainText(), QStringLiteral("Warning")), 1);
    Dbg::installHandler(false);
    // The quiet handler leaves no trace.
    qWarning("quiet");
    QVERIFY(!dbg.view->toPlainText().contains(QStringLiteral("quiet")));
    Dbg::setDebugWindow(nullptr);
}

void TestDbg::fatal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("debug") << QStringLiteral("debug");
    QTest::newRow("quiet") << QStringLiteral("quiet");
}

void TestDbg::fatal()
{
    QFETCH(QString, mode);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dbgfatalhelper"), {mode});
    QVERIFY(p.waitForFinished(15000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("BOX %1|Orlenda|it broke <here>").arg(int(QMessageBox::Critical))),
             qPrintable(out));
    if (mode == QLatin1String("debug")) {
        QVERIFY(out.contains(QStringLiteral("SHOWN 1")));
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
