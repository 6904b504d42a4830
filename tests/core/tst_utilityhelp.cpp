// The about box and the manual viewer, with a stand-in viewer program in the install folder,
// and the manual the build makes, opened as the viewer opens it.
#include <QDirIterator>
#include <QFile>
#include <QHelpEngineCore>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>

#include "corefixture.h"

// Checks that the answer to the about box decides whether a help viewer process starts, and that
// the viewer is given the right collection file and page. A shell script in a temporary install
// folder plays the viewer: it records its arguments in args.txt and the lines sent to its input in
// commands.txt, and the tests read both back. That folder is shared by the tests, so the
// recordings are removed before each one and a viewer still running is ended after it. Dialog
// answers have to be set through DialogSeam before showHelp is called.
class TestUtilityHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir install;

    // A file that is missing or cannot be opened reads as an empty string, so a test can poll
    // commands.txt before the viewer has created it.
    QString readFile(const QString& name)
    {
        QFile f(install.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(install.isValid());
        // Opening a file for writing creates the file but not its folder, so bin has to exist
        // first.
        QDir().mkpath(install.filePath("bin"));
        // The stand-in viewer writes its arguments and then the commands it is sent.
        QFile viewer(install.filePath("bin/assistant"));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        // The read loop ends at end of input, so the script runs until its input channel is
        // closed. The recordings are placed relative to the script, one folder above bin, whatever
        // the working directory is. Both are appended to, so a second start would show as a second
        // line in args.txt.
        viewer.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "echo \"$@\" >> \"$dir/../args.txt\"\n"
                     "while read -r line; do echo \"$line\" >> \"$dir/../commands.txt\"; done\n");
        viewer.close();
        // A newly created file has no execute permission, and without it the script could not be
        // started as a program.
        QFile::setPermissions(viewer.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // QtTest calls this before each data row too. Because the script appends, recordings left from
    // an earlier row would break the exact comparisons of args.txt and commands.txt.
    void init()
    {
        DialogSeam::reset();
        QFile::remove(install.filePath("args.txt"));
        QFile::remove(install.filePath("commands.txt"));
    }
    void cleanup()
    {
        // Both pointers are checked because viewerProgram makes no Utility and a box answered No
        // makes no viewer process. Closing the write channel is what lets the script finish, so it
        // must come before the wait.
        if (utils && utils->assistant && utils->assistant->state() != QProcess::NotRunning) {
            utils->assistant->closeWriteChannel();
            QVERIFY(utils->assistant->waitForFinished(5000));
        }
        CoreFixture::release();
    }

    void aboutBoxAnsweredNo_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("No") << QVariant(int(QMessageBox::No));
        QTest::newRow("Escape") << QVariant(); // rejected
    }
    void aboutBoxAnsweredNo()
    {
        QFETCH(QVariant, answer);
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        settings->setValue("/Global/InstallDir", install.path());
        utils = new Utility(QStringLiteral("Reception"));
        // The box lives only during the call: look at it from the responder.
        QString text;
        QSize picture;
        bool defaultYes = false;
        bool escapeNo = false;
        // The results are captured by reference so that they outlive the box. If the dialog is not
        // a message box they keep their starting values, and the checks after showHelp fail.
        DialogSeam::setResponder([&](DialogSeam::Record& r) {
            if (auto* message = qobject_cast<QMessageBox*>(r.object)) {
                text = message->text();
                picture = message->iconPixmap().size();
                defaultYes = message->defaultButton() == message->button(QMessageBox::Yes);
                escapeNo = message->escapeButton() == message->button(QMessageBox::No);
            }
            return answer;
        });
        utils->showHelp();
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("About"));
        QVERIFY(text.contains("Version 4.20.00"));
        QVERIFY(text.contains("Do you wish to invoke the on-line manuals ?"));
        QCOMPARE(picture, QSize(140, 168));
        QVERIFY(defaultYes);
        QVERIFY(escapeNo);
        QVERIFY(!utils->assistant);
    }

    void manualOpensOnce_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Reception") << "Reception";
        QTest::newRow("Admin") << "Admin";
        QTest::newRow("Consult") << "Consult";
    }
    void manualOpensOnce()
    {
        QFETCH(QString, program);
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        settings->setValue("/Global/InstallDir", install.path());
        utils = new Utility(program);
        const QString profile = install.path() + "/help/Clinova/" + program + "/contents.qhc";
        const QString page = install.path() + "/help/Clinova/" + program + "/index.html";
        QCOMPARE(utils->helpProfile(), profile);
        QCOMPARE(utils->helpStartPage(), page);

        // One Yes for each of the two showHelp calls, so the second call is also asked to open the
        // manual while the viewer is running.
        DialogSeam::queue(QVariantList{int(QMessageBox::Yes), int(QMessageBox::Yes)});
        utils->showHelp();
        QVERIFY(utils->assistant);
        QCOMPARE(utils->assistant->parent(), utils);
        // The command is recorded by another process, so the test has to poll for it rather than
        // read the file once.
        QTRY_VERIFY(readFile("commands.txt").contains("setSource"));
        utils->showHelp(); // the viewer is open: nothing more
        // Two dialogs in the history: the box is shown again although the viewer is already open.
        QCOMPARE(DialogSeam::history().size(), 2);
        // Ending the script first means both recordings are complete when they are compared.
        utils->assistant->closeWriteChannel();
        QVERIFY(utils->assistant->waitForFinished(5000));
        // The comparison covers the whole file, one line with its line feed, so a second viewer
        // start would fail here.
        QCOMPARE(readFile("args.txt"), QStringLiteral("-collectionFile %1 -enableRemoteControl\n").arg(profile));
        // The page is named after the program in lower case: Reception gives reception.html.
        const QString address = "qthelp://org.clinova.manual/manual/" + program.toLower() + ".html";
        QCOMPARE(utils->helpStartUrl(), address);
        // A single command is expected, which shows that the second Yes sent nothing more to the
        // open viewer.
        QCOMPARE(readFile("commands.txt"), "setSource " + address + "\n");
    }

    // The manual as the build makes it (its help folder has the installed layout), copied into
    // an install folder: the about box's Yes starts the viewer with the program's collection,
    // which the toolkit's help engine opens, and the page the viewer is sent to is in it.
    void installedManual_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("Reception") << "Reception" << "Reception: the front desk";
        QTest::newRow("Admin") << "Admin" << "Admin: the administration program";
        QTest::newRow("Consult") << "Consult" << "Consult: the consulting room";
    }
    void installedManual()
    {
        QFETCH(QString, program);
        QFETCH(QString, title);
        const QString built = QStringLiteral(CLINOVA_BINARY_DIR "/help");
        QVERIFY2(QFileInfo(built + "/Clinova/clinova.qch").isFile(), qPrintable(built));
        QDirIterator files(built, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString from = files.next();
            // The part cut from the source path keeps its leading slash: /Clinova/clinova.qch is
            // appended to the help folder of the install folder.
            const QString to = install.filePath("help") + from.mid(built.size());
            QDir().mkpath(QFileInfo(to).path());
            // QFile::copy does not overwrite, and the install folder still holds the files copied
            // for the previous row, so each target is removed first.
            QFile::remove(to);
            QVERIFY(QFile::copy(from, to));
        }

        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        settings->setValue("/Global/InstallDir", install.path());
        utils = new Utility(program);
        DialogSeam::queue(int(QMessageBox::Yes));
        utils->showHelp();
        QTRY_VERIFY(readFile("commands.txt").contains("setSource"));
        utils->assistant->closeWriteChannel();
        QVERIFY(utils->assistant->waitForFinished(5000));
        // The script joins its arguments with blanks, so splitting gives three parts as long as
        // the install path itself holds no blank.
        const QStringList args = readFile("args.txt").trimmed().split(QLatin1Char(' '));
        QCOMPARE(args.size(), 3);
        QCOMPARE(args.at(0), QStringLiteral("-collectionFile"));
        const QString collection = args.at(1);
        QVERIFY2(QFileInfo(collection).isFile(), qPrintable(collection));
        QVERIFY(QFileInfo(QFileInfo(collection).path() + "/index.html").isFile());
        // Takes everything after the first blank, which leaves the address without the setSource
        // word.
        const QString page = readFile("commands.txt").trimmed().section(QLatin1Char(' '), 1);

        QHelpEngineCore engine(collection);
        engine.setReadOnly(true);
        QVERIFY2(engine.setupData(), qPrintable(engine.error()));
        QCOMPARE(engine.registeredDocumentations(), QStringList{"org.clinova.manual"});
        QCOMPARE(engine.customValue("defaultHomepage").toString(), page);
        // A page that is not in the collection gives empty data, so the title check fails for it
        // as well. The message is cut to 300 characters to stay readable.
        const QString text = QString::fromUtf8(engine.fileData(QUrl(page)));
        QVERIFY2(text.contains("<title>" + title + "</title>"), qPrintable(text.left(300)));
        // Every program of the suite has its page, and the contents lead to each.
        const QStringList pages{"reception", "consult", "admin", "preferences", "dbsetup", "status"};
        for (const QString& name : pages) {
            const QUrl url("qthelp://org.clinova.manual/manual/" + name + ".html");
            QVERIFY2(!engine.fileData(url).isEmpty(), qPrintable(url.toString()));
        }
        const QString contents = QString::fromUtf8(engine.fileData(QUrl("qthelp://org.clinova.manual/manual/index.html")));
        for (const QString& name : pages)
            QVERIFY2(contents.contains("href=\"" + name + ".html\""), qPrintable(name));
    }

    // Without a viewer in the install folder the toolkit's own viewer is started.
    void viewerProgram()
    {
        QCOMPARE(Utility::helpViewer(install.path()), install.filePath("bin/assistant"));
        QTemporaryDir bare;
        const QString toolkit = QLibraryInfo::path(QLibraryInfo::BinariesPath) + "/assistant";
        if (!QFileInfo(toolkit).isExecutable())
            QSKIP("the toolkit's viewer (Debian package assistant-qt6) is not installed");
        QCOMPARE(Utility::helpViewer(bare.path()), toolkit);
    }

    // InstallDir is not set here, unlike in the tests that open the manual, so the path has to
    // begin with the folder compiled into the program.
    void defaultInstallFolder()
    {
        TestDb db;
        CORE_PREPARE(db, TestDb::SQLite);
        utils = new Utility(QStringLiteral("Consult"));
        QVERIFY(utils->helpProfile().startsWith(QStringLiteral(CLINOVA_DEFAULT_INSTALL_DIR)));
        QVERIFY(utils->helpProfile().endsWith("/help/Clinova/Consult/contents.qhc"));
    }
};

CLINOVA_TEST_MAIN(TestUtilityHelp)
#include "tst_utilityhelp.moc"
