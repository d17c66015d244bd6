// SPDX-License-Identifier: GPL-3.0-or-later
// WindowSurface: the client area of a window as a backing image. Drawing
// happens on the image at any time (a Canvas on it), outside paint events;
// paintEvent only copies the image to the screen. Child controls sit on top.
// Mouse, resize and paint notifications go to callbacks of the owner.
//
// The image is in logical pixels, the ones every drawing rule is written in.
// On a screen with a device pixel ratio above 1 the surface also keeps a
// device twin of it at the screen's resolution (see DeviceTwin): every
// Canvas on the image draws on both, and paintEvent shows the twin, so the
// picture is sharp at 150 % and 200 %. At ratio 1 there is no twin. When the
// ratio changes (the window moved to another screen) the twin is made anew
// and the owner is told as on a resize, so it draws everything again.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/rect.h"
#include "platform/canvas.h"
#include "platform/scaled_image.h"

namespace velmor {

struct SurfaceMouse {
    enum class Kind { Press, Move, Release, DoubleClick };
    Kind kind = Kind::Press;
    int x = 0, y = 0;
    Qt::MouseButton button = Qt::NoButton;  // the button that changed (none for Move)
    Qt::MouseButtons buttons;               // buttons held after the event
    Qt::KeyboardModifiers modifiers;        // Shift and Ctrl at the event
};

class WindowSurface : public QWidget {
    Q_OBJECT
  public:
    explicit WindowSurface(QWidget* parent = nullptr);

    QImage& image() { return picture_.image(); }
    const QImage& image() const { return picture_.image(); }
    // Sets the widget's size and gives the image that size at once (also
    // while the widget is hidden, when Qt delays the resize event).
    void setClientSize(int width, int height);

    // A canvas on the image (the window's drawing context).
    std::unique_ptr<Canvas> canvas() { return std::make_unique<Canvas>(picture_.image()); }
    // Shows a changed part as soon as the event loop runs / at once.
    void flush(const Rect& changed);
    void flush();
    void flushNow();
    // Shows a changed part: before returning when `immediately` and the
    // surface is on screen, otherwise as soon as the event loop runs.
    void showChanged(const Rect& changed, bool immediately);
    // The colour of a client area nothing has drawn on.
    static QColor backgroundColor();

    std::function<void(int width, int height)> onResize;
    std::function<void(const SurfaceMouse&)> onMouse;
    std::function<void()> onFirstPaint;
    int paintCount() const { return paintCount_; }

    // The device pixel ratio the surface draws at: the screen's, or the one
    // given to forceDeviceRatio (which then stays, whatever the screen).
    double deviceRatio() const { return picture_.ratio(); }
    void forceDeviceRatio(double ratio);
    // The picture at the device's resolution, shown instead of image() at a
    // ratio above 1; null at ratio 1.
    const QImage* deviceImage() const { return picture_.deviceImage(); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void mouse(SurfaceMouse::Kind kind, QMouseEvent* event);
    void followScreen();
    void setDeviceRatio(double ratio);

    ScaledImage picture_;
    bool ratioForced_ = false;
    int paintCount_ = 0;
};

}  // namespace velmor
