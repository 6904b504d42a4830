// Draws the two pictures of the specimen sheet that the library compiles in
// (LIB/specimen.qrc): the body map (320 x 185, the animal seen from below and from above, in
// 17 shades of grey from white to near black) and the tick (11 x 11, black on white).
//
// Build and run from the source folder:
//   g++ -std=c++17 -fPIC scripts/draw-specimen-pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw-specimen
//   QT_QPA_PLATFORM=offscreen /tmp/draw-specimen LIB/ui/icons
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cstdio>

namespace {
const int mapWidth = 320;
const int mapHeight = 185;

QPainterPath limb(const QPointF& from, const QPointF& knee, const QPointF& paw, qreal width)
{
    QPainterPath bone(from);
    bone.quadTo(knee, paw);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath shape = stroker.createStroke(bone);
    shape.addEllipse(paw, width * 0.75, width * 0.65);
    return shape.simplified();
}

// The outline of a four-legged animal with a long tail, stretched out, head at the top, centred
// on x = cx; dorsal adds the spine, otherwise the ventral midline and teats are drawn.
void drawAnimal(QPainter& p, qreal cx, bool dorsal)
{
    QPainterPath body;
    body.addEllipse(QPointF(cx, 17), 9, 11);                       // head
    QPainterPath muzzle;
    muzzle.addEllipse(QPointF(cx, 8), 5, 6);
    body = body.united(muzzle);
    for (int side : {-1, 1}) {
        QPainterPath ear;
        ear.moveTo(cx + side * 4, 11);
        ear.quadTo(cx + side * 10, 5, cx + side * 14, 9);
        ear.quadTo(cx + side * 13, 17, cx + side * 8, 21);
        ear.closeSubpath();
        body = body.united(ear);
    }
    QPainterPath neck;
    neck.addRoundedRect(QRectF(cx - 6, 24, 12, 18), 5, 5);
    body = body.united(neck);
    QPainterPath trunk;
    trunk.moveTo(cx, 36);
    trunk.cubicTo(cx + 20, 38, cx + 19, 70, cx + 13, 88);
    trunk.cubicTo(cx + 11, 98, cx + 19, 112, cx + 14, 124);
    trunk.cubicTo(cx + 10, 132, cx - 10, 132, cx - 14, 124);
    trunk.cubicTo(cx - 19, 112, cx - 11, 98, cx - 13, 88);
    trunk.cubicTo(cx - 19, 70, cx - 20, 38, cx, 36);
    body = body.united(trunk);
    for (int side : {-1, 1}) {
        body = body.united(limb(QPointF(cx + side * 12, 50), QPointF(cx + side * 30, 44),
                                QPointF(cx + side * 40, 30), 8));   // foreleg
        body = body.united(limb(QPointF(cx + side * 12, 116), QPointF(cx + side * 30, 124),
                                QPointF(cx + side * 38, 142), 9));  // hind leg
    }
    QPainterPath tailLine(QPointF(cx, 126));
    tailLine.cubicTo(QPointF(cx + 2, 146), QPointF(cx - 6, 160), QPointF(cx + 3, 180));
    QPainterPathStroker tailStroker;
    tailStroker.setWidth(4);
    tailStroker.setCapStyle(Qt::RoundCap);
    body = body.united(tailStroker.createStroke(tailLine));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 20, 20), 1.3));
    p.drawPath(body.simplified());

    p.setPen(QPen(QColor(110, 110, 110), 1, Qt::DashLine));
    if (dorsal) {
        p.drawLine(QPointF(cx, 30), QPointF(cx, 124));             // spine
        for (qreal y : {60.0, 95.0})                                // shoulder and hip lines
            p.drawLine(QPointF(cx - 9, y), QPointF(cx + 9, y));
    } else {
        p.drawLine(QPointF(cx, 44), QPointF(cx, 118));             // ventral midline
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 90, 90));
        for (int row = 0; row < 4; ++row)                           // teats
            for (int side : {-1, 1})
                p.drawEllipse(QPointF(cx + side * 6, 66 + row * 13), 1.2, 1.2);
    }
}

void drawArrow(QPainter& p, const QPointF& from, const QPointF& to)
{
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.drawLine(from, to);
    const qreal dir = to.x() < from.x() ? 1 : -1;
    p.drawLine(to, to + QPointF(dir * 5, -3));
    p.drawLine(to, to + QPointF(dir * 5, 3));
}

// Every grey to one of 17 levels from white to near black.
QImage seventeenShades(const QImage& drawn)
{
    QImage grey = drawn.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int level = qMin(16, ((255 - line[x]) + 7) / 15); // 0 (white) .. 16
            line[x] = uchar(255 - level * 15);                       // 255 .. 15 (near black)
        }
    }
    return grey;
}

QImage bodyMap()
{
    QImage image(mapWidth, mapHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawAnimal(p, 95, false);
    drawAnimal(p, 225, true);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    p.drawText(QRectF(2, 84, 50, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ventral"));
    p.drawText(QRectF(268, 84, 50, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Dorsal"));
    p.drawText(QRectF(140, 66, 40, 16), Qt::AlignCenter, QStringLiteral("Left"));
    drawArrow(p, QPointF(156, 88), QPointF(143, 88));
    drawArrow(p, QPointF(164, 88), QPointF(177, 88));
    p.end();
    return seventeenShades(image);
}

QImage tick()
{
    QImage image(11, 11, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygon{QPoint(1, 5), QPoint(4, 8), QPoint(9, 2)});
    p.end();
    return image.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_Grayscale8);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool ok = bodyMap().save(folder + QStringLiteral("/specimen_bodymap.png"), "PNG")
        && tick().save(folder + QStringLiteral("/specimen_tick.png"), "PNG");
    return ok ? 0 : 1;
}
