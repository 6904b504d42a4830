// The picture area of the imaging dialogs: a view of one MarkerCanvas (created with the view,
// deleted with it) that shows an image as the canvas background and lets the user drag the
// markers on it. Where the host accepts drops on the view, image files dropped on it load.
#ifndef IMAGEMARKER_H
#define IMAGEMARKER_H

#include <QGraphicsView>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include "markercanvas.h"

class QGraphicsItem;
class QMimeData;

class ImageMarker : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ImageMarker(QWidget* parent = nullptr, const char* name = nullptr,
                         Qt::WindowFlags f = Qt::WindowFlags());
    ~ImageMarker() override;

    MarkerCanvas* canvas() const { return markerCanvas; }

    // Makes the image the background (no scaling) and fits the canvas to it, and the host
    // widget to the image plus 28 by 136.
    void loadImage(QImage image);
    // Reads an image file and loads it scaled to 1200 pixels wide (landscape) or 848 high
    // (portrait and square). A file that cannot be read changes nothing.
    void loadImageFromFile(QString path);

    // The size an image is scaled to: landscapeWidth wide when it is wider than high, else
    // portraitHeight high, the other side by truncating integer division.
    static QSize standardSize(QSize image, int landscapeWidth, int portraitHeight);
    // A file's image: 1200 wide or 848 high.
    static QSize fileSize(QSize image) { return standardSize(image, 1200, 848); }

    // The local file paths of a drag's URIs; false when the data holds no URI list.
    static bool localFiles(const QMimeData* data, QStringList* paths);
    // True when the file's content type is an image ("image/" in the type name); an empty or
    // unreadable file is none.
    static bool isImageFile(const QString& path);

    QGraphicsItem* dragItem = nullptr;
    QPoint dragPoint;

    // Makes drops reach the view (the view and its viewport both accept them).
    void setDropsEnabled(bool on);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    MarkerCanvas* markerCanvas;
};

#endif
