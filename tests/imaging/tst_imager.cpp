// The acquisition dialog: its form, the indicator markers, the file source, and the scanner
// plug-in contract with a test plug-in (device choice, the scan sizes of the pages) and without one.
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTextEdit>

#include "dialogseam.h"
#include "imagemarker.h"
#include "imager.h"
#include "imagingfixture.h"
#include "settingsfile.h"
#include "testsupport.h"

using namespace ImagingFixture;

// Drives the acquisition dialog through its own widgets and compares what they show, what lands on
// the canvas and what is stored. Two settings objects matter: the fixture's store, which holds the
// install folder, and a default-constructed QSettings, which holds the scanner's device name.
// init() resets both before each test and points the install folder at an empty directory, so a
// dialog finds no plug-in unless the test calls useFakePlugin() before it creates the dialog.
// Answers to dialogs are queued in DialogSeam before the click that asks for them.
class TestImager : public QObject
{
    Q_OBJECT

private:
    QSettings* store = nullptr;
    QTemporaryDir empty;

    // Call this before creating an Imager: the plug-in is already loaded, or absent, when the
    // constructor returns. The library is expected in the "lib" folder below this path.
    void useFakePlugin() { store->setValue(QStringLiteral("/Global/InstallDir"), QStringLiteral(FAKE_INSTALL_DIR)); }

    // Gives the y position of each marker in the order the canvas lists them, so one list
    // comparison checks number, order and rows.
    static QList<qreal> markerRows(Imager& dialog)
    {
        QList<qreal> rows;
        for (QGraphicsItem* item : dialog.View->canvas()->allItems()) {
            // Markers belong in the column x = 10. One that strays adds an extra -1, so a marker
            // at (12, 15) gives {-1, 15} and no longer matches {15}.
            if (item->pos().x() != 10.0)
                rows << -1;
            rows << item->pos().y();
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        store = startSettings();
    }
    void init()
    {
        store->clear();
        store->setValue(QStringLiteral("/Global/InstallDir"), empty.path());
        // The device name is not in the store, so clearing that leaves it behind. noPlugin()
        // writes "640x480" here, and deviceChoice() needs an empty label at its start.
        QSettings().remove(QStringLiteral("/Plugintest/device_name"));
        DialogSeam::reset();
    }
    void cleanupTestCase() { endSettings(store); }

    void form()
    {
        Imager dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("Imager"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Clinova Imager"));
        QVERIFY(dialog.isSizeGripEnabled());
        // Only lower bounds, since fonts and styles may ask for more room.
        QVERIFY(dialog.width() >= 848 && dialog.height() >= 1200);
        QCOMPARE(dialog.TextLabel3->text(), QStringLiteral("Indicators"));
        QCOMPARE(dialog.TextLabel1->text(), QStringLiteral("Device"));
        QCOMPARE(dialog.TextLabel2->text(), QString());
        QCOMPARE(dialog.PushButton1->text(), QStringLiteral("..."));
        QCOMPARE(dialog.PushButton1->maximumWidth(), 30);
        QCOMPARE(dialog.TextLabel4->text(), QStringLiteral("Remarks"));
        QCOMPARE(dialog.textEdit1->maximumHeight(), 80);
        QCOMPARE(dialog.PushButton2->text(), QStringLiteral("Scan"));
        QCOMPARE(dialog.PushButton3->text(), QStringLiteral("File"));
        QCOMPARE(dialog.PushButton4->text(), QStringLiteral("Accept"));
        QCOMPARE(dialog.PushButton5->text(), QStringLiteral("Reject"));
        QCOMPARE(dialog.SpinBox1->minimum(), 0);
        QCOMPARE(dialog.SpinBox1->maximum(), 99);
        QCOMPARE(dialog.SpinBox1->value(), 0);
        QVERIFY(dialog.View->acceptDrops());
        QCOMPARE(dialog.View->toolTip(), QStringLiteral("You can drop images into here"));
        QCOMPARE(dialog.TextLabel2->palette().color(QPalette::Window), QColor(0, 0, 255));
        QCOMPARE(dialog.TextLabel2->palette().color(QPalette::WindowText), QColor(255, 255, 255));
        QVERIFY(!dialog.scannerPlugin);
    }

    void indicators_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QList<qreal>>("rows");
        // Marker n sits at y = 15 * n, so the value 3 gives row 45.
        QTest::newRow("0 1 2 3") << QList<int>{1, 2, 3} << QList<qreal>{15, 30, 45};
        QTest::newRow("back to 2") << QList<int>{1, 2, 3, 2} << QList<qreal>{15, 30};
        // A jump from 0 to 5 adds one marker, in row 75, not five. The next two rows show that
        // going down to 1 leaves this single marker and that 0 removes it.
        QTest::newRow("5 on empty") << QList<int>{5} << QList<qreal>{75};
        QTest::newRow("5 then 1") << QList<int>{5, 1} << QList<qreal>{75};
        QTest::newRow("5 then 0") << QList<int>{5, 0} << QList<qreal>{};
        QTest::newRow("up and down") << QList<int>{1, 2, 1, 2} << QList<qreal>{15, 30};
    }
    void indicators()
    {
        QFETCH(QList<int>, values);
        QFETCH(QList<qreal>, rows);
        Imager dialog;
        // Each changed value emits the spin box's signal once, so the dialog sees the steps one by
        // one. The box starts at 0, hence a leading 0 would emit nothing.
        for (int v : values)
            dialog.SpinBox1->setValue(v);
        QCOMPARE(markerRows(dialog), rows);
        for (QGraphicsItem* item : dialog.View->canvas()->allItems()) {
            // The rectangle is centred on the item's origin, so pos() is the middle of the marker.
            QCOMPARE(item->boundingRect(), QRectF(-5, -5, 10, 10));
            // The cast is unchecked and relies on the canvas holding nothing but ellipse items.
            QCOMPARE(static_cast<QGraphicsEllipseItem*>(item)->brush().color(), QColor(255, 0, 0));
        }
    }

    // "Accept" answers the press, "Reject" the click.
    void acceptAndReject()
    {
        Imager dialog;
        dialog.show();
        // A press without its release, so the result checked next cannot come from a click.
        QTest::mousePress(dialog.PushButton4, Qt::LeftButton);
        QCOMPARE(dialog.result(), 1);
        QVERIFY(!dialog.isVisible());
        QTest::mouseRelease(dialog.PushButton4, Qt::LeftButton);
        Imager other;
        other.show();
        other.PushButton5->click();
        QCOMPARE(other.result(), 0);
    }

    // "File": the file dialog's filters; a chosen file loads at the standard size, a cancel
    // changes nothing.
    void file()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/photo.png");
        QVERIFY(writePicture(path, filled(640, 480, Qt::green)));
        Imager dialog;
        // A null string is what a cancelled file dialog returns.
        DialogSeam::queue(QString());
        dialog.PushButton3->click();
        QCOMPARE(DialogSeam::last().kind, QStringLiteral("open"));
        QCOMPARE(DialogSeam::last().caption, QStringLiteral("Choose Image"));
        QCOMPARE(DialogSeam::last().text, QStringLiteral("Common images (*.jpg *.png *.bmp *.xpm);;"
                                                          "Portable images (*.pbm *.pgm *.png *.ppm);;All files  (*)"));
        QCOMPARE(dialog.View->canvas()->size(), QSize(0, 0));
        DialogSeam::queue(path);
        dialog.PushButton3->click();
        // 640 x 480 is enlarged by 1.875 on both sides, which gives 1200 x 900. The dialog adds 28
        // and 136 to that: 1228 x 1036.
        QCOMPARE(dialog.View->canvas()->size(), QSize(1200, 900));
        QCOMPARE(dialog.size(), QSize(1228, 1036));
    }

    // Without the plug-in nothing is reported and the buttons do nothing; a plug-in in the
    // working folder is never used.
    void noPlugin()
    {
        const QString before = QDir::currentPath();
        // The working folder has to change before the dialog is created, because the plug-in is
        // looked up in the constructor.
        QDir::setCurrent(QStringLiteral(FAKE_INSTALL_DIR "/lib"));
        // A device is stored as well, so the empty label below shows that a stored name is not
        // displayed without a plug-in.
        QSettings().setValue(QStringLiteral("/Plugintest/device_name"), QStringLiteral("640x480"));
        Imager dialog;
        // Restored before the first check, since a failing check leaves the function at once.
        QDir::setCurrent(before);
        QVERIFY(!dialog.scannerPlugin);
        // A property that was never set reads as an invalid variant, which converts to 0.
        QCOMPARE(dialog.property("pluginCalls").toInt(), 0);
        QCOMPARE(dialog.TextLabel2->text(), QString());
        dialog.PushButton1->click();
        dialog.PushButton2->click();
        QCOMPARE(dialog.View->canvas()->size(), QSize(0, 0));
        QCOMPARE(dialog.TextLabel2->text(), QString());
        QVERIFY(DialogSeam::history().isEmpty());
    }

    // The plug-in is called once per dialog; the device it offers is shown and stored in the
    // toolkit's default settings object, and read by the next dialog.
    void deviceChoice()
    {
        useFakePlugin();
        Imager dialog;
        QVERIFY(dialog.scannerPlugin);
        QCOMPARE(dialog.scannerPlugin->fileName(), QStringLiteral(FAKE_INSTALL_DIR "/lib/libquiteinsane_plugin_mt.so"));
        QCOMPARE(dialog.property("pluginCalls").toInt(), 1);
        QCOMPARE(dialog.TextLabel2->text(), QString());
        QVERIFY(dialog.deviceName.isNull());
        dialog.PushButton1->click();
        QCOMPARE(dialog.TextLabel2->text(), QStringLiteral("fake:0"));
        QCOMPARE(dialog.deviceName, QStringLiteral("fake:0"));
        QCOMPARE(QSettings().value(QStringLiteral("/Plugintest/device_name")).toString(), QStringLiteral("fake:0"));
        QVERIFY(!store->contains(QStringLiteral("/Plugintest/device_name")));
        Imager next;
        // The count is kept on the dialog, so the second one also reads 1, not 2.
        QCOMPARE(next.property("pluginCalls").toInt(), 1);
        QCOMPARE(next.TextLabel2->text(), QStringLiteral("fake:0"));
        QCOMPARE(next.deviceName, QStringLiteral("fake:0"));
    }

    // Scanned pages are scaled to 1754 wide or 1240 high, the dialog to the page plus 28 by
    // 136; markers stay; an empty answer changes nothing.
    void scanSizes_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("dialog");
        // Height decides here: 2480 * 1240 / 3508 = 876.6, cut to 876. The square is also held by
        // its height, as 1754 wide would make it 1754 high. The small page is enlarged to the full
        // width, 100 x 50 becoming 1754 x 877.
        QTest::newRow("portrait A4") << "2480x3508" << QSize(876, 1240) << QSize(904, 1376);
        QTest::newRow("landscape A4") << "3508x2480" << QSize(1754, 1240) << QSize(1782, 1376);
        QTest::newRow("square") << "600x600" << QSize(1240, 1240) << QSize(1268, 1376);
        QTest::newRow("small") << "100x50" << QSize(1754, 877) << QSize(1782, 1013);
    }
    void scanSizes()
    {
        QFETCH(QString, device);
        QFETCH(QSize, canvas);
        QFETCH(QSize, dialog);
        useFakePlugin();
        // The test plug-in takes the page size from the device name, so the name has to be stored
        // before the dialog reads it.
        QSettings().setValue(QStringLiteral("/Plugintest/device_name"), device);
        Imager imager;
        QCOMPARE(imager.TextLabel2->text(), device);
        imager.SpinBox1->setValue(1);
        imager.PushButton2->click();
        QCOMPARE(imager.View->canvas()->size(), canvas);
        QCOMPARE(imager.View->canvas()->backgroundPixmap().size(), canvas);
        QCOMPARE(QColor(imager.View->canvas()->backgroundPixmap().toImage().pixel(canvas.width() / 2, canvas.height() / 2)),
                 QColor(90, 90, 90));
        QCOMPARE(imager.size(), dialog);
        // The marker keeps row 15 although the canvas was resized under it.
        QCOMPARE(markerRows(imager), QList<qreal>{15});
        QObject* plugin = imager.findChild<QObject*>(QStringLiteral("fake_scanner"));
        QVERIFY(plugin);
        QCOMPARE(plugin->property("left").toInt(), 0); // the list was cleared

        // With this device the scan yields no page, so the canvas must keep the size of the
        // previous scan.
        imager.slotQisNewDeviceName(QStringLiteral("none"));
        imager.PushButton2->click();
        QCOMPARE(imager.View->canvas()->size(), canvas);
    }
};

CLINOVA_TEST_MAIN(TestImager)
#include "tst_imager.moc"
