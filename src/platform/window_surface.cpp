#include "platform/window_surface.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace velmor {

WindowSurface::WindowSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(backgroundColor());
    followScreen();
}

WindowSurface::~WindowSurface() {
    if (twin_) detachDeviceTwin(image_);
}

void WindowSurface::forceDeviceRatio(double ratio) {
    ratioForced_ = true;
    setDeviceRatio(ratio);
}

void WindowSurface::followScreen() {
    if (!ratioForced_) setDeviceRatio(devicePixelRatioF());
}

bool WindowSurface::event(QEvent* e) {
    // A new screen (or a new ratio on the same one) reaches the widget as a
    // screen change; showing it puts it on its screen.
    const bool screenMayChange = e->type() == QEvent::ScreenChangeInternal ||
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
                                 e->type() == QEvent::DevicePixelRatioChange ||
#endif
                                 e->type() == QEvent::Show;
    const bool handled = QWidget::event(e);
    if (screenMayChange) followScreen();
    return handled;
}

// The twin made anew from the logical pixels (each one a block), until the
// owner draws again.
void WindowSurface::rebuildTwin() {
    twin_->image =
        image_.scaled(twin_->toDevice(image_.size()), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    twin_->stale = false;
}

void WindowSurface::setDeviceRatio(double ratio) {
    if (!(ratio > 1.0)) ratio = 1.0;
    if (ratio == ratio_) return;
    ratio_ = ratio;
    if (ratio == 1.0) {
        detachDeviceTwin(image_);
        twin_.reset();
    } else {
        if (!twin_) {
            twin_ = std::make_shared<DeviceTwin>();
            attachDeviceTwin(image_, twin_);
        }
        twin_->ratio = ratio;
        ++twin_->generation;
        rebuildTwin();
    }
    // Everything is drawn again at the new resolution, as after a resize.
    if (onResize) onResize(image_.width(), image_.height());
    update();
}

QColor WindowSurface::backgroundColor() { return QColor(255, 255, 255); }

void WindowSurface::flush(const Rect& r) { update(QRect(r.left, r.top, r.width(), r.height())); }
void WindowSurface::flush() { update(); }
void WindowSurface::flushNow() { repaint(); }

void WindowSurface::paintEvent(QPaintEvent* event) {
    // A ratio change that came without a screen change event is caught here.
    if (!ratioForced_ && devicePixelRatioF() != ratio_)
        QMetaObject::invokeMethod(this, &WindowSurface::followScreen, Qt::QueuedConnection);
    QPainter p(this);
    const QRect r = event->rect();
    if (twin_) {
        if (twin_->stale) rebuildTwin();
        // Device pixels one to one: the target in logical pixels, the source
        // the same rectangle in the twin's.
        const Rect source = twin_->toDevice(Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        p.drawImage(QRectF(r), twin_->image,
                    QRectF(source.left, source.top, source.width(), source.height()));
    } else {
        p.drawImage(r.topLeft(), image_, r);
    }
    if (paintCount_++ == 0 && onFirstPaint) onFirstPaint();
}

// An image of the new size with the old picture in its top left corner.
static QImage grownImage(const QImage& old, QSize s) {
    QImage grown(s, QImage::Format_RGB32);
    grown.fill(WindowSurface::backgroundColor());
    {
        QPainter p(&grown);
        p.drawImage(0, 0, old);
    }
    return grown;
}

void WindowSurface::fitImage(QSize s) {
    if (s == image_.size() || s.isEmpty()) return;
    image_ = grownImage(image_, s);
    if (twin_) twin_->image = grownImage(twin_->image, twin_->toDevice(s));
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
