// The canvas of the imaging dialogs: a scene of a fixed size whose background is one picture
// drawn at its top-left corner, with the marker items on top of it.
#ifndef MARKERCANVAS_H
#define MARKERCANVAS_H

#include <QGraphicsScene>
#include <QImage>
#include <QPixmap>

class QGraphicsEllipseItem;

class MarkerCanvas : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit MarkerCanvas(QObject* parent = nullptr);

    // The canvas's own size (0 x 0 when new); the scene area is (0, 0) to (width, height).
    void resize(int width, int height);
    int width() const { return canvasWidth; }
    int height() const { return canvasHeight; }
    QSize size() const { return QSize(canvasWidth, canvasHeight); }

    void setBackgroundPixmap(const QPixmap& pixmap);
    QPixmap backgroundPixmap() const { return background; }

    // Every item of the canvas, in the order they were put on it.
    QList<QGraphicsItem*> allItems() const;

    // The whole canvas, background and items, as a picture of the canvas's size.
    QImage render() const;

    // A marker: a solid red disc 10 pixels across, centred on its position.
    static QGraphicsEllipseItem* makeMarker();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    QPixmap background;
    int canvasWidth = 0;
    int canvasHeight = 0;
};

#endif
