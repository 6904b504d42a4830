// The about box and the manual viewer, with a stand-in viewer program in the install folder.
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include "corefixture.h"

class TestUtilityHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir install;

    QString readFile(const QString& name)
    {
        QFile f(install.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(install.isValid());
        QDir().mkpath(install.filePath("bin"));
        // The stand-in viewer writes its arguments and then the commands it is sent.
        QFile viewer(install.filePath("bin/assistant"));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "echo \"$@\" >> \"$dir/../args.txt\"\n"
                     "while read -r line; do echo \"$line\" >> \"$dir/../commands.txt\"; done\n");
        viewer.close();
        QFile::setPermissions(viewer.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void init()
    {
        DialogSeam::reset();
        QFile::remove(install.filePath("args.txt"));
        QFile::remove(install.filePath("commands.txt"));
    }
    void cleanup()
    {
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

        DialogSeam::queue(QVariantList{int(QMessageBox::Yes), int(QMessageBox::Yes)});
        utils->showHelp();
        QVERIFY(utils->assistant);
        QCOMPARE(utils->assistant->parent(), utils);
        QTRY_VERIFY(readFile("commands.txt").contains("setSource"));
        utils->showHelp(); // the viewer is open: nothing more
        QCOMPARE(DialogSeam::history().size(), 2);
        utils->assistant->closeWriteChannel();
        QVERIFY(utils->assistant->waitForFinished(5000));
        QCOMPARE(readFile("args.txt"), QStringLiteral("-collectionFile %1 -enableRemoteControl\n").arg(profile));
        QCOMPARE(readFile("commands.txt"), "setSource " + QUrl::fromLocalFile(page).toString() + "\n");
    }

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
