// The consultation program's start-up: the shared station start-up with the consult choices,
// on real databases, with scripted boxes, the real settings file and the real debug window.
#include "testsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QSettings>
#include <QSqlError>
#include <QPlainTextEdit>
#include <QTimer>

#include "consult.h"
#include "consultfixture.h"
#include "consultstartup.h"
#include "dbg.h"
#include "paths.h"
#include "settingsfile.h"
#include "stationstartup.h"
#include "stationstartupfixture.h"

using namespace StationStartupFixture;

// Starts the consult program through StationStartup and checks how it ends: start() gives -1 with
// one critical box when the database cannot be used, 0 when the window is up, and exec() gives the
// exit code. Each start-up test first writes the settings file, because start() takes the
// connection from there, and then builds the StationStartup with the consult options. DialogSeam
// answers and records the boxes. Locals are destroyed in reverse, so the start-up goes first, then
// Finish, then the test database; keep that order of declaration.
class TestConsultStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void driverThatWillNotLoad();
    void wrongPassword();
    void noPracticeDetails();
    void opens_data();
    void opens();
    void debugSwitch_data();
    void debugSwitch();
    void cancelledLogOnEndsWithZero();
    void closingTheWindowEndsWithZero();
};

void TestConsultStartup::initTestCase()
{
    // Runs once, before a start-up can install a message handler of its own, so that debugSwitch()
    // can put the test's handler back.
    keepTestHandler();
}

void TestConsultStartup::init()
{
    // QTest calls this before each data row too. Boxes left from an earlier row would upset the
    // counts, such as exactly one critical box.
    DialogSeam::reset();
}

void TestConsultStartup::driverThatWillNotLoad()
{
    Finish finish;
    Db::ConnectionSettings c;
    // Qt has no SQL driver of this name, so the start fails before a host or file matters and the
    // test needs no TestDb.
    c.driver = QStringLiteral("NOPE");
    writeSettings(c);
    StationStartup startup(ConsultStartup::options());
    QCOMPARE(startup.start(), -1);
    const QList<DialogSeam::Record> boxes = criticals();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().caption, QStringLiteral("Clinova"));
    QCOMPARE(boxes.first().text, QStringLiteral("Could not load the database driver NOPE"));
    // A failed start must leave neither a window nor the global utils behind.
    QVERIFY(!startup.window());
    QVERIFY(!utils);
}

void TestConsultStartup::wrongPassword()
{
    TestDb db;
    // This needs a server with accounts; SQLite asks for no password that could be wrong.
    TESTDB_OPEN(db, TestDb::MySQL);
    Finish finish;
    Db::ConnectionSettings c = db.connectionSettings();
    // An unusual text, so that finding it in the box further down could not be chance.
    const QString wrong = QStringLiteral("not-the-password-7319");
    c.password = wrong;
    writeSettings(c);

    // What the driver says to this connection, for comparison.
    QString expected;
    {
        // The probe has its own connection name and so leaves the default connection to the
        // start-up. Its block ends before removeDatabase(), because Qt warns of a connection still
        // in use while a QSqlDatabase copy of it exists.
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("probe"));
        probe.setConnectOptions(QStringLiteral("CLIENT_SSL;CLIENT_IGNORE_SPACE"));
        probe.setHostName(c.host);
        probe.setPort(c.port);
        probe.setDatabaseName(c.database);
        probe.setUserName(c.user);
        probe.setPassword(wrong);
        QVERIFY(!probe.open());
        // The box must show the driver's text and the server's text joined with nothing between
        // them.
        expected = probe.lastError().driverText() + probe.lastError().databaseText();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));

    StationStartup startup(ConsultStartup::options());
    QCOMPARE(startup.start(), -1);
    const QList<DialogSeam::Record> boxes = criticals();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().caption, QStringLiteral("Clinova Open Database"));
    QCOMPARE(boxes.first().text, expected);
    QVERIFY(boxes.first().text.contains(QStringLiteral("Access denied")));
    QVERIFY(!boxes.first().text.contains(wrong));
    QVERIFY(!startup.window());
    QVERIFY(!utils);
}

void TestConsultStartup::noPracticeDetails()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    // The tables stay and only the rows go, so the database opens and the start fails later, when
    // it looks for the practice.
    QSqlQuery(db.database()).exec(QStringLiteral("DELETE FROM SysInfo"));
    Finish finish;
    writeSettings(db.connectionSettings());
    StationStartup startup(ConsultStartup::options());
    QCOMPARE(startup.start(), -1);
    const QList<DialogSeam::Record> boxes = criticals();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().caption, QStringLiteral("Clinova"));
    QCOMPARE(boxes.first().text, QStringLiteral("No practice details were located in the database"));
    QVERIFY(!startup.window());
    // The default connection is gone again.
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
}

void TestConsultStartup::opens_data()
{
    // Supplies the "dialect" column, which opens() fetches as an int and casts back to
    // TestDb::Dialect.
    addDialectRows();
}

void TestConsultStartup::opens()
{
    QFETCH(int, dialect);
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::Dialect(dialect));
    Finish finish;
    writeSettings(db.connectionSettings(), {{QStringLiteral("/Consult/GUIStyle"), QStringLiteral("Fusion")}});
    StationStartup startup(ConsultStartup::options());
    QCOMPARE(startup.start(), 0);
    QVERIFY(criticals().isEmpty());
    // The cast gives null if the start-up built a window of another class, so the next check
    // covers the type as well.
    auto* window = qobject_cast<Consult*>(startup.window());
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("consult"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Clinova - Consult"));
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    QVERIFY(utils);
    QCOMPARE(utils->appGroup, QStringLiteral("Consult/"));
    QVERIFY(!utils->aline1.isEmpty()); // the practice details were read
    const QSqlDatabase defaultDb = QSqlDatabase::database();
    QVERIFY(defaultDb.isOpen());
    QCOMPARE(Db::driverOf(defaultDb), db.driver());
    // The translation files follow the install folder and the language.
    QVERIFY(startup.libraryTranslation().endsWith(QStringLiteral("/i18n/Clinova/cnlib..qm")));
    // The test sets no language, and the place for it between the two dots stays empty.
    QVERIFY(startup.programTranslation().endsWith(QStringLiteral("/i18n/Clinova/consult..qm")));
    QVERIFY(startup.programTranslation().startsWith(Paths::defaultInstallDir()));
    // No splash stays behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!(w->objectName() == QStringLiteral("Clinova") && w->isVisible()));
    // exec() is not run here, so the test deletes the window itself while the start-up and the
    // database still exist.
    delete window;
}

void TestConsultStartup::debugSwitch_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("log");
    QTest::newRow("ON") << QStringLiteral("ON") << true;
    // Only the exact upper-case ON opens the log; "on" and "TTY" count as off.
    QTest::newRow("on") << QStringLiteral("on") << false;
    QTest::newRow("TTY") << QStringLiteral("TTY") << false;
    // A null string, not an empty one, stands for "absent": debugSwitch() tests isNull() and then
    // writes no key at all.
    QTest::newRow("absent") << QString() << false;
}

void TestConsultStartup::debugSwitch()
{
    QFETCH(QString, value);
    QFETCH(bool, log);
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    QVariantMap more;
    if (!value.isNull())
        more.insert(QStringLiteral("/Zarn/Debug"), value);
    writeSettings(db.connectionSettings(), more);
    StationStartup startup(ConsultStartup::options());
    QCOMPARE(startup.start(), 0);
    // Installing a handler returns the one before it. This single call therefore reads what
    // start() installed and gives the messages back to the test before the checks begin.
    const QtMessageHandler installed = qInstallMessageHandler(testHandler());
    QCOMPARE(startup.debugOn(), log);
    if (!log) {
        // Only fatal messages are handled: debug and warning messages go nowhere.
        QVERIFY(!startup.debugWindow());
        QVERIFY(installed == quietMessageHandler);
    } else {
        QVERIFY(installed == dbgMessageHandler);
        Dbg* window = startup.debugWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        const QString text = window->view->toPlainText();
        // The search for each step begins just after the start of the one before, so the four must
        // appear in this order. A missing step gives -1, which is below any value of at, and
        // fails.
        int at = 0;
        for (const char* step : {"Show splash", "Init i18n", "Install translators", "Open database"}) {
            const int found = text.indexOf(QLatin1String(step), at);
            QVERIFY2(found >= at, step);
            at = found + 1;
        }
        // At the lower right of the desktop, 100 pixels above its bottom.
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is the last pixel inside, hence the - 1: on a desktop 1280 wide from 0 it
        // is 1279, and a window 400 wide must stand at x 880. The bottom is counted the same way.
        QCOMPARE(window->x() + window->width() - 1, desk.right());
        QCOMPARE(window->y() + window->height() - 1, desk.bottom() - 100);
    }
    delete startup.window();
}

void TestConsultStartup::cancelledLogOnEndsWithZero()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    writeSettings(db.connectionSettings());
    StationStartup startup(ConsultStartup::options());
    QCOMPARE(startup.start(), 0);
    // The first tick asks for the code; with nothing scripted the question is cancelled.
    QCOMPARE(startup.exec(), 0);
    // The history reaches back to init(), so a size of 1 also shows that start() itself asked
    // nothing.
    const QList<DialogSeam::Record> asked = DialogSeam::history();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().caption, QStringLiteral("Clinova Login"));
    QCOMPARE(asked.size(), 1); // no quit question: the program just ends
    // The global object is gone once exec() returns, so the values below are read through a newly
    // opened one.
    QVERIFY(!settings);
    // The window's destructor wrote its geometry into the file.
    QScopedPointer<QSettings> file(SettingsFile::open());
    QVERIFY(file->value(QStringLiteral("/Consult/width")).toInt() >= 796); // wider when the pages need it
    QVERIFY(file->value(QStringLiteral("/Consult/height")).toInt() >= 574); // taller for the queue's rows
    QCOMPARE(file->value(QStringLiteral("/Consult/left")).toInt(), 2);
}

void TestConsultStartup::closingTheWindowEndsWithZero()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    writeSettings(db.connectionSettings());
    StationStartup startup(ConsultStartup::options());
    QCOMPARE(startup.start(), 0);
    // The operators are replaced after start() and before exec(): the log-on looks for them only
    // at the first tick, and then "doc" is the only one who can match.
    QSqlQuery(db.database()).exec(QStringLiteral("DELETE FROM Operators"));
    {
        QSqlQuery add(db.database());
        add.prepare(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES ('doc','DR','Y',?)"));
        // The id column holds the hash of the code, while the responder below types the plain
        // code.
        add.addBindValue(CodeHash::hash(QStringLiteral("8642")));
        QVERIFY(add.exec());
    }
    QString caption;
    DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
        if (r.kind == QLatin1String("getText"))
            return QStringLiteral("8642");
        return QStringLiteral("&Yes"); // the quit question
    });
    // The first tick comes after 1000 ms, so at 1500 ms the log-on is over and the title has
    // changed. The title is copied before close(), as the window may be gone when exec() returns.
    QTimer::singleShot(1500, startup.window(), [&] {
        caption = startup.window()->windowTitle();
        startup.window()->close();
    });
    QCOMPARE(startup.exec(), 0);
    QCOMPARE(caption, QStringLiteral("Consult - doc"));
    // The log-on question came earlier; the last box is the one that close() raised.
    const DialogSeam::Record quit = DialogSeam::last();
    QCOMPARE(quit.caption, QStringLiteral("Consult"));
    QCOMPARE(quit.text, QStringLiteral("Are you sure you wish to quit ?"));
}

CLINOVA_TEST_MAIN(TestConsultStartup)
#include "tst_consultstartup.moc"
