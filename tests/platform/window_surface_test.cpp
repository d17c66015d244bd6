// SPDX-License-Identifier: GPL-3.0-or-later
// The window surface at device pixel ratios 1 and 2: at 1 there is only the
// logical image; at 2 the surface keeps a twin at twice the resolution that
// has the lines, the curve and the text where the scaled logical ones are,
// while the logical image stays pixel for pixel what it is at ratio 1.
#include "platform/window_surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include "platform/canvas.h"
#include "test_application.h"

using namespace velmor;

namespace {

QApplication& app() { return velmor::testing::platformTestApp(); }

constexpr int kWidth = 240, kHeight = 160;
const QRgb kCurve = qRgb(255, 0, 0);
const Rect kPlot{40, 30, 220, 140};
const Rect kLabel{0, 20, 38, 40};

// A small graph: frame, dashed grid, a sloped curve clipped to the plot, a
// label in the system font on an opaque background.
void drawGraph(Canvas& c) {
    c.setBackgroundColor(Qt::white);
    c.setPen(Pen::solid(Qt::black));
    c.setBrush(Brush::solid(Qt::white));
    c.rectangle(kPlot);
    c.setPen(Pen::styled(PenStyle::Dash, QColor(128, 128, 128)));
    for (int x = kPlot.left + 30; x < kPlot.right; x += 30) {
        c.moveTo(x, kPlot.top);
        c.lineTo(x, kPlot.bottom);
    }
    c.setPen(Pen::solid(QColor::fromRgb(kCurve)));
    {
        const Rect saved = c.clipRect();
        c.intersectClipRect(kPlot);
        const std::vector<QPoint> curve = {{41, 130}, {70, 60},   {95, 125},
                                           {130, 35}, {160, 150}, {219, 90}};
        c.moveTo(curve.front());
        for (const QPoint& p : curve) c.lineTo(p);
        c.setClipRect(saved);
    }
    c.setBackgroundMode(BackgroundMode::Opaque);
    c.drawText(QStringLiteral("  1 uA"), kLabel, dt::kRight | dt::kTop);
}

QImage plainGraph() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(WindowSurface::backgroundColor());
    Canvas c(image);
    drawGraph(c);
    return image;
}

// An aligned block of ratio x ratio device pixels that is neither all of
// one colour nor another: the twin is more than the logical image enlarged.
int mixedBlocks(const QImage& device, int ratio, const Rect& area) {
    int mixed = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const QRgb first = device.pixel(x * ratio, y * ratio);
            bool same = true;
            for (int j = 0; j < ratio; ++j)
                for (int i = 0; i < ratio; ++i)
                    same = same && device.pixel(x * ratio + i, y * ratio + j) == first;
            mixed += !same;
        }
    return mixed;
}

struct SurfaceAtTwo : ::testing::Test {
    void SetUp() override {
        surface.setClientSize(kWidth, kHeight);
        surface.onResize = [this](int w, int h) { resizes.push_back(QSize(w, h)); };
        surface.forceDeviceRatio(2);
    }
    const QImage& device() { return *surface.deviceImage(); }
    QApplication& application = app();  // before the widget
    WindowSurface surface;
    std::vector<QSize> resizes;
};

TEST(WindowSurface, AtRatioOneHasOnlyTheLogicalImage) {
    app();
    WindowSurface surface;
    surface.setClientSize(kWidth, kHeight);
    EXPECT_EQ(surface.deviceRatio(), 1.0);
    EXPECT_EQ(surface.deviceImage(), nullptr);
    drawGraph(*surface.canvas());
    EXPECT_EQ(surface.image(), plainGraph());
    // Forced back to 1 from 2, the twin goes again.
    surface.forceDeviceRatio(2);
    ASSERT_NE(surface.deviceImage(), nullptr);
    surface.forceDeviceRatio(1);
    EXPECT_EQ(surface.deviceImage(), nullptr);
}

// The canvas of a run lives across a move to another screen.
TEST(WindowSurface, ACanvasMadeBeforeARatioChangeDrawsAtTheNewRatio) {
    app();
    WindowSurface surface;
    surface.setClientSize(kWidth, kHeight);
    auto c = surface.canvas();
    surface.forceDeviceRatio(2);
    c->setPen(Pen::solid(QColor::fromRgb(kCurve)));
    c->moveTo(10, 10);
    c->lineTo(50, 10);
    EXPECT_EQ(surface.deviceImage()->pixel(99, 21), kCurve);
    surface.forceDeviceRatio(1);
    c->lineTo(50, 30);  // on the logical image alone again
    EXPECT_EQ(surface.image().pixel(50, 29), kCurve);
}

// At 150 % logical pixels are alternately one and two device pixels wide:
// a sloped curve is still equally thick all along.
TEST(WindowSurface, AtOneAndAHalfASlopedLineIsEquallyThickAllAlong) {
    app();
    WindowSurface surface;
    surface.setClientSize(kWidth, kHeight);
    surface.forceDeviceRatio(1.5);
    {
        auto c = surface.canvas();
        c->setPen(Pen::solid(QColor::fromRgb(kCurve)));
        c->moveTo(10, 21);  // a row one device pixel high
        c->lineTo(200, 90);
    }
    const QImage& device = *surface.deviceImage();
    for (int x = 15; x < 300; ++x) {
        int n = 0;
        for (int y = 0; y < device.height(); ++y) n += device.pixel(x, y) == kCurve;
        EXPECT_EQ(n, 2) << "column " << x;
    }
}

TEST_F(SurfaceAtTwo, TheNewRatioIsDrawnAnewAsAfterAResize) {
    EXPECT_EQ(resizes, std::vector<QSize>{QSize(kWidth, kHeight)});
    EXPECT_EQ(surface.deviceRatio(), 2.0);
    EXPECT_EQ(device().size(), QSize(2 * kWidth, 2 * kHeight));
    // Until then the twin shows the logical picture enlarged.
    EXPECT_EQ(device(), surface.image().scaled(device().size()));
}

TEST_F(SurfaceAtTwo, TheLogicalImageIsThatOfRatioOne) {
    drawGraph(*surface.canvas());
    EXPECT_EQ(surface.image(), plainGraph());
}

TEST_F(SurfaceAtTwo, TheTwinHasTheLinesAndTheCurveWhereTheScaledOnesAre) {
    drawGraph(*surface.canvas());
    const QImage& logical = surface.image();
    // Frame and grid lines are horizontal or vertical: exactly their blocks
    // (but where the curve crosses them).
    auto nearCurve = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (logical.pixel(x + dx, y + dy) == kCurve) return true;
        return false;
    };
    for (int x = kPlot.left; x < kPlot.right; ++x)
        for (int y : {kPlot.top, kPlot.bottom - 1})
            for (int j = 0; j < 4 && !nearCurve(x, y); ++j)
                EXPECT_EQ(device().pixel(2 * x + j % 2, 2 * y + j / 2), logical.pixel(x, y))
                    << x << "," << y;
    for (int y = kPlot.top + 1; y < kPlot.bottom - 1; ++y)
        for (int j = 0; j < 4 && !nearCurve(kPlot.left + 30, y); ++j)
            EXPECT_EQ(device().pixel(2 * (kPlot.left + 30) + j % 2, 2 * y + j / 2),
                      logical.pixel(kPlot.left + 30, y))
                << y;
    // The curve: every logical curve pixel has curve in its block, every
    // device curve pixel lies at most one device pixel off such a block,
    // and the curve is walked at the device's resolution, not enlarged.
    int curvePixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (logical.pixel(x, y) != kCurve) continue;
            ++curvePixels;
            bool found = false;
            for (int j = 0; j < 4; ++j)
                found |= device().pixel(2 * x + j % 2, 2 * y + j / 2) == kCurve;
            EXPECT_TRUE(found) << x << "," << y;
        }
    EXPECT_GT(curvePixels, 300);
    for (int y = 0; y < device().height(); ++y)
        for (int x = 0; x < device().width(); ++x) {
            if (device().pixel(x, y) != kCurve) continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int lx = (x + dx) / 2, ly = (y + dy) / 2;
                    near |= logical.valid(lx, ly) && logical.pixel(lx, ly) == kCurve;
                }
            EXPECT_TRUE(near) << x << "," << y;
            // Nothing of the curve outside the scaled plot clip.
            EXPECT_TRUE(x >= 2 * kPlot.left && x < 2 * kPlot.right && y >= 2 * kPlot.top &&
                        y < 2 * kPlot.bottom);
        }
    EXPECT_GT(mixedBlocks(device(), 2, kPlot), 50);
}

TEST_F(SurfaceAtTwo, TextIsDrawnAtTheDeviceResolution) {
    drawGraph(*surface.canvas());
    // Dark pixels of the label inside its scaled rectangle and nowhere near it
    // outside; their height about twice the logical one.
    auto darkRows = [](const QImage& image, const Rect& r, int& top, int& bottom) {
        top = r.bottom, bottom = r.top;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
    };
    int lt, lb, dt, db;
    darkRows(surface.image(), kLabel, lt, lb);
    darkRows(device(), Rect{0, 0, 2 * kPlot.left - 2, 2 * kLabel.bottom + 10}, dt, db);
    ASSERT_LT(lt, lb);
    ASSERT_LT(dt, db);
    EXPECT_GE(dt, 2 * kLabel.top);
    EXPECT_LE(db, 2 * kLabel.bottom);
    EXPECT_NEAR(db - dt, 2 * (lb - lt), 3);
    EXPECT_GT(mixedBlocks(device(), 2, kLabel), 10);
}

TEST_F(SurfaceAtTwo, AnInvertedCrossDrawnTwiceVanishes) {
    drawGraph(*surface.canvas());
    const QImage logical = surface.image().copy(), twin = device().copy();
    auto cross = [&] {
        auto c = surface.canvas();
        c->intersectClipRect(kPlot);
        c->setRasterOp(RasterOp::Not);
        c->setPen(Pen::styled(PenStyle::Dot, Qt::black));
        c->moveTo(100, kPlot.top);
        c->lineTo(100, kPlot.bottom);
        c->moveTo(kPlot.left, 77);
        c->lineTo(kPlot.right, 77);
        c->moveTo(kPlot.left, kPlot.top);
        c->lineTo(kPlot.right, kPlot.bottom);  // sloped, across the others
        c->invertRect(Rect{90, 70, 110, 84});
    };
    cross();
    EXPECT_NE(device(), twin);
    EXPECT_EQ(device().pixel(2 * 100, 2 * 50), ~twin.pixel(2 * 100, 2 * 50) | 0xFF000000u);
    cross();
    EXPECT_EQ(surface.image(), logical);
    EXPECT_EQ(device(), twin);
}

TEST_F(SurfaceAtTwo, AResizeGrowsTheTwinWithThePictureInItsCorner) {
    drawGraph(*surface.canvas());
    const QImage twin = device().copy();
    surface.setClientSize(kWidth + 50, kHeight + 20);
    ASSERT_EQ(device().size(), QSize(2 * (kWidth + 50), 2 * (kHeight + 20)));
    EXPECT_EQ(device().copy(0, 0, 2 * kWidth, 2 * kHeight), twin);
    EXPECT_EQ(device().pixel(2 * kWidth + 10, 5), WindowSurface::backgroundColor().rgb());
    // A canvas made after the resize draws on the whole of both.
    auto c = surface.canvas();
    c->fillRect(Rect{kWidth + 40, kHeight + 10, kWidth + 50, kHeight + 20}, QColor(1, 2, 3));
    EXPECT_EQ(device().pixel(2 * (kWidth + 50) - 1, 2 * (kHeight + 20) - 1), qRgb(1, 2, 3));
}

TEST_F(SurfaceAtTwo, APainterDrawingIsShownFromTheLogicalPixels) {
    {
        auto c = surface.canvas();
        c->painter().fillRect(QRect(10, 10, 5, 5), QColor(9, 8, 7));
    }
    surface.grab();  // a paint
    EXPECT_EQ(device(), surface.image().scaled(device().size()));
    EXPECT_EQ(device().pixel(21, 21), qRgb(9, 8, 7));
}

}  // namespace
