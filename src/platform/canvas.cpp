#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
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

struct Canvas::Impl {
    std::unique_ptr<QPainter> painter;
    bool painterOnImage = false;
};

Canvas::Canvas(QImage& image) : d_(std::make_unique<Impl>()), image_(&image), device_(&image) {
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
    if (d_->painter && d_->painter->isActive()) d_->painter->end();
}

QPainter& Canvas::beginPainter() {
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

QPainter& Canvas::painter() { return beginPainter(); }

Pen Canvas::setPen(const Pen& pen) {
    Pen old = pen_;
    pen_ = pen;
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
        QPainter& p = *d_->painter;
        p.setClipRect(toQRect(clip_));
        p.setCompositionMode(compositionFor(rop_));
        p.fillRect(QRect(x, y, 1, 1), rop_ == RasterOp::Not ? QColor(Qt::white) : c);
    }
}

void Canvas::fillBox(Rect r, QColor c, RasterOp op) {
    r = r.intersected(clip_);
    if (r.isEmpty()) return;
    if (image_) {
        endPainter();
        const QRgb src = c.rgb();
        for (int y = r.top; y < r.bottom; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
            for (int x = r.left; x < r.right; ++x) line[x] = combine(line[x], src, op);
        }
    } else {
        QPainter& p = *d_->painter;
        p.setClipRect(toQRect(clip_));
        p.setCompositionMode(compositionFor(op));
        p.fillRect(toQRect(r), op == RasterOp::Not ? QColor(Qt::white) : c);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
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

void Canvas::drawSegment(int x0, int y0, int x1, int y1) {
    if (pen_.style == PenStyle::Null) return;
    if (pen_.width > 1) {
        drawWideSegment(x0, y0, x1, y1);
        return;
    }
    if (!image_) {
        QPainter& p = *d_->painter;
        p.setClipRect(toQRect(clip_));
        p.setCompositionMode(compositionFor(rop_));
        QPen qpen(pen_.color, 1, Qt::SolidLine, Qt::FlatCap);
        if (pen_.style == PenStyle::Dash) qpen.setDashPattern({double(kDashOn), double(kDashOff)});
        if (pen_.style == PenStyle::Dot) qpen.setDashPattern({double(kDotOn), double(kDotOff)});
        p.setPen(qpen);
        p.setBackgroundMode(bkMode_ == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                              : Qt::TransparentMode);
        p.setBackground(bkColor_);
        p.drawLine(x0, y0, x1, y1);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    endPainter();
    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int n = std::max(adx, ady);  // pixels drawn: the end pixel is left out
    int on = 0, period = 0;
    if (pen_.style == PenStyle::Dash) on = kDashOn, period = kDashOn + kDashOff;
    if (pen_.style == PenStyle::Dot) on = kDotOn, period = kDotOn + kDotOff;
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
    QPainter& p = image_ ? beginPainter() : *d_->painter;
    p.setClipRect(toQRect(clip_));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(font_);
    p.setPen(textColor_);
    p.setBackgroundMode(Qt::TransparentMode);
    const int baseline = y + fm.ascent();
    int cx = x;
    int index = 0;  // character index within the whole run (for the underline)
    const QStringList parts = expandTabs && tabWidth > 0 ? text.split(u'\t') : QStringList{text};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            cx = tabOrigin + ((cx - tabOrigin) / tabWidth + 1) * tabWidth;
            ++index;  // the tab
        }
        const QString& part = parts[i];
        if (!part.isEmpty()) p.drawText(QPoint(cx, baseline), part);
        if (underlineIndex >= index && underlineIndex < index + part.size()) {
            const int k = underlineIndex - index;
            const int ux = cx + fm.horizontalAdvance(part.left(k));
            const int uw = std::max(1, fm.horizontalAdvance(part.mid(k, 1)));
            const int uy = baseline + std::max(1, fm.underlinePos());
            p.fillRect(QRect(ux, uy, uw, std::max(1, fm.lineWidth())), textColor_);
        }
        cx += fm.horizontalAdvance(part);
        index += int(part.size());
    }
    if (image_) endPainter();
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
