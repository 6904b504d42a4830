/*
 * Paints small pixmaps with QPainter calls instead of loading image files. All but warning() go
 * through drawn(), which prepares a transparent, antialiased canvas and hands its painter to a
 * lambda; dog() and snarling() also share dogHead(). Later shapes cover earlier ones, so the order
 * of the calls matters. Every call paints a new pixmap, and QPixmap needs the GUI application
 * object to exist first.
 */
#include "receptionpictures.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {
QPixmap drawn(int width, int height, const std::function<void(QPainter&)>& draw)
{
    QPixmap picture(width, height);
    // A new pixmap's contents are undefined, so unpainted parts could otherwise show garbage.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return picture;
}

// A dog's head seen from the front, in the 32 x 32 square.
void dogHead(QPainter& p, const QColor& fill, const QColor& line)
{
    p.setPen(QPen(line, 1.2));
    p.setBrush(fill);
    // Ears, then the head over them.
    p.drawEllipse(QRectF(2, 6, 9, 16));
    // Mirrors the left ear about x = 16: 2 to 11 becomes 21 to 30.
    p.drawEllipse(QRectF(21, 6, 9, 16));
    p.drawEllipse(QRectF(7, 5, 18, 21));
    // Muzzle.
    p.drawEllipse(QRectF(10.5, 16, 11, 10));
}
} // namespace

QPixmap ReceptionPictures::window()
{
    return drawn(29, 32, [](QPainter& p) {
        p.setPen(QPen(QColor(120, 80, 0), 1.2));
        p.setBrush(QColor(235, 180, 40));
        QPainterPath bell;
        bell.moveTo(4, 24);
        bell.cubicTo(6, 22, 6, 8, 14.5, 8);
        bell.cubicTo(23, 8, 23, 22, 25, 24);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QRectF(12.5, 4, 4, 4));
        p.setBrush(QColor(90, 60, 20));
        p.drawRoundedRect(QRectF(2, 24, 25, 4), 1.5, 1.5);
    });
}

QPixmap ReceptionPictures::blank()
{
    return drawn(16, 16, [](QPainter&) {});
}

QPixmap ReceptionPictures::warning()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // Whole-pixel rectangles without antialiasing keep the edges sharp: rows 2 to 9 for the
    // stroke, 12 and 13 for the dot.
    p.fillRect(7, 2, 2, 8, QColor(220, 0, 0));
    p.fillRect(7, 12, 2, 2, QColor(220, 0, 0));
    return picture;
}

QPixmap ReceptionPictures::dog()
{
    return drawn(32, 32, [](QPainter& p) {
        dogHead(p, Qt::white, QColor(90, 90, 90));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12.5, 13), 1.5, 1.5);
        p.drawEllipse(QPointF(19.5, 13), 1.5, 1.5);
        p.drawEllipse(QPointF(16, 19), 2.2, 1.6);
    });
}

QPixmap ReceptionPictures::snarling()
{
    return drawn(32, 32, [](QPainter& p) {
        dogHead(p, QColor(150, 90, 40), QColor(70, 30, 0));
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 12.5)); // angry brows
        p.drawLine(QPointF(22, 10), QPointF(17.5, 12.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 230, 0));
        p.drawEllipse(QPointF(12.5, 14), 1.5, 1.5);
        p.drawEllipse(QPointF(19.5, 14), 1.5, 1.5);
        // Bared teeth.
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 0.8));
        // The teeth point down and start at x = 11.5, 14, 16.5 and 19, so the row ends at 21.5,
        // the muzzle's right edge.
        for (int i = 0; i < 4; ++i) {
            const double x = 11.5 + i * 2.5;
            p.drawPolygon(QPolygonF{QPointF(x, 21), QPointF(x + 2.5, 21), QPointF(x + 1.25, 24.5)});
        }
    });
}

QPixmap ReceptionPictures::ghost()
{
    return drawn(30, 32, [](QPainter& p) {
        QPainterPath body;
        body.moveTo(4, 30);
        body.lineTo(4, 13);
        // The control points at y = 2 only pull the curve, whose top reaches y = 4.75.
        body.cubicTo(4, 2, 26, 2, 26, 13);
        body.lineTo(26, 30);
        // Goes right to left in steps of 5.5, ending at x = 20.5, 15, 9.5 and 4, back where the
        // path began.
        for (int i = 0; i < 4; ++i) // the wavy hem
            body.quadTo(26 - i * 5.5 - 2.75, 26, 26 - (i + 1) * 5.5, 30);
        body.closeSubpath();
        p.setPen(QPen(QColor(110, 110, 140), 1.2));
        p.setBrush(Qt::white);
        p.drawPath(body);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 60));
        p.drawEllipse(QPointF(11, 13), 2, 2.6);
        p.drawEllipse(QPointF(19, 13), 2, 2.6);
    });
}
