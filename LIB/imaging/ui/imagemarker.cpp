/*
 * Shows a picture as the background of a MarkerCanvas and turns mouse and drop events into marker
 * drags and image loads. A dropped file goes through loadImageFromFile, which scales it and hands
 * it to loadImage, which fits the host widget and the canvas to it. A press stores the item under
 * the pointer in dragItem, and moves with a held button shift it by the distance from dragPoint.
 * dragItem is a bare pointer, so code that deletes an item must clear it first.
 */
#include "imagemarker.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QUrl>

ImageMarker::ImageMarker(QWidget* parent, const char* name, Qt::WindowFlags f)
    : QGraphicsView(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (f)
        setWindowFlags(f);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Canvas coordinates are the contents coordinates: the picture starts at the top left.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setDragMode(QGraphicsView::NoDrag);
    // Scene items get no mouse events of their own; the mouse handlers below do the dragging.
    setInteractive(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    markerCanvas = new MarkerCanvas(this);
    setScene(markerCanvas);
}

ImageMarker::~ImageMarker() = default;

void ImageMarker::setDropsEnabled(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

void ImageMarker::loadImage(QImage image)
{
    const int w = image.width();
    const int h = image.height();
    if (QWidget* host = parentWidget())
        host->resize(w + 28, h + 136);
    markerCanvas->resize(w, h);
    markerCanvas->setBackgroundPixmap(QPixmap::fromImage(image));
    markerCanvas->update();
}

// 2000 x 1000 with landscapeWidth 1200 gives 1200 x 600; a square takes the portrait branch. A
// very flat image, 4000 x 1, would truncate to height 0 and is raised to 1. The 64-bit operands
// keep the product from overflowing an int.
QSize ImageMarker::standardSize(QSize image, int landscapeWidth, int portraitHeight)
{
    const qint64 w = image.width();
    const qint64 h = image.height();
    if (w <= 0 || h <= 0)
        return QSize();
    if (w > h)
        return QSize(landscapeWidth, int(qMax<qint64>(1, h * landscapeWidth / w)));
    return QSize(int(qMax<qint64>(1, w * portraitHeight / h)), portraitHeight);
}

void ImageMarker::loadImageFromFile(QString path)
{
    dragItem = nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImageReader reader(path);
    const QImage image = reader.read();
    if (!image.isNull())
        loadImage(image.scaled(fileSize(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QApplication::restoreOverrideCursor();
}

// True means that a URI list was present, not that it named a local file: other URLs are skipped
// and paths can come back empty, hence the extra test in dropEvent.
bool ImageMarker::localFiles(const QMimeData* data, QStringList* paths)
{
    paths->clear();
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths->append(url.toLocalFile());
    return true;
}

bool ImageMarker::isImageFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || info.size() == 0)
        return false;
    static const QMimeDatabase types;
    return types.mimeTypeForFile(info).name().contains(QLatin1String("image/"));
}

void ImageMarker::dragEnterEvent(QDragEnterEvent* e)
{
    QStringList paths;
    if (!localFiles(e->mimeData(), &paths)) {
        e->ignore();
        return;
    }
    // One file that is no image refuses the whole drag, although a drop loads just the first path.
    for (const QString& path : paths) {
        if (!isImageFile(path)) {
            e->ignore();
            return;
        }
    }
    e->acceptProposedAction();
}

void ImageMarker::dragMoveEvent(QDragMoveEvent* e)
{
    // The decision of the enter event holds for the whole drag.
    e->acceptProposedAction();
}

void ImageMarker::dropEvent(QDropEvent* e)
{
    QStringList paths;
    if (localFiles(e->mimeData(), &paths) && !paths.isEmpty()) {
        e->acceptProposedAction();
        loadImageFromFile(paths.first());
    }
}

void ImageMarker::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = mapToScene(e->position().toPoint()).toPoint();
    dragItem = nullptr;
    // Descending order puts the topmost item first, so overlapping markers yield the one the user
    // sees.
    const QList<QGraphicsItem*> under = markerCanvas->items(QPointF(p), Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    for (QGraphicsItem* item : under) {
        if (item->sceneBoundingRect().contains(QPointF(p))) {
            dragItem = item;
            dragPoint = p;
            break;
        }
    }
}

void ImageMarker::mouseMoveEvent(QMouseEvent* e)
{
    // Moves count only while a button is held, as without mouse tracking.
    if (!dragItem || e->buttons() == Qt::NoButton)
        return;
    const QPoint p = mapToScene(e->position().toPoint()).toPoint();
    // Moving by the difference keeps the grab offset: a marker at (10, 30) pressed at (12, 31) and
    // dragged to (20, 40) lands at (18, 39).
    dragItem->moveBy(double(p.x() - dragPoint.x()), double(p.y() - dragPoint.y()));
    dragPoint = p;
    markerCanvas->update();
}

void ImageMarker::mouseReleaseEvent(QMouseEvent*)
{
}

// Qt sends a double click in place of the second press, so without this a quick second grab would
// not pick an item.
void ImageMarker::mouseDoubleClickEvent(QMouseEvent* e)
{
    mousePressEvent(e);
}
