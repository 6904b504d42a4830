// The reception program's start-up: the shared station start-up with the reception choices on
// real databases with scripted boxes and the real settings file, and the program itself as a
// subprocess on a real SQLite file made by the installer.
#include "testsupport.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "codehash.h"
#include "reception.h"
#include "receptionstartup.h"
#include "settingsfile.h"
#include "stationstartup.h"
#include "stationstartupfixture.h"

using namespace StationStartupFixture;

// start() answers 0 when the window is up and -1 when the start-up gave up; exec() then runs the
// event loop, in which the first tick asks for the log-on. The settings file is written before
// each start, as that is where the connection comes from.
class TestReceptionStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { keepTestHandler(); }
    // Runs before every function and data row, so the box counts below hold only what that one
    // start-up showed.
    void init() { DialogSeam::reset(); }
    void driverThatWillNotLoad();
    void noPracticeDetails();
    void opens_data() { addDialectRows(); }
    void opens();
    void cancelledLogOnEndsWithZero();
    void logOnThenQuit();
    void programOnARealFile();
};

// A process exit status keeps only the low eight bits, which is how -1 becomes the 255 mentioned
// below.
void TestReceptionStartup::driverThatWillNotLoad()
{
    // Declared before the start-up object in each test, so it is destroyed after it.
    Finish finish;
    Db::ConnectionSettings c;
    // Qt has no driver of this name, so the start-up fails before any database is needed.
    c.driver = QStringLiteral("QNOPE");
    writeSettings(c);
    StationStartup startup(ReceptionStartup::options());
    // main() returns it: the process ends with 255.
    QCOMPARE(startup.start(), -1);
    const QList<DialogSeam::Record> boxes = criticals();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().caption, QStringLiteral("Clinova"));
    QCOMPARE(boxes.first().text, QStringLiteral("Could not load the database driver QNOPE"));
    // Neither the start-up object nor the global pointer may hold a window after a failure.
    QVERIFY(!startup.window());
    QVERIFY(!receptionWindow);
}

void TestReceptionStartup::noPracticeDetails()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    // The connection and the tables are good and only the practice row is missing, so the start-up
    // gets past the driver and fails at this later step.
    QSqlQuery(db.database()).exec(QStringLiteral("DELETE FROM SysInfo"));
    Finish finish;
    writeSettings(db.connectionSettings());
    StationStartup startup(ReceptionStartup::options());
    QCOMPARE(startup.start(), -1);
    const QList<DialogSeam::Record> boxes = criticals();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("No practice details were located in the database"));
    QVERIFY(!startup.window());
    QVERIFY(!receptionWindow);
}

void TestReceptionStartup::opens()
{
    QFETCH(int, dialect);
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::Dialect(dialect));
    Finish finish;
    // An install folder without splash picture or translations.
    QTemporaryDir empty;
    // The install folder points to an empty directory, so the missing splash picture and
    // translations must not stop the start-up or bring up a critical box.
    writeSettings(db.connectionSettings(), {{QStringLiteral("/Global/InstallDir"), empty.path()}});
    StationStartup startup(ReceptionStartup::options());
    QCOMPARE(startup.start(), 0);
    QVERIFY(criticals().isEmpty());
    // The cast gives null unless the shared start-up really built the reception window.
    auto* window = qobject_cast<Reception*>(startup.window());
    QVERIFY(window);
    QCOMPARE(receptionWindow, window);
    QCOMPARE(window->objectName(), QStringLiteral("reception"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Clinova - Reception"));
    QVERIFY(window->isVisible());
    QCOMPARE(utils->appGroup, QStringLiteral("Reception/"));
    // Only the end of the path is compared, so the folder in front of it may differ from run to
    // run.
    QVERIFY(startup.programTranslation().endsWith(QStringLiteral("/i18n/Clinova/reception..qm")));
    // The global pointer has to be null once the window is gone, or later code would use a deleted
    // window.
    delete window;
    QVERIFY(!receptionWindow);
}

void TestReceptionStartup::cancelledLogOnEndsWithZero()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    writeSettings(db.connectionSettings());
    // The flag is static and outlives a window, so it is set by hand to make this window ask for
    // the log-on.
    Reception::firstTick = true;
    StationStartup startup(ReceptionStartup::options());
    QCOMPARE(startup.start(), 0);
    // No answer is prepared for the log-on box, which counts as cancelling it. The event loop then
    // ends by itself, with 0 as an ordinary end.
    QCOMPARE(startup.exec(), 0);
    const QList<DialogSeam::Record> asked = DialogSeam::history();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().caption, QStringLiteral("Clinova Login"));
    // The program's settings object is already released at this point, so the file is opened
    // afresh to see what was really written.
    QVERIFY(!settings);
    QScopedPointer<QSettings> file(SettingsFile::open());
    // A lower bound, because the window may come out wider than 796.
    QVERIFY(file->value(QStringLiteral("/Reception/width")).toInt() >= 796);
    QVERIFY(file->contains(QStringLiteral("/Reception/agedOn")));
}

void TestReceptionStartup::logOnThenQuit()
{
    TestDb db;
    STARTUP_SCHEMA_DB(db, TestDb::SQLite);
    Finish finish;
    writeSettings(db.connectionSettings());
    {
        QSqlQuery add(db.database());
        // The operator's id column holds the hash of the code, not the code itself. The user types
        // 8642 and the hashes are compared.
        add.prepare(QStringLiteral("INSERT INTO Operators (Operator,Initials,Diary,id) VALUES ('admin','AD','Y',?)"));
        add.addBindValue(CodeHash::hash(QStringLiteral("8642")));
        QVERIFY(add.exec());
    }
    Reception::firstTick = true;
    StationStartup startup(ReceptionStartup::options());
    QCOMPARE(startup.start(), 0);
    // Text questions get the code and every other box is answered with "&Yes", which also accepts
    // the question on closing. The ampersand is part of the button's text.
    DialogSeam::setResponder([](DialogSeam::Record& r) -> QVariant {
        if (r.kind == QLatin1String("getText"))
            return QStringLiteral("8642");
        return QStringLiteral("&Yes");
    });
    QString caption;
    // exec() blocks, so the closing is scheduled beforehand. The 1.5 seconds leave time for the
    // first tick and its log-on. The window is the timer's context, so the lambda is not called if
    // the window is already gone.
    QTimer::singleShot(1500, startup.window(), [&] {
        // The caption is read before the closing and compared after the loop, when the window may
        // no longer be there.
        caption = startup.window()->windowTitle();
        startup.window()->close();
    });
    QCOMPARE(startup.exec(), 0);
    QCOMPARE(caption, QStringLiteral("Reception - admin"));
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Reception"));
    // The last box is the question on closing, so the log-on came before it.
    QCOMPARE(DialogSeam::last().text, QStringLiteral("Are you sure you wish to quit ?"));
}

void TestReceptionStartup::programOnARealFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("practice.sqlite"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both subprocesses inherit this environment and run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The installer is given the name of this variable through --operator-code-env and reads the
    // operator's code from it.
    env.insert(QStringLiteral("CODE"), QStringLiteral("975310"));
    {
        QProcess install;
        install.setProcessEnvironment(env);
        // The installer creates the SQLite file with the demo data; it has to finish before the
        // program starts on the same file.
        install.start(TestSupport::buildPath(QStringLiteral("dbsetup/dbsetup")),
                      {QStringLiteral("--install"), QStringLiteral("--driver"), QStringLiteral("QSQLITE"), QStringLiteral("--file"),
                       file, QStringLiteral("--operator-code-env"), QStringLiteral("CODE"), QStringLiteral("--demo")});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    }
    Db::ConnectionSettings c;
    c.driver = QStringLiteral("QSQLITE");
    c.database = file;
    // The running program can be observed only through its output, so the text of its log-on
    // question has to appear there.
    writeSettings(c, {{QStringLiteral("/Zarn/Debug"), QStringLiteral("TTY")}, {QStringLiteral("/Global/InstallDir"), dir.path()}});

    // No splash, no translations: it starts and asks for the operator at the first tick.
    QProcess program;
    program.setProcessEnvironment(env);
    // Both streams are read as one, so it does not matter which of them carries the text.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(RECEPTION_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // The output is collected over all reads, since the text may arrive in pieces. The loop ends
    // when it is found, after 30 seconds, or when the program has stopped.
    while (!out.contains("Validate user") && clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(500);
        out += program.readAll();
    }
    QVERIFY2(out.contains("Validate user"), out.constData());
    // The program must still be waiting for the operator, not have printed the question and quit.
    QCOMPARE(program.state(), QProcess::Running);
    // Nobody answers the question, so the program is told to end. Only the fact that it ends
    // within ten seconds is checked, not its exit code.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
}

CLINOVA_TEST_MAIN(TestReceptionStartup)
#include "tst_receptionstartup.moc"
