// WindowSurface: the client area of a window as a backing image. Drawing
// happens on the image at any time (a Canvas on it), outside paint events;
// paintEvent only copies the image to the screen. Child controls sit on top.
// Mouse, resize and paint notifications go to callbacks of the owner.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/rect.h"
#include "platform/canvas.h"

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

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    // Sets the widget's size and gives the image that size at once (also
    // while the widget is hidden, when Qt delays the resize event).
    void setClientSize(int width, int height);

    // A canvas on the image (the window's drawing context).
    std::unique_ptr<Canvas> canvas() { return std::make_unique<Canvas>(image_); }
    // Shows a changed part as soon as the event loop runs / at once.
    void flush(const Rect& changed);
    void flush();
    void flushNow();
    // The colour of a client area nothing has drawn on.
    static QColor backgroundColor();

    std::function<void(int width, int height)> onResize;
    std::function<void(const SurfaceMouse&)> onMouse;
    std::function<void()> onFirstPaint;
    int paintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void mouse(SurfaceMouse::Kind kind, QMouseEvent* event);
    void fitImage(QSize size);

    QImage image_;
    int paintCount_ = 0;
};

}  // namespace velmor
