#include "specimenindicator.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMouseEvent>

#include "bodymapcanvas.h"

SpecimenIndicator::SpecimenIndicator(QWidget* parent, const char* name, Qt::WindowFlags f)
    : QGraphicsView(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (f != Qt::WindowFlags())
        setWindowFlags(f);
    auto* scene = new BodyMapCanvas(bodyMap());
    // Canvas coordinates are the view's contents coordinates, from the upper left corner.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScene(scene);
}

QPixmap SpecimenIndicator::bodyMap()
{
    return QPixmap(QStringLiteral(":/specimen/bodymap.png"));
}

QPixmap SpecimenIndicator::tick()
{
    return QPixmap(QStringLiteral(":/specimen/tick.png"));
}

void SpecimenIndicator::forget(QGraphicsItem* marker)
{
    if (heldMarker == marker)
        heldMarker = nullptr;
}

void SpecimenIndicator::mousePressEvent(QMouseEvent* e)
{
    heldMarker = nullptr;
    if (!scene())
        return;
    const QPointF p = mapToScene(e->position().toPoint());
    // The scene's own point test leaves out the right and bottom edges: ask around the point,
    // then keep the items whose box holds it, edges included.
    const QRectF around(p - QPointF(0.5, 0.5), QSizeF(1, 1));
    const QList<QGraphicsItem*> found = scene()->items(around, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder, transform());
    for (QGraphicsItem* item : found) {
        if (item->sceneBoundingRect().contains(p)) {
            heldMarker = item;
            lastPoint = p;
            break;
        }
    }
    // Not passed on: the view itself neither selects nor moves items.
}

void SpecimenIndicator::mouseMoveEvent(QMouseEvent* e)
{
    // The view tracks the mouse for hover events; only a move with a button held drags.
    if (!heldMarker || e->buttons() == Qt::NoButton || !scene())
        return;
    const QPointF p = mapToScene(e->position().toPoint());
    heldMarker->moveBy(p.x() - lastPoint.x(), p.y() - lastPoint.y());
    lastPoint = p;
    scene()->update();
}
