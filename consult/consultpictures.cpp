#include "consultpictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace {
// A paw print in the square of the given side, centred on (cx, cy) with the given scale.
void drawPaw(QPainter& p, double cx, double cy, double scale, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(cx, cy + 4.5 * scale), 6.5 * scale, 5.5 * scale);
    const QPointF toes[] = {{-7.5, -1.5}, {-2.8, -6.5}, {2.8, -6.5}, {7.5, -1.5}};
    for (const QPointF& toe : toes)
        p.drawEllipse(QPointF(cx + toe.x() * scale, cy + toe.y() * scale), 2.7 * scale, 3.3 * scale);
}

// A transparent square picture of the given side, drawn by draw (painter, scale of a 32-pixel
// design).
QPixmap drawn(int size, const std::function<void(QPainter&, double)>& draw)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size / 32.0);
    return picture;
}
} // namespace

QPixmap ConsultPictures::window(int size)
{
    return drawn(size, [](QPainter& p, double s) {
        p.setPen(QPen(QColor(0, 60, 140), 1.5 * s));
        p.setBrush(QColor(235, 242, 255));
        p.drawEllipse(QRectF(1.5 * s, 1.5 * s, 29 * s, 29 * s));
        drawPaw(p, 16 * s, 16.5 * s, s, QColor(0, 70, 170));
    });
}

QPixmap ConsultPictures::ordinary(int size)
{
    return drawn(size, [](QPainter& p, double s) { drawPaw(p, 16 * s, 16.5 * s, 1.3 * s, QColor(0, 150, 60)); });
}

QPixmap ConsultPictures::dangerous(int size)
{
    return drawn(size, [](QPainter& p, double s) {
        const QPolygonF triangle{QPointF(16 * s, 1.5 * s), QPointF(30.5 * s, 29.5 * s), QPointF(1.5 * s, 29.5 * s)};
        p.setPen(QPen(QColor(120, 0, 0), 1.5 * s));
        p.setBrush(QColor(230, 30, 30));
        p.drawPolygon(triangle);
        // The exclamation mark.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(14.3 * s, 9 * s, 3.4 * s, 12 * s), 1.5 * s, 1.5 * s);
        p.drawEllipse(QPointF(16 * s, 25 * s), 2 * s, 2 * s);
    });
}
