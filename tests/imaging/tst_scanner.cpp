// The suite's scanner plug-in over SANE, driven through the acquisition dialog with SANE's
// "test" backend (real frames, no hardware): the device choice, frames of each mode, and a
// failing scan.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include "dialogseam.h"
#include "imagemarker.h"
#include "imager.h"
#include "imagingfixture.h"
#include "settingsfile.h"
#include "testsupport.h"

using namespace ImagingFixture;

// Clicks the buttons of a real Imager dialog against simulated SANE devices, then checks its
// label, its canvas and the message boxes that DialogSeam recorded. A test first writes SANE's
// configuration into a temporary directory and, where it needs a device from the start, stores the
// device name; only then does it build the dialog and scan. The environment variable that points
// SANE at that directory is set once, before the first dialog exists. Settings and recorded
// dialogs are shared by the tests, so init() resets them each time.
class TestScanner : public QObject
{
    Q_OBJECT

private:
    QSettings* store = nullptr;
    QTemporaryDir config;

    // The test backend's settings: 80 x 100 mm at 254 dpi is 800 x 1000 pixels.
    void writeConfig(const QString& mode, int depth, const QString& picture, const QString& status)
    {
        // dll.conf names the backends SANE loads. With "test" as the single entry, a scanner
        // attached to the machine does not get into the device list.
        QFile dll(config.path() + QStringLiteral("/dll.conf"));
        QVERIFY(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dll.write("test\n");
        dll.close();
        QFile conf(config.path() + QStringLiteral("/test.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Two devices give the names test:0 and test:1, which is why noDevice() can use test:9 as
        // one that does not exist. The last arg() call fills %3 and %4 in one pass, so a percent
        // sign in the picture name would not be taken for a marker.
        conf.write(QStringLiteral("number_of_devices 2\nmode %1\ndepth %2\nresolution 254.0\n"
                                  "test-picture \"%3\"\nread-status-code \"%4\"\n"
                                  "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n")
                       .arg(mode)
                       .arg(depth)
                       .arg(picture, status)
                       .toUtf8());
        conf.close();
    }

    static bool allOf(const QImage& image, const QColor& colour)
    {
        // One common format lets grey, one-bit and colour frames be compared with the same exact
        // test, without tolerance.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                if (QColor(rgb.pixel(x, y)) != colour)
                    return false;
        // A null image has no rows, so the loops find no mismatch; without this check a missing
        // picture would pass.
        return !rgb.isNull();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
        store = startSettings();
        QVERIFY(QFile::exists(QStringLiteral(CLINOVA_BINARY_DIR "/lib/libquiteinsane_plugin_mt.so")));
    }
    // QtTest runs this before each test function and again before each data row of frames().
    void init()
    {
        store->clear();
        // clear() has just dropped this key, so it must be set again after it, before a test
        // builds its dialog.
        store->setValue(QStringLiteral("/Global/InstallDir"), QStringLiteral(CLINOVA_BINARY_DIR));
        // The tests store the device name through a default QSettings, so it is removed the same
        // way. A name left by an earlier test would give noDevice() a device for its first scan.
        QSettings().remove(QStringLiteral("/Plugintest/device_name"));
        DialogSeam::reset();
    }
    void cleanupTestCase() { endSettings(store); }

    // "..." offers SANE's devices; the chosen one is shown and stored.
    void deviceChoice()
    {
        writeConfig(QStringLiteral("Gray"), 8, QStringLiteral("Solid black"), QStringLiteral("Default"));
        Imager dialog;
        QVERIFY(dialog.scannerPlugin);
        QStringList offered;
        // The responder runs inside click(), so the captured list is filled by the time the checks
        // below read it.
        DialogSeam::setResponder([&](DialogSeam::Record& r) -> QVariant {
            offered = r.buttons;
            return QStringLiteral("test:0");
        });
        dialog.PushButton1->click();
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("getItem"));
        QVERIFY2(offered.contains(QStringLiteral("test:0")), qPrintable(offered.join(QLatin1Char(','))));
        QCOMPARE(dialog.TextLabel2->text(), QStringLiteral("test:0"));
        QCOMPARE(QSettings().value(QStringLiteral("/Plugintest/device_name")).toString(), QStringLiteral("test:0"));

        // A cancelled choice changes nothing.
        DialogSeam::setResponder([](DialogSeam::Record&) -> QVariant { return QVariant(); });
        // The invalid QVariant stands for Cancel; the label must still show the earlier choice.
        dialog.PushButton1->click();
        QCOMPARE(dialog.TextLabel2->text(), QStringLiteral("test:0"));
    }

    // One real frame per scan: its size scaled as the dialog does, its pixels as the backend
    // made them, in grey, line art and colour.
    void frames_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QColor>("colour");
        // Solid pictures stay one colour when the frame is scaled, so each pixel can be compared
        // exactly.
        QTest::newRow("grey black") << "Gray" << 8 << "Solid black" << QColor(Qt::black);
        QTest::newRow("grey white") << "Gray" << 8 << "Solid white" << QColor(Qt::white);
        QTest::newRow("grey 16 bit white") << "Gray" << 16 << "Solid white" << QColor(Qt::white);
        // Line art is requested as Gray with a depth of 1, not as a mode of its own.
        QTest::newRow("line art black") << "Gray" << 1 << "Solid black" << QColor(Qt::black);
        QTest::newRow("line art white") << "Gray" << 1 << "Solid white" << QColor(Qt::white);
        QTest::newRow("colour white") << "Color" << 8 << "Solid white" << QColor(Qt::white);
        QTest::newRow("colour black") << "Color" << 8 << "Solid black" << QColor(Qt::black);
    }
    void frames()
    {
        QFETCH(QString, mode);
        QFETCH(int, depth);
        QFETCH(QString, picture);
        QFETCH(QColor, colour);
        writeConfig(mode, depth, picture, QStringLiteral("Default"));
        QSettings().setValue(QStringLiteral("/Plugintest/device_name"), QStringLiteral("test:0"));
        Imager dialog;
        dialog.PushButton2->click();
        QVERIFY2(DialogSeam::history().isEmpty(), qPrintable(DialogSeam::last().text));
        // 800 x 1000 is portrait: 1240 high, 800 * 1240 / 1000 = 992 wide.
        QCOMPARE(dialog.View->canvas()->size(), QSize(992, 1240));
        // The window is expected 28 pixels wider and 136 higher than the 992 x 1240 canvas.
        QCOMPARE(dialog.size(), QSize(1020, 1376));
        QVERIFY(allOf(dialog.View->canvas()->backgroundPixmap().toImage(), colour));
        // overrideCursor() is null when no override is set, so a busy cursor left on after the
        // scan fails here.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A failing read warns with SANE's status text and keeps the picture already there.
    void jammed()
    {
        writeConfig(QStringLiteral("Gray"), 8, QStringLiteral("Solid black"), QStringLiteral("SANE_STATUS_JAMMED"));
        QSettings().setValue(QStringLiteral("/Plugintest/device_name"), QStringLiteral("test:0"));
        Imager dialog;
        // Green at 300 x 200 differs in colour and size from the black 992 x 1240 a good scan
        // would give, so a replaced or cleared picture shows up below.
        dialog.View->loadImage(filled(300, 200, Qt::green));
        dialog.PushButton2->click();
        QCOMPARE(DialogSeam::history().size(), 1);
        QCOMPARE(DialogSeam::last().icon, QMessageBox::Warning);
        QVERIFY2(DialogSeam::last().text.contains(QLatin1String("Document feeder jammed")), qPrintable(DialogSeam::last().text));
        QCOMPARE(dialog.View->canvas()->size(), QSize(300, 200));
        QVERIFY(allOf(dialog.View->canvas()->backgroundPixmap().toImage(), Qt::green));
        QVERIFY(!QApplication::overrideCursor());
    }

    // A device that does not exist, and a scan before any device was chosen, warn.
    void noDevice()
    {
        writeConfig(QStringLiteral("Gray"), 8, QStringLiteral("Solid black"), QStringLiteral("Default"));
        Imager dialog;
        // No device name is stored at this point, so the click has to end in a warning that points
        // to the "..." button.
        dialog.PushButton2->click();
        QCOMPARE(DialogSeam::history().size(), 1);
        QVERIFY(DialogSeam::last().text.contains(QLatin1String("...")));
        dialog.slotQisNewDeviceName(QStringLiteral("test:9"));
        dialog.PushButton2->click();
        // The history is not cleared between the two scans: one warning from each makes two.
        QCOMPARE(DialogSeam::history().size(), 2);
        QVERIFY2(DialogSeam::last().text.contains(QLatin1String("test:9")), qPrintable(DialogSeam::last().text));
        QCOMPARE(dialog.View->canvas()->size(), QSize(0, 0));
    }
};

CLINOVA_TEST_MAIN(TestScanner)
#include "tst_scanner.moc"
