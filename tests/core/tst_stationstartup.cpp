// The station start-up's choices as the three programs set them: the debug switch ("ON", "TTY",
// none), the traced steps, the open-database text, the practice details, the step before the
// window. The window is a plain main window here; the consultation window has its own tests.
#include "testsupport.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTimer>

#include "stationstartup.h"
#include "stationstartupfixture.h"

using namespace StationStartupFixture;

namespace {
// Builds the options that the tests share; a test then changes the one field it is about, writes
// the settings file, calls start() and checks the result, the window, the recorded boxes and the
// globals. The settings have to be written before start(). The database and Finish objects are
// declared ahead of the StationStartup, so they are destroyed after it. Where exec() is not run,
// the test deletes the window itself.
StationStartup::Options options(StationStartup::DebugSwitch debug)
{
    StationStartup::Options o;
    o.program = QStringLiteral("Reception");
    o.translation = QStringLiteral("reception");
    o.styleKey = QStringLiteral("/Reception/GUIStyle");
    o.debugSwitch = debug;
    o.createWindow = [] {
        auto* window = new QMainWindow;
        window->setObjectName(QStringLiteral("station"));
        return window;
    };
    return o;
}
} // namespace

class TestStationStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { keepTestHandler(); }
    // Boxes recorded by an earlier row would spoil the counts taken from criticals().
    void init() { DialogSeam::reset(); }
    void debugSwitch_data();
    void debugSwitch();
    void everyStepTraced();
    void openDatabaseText_data();
    void openDatabaseText();
    void practiceDetails_data();
    void practiceDetails();
    void stepBeforeTheWindow();
};

void TestStationStartup::debugSwitch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    // "log" expects dbgMessageHandler and a debug window; "quiet" expects quietMessageHandler and
    // "toolkit" the test's own handler left in place, both without a debug window.
    QTest::addColumn<QString>("handler"); // "log", "quiet" or "toolkit"
    QTest::newRow("reception ON") << int(StationStartup::DebugOnOrTty) << QStringLiteral("ON") << QStringLiteral("log");
    QTest::newRow("reception TTY") << int(StationStartup::DebugOnOrTty) << QStringLiteral("TTY") << QStringLiteral("toolkit");
    // The value is compared with regard to case: "on" is not "ON" and ends up quiet.
    QTest::newRow("reception on") << int(StationStartup::DebugOnOrTty) << QStringLiteral("on") << QStringLiteral("quiet");
    // TTY counts only for DebugOnOrTty; under DebugOn it is a value like any other and gives the
    // quiet handler.
    QTest::newRow("consult TTY") << int(StationStartup::DebugOn) << QStringLiteral("TTY") << QStringLiteral("quiet");
    QTest::newRow("admin ON") << int(StationStartup::NoDebugSwitch) << QStringLiteral("ON") << QStringLiteral("toolkit");
}

void TestStationStartup::debugSwitch()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, handler);
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    writeSettings(db.connectionSettings(), {{QStringLiteral("/Zarn/Debug"), value}});
    StationStartup startup(options(StationStartup::DebugSwitch(kind)));
    QCOMPARE(startup.start(), 0);
    // qInstallMessageHandler() returns the handler it replaces, so one call both reads what
    // start() installed and puts the test's handler back before a check can fail.
    const QtMessageHandler installed = qInstallMessageHandler(testHandler());
    if (handler == QLatin1String("log"))
        QVERIFY(installed == dbgMessageHandler && startup.debugWindow());
    else if (handler == QLatin1String("quiet"))
        QVERIFY(installed == quietMessageHandler && !startup.debugWindow());
    else
        QVERIFY(installed == testHandler() && !startup.debugWindow());
    QCOMPARE(startup.window()->objectName(), QStringLiteral("station"));
    // The group is the program option with a slash added: "Reception" becomes "Reception/".
    QCOMPARE(utils->appGroup, QStringLiteral("Reception/"));
    QVERIFY(startup.programTranslation().endsWith(QStringLiteral("/i18n/Clinova/reception..qm")));
    delete startup.window();
}

void TestStationStartup::everyStepTraced()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    writeSettings(db.connectionSettings(), {{QStringLiteral("/Zarn/Debug"), QStringLiteral("ON")}});
    StationStartup::Options o = options(StationStartup::DebugOnOrTty);
    o.traceEveryStep = true;
    StationStartup startup(o);
    QCOMPARE(startup.start(), 0);
    // (Later than the log's own event processing after "Running".)
    QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(0); });
    // Blocks until the timer set above ends the event loop; the 0 is the code given to exit().
    QCOMPARE(startup.exec(), 0);
    // After exec() the window and the global settings are already gone, so there is nothing to
    // delete here. The debug window is still there and its text can be read.
    QVERIFY(!startup.window());
    QVERIFY(!settings);
    const QString text = startup.debugWindow()->view->toPlainText();
    int at = 0;
    for (const char* step : {"Show splash", "Init i18n", "Install translators", "Open database", "Create utilities",
                             "Create application", "Destroy splash", "Running"}) {
        // Each search starts one past the previous find, so the steps must appear in the listed
        // order. A missing step gives -1, which is below at, and the check fails with the step's
        // name.
        const int found = text.indexOf(QLatin1String(step), at);
        QVERIFY2(found >= at, step);
        at = found + 1;
    }
}

void TestStationStartup::openDatabaseText_data()
{
    QTest::addColumn<bool>("namesDriver");
    QTest::newRow("stations") << false;
    QTest::newRow("admin") << true;
}

void TestStationStartup::openDatabaseText()
{
    QFETCH(bool, namesDriver);
    Finish finish;
    Db::ConnectionSettings c;
    c.driver = QStringLiteral("QSQLITE");
    // SQLite would create a missing file, but not a missing folder, so the open is sure to fail.
    c.database = QStringLiteral("/no-such-folder-of-clinova/station.sqlite");
    // The source tree stands in for the install folder: its splash picture is there.
    writeSettings(c, {{QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString())}});
    StationStartup::Options o = options(StationStartup::NoDebugSwitch);
    o.openErrorNamesDriver = namesDriver;
    StationStartup startup(o);
    QCOMPARE(startup.start(), -1);
    const QList<DialogSeam::Record> boxes = criticals();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().caption, QStringLiteral("Clinova Open Database"));
    // The expected wording is taken from a real failure of the same driver on the same path, as
    // the database's text is not fixed by this program.
    QSqlError expected;
    {
        // The block ends the life of probe before removeDatabase(), which warns of a connection
        // still in use while a QSqlDatabase object refers to it. The error is a copy and stays
        // valid.
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        probe.setDatabaseName(c.database);
        QVERIFY(!probe.open());
        expected = probe.lastError();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    // With the driver named, a line "Driver: QSQLITE" comes first and a blank parts the two error
    // texts; otherwise they are joined without one.
    QCOMPARE(boxes.first().text, namesDriver ? QStringLiteral("Driver: QSQLITE\n") + expected.driverText()
                                                   + QLatin1Char(' ') + expected.databaseText()
                                             : expected.driverText() + expected.databaseText());
    // A failed open leaves neither the utility object nor the default connection behind.
    QVERIFY(!utils);
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
    // The splash stays up while the box is shown: frameless, the picture's size, centred.
    const QPixmap picture(TestSupport::sourcePath(QStringLiteral("share/Clinova/splash.png")));
    QVERIFY(!picture.isNull());
    QWidget* splash = nullptr;
    // The test holds no pointer to the splash, so it is looked up among the visible top-level
    // widgets by its object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Clinova") && w->isVisible())
            splash = w;
    QVERIFY(splash);
    QCOMPARE(splash->size(), picture.size());
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
}

void TestStationStartup::practiceDetails_data()
{
    QTest::addColumn<bool>("required");
    QTest::newRow("stations") << true;
    QTest::newRow("admin") << false;
}

void TestStationStartup::practiceDetails()
{
    QFETCH(bool, required);
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    // Emptied before start(), so the practice details are missing in both rows and only
    // requirePractice decides the outcome.
    QSqlQuery(db.database()).exec(QStringLiteral("DELETE FROM SysInfo"));
    Finish finish;
    writeSettings(db.connectionSettings());
    StationStartup::Options o = options(StationStartup::NoDebugSwitch);
    o.requirePractice = required;
    StationStartup startup(o);
    // When required, the missing details give one critical box, -1 and no window; otherwise
    // start() returns 0 without a box and the window exists.
    QCOMPARE(startup.start(), required ? -1 : 0);
    QCOMPARE(criticals().size(), required ? 1 : 0);
    QCOMPARE(startup.window() != nullptr, !required);
    // Null in the row where start() failed, which delete accepts.
    delete startup.window();
}

void TestStationStartup::stepBeforeTheWindow()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    writeSettings(db.connectionSettings());
    StationStartup::Options o = options(StationStartup::NoDebugSwitch);
    bool hadUtility = false;
    o.beforeWindow = [&] {
        // Noted while the hook runs, as it must find the utility object already made and its group
        // set.
        hadUtility = utils && utils->appGroup == QLatin1String("Reception/");
        return false; // the log-on was cancelled
    };
    StationStartup startup(o);
    // A false from the hook ends start() with -1, and no window is left.
    QCOMPARE(startup.start(), -1);
    QVERIFY(hadUtility);
    QVERIFY(!startup.window());
}

CLINOVA_TEST_MAIN(TestStationStartup)
#include "tst_stationstartup.moc"
