/*
 * Sizes the scene from the picture and paints white before the picture, so transparent or
 * uncovered parts show white.
 */
#include "bodymapcanvas.h"

#include <QPainter>

BodyMapCanvas::BodyMapCanvas(const QPixmap& picture, QObject* parent)
    : QGraphicsScene(0, 0, picture.width(), picture.height(), parent)
    , m_picture(picture)
{
}

void BodyMapCanvas::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, Qt::white);
    painter->drawPixmap(QPointF(0, 0), m_picture);
}
