// The marker canvas: file loading and its sizes, the host's size, drops of files (real
// generated pictures and texts), and dragging markers with the mouse.
#include <QDialog>
#include <QGraphicsEllipseItem>
#include <QMimeData>
#include <QUrl>

#include "imagemarker.h"
#include "imagingfixture.h"
#include "testsupport.h"

using namespace ImagingFixture;

namespace {
// Sends a drag-enter (and, when accepted, a drop) of the URLs to the view's picture area.
bool dragAndDrop(ImageMarker* view, const QList<QUrl>& urls, bool drop = true)
{
    // The events keep a pointer to the mime data, so it must outlive both of them. sendEvent
    // delivers before it returns, which is why stack objects are enough here.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    // A refused enter ends the attempt without a drop, as in a real drag. The result therefore
    // tells whether the enter was accepted, not whether a picture loaded; callers check the canvas
    // for that.
    if (!enter.isAccepted())
        return false;
    if (drop) {
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dropped);
    }
    return true;
}

QGraphicsEllipseItem* addMarker(ImageMarker* view, QPointF at)
{
    // The canvas takes ownership of the marker through addItem, so callers must not delete the
    // returned pointer.
    QGraphicsEllipseItem* marker = MarkerCanvas::makeMarker();
    view->canvas()->addItem(marker);
    marker->setPos(at);
    return marker;
}
} // namespace

class TestImageMarker : public QObject
{
    Q_OBJECT

private:
    // The tests share this folder for the whole run, so a name used twice is overwritten:
    // fileSizes writes p.png anew for each row.
    QTemporaryDir files;

    // The format follows the suffix: "jpg" in lower case gives a JPEG, any other suffix a PNG.
    QString picture(const QString& name, int w, int h, const QColor& colour = Qt::gray)
    {
        const QString path = files.path() + QLatin1Char('/') + name;
        writePicture(path, filled(w, h, colour), QFileInfo(name).suffix() == QLatin1String("jpg") ? "JPG" : "PNG");
        return path;
    }

private slots:
    void construction()
    {
        ImageMarker view;
        QCOMPARE(view.canvas()->size(), QSize(0, 0));
        QVERIFY(view.canvas()->backgroundPixmap().isNull());
        QCOMPARE(view.canvas()->parent(), &view);
        QVERIFY(!view.dragItem);
        QCOMPARE(view.dragPoint, QPoint(0, 0));
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Drops stay off until setDropsEnabled(true), which drops() has to call first.
        QVERIFY(!view.acceptDrops());
    }

    void fileSizes_data()
    {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("host");
        // A picture wider than tall gets the width 1200 and its height follows: 480 * 1200 / 640 =
        // 900. The host is the canvas plus 28 across and 136 down, here 1228 by 1036.
        QTest::newRow("640x480") << QSize(640, 480) << QSize(1200, 900) << QSize(1228, 1036);
        // A picture taller than wide gets the height 848 instead: 480 * 848 / 640 = 636.
        QTest::newRow("480x640") << QSize(480, 640) << QSize(636, 848) << QSize(664, 984);
        // One pixel more in width is enough for the wide rule. 999 * 1200 / 1000 is 1198.8 and
        // 1198 is expected, so the fraction is cut, not rounded.
        QTest::newRow("1000x999") << QSize(1000, 999) << QSize(1200, 1198) << QSize(1228, 1334);
        // A square follows the tall rule. Both 100 and 3000 end at 848, so small pictures are
        // enlarged and large ones reduced.
        QTest::newRow("square small") << QSize(100, 100) << QSize(848, 848) << QSize(876, 984);
        QTest::newRow("square large") << QSize(3000, 3000) << QSize(848, 848) << QSize(876, 984);
    }
    void fileSizes()
    {
        QFETCH(QSize, file);
        QFETCH(QSize, canvas);
        QFETCH(QSize, host);
        QDialog dialog;
        auto* view = new ImageMarker(&dialog);
        view->loadImageFromFile(picture(QStringLiteral("p.png"), file.width(), file.height(), Qt::darkCyan));
        QCOMPARE(view->canvas()->size(), canvas);
        QCOMPARE(view->canvas()->backgroundPixmap().size(), canvas);
        QCOMPARE(QColor(view->canvas()->backgroundPixmap().toImage().pixel(canvas.width() / 2, canvas.height() / 2)),
                 QColor(Qt::darkCyan));
        QCOMPARE(dialog.size(), host);
        // Override cursors stack for the whole application, so one left behind by a load would
        // outlast the view and disturb later tests.
        QVERIFY(!QApplication::overrideCursor());
    }

    // An unreadable file changes nothing; loading a second picture keeps the markers.
    void loadingKeepsMarkers()
    {
        ImageMarker view;
        view.loadImageFromFile(picture(QStringLiteral("a.png"), 640, 480, Qt::red));
        QGraphicsEllipseItem* marker = addMarker(&view, QPointF(30, 40));
        // The suffix says picture but the content is text, so this load has to fail in decoding,
        // while missing.png below fails because there is no file.
        const QString text = files.path() + QStringLiteral("/notes.png");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        view.loadImageFromFile(text);
        view.loadImageFromFile(files.path() + QStringLiteral("/missing.png"));
        QCOMPARE(view.canvas()->size(), QSize(1200, 900));
        QCOMPARE(QColor(view.canvas()->backgroundPixmap().toImage().pixel(5, 5)), QColor(Qt::red));
        // The canvas goes from 1200x900 to 636x848 while the marker stays at (30,40); positions
        // are not scaled along with the picture. JPEG is lossy, so the colour is not compared
        // here.
        view.loadImageFromFile(picture(QStringLiteral("b.jpg"), 480, 640, Qt::blue));
        QCOMPARE(view.canvas()->size(), QSize(636, 848));
        QCOMPARE(view.canvas()->allItems(), QList<QGraphicsItem*>{marker});
        QCOMPARE(marker->pos(), QPointF(30, 40));
        QVERIFY(!QApplication::overrideCursor());
    }

    // Drops: only when every file is a picture; the first of them loads.
    void drops()
    {
        QDialog dialog;
        auto* view = new ImageMarker(&dialog);
        view->setDropsEnabled(true);
        QVERIFY(view->acceptDrops());
        // Drag events reach a scroll area through its viewport, so the flag has to be set there as
        // well as on the view.
        QVERIFY(view->viewport()->acceptDrops());
        const QString first = picture(QStringLiteral("first.png"), 640, 480, Qt::green);
        const QString second = picture(QStringLiteral("second.png"), 480, 640, Qt::red);
        const QString third = picture(QStringLiteral("third.png"), 300, 300, Qt::blue);
        const QString text = files.path() + QStringLiteral("/notes.txt");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("remarks\n");
        f.close();
        const QString empty = files.path() + QStringLiteral("/empty.png");
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();

        // One file that is no picture refuses the whole set, even with a valid picture in front of
        // it.
        QVERIFY(!dragAndDrop(view, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(text)}));
        QVERIFY(!dragAndDrop(view, {QUrl::fromLocalFile(empty)}));
        QVERIFY(!dragAndDrop(view, {QUrl::fromLocalFile(files.path() + QStringLiteral("/gone.png"))}));
        QCOMPARE(view->canvas()->size(), QSize(0, 0));

        // Text without URIs is refused; a URI that is no local file is accepted and loads nothing.
        QMimeData plain;
        plain.setText(first);
        // The text is the path of a picture that exists, so the refusal comes from the missing URL
        // list and not from the file.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(dragAndDrop(view, {QUrl(QStringLiteral("https://example.com/x.png"))}));
        QCOMPARE(view->canvas()->size(), QSize(0, 0));

        // The three files would give different canvases, 1200x900, 636x848 and 848x848, so the
        // size alone shows which one was loaded.
        QVERIFY(dragAndDrop(view, {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(third)}));
        QCOMPARE(view->canvas()->size(), QSize(1200, 900));
        QCOMPARE(QColor(view->canvas()->backgroundPixmap().toImage().pixel(5, 5)), QColor(Qt::green));
        QCOMPARE(dialog.size(), QSize(1228, 1036));
    }

    // Press on a marker and move with the button held drags it; a press beside every marker
    // drags nothing; moves without a button do nothing.
    void dragging()
    {
        ImageMarker view;
        view.resize(400, 300);
        // loadImage keeps the given size, unlike loadImageFromFile. With the view at the top left,
        // viewport points and canvas points are then the same numbers.
        view.loadImage(filled(800, 600, Qt::white));
        QGraphicsEllipseItem* below = addMarker(&view, QPointF(50, 50));
        QGraphicsEllipseItem* above = addMarker(&view, QPointF(53, 50));
        QWidget* area = view.viewport();

        // Where the two overlap the one on top is taken, edges of its box included.
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(55, 50));
        QCOMPARE(view.dragItem, above);
        QCOMPARE(view.dragPoint, QPoint(55, 50));
        QTest::mouseMove(area, QPoint(75, 80));
        QMouseEvent held(QEvent::MouseMove, QPointF(75, 80), area->mapToGlobal(QPointF(75, 80)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &held);
        // The marker moves by the mouse's way, (20,30), from (53,50) to (73,80). It keeps the 2
        // pixels between its position and the grab point instead of jumping to the cursor.
        QCOMPARE(above->pos(), QPointF(73, 80));
        QCOMPARE(below->pos(), QPointF(50, 50));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(75, 80));
        QMouseEvent free(QEvent::MouseMove, QPointF(90, 90), area->mapToGlobal(QPointF(90, 90)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &free);
        QCOMPARE(above->pos(), QPointF(73, 80));
        // A release does not clear dragItem; it is the missing button in the move event that keeps
        // the marker still.
        QCOMPARE(view.dragItem, above);

        // This point is 5 left of and 5 above the lower marker's position, a corner of its box.
        // The other marker has moved away and no longer covers the place.
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(45, 45));
        QCOMPARE(view.dragItem, below);
        QTest::mousePress(area, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
        // A press on empty canvas clears dragItem, with the right button too, so the following
        // move has nothing to drag although a button is held.
        QVERIFY(!view.dragItem);
        QMouseEvent nothing(QEvent::MouseMove, QPointF(210, 210), area->mapToGlobal(QPointF(210, 210)), Qt::NoButton,
                            Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(area, &nothing);
        QCOMPARE(below->pos(), QPointF(50, 50));
        QCOMPARE(above->pos(), QPointF(73, 80));
        QCOMPARE(view.canvas()->backgroundPixmap().size(), QSize(800, 600));
    }

    // The stored picture is the whole canvas: background and markers.
    void rendering()
    {
        // canvasOf returns a canvas without a parent, so the test has to own it. The second marker
        // sits close to the corner and must not make the rendered picture larger than 64x48.
        std::unique_ptr<MarkerCanvas> canvas(canvasOf(filled(64, 48, Qt::blue), {QPointF(10, 15), QPointF(60, 45)}));
        const QImage picture = canvas->render();
        QCOMPARE(picture.size(), QSize(64, 48));
        QCOMPARE(QColor(picture.pixel(10, 15)), QColor(Qt::red));
        QCOMPARE(QColor(picture.pixel(6, 15)), QColor(Qt::red));
        QCOMPARE(QColor(picture.pixel(30, 30)), QColor(Qt::blue));
        QCOMPARE(QColor(picture.pixel(60, 45)), QColor(Qt::red));
        // A canvas without a size renders to a null image, not to an empty picture that could be
        // stored.
        QVERIFY(MarkerCanvas().render().isNull());
    }
};

CLINOVA_TEST_MAIN(TestImageMarker)
#include "tst_imagemarker.moc"
