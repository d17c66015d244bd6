#include "platform/window_surface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace velmor {

WindowSurface::WindowSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(backgroundColor());
}

QColor WindowSurface::backgroundColor() { return QColor(255, 255, 255); }

void WindowSurface::flush(const Rect& r) { update(QRect(r.left, r.top, r.width(), r.height())); }
void WindowSurface::flush() { update(); }
void WindowSurface::flushNow() { repaint(); }

void WindowSurface::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r.topLeft(), image_, r);
    if (paintCount_++ == 0 && onFirstPaint) onFirstPaint();
}

void WindowSurface::fitImage(QSize s) {
    if (s == image_.size() || s.isEmpty()) return;
    QImage grown(s, QImage::Format_RGB32);
    grown.fill(backgroundColor());
    {
        QPainter p(&grown);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(grown);
}

void WindowSurface::setClientSize(int width, int height) {
    resize(width, height);
    fitImage(QSize(width, height));
}

void WindowSurface::resizeEvent(QResizeEvent* event) {
    fitImage(event->size());
    QWidget::resizeEvent(event);
    if (onResize) onResize(event->size().width(), event->size().height());
    update();
}

void WindowSurface::mouse(SurfaceMouse::Kind kind, QMouseEvent* e) {
    if (!onMouse) return;
    SurfaceMouse m;
    m.kind = kind;
    const QPoint p = e->position().toPoint();
    m.x = p.x();
    m.y = p.y();
    m.button = kind == SurfaceMouse::Kind::Move ? Qt::NoButton : e->button();
    m.buttons = e->buttons();
    m.modifiers = e->modifiers();
    onMouse(m);
}

void WindowSurface::mousePressEvent(QMouseEvent* e) { mouse(SurfaceMouse::Kind::Press, e); }
void WindowSurface::mouseMoveEvent(QMouseEvent* e) { mouse(SurfaceMouse::Kind::Move, e); }
void WindowSurface::mouseReleaseEvent(QMouseEvent* e) { mouse(SurfaceMouse::Kind::Release, e); }
void WindowSurface::mouseDoubleClickEvent(QMouseEvent* e) {
    mouse(SurfaceMouse::Kind::DoubleClick, e);
}

}  // namespace velmor
