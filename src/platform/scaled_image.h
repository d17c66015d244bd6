// SPDX-License-Identifier: GPL-3.0-or-later
// ScaledImage: a backing image in logical pixels and, at a device pixel
// ratio above 1, its device twin (see DeviceTwin), which every Canvas on the
// image also draws on. The window surface and the dialogs' drawing surface
// keep their pictures in one; paint() shows the twin one device pixel to
// one, or the image itself at ratio 1.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <memory>

#include "platform/canvas.h"

class QEvent;
class QPainter;

namespace velmor {

class ScaledImage {
  public:
    explicit ScaledImage(QColor background = Qt::white);
    ~ScaledImage();
    ScaledImage(const ScaledImage&) = delete;  // Canvases find the twin by the image's address
    ScaledImage& operator=(const ScaledImage&) = delete;

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // The twin's pixels; null at ratio 1.
    const QImage* deviceImage() const { return twin_ ? &twin_->image : nullptr; }
    double ratio() const { return ratio_; }

    // A new picture of `size`, all in the background colour (from now on
    // `background`, when given).
    void reset(QSize size);
    void reset(QSize size, QColor background);
    // The picture at a new size, what there was kept in the top left corner.
    void resize(QSize size);
    // Draws at `ratio` from now on: a twin is made (from the logical pixels,
    // until the owner draws again) or dropped. True when the ratio changed.
    bool setRatio(double ratio);
    // Shows the logical rectangle `r` at `r` on a painter of the widget.
    void paint(QPainter& p, const QRect& r);

  private:
    void rebuildTwin();

    QColor background_;
    QImage image_;
    std::shared_ptr<DeviceTwin> twin_;
    double ratio_ = 1.0;
};

// Whether a widget's device pixel ratio may have changed with `event`: a
// new screen (or a new ratio on the same one) reaches the widget as a
// screen change; showing it puts it on its screen.
bool screenMayHaveChanged(const QEvent* event);

}  // namespace velmor
