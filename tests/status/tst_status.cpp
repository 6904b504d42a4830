// The status viewer over an install folder holding each combination of the three pages.
#include <QFile>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <memory>

#include "settingsfile.h"
#include "status.h"
#include "testsupport.h"

// Builds the status dialog over a temporary install folder and checks which tabs it makes and what
// their browsers show. Each case first writes the folder to the settings under /Global/InstallDir
// and then constructs the dialog, and the checks are made on the dialog as constructed. The table
// of cases pairs a bit mask of present pages with the tab labels, browser names and file names
// expected in tab order. Two further tests cover the fixed parts of the form with its Close
// button, and a folder name containing markup characters.
class TestStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tabsForPresentPages_data();
    void tabsForPresentPages();
    void formAndClose();
    void folderNameShownAsText();
};

void TestStatus::init()
{
    // Qt Test calls init() before every test function and every data row, so no row begins with
    // the install folder stored by the row before. The returned object is not used here, so it is
    // deleted at once.
    delete TestSupport::freshSettings();
}

void TestStatus::tabsForPresentPages_data()
{
    QTest::addColumn<int>("present"); // bit 0 clinova, bit 1 brisquel, bit 2 halvane
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("browsers");
    QTest::addColumn<QStringList>("files");
    // With no page there is still one tab. The empty file name tells the test to expect the
    // message text instead of a loaded page.
    QTest::newRow("none") << 0 << QStringList{"Clinova"} << QStringList{"TextBrowser1"} << QStringList{""};
    QTest::newRow("clinova") << 1 << QStringList{"Clinova"} << QStringList{"TextBrowser1"}
                             << QStringList{"clinova.html"};
    // A page that stands alone takes the first tab, whose browser is TextBrowser1 whichever page
    // it shows.
    QTest::newRow("brisquel") << 2 << QStringList{"Brisquel"} << QStringList{"TextBrowser1"}
                              << QStringList{"brisquel.html"};
    QTest::newRow("halvane") << 4 << QStringList{"Halvane"} << QStringList{"TextBrowser1"}
                             << QStringList{"halvane.html"};
    QTest::newRow("clinova brisquel") << 3 << QStringList{"Clinova", "Brisquel"}
                                      << QStringList{"TextBrowser1", "textBrowser2"}
                                      << QStringList{"clinova.html", "brisquel.html"};
    // Mask 5 is 1 + 4. Halvane is in the second tab here but its browser is textBrowser3: after
    // the first tab, the number follows the page and not the tab's position.
    QTest::newRow("clinova halvane") << 5 << QStringList{"Clinova", "Halvane"}
                                     << QStringList{"TextBrowser1", "textBrowser3"}
                                     << QStringList{"clinova.html", "halvane.html"};
    QTest::newRow("brisquel halvane") << 6 << QStringList{"Brisquel", "Halvane"}
                                      << QStringList{"TextBrowser1", "textBrowser3"}
                                      << QStringList{"brisquel.html", "halvane.html"};
    QTest::newRow("all three") << 7 << QStringList{"Clinova", "Brisquel", "Halvane"}
                               << QStringList{"TextBrowser1", "textBrowser2", "textBrowser3"}
                               << QStringList{"clinova.html", "brisquel.html", "halvane.html"};
}

void TestStatus::tabsForPresentPages()
{
    QFETCH(int, present);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, browsers);
    QFETCH(QStringList, files);

    QTemporaryDir install;
    QVERIFY(install.isValid());
    const char* names[3] = {"clinova.html", "brisquel.html", "halvane.html"};
    for (int i = 0; i < 3; ++i) {
        // Bit i belongs to names[i]: a mask of 5 writes names[0] and names[2] and skips names[1].
        if (!(present & (1 << i)))
            continue;
        QFile page(install.filePath(QLatin1String(names[i])));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The heading carries the file's own name, so the check on the shown text can tell which
        // page was loaded.
        page.write(QByteArray("<html><body><h1>Status of ") + names[i] + "</h1></body></html>");
    }
    // A page-like name that is a folder is no page.
    if (present == 0)
        QVERIFY(QDir(install.path()).mkdir(QStringLiteral("clinova.html")));
    {
        // The block ends the life of this settings object before the dialog is made, and sync()
        // writes the value out, so the folder is stored by the time Status is constructed.
        std::unique_ptr<QSettings> store(SettingsFile::open());
        store->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        store->sync();
    }

    Status status;
    QCOMPARE(Status::pageFolder(), install.path());
    // QCOMPARE leaves the function on failure, so the loop below does not index tabs that were not
    // made.
    QCOMPARE(status.tabWidget1->count(), labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(status.tabWidget1->tabText(i), labels.at(i));
        auto* browser = status.tabWidget1->widget(i)->findChild<QTextBrowser*>();
        QVERIFY(browser);
        QCOMPARE(browser->objectName(), browsers.at(i));
        if (files.at(i).isEmpty()) {
            // No page: the browser says so and names the folder it looked in.
            QVERIFY(browser->source().isEmpty());
            const QString shown = browser->toPlainText();
            QVERIFY2(shown.contains(QStringLiteral("No product status page was found.")), qPrintable(shown));
            QVERIFY2(shown.contains(install.path()), qPrintable(shown));
        } else {
            QCOMPARE(browser->source(), QUrl::fromLocalFile(install.filePath(files.at(i))));
            QVERIFY2(browser->toPlainText().contains(QStringLiteral("Status of ") + files.at(i)),
                     qPrintable(browser->toPlainText()));
        }
        // Tabs after the first are checked for the object name "tab" and a grid layout named
        // "grid"; the first is compared with the form's own member after the loop.
        if (i > 0) {
            QCOMPARE(status.tabWidget1->widget(i)->objectName(), QStringLiteral("tab"));
            QVERIFY(status.tabWidget1->widget(i)->findChild<QGridLayout*>(QStringLiteral("grid")));
        }
    }
    QCOMPARE(status.tabWidget1->widget(0), status.tab);
}

void TestStatus::formAndClose()
{
    Status status;
    QCOMPARE(status.objectName(), QStringLiteral("Status"));
    QCOMPARE(status.windowTitle(), QStringLiteral("Orlenda Product Status"));
    QCOMPARE(status.PushButton1->text(), QStringLiteral("Close"));
    QVERIFY(status.width() >= 762 && status.height() >= 917);
    QVERIFY(!status.windowIcon().isNull());
    // show() returns at once, where exec() would wait for the dialog to close, so the test itself
    // can click the button and then read the result.
    status.show();
    status.PushButton1->click();
    QCOMPARE(status.result(), int(QDialog::Accepted));
    QVERIFY(!status.isVisible());
}

// A folder name that looks like markup is shown as it is.
void TestStatus::folderNameShownAsText()
{
    // The X's are replaced by random characters. If the name were inserted as HTML, "<i>" would be
    // read as a tag and drop out of the plain text, and the check below would fail.
    QTemporaryDir install(QDir::tempPath() + QStringLiteral("/<i>R&D-XXXXXX"));
    QVERIFY(install.isValid());
    {
        std::unique_ptr<QSettings> store(SettingsFile::open());
        store->setValue(QStringLiteral("/Global/InstallDir"), install.path());
        store->sync();
    }
    Status status;
    const QString shown = status.TextBrowser1->toPlainText();
    QVERIFY2(shown.contains(install.path()), qPrintable(shown));
}

CLINOVA_TEST_MAIN(TestStatus)
#include "tst_status.moc"
