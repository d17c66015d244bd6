// SPDX-License-Identifier: GPL-3.0-or-later
// Canvas: the one place that knows the drawing rules Velmor's pictures are
// defined in, and maps them onto Qt. A line excludes its end pixel; a
// rectangle excludes its right column and bottom row; pens are solid, dashed,
// dotted or null; the gaps of styled lines and the cells of text take the
// background colour while the background mode is opaque; "&" in drawText is
// a mnemonic prefix; tabs expand to stops; pixels can be inverted; drawing is
// clipped to an intersected clip rectangle.
//
// On a QImage (the window surface, test images, previews) every rule is kept
// pixel for pixel: lines, rectangles and inversion are written straight into
// the image, only text and wide pens go through QPainter. The pixels are
// written row by row through one pointer per drawing with the colours
// converted once; lines are clipped before they are walked, so only the
// pixels inside the clip rectangle are visited. A plain per-pixel path with
// the same rules stays beside it (PixelPath::Reference) to check the fast
// one against. On any other paint device (a QPrinter page) everything goes
// through QPainter, as close to the rules as the device allows; consecutive
// solid segments of one pen become one polyline there, and pen and clip are
// set on the painter only when they change. Like a device context, a Canvas is made for one
// drawing and dropped at its end; its state (pen, brush, font, colours,
// clipping, pen position) belongs to it alone. Coordinates are device pixels
// of the paint device, which for an image are its logical pixels.
//
// An image can have a device twin (the window surface on a screen with a
// device pixel ratio above 1, see DeviceTwin): a Canvas made on it draws
// every operation on the twin as well, with the same geometry scaled, so the
// logical image keeps every rule and the twin is what the screen shows.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/byte_record.h"
#include "core/global_settings.h"
#include "core/rect.h"

class QPainter;
class QPaintDevice;

namespace velmor {

enum class PenStyle { Solid, Dash, Dot, Null };

// The grid styles of the graph settings: 0 solid, 1 dash, 2 dot, 5 (and
// anything else) null.
PenStyle penStyleFromMarkType(int markType);

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;  // pixels; 0 counts as 1. Wider pens are always drawn solid.
    QColor color = Qt::black;

    static Pen solid(QColor c, int w = 1) { return Pen{PenStyle::Solid, w, c}; }
    static Pen styled(PenStyle s, QColor c, int w = 1) { return Pen{s, w, c}; }
    static Pen null() { return Pen{PenStyle::Null, 1, Qt::black}; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    bool hollow = false;
    QColor color = Qt::white;

    static Brush solid(QColor c) { return Brush{false, c}; }
    static Brush hollowBrush() { return Brush{true, Qt::white}; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

// How pen and brush pixels combine with what is there.
enum class RasterOp {
    CopyPen,   // the pen colour replaces the pixel (default)
    Not,       // the pixel is inverted, whatever the pen colour
    XorPen,    // pixel ^ pen colour
    NotXorPen  // ~(pixel ^ pen colour)
};

enum class BackgroundMode { Opaque, Transparent };

// drawText flags; the values are those of the classic DT_* flags.
namespace dt {
inline constexpr unsigned kLeft = 0x0, kCenter = 0x1, kRight = 0x2;
inline constexpr unsigned kTop = 0x0, kVCenter = 0x4,
                          kBottom = 0x8;  // VCenter/Bottom: single line only
inline constexpr unsigned kSingleLine = 0x20, kExpandTabs = 0x40, kNoClip = 0x100;
inline constexpr unsigned kExternalLeading = 0x200, kCalcRect = 0x400, kNoPrefix = 0x800;
}  // namespace dt

// textOut reference point; values as the classic TA_* flags.
namespace ta {
inline constexpr unsigned kLeft = 0, kRight = 2, kCenter = 6;
inline constexpr unsigned kTop = 0, kBottom = 8, kBaseline = 24;
}  // namespace ta

inline QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
inline Rgb toRgb(const QColor& c) {
    return Rgb{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
}
// Stored single-byte text (Windows-1252) to and from what Qt shows.
QString fromAnsi(std::string_view text);
std::string toAnsi(const QString& text);  // "?" for what has no single-byte form

// The font a fresh canvas has (the "system font" of the rules): DejaVu Sans,
// 16 pixels from the top of the cell to the bottom, 8-pixel-ish average width.
QFont systemFont();
// A logical-font record to a QFont at device pixels: a negative height is
// the character height, a positive one the cell height; 0 means 12 pixels.
QFont fontFromRecord(const FontRecord& record);
// The other way (the font dialog's answer stored as a record); the height is
// stored negative (character height) in pixels at `pixelsPerPoint`.
FontRecord recordFromFont(const QFont& font, const FontRecord& base, double pixelsPerPoint = 1.0);

// The picture of a logical image again at a screen's resolution: `ratio`
// device pixels to a logical one. While it is attached to an image, every
// Canvas on that image (also one made before) draws each operation on both:
// fills and inversions on the scaled rectangles, one-pixel lines as the same
// line walked at the device's resolution (horizontal and vertical ones as
// thick as the scaled pixel, sloped ones the rounded ratio) with the dash
// pattern scaled (every device pixel of a line is written once, so an
// inversion drawn twice still restores), wide pens `ratio` times as wide,
// text with the font at the scaled size. The logical image is drawn exactly
// as without a twin. Drawing through Canvas::painter() reaches only the
// logical image; it marks the twin stale, and its owner rebuilds it from the
// logical pixels.
struct DeviceTwin {
    QImage image;  // Format_RGB32, the logical size times ratio
    double ratio = 1.0;
    bool stale = false;
    int generation = 0;  // changes whenever `image` is made anew at another ratio

    // The device coordinate of the logical coordinate v: the first device
    // pixel of logical pixel v (v x ratio rounded, halves up). Far-off
    // coordinates (clamped lines, huge test values) stay far off.
    int toDevice(int v) const {
        constexpr double limit = double(1 << 30);
        const double p = std::clamp(double(v) * ratio + 0.5, -limit, limit);
        const int t = int(p);  // towards zero; one less below zero unless whole
        return t > p ? t - 1 : t;
    }
    Rect toDevice(const Rect& r) const;
    QSize toDevice(QSize logical) const;
};
// From now on Canvases made on `image` also draw on `twin` (one twin an
// image; attaching again replaces it). Detach before the image goes.
void attachDeviceTwin(const QImage& image, std::shared_ptr<DeviceTwin> twin);
void detachDeviceTwin(const QImage& image);

// How an image canvas writes its pixels: Fast (rows, clipped walks) or
// Reference (one checked pixel at a time). Both give the same image.
enum class PixelPath { Fast, Reference };

class Canvas {
  public:
    // Draws into `image` with the exact pixel rules. An image that is not in
    // a 32-bit format is converted in place first.
    explicit Canvas(QImage& image, PixelPath path = PixelPath::Fast);
    // Draws on any paint device through QPainter (printer pages).
    explicit Canvas(QPaintDevice& device);
    ~Canvas();
    // False when the paint device refused to begin (a printer that cannot be
    // opened); nothing drawn then reaches it.
    bool isPainting() const;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Selecting returns what was selected before, so a drawing can put it back.
    Pen setPen(const Pen& pen);
    const Pen& pen() const { return pen_; }
    Brush setBrush(const Brush& brush);
    const Brush& brush() const { return brush_; }
    QFont setFont(const QFont& font);
    const QFont& font() const { return font_; }
    QColor setTextColor(QColor c);
    QColor textColor() const { return textColor_; }
    QColor setBackgroundColor(QColor c);
    QColor backgroundColor() const { return bkColor_; }
    BackgroundMode setBackgroundMode(BackgroundMode m);
    BackgroundMode backgroundMode() const { return bkMode_; }
    RasterOp setRasterOp(RasterOp op);
    RasterOp rasterOp() const { return rop_; }
    unsigned setTextAlign(unsigned taFlags);

    // Clipping: the device area, narrowed by every intersectClipRect.
    void intersectClipRect(const Rect& r);
    void setClipRect(const Rect& r);  // replaces the clip (within the device)
    void clearClip();                 // back to the whole device
    Rect clipRect() const { return clip_; }
    QSize size() const { return size_; }

    // Lines: from the pen position to (x, y), end pixel excluded; the pen
    // position moves to (x, y). moveTo restarts the dash pattern.
    void moveTo(int x, int y);
    void moveTo(QPoint p) { moveTo(p.x(), p.y()); }
    QPoint position() const { return pos_; }
    void lineTo(int x, int y);
    void lineTo(QPoint p) { lineTo(p.x(), p.y()); }
    // Segments through the points (each excluding its end pixel, so the last
    // point is not drawn); the pen position is neither used nor changed.
    void polyline(std::span<const QPoint> points);

    // Outline with the pen, interior with the brush; right column and bottom
    // row excluded. With the null pen the filled area is one pixel narrower
    // and lower (the classic rule).
    void rectangle(const Rect& r);
    void rectangle(int l, int t, int r, int b) { rectangle(Rect{l, t, r, b}); }
    // Fills with the brush colour (a hollow brush fills nothing); ignores the raster op.
    void fillRect(const Rect& r, const Brush& brush);
    void fillRect(const Rect& r, QColor c) { fillRect(r, Brush::solid(c)); }
    // Inverts every pixel of the rectangle (clipped).
    void invertRect(const Rect& r);
    void setPixel(int x, int y, QColor c);
    // Only on an image canvas; an invalid colour elsewhere or outside.
    QColor pixel(int x, int y) const;

    // One line of text with its cell's reference point at (x, y) (top left by
    // default, see setTextAlign); no prefix, no tabs. An opaque background
    // fills the text's cell.
    void textOut(int x, int y, const QString& text);
    void textOut(int x, int y, std::string_view ansi) { textOut(x, y, fromAnsi(ansi)); }
    // Text in a rectangle with dt:: flags; tabs (with kExpandTabs) go to stops
    // every `tabChars` average character widths from rect.left. Returns the
    // height of the text; with kCalcRect draws nothing and sets rect.right
    // and rect.bottom to what the text needs.
    int drawText(const QString& text, Rect& rect, unsigned flags, int tabChars = 8);
    int drawText(const QString& text, const Rect& rect, unsigned flags, int tabChars = 8) {
        Rect r = rect;
        return drawText(text, r, flags, tabChars);
    }
    // Size of one line of text in the current font (no prefix, no tabs).
    QSize textExtent(const QString& text) const;
    int textHeight() const;  // cell height (ascent + descent)
    int averageCharWidth() const;
    int ascent() const;

    // For a drawing the rules do not cover: a painter on the device, with the
    // current clip set. Valid until the next Canvas call.
    QPainter& painter();

  private:
    struct Impl;
    void plot(int x, int y, QColor c);
    void fillBox(Rect r, QColor c, RasterOp op);
    void fillRows(const Rect& r, QRgb colour, RasterOp op);
    void drawSegment(int x0, int y0, int x1, int y1);
    void drawPlainSegment(int x0, int y0, int x1, int y1);
    void drawImageSegment(int x0, int y0, int x1, int y1);
    void drawReferenceSegment(int x0, int y0, int x1, int y1);
    void drawDeviceSegment(int x0, int y0, int x1, int y1);
    void drawWideSegment(int x0, int y0, int x1, int y1);
    void dashPattern(int& on, int& period) const;
    DeviceTwin* currentTwin();
    [[gnu::noinline]] void lookUpTwin();
    Canvas* twinCanvas();
    void mirrorSegment(int x0, int y0, int x1, int y1, int startStep);
    void mirrorBox(const Rect& r, QColor c, RasterOp op);
    void flushPolyline();
    void applyClip(QPainter& p, const Rect& clip);
    void drawRun(int x, int y, const QString& text, int tabOrigin, int tabWidth, bool expandTabs,
                 int underlineIndex);
    QPainter& beginPainter();
    void endPainter();

    std::unique_ptr<Impl> d_;
    QImage* image_ = nullptr;  // the exact path
    PixelPath path_ = PixelPath::Fast;
    QPaintDevice* device_ = nullptr;
    QSize size_;
    Pen pen_;
    QRgb penRgb_ = 0xFF000000u;  // pen_.color, converted once
    Brush brush_ = Brush::solid(Qt::white);
    QFont font_;
    QColor textColor_ = Qt::black;
    QColor bkColor_ = Qt::white;
    QRgb bkRgb_ = 0xFFFFFFFFu;
    BackgroundMode bkMode_ = BackgroundMode::Opaque;
    RasterOp rop_ = RasterOp::CopyPen;
    unsigned textAlign_ = 0;
    Rect clip_;
    QPoint pos_{0, 0};
    int styleStep_ = 0;  // position in the dash pattern
};

}  // namespace velmor
