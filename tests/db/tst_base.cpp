// The shared layer: driver-name map, path joining, the private folder, the dialog seam.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "database.h"
#include "dialogseam.h"
#include "paths.h"
#include "testsupport.h"

// Checks static helpers by their return values, without opening a database. Most tests are
// independent, but two touch state that belongs to the whole process: the XDG_RUNTIME_DIR
// variable, which decides where the private folder is made, and the queue and history of
// DialogSeam.
class TestBase : public QObject
{
    Q_OBJECT
private slots:
    void driverNames_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<bool>("mysql");
        QTest::addColumn<bool>("sqlite");
        QTest::addColumn<bool>("postgres");
        // The configured name may end in a version digit that the Qt plugin name lacks, so QMYSQL3
        // maps to QMYSQL. The three flags are asked with the configured name, not with the mapped
        // one.
        QTest::newRow("QMYSQL3") << "QMYSQL3" << "QMYSQL" << true << false << false;
        QTest::newRow("QSQLITE") << "QSQLITE" << "QSQLITE" << false << true << false;
        QTest::newRow("QSQLITE3") << "QSQLITE3" << "QSQLITE" << false << true << false;
        QTest::newRow("QPSQL7") << "QPSQL7" << "QPSQL" << false << false << true;
        // A driver outside the three families still gets its plugin name, but each of the flags is
        // false, so code that branches on them needs a case for none.
        QTest::newRow("QODBC3") << "QODBC3" << "QODBC" << false << false << false;
        QTest::newRow("QIBASE") << "QIBASE" << "QIBASE" << false << false << false;
    }
    void driverNames()
    {
        QFETCH(QString, setting);
        QFETCH(QString, plugin);
        QCOMPARE(Db::qtDriver(setting), plugin);
        QFETCH(bool, mysql);
        QFETCH(bool, sqlite);
        QFETCH(bool, postgres);
        QCOMPARE(Db::isMySql(setting), mysql);
        QCOMPARE(Db::isSqlite(setting), sqlite);
        QCOMPARE(Db::isPostgres(setting), postgres);
    }

    void lastIdStatements()
    {
        QCOMPARE(Db::lastIdStatement("QMYSQL3"), QStringLiteral("SELECT LAST_INSERT_ID()"));
        QCOMPARE(Db::lastIdStatement("QSQLITE3"), QStringLiteral("SELECT LAST_INSERT_ROWID()"));
        // PostgreSQL reads the last number from a named sequence, so the caller has to pass that
        // name; the other two statements need only the connection.
        QCOMPARE(Db::lastIdStatement("QPSQL7", "invoice_mynumber_seq"),
                 QStringLiteral("SELECT currval('invoice_mynumber_seq')"));
    }

    void joinPaths_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << QStringList{"/opt/orlenda", "share"} << "/opt/orlenda/share";
        // Slashes that meet are merged into one, while the slash at the very start and the one at
        // the very end are kept. In the next row an empty part adds no second slash.
        QTest::newRow("slashes") << QStringList{"/opt/orlenda/", "/share/Clinova/"} << "/opt/orlenda/share/Clinova/";
        QTest::newRow("empty part") << QStringList{"a", "", "b"} << "a/b";
    }
    void joinPaths()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, joined);
        QCOMPARE(Paths::join(parts), joined);
    }

    void privateFolderIsOwnersOnly()
    {
        const QString dir = Paths::privateTempDir();
        QVERIFY(QFileInfo(dir).isDir());
        // The mask leaves out the owner's bits, so an empty result means that none of the three
        // masked rights is granted.
        QCOMPARE(QFile::permissions(dir) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    // A folder of the usual name that is a link (or not private) is never used: debug copies of
    // documents must not land where someone else can read them.
    void privateFolderRefusesLinkAndOpenFolder_data()
    {
        QTest::addColumn<bool>("asLink");
        QTest::addColumn<int>("plainFileOwner"); // -1: no plain file; else the uid of a file of the name
        QTest::newRow("link to an open folder") << true << -1;
        QTest::newRow("own open folder is tightened") << false << -1;
        QTest::newRow("another user's plain file") << false << 65534;
        QTest::newRow("a plain file of our own") << false << int(getuid());
    }
    void privateFolderRefusesLinkAndOpenFolder()
    {
        QFETCH(bool, asLink);
        QFETCH(int, plainFileOwner);
        QTemporaryDir runtime;
        // This folder stands for a place open to others; it is the target of the link and, at the
        // end, the example of a folder that is not private.
        QTemporaryDir elsewhere;
        QVERIFY(runtime.isValid() && elsewhere.isValid());
        QFile::setPermissions(elsewhere.path(), QFile::Permissions(0x7777)); // everyone may read and write
        // The old value is kept so it can be put back. A null array means the variable was not set
        // at all, which differs from set but empty, and decides below between unsetting and
        // restoring.
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // The name has to be the one Paths itself builds, with the user id in it; otherwise the
        // obstacle below would not stand in its way.
        const QString usual = runtime.path() + QStringLiteral("/clinova-%1").arg(getuid());
        if (asLink) {
            QVERIFY(QFile::link(elsewhere.path(), usual));
        } else if (plainFileOwner >= 0) {
            QFile blocker(usual);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            // Giving a file to another user needs rights that an ordinary account lacks, so the
            // row is skipped when chown fails. A group of -1 leaves the group as it is.
            if (plainFileOwner != int(getuid()) && chown(QFile::encodeName(usual).constData(), uid_t(plainFileOwner), gid_t(-1)) != 0)
                QSKIP("no other user to give the file to");
        } else {
            QVERIFY(QDir().mkdir(usual));
            QVERIFY(QFile::setPermissions(usual, QFile::Permissions(0x7777)));
            // An own folder that is too open is made private and used.
        }
        // Both paths are asked for while the variable points to the test folder. It is put back
        // before the checks, since a failing check leaves the function at once.
        const QString dir = Paths::privateTempDir();
        const QString file = Paths::privateTempFile(QStringLiteral("orlenda.xml"));
        if (oldRuntime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime);

        QVERIFY(!dir.isEmpty());
        QVERIFY(Paths::isPrivateFolder(dir));
        QVERIFY(!QFileInfo(dir).isSymLink());
        // The file must lie directly in the folder just checked, not in some other one.
        QVERIFY(QFileInfo(file).absolutePath() == QFileInfo(dir).absoluteFilePath());
        // Canonical paths resolve links, so a path that leads to the open folder by a detour is
        // noticed too. After this, the folder row expects the usual name to be used, and the rows
        // with a link or a plain file expect a different one.
        QVERIFY(QFileInfo(dir).canonicalFilePath() != QFileInfo(elsewhere.path()).canonicalFilePath());
        if (!asLink && plainFileOwner < 0)
            QCOMPARE(dir, usual);
        else
            QVERIFY(dir != usual);
        // Files can be made there.
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        made.remove();
        // The counter-check: an open folder must be turned down, or the earlier isPrivateFolder()
        // check would prove nothing.
        QVERIFY(!Paths::isPrivateFolder(elsewhere.path()));
    }

    void seamRecordsAndAnswers()
    {
        DialogSeam::reset();
        // Answers are used up in call order: a button label for the question, an invalid QVariant
        // that cancels the first text dialog, and a text for the second.
        DialogSeam::queue(QVariantList{QStringLiteral("&No"), QVariant(), QStringLiteral("typed")});
        // The label "&No" is turned into its place among the buttons, which is 1 in the default
        // pair "&Yes", "&No".
        QCOMPARE(DialogSeam::question(nullptr, "Clinova Log Off", "Log off?"), 1);
        // It starts as true so that the cancelled call has to set it to false itself.
        bool ok = true;
        QCOMPARE(DialogSeam::getText(nullptr, "Code", "Enter code", QLineEdit::Password, QString(), &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(DialogSeam::getText(nullptr, "Name", "Enter name", QLineEdit::Normal, QString(), &ok),
                 QStringLiteral("typed"));
        QVERIFY(ok);
        // Nothing queued: a question takes its escape button, a file dialog is cancelled.
        QCOMPARE(DialogSeam::question(nullptr, "Q", "?", {"&Yes", "&No", "&Cancel"}, 0, 2), 2);
        QCOMPARE(DialogSeam::getOpenFileName(nullptr, "Open"), QString());
        const QList<DialogSeam::Record> h = DialogSeam::history();
        // Two questions, two text dialogs and one file dialog make five: calls that found no
        // queued answer are recorded as well.
        QCOMPARE(h.size(), 5);
        QCOMPARE(h.at(0).caption, QStringLiteral("Clinova Log Off"));
        // The first question was given no buttons, so the record holds the default pair.
        QCOMPARE(h.at(0).buttons, (QStringList{"&Yes", "&No"}));
        QCOMPARE(h.at(0).icon, QMessageBox::Question);
        QCOMPARE(h.at(4).kind, QStringLiteral("open"));
        DialogSeam::reset();
    }
};

CLINOVA_TEST_MAIN(TestBase)
#include "tst_base.moc"
