// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "core/text_encoding.h"

namespace velmor {

namespace {

// Dash patterns of 1-pixel pens, in pixels along the line's major axis.
constexpr int kDashOn = 18, kDashOff = 6;
constexpr int kDotOn = 3, kDotOff = 3;

QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

QPainter::CompositionMode compositionFor(RasterOp op) {
    switch (op) {
        case RasterOp::Not:
            return QPainter::RasterOp_NotDestination;
        case RasterOp::XorPen:
            return QPainter::RasterOp_SourceXorDestination;
        case RasterOp::NotXorPen:
            return QPainter::RasterOp_NotSourceXorDestination;
        case RasterOp::CopyPen:
            break;
    }
    return QPainter::CompositionMode_SourceOver;
}

inline QRgb combine(QRgb dst, QRgb src, RasterOp op) {
    switch (op) {
        case RasterOp::CopyPen:
            return src | 0xFF000000u;
        case RasterOp::Not:
            return dst ^ 0x00FFFFFFu;
        case RasterOp::XorPen:
            return dst ^ (src & 0x00FFFFFFu);
        case RasterOp::NotXorPen:
            return (~(dst ^ src) & 0x00FFFFFFu) | (dst & 0xFF000000u);
    }
    return dst;
}

// The same combinations with the raster op fixed at compile time, for one
// pixel or four at once (a vector of four QRgb), for the row fills and line walks.
template <RasterOp Op, class T>
inline T combined(T dst, T src) {
    if constexpr (Op == RasterOp::CopyPen)
        return src | 0xFF000000u;
    else if constexpr (Op == RasterOp::Not)
        return dst ^ 0x00FFFFFFu;
    else if constexpr (Op == RasterOp::XorPen)
        return dst ^ (src & 0x00FFFFFFu);
    else
        return (~(dst ^ src) & 0x00FFFFFFu) | (dst & 0xFF000000u);
}

template <RasterOp Op>
inline void put(QRgb& dst, QRgb src) {
    dst = combined<Op>(dst, src);
}

typedef QRgb Rgb4 __attribute__((vector_size(16)));

template <RasterOp Op>
void fillRow(QRgb* row, int count, QRgb src) {
    int i = 0;
    const Rgb4 s = {src, src, src, src};
    for (; i + 4 <= count; i += 4) {
        Rgb4 d = s;
        if constexpr (Op != RasterOp::CopyPen) std::memcpy(&d, row + i, sizeof d);
        d = combined<Op>(d, s);
        std::memcpy(row + i, &d, sizeof d);
    }
    for (; i < count; ++i) put<Op>(row[i], src);
}

// A clipped piece of a one-pixel line: `count` pixels from `p`, each a step
// along the major axis, plus a step along the minor one whenever the
// remainder passes twice the major length (the rounding of the line).
struct LineWalk {
    QRgb* p;
    std::ptrdiff_t majorStep, minorStep;
    std::int64_t remainder, twoMajor, twoMinor;
    std::int64_t count;
    int phase, on, period;  // dash pattern (period 0: solid)
    bool opaqueGaps;
};

template <RasterOp Op, bool Patterned>
void walkLine(LineWalk w, QRgb pen, QRgb gap) {
    QRgb* p = w.p;
    std::int64_t r = w.remainder;
    int phase = w.phase;
    for (std::int64_t k = w.count;;) {
        if constexpr (Patterned) {
            if (phase < w.on)
                put<Op>(*p, pen);
            else if (w.opaqueGaps)
                put<Op>(*p, gap);
            if (++phase == w.period) phase = 0;
        } else {
            put<Op>(*p, pen);
        }
        if (--k == 0) break;
        r += w.twoMinor;
        // Without a branch: the minor steps of a sloped line do not follow
        // a pattern the processor can guess.
        const std::int64_t carry = -std::int64_t(r >= w.twoMajor);  // all ones or zero
        r -= w.twoMajor & carry;
        p += w.majorStep + (w.minorStep & carry);
    }
}

// A solid line that is at least twice as long as it is wide, as runs of
// pixels that share their minor coordinate: a row fill for a flat line, a
// column for a steep one. Every pixel is written once, so the order within
// a run does not matter for any raster op.
template <RasterOp Op>
void walkRuns(const LineWalk& w, QRgb pen) {
    QRgb* p = w.p;
    std::int64_t r = w.remainder, left = w.count;
    for (;;) {
        // The pixels up to the next minor step: the smallest j >= 1 with
        // r + j * twoMinor >= twoMajor.
        const std::int64_t len =
            w.twoMinor == 0 ? left : std::min(left, (w.twoMajor - r + w.twoMinor - 1) / w.twoMinor);
        if (w.majorStep == 1) {
            fillRow<Op>(p, int(len), pen);
        } else if (w.majorStep == -1) {
            fillRow<Op>(p - (len - 1), int(len), pen);
        } else {
            QRgb* q = p;
            for (std::int64_t i = 0; i < len; ++i, q += w.majorStep) put<Op>(*q, pen);
        }
        left -= len;
        if (left == 0) break;
        p += w.majorStep * len + w.minorStep;
        r += len * w.twoMinor - w.twoMajor;
    }
}

template <RasterOp Op>
void walkLine(const LineWalk& w, QRgb pen, QRgb gap) {
    if (w.period != 0)
        walkLine<Op, true>(w, pen, gap);
    else if (2 * w.twoMinor <= w.twoMajor)
        walkRuns<Op>(w, pen);
    else
        walkLine<Op, false>(w, pen, gap);
}

void walkLine(const LineWalk& w, QRgb pen, QRgb gap, RasterOp op) {
    switch (op) {
        case RasterOp::CopyPen:
            return walkLine<RasterOp::CopyPen>(w, pen, gap);
        case RasterOp::Not:
            return walkLine<RasterOp::Not>(w, pen, gap);
        case RasterOp::XorPen:
            return walkLine<RasterOp::XorPen>(w, pen, gap);
        case RasterOp::NotXorPen:
            return walkLine<RasterOp::NotXorPen>(w, pen, gap);
    }
}

// The clipping arithmetic works in 128 bits: twice a length times a
// coordinate does not fit 64 bits for the widest int coordinates.
__extension__ typedef __int128 Wide;

// The ceiling of a / b for b > 0.
inline Wide ceilDiv(Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// The k (0 <= k < n) whose coordinate a0 + s * k lies in [lo, hi).
void majorRange(Wide a0, int s, Wide lo, Wide hi, Wide& from, Wide& to) {
    if (s > 0) {
        from = std::max(from, lo - a0);
        to = std::min(to, hi - a0);
    } else {
        from = std::max(from, a0 - hi + 1);
        to = std::min(to, a0 - lo + 1);
    }
}

// One line of drawText after the prefix rule: what is shown, and which
// character (if any) is underlined.
struct PrefixedLine {
    QString text;
    int underline = -1;
};

PrefixedLine applyPrefix(const QString& line, bool prefix) {
    if (!prefix) return {line, -1};
    PrefixedLine out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'&') {
            if (i + 1 >= line.size()) break;  // a trailing "&" shows nothing
            ++i;
            if (line[i] != u'&') out.underline = int(out.text.size());
        }
        out.text += line[i];
    }
    return out;
}

}  // namespace

PenStyle penStyleFromMarkType(int markType) {
    switch (markType) {
        case 0:
            return PenStyle::Solid;
        case 1:
            return PenStyle::Dash;
        case 2:
            return PenStyle::Dot;
        default:
            return PenStyle::Null;
    }
}

QString fromAnsi(std::string_view text) { return QString::fromStdString(cp1252ToUtf8(text)); }

std::string toAnsi(const QString& text) { return utf8ToCp1252Lossy(text.toStdString()); }

QFont systemFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        int size = 13;
        for (int ps = 16; ps >= 8; --ps) {
            f.setPixelSize(ps);
            if (QFontMetrics(f).height() <= 16) {
                size = ps;
                break;
            }
        }
        f.setPixelSize(size);
        return f;
    }();
    return font;
}

QFont fontFromRecord(const FontRecord& record) {
    QFont f;
    QString face = fromAnsi(record.faceName());
    f.setFamily(face.isEmpty() ? QStringLiteral("DejaVu Sans") : face);
    int h = record.height();
    if (h < 0) {
        f.setPixelSize(std::max(1, -h));
    } else if (h > 0) {
        // A cell height: scale from the font's own cell-to-em ratio.
        QFont probe = f;
        probe.setPixelSize(100);
        double ratio = QFontMetricsF(probe).height() / 100.0;
        f.setPixelSize(std::max(1, int(std::lround(h / (ratio > 0 ? ratio : 1.0)))));
    } else {
        f.setPixelSize(systemFont().pixelSize());
    }
    int w = record.weight();
    f.setWeight(w <= 0 ? QFont::Normal : QFont::Weight(std::clamp(w, 1, 1000)));
    f.setItalic(record.italic() != 0);
    f.setUnderline(record.underline() != 0);
    f.setStrikeOut(record.strikeOut() != 0);
    return f;
}

FontRecord recordFromFont(const QFont& font, const FontRecord& base, double pixelsPerPoint) {
    FontRecord r = base;
    double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * pixelsPerPoint;
    r.setHeight(std::int16_t(-std::max(1L, std::lround(px))));
    r.setWidth(0);
    r.setWeight(std::int16_t(font.weight()));
    r.setItalic(font.italic() ? 1 : 0);
    r.setUnderline(font.underline() ? 1 : 0);
    r.setStrikeOut(font.strikeOut() ? 1 : 0);
    r.setFaceName(toAnsi(font.family()).substr(0, 31));
    return r;
}

// The twins attached to images, found by the image's address. Most images
// have none, so the count is read before the lock is taken. Every attach and
// detach changes `twinsChanged`, so a canvas made before (the run's canvas
// when the window moves to another screen) looks its image up again.
namespace {

std::mutex twinsLock;
std::vector<std::pair<const QImage*, std::shared_ptr<DeviceTwin>>> twins;
std::atomic<int> twinCount{0};
std::atomic<unsigned> twinsChanged{0};

std::shared_ptr<DeviceTwin> twinOf(const QImage& image) {
    if (twinCount.load(std::memory_order_acquire) == 0) return nullptr;
    std::lock_guard lock(twinsLock);
    for (const auto& [owner, twin] : twins)
        if (owner == &image) return twin;
    return nullptr;
}

// The font of `font` at `ratio` times its size.
QFont scaledFont(const QFont& font, double ratio) {
    QFont f = font;
    if (font.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * ratio))));
    else
        f.setPointSizeF(font.pointSizeF() * ratio);
    return f;
}

}  // namespace

Rect DeviceTwin::toDevice(const Rect& r) const {
    return Rect{toDevice(r.left), toDevice(r.top), toDevice(r.right), toDevice(r.bottom)};
}
QSize DeviceTwin::toDevice(QSize logical) const {
    return QSize(toDevice(logical.width()), toDevice(logical.height()));
}

void attachDeviceTwin(const QImage& image, std::shared_ptr<DeviceTwin> twin) {
    std::lock_guard lock(twinsLock);
    for (auto& entry : twins)
        if (entry.first == &image) {
            entry.second = std::move(twin);
            twinsChanged.fetch_add(1, std::memory_order_release);
            return;
        }
    twins.emplace_back(&image, std::move(twin));
    twinCount.store(int(twins.size()), std::memory_order_release);
    twinsChanged.fetch_add(1, std::memory_order_release);
}

void detachDeviceTwin(const QImage& image) {
    std::lock_guard lock(twinsLock);
    std::erase_if(twins, [&](const auto& entry) { return entry.first == &image; });
    twinCount.store(int(twins.size()), std::memory_order_release);
    twinsChanged.fetch_add(1, std::memory_order_release);
}

struct Canvas::Impl {
    std::unique_ptr<QPainter> painter;
    bool painterOnImage = false;
    // The device path: solid segments that continue one another with the
    // same pen, raster op and clip, drawn as one polyline when something
    // else is drawn (or the canvas ends).
    QPolygon polyline;
    Pen polylinePen;
    RasterOp polylineOp = RasterOp::CopyPen;
    Rect polylineClip;
    // The clip last given to the device painter (set again only on a change).
    std::optional<Rect> appliedClip;
    // The device twin of the image and the canvas on it (made on first use,
    // again when the twin is re-made at another ratio).
    std::shared_ptr<DeviceTwin> twin;
    unsigned twinsSeen = 0;  // twinsChanged when `twin` was looked up
    std::unique_ptr<Canvas> twinCanvas;
    int twinGeneration = 0;
    // On a twin's canvas: the dash patterns in device pixels.
    double patternScale = 1.0;
};

Canvas::Canvas(QImage& image, PixelPath path)
    : d_(std::make_unique<Impl>()), image_(&image), path_(path), device_(&image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            break;
    }
    size_ = image.size();
    clip_ = Rect{0, 0, size_.width(), size_.height()};
    font_ = systemFont();
    d_->twinsSeen = twinsChanged.load(std::memory_order_acquire);
    d_->twin = twinOf(image);
}

// The twin of the image now (only for an image canvas): looked up again
// only when some twin was attached or detached since.
inline DeviceTwin* Canvas::currentTwin() {
    if (twinsChanged.load(std::memory_order_acquire) != d_->twinsSeen) [[unlikely]]
        lookUpTwin();
    return d_->twin.get();
}

void Canvas::lookUpTwin() {
    Impl& d = *d_;
    d.twinsSeen = twinsChanged.load(std::memory_order_acquire);
    d.twin = twinOf(*image_);
    d.twinCanvas.reset();
}

Canvas::Canvas(QPaintDevice& device) : d_(std::make_unique<Impl>()), device_(&device) {
    size_ = QSize(device.width(), device.height());
    clip_ = Rect{0, 0, size_.width(), size_.height()};
    font_ = systemFont();
    d_->painter = std::make_unique<QPainter>(&device);
}

bool Canvas::isPainting() const {
    return image_ != nullptr || (d_->painter && d_->painter->isActive());
}

Canvas::~Canvas() {
    flushPolyline();
    if (d_->painter && d_->painter->isActive()) d_->painter->end();
}

QPainter& Canvas::beginPainter() {
    d_->appliedClip = clip_;
    if (!d_->painter) {
        d_->painter = std::make_unique<QPainter>(image_);
        d_->painterOnImage = true;
    } else if (!d_->painter->isActive()) {
        d_->painter->begin(image_);
    }
    QPainter& p = *d_->painter;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(toQRect(clip_));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return p;
}

void Canvas::endPainter() {
    // The exact path writes pixels itself; a painter on the same image must
    // be finished first.
    if (image_ && d_->painter && d_->painter->isActive()) d_->painter->end();
}

QPainter& Canvas::painter() {
    // What the caller draws cannot be repeated on the twin.
    if (image_ && currentTwin()) d_->twin->stale = true;
    flushPolyline();
    QPainter& p = beginPainter();
    d_->appliedClip.reset();  // the caller may change it
    return p;
}

void Canvas::applyClip(QPainter& p, const Rect& clip) {
    if (d_->appliedClip == clip) return;
    p.setClipRect(toQRect(clip));
    d_->appliedClip = clip;
}

Pen Canvas::setPen(const Pen& pen) {
    Pen old = pen_;
    pen_ = pen;
    penRgb_ = pen_.color.rgb();
    return old;
}
Brush Canvas::setBrush(const Brush& brush) {
    Brush old = brush_;
    brush_ = brush;
    return old;
}
QFont Canvas::setFont(const QFont& font) {
    QFont old = font_;
    font_ = font;
    return old;
}
QColor Canvas::setTextColor(QColor c) {
    QColor old = textColor_;
    textColor_ = c;
    return old;
}
QColor Canvas::setBackgroundColor(QColor c) {
    QColor old = bkColor_;
    bkColor_ = c;
    bkRgb_ = bkColor_.rgb();
    return old;
}
BackgroundMode Canvas::setBackgroundMode(BackgroundMode m) {
    BackgroundMode old = bkMode_;
    bkMode_ = m;
    return old;
}
RasterOp Canvas::setRasterOp(RasterOp op) {
    RasterOp old = rop_;
    rop_ = op;
    return old;
}
unsigned Canvas::setTextAlign(unsigned taFlags) {
    unsigned old = textAlign_;
    textAlign_ = taFlags;
    return old;
}

void Canvas::intersectClipRect(const Rect& r) { clip_ = clip_.intersected(r); }
void Canvas::setClipRect(const Rect& r) {
    clip_ = Rect{0, 0, size_.width(), size_.height()}.intersected(r);
}
void Canvas::clearClip() { clip_ = Rect{0, 0, size_.width(), size_.height()}; }

void Canvas::plot(int x, int y, QColor c) {
    if (!clip_.contains(x, y)) return;
    if (image_) {
        auto* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
        line[x] = combine(line[x], c.rgb(), rop_);
    } else {
        flushPolyline();
        QPainter& p = *d_->painter;
        applyClip(p, clip_);
        p.setCompositionMode(compositionFor(rop_));
        p.fillRect(QRect(x, y, 1, 1), rop_ == RasterOp::Not ? QColor(Qt::white) : c);
    }
}

void Canvas::fillBox(Rect r, QColor c, RasterOp op) {
    r = r.intersected(clip_);
    if (r.isEmpty()) return;
    if (image_) {
        endPainter();
        if (path_ == PixelPath::Fast) {
            fillRows(r, c.rgb(), op);
        } else {
            const QRgb src = c.rgb();
            for (int y = r.top; y < r.bottom; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
                for (int x = r.left; x < r.right; ++x) line[x] = combine(line[x], src, op);
            }
        }
        if (currentTwin()) mirrorBox(r, c, op);
    } else {
        flushPolyline();
        QPainter& p = *d_->painter;
        applyClip(p, clip_);
        p.setCompositionMode(compositionFor(op));
        p.fillRect(toQRect(r), op == RasterOp::Not ? QColor(Qt::white) : c);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

template <RasterOp Op>
static void fillRowsWith(uchar* bits, qsizetype bytesPerLine, const Rect& r, QRgb src) {
    for (int y = r.top; y < r.bottom; ++y)
        fillRow<Op>(reinterpret_cast<QRgb*>(bits + y * bytesPerLine) + r.left, r.width(), src);
}

// r lies inside the image.
void Canvas::fillRows(const Rect& r, QRgb src, RasterOp op) {
    uchar* bits = image_->bits();  // one detach for the whole fill
    const qsizetype bpl = image_->bytesPerLine();
    switch (op) {
        case RasterOp::CopyPen:
            return fillRowsWith<RasterOp::CopyPen>(bits, bpl, r, src);
        case RasterOp::Not:
            return fillRowsWith<RasterOp::Not>(bits, bpl, r, src);
        case RasterOp::XorPen:
            return fillRowsWith<RasterOp::XorPen>(bits, bpl, r, src);
        case RasterOp::NotXorPen:
            return fillRowsWith<RasterOp::NotXorPen>(bits, bpl, r, src);
    }
}

void Canvas::moveTo(int x, int y) {
    pos_ = QPoint(x, y);
    styleStep_ = 0;
}

void Canvas::lineTo(int x, int y) {
    drawSegment(pos_.x(), pos_.y(), x, y);
    pos_ = QPoint(x, y);
}

void Canvas::polyline(std::span<const QPoint> points) {
    const QPoint saved = pos_;
    const int savedStep = styleStep_;
    styleStep_ = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        drawSegment(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
    pos_ = saved;
    styleStep_ = savedStep;
}

void Canvas::drawWideSegment(int x0, int y0, int x1, int y1) {
    QPainter& p = image_ ? beginPainter() : *d_->painter;
    p.setClipRect(toQRect(clip_));
    p.setCompositionMode(compositionFor(rop_));
    QPen qpen(pen_.color, pen_.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(qpen);
    p.drawLine(x0, y0, x1, y1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (image_) endPainter();
}

inline void Canvas::drawPlainSegment(int x0, int y0, int x1, int y1) {
    if (!image_) {
        drawDeviceSegment(x0, y0, x1, y1);
    } else if (pen_.width > 1) {
        drawWideSegment(x0, y0, x1, y1);
    } else if (path_ == PixelPath::Fast) {
        drawImageSegment(x0, y0, x1, y1);
    } else {
        drawReferenceSegment(x0, y0, x1, y1);
    }
}

void Canvas::drawSegment(int x0, int y0, int x1, int y1) {
    if (pen_.style == PenStyle::Null) return;
    if (image_ && currentTwin()) [[unlikely]] {
        const int startStep = styleStep_;
        drawPlainSegment(x0, y0, x1, y1);
        mirrorSegment(x0, y0, x1, y1, startStep);
        return;
    }
    drawPlainSegment(x0, y0, x1, y1);
}

void Canvas::dashPattern(int& on, int& period) const {
    on = period = 0;
    const double s = d_->patternScale;
    auto scaled = [s](int n) { return s == 1.0 ? n : std::max(1, int(std::lround(n * s))); };
    if (pen_.style == PenStyle::Dash) on = scaled(kDashOn), period = on + scaled(kDashOff);
    if (pen_.style == PenStyle::Dot) on = scaled(kDotOn), period = on + scaled(kDotOff);
}

// The canvas on the twin with this canvas's state: the clip scaled, the
// pen, colours, modes and raster op the same. Null while the twin is stale.
Canvas* Canvas::twinCanvas() {
    Impl& d = *d_;
    DeviceTwin& twin = *d.twin;
    if (twin.stale || twin.image.isNull()) return nullptr;
    if (!d.twinCanvas || d.twinGeneration != twin.generation) {
        d.twinCanvas = std::make_unique<Canvas>(twin.image);
        d.twinCanvas->d_->patternScale = twin.ratio;
        d.twinGeneration = twin.generation;
    }
    Canvas& t = *d.twinCanvas;
    t.size_ = twin.image.size();
    t.clip_ = twin.toDevice(clip_).intersected(Rect{0, 0, t.size_.width(), t.size_.height()});
    t.pen_ = pen_;
    t.penRgb_ = penRgb_;
    t.textColor_ = textColor_;
    t.bkColor_ = bkColor_;
    t.bkRgb_ = bkRgb_;
    t.bkMode_ = bkMode_;
    t.rop_ = rop_;
    return &t;
}

void Canvas::mirrorBox(const Rect& r, QColor c, RasterOp op) {
    if (Canvas* t = twinCanvas()) t->fillBox(d_->twin->toDevice(r), c, op);
}

// A one-pixel line becomes the same line walked at the device's resolution,
// repeated side by side along its minor axis as many times as the scaled
// pixel is thick: parallel walks that never share a pixel, each leaving out
// the scaled end pixel, the dash pattern scaled and in the same phase. A
// logical pixel v covers the device pixels toDevice(v) .. toDevice(v + 1) - 1,
// so a walk towards smaller coordinates starts at the last of them.
void Canvas::mirrorSegment(int x0, int y0, int x1, int y1, int startStep) {
    Canvas* t = twinCanvas();
    if (!t) return;
    const DeviceTwin& twin = *d_->twin;
    if (pen_.width > 1) {
        // The centre of the logical pixel, with a pen as many times wider.
        auto centre = [&](int v) { return (twin.toDevice(v) + twin.toDevice(v + 1)) / 2; };
        t->pen_.width = std::max(1, int(std::lround(pen_.width * twin.ratio)));
        t->drawWideSegment(centre(x0), centre(y0), centre(x1), centre(y1));
        return;
    }
    int dx0 = twin.toDevice(x0), dy0 = twin.toDevice(y0);
    int dx1 = twin.toDevice(x1), dy1 = twin.toDevice(y1);
    const bool xMajor = std::abs(std::int64_t(dx1) - dx0) >= std::abs(std::int64_t(dy1) - dy0);
    if (xMajor && x1 < x0) dx0 = twin.toDevice(x0 + 1) - 1, dx1 = twin.toDevice(x1 + 1) - 1;
    if (!xMajor && y1 < y0) dy0 = twin.toDevice(y0 + 1) - 1, dy1 = twin.toDevice(y1 + 1) - 1;
    // A horizontal or vertical line covers just the device rows (columns)
    // of its logical ones, as a fill there would; a sloped one is as thick
    // everywhere (at 150 % the pixels are alternately one and two wide).
    const bool sloped = x0 != x1 && y0 != y1;
    const int extent =
        xMajor ? twin.toDevice(y0 + 1) - twin.toDevice(y0) : twin.toDevice(x0 + 1) - dx0;
    const int thickness = std::max(1, sloped ? int(std::lround(twin.ratio)) : extent);
    const int step = int(std::lround(startStep * twin.ratio));
    for (int k = 0; k < thickness; ++k) {
        t->styleStep_ = step;
        if (xMajor)
            t->drawImageSegment(dx0, dy0 + k, dx1, dy1 + k);
        else
            t->drawImageSegment(dx0 + k, dy0, dx1 + k, dy1);
    }
}

void Canvas::flushPolyline() {
    Impl& d = *d_;
    if (d.polyline.isEmpty()) return;
    QPainter& p = *d.painter;
    applyClip(p, d.polylineClip);
    p.setCompositionMode(compositionFor(d.polylineOp));
    const Pen& pen = d.polylinePen;
    if (pen.width > 1)
        p.setPen(QPen(pen.color, pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(QPen(pen.color, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawPolyline(d.polyline);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.polyline.clear();
}

void Canvas::drawDeviceSegment(int x0, int y0, int x1, int y1) {
    Impl& d = *d_;
    if (pen_.width > 1 || pen_.style == PenStyle::Solid) {
        // Solid segments go into the polyline; a segment that does not
        // continue it (or another pen, op or clip) starts a new one.
        const bool continues = !d.polyline.isEmpty() && d.polyline.last() == QPoint(x0, y0) &&
                               d.polylinePen == pen_ && d.polylineOp == rop_ &&
                               d.polylineClip == clip_;
        if (!continues) {
            flushPolyline();
            d.polyline << QPoint(x0, y0);
            d.polylinePen = pen_;
            d.polylineOp = rop_;
            d.polylineClip = clip_;
        }
        d.polyline << QPoint(x1, y1);
        return;
    }
    // Dashed and dotted lines: each its own line, the pattern starting anew.
    flushPolyline();
    QPainter& p = *d.painter;
    applyClip(p, clip_);
    p.setCompositionMode(compositionFor(rop_));
    QPen qpen(pen_.color, 1, Qt::SolidLine, Qt::FlatCap);
    if (pen_.style == PenStyle::Dash) qpen.setDashPattern({double(kDashOn), double(kDashOff)});
    if (pen_.style == PenStyle::Dot) qpen.setDashPattern({double(kDotOn), double(kDotOff)});
    p.setPen(qpen);
    p.setBackgroundMode(bkMode_ == BackgroundMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(bkColor_);
    p.drawLine(x0, y0, x1, y1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The pixels of the line are k = 0 .. n-1 (n the longer of the two lengths,
// so the end pixel is left out): along the major axis a0 + k, along the minor
// one b0 + round(k * db / da) with halves rounded up. Only the k whose pixel
// lies in the clip rectangle are walked; the dash pattern still moves on by n.
void Canvas::drawImageSegment(int x0, int y0, int x1, int y1) {
    const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
    const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = adx >= ady;
    const std::int64_t n = std::max(adx, ady);
    if (n == 0) return;
    int on = 0, period = 0;
    dashPattern(on, period);
    const int startStep = styleStep_;
    if (period != 0) styleStep_ = int((std::int64_t(styleStep_) + n) % period);

    const Rect& c = clip_;
    if (c.isEmpty()) return;
    const std::int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    const int sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
    const std::int64_t da = xMajor ? adx : ady, db = xMajor ? ady : adx;
    const int aLo = xMajor ? c.left : c.top, aHi = xMajor ? c.right : c.bottom;
    const int bLo = xMajor ? c.top : c.left, bHi = xMajor ? c.bottom : c.right;

    // The common case, both ends inside the clip: every pixel of the line is.
    std::int64_t from = 0, to = n, q = 0, remainder = da;
    if (!c.contains(x0, y0) || !c.contains(x1, y1)) {
        Wide f = 0, t = n;
        majorRange(a0, sa, aLo, aHi, f, t);
        if (f >= t) return;
        // The minor steps q(k) = floor((2 k db + da) / (2 da)) that stay inside.
        const Wide qLo = sb > 0 ? bLo - b0 : b0 - bHi + 1;
        const Wide qHi = sb > 0 ? bHi - 1 - b0 : b0 - bLo;
        if (qHi < 0 || qHi < qLo) return;
        const Wide twoDa = 2 * Wide(da), twoDb = 2 * Wide(db);
        if (qLo > 0) {
            if (db == 0) return;
            f = std::max(f, ceilDiv(twoDa * qLo - da, twoDb));
        }
        if (db > 0) t = std::min(t, ceilDiv(twoDa * (qHi + 1) - da, twoDb));
        if (f >= t) return;
        const Wide num = f * twoDb + da;
        from = std::int64_t(f);
        to = std::int64_t(t);
        q = std::int64_t(num / twoDa);
        remainder = std::int64_t(num % twoDa);
    }
    const int a = int(a0 + sa * std::int64_t(from)), b = int(b0 + sb * q);
    const int x = xMajor ? a : b, y = xMajor ? b : a;

    endPainter();
    uchar* bits = image_->bits();  // one detach for the whole line
    const std::ptrdiff_t stride = image_->bytesPerLine() / std::ptrdiff_t(sizeof(QRgb));
    QRgb* p = reinterpret_cast<QRgb*>(bits) + y * stride + x;
    const std::int64_t count = to - from;
    LineWalk w{};
    w.p = p;
    w.majorStep = xMajor ? sa : sa * stride;
    w.minorStep = xMajor ? sb * stride : sb;
    w.remainder = remainder;
    w.twoMajor = 2 * da;
    w.twoMinor = 2 * db;
    w.count = count;
    w.on = on;
    w.period = period;
    w.phase = period ? int((startStep + from) % period) : 0;
    w.opaqueGaps = bkMode_ == BackgroundMode::Opaque;
    walkLine(w, penRgb_, bkRgb_, rop_);
}

// One pixel at a time, each checked against the clip and converted: the
// plain form of the line rule that the fast walk is checked against.
void Canvas::drawReferenceSegment(int x0, int y0, int x1, int y1) {
    endPainter();
    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int n = std::max(adx, ady);  // pixels drawn: the end pixel is left out
    int on = 0, period = 0;
    dashPattern(on, period);
    const bool opaqueGaps = bkMode_ == BackgroundMode::Opaque;
    for (int k = 0; k < n; ++k) {
        int x, y;
        if (adx >= ady) {
            x = x0 + sx * k;
            y = y0 + sy * int((2LL * k * ady + adx) / (2LL * adx));
        } else {
            y = y0 + sy * k;
            x = x0 + sx * int((2LL * k * adx + ady) / (2LL * ady));
        }
        if (period == 0) {
            plot(x, y, pen_.color);
        } else {
            bool dash = (styleStep_ % period) < on;
            if (dash)
                plot(x, y, pen_.color);
            else if (opaqueGaps)
                plot(x, y, bkColor_);
            styleStep_ = (styleStep_ + 1) % period;
        }
    }
}

void Canvas::rectangle(const Rect& r) {
    if (r.isEmpty()) return;
    if (pen_.style == PenStyle::Null) {
        if (!brush_.hollow)
            fillBox(Rect{r.left, r.top, r.right - 1, r.bottom - 1}, brush_.color, rop_);
        return;
    }
    if (!brush_.hollow)
        fillBox(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush_.color, rop_);
    // The outline as one closed path: each side excludes its end pixel, so
    // every border pixel is drawn exactly once (which matters for inversion).
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    const QPoint savedPos = pos_;
    const int savedStep = styleStep_;
    styleStep_ = 0;
    if (r.width() == 1 || r.height() == 1) {
        // A one-pixel-wide rectangle is its single row or column.
        fillBox(Rect{l, t, r.right, r.bottom}, pen_.color, rop_);
    } else {
        drawSegment(l, t, rr, t);
        drawSegment(rr, t, rr, b);
        drawSegment(rr, b, l, b);
        drawSegment(l, b, l, t);
    }
    pos_ = savedPos;
    styleStep_ = savedStep;
}

void Canvas::fillRect(const Rect& r, const Brush& brush) {
    if (brush.hollow) return;
    fillBox(r, brush.color, RasterOp::CopyPen);
}

void Canvas::invertRect(const Rect& r) { fillBox(r, Qt::white, RasterOp::Not); }

void Canvas::setPixel(int x, int y, QColor c) {
    if (image_) endPainter();
    const RasterOp saved = rop_;
    rop_ = RasterOp::CopyPen;
    plot(x, y, c);
    rop_ = saved;
    if (image_ && clip_.contains(x, y) && currentTwin())
        mirrorBox(Rect{x, y, x + 1, y + 1}, c, RasterOp::CopyPen);
}

QColor Canvas::pixel(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= size_.width() || y >= size_.height()) return QColor();
    return QColor::fromRgb(image_->pixel(x, y));
}

QSize Canvas::textExtent(const QString& text) const {
    QFontMetrics fm(font_, device_);
    return QSize(fm.horizontalAdvance(text), fm.height());
}
int Canvas::textHeight() const { return QFontMetrics(font_, device_).height(); }
int Canvas::averageCharWidth() const { return QFontMetrics(font_, device_).averageCharWidth(); }
int Canvas::ascent() const { return QFontMetrics(font_, device_).ascent(); }

// Width of a run with tabs expanded to stops every tabWidth from tabOrigin.
static int runWidth(const QFontMetrics& fm, const QString& text, int x, int tabOrigin, int tabWidth,
                    bool expandTabs) {
    if (!expandTabs || tabWidth <= 0) return fm.horizontalAdvance(text);
    int cx = x;
    const QStringList parts = text.split(u'\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) cx = tabOrigin + ((cx - tabOrigin) / tabWidth + 1) * tabWidth;
        cx += fm.horizontalAdvance(parts[i]);
    }
    return cx - x;
}

void Canvas::drawRun(int x, int y, const QString& text, int tabOrigin, int tabWidth,
                     bool expandTabs, int underlineIndex) {
    QFontMetrics fm(font_, device_);
    const int w = runWidth(fm, text, x, tabOrigin, tabWidth, expandTabs);
    if (bkMode_ == BackgroundMode::Opaque)
        fillBox(Rect{x, y, x + w, y + fm.height()}, bkColor_, RasterOp::CopyPen);
    if (!image_) flushPolyline();
    QPainter& p = image_ ? beginPainter() : *d_->painter;
    applyClip(p, clip_);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(font_);
    p.setPen(textColor_);
    p.setBackgroundMode(Qt::TransparentMode);
    const int baseline = y + fm.ascent();
    int cx = x;
    int index = 0;  // character index within the whole run (for the underline)
    const QStringList parts = expandTabs && tabWidth > 0 ? text.split(u'\t') : QStringList{text};
    std::vector<int> starts;  // where each part begins, for the twin
    std::optional<Rect> underline;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            cx = tabOrigin + ((cx - tabOrigin) / tabWidth + 1) * tabWidth;
            ++index;  // the tab
        }
        const QString& part = parts[i];
        starts.push_back(cx);
        if (!part.isEmpty()) p.drawText(QPoint(cx, baseline), part);
        if (underlineIndex >= index && underlineIndex < index + part.size()) {
            const int k = underlineIndex - index;
            const int ux = cx + fm.horizontalAdvance(part.left(k));
            const int uw = std::max(1, fm.horizontalAdvance(part.mid(k, 1)));
            const int uy = baseline + std::max(1, fm.underlinePos());
            const int uh = std::max(1, fm.lineWidth());
            p.fillRect(QRect(ux, uy, uw, uh), textColor_);
            underline = Rect{ux, uy, ux + uw, uy + uh};
        }
        cx += fm.horizontalAdvance(part);
        index += int(part.size());
    }
    if (!image_) return;
    endPainter();
    // On the twin: each part at the scaled place in the scaled font, the
    // baseline as far below the scaled top of the cell as the font's ascent.
    Canvas* t = currentTwin() ? twinCanvas() : nullptr;
    if (!t) return;
    const DeviceTwin& twin = *d_->twin;
    const QFont deviceFont = scaledFont(font_, twin.ratio);
    QPainter& tp = t->beginPainter();
    tp.setFont(deviceFont);
    tp.setPen(textColor_);
    tp.setBackgroundMode(Qt::TransparentMode);
    const int deviceBaseline = twin.toDevice(y) + QFontMetrics(deviceFont, &twin.image).ascent();
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!parts[i].isEmpty())
            tp.drawText(QPoint(twin.toDevice(starts[std::size_t(i)]), deviceBaseline), parts[i]);
    if (underline) tp.fillRect(toQRect(twin.toDevice(*underline)), textColor_);
    t->endPainter();
}

void Canvas::textOut(int x, int y, const QString& text) {
    QFontMetrics fm(font_, device_);
    const int w = fm.horizontalAdvance(text);
    if ((textAlign_ & ta::kCenter) == ta::kCenter)
        x -= w / 2;
    else if (textAlign_ & ta::kRight)
        x -= w;
    if ((textAlign_ & ta::kBaseline) == ta::kBaseline)
        y -= fm.ascent();
    else if (textAlign_ & ta::kBottom)
        y -= fm.height();
    drawRun(x, y, text, x, 0, false, -1);
}

int Canvas::drawText(const QString& text, Rect& rect, unsigned flags, int tabChars) {
    QFontMetrics fm(font_, device_);
    const bool single = flags & dt::kSingleLine;
    const bool expandTabs = flags & dt::kExpandTabs;
    const int tabWidth = std::max(1, tabChars) * std::max(1, fm.averageCharWidth());
    const int lineHeight = fm.height() + ((flags & dt::kExternalLeading) ? fm.leading() : 0);

    QStringList rawLines;
    if (single) {
        QString t = text;
        t.remove(u'\r');
        t.remove(u'\n');
        rawLines << t;
    } else {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        rawLines = t.split(u'\n');
    }
    std::vector<PrefixedLine> lines;
    lines.reserve(rawLines.size());
    int maxWidth = 0;
    std::vector<int> widths;
    for (const QString& raw : rawLines) {
        lines.push_back(applyPrefix(raw, !(flags & dt::kNoPrefix)));
        int w = runWidth(fm, lines.back().text, rect.left, rect.left, tabWidth, expandTabs);
        widths.push_back(w);
        maxWidth = std::max(maxWidth, w);
    }
    const int total = lineHeight * int(lines.size());
    if (flags & dt::kCalcRect) {
        rect.right = rect.left + maxWidth;
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    if (single && (flags & dt::kVCenter)) y = rect.top + (rect.height() - lineHeight) / 2;
    if (single && (flags & dt::kBottom)) y = rect.bottom - lineHeight;

    const Rect savedClip = clip_;
    if (!(flags & dt::kNoClip)) clip_ = clip_.intersected(rect);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int x = rect.left;
        if (flags & dt::kRight)
            x = rect.right - widths[i];
        else if (flags & dt::kCenter)
            x = rect.left + (rect.width() - widths[i]) / 2;
        // Tab stops count from where the line starts, as its width was measured.
        if (!clip_.isEmpty())
            drawRun(x, y + lineHeight * int(i), lines[i].text, x, tabWidth, expandTabs,
                    lines[i].underline);
    }
    clip_ = savedClip;
    return (y - rect.top) + total;
}

}  // namespace velmor
