// Utility::backUp from end to end: the destination and the optimized-form question answered
// through the dialog seam, the status-bar lines, the file it writes, and the backup command
// run as a real helper script (its arguments recorded, its exit status, a hang, a crash, a
// missing program). Also the abandoned backups: no destination, a file that cannot be made, a
// table that cannot be read, a file that cannot be written to its end.
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "backupwriter.h"
#include "dialogseam.h"
#include "utility.h"

namespace {

bool exec(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    if (!q.prepare(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions extra = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !extra || f.setPermissions(f.permissions() | extra);
}

// What BackupWriter makes of the default connection, for comparison with the file.
QByteArray expectedBackup(bool optimized)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BackupWriter writer(QSqlDatabase::database());
    writer.setOptimized(optimized);
    return writer.write(&buffer) == BackupWriter::Ok ? buffer.data() : QByteArray("writer failed");
}

// The backup command of a test: a shell script that records each argument it gets as one line
// "[argument]" and then, by its mode, copies the backup (its last argument) to "media.cbk" and
// succeeds, fails with status 1, hangs, or crashes.
QString makeCommand(const QString& dir, const QString& mode)
{
    const QString script = dir + QStringLiteral("/backup command.sh");
    const QByteArray record = (dir + QStringLiteral("/arguments.txt")).toUtf8();
    const QByteArray media = (dir + QStringLiteral("/media.cbk")).toUtf8();
    QByteArray text = "#!/bin/sh\n"
                      ": > '" + record + "'\n"
                      "last=\n"
                      "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + record + "'; last=$a; done\n";
    if (mode == QLatin1String("ok"))
        text += "cp -- \"$last\" '" + media + "' || exit 3\nexit 0\n";
    else if (mode == QLatin1String("fail"))
        text += "exit 1\n";
    else if (mode == QLatin1String("hang"))
        text += "exec sleep 300\n";
    else if (mode == QLatin1String("crash"))
        text += "kill -SEGV $$\nexit 0\n";
    if (!writeFile(script, text, QFile::ExeOwner))
        return QString();
    return script;
}

QStringList recordedArguments(const QString& dir)
{
    QStringList out;
    for (const QByteArray& line : readAll(dir + QStringLiteral("/arguments.txt")).split('\n'))
        if (!line.isEmpty())
            out << QString::fromUtf8(line.mid(1, line.size() - 2));
    return out;
}

} // namespace

class TestBackupCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plainBackupWithoutCommand_data();
    void plainBackupWithoutCommand();
    void command_data();
    void command();
    void optimizedQuestion_data();
    void optimizedQuestion();
    void abandoned_data();
    void abandoned();
    void unreadableTable_data();
    void unreadableTable();
    void replacesWholeAndPrivate();
    void fileCannotBeWritten_data();
    void fileCannotBeWritten();

private:
    bool prepare(TestDb::Dialect dialect);
    QString backupName(const QString& name) const { return m_dir->path() + QStringLiteral("/") + name; }

    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QMainWindow> m_window;
    QStringList m_status;
};

void TestBackupCommand::init()
{
    DialogSeam::reset();
    m_status.clear();
    // A folder with a blank in its name: paths must stay whole.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/backup test XXXXXX"));
    QVERIFY(m_dir->isValid());
}

void TestBackupCommand::cleanup()
{
    delete utils;
    utils = nullptr;
    settings = nullptr;
    m_window.reset();
    m_db.reset();
    m_dir.reset();
    DialogSeam::reset();
}

bool TestBackupCommand::prepare(TestDb::Dialect dialect)
{
    m_db = std::make_unique<TestDb>();
    QString why;
    const TestDb::Result r = m_db->open(dialect, &why);
    if (r == TestDb::Missing && !TestSupport::inCI()) {
        m_db.reset();
        return false;
    }
    if (r != TestDb::Ok)
        qFatal("database: %s", qPrintable(why));
    settings = TestSupport::freshSettings();
    if (!m_db->makeDefault(settings) || !m_db->applySchema(&why))
        qFatal("schema: %s", qPrintable(why));
    const bool filled =
        exec(QStringLiteral("INSERT INTO Owner (Surname,Initials,Title,Notes) VALUES (?,?,?,?)"),
             {QStringLiteral("O'Brien"), QStringLiteral("A"), QStringLiteral("Mr"),
              QStringLiteral("back\\slash \\n and\na line break")})
        && exec(QStringLiteral("INSERT INTO Owner (Surname,Initials,Title) VALUES ('Naidoo','B','Ms')"))
        && exec(QStringLiteral("INSERT INTO Patient (AccountNumber,Name,Species) VALUES (2,'Rex','Canine')"))
        && exec(QStringLiteral("INSERT INTO ImageBlobs (id,Image1,Image2,Image3,Image4,Image5) "
                               "VALUES (7,'abc','','d''e','','f')"));
    if (!filled)
        qFatal("rows not written");
    m_window = std::make_unique<QMainWindow>();
    m_window->show();
    utils = new Utility(QStringLiteral("Admin"));
    utils->statusBar = m_window->statusBar();
    connect(utils->statusBar, &QStatusBar::messageChanged, this, [this](const QString& t) { m_status << t; });
    return true;
}

#define PREPARE(dialect)                                                                      \
    do {                                                                                      \
        if (!prepare(dialect))                                                                \
            QSKIP("server missing");                                                          \
    } while (0)

void TestBackupCommand::plainBackupWithoutCommand_data()
{
    QTest::addColumn<bool>("set"); // false: no "/Global/BackupCmd" at all, the station's default
    QTest::newRow("command set empty") << true;
    // No command ships with the suite here: the default is no media step, not a warning.
    QTest::newRow("no command set") << false;
}

void TestBackupCommand::plainBackupWithoutCommand()
{
    QFETCH(bool, set);
    PREPARE(TestDb::SQLite);
    if (set)
        settings->setValue(QStringLiteral("/Global/BackupCmd"), QString());
    else
        settings->remove(QStringLiteral("/Global/BackupCmd"));
    settings->setValue(QStringLiteral("/Global/InstallDir"), m_dir->path());
    // A name without the extension gets ".cbk".
    DialogSeam::queue(backupName(QStringLiteral("monday")));
    utils->backUp();

    const QList<DialogSeam::Record> shown = DialogSeam::history();
    QCOMPARE(shown.size(), 2); // the destination, the closing message: no question for SQLite
    QCOMPARE(shown.at(0).kind, QStringLiteral("save"));
    QCOMPARE(shown.at(0).caption, QStringLiteral("Choose a destination backup"));
    QCOMPARE(shown.at(0).text, QStringLiteral("Clinova Backup (*.cbk)"));
    QCOMPARE(shown.at(0).value, QString());
    QCOMPARE(shown.at(1).icon, QMessageBox::Information);
    QCOMPARE(shown.at(1).caption, QStringLiteral("Clinova Backup"));
    // It says where the file is, since nothing copied it elsewhere.
    QCOMPARE(shown.at(1).text,
             QStringLiteral("Backup complete\nThe backup file is %1").arg(backupName(QStringLiteral("monday.cbk"))));

    const QByteArray file = readAll(backupName(QStringLiteral("monday.cbk")));
    QVERIFY(!file.isEmpty());
    QCOMPARE(file, expectedBackup(false));
    QVERIFY(file.contains("REPLACE INTO Owner ("));
    QVERIFY(file.contains("'O''Brien'"));
    QVERIFY(file.contains("\nREPLACE INTO ImageBlobs (Id, Image1) VALUES ('7','abc')\n"
                          "UPDATE ImageBlobs SET Image2='' WHERE Id='7'\n"
                          "UPDATE ImageBlobs SET Image3='d''e' WHERE Id='7'\n"));
    QVERIFY(file.endsWith('\n'));

    // One status line per table of the suite, in the order the database lists them, then the
    // bar is cleared.
    QStringList expected;
    for (const QString& t : QSqlDatabase::database().tables(QSql::Tables))
        if (BackupWriter::schemaNames().contains(BackupWriter::tableName(t)))
            expected << QStringLiteral("Processing %1").arg(BackupWriter::tableName(t));
    expected << QString();
    QCOMPARE(m_status, expected);
    QVERIFY(!QApplication::overrideCursor());
}

void TestBackupCommand::command_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("setting");        // %1 is replaced by the script's path
    QTest::addColumn<QString>("destination");    // the name chosen in the save dialog
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("ownArguments"); // arguments the setting gives before the file
    // The program named whole although its path holds blanks; the file one argument.
    QTest::newRow("succeeds") << "ok" << "%1" << "week 1.cbk" << true << QStringList();
    // A name holding shell characters reaches the command verbatim: no shell runs.
    QTest::newRow("no shell") << "ok" << "%1" << "x;touch pwned $(id) `id` 'q'.cbk" << true << QStringList();
    // Arguments of its own, quoted where they hold blanks; the file comes last.
    QTest::newRow("own arguments") << "ok" << "\"%1\" --media \"tape drive\"" << "b.cbk" << true
                                   << QStringList{"--media", "tape drive"};
    QTest::newRow("exit status 1") << "fail" << "%1" << "b.cbk" << false << QStringList();
    QTest::newRow("crashes") << "crash" << "%1" << "b.cbk" << false << QStringList();
    QTest::newRow("hangs") << "hang" << "%1" << "b.cbk" << false << QStringList();
    QTest::newRow("missing program") << "none" << "%1.missing" << "b.cbk" << false << QStringList();
}

void TestBackupCommand::command()
{
    QFETCH(QString, mode);
    QFETCH(QString, setting);
    QFETCH(QString, destination);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, ownArguments);
    PREPARE(TestDb::SQLite);
    const QString script = makeCommand(m_dir->path(), mode);
    QVERIFY(!script.isEmpty());
    settings->setValue(QStringLiteral("/Global/BackupCmd"), setting.arg(script));
    settings->setValue(QStringLiteral("/Global/BackupCmdTimeout"), 1);
    const QString file = backupName(destination);
    DialogSeam::queue(file);
    QElapsedTimer clock;
    clock.start();
    utils->backUp();
    QVERIFY2(clock.elapsed() < 60000, "a hanging command is stopped at its time limit");

    const DialogSeam::Record closing = DialogSeam::last();
    QCOMPARE(closing.caption, QStringLiteral("Clinova Backup"));
    if (succeeds) {
        QCOMPARE(closing.icon, QMessageBox::Information);
        QCOMPARE(closing.text, QStringLiteral("Backup complete"));
        QCOMPARE(recordedArguments(m_dir->path()), ownArguments + QStringList{file});
        QCOMPARE(readAll(m_dir->path() + QStringLiteral("/media.cbk")), readAll(file));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")) && !QFile::exists(m_dir->path() + QStringLiteral("/pwned")));
    } else {
        QCOMPARE(closing.icon, QMessageBox::Warning);
        QCOMPARE(closing.text, QStringLiteral("Backup created, but writing to media failed."));
        if (mode != QLatin1String("none"))
            QCOMPARE(recordedArguments(m_dir->path()), QStringList{file});
    }
    // Either way the backup file stays, whole, and the status bar is cleared.
    QCOMPARE(readAll(file), expectedBackup(false));
    QVERIFY(!m_status.isEmpty());
    QCOMPARE(m_status.last(), QString());
    QCOMPARE(DialogSeam::history().size(), 2);
}

void TestBackupCommand::optimizedQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << 0;
    QTest::newRow("no") << 1;
}

void TestBackupCommand::optimizedQuestion()
{
    QFETCH(int, answer);
    PREPARE(TestDb::MySQL);
    QCOMPARE(settings->value(QStringLiteral("/Global/DBDriver")).toString(), QStringLiteral("QMYSQL3"));
    settings->setValue(QStringLiteral("/Global/BackupCmd"), QString());
    const QString file = backupName(QStringLiteral("opt.cbk"));
    DialogSeam::queue(QVariantList{file, answer});
    utils->backUp();
    const QList<DialogSeam::Record> shown = DialogSeam::history();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(1).caption, QStringLiteral("Backup"));
    QCOMPARE(shown.at(1).text, QStringLiteral("Do you want to create a MySQL optimized backup"));
    QCOMPARE(shown.at(1).buttons, (QStringList{"&Yes", "&No"}));
    QCOMPARE(shown.at(2).text, QStringLiteral("Backup complete\nThe backup file is %1").arg(file));
    const QByteArray written = readAll(file);
    QCOMPARE(written, expectedBackup(answer == 0));
    // The owners (the initial "Cash" row and the two above): one line in the optimized form,
    // one per row in the plain one.
    int ownerLines = 0;
    for (const QByteArray& line : written.split('\n'))
        if (line.startsWith("REPLACE INTO Owner "))
            ++ownerLines;
    QCOMPARE(ownerLines, answer == 0 ? 1 : 3);
}

void TestBackupCommand::abandoned_data()
{
    QTest::addColumn<QString>("destination"); // empty: the dialog is cancelled
    QTest::addColumn<QString>("message");
    QTest::newRow("no destination") << QString() << "Backup aborted, no destination chosen";
    QTest::newRow("cannot create") << "no such folder/x.cbk" << "Backup aborted, can't create %1";
}

void TestBackupCommand::abandoned()
{
    QFETCH(QString, destination);
    QFETCH(QString, message);
    PREPARE(TestDb::SQLite);
    const QString script = makeCommand(m_dir->path(), QStringLiteral("ok"));
    settings->setValue(QStringLiteral("/Global/BackupCmd"), script);
    const QString file = destination.isEmpty() ? QString() : backupName(destination);
    DialogSeam::queue(file);
    utils->backUp();
    QCOMPARE(DialogSeam::history().size(), 2);
    QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova Backup"));
    QCOMPARE(DialogSeam::last().text, file.isEmpty() ? message : message.arg(file));
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/arguments.txt"))); // the command never ran
    QVERIFY(m_status.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void TestBackupCommand::unreadableTable_data()
{
    QTest::addColumn<QString>("table"); // a table of the suite made unreadable
    QTest::addColumn<QString>("error"); // a part of the database's error in the box
    // The plain select cannot read a column named "order".
    QTest::newRow("select fails") << "CREATE TABLE Lab (\"order\" INTEGER)" << "order";
    // A table the database lists but cannot read.
    QTest::newRow("table missing its file") << "CREATE TABLE Lab (x INTEGER)" << "Lab";
}

void TestBackupCommand::unreadableTable()
{
    QFETCH(QString, table);
    QFETCH(QString, error);
    PREPARE(TestDb::SQLite);
    QVERIFY(exec(QStringLiteral("DROP TABLE Lab")));
    QVERIFY(exec(table));
    QVERIFY(exec(QStringLiteral("INSERT INTO Lab (%1) VALUES (1)").arg(table.contains("order") ? "\"order\"" : "x")));
    if (!table.contains("order")) {
        // The table's entry names a module that does not exist: listed, but no select runs.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("PRAGMA writable_schema=ON")));
        QVERIFY(q.exec(QStringLiteral("UPDATE sqlite_schema SET sql='CREATE VIRTUAL TABLE Lab USING nomodule(x)' "
                                      "WHERE name='Lab'")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA writable_schema=OFF")));
        q = QSqlQuery();
        QVERIFY(Db::reopenDefault());
    }
    // A scratch table of another program and SQLite's statistics are no part of a backup.
    QVERIFY(exec(QStringLiteral("CREATE TABLE Scratch (\"order\" INTEGER)")));
    QVERIFY(exec(QStringLiteral("ANALYZE")));
    const QString script = makeCommand(m_dir->path(), QStringLiteral("ok"));
    settings->setValue(QStringLiteral("/Global/BackupCmd"), script);
    // Yesterday's backup at the destination survives the failed one unchanged.
    const QString file = backupName(QStringLiteral("u.cbk"));
    const QByteArray yesterday = "REPLACE INTO breeds (Description) VALUES ('yesterday')\n";
    QVERIFY(writeFile(file, yesterday));
    DialogSeam::queue(file);
    utils->backUp();
    QCOMPARE(DialogSeam::history().size(), 2);
    QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
    QCOMPARE(DialogSeam::last().caption, QStringLiteral("Clinova Backup"));
    QVERIFY2(DialogSeam::last().text.startsWith(QStringLiteral("Backup aborted, "))
                 && DialogSeam::last().text.contains(error),
             qPrintable(DialogSeam::last().text));
    QCOMPARE(readAll(file), yesterday);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"backup command.sh", "u.cbk"}));
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/arguments.txt")));
    QVERIFY(!m_status.contains(QStringLiteral("Processing Scratch")));
    QVERIFY(!m_status.contains(QStringLiteral("Processing sqlite_stat1")));
    QCOMPARE(m_status.last(), QString());
    QVERIFY(!QApplication::overrideCursor());
}

void TestBackupCommand::replacesWholeAndPrivate()
{
    PREPARE(TestDb::SQLite);
    settings->setValue(QStringLiteral("/Global/BackupCmd"), QString());
    QVERIFY(exec(QStringLiteral("ANALYZE")));
    QVERIFY(exec(QStringLiteral("CREATE TABLE Scratch (a INTEGER)")));
    // Yesterday's file, readable by everyone, is replaced by an owner-only file.
    const QString file = backupName(QStringLiteral("r.cbk"));
    QVERIFY(writeFile(file, "old\n"));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    DialogSeam::queue(file);
    utils->backUp();
    QCOMPARE(DialogSeam::last().text, QStringLiteral("Backup complete\nThe backup file is %1").arg(file));
    const QByteArray written = readAll(file);
    QCOMPARE(written, expectedBackup(false));
    QVERIFY(!written.contains("sqlite_stat1") && !written.contains("Scratch"));
    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.cbk"});
}

void TestBackupCommand::fileCannotBeWritten_data()
{
    QTest::addColumn<bool>("yesterday"); // a backup of yesterday stands at the destination
    QTest::newRow("new file") << false;
    QTest::newRow("over yesterday's") << true;
}

void TestBackupCommand::fileCannotBeWritten()
{
    QFETCH(bool, yesterday);
    PREPARE(TestDb::SQLite);
    // Enough rows to pass a file size limit of 64 KiB, set only while the backup runs (the
    // disk is full).
    QVERIFY(exec(QStringLiteral("INSERT INTO ImageBlobs (id,Image1,Image2,Image3,Image4,Image5) VALUES (8,?,'','','','')"),
                 {QString(200 * 1024, QLatin1Char('x'))}));
    const QString script = makeCommand(m_dir->path(), QStringLiteral("ok"));
    settings->setValue(QStringLiteral("/Global/BackupCmd"), script);
    const QString file = backupName(QStringLiteral("full.cbk"));
    const QByteArray old = "REPLACE INTO breeds (Description) VALUES ('yesterday')\n";
    if (yesterday)
        QVERIFY(writeFile(file, old));
    DialogSeam::queue(file);
    struct rlimit before {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    utils->backUp();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(DialogSeam::history().size(), 2);
    QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
    QVERIFY2(DialogSeam::last().text.startsWith(QStringLiteral("Backup aborted, ")), qPrintable(DialogSeam::last().text));
    QVERIFY(!DialogSeam::last().text.contains(QStringLiteral("can't create")));
    // A cut backup is not left behind; yesterday's stays whole.
    if (yesterday)
        QCOMPARE(readAll(file), old);
    else
        QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), yesterday ? 2 : 1);
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/arguments.txt")));
    QVERIFY(!QApplication::overrideCursor());
}

CLINOVA_TEST_MAIN(TestBackupCommand)
#include "tst_backupcommand.moc"
