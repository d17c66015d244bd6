// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/scaled_image.h"

#include <QEvent>
#include <QPainter>

namespace velmor {

namespace {

// An image of `size` in `background` with `old` in its top left corner.
QImage grownImage(const QImage& old, QSize size, QColor background) {
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(background);
    if (!old.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, old);
    }
    return grown;
}

}  // namespace

ScaledImage::ScaledImage(QColor background) : background_(background) { reset(QSize(1, 1)); }

ScaledImage::~ScaledImage() {
    if (twin_) detachDeviceTwin(image_);
}

void ScaledImage::reset(QSize size, QColor background) {
    background_ = background;
    reset(size);
}

void ScaledImage::reset(QSize size) {
    image_ = grownImage(QImage(), size, background_);
    if (twin_) twin_->image = grownImage(QImage(), twin_->toDevice(size), background_);
}

void ScaledImage::resize(QSize size) {
    if (size == image_.size() || size.isEmpty()) return;
    image_ = grownImage(image_, size, background_);
    if (twin_) twin_->image = grownImage(twin_->image, twin_->toDevice(size), background_);
}

// The twin made anew from the logical pixels, each one a block.
void ScaledImage::rebuildTwin() {
    twin_->image =
        image_.scaled(twin_->toDevice(image_.size()), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    twin_->stale = false;
}

bool ScaledImage::setRatio(double ratio) {
    if (!(ratio > 1.0)) ratio = 1.0;
    if (ratio == ratio_) return false;
    ratio_ = ratio;
    if (ratio == 1.0) {
        detachDeviceTwin(image_);
        twin_.reset();
        return true;
    }
    if (!twin_) {
        twin_ = std::make_shared<DeviceTwin>();
        attachDeviceTwin(image_, twin_);
    }
    twin_->ratio = ratio;
    ++twin_->generation;
    rebuildTwin();
    return true;
}

void ScaledImage::paint(QPainter& p, const QRect& r) {
    if (!twin_) {
        p.drawImage(r.topLeft(), image_, r);
        return;
    }
    // Something reached only the logical pixels (a drawing through
    // Canvas::painter()): they are what is shown.
    if (twin_->stale) rebuildTwin();
    // Device pixels one to one: the target in logical pixels, the source the
    // same rectangle in the twin's.
    const Rect source = twin_->toDevice(Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    p.drawImage(QRectF(r), twin_->image,
                QRectF(source.left, source.top, source.width(), source.height()));
}

bool screenMayHaveChanged(const QEvent* event) {
    switch (event->type()) {
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
        case QEvent::Show:
            return true;
        default:
            return false;
    }
}

}  // namespace velmor
