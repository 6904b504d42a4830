// SpecimenIndicator: the body map of the specimen wizard. It shows the drawing of the animal
// (seen from below and from above) as the background of its canvas, on which the wizard puts
// the red markers; the operator drags a marker with any mouse button. The view creates its
// canvas but does not own it: the owner deletes it (Specimen::destroy()), and the markers with it.
#ifndef SPECIMENINDICATOR_H
#define SPECIMENINDICATOR_H

#include <QGraphicsView>
#include <QPixmap>
#include <QPointF>

class QGraphicsItem;
class QGraphicsScene;
class QMouseEvent;

class SpecimenIndicator : public QGraphicsView
{
    Q_OBJECT

public:
    explicit SpecimenIndicator(QWidget* parent = nullptr, const char* name = nullptr,
                               Qt::WindowFlags f = Qt::WindowFlags());

    // The canvas: exactly as large as the body map, the body map as its background.
    QGraphicsScene* canvas() const { return scene(); }
    // The compiled-in pictures: the body map (320 x 185) and the tick (11 x 11).
    static QPixmap bodyMap();
    static QPixmap tick();
    // Called before a marker is deleted, so a drag does not reach it afterwards.
    void forget(QGraphicsItem* marker);

    QGraphicsItem* heldMarker = nullptr; // the marker being dragged, or none
    QPointF lastPoint;                   // canvas position at the last press or move of a drag

protected:
    // Picks the marker under the pointer (the topmost whose bounding rectangle holds the point,
    // edges included), or none.
    void mousePressEvent(QMouseEvent* e) override;
    // While a button is held, moves the picked marker as far as the pointer moved.
    void mouseMoveEvent(QMouseEvent* e) override;
};

#endif
