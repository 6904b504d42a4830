/*
 * Paints small icons with QPainter instead of loading image files. The picture functions start
 * from blank, a transparent square of 22 by 22, and return the pixmap; the two note pads share
 * drawPad. Later strokes cover earlier ones, so the order of the drawing calls decides what lies
 * on top.
 */
#include "adminpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap blank(int size)
{
    QPixmap picture(size, size);
    // A new pixmap has undefined content until it is filled.
    picture.fill(Qt::transparent);
    return picture;
}

// A note pad with a folded corner; lines of writing when written is true.
void drawPad(QPainter& p, const QRectF& r, bool written)
{
    // The folded corner takes 30 per cent of the width: 4.5 on a pad 15 wide.
    const qreal fold = r.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 70, 20), 1));
    p.setBrush(QColor(255, 244, 160));
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(230, 200, 90));
    p.drawPath(corner);
    // Binding rings along the top.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    for (int i = 1; i <= 3; ++i) {
        // Quarters of the top edge left of the fold: on a pad from 3.5 to 18.5 the rings stand at
        // 6.125, 8.75 and 11.375, clear of the fold at 14.
        const qreal x = r.left() + i * (r.width() - fold) / 4;
        p.drawLine(QPointF(x, r.top() - 1), QPointF(x, r.top() + 2));
    }
    if (!written)
        return;
    const QColor ink[] = {QColor(0, 70, 200), QColor(200, 30, 30), QColor(0, 140, 60)};
    const qreal step = (r.height() - fold) / 4;
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(ink[i], 1.4));
        // On a pad 17 high from 2.5 the lines lie at 8, 11.125 and 14.25. The last one also ends
        // earlier, at 11.5 instead of 16, like the end of a paragraph.
        const qreal y = r.top() + fold + i * step + 1;
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5 - (i == 2 ? r.width() * 0.3 : 0), y));
    }
}
} // namespace

QPixmap AdminPictures::stockTrace()
{
    QPixmap picture = blank(22);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Two boxes, one on the other.
    p.setPen(QPen(QColor(100, 60, 20), 1));
    p.setBrush(QColor(205, 150, 85));
    // Half coordinates put the one-wide pen on pixel centres, which keeps straight edges sharp
    // under antialiasing.
    p.drawRect(QRectF(2.5, 12.5, 10, 7));
    p.drawRect(QRectF(5.5, 5.5, 8, 7));
    p.setPen(QPen(QColor(120, 80, 30), 1));
    p.drawLine(QPointF(7.5, 12.5), QPointF(7.5, 19.5));
    // A magnifier over them.
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // Partly transparent, so that the boxes show through the lens.
    p.setBrush(QColor(170, 220, 255, 180));
    p.drawEllipse(QPointF(14.5, 11), 5, 5);
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 14.5), QPointF(21, 18));
    return picture;
}

QPixmap AdminPictures::remarksButton()
{
    QPixmap picture = blank(22);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    drawPad(p, QRectF(3.5, 2.5, 15, 17), false);
    return picture;
}

QPixmap AdminPictures::notes()
{
    QPixmap picture = blank(22);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    drawPad(p, QRectF(3.5, 2.5, 15, 17), true);
    return picture;
}

QPixmap AdminPictures::noNotes()
{
    return blank(22);
}

QPixmap AdminPictures::noEntry()
{
    QPixmap picture = blank(22);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(140, 0, 0), 1));
    p.setBrush(QColor(220, 20, 20));
    p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Centred on the disc: both have their middle at 11, 11.
    p.drawRect(QRectF(5, 9, 12, 4));
    return picture;
}
