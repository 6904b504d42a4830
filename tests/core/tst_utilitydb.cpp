// The application object on real databases: stored text and image text round trips, the
// report of failed statements, the start-up rewrite, the practice details, the ports, the
// current selection, and the operator log-on with hashed codes.
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>

#include "codehash.h"
#include "corefixture.h"
#include "recordingserialport.h"

namespace {
// Hashes made by the tests take fewer rounds (the stored form carries its own count).
constexpr int fastIterations = 500;

// Runs a statement on the default connection and gives the first column of its first row. A failed
// statement and an empty result both give an invalid QVariant, which toString() turns into "" and
// toInt() into 0. A caller expecting 0 or "" must therefore check isValid() to tell a real answer
// from a failure.
QVariant scalar(const QString& statement)
{
    QSqlQuery q;
    if (!q.exec(statement) || !q.next())
        return QVariant();
    return q.value(0);
}

// Lets the server itself spell out the stored bytes in hex, so that no driver conversion on the
// way back can hide a wrong encoding. PostgreSQL's encode() takes bytes, hence convert_to() first;
// the other two have hex(). upper() gives all of them the same letter case. The names and the
// condition are pasted in unquoted, so pass only fixed text.
QString hexOf(TestDb::Dialect dialect, const QString& column, const QString& table, const QString& where)
{
    QString expr;
    if (dialect == TestDb::PostgreSQL)
        expr = QStringLiteral("upper(encode(convert_to(%1, 'UTF8'), 'hex'))").arg(column);
    else
        expr = QStringLiteral("upper(hex(%1))").arg(column);
    return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(expr, table, where)).toString();
}

// Stores storedId exactly as given, hashed or clear, which lets the log-on tests set up either
// kind of operator. The values are bound, so spaces, "&" and apostrophes arrive unchanged. No
// CodeTag is written: a test that wants one adds it with its own UPDATE.
bool addOperator(const QString& name, const QString& initials, const QString& storedId)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO Operators (Operator, Initials, id) VALUES (?, ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(initials);
    q.addBindValue(storedId);
    return q.exec();
}

// The order of the rows is not fixed, and a failed query gives an empty list, so callers should
// test the size or contains() and not a position.
QStringList storedCodes()
{
    QStringList ids;
    QSqlQuery q(QStringLiteral("SELECT id FROM Operators"));
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}
} // namespace

// Qt Test calls the private slots one by one, with a matching _data slot supplying the rows and
// init() and cleanup() around each row. A test prepares the database first, inserts what the
// constructor has to find, and only then makes the global utils, because construction already
// reads and rewrites rows. Settings read at construction or by initClass() must likewise be
// written before that call.
class TestUtilityDb : public QObject
{
    Q_OBJECT

    void dialectRows()
    {
        // Declared outside the slots section, so Qt Test does not run it as a test; the _data
        // slots call it. The dialect travels as int because the column type must match the
        // QFETCH(int, dialect) of the test exactly.
        QTest::addColumn<int>("dialect");
        QTest::newRow("SQLite") << int(TestDb::SQLite);
        QTest::newRow("MySQL") << int(TestDb::MySQL);
        QTest::newRow("PostgreSQL") << int(TestDb::PostgreSQL);
    }

private slots:
    void init()
    {
        // The dialog seam is shared by all tests, so it starts each row empty. In scripted mode
        // the answers come from DialogSeam::queue(), and the boxes shown are read back from its
        // history.
        DialogSeam::reset();
        DialogSeam::setScripted(true);
    }
    void cleanup()
    {
        // Runs after a failed check too, since QVERIFY and QCOMPARE merely return from the test
        // function. That is why tests can leave utils behind without deleting it. The test's local
        // objects, such as its TestDb and any window, are already gone at this point.
        CoreFixture::release();
        RecordingSerialPort::uninstall();
        DialogSeam::reset();
    }

    // ---- stored text ----
    void storedTextRoundTrip_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("text");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            // Kept in a variable because addRow() is given a pointer into it; a temporary used in
            // place of the variable would have to be rebuilt for each row.
            const QByteArray name = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            QTest::addRow("%s apostrophe", name.constData()) << d << "O'Brien";
            QTest::addRow("%s umlaut", name.constData()) << d << QString::fromUtf8("Müller");
            QTest::addRow("%s backslash", name.constData()) << d << "a\\b";
            QTest::addRow("%s line break", name.constData()) << d << "first line\nsecond line";
            // Holds a backslash followed by the letter n and, right after it, a real line feed. An
            // escape that is applied or undone once too often turns the first into the second,
            // which the comparison then shows.
            QTest::addRow("%s all together", name.constData()) << d << QString::fromUtf8("Ça'\\n\nß");
        }
    }
    void storedTextRoundTrip()
    {
        QFETCH(int, dialect);
        QFETCH(QString, text);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        utils = new Utility(QStringLiteral("Reception"));
        // initClass puts the connection on the character set the driver speaks, whatever
        // "/Global/DBUTF8" says.
        settings->setValue("/Global/DBUTF8", false);
        QVERIFY(utils->initClass(false));

        // A literal written with escapeSQL, and a bound parameter: both store the same text.
        QVERIFY(CoreFixture::exec(QStringLiteral("INSERT INTO Owner (AccountNumber, Surname) VALUES (1, '")
                                  + utils->escapeSQL(text) + QStringLiteral("')")));
        // The bound row never passes through escapeSQL, so it serves as the reference: if only
        // account 1 fails below, the escaping is at fault and not the connection's character set.
        QSqlQuery bound;
        bound.prepare(QStringLiteral("INSERT INTO Owner (AccountNumber, Surname) VALUES (2, ?)"));
        bound.addBindValue(text);
        QVERIFY(bound.exec());

        for (int account : {1, 2}) {
            const QVariant v = scalar(QStringLiteral("SELECT Surname FROM Owner WHERE AccountNumber=%1").arg(account));
            // Reading the text back is not enough, because a wrong conversion on writing can be
            // undone by the same wrong conversion on reading. The hex check compares the stored
            // bytes as well: "Müller" has to be 4DC3BC6C6C6572, with ü as the two UTF-8 bytes C3
            // BC.
            QCOMPARE(Utility::storedText(v), text);
            QCOMPARE(hexOf(TestDb::Dialect(dialect), "Surname", "Owner", QStringLiteral("AccountNumber=%1").arg(account)),
                     QString::fromLatin1(Utility::storedBytes(text).toHex().toUpper()));
        }
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // ---- the string modes escapeSQL relies on ----
    void stringModes_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("driver");  // the driver setting escapeSQL follows
        QTest::addColumn<QString>("spoil");   // a session default that breaks the dialect's rule
        QTest::addColumn<bool>("reopen");     // the fix comes from opening the connection
        // Each row takes one route to the right string mode: a non-empty spoil breaks the running
        // session and has it repaired in place, reopen leaves it to a new connection, and the ODBC
        // row changes only the driver name that escapeSQL sees.
        QTest::newRow("MariaDB with NO_BACKSLASH_ESCAPES") << int(TestDb::MySQL) << "QMYSQL3"
            << "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')" << false;
        // A MariaDB behind ODBC, whose server the suite cannot know.
        QTest::newRow("MariaDB behind ODBC") << int(TestDb::MySQL) << "QODBC3" << "" << false;
        QTest::newRow("PostgreSQL without standard strings") << int(TestDb::PostgreSQL) << "QPSQL7"
            << "SET standard_conforming_strings = off" << false;
        // The account's default (PGOPTIONS) says off; Db's reconnection sets it on.
        QTest::newRow("PostgreSQL reconnected") << int(TestDb::PostgreSQL) << "QPSQL7" << "" << true;
    }
    void stringModes()
    {
        QFETCH(int, dialect);
        QFETCH(QString, driver);
        QFETCH(QString, spoil);
        QFETCH(bool, reopen);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        utils = new Utility(QStringLiteral("Reception"));
        QSqlDatabase conn = QSqlDatabase::database();
        // A session setting belongs to one connection, so the spoiling statement and the repair
        // must both act on the default connection. conn is a handle to that same connection, not a
        // second one.
        if (!spoil.isEmpty()) {
            QVERIFY(CoreFixture::exec(spoil));
            QVERIFY(Db::fixStringModes(conn, db.driver()));
        }
        if (reopen) {
            // The PostgreSQL client library reads PGOPTIONS when a connection is opened, so the
            // variable has to be set before the reopening. It is put back before the result is
            // checked, because a failing QVERIFY leaves the function at once and would pass the
            // setting on to later tests.
            const QByteArray old = qgetenv("PGOPTIONS");
            qputenv("PGOPTIONS", "-c standard_conforming_strings=off");
            const bool reopened = Db::reopenDefault();
            qputenv("PGOPTIONS", old);
            QVERIFY(reopened);
        }
        // Asks the server for the mode now in force instead of relying on the return values above.
        // The else branch uses MySQL syntax, so a SQLite row cannot be added to this test without
        // a branch of its own.
        if (dialect == TestDb::PostgreSQL)
            QCOMPARE(scalar(QStringLiteral("SHOW standard_conforming_strings")).toString(), QStringLiteral("on"));
        else
            QVERIFY(!scalar(QStringLiteral("SELECT @@SESSION.sql_mode")).toString().contains(QStringLiteral("NO_BACKSLASH")));
        // Set only after the session's mode has been checked, since from here on escapeSQL chooses
        // its rule by this name.
        settings->setValue("/Global/DBDriver", driver);
        // A literal made by escapeSQL stays one literal and keeps the text.
        const QString attack = QStringLiteral("nobody\\' OR 1=1 #");
        // The text is nobody\' OR 1=1 # with a real backslash before the apostrophe. If only the
        // apostrophe were doubled, MySQL would read \' as an escaped quote and the next one as the
        // end of the literal; OR 1=1 would then be SQL and # would hide the rest. Getting the same
        // text back proves that it stayed one literal.
        QCOMPARE(scalar(QStringLiteral("SELECT '") + utils->escapeSQL(attack) + QStringLiteral("'")).toString(), attack);
        // Gives the condition a row to hit: should OR 1=1 ever escape from the literal, the count
        // becomes 1 instead of 0.
        QVERIFY(CoreFixture::exec(QStringLiteral("INSERT INTO Owner (AccountNumber, Surname) VALUES (1, 'Smith')")));
        const QVariant matches = scalar(QStringLiteral("SELECT COUNT(*) FROM Owner WHERE Surname='")
                                        + utils->escapeSQL(attack) + QStringLiteral("'"));
        // Without this check a statement the server rejects would also pass as 0, because an
        // invalid QVariant converts to 0.
        QVERIFY(matches.isValid());
        QCOMPARE(matches.toInt(), 0);
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM Owner")).toInt() > 0);
    }

    // ---- image text through the database ----
    void imageRoundTrip_data()
    {
        dialectRows();
    }
    void imageRoundTrip()
    {
        QFETCH(int, dialect);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        utils = new Utility(QStringLiteral("Consult"));
        // Pics is not part of the prepared schema, so the test makes it. The image is kept as
        // plain text, which is why the backslash rules of each dialect matter here.
        QVERIFY(CoreFixture::exec(QStringLiteral("CREATE TABLE Pics (Id INTEGER PRIMARY KEY, Image1 TEXT)")));

        QImage picture(32, 24, QImage::Format_ARGB32);
        // Every channel varies, so swapped or lost bytes show up. Red reaches 31 * 8 = 248 and
        // green 23 * 10 = 230, both within a byte; blue is masked because 31 * 23 = 713 is not.
        // Alpha runs from 128 to 159, never opaque and never 0, so its loss would be noticed too.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 8, y * 10, (x * y) & 0xff, 0x80 + x));
        // The text goes into the literal below without escapeSQL, so encodeImage has to leave
        // nothing in it that would end the literal. The check for a doubled backslash makes sure
        // this picture really exercises the pairs; without one, the comparison by dialect further
        // down would prove nothing.
        const QByteArray text = utils->encodeImage(picture, 32);
        QVERIFY(text.contains("\\\\"));
        // As a quoted literal (the imaging pages' form) and as a bound parameter.
        QVERIFY(CoreFixture::exec(QStringLiteral("INSERT INTO Pics (Id, Image1) VALUES (1, '")
                                  + QString::fromLatin1(text) + QStringLiteral("')")));
        QSqlQuery bound;
        bound.prepare(QStringLiteral("INSERT INTO Pics (Id, Image1) VALUES (2, ?)"));
        bound.addBindValue(QString::fromLatin1(text));
        QVERIFY(bound.exec());

        const QByteArray literal = scalar("SELECT Image1 FROM Pics WHERE Id=1").toString().toLatin1();
        const QByteArray param = scalar("SELECT Image1 FROM Pics WHERE Id=2").toString().toLatin1();
        // MySQL keeps one backslash of each pair from the literal, the others keep both.
        QCOMPARE(literal.contains("\\\\"), dialect != int(TestDb::MySQL));
        // decodeImage has to accept both forms: on MySQL the literal comes back with single
        // backslashes while the bound row still has pairs. No flag tells it which form it was
        // given.
        for (const QByteArray& stored : {literal, param}) {
            const QImage back = utils->decodeImage(stored.constData(), stored.size(), false);
            QVERIFY(!back.isNull());
            // The pixels must be identical, alpha included, so the encoding has to be lossless.
            // Both sides are brought to ARGB32 first because QImage's comparison also takes the
            // format into account.
            QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), picture);
        }
    }

    // ---- the report of a failed statement ----
    void showDBErrorReports_data()
    {
        dialectRows();
    }
    void showDBErrorReports()
    {
        QFETCH(int, dialect);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        utils = new Utility(QStringLiteral("Reception"));
        QMainWindow window;
        // QMainWindow creates its status bar at the first call of statusBar(). It has to exist, in
        // a visible window, before initClass(), which finds the bar and keeps it in
        // utils->statusBar.
        window.statusBar();
        window.show();
        QVERIFY(utils->initClass(false));
        QCOMPARE(utils->statusBar, window.statusBar());

        QSqlQuery failing;
        QVERIFY(!failing.exec(QStringLiteral("SELECT Nothing FROM Nowhere")));
        // The expected wording is taken from the driver's own error, as it differs from dialect to
        // dialect. It is read before the report runs, so nothing done by the report can influence
        // it.
        const QSqlError error = failing.lastError();
        // A statement often fails while the wait cursor is up. Setting one here lets the next
        // check show that the report takes it away; otherwise the user would face a message box
        // under an hourglass.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QVERIFY(utils->showDBError(failing));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(DialogSeam::history().size(), 1);
        const DialogSeam::Record box = DialogSeam::last();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(!box.caption.isEmpty());
        QCOMPARE(box.caption, error.driverText());
        // The statement itself is appended on a line of its own, so that a user's report names the
        // query as well as the database's complaint.
        QCOMPARE(box.text, error.databaseText() + "\nSELECT Nothing FROM Nowhere");
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Warning: Error occurred, please complete bug report"));

        // A query that carries no error: nothing shown, false.
        DialogSeam::clearHistory();
        QSqlQuery idle;
        QVERIFY(!utils->showDBError(idle));
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // There is neither a window nor an initClass() call here, so utils->statusBar stays null. The
    // box must still appear and the call must still return true, which means the status bar
    // message has to be optional inside showDBError.
    void showDBErrorWithoutStatusBar()
    {
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        utils = new Utility(QStringLiteral("Admin"));
        QSqlQuery failing;
        QVERIFY(!failing.exec(QStringLiteral("SELECT * FROM Nowhere")));
        QVERIFY(utils->showDBError(failing));
        QCOMPARE(DialogSeam::history().size(), 1);
        QVERIFY(!utils->statusBar);
    }

    // "Lost" or "Connection" in the database's text opens the default connection again.
    void showDBErrorReconnects_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("reconnects");
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QByteArray name = TestDb::dialectName(TestDb::Dialect(d)).toLatin1();
            // The key word is put into the error by way of the table's name: selecting from a
            // table that does not exist makes the database quote the name in its message. No real
            // loss of connection is needed.
            QTest::addRow("%s Connection", name.constData()) << d << "Connection" << true;
            QTest::addRow("%s Lost", name.constData()) << d << "Lost" << true;
            QTest::addRow("%s other", name.constData()) << d << "Elsewhere" << false;
        }
    }
    void showDBErrorReconnects()
    {
        QFETCH(int, dialect);
        QFETCH(QString, table);
        QFETCH(bool, reconnects);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        utils = new Utility(QStringLiteral("Reception"));
        // A temporary table lives as long as its connection.
        QVERIFY(CoreFixture::exec(QStringLiteral("CREATE TEMPORARY TABLE Marker (A INTEGER)")));
        QVERIFY(CoreFixture::exec(QStringLiteral("INSERT INTO Marker (A) VALUES (1)")));

        QSqlQuery failing;
        // PostgreSQL folds unquoted names to lower case, so its message would say "connection" and
        // not "Connection". The double quotes keep the capital, and the contains() check below,
        // which minds case, confirms it before the report is called.
        const QString name = dialect == int(TestDb::PostgreSQL) ? "\"" + table + "\"" : table;
        QVERIFY(!failing.exec(QStringLiteral("SELECT * FROM ") + name));
        QVERIFY(failing.lastError().databaseText().contains(table));
        QVERIFY(utils->showDBError(failing));

        QSqlQuery check;
        // The select fails exactly when the temporary table has gone with its old connection, so a
        // failure here means that a reconnection took place. The negation makes the two sides
        // comparable.
        QCOMPARE(!check.exec(QStringLiteral("SELECT A FROM Marker")), reconnects);
        // Holds for every row, whether or not the connection was renewed: it is usable afterwards
        // and still leads to the database with the Owner table.
        QVERIFY(QSqlDatabase::database().isOpen());
        QVERIFY(CoreFixture::exec(QStringLiteral("SELECT COUNT(*) FROM Owner")));
    }

    // ---- construction: the start-up rewrite of marked names ----
    void markedNamesRewritten_data()
    {
        dialectRows();
    }
    void markedNamesRewritten()
    {
        QFETCH(int, dialect);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        // "#@#" then every second character ROT13: "Smith" and "Rex".
        QVERIFY(CoreFixture::exec("INSERT INTO Owner (AccountNumber, Surname) VALUES (1, '#@#F.z.v.g.u')"));
        // The marker counts only at the start of the name; further in, it is ordinary text and
        // must survive unchanged.
        QVERIFY(CoreFixture::exec("INSERT INTO Owner (AccountNumber, Surname) VALUES (2, 'Jones #@#x')"));
        // SQL stores the doubled apostrophe as one, leaving B ' O e v r a at the used positions.
        // ROT13 gives O ' B r i e n, since the apostrophe is no letter and passes through. The
        // rewritten name contains a quote, so writing it back must escape or bind it.
        QVERIFY(CoreFixture::exec("INSERT INTO Owner (AccountNumber, Surname) VALUES (3, '#@#B-''-O-e-v-r-a')"));
        QVERIFY(CoreFixture::exec("INSERT INTO Patient (PetNumber, Name) VALUES (7, '#@#E.r.k')"));
        QVERIFY(CoreFixture::exec("INSERT INTO Patient (PetNumber, Name) VALUES (8, 'Fido')"));
        // The rewrite happens inside the constructor, which is why all rows had to be in place
        // before it. Rows 2 and 8 must come out untouched.
        utils = new Utility(QStringLiteral("Reception"));
        QCOMPARE(scalar("SELECT Surname FROM Owner WHERE AccountNumber=1").toString(), QStringLiteral("Smith"));
        QCOMPARE(scalar("SELECT Surname FROM Owner WHERE AccountNumber=2").toString(), QStringLiteral("Jones #@#x"));
        QCOMPARE(scalar("SELECT Surname FROM Owner WHERE AccountNumber=3").toString(), QStringLiteral("O'Brien"));
        QCOMPARE(scalar("SELECT Name FROM Patient WHERE PetNumber=7").toString(), QStringLiteral("Rex"));
        QCOMPARE(scalar("SELECT Name FROM Patient WHERE PetNumber=8").toString(), QStringLiteral("Fido"));
        QVERIFY(DialogSeam::history().isEmpty());
        // The state before any log-on or selection. Note that "no account" is -1 whereas the
        // patient number starts at 0. appGroup ends in a slash because it is put directly in front
        // of a settings key, as in "Reception/Initials".
        QCOMPARE(utils->login, QStringLiteral("noone"));
        QCOMPARE(utils->loginKey, QStringLiteral("noone"));
        QCOMPARE(utils->getAccountNumber(), -1);
        QCOMPARE(utils->getPatientNumber(), 0);
        QVERIFY(!utils->isAltLang());
        QCOMPARE(utils->appGroup, QStringLiteral("Reception/"));
        QVERIFY(utils->docPrint);
        // The pattern looks for two characters, a backslash and an N, as they stand in stored
        // text; a real line feed must not match.
        QVERIFY(utils->escapedNewline.match("a\\Nb").hasMatch());
        QVERIFY(!utils->escapedNewline.match("a\nb").hasMatch());
    }

    // Without the Owner table the program cannot start: it ends with -1 (run in a child).
    void missingOwnerEndsWithMinusOne()
    {
        // The constructor ends the whole process in this case, which would take the test run with
        // it, so the same executable is started again with the name of one slot as its argument.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CLINOVA_CORE_CHILD"), QStringLiteral("missingOwner"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childMissingOwner")});
        QVERIFY(child.waitForFinished(30000));
        // NormalExit rules out a crash. Only the low eight bits of an exit status survive on Unix,
        // so -1 arrives as 255. The text on standard output shows that the child got as far as the
        // constructor and did not end earlier.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 255);
        QVERIFY(child.readAllStandardOutput().contains("CHILD: constructing"));
    }
    void childMissingOwner()
    {
        // This is a slot like the others, so an ordinary run reaches it as well; without the
        // variable set by the parent it must skip, or the constructor would end that run.
        if (qgetenv("CLINOVA_CORE_CHILD") != "missingOwner")
            QSKIP("runs as the child of missingOwnerEndsWithMinusOne");
        TestDb db;
        // The fixture's usual preparation would create the Owner table, so the database, the
        // settings and the default connection are set up by hand. Patient is created so that Owner
        // is the only one of the two name tables that is absent.
        TESTDB_OPEN(db, TestDb::SQLite);
        settings = TestSupport::freshSettings();
        QVERIFY(db.makeDefault(settings));
        QVERIFY(CoreFixture::exec("CREATE TABLE Patient (PetNumber INTEGER, Name TEXT)"));
        printf("CHILD: constructing\n");
        // Output to a pipe is buffered, so it is pushed out now; the parent then sees it however
        // the process ends in the next statement.
        fflush(stdout);
        utils = new Utility(QStringLiteral("Reception"));
        QFAIL("the object was made without an Owner table");
    }

    // ---- initClass ----
    void practiceDetails()
    {
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        utils = new Utility(QStringLiteral("Admin"));
        // No row: texts empty, rates 0; with reportMissing the critical box and false.
        utils->aline1 = "stale";
        // The value put in beforehand shows that an empty SysInfo table clears the fields instead
        // of leaving old ones standing. With false the absence counts as success and is silent;
        // the same state with true gives false and one box.
        QVERIFY(utils->initClass(false));
        QCOMPARE(utils->aline1, QString());
        QCOMPARE(utils->tax1, 0.0);
        QVERIFY(DialogSeam::history().isEmpty());
        QVERIFY(!utils->initClass(true));
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Critical);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("No practice details were located in the database"));
        QVERIFY(!QGuiApplication::overrideCursor());

        QSqlQuery row;
        // The columns ending in _A feed the members ending in Alt. ALINE2 is left out on purpose:
        // it is NULL in the row and has to be read as an empty string, checked below. The eleven
        // values are bound by position, so their order must follow this column list.
        row.prepare("INSERT INTO SysInfo (ALINE1, ALINE7, InvFooter, InvFooter1, InvFooter_A, InvFooter1_A, "
                    "Tax1, Tax2, Tax1Name, LABEL3_A, HandOverFooter_A) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        for (const QVariant& v : QVariantList{QString::fromUtf8("Dierenkliniek Müller"), "Line 7", "Thanks", "Pay in 30 days",
                                              "Dankie", "Betaal binne 30 dae", 0.15, 0.025, "VAT", "Etiket", "Oorhandig"})
            row.addBindValue(v);
        QVERIFY(row.exec());
        // Called again on the same object: initClass() reads the row anew each time, so details
        // saved while the program runs can be taken over without a restart.
        QVERIFY(utils->initClass(true));
        QCOMPARE(utils->aline1, QString::fromUtf8("Dierenkliniek Müller"));
        QCOMPARE(utils->aline7, QStringLiteral("Line 7"));
        QCOMPARE(utils->invFooter, QStringLiteral("Thanks"));
        QCOMPARE(utils->invFooter1, QStringLiteral("Pay in 30 days"));
        QCOMPARE(utils->invFooterAlt, QStringLiteral("Dankie"));
        QCOMPARE(utils->invFooter1Alt, QStringLiteral("Betaal binne 30 dae"));
        QCOMPARE(utils->tax1, 0.15);
        QCOMPARE(utils->tax2, 0.025);
        QCOMPARE(utils->tax1Name, QStringLiteral("VAT"));
        QCOMPARE(utils->label3Alt, QStringLiteral("Etiket"));
        QCOMPARE(utils->handOverFooterAlt, QStringLiteral("Oorhandig"));
        QCOMPARE(utils->aline2, QString());
        QVERIFY(!QGuiApplication::overrideCursor());

        // Colours and satellite flag.
        QCOMPARE(utils->redBg, QStringLiteral("#f8edef"));
        QCOMPARE(utils->blueBg, QStringLiteral("#ebedff"));
        QCOMPARE(utils->darkBlueBg, QStringLiteral("#e0deff"));
        QVERIFY(!utils->dbSatellite);
        settings->setValue("/Global/DBSatellite", "Y");
        settings->setValue("/Global/RedBg", "#ff0000");
        QVERIFY(utils->initClass(true));
        QVERIFY(utils->dbSatellite);
        QCOMPARE(utils->redBg, QStringLiteral("#ff0000"));
    }

    void palettes_data()
    {
        QTest::addColumn<QVariant>("mode");
        QTest::newRow("0") << QVariant(0);
        QTest::newRow("1") << QVariant(1);
        QTest::newRow("2") << QVariant(2);
        QTest::newRow("3") << QVariant(3);
        // "blue" converts to 0 with toInt(), so text that is not a number has to behave like mode
        // 0 and leave the colours alone.
        QTest::newRow("no number") << QVariant("blue");
    }
    void palettes()
    {
        QFETCH(QVariant, mode);
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        // Written before the constructor because the palettes are made there; this test never
        // calls initClass().
        settings->setValue("/Global/ButtonColourMode", mode);
        utils = new Utility(QStringLiteral("Admin"));
        const QPalette app = QApplication::palette();
        const int m = mode.toInt();
        const QList<QPalette*> all{&utils->redPalette, &utils->greenPalette, &utils->bluePalette,
                                   &utils->lightBluePalette, &utils->pinkPalette, &utils->yellowPalette,
                                   &utils->lilacPalette, &utils->lightGreenPalette, &utils->plainPalette};
        QCOMPARE(utils->plainPalette, app);
        // Modes 0 and 3 and the text value land here: outside 1 and 2, every palette has to equal
        // the application's own.
        if (m != 1 && m != 2) {
            for (QPalette* p : all)
                QCOMPARE(*p, app);
            return;
        }
        if (m == 1) {
            // Mode 1 colours only the text of a button and keeps the background. The disabled
            // group is checked to show that the colour is not limited to active buttons. Yellow
            // has no text colour in this mode and stays equal to the application palette.
            QCOMPARE(utils->redPalette.color(QPalette::Disabled, QPalette::ButtonText), QColor(255, 0, 0));
            QCOMPARE(utils->lilacPalette.color(QPalette::ButtonText), QColor(138, 46, 138));
            QCOMPARE(utils->redPalette.color(QPalette::Button), app.color(QPalette::Button));
            QCOMPARE(utils->yellowPalette, app);
        } else {
            // Mode 2 fills the button instead. Some colours also change the text so that it stays
            // legible, such as white on blue, while green keeps the application's text colour.
            QCOMPARE(utils->redPalette.color(QPalette::Button), QColor(255, 0, 0));
            QCOMPARE(utils->redPalette.color(QPalette::ButtonText), QColor(255, 255, 192));
            QCOMPARE(utils->bluePalette.color(QPalette::Inactive, QPalette::ButtonText), QColor(255, 255, 255));
            QCOMPARE(utils->greenPalette.color(QPalette::Button), QColor(0, 192, 0));
            QCOMPARE(utils->greenPalette.color(QPalette::ButtonText), app.color(QPalette::ButtonText));
            QCOMPARE(utils->yellowPalette.color(QPalette::Button), QColor(255, 255, 0));
            QCOMPARE(utils->lightBluePalette.color(QPalette::Button), QColor(174, 231, 255));
        }
    }

    void ports()
    {
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        // Must come before the first initClass(), which is where ports are made. From then on the
        // port objects are recording ones, and the casts further down depend on that.
        RecordingSerialPort::install();
        settings->setValue("/Global/DisplayPole", "COM1");
        settings->setValue("/Global/CashDraw", "COM1");
        settings->setValue("/Global/DisplaySpeed", "300");
        settings->setValue("/Global/DisplayDSR", "Yes");
        settings->setValue("/Global/CashDrawSpeed", "9600");

        // admin and consult hold no ports.
        for (const char* program : {"Admin", "Consult"}) {
            // Both devices are configured, so the null ports result from the program's name alone.
            // settings is renewed together with utils, which is why the five keys are written
            // again at the end of each pass.
            utils = new Utility(QLatin1String(program));
            QVERIFY(utils->initClass(false));
            QVERIFY(!utils->polePort);
            QVERIFY(!utils->drawerPort);
            delete utils;
            utils = nullptr;
            settings = TestSupport::freshSettings();
            settings->setValue("/Global/DisplayPole", "COM1");
            settings->setValue("/Global/CashDraw", "COM1");
            settings->setValue("/Global/DisplaySpeed", "300");
            settings->setValue("/Global/DisplayDSR", "Yes");
            settings->setValue("/Global/CashDrawSpeed", "9600");
        }
        QVERIFY(RecordingSerialPort::created().isEmpty());

        // One port for both devices, with the display's settings.
        utils = new Utility(QStringLiteral("Reception"));
        QVERIFY(utils->initClass(false));
        QVERIFY(utils->polePort);
        // Two port objects on one device would compete for it, so equal names must lead to one
        // shared object. The drawer's 9600 is then ignored in favour of the display's values: the
        // setting "300" is expected to reach the port as 115200, and COM1 as /dev/ttyS0.
        QCOMPARE(utils->drawerPort, utils->polePort);
        QCOMPARE(RecordingSerialPort::created().size(), 1);
        RecordingSerialPort* shared = RecordingSerialPort::last();
        QCOMPARE(shared->baud, 115200);
        QVERIFY(shared->hardwareFlow);
        QCOMPARE(shared->device, QStringLiteral("/dev/ttyS0"));

        // A second initClass gives new port objects (the old one deleted once).
        settings->setValue("/Global/CashDraw", "COM2");
        settings->setValue("/Global/COM2Device", "/dev/ttyUSB1");
        settings->setValue("/Global/DisplayDSR", "No");
        QVERIFY(utils->initClass(false));
        // created() lists the ports that exist now, not all those ever made. One shared port was
        // replaced by two, so 2 means that the old one was deleted; had it been left, there would
        // be 3. As pole and drawer pointed to the same object, deleting through both would have
        // been a double delete.
        QCOMPARE(RecordingSerialPort::created().size(), 2);
        QVERIFY(utils->polePort != utils->drawerPort);
        auto* pole = static_cast<RecordingSerialPort*>(utils->polePort);
        auto* drawer = static_cast<RecordingSerialPort*>(utils->drawerPort);
        QVERIFY(!pole->hardwareFlow);
        QCOMPARE(drawer->baud, 9600);
        QCOMPARE(drawer->device, QStringLiteral("/dev/ttyUSB1"));
        QVERIFY(!drawer->hardwareFlow);

        // A device path of its own: a USB pole display.
        settings->setValue("/Global/DisplayPole", "/dev/ttyUSB0");
        // A name that begins as a path is used as it is, without the lookup that turns COM2 into
        // the value of COM2Device.
        QVERIFY(utils->initClass(false));
        QCOMPARE(static_cast<RecordingSerialPort*>(utils->polePort)->device, QStringLiteral("/dev/ttyUSB0"));
        settings->setValue("/Global/DisplayPole", "COM1");

        // A drawer on the slip printer has no port.
        settings->setValue("/Global/CashDraw", "SLIP80");
        // The pole display is back on COM1 and has the only port left. Drawer code therefore has
        // to cope with a null drawerPort even when a drawer is configured.
        QVERIFY(utils->initClass(false));
        QVERIFY(utils->polePort);
        QVERIFY(!utils->drawerPort);
        QCOMPARE(RecordingSerialPort::created().size(), 1);
        // Deleting the object must delete its ports too, as the empty list shows. The globals are
        // nulled so that cleanup() does not meet the object that was just deleted.
        delete utils;
        utils = nullptr;
        settings = nullptr;
        QVERIFY(RecordingSerialPort::created().isEmpty());
    }

    void currentSelection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("alt");
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("Y") << "Y" << true;
        // The comparison minds case: "Yes" and "Y" switch to the alternative language, "yes" does
        // not.
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("No") << "No" << false;
    }
    void currentSelection()
    {
        QFETCH(QString, language);
        QFETCH(bool, alt);
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        QSqlQuery q;
        q.prepare("INSERT INTO Owner (AccountNumber, Surname, Language) VALUES (5, 'Smith', ?)");
        q.addBindValue(language);
        QVERIFY(q.exec());
        utils = new Utility(QStringLiteral("Reception"));
        // The language comes from the Owner row of account 5. No patient 12 was inserted, so the
        // patient number is simply kept and not looked up.
        utils->setDetails(5, 12);
        QCOMPARE(utils->getAccountNumber(), 5);
        QCOMPARE(utils->getPatientNumber(), 12);
        QCOMPARE(utils->isAltLang(), alt);
        QCOMPARE(utils->altTr("Invoice"), alt ? QCoreApplication::translate("AltLang", "Invoice") : Utility::tr("Invoice"));
        // Clearing the selection must also drop the language flag, or the next texts would still
        // follow the previous owner. The patient number is now -1, not the 0 of a new object.
        utils->setDetails(-1, -1);
        QCOMPARE(utils->getAccountNumber(), -1);
        QCOMPARE(utils->getPatientNumber(), -1);
        QVERIFY(!utils->isAltLang());
    }

    // ---- log-on ----
    void logOn_data()
    {
        dialectRows();
    }
    void logOn()
    {
        QFETCH(int, dialect);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        // The four operators cover the awkward cases: outer spaces and a hyphen, an ampersand
        // without initials, and two names that differ only in case but have different codes. The
        // last pair matters where the database compares text without regard to case.
        QVERIFY(addOperator(" Mary-Ann Smith ", "MAS", CodeHash::hash("mary1", fastIterations)));
        QVERIFY(addOperator("Bob & Co.", "", CodeHash::hash("b0b", fastIterations)));
        QVERIFY(addOperator("admin", "ADM", CodeHash::hash("s3cret", fastIterations)));
        QVERIFY(addOperator("Admin", "AD2", CodeHash::hash("capital", fastIterations)));
        utils = new Utility(QStringLiteral("Reception"));
        QCOMPARE(utils->getInitials(), QString());

        // Cancel: 2.
        DialogSeam::queue(QVariant());
        // An invalid QVariant in the queue acts as the Cancel button, whereas an empty string is
        // OK with nothing typed. validateLoginId() keeps the two apart as 2 and 1.
        QCOMPARE(utils->validateLoginId(), 2);
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("getText"));
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova Login"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Enter your user code"));
        QCOMPARE(DialogSeam::last().value, QString());
        // Empty, blank, unknown, an apostrophe: 1.
        for (const char* code : {"", "   ", "nobody", "o'neil", "mary1x"}) {
            DialogSeam::queue(QString::fromLatin1(code));
            QCOMPARE(utils->validateLoginId(), 1);
            QCOMPARE(utils->getLogin(), QStringLiteral("noone"));
            QCOMPARE(utils->loginKey, QStringLiteral("noone"));
        }
        // Known codes: 0, with the names kept and made safe.
        DialogSeam::queue(QStringLiteral("mary1"));
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->getLogin(), QStringLiteral(" Mary-Ann Smith "));
        // The key is trimmed and every character other than a letter or digit becomes an
        // underscore, which makes it usable as a name: " Mary-Ann Smith " gives Mary_Ann_Smith.
        // getLogin() still returns the name as stored, spaces included.
        QCOMPARE(utils->loginKey, QStringLiteral("Mary_Ann_Smith"));
        QCOMPARE(utils->getInitials(), QStringLiteral("MAS"));
        QCOMPARE(settings->value("Reception/Initials").toString(), QStringLiteral("MAS"));

        DialogSeam::queue(QStringLiteral("b0b"));
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->getLogin(), QStringLiteral("Bob & Co."));
        // The ampersand is first written as &amp; and the replacement follows: in "Bob &amp; Co."
        // the space and & give two underscores, the ; and space two more, and the final dot one.
        QCOMPARE(utils->loginKey, QStringLiteral("Bob__amp__Co_"));
        // An operator without initials must not inherit those of the one before, here MAS.
        QCOMPARE(utils->getInitials(), QString());

        // A cancelled log-on logs the operator off.
        DialogSeam::queue(QVariant());
        QCOMPARE(utils->validateLoginId(), 2);
        QCOMPARE(utils->getLogin(), QStringLiteral("noone"));
        QCOMPARE(utils->getInitials(), QString()); // the key is not cleared

        // The override: only the operator named exactly "admin".
        DialogSeam::queue(QStringLiteral("s3cret"));
        // The override asks for a code without logging anybody on; getLogin() is still "noone"
        // after all the attempts below.
        QVERIFY(utils->adminOverride());
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova Admin Override"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Enter admin code"));
        // "capital" is the valid code of "Admin" and "mary1" that of another operator, so a
        // correct code alone is not enough. The last entry is Cancel, which is simply refused like
        // a wrong code.
        for (const QVariant& code : QVariantList{QString("capital"), QString("mary1"), QString(""), QString("  "),
                                                 QString("o'neil"), QVariant()}) {
            DialogSeam::queue(code);
            QVERIFY(!utils->adminOverride());
        }
        QCOMPARE(utils->getLogin(), QStringLiteral("noone"));

        // No code is held in clear.
        const QStringList ids = storedCodes();
        QCOMPARE(ids.size(), 4);
        for (const QString& id : ids) {
            QVERIFY(CodeHash::isHash(id));
            for (const char* clear : {"mary1", "b0b", "s3cret", "capital"})
                QVERIFY(!id.contains(QLatin1String(clear)));
        }
        // Every queued answer was used, so each call asked exactly once, even where the code was
        // empty.
        QVERIFY(DialogSeam::pending() == 0);
    }

    void legacyClearCodeIsHashedAtFirstUse_data()
    {
        dialectRows();
    }
    void legacyClearCodeIsHashedAtFirstUse()
    {
        QFETCH(int, dialect);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        QVERIFY(addOperator("Sue", "SU", "sue42"));
        QVERIFY(addOperator("admin", "ADM", "root1"));
        utils = new Utility(QStringLiteral("Consult"));

        // One character short of the stored clear code: a clear code is compared as a whole, and a
        // failed attempt must not trigger the conversion to a hash.
        DialogSeam::queue(QStringLiteral("sue4"));
        QCOMPARE(utils->validateLoginId(), 1);
        QVERIFY(storedCodes().contains("sue42")); // untouched by a failed attempt

        DialogSeam::queue(QStringLiteral("sue42"));
        // The first successful log-on replaces the clear code by its hash. The operator notices
        // nothing, as the same code is accepted again below, this time against the hash.
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->getLogin(), QStringLiteral("Sue"));
        QCOMPARE(settings->value("Consult/Initials").toString(), QStringLiteral("SU"));
        const QString stored = scalar("SELECT id FROM Operators WHERE Operator='Sue'").toString();
        QVERIFY(CodeHash::isHash(stored));
        QVERIFY(CodeHash::verify("sue42", stored));

        DialogSeam::queue(QStringLiteral("sue42"));
        QCOMPARE(utils->validateLoginId(), 0);

        // The override upgrades the administrator's clear code too.
        DialogSeam::queue(QStringLiteral("root1"));
        QVERIFY(utils->adminOverride());
        QVERIFY(CodeHash::isHash(scalar("SELECT id FROM Operators WHERE Operator='admin'").toString()));
        DialogSeam::queue(QStringLiteral("root1"));
        QVERIFY(utils->adminOverride());
    }

    // Log-on with the operators' lookup tags: every operator tagged, none, some; a wrong code
    // changes nothing; an operator without a tag gets one at the log-on, bound to their hash,
    // with the database's one salt; a tag left from an earlier code does not lock the operator
    // out; a database without the CodeTag column still logs on.
    void logOnWithTags_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("layout"); // t tagged, u untagged
        for (int d : {int(TestDb::SQLite), int(TestDb::MySQL), int(TestDb::PostgreSQL)}) {
            const QString name = TestDb::dialectName(TestDb::Dialect(d));
            // The letter at position i belongs to the operator at position i of the names in the
            // test, so "tutu" tags ann and cy and leaves ben and dee without.
            QTest::newRow(qPrintable(name + QStringLiteral(", tagged"))) << d << QStringLiteral("tttt");
            QTest::newRow(qPrintable(name + QStringLiteral(", untagged"))) << d << QStringLiteral("uuuu");
            QTest::newRow(qPrintable(name + QStringLiteral(", mixed"))) << d << QStringLiteral("tutu");
        }
    }
    void logOnWithTags()
    {
        QFETCH(int, dialect);
        QFETCH(QString, layout);
        TestDb db;
        CORE_PREPARE(db, TestDb::Dialect(dialect));
        // One salt serves all the tags of a database, so a typed code needs only one tag
        // calculation to find its operator.
        const QByteArray salt = CodeHash::newTagSalt();
        const QStringList names{"ann", "ben", "cy", "dee"};
        for (int i = 0; i < names.size(); ++i) {
            const QString code = names.at(i) + QStringLiteral("-code");
            const QString hash = CodeHash::hash(code, fastIterations);
            QVERIFY(addOperator(names.at(i), names.at(i).left(2).toUpper(), hash));
            // The tag is made from the code and from that operator's stored hash, so the hash has
            // to be fixed first; hashing again would break the link. The row is found by its hash,
            // which differs for each operator here.
            if (layout.at(i) == QLatin1Char('t'))
                QVERIFY(CoreFixture::exec(QStringLiteral("UPDATE Operators SET CodeTag='%1' WHERE id='%2'")
                                              .arg(CodeHash::tag(code, hash, salt), hash)));
        }
        // Joins tag and hash with a bar so that one map comparison covers both. section() takes
        // them apart again later: the part before the first bar is the tag, all the rest is the
        // hash.
        auto tags = [] {
            QMap<QString, QString> byName;
            QSqlQuery q(QStringLiteral("SELECT Operator, CodeTag, id FROM Operators"));
            while (q.next())
                byName.insert(q.value(0).toString(), q.value(1).toString() + QLatin1Char('|') + q.value(2).toString());
            return byName;
        };
        utils = new Utility(QStringLiteral("Reception"));
        const QMap<QString, QString> before = tags();
        for (const char* wrong : {"ann-cod", "nobody", "ANN-CODE"}) {
            DialogSeam::queue(QString::fromLatin1(wrong));
            QCOMPARE(utils->validateLoginId(), 1);
        }
        // Neither a tag nor a hash may be written on a failed attempt, not even for the untagged
        // operators whose hashes had to be tried.
        QCOMPARE(tags(), before);
        // In the first round untagged operators are found by their hash and receive a tag; the
        // second round logs the same people on with the tags in place.
        for (int round = 0; round < 2; ++round) {
            for (const QString& name : names) {
                DialogSeam::queue(name + QStringLiteral("-code"));
                QCOMPARE(utils->validateLoginId(), 0);
                QCOMPARE(utils->getLogin(), name);
            }
        }
        // Every operator tagged now, with one salt, each tag bound to the operator's own hash,
        // which is unchanged; no tag holds the code.
        const QMap<QString, QString> after = tags();
        for (const QString& name : names) {
            const QString tag = after.value(name).section(QLatin1Char('|'), 0, 0);
            const QString hash = after.value(name).section(QLatin1Char('|'), 1);
            QVERIFY2(CodeHash::tagBelongsTo(tag, hash), qPrintable(name));
            QCOMPARE(hash, before.value(name).section(QLatin1Char('|'), 1));
            QVERIFY(!tag.contains(name + QStringLiteral("-code")));
            // If the database already has a salt, new tags must use that one. With no tag at all,
            // the first log-on creates a salt and the others have to follow it, hence the
            // comparison with the first operator's.
            if (layout.contains(QLatin1Char('t')))
                QCOMPARE(CodeHash::tagSalt(tag), salt);
            else
                QCOMPARE(CodeHash::tagSalt(tag), CodeHash::tagSalt(after.value(names.first()).section(QLatin1Char('|'), 0, 0)));
        }
        // A new code stored without its tag (any other writer): the old tag no longer counts.
        QVERIFY(CoreFixture::exec(QStringLiteral("UPDATE Operators SET id='%1' WHERE Operator='cy'")
                                      .arg(CodeHash::hash(QStringLiteral("new-cy"), fastIterations))));
        // The tag for "cy-code" is still in the row and would match by itself, but it is bound to
        // the replaced hash, so the old code is refused. The new code is found without a usable
        // tag, and that log-on stores a fresh one for the new hash.
        DialogSeam::queue(QStringLiteral("cy-code"));
        QCOMPARE(utils->validateLoginId(), 1);
        DialogSeam::queue(QStringLiteral("new-cy"));
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->getLogin(), QStringLiteral("cy"));
        const QString cy = tags().value(QStringLiteral("cy"));
        QVERIFY(CodeHash::tagBelongsTo(cy.section(QLatin1Char('|'), 0, 0), cy.section(QLatin1Char('|'), 1)));
        // The override finds its operator through the tags too.
        QVERIFY(CoreFixture::exec(QStringLiteral("UPDATE Operators SET Operator='admin' WHERE Operator='dee'")));
        // The tag does not depend on the operator's name, so it stays valid after the renaming.
        // ann's code is correct but belongs to a different operator, so the override refuses it.
        DialogSeam::queue(QStringLiteral("dee-code"));
        QVERIFY(utils->adminOverride());
        DialogSeam::queue(QStringLiteral("ann-code"));
        QVERIFY(!utils->adminOverride());
        QVERIFY(DialogSeam::pending() == 0);
    }

    // A database of an earlier version, without CodeTag: every hash is verified, as before.
    void logOnWithoutTagColumn()
    {
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        // Dropped before utils is made, so the object never sees the column. Both a hash and a
        // clear code must work without it, and the clear one is still converted.
        QVERIFY(CoreFixture::exec("ALTER TABLE Operators DROP COLUMN CodeTag"));
        QVERIFY(addOperator("ann", "AN", CodeHash::hash("ann-code", fastIterations)));
        QVERIFY(addOperator("ben", "BE", "ben-code")); // a clear code
        utils = new Utility(QStringLiteral("Reception"));
        DialogSeam::queue(QStringLiteral("ann-code"));
        QCOMPARE(utils->validateLoginId(), 0);
        DialogSeam::queue(QStringLiteral("ben-code"));
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->getLogin(), QStringLiteral("ben"));
        QVERIFY(CodeHash::isHash(scalar("SELECT id FROM Operators WHERE Operator='ben'").toString()));
        DialogSeam::queue(QStringLiteral("wrong"));
        QCOMPARE(utils->validateLoginId(), 1);
    }

    void logOnStatementFailureIsUnrecognised()
    {
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        // With the table gone every lookup fails as a statement. The log-on treats that like an
        // unknown code, 1, and the override like a refusal, without an error box: the history may
        // contain only the two prompts.
        QVERIFY(CoreFixture::exec("DROP TABLE Operators"));
        utils = new Utility(QStringLiteral("Admin"));
        DialogSeam::queue(QStringLiteral("anything"));
        QCOMPARE(utils->validateLoginId(), 1);
        DialogSeam::queue(QStringLiteral("anything"));
        QVERIFY(!utils->adminOverride());
        // No box for either.
        for (const DialogSeam::Record& r : DialogSeam::history())
            QCOMPARE(r.kind, QStringLiteral("getText"));
    }

    void logOnTakesTheStatusBarLater()
    {
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        QVERIFY(addOperator("admin", "ADM", CodeHash::hash("pw", fastIterations)));
        utils = new Utility(QStringLiteral("Admin"));
        DialogSeam::queue(QStringLiteral("pw"));
        QCOMPARE(utils->validateLoginId(), 0);
        // initClass() is never called here and no window exists yet, so the first log-on succeeds
        // without a bar. The second finds the window that has opened since and takes its bar.
        QVERIFY(!utils->statusBar);
        QMainWindow window;
        window.show();
        DialogSeam::queue(QStringLiteral("pw"));
        QCOMPARE(utils->validateLoginId(), 0);
        QCOMPARE(utils->statusBar, window.statusBar());
        // The window is local and is destroyed when this function returns, while utils lives until
        // cleanup(), so its reference to the bar is dropped first.
        utils->statusBar = nullptr;
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a source file
// needs its generated code compiled in the same unit.
CLINOVA_TEST_MAIN(TestUtilityDb)
#include "tst_utilitydb.moc"
