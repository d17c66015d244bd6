// SPDX-License-Identifier: GPL-3.0-or-later
// The fast pixel path of Canvas against its plain per-pixel path: random
// scenes (lines of every slope and length, polylines, rectangles, fills,
// inversions, pen styles with both background modes, every raster op,
// clips partly or wholly off the image, an occasional wide pen or text run
// in between) drawn with both on the same starting picture must leave the
// same bits in every pixel, and the same pen position. The same scenes on
// an image with a device twin: the logical pixels are those without one,
// the twin of an axis-parallel scene is the logical picture scaled, and a
// scene of inversions drawn twice leaves the twin as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "test_application.h"

using namespace velmor;

namespace {

// The shared application has to exist before text is drawn on an image, so the tests call this
// first.
QApplication& app() { return velmor::testing::platformTestApp(); }

// describe() prints the kind as a number, so this order is the key to a failure message: 0 is
// SetPen, 7 is LineTo. New kinds inserted in the middle shift the numbers after them.
enum class OpKind {
    SetPen,
    SetRop,
    SetBackground,
    IntersectClip,
    SetClip,
    ClearClip,
    MoveTo,
    LineTo,
    Polyline,
    Rectangle,
    FillRect,
    InvertRect,
    SetPixel,
    Text
};

// One drawing call as plain data, so that the same call can be replayed on several canvases and
// printed on failure. Depending on the kind, a to d hold left, top, right and bottom or just x and
// y; apply() reads only the fields its kind uses.
struct Op {
    OpKind kind;
    int a = 0, b = 0, c = 0, d = 0;
    Pen pen;
    Brush brush;
    RasterOp rop = RasterOp::CopyPen;
    BackgroundMode mode = BackgroundMode::Opaque;
    QColor color;
    std::vector<QPoint> points;
};

// Makes random scenes from one generator, so a seed fixes size, picture and calls together. Any
// draw added, dropped or moved changes what follows it, and a scene number then stands for another
// scene. The distributions may also differ between standard libraries.
class SceneMaker {
  public:
    explicit SceneMaker(std::uint32_t seed) : rng_(seed) {}

    // Both ends are included, so uniform(0, 3) can give four values.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return uniform(0, 99) < percent; }
    QColor color() { return QColor::fromRgb(QRgb(rng_()) | 0xFF000000u); }

    // Mostly near the image, sometimes far off it on either side.
    QPoint point(int w, int h) {
        // Eight points in a hundred may lie thousands of pixels away; the others stay within 12
        // pixels of the image, for example x from -12 to 52 at width 40.
        if (chance(8)) return {uniform(-5000, 5000), uniform(-5000, 5000)};
        return {uniform(-12, w + 12), uniform(-12, h + 12)};
    }
    // From `from`: horizontal, vertical, diagonal or any slope.
    QPoint pointFrom(QPoint from, int w, int h) {
        QPoint p = point(w, h);
        // Horizontal, vertical and diagonal get one sixth of the draws apiece, and the remaining
        // half keeps the free point.
        switch (uniform(0, 5)) {
            case 0:
                return {p.x(), from.y()};
            case 1:
                return {from.x(), p.y()};
            case 2: {
                // A diagonal moves x and y by the same amount. From (5, 5) with t = -3 it ends at
                // (2, 2) or (2, 8).
                const int t = uniform(-w - 12, w + 12);
                return {from.x() + t, from.y() + (chance(50) ? t : -t)};
            }
            default:
                return p;
        }
    }
    Rect rect(int w, int h) {
        QPoint p = point(w, h), q = point(w, h);
        // Four rectangles in five have their corners sorted. They can still be empty, when both
        // points share an x or a y.
        if (chance(80))
            return Rect{std::min(p.x(), q.x()), std::min(p.y(), q.y()), std::max(p.x(), q.x()),
                        std::max(p.y(), q.y())};
        return Rect{p.x(), p.y(), q.x(), q.y()};  // possibly inverted: empty
    }

    // apply() puts the four numbers back into a Rect in this same order.
    static void setRect(Op& op, const Rect& r) {
        op.a = r.left, op.b = r.top, op.c = r.right, op.d = r.bottom;
    }

    // Builds 1 to 24 calls. pick is a percentage compared with rising limits, so the share of a
    // kind is the gap to the limit before it: LineTo has 70 - 40 = 30 percent, Text 1 percent.
    std::vector<Op> scene(int w, int h) {
        std::vector<Op> ops;
        // Follows the end of the last MoveTo or LineTo, so that pointFrom() can make lines that
        // really are horizontal, vertical or diagonal from there.
        QPoint pos(0, 0);
        const int n = uniform(1, 24);
        for (int i = 0; i < n; ++i) {
            Op op{};
            const int pick = uniform(0, 99);
            if (pick < 10) {
                op.kind = OpKind::SetPen;
                const PenStyle styles[] = {PenStyle::Solid, PenStyle::Dash, PenStyle::Dot,
                                           PenStyle::Null};
                // Widths are mostly 0 or 1, the thin pens; about one pen in twenty is 2 or 3 wide,
                // which mixes wide lines in between the thin ones.
                op.pen = Pen::styled(styles[uniform(0, 3)], color(),
                                     chance(5) ? uniform(2, 3) : uniform(0, 1));
            } else if (pick < 17) {
                op.kind = OpKind::SetRop;
                // The cast relies on the raster ops having the values 0 to 3. A further op would
                // not be drawn until the upper bound is raised.
                op.rop = RasterOp(uniform(0, 3));
            } else if (pick < 21) {
                op.kind = OpKind::SetBackground;
                op.mode = chance(50) ? BackgroundMode::Opaque : BackgroundMode::Transparent;
                op.color = color();
            } else if (pick < 25) {
                op.kind = OpKind::IntersectClip;
                setRect(op, rect(w, h));
            } else if (pick < 28) {
                op.kind = OpKind::SetClip;
                setRect(op, rect(w, h));
            } else if (pick < 30) {
                op.kind = OpKind::ClearClip;
            } else if (pick < 40) {
                op.kind = OpKind::MoveTo;
                pos = point(w, h);
                op.a = pos.x(), op.b = pos.y();
            } else if (pick < 70) {
                op.kind = OpKind::LineTo;
                pos = pointFrom(pos, w, h);
                op.a = pos.x(), op.b = pos.y();
            } else if (pick < 78) {
                op.kind = OpKind::Polyline;
                QPoint p = point(w, h);
                op.points.push_back(p);
                // p is assigned inside the call, so the next segment starts where this one ended.
                // With k = 0 the polyline has a single point.
                for (int k = uniform(0, 8); k > 0; --k) op.points.push_back(p = pointFrom(p, w, h));
            } else if (pick < 86) {
                op.kind = OpKind::Rectangle;
                setRect(op, rect(w, h));
                op.brush = chance(30) ? Brush::hollowBrush() : Brush::solid(color());
            } else if (pick < 91) {
                op.kind = OpKind::FillRect;
                setRect(op, rect(w, h));
                op.brush = chance(10) ? Brush::hollowBrush() : Brush::solid(color());
            } else if (pick < 95) {
                op.kind = OpKind::InvertRect;
                setRect(op, rect(w, h));
            } else if (pick < 99) {
                op.kind = OpKind::SetPixel;
                const QPoint p = point(w, h);
                op.a = p.x(), op.b = p.y();
                op.color = color();
            } else {
                op.kind = OpKind::Text;
                const QPoint p = point(w, h);
                op.a = p.x(), op.b = p.y();
            }
            ops.push_back(std::move(op));
        }
        return ops;
    }

    // The starting pictures draw from the same generator, which ties them to the seed as well.
    std::mt19937& rng() { return rng_; }

  private:
    std::mt19937 rng_;
};

// Carries out one call on a canvas. It draws no random numbers, so two canvases given the same
// list get identical calls.
void apply(Canvas& c, const Op& op) {
    // Built for every kind, though only the clip and rectangle calls use it; for a point, right
    // and bottom are just 0.
    const Rect r{op.a, op.b, op.c, op.d};
    switch (op.kind) {
        case OpKind::SetPen:
            c.setPen(op.pen);
            break;
        case OpKind::SetRop:
            c.setRasterOp(op.rop);
            break;
        case OpKind::SetBackground:
            c.setBackgroundMode(op.mode);
            c.setBackgroundColor(op.color);
            break;
        case OpKind::IntersectClip:
            c.intersectClipRect(r);
            break;
        case OpKind::SetClip:
            c.setClipRect(r);
            break;
        case OpKind::ClearClip:
            c.clearClip();
            break;
        case OpKind::MoveTo:
            c.moveTo(op.a, op.b);
            break;
        case OpKind::LineTo:
            c.lineTo(op.a, op.b);
            break;
        case OpKind::Polyline:
            c.polyline(op.points);
            break;
        case OpKind::Rectangle:
            // The brush is set on the canvas right before the rectangle and stays there, whereas
            // FillRect hands its brush over with the call.
            c.setBrush(op.brush);
            c.rectangle(r);
            break;
        case OpKind::FillRect:
            c.fillRect(r, op.brush);
            break;
        case OpKind::InvertRect:
            c.invertRect(r);
            break;
        case OpKind::SetPixel:
            c.setPixel(op.a, op.b, op.color);
            break;
        case OpKind::Text:
            c.textOut(op.a, op.b, QStringLiteral("Ag"));
            break;
    }
}

// Writes a scene on one line, for instance "6(3,4,0,0) 7(10,4,0,0) " for a move to (3, 4) and a
// line to (10, 4). Colours, brushes and background modes are left out, so the scene number is
// needed to rebuild it in full.
std::string describe(const std::vector<Op>& ops) {
    std::ostringstream out;
    for (const Op& op : ops) {
        out << int(op.kind) << "(" << op.a << "," << op.b << "," << op.c << "," << op.d;
        if (op.kind == OpKind::SetPen)
            out << " style " << int(op.pen.style) << " width " << op.pen.width;
        if (op.kind == OpKind::SetRop) out << " op " << int(op.rop);
        for (const QPoint& p : op.points) out << " " << p.x() << ":" << p.y();
        out << ") ";
    }
    return out.str();
}

// The first differing pixel, or an empty text.
std::string firstDifference(const QImage& a, const QImage& b) {
    // Both pictures must have 32-bit pixels and b must be at least as large as a, since the loops
    // run over the size of a.
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // Equal rows are passed over as a whole, which keeps the usual case of equal pictures
        // fast. The comparison takes in the top byte of a pixel too, not just its colour.
        if (std::memcmp(la, lb, std::size_t(a.width()) * sizeof(QRgb)) == 0) continue;
        for (int x = 0; x < a.width(); ++x)
            if (la[x] != lb[x]) {
                std::ostringstream out;
                // The words are fixed: "fast" is the first argument and "reference" the second. In
                // the twin tests they name other pictures, such as the twin and the scaled image.
                out << "pixel " << x << "," << y << ": fast " << std::hex << la[x] << " reference "
                    << lb[x];
                return out.str();
            }
    }
    return {};
}

TEST(CanvasPaths, FastAndReferencePathsDrawTheSamePixels) {
    app();
    constexpr int kScenes = 12000;
    int failures = 0;
    // Five failing scenes are enough to see a pattern; going on could flood the log with
    // thousands.
    for (int scene = 0; scene < kScenes && failures < 5; ++scene) {
        // The large odd factor spreads neighbouring scene numbers over the 32-bit range, wrapping
        // round on overflow. Scene 0 gets seed 17, scene 1 gets 2654435778.
        SceneMaker maker(std::uint32_t(scene) * 2654435761u + 17u);
        const int w = maker.uniform(1, 72), h = maker.uniform(1, 48);
        // The opaque and the alpha format both occur, about four to one.
        QImage start(w, h, maker.chance(80) ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(start.scanLine(y));
            // Random content so that every raster op shows what it does.
            for (int x = 0; x < w; ++x) line[x] = QRgb(maker.rng()()) | 0xFF000000u;
        }
        const std::vector<Op> ops = maker.scene(w, h);
        // Deep copies, so that drawing on one picture cannot show in the other.
        QImage fast = start.copy(), reference = start.copy();
        QPoint fastPos, referencePos;
        {
            // The two canvases live in a block of their own and are gone before the pictures are
            // compared.
            Canvas f(fast, PixelPath::Fast);
            Canvas r(reference, PixelPath::Reference);
            // The paths take turns call by call. Pen, clip, position and pattern belong to the
            // canvas, so neither disturbs the other.
            for (const Op& op : ops) {
                apply(f, op);
                apply(r, op);
            }
            fastPos = f.position();
            referencePos = r.position();
        }
        const std::string diff = firstDifference(fast, reference);
        // The pen position is compared as well, because a wrong one may leave no trace in the
        // pixels when no line follows.
        if (!diff.empty() || fastPos != referencePos) {
            ++failures;
            ADD_FAILURE() << "scene " << scene << " (" << w << "x" << h << "): " << diff << "\n  "
                          << describe(ops);
        }
    }
}

// Lines far longer than the image (one end a long way off) are clipped
// before they are walked and still land on the pixels of the rule.
TEST(CanvasPaths, FarOffLinesLandOnTheSamePixels) {
    app();
    // Flat, steep, exactly diagonal and right-to-left lines, one that starts inside the image, and
    // one that rises. The ends are up to 123457 pixels away on an image of 40 by 30.
    const QPoint ends[][2] = {{{-100000, 3}, {100000, 20}},       {{5, -90000}, {30, 90000}},
                              {{-70000, -70000}, {70000, 70000}}, {{80000, -3}, {-80000, 31}},
                              {{20, 15}, {-123457, 98765}},       {{-99999, 24}, {99999, 7}}};
    for (const auto& e : ends) {
        for (PenStyle style : {PenStyle::Solid, PenStyle::Dot, PenStyle::Dash}) {
            QImage fast(40, 30, QImage::Format_RGB32), reference;
            fast.fill(Qt::white);
            reference = fast.copy();
            QPoint pos[2];
            int i = 0;
            for (auto [image, path] :
                 {std::pair{&fast, PixelPath::Fast}, std::pair{&reference, PixelPath::Reference}}) {
                // A new canvas for each path, so the dash pattern starts afresh in both.
                Canvas c(*image, path);
                c.setPen(Pen::styled(style, Qt::red));
                // The clip is smaller than the image, so lines must be cut at its edges and not
                // merely at those of the image.
                c.intersectClipRect(Rect{2, 1, 37, 29});
                c.moveTo(e[0]);
                c.lineTo(e[1]);
                c.lineTo(e[1] + QPoint(25, 0));  // the pattern goes on where it stopped
                pos[i++] = c.position();
            }
            EXPECT_EQ(firstDifference(fast, reference), "")
                << e[0].x() << "," << e[0].y() << " to " << e[1].x() << "," << e[1].y() << " style "
                << int(style);
            EXPECT_EQ(pos[0], pos[1]);
        }
    }
}

// A random starting picture for a scene.
QImage startingPicture(SceneMaker& maker, int w, int h) {
    // Takes its random numbers after the size and before the scene. The alpha is set to 0xFF and
    // only the colours vary.
    QImage start(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(start.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = QRgb(maker.rng()()) | 0xFF000000u;
    }
    return start;
}

// A twin of `image` at `ratio`, attached for as long as it lives.
struct AttachedTwin {
    // Keeps a reference to the image, so the image must outlive this object.
    AttachedTwin(const QImage& image, double ratio) : image(image) {
        // The ratio goes in first, because toDevice() on the next line works out the size of the
        // twin with it.
        twin->ratio = ratio;
        // The fast transformation copies pixels without blending, so at ratio 2 a logical pixel
        // becomes a block of 2 by 2. Twin and image thus agree before anything is drawn.
        twin->image = image.scaled(twin->toDevice(image.size()), Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation);
        attachDeviceTwin(image, twin);
    }
    // Detaching here also covers the checks that return early with a failure text.
    ~AttachedTwin() { detachDeviceTwin(image); }
    const QImage& image;
    std::shared_ptr<DeviceTwin> twin = std::make_shared<DeviceTwin>();
};

// The scene with every line horizontal or vertical, thin pens and no text:
// the pictures whose twin at a whole ratio is the logical one scaled.
std::vector<Op> axisParallel(std::vector<Op> ops) {
    // Holds the pen position after rewriting. The original ends no longer apply once a line before
    // them has been bent.
    QPoint pos(0, 0);
    auto parallel = [](QPoint from, QPoint to) {
        // The parity of x + y picks the direction without drawing a random number. From (3, 4), a
        // target of (10, 7) has the odd sum 17 and becomes (10, 4), while (10, 6) has the even sum
        // 16 and becomes (3, 6). A negative odd sum gives -1, which counts as odd too.
        return (to.x() + to.y()) % 2 ? QPoint(to.x(), from.y()) : QPoint(from.x(), to.y());
    };
    std::vector<Op> out;
    for (Op& op : ops) {
        if (op.kind == OpKind::Text) continue;
        // A width of 2 or 3 is cut to 1, and 0 stays 0.
        if (op.kind == OpKind::SetPen) op.pen.width = std::min(op.pen.width, 1);
        if (op.kind == OpKind::MoveTo) pos = QPoint(op.a, op.b);
        if (op.kind == OpKind::LineTo) {
            pos = parallel(pos, QPoint(op.a, op.b));
            op.a = pos.x(), op.b = pos.y();
        }
        // Starts at the second point, as the first has nothing to be parallel to. Point i - 1 has
        // already been rewritten, so the chain stays joined.
        for (std::size_t i = 1; i < op.points.size(); ++i)
            op.points[i] = parallel(op.points[i - 1], op.points[i]);
        out.push_back(std::move(op));
    }
    return out;
}

// Runs `check` on `count` random scenes (each with its own maker, size and
// starting picture); it returns what went wrong, or an empty text. Stops
// after five failures.
template <class Check>
void forScenes(int count, std::uint32_t salt, Check check) {
    int failures = 0;
    for (int scene = 0; scene < count && failures < 5; ++scene) {
        // The salt gives each test its own scenes although all of them count from 0.
        SceneMaker maker(std::uint32_t(scene) * 2654435761u + salt);
        const int w = maker.uniform(1, 72), h = maker.uniform(1, 48);
        QImage image = startingPicture(maker, w, h);
        // The check gets the generator after size and picture were drawn from it, and it may draw
        // on the image directly, as nothing here uses the image afterwards.
        const std::string failure = check(scene, maker, image);
        if (!failure.empty()) {
            ++failures;
            ADD_FAILURE() << "scene " << scene << " (" << w << "x" << h << "): " << failure;
        }
    }
}

TEST(CanvasTwin, LeavesTheLogicalPixelsAsWithoutIt) {
    app();
    forScenes(3000, 5u, [](int scene, SceneMaker& maker, QImage& twinned) -> std::string {
        const std::vector<Op> ops = maker.scene(twinned.width(), twinned.height());
        // Every third scene runs at 1.5, where logical pixels do not cover whole device pixels;
        // the others run at 2.
        const double ratio = scene % 3 == 0 ? 1.5 : 2.0;
        // Copied before the twin is attached, so this picture is drawn without one.
        QImage plain = twinned.copy();
        AttachedTwin twin(twinned, ratio);
        {
            Canvas p(plain), t(twinned);
            for (const Op& op : ops) {
                apply(p, op);
                apply(t, op);
            }
        }
        // Drawing may change the pixels of the twin but not its size, which must still fit the
        // logical size at this ratio.
        if (twin.twin->image.size() != twin.twin->toDevice(plain.size())) return "twin resized";
        const std::string diff = firstDifference(twinned, plain);
        return diff.empty() ? diff : diff + " at " + std::to_string(ratio) + "\n  " + describe(ops);
    });
}

TEST(CanvasTwin, AnAxisParallelSceneIsTheLogicalPictureScaled) {
    app();
    forScenes(3000, 11u, [](int scene, SceneMaker& maker, QImage& image) -> std::string {
        const std::vector<Op> ops = axisParallel(maker.scene(image.width(), image.height()));
        // Even scenes use 2 and odd ones 3. The ratio has to be whole, or the scaled picture would
        // have blocks of uneven size to match.
        const int ratio = 2 + scene % 2;
        AttachedTwin twin(image, ratio);
        {
            Canvas c(image);
            for (const Op& op : ops) apply(c, op);
        }
        const QImage scaled =
            image.scaled(image.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // The expected twin is made from the logical picture after drawing, so this compares the
        // two results with each other; whether the logical picture itself is right is left to the
        // other tests.
        const std::string diff = firstDifference(twin.twin->image, scaled);
        return diff.empty() ? diff : diff + " at " + std::to_string(ratio) + "\n  " + describe(ops);
    });
}

// Lines of every slope and style, rectangles and fills, all inverting:
// drawn twice they leave both pictures as they were.
TEST(CanvasTwin, InversionsDrawnTwiceRestoreBothPictures) {
    app();
    forScenes(2000, 3u, [](int scene, SceneMaker& maker, QImage& image) -> std::string {
        std::vector<Op> ops;
        // Drops what would store a colour instead of inverting: pixels, text, fills and rectangles
        // with a solid brush. SetRop goes too, since it would end the Not set below. Moves, pens,
        // backgrounds and clips stay, as they decide which pixels are hit.
        for (Op& op : maker.scene(image.width(), image.height()))
            if (op.kind != OpKind::SetRop && op.kind != OpKind::FillRect &&
                op.kind != OpKind::SetPixel && op.kind != OpKind::Text &&
                !(op.kind == OpKind::Rectangle && !op.brush.hollow))
                ops.push_back(std::move(op));
        const QImage before = image.copy();
        AttachedTwin twin(image, scene % 4 == 0 ? 1.5 : 2.0);
        // A deep copy, as the scene is drawn into the twin's own image.
        const QImage twinBefore = twin.twin->image.copy();
        // A pixel hit k times in one round is hit 2k times in both, and an even number of
        // inversions restores it, even where lines cross. The new canvas per round matters: pen,
        // clip, position and pattern must start the same, or the second round would hit other
        // pixels.
        for (int round = 0; round < 2; ++round) {
            Canvas c(image);
            c.setRasterOp(RasterOp::Not);
            for (const Op& op : ops) apply(c, op);
        }
        // The two texts are joined, so the result is empty only if both pictures were restored.
        const std::string diff =
            firstDifference(image, before) + firstDifference(twin.twin->image, twinBefore);
        return diff.empty() ? diff : diff + "\n  " + describe(ops);
    });
}

}  // namespace
