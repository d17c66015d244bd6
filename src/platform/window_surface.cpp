// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_surface.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/system_colors.h"

namespace velmor {

// Shows a backing picture that other code draws on, and passes size changes and mouse input on
// through callbacks. A new size or device ratio changes the picture first, then calls the resize
// callback so that its content is drawn again, then asks for a paint. The ratio follows the screen
// until one is forced.
WindowSurface::WindowSurface(QWidget* parent) : QWidget(parent), picture_(backgroundColor()) {
    // Qt no longer clears the widget before a paint, so paintEvent has to cover the whole exposed
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    followScreen();
}

void WindowSurface::forceDeviceRatio(double ratio) {
    ratioForced_ = true;
    setDeviceRatio(ratio);
}

void WindowSurface::followScreen() {
    if (!ratioForced_) setDeviceRatio(devicePixelRatioF());
}

bool WindowSurface::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (screenMayHaveChanged(e)) followScreen();
    return handled;
}

void WindowSurface::setDeviceRatio(double ratio) {
    // False from setRatio ends the call here, so followScreen can run after many events without a
    // redraw each time.
    if (!picture_.setRatio(ratio)) return;
    // Everything is drawn again at the new resolution, as after a resize.
    if (onResize) onResize(image().width(), image().height());
    update();
}

QColor WindowSurface::backgroundColor() { return systemColor(SysColor::Window); }

void WindowSurface::flush(const Rect& r) { update(QRect(r.left, r.top, r.width(), r.height())); }
void WindowSurface::flush() { update(); }
void WindowSurface::flushNow() { repaint(); }

// The ratio change is queued because it calls the resize callback, which should not run in the
// middle of a paint.
void WindowSurface::paintEvent(QPaintEvent* event) {
    // A ratio change that came without a screen change event is caught here.
    if (!ratioForced_ && devicePixelRatioF() != deviceRatio())
        QMetaObject::invokeMethod(this, &WindowSurface::followScreen, Qt::QueuedConnection);
    QPainter p(this);
    picture_.paint(p, event->rect());
    // The count rises even when no callback is set, so one assigned after the first paint is never
    // called.
    if (paintCount_++ == 0 && onFirstPaint) onFirstPaint();
}

// Qt holds back the resize event of a hidden widget until it is shown; resizing the picture here
// lets code draw at the new size before that.
void WindowSurface::setClientSize(int width, int height) {
    resize(width, height);
    picture_.resize(QSize(width, height));
}

void WindowSurface::resizeEvent(QResizeEvent* event) {
    picture_.resize(event->size());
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
    // A move has no button that caused it; the buttons held down are in m.buttons.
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

void WindowSurface::showChanged(const Rect& changed, bool immediately) {
    // A repaint is finished when this returns, while flush only queues the area for the event
    // loop.
    if (immediately && isVisible())
        repaint(QRect(changed.left, changed.top, changed.width(), changed.height()));
    else
        flush(changed);
}

}  // namespace velmor
