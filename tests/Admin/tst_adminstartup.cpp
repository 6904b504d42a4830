// The administration program's start-up, driven in-process with scripted dialogs: a driver that
// does not load, a database that does not open, a cancelled log-on, an operator other than
// "admin" asked again, and the window of "admin".
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include "admin.h"
#include "adminstartup.h"
#include "codehash.h"
#include "stationstartupfixture.h"

using namespace StationStartupFixture;

namespace {
// Writes the connection and the install folder into the suite's store.
void writeStore(const Db::ConnectionSettings& connection)
{
    writeSettings(connection, {{QStringLiteral("/Global/InstallDir"), TestSupport::sourcePath(QString())}});
}

// Picks the recorded dialogs of one kind, in the order they appeared, so a test can count message
// boxes and code prompts separately.
QList<DialogSeam::Record> shown(const QString& kind)
{
    QList<DialogSeam::Record> list;
    for (const DialogSeam::Record& r : DialogSeam::history())
        if (r.kind == kind)
            list << r;
    return list;
}
} // namespace

// The tests share one pattern: write the connection to the store, script the typed codes, then
// construct StationStartup and start it. The store and the script have to be ready first, since
// start-up reads one and is answered by the other. Finish is declared before the startup object
// and so is destroyed after it.
class TestAdminStartup : public QObject {
    Q_OBJECT

    QVariantList codes;

    // Hands out the typed codes one per input box; an invalid value, or an exhausted list, is a
    // cancel. The codes live in a member because the responder goes on using them after this
    // method has returned. Message boxes get no chosen answer.
    void script(const QVariantList& typed)
    {
        codes = typed;
        DialogSeam::setScripted(true);
        DialogSeam::reset();
        DialogSeam::setResponder([this](DialogSeam::Record& r) -> QVariant {
            if (r.kind == QLatin1String("getText"))
                return codes.isEmpty() ? QVariant() : codes.takeFirst();
            return QVariant();
        });
    }


    // A schema database with the operators "admin" (code "admin-1") and "Admin" (code "Admin-2").
    bool practice(TestDb& db)
    {
        if (!db.applySchema())
            return false;
        QSqlQuery q(db.database());
        q.prepare(QStringLiteral("INSERT INTO Operators (Operator,Initials,id) VALUES (?,?,?)"));
        // The two names differ only in case, so a log-on that compared them without regard to case
        // would let the wrong operator in.
        for (const auto& op : {std::pair{"admin", "admin-1"}, std::pair{"Admin", "Admin-2"}}) {
            q.addBindValue(QLatin1String(op.first));
            q.addBindValue(QStringLiteral("AD"));
            // The table holds the hash of the code, while the tests type the plain code.
            q.addBindValue(CodeHash::hash(QLatin1String(op.second)));
            if (!q.exec())
                return false;
        }
        return true;
    }

private slots:
    void initTestCase() { keepTestHandler(); }

    // Needs no database: the driver's name is unknown to Qt, so start-up has to stop with one
    // critical box before any window is made.
    void badDriver()
    {
        Finish finish;
        Db::ConnectionSettings c;
        c.driver = QStringLiteral("QNOSUCH");
        writeStore(c);
        script({});
        StationStartup startup(AdminStartup::options());
        QCOMPARE(startup.start(), -1);
        QVERIFY(!adm);
        const QList<DialogSeam::Record> boxes = shown(QStringLiteral("message"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.first().caption, QStringLiteral("Clinova"));
        QCOMPARE(boxes.first().text, QStringLiteral("Could not load the database driver QNOSUCH"));
    }

    void databaseDoesNotOpen_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("SQLite") << int(TestDb::SQLite);
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }
    void databaseDoesNotOpen()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        Finish finish;
        Db::ConnectionSettings c = db.connectionSettings();
        // A distinctive text that can be searched for in the error message, to prove that the
        // password is not shown there.
        const QString secret = QStringLiteral("not-the-Secret-4711");
        // SQLite would create an absent file in an existing folder and open it, so the path needs
        // a folder that does not exist.
        if (dialect == TestDb::SQLite)
            c.database = QStringLiteral("/nonexistent-folder/none/clinova.sqlite");
        else {
            c.password = secret;
            c.database += QStringLiteral("_missing"); // refused even where the server trusts its clients
        }
        writeStore(c);
        script({});
        StationStartup startup(AdminStartup::options());
        QCOMPARE(startup.start(), -1);
        QVERIFY(!adm);
        QVERIFY(!utils);
        const QList<DialogSeam::Record> boxes = shown(QStringLiteral("message"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().caption, QStringLiteral("Clinova Open Database"));
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Driver: %1\n").arg(db.driver())), qPrintable(boxes.first().text));
        // More than the driver line must be there, so a box without any further detail fails the
        // test.
        QVERIFY(boxes.first().text.size() > QStringLiteral("Driver: %1\n").arg(db.driver()).size());
        QVERIFY(!boxes.first().text.contains(secret));
        // No code may be asked for when there is no database to check it against.
        QVERIFY(shown(QStringLiteral("getText")).isEmpty());
    }

    void cancelledLogOn()
    {
        TestDb db;
        TESTDB_OPEN(db, TestDb::SQLite);
        Finish finish;
        QVERIFY(practice(db));
        writeStore(db.connectionSettings());
        // The wrong code brings the prompt back without a message, and the second prompt is
        // cancelled: two input boxes, no message box.
        script({QStringLiteral("wrong"), QVariant()});
        StationStartup startup(AdminStartup::options());
        QCOMPARE(startup.start(), -1);
        QVERIFY(!adm);
        QVERIFY(!utils);
        QCOMPARE(shown(QStringLiteral("getText")).size(), 2);
        QVERIFY(shown(QStringLiteral("message")).isEmpty());
    }

    // Only "admin" is admitted: "Admin" and an unknown code bring the log-on back, silently.
    void onlyAdmin_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("SQLite") << int(TestDb::SQLite);
        QTest::newRow("MariaDB") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }
    void onlyAdmin()
    {
        QFETCH(int, dialect);
        TestDb db;
        TESTDB_OPEN(db, TestDb::Dialect(dialect));
        Finish finish;
        QVERIFY(practice(db));
        writeStore(db.connectionSettings());
        // Four entries for four prompts: the valid code of "Admin", an empty one, an unknown one
        // and the code of "admin". Only the last lets start return 0; had an earlier one been
        // admitted, fewer than four prompts would be counted.
        script({QStringLiteral("Admin-2"), QStringLiteral(""), QStringLiteral("nobody"), QStringLiteral("admin-1")});
        StationStartup startup(AdminStartup::options());
        QCOMPARE(startup.start(), 0);
        QVERIFY(adm);
        QCOMPARE(shown(QStringLiteral("getText")).size(), 4);
        QVERIFY(shown(QStringLiteral("message")).isEmpty());
        QCOMPARE(utils->getLogin(), QStringLiteral("admin"));
        QCOMPARE(utils->appGroup, QStringLiteral("Admin/"));
        QCOMPARE(adm->objectName(), QStringLiteral("admin"));
        QCOMPARE(adm->windowTitle(), QStringLiteral("Clinova - Admin"));
        QVERIFY(adm->isVisible());
        // Checked before the loop below, which reads exactly seven tabs.
        QCOMPARE(adm->tabWidget->count(), 7);
        QStringList tabs;
        for (int i = 0; i < 7; ++i)
            tabs << adm->tabWidget->tabText(i);
        QCOMPARE(tabs, (QStringList{"&SysInfo", "&Dispense", "&Permissions", "&Reports", "&Breeds", "&Suppliers", "&AutoProc"}));
        // The splash has gone once the window shows.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("Clinova") || !w->isVisible());
        // "EXIT" ends the event loop; the window and the settings go, the application object stays.
        QTimer::singleShot(0, adm->buttonOk, &QPushButton::click);
        // exec blocks until the program ends, so the click was queued beforehand with a zero timer
        // and is delivered once the loop is running.
        QCOMPARE(startup.exec(), 0);
        QVERIFY(!adm);
        QVERIFY(!settings);
        QVERIFY(utils);
    }
};

CLINOVA_TEST_MAIN(TestAdminStartup)
#include "tst_adminstartup.moc"
