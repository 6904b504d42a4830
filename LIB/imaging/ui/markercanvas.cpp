/*
 * Keeps one picture and the markers over it in scene coordinates that equal picture pixels. resize
 * sets the area that render copies one to one, while the pixmap is drawn unscaled at the origin,
 * so callers set both to the same size.
 */
#include "markercanvas.h"

#include <QGraphicsEllipseItem>
#include <QPainter>

MarkerCanvas::MarkerCanvas(QObject* parent)
    : QGraphicsScene(parent)
{
    setBackgroundBrush(Qt::white);
    setSceneRect(0, 0, 0, 0);
}

void MarkerCanvas::resize(int width, int height)
{
    // A negative size counts as 0, for which render returns a null image.
    canvasWidth = qMax(0, width);
    canvasHeight = qMax(0, height);
    setSceneRect(0, 0, canvasWidth, canvasHeight);
}

void MarkerCanvas::setBackgroundPixmap(const QPixmap& pixmap)
{
    background = pixmap;
    update();
}

QList<QGraphicsItem*> MarkerCanvas::allItems() const
{
    return items(Qt::AscendingOrder);
}

QImage MarkerCanvas::render() const
{
    if (canvasWidth <= 0 || canvasHeight <= 0)
        return QImage();
    QImage picture(canvasWidth, canvasHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QRectF area(0, 0, canvasWidth, canvasHeight);
    // The base class's render is not const, and the render declared here hides its name, hence the
    // cast and the qualified call.
    const_cast<MarkerCanvas*>(this)->QGraphicsScene::render(&painter, area, area, Qt::IgnoreAspectRatio);
    painter.end();
    return picture;
}

QGraphicsEllipseItem* MarkerCanvas::makeMarker()
{
    auto* marker = new QGraphicsEllipseItem(-5, -5, 10, 10);
    marker->setBrush(QColor(255, 0, 0));
    marker->setPen(Qt::NoPen);
    return marker;
}

void MarkerCanvas::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, backgroundBrush());
    if (!background.isNull())
        painter->drawPixmap(QPointF(0, 0), background);
}
