// A drawing surface that keeps an off-screen copy of its picture (backStore) and asks its owner
// to draw it (redraw) whenever the whole surface is painted afresh; other paints only copy the
// kept picture. Mouse presses and moves are passed on as signals; a release is passed on as a
// move with no button.
#ifndef OVCANVAS_H
#define OVCANVAS_H

#include <QFrame>
#include <QPixmap>

class QMouseEvent;
class QPainter;

class OvCanvas : public QFrame
{
    Q_OBJECT

public:
    explicit OvCanvas(QWidget* parent = nullptr, const char* name = nullptr);

    QPixmap backStore;

signals:
    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void redraw(QPainter* painter);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Draws the contents on the kept picture: the owner's redraw.
    virtual void drawContents(QPainter* painter);

private:
    void clearStore();
    bool m_stale = true; // the kept picture is not the current one
};

#endif
