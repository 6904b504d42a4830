/*
 * Paints the widget from a pixmap, so that most of the work is a plain copy. A paint event that
 * covers the surface clears the pixmap and has drawContents() emit redraw with a painter on it. A
 * resize blanks the pixmap and marks it stale until the next such paint.
 */
#include "ovcanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

OvCanvas::OvCanvas(QWidget* parent, const char* name)
    : QFrame(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
    setFrameStyle(QFrame::NoFrame);
    setLineWidth(0);
}

void OvCanvas::clearStore()
{
    if (backStore.size() != size())
        backStore = QPixmap(size());
    // A widget with no area has a null pixmap, which cannot be filled or painted on.
    if (!backStore.isNull())
        backStore.fill(palette().color(backgroundRole()));
}

void OvCanvas::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    // right() is the last pixel inside the rectangle: 199 for a width of 200.
    const bool wholeWidth = area.left() <= 0 && area.right() >= width() - 1;
    const bool wholeHeight = area.top() <= 0 && area.bottom() >= height() - 1;
    if (wholeWidth && (wholeHeight || m_stale)) {
        clearStore();
        if (!backStore.isNull()) {
            QPainter painter(&backStore);
            drawContents(&painter);
            drawFrame(&painter);
        }
        m_stale = false;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, backStore);
}

void OvCanvas::drawContents(QPainter* painter)
{
    emit redraw(painter);
}

void OvCanvas::resizeEvent(QResizeEvent* event)
{
    clearStore();
    QFrame::resizeEvent(event);
    clearStore();
    // Lets the next full-width paint redraw even if it does not span the full height.
    m_stale = true;
}

void OvCanvas::mousePressEvent(QMouseEvent* event)
{
    emit mousePress(event);
}

void OvCanvas::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMove(event);
}

void OvCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // This event lives on the stack, so receivers must use it during the signal and not keep the
    // pointer.
    QMouseEvent moved(QEvent::MouseButtonRelease, event->position(), event->scenePosition(), event->globalPosition(),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    emit mouseMove(&moved);
}
