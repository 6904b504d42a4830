// The canvas of the specimen body map: exactly as large as its background picture, which it
// draws once from the upper left corner (white beyond it, never repeated), on the screen and
// when the canvas is rendered into the printed sheet. Its items are the markers.
#ifndef BODYMAPCANVAS_H
#define BODYMAPCANVAS_H

#include <QGraphicsScene>
#include <QPixmap>

class BodyMapCanvas : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit BodyMapCanvas(const QPixmap& picture, QObject* parent = nullptr);

    QPixmap picture() const { return m_picture; }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    QPixmap m_picture;
};

#endif
