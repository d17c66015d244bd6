// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel tests of the graph on an offscreen surface of 790 x 525 pixels,
// which gives a plot rectangle of 700 x 400 pixels at (70, 100).
#include "drawing/graph_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "graph_test_host.h"

namespace velmor {
namespace {

// Where two pictures differ: the number of pixels and their bounding box.
std::string difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int n = 0, l = a.width(), t = a.height(), r = -1, bt = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), bt = std::max(bt, y);
            }
    if (n == 0) return "";
    return std::to_string(n) + " pixels in x " + std::to_string(l) + ".." + std::to_string(r) +
           ", y " + std::to_string(t) + ".." + std::to_string(bt);
}

const QRgb kBackground = qRgb(255, 255, 200);
const QRgb kMark = qRgb(0, 0, 255);
const QRgb kLine = qRgb(255, 0, 0);

class GraphViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::testApp();
        host.settings.setBackgroundColor({255, 255, 200});
        host.settings.setMarkColor({0, 0, 255});
        host.settings.setLineColor({255, 0, 0});
        host.settings.setMarkType(GlobalSettings::kMarkSolid);
        host.setAxes("0", "100 s", "-1", "1 uA");
        view.recreateCurvePen();
        view.resize(790, 525);
    }
    // Columns of the plot interior in row y that hold `colour`, as offsets from left.
    std::vector<int> columnsWith(int y, QRgb colour) const {
        std::vector<int> out;
        for (int x = p().left + 1; x < p().right - 1; ++x)
            if (host.surface.pixel(x, y) == colour) out.push_back(x - p().left);
        return out;
    }
    std::vector<int> rowsWith(int x, QRgb colour) const {
        std::vector<int> out;
        for (int y = p().top + 1; y < p().bottom - 1; ++y)
            if (host.surface.pixel(x, y) == colour) out.push_back(y - p().top);
        return out;
    }
    int countIn(const Rect& r, QRgb colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += host.surface.pixel(x, y) == colour;
        return n;
    }
    const Rect& p() const { return view.plotRect(); }
    void addPoint(double t, double i) { ASSERT_TRUE(host.points.append({t, i})); }

    test::TestGraphHost host;
    GraphView view{host};
};

TEST_F(GraphViewTest, FrameOfTheDefaultAxes) {
    view.repaintGraph();
    ASSERT_EQ(p(), (Rect{70, 100, 770, 500}));
    // Black border, background inside.
    EXPECT_EQ(host.surface.pixel(p().left, 301), qRgb(0, 0, 0));
    // Lines drawn after the border cover it: the zero row reaches the left edge.
    EXPECT_EQ(host.surface.pixel(p().left, 300), kMark);
    EXPECT_EQ(host.surface.pixel(p().right - 1, 301), qRgb(0, 0, 0));
    EXPECT_EQ(host.surface.pixel(400, p().top), qRgb(0, 0, 0));
    EXPECT_EQ(host.surface.pixel(401, p().bottom - 1), qRgb(0, 0, 0));
    EXPECT_EQ(host.surface.pixel(p().right, 300), qRgb(255, 255, 255));  // outside
    // Time 0 is the left edge: no zero line beside the border; nine grid columns.
    EXPECT_EQ(host.surface.pixel(p().left + 1, 130), kBackground);
    EXPECT_EQ(columnsWith(130, kMark),
              (std::vector<int>{70, 140, 210, 280, 350, 420, 490, 560, 630}));
    // Current zero at bottom - 200, rows every 40 pixels, none on the edges.
    EXPECT_EQ(rowsWith(p().left + 35, kMark),
              (std::vector<int>{40, 80, 120, 160, 200, 240, 280, 320, 360}));
    EXPECT_EQ(host.surface.pixel(p().left + 35, p().bottom - 200), kMark);
    // The button-face box right of the command buttons.
    EXPECT_EQ(host.surface.pixel(600, 22), qRgb(0, 0, 0));
    EXPECT_EQ(host.surface.pixel(700, 30), graphButtonFaceColor().rgb());
    // Status fields and cursors.
    EXPECT_EQ(host.status[902], "1000 V");
    for (int id = 903; id <= 906; ++id) EXPECT_EQ(host.status.at(id), "") << id;
    EXPECT_EQ(host.cursorsForgotten, 1);
    EXPECT_EQ(host.immediateShows, 1);
}

TEST_F(GraphViewTest, GridAnchorsAtTheLeftEdgeWithoutTimeZero) {
    host.setAxes("10", "20 s", "-1", "1 uA");
    view.repaintGraph();
    EXPECT_EQ(columnsWith(130, kMark),
              (std::vector<int>{70, 140, 210, 280, 350, 420, 490, 560, 630}));
    host.setAxes("-50", "50 s", "-1", "1 uA");
    view.repaintGraph();
    // The zero line in the middle (solid) and the grid on both sides of it.
    EXPECT_EQ(columnsWith(130, kMark),
              (std::vector<int>{70, 140, 210, 280, 350, 420, 490, 560, 630}));
    EXPECT_EQ(host.surface.pixel(p().left + 350, p().top + 1), kMark);
}

TEST_F(GraphViewTest, GridStyles) {
    struct Case {
        std::int16_t markType;
        bool allMark, someMark;
    };
    const Case cases[] = {{GlobalSettings::kMarkSolid, true, true},
                          {GlobalSettings::kMarkDash, false, true},
                          {GlobalSettings::kMarkDot, false, true},
                          {GlobalSettings::kMarkNone, false, false},
                          {77, false, false}};  // a damaged value: no grid line
    std::vector<int> runs;
    for (const auto& c : cases) {
        host.settings.setMarkType(c.markType);
        view.repaintGraph();
        // A grid column away from the zero row.
        const Rect column{p().left + 140, p().top + 1, p().left + 141, p().top + 199};
        const int marks = countIn(column, kMark);
        const int gaps = countIn(column, kBackground);
        EXPECT_EQ(marks + gaps, column.height()) << c.markType;
        EXPECT_EQ(marks == column.height(), c.allMark) << c.markType;
        EXPECT_EQ(marks > 0, c.someMark) << c.markType;
        // The zero row is always solid.
        EXPECT_EQ(
            countIn(Rect{p().left + 1, p().bottom - 200, p().right - 1, p().bottom - 199}, kMark),
            p().width() - 2)
            << c.markType;
        // Longest run of mark pixels: dashes are longer than dots.
        int longest = 0, run = 0;
        for (int y = column.top; y < column.bottom; ++y) {
            run = host.surface.pixel(column.left, y) == kMark ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        runs.push_back(longest);
    }
    EXPECT_GT(runs[1], runs[2]);
}

TEST_F(GraphViewTest, CurveSkipsTminAndShiftMovesItAQuarterOfTheHeight) {
    addPoint(0.0, 0.8e-6);  // exactly tmin: x = left, not drawn
    addPoint(10.0, 0.0);
    addPoint(50.0, 0.0);
    addPoint(100.0, -0.8e-6);  // exactly tmax: not drawn either
    view.repaintGraph();
    EXPECT_EQ(columnsWith(p().bottom - 200, kLine).front(), 70);
    EXPECT_EQ(countIn(Rect{p().left, p().top, p().left + 70, p().bottom}, kLine), 0);
    // The curve ends at the last drawn point (end pixel excluded).
    EXPECT_EQ(columnsWith(p().bottom - 200, kLine).back(), 349);
    EXPECT_EQ(countIn(Rect{p().left + 351, p().top, p().right, p().bottom}, kLine), 0);

    host.method.setCurrentShift(0.5e-6);
    view.repaintGraph();
    EXPECT_EQ(countIn(Rect{p().left, p().bottom - 200, p().right, p().bottom - 199}, kLine), 0);
    EXPECT_EQ(columnsWith(p().bottom - 300, kLine).front(), 70);
    // The zero line stays where it was.
    EXPECT_EQ(host.surface.pixel(p().left + 20, p().bottom - 200), kMark);
}

TEST_F(GraphViewTest, MirroredAxesFlipTheCurve) {
    host.setAxes("100", "0 s", "1", "-1 uA");
    addPoint(10.0, 0.5e-6);
    addPoint(20.0, 0.5e-6);
    view.repaintGraph();
    // Time 10 s lies 70 pixels left of the right edge; +0.5 uA a quarter below the middle.
    const int row = p().bottom - 100;
    EXPECT_EQ(host.surface.pixel(p().right - 70, row), kLine);
    EXPECT_EQ(host.surface.pixel(p().right - 139, row), kLine);
    EXPECT_EQ(host.surface.pixel(p().right - 140, row), kMark);  // the end pixel is a grid column
    EXPECT_EQ(host.surface.pixel(p().left + 20, p().bottom - 200), kMark);
}

TEST_F(GraphViewTest, ShorterLabelLeavesNoRemnant) {
    struct Case {
        const char *longText, *shortText;
        void (MethodParams::*set)(std::string_view);
    };
    // The shortest texts each label can hold after the longest ones.
    const Case cases[] = {{"-123456.789 ms", "0", &MethodParams::setTimeMinText},
                          {"123456789 ms", "1s", &MethodParams::setTimeMaxText},
                          {"-100000.5 nA", "0", &MethodParams::setCurrentMinText},
                          {"100000.5 nA", "1A", &MethodParams::setCurrentMaxText}};
    for (const auto& c : cases) {
        const MethodParams before = host.method;
        (host.method.*c.set)(c.longText);
        view.repaintGraph();
        (host.method.*c.set)(c.shortText);
        view.repaintGraph();
        const QImage after = host.surface.copy();

        host.resizeSurface(790, 525);
        view.repaintGraph();
        EXPECT_EQ(difference(after, host.surface), "") << c.shortText;
        host.method = before;
    }
    // The label is there at all: dark text pixels in the time max rectangle.
    const Rect timeMax{p().right - 60, p().bottom, p().right, p().bottom + 20};
    EXPECT_GT(countIn(timeMax, qRgb(0, 0, 0)), 0);
}

TEST_F(GraphViewTest, ResizeLeavesNothingOfTheOldPicture) {
    // The window keeps its surface across a size change, cropped or grown.
    auto refit = [this](int width, int height) {
        QImage fitted(width, height, QImage::Format_RGB32);
        fitted.fill(Qt::white);
        for (int y = 0; y < std::min(height, host.surface.height()); ++y)
            for (int x = 0; x < std::min(width, host.surface.width()); ++x)
                fitted.setPixel(x, y, host.surface.pixel(x, y));
        host.surface = fitted;
        view.resize(width, height);
    };
    const std::pair<int, int> sizes[] = {{820, 560}, {700, 600}, {900, 480}, {500, 300}};
    view.resize(820, 560);
    host.resizeSurface(820, 560);
    view.repaintGraph();
    for (const auto& [width, height] : sizes) {
        refit(width, height);
        view.repaintGraph();
        const QImage shown = host.surface.copy();
        host.resizeSurface(width, height);
        view.repaintGraph();
        EXPECT_EQ(difference(shown, host.surface), "") << width << " x " << height;
    }
}

TEST_F(GraphViewTest, TinyClientAreaDrawsAndEnds) {
    for (int height : {0, 50, 104, 124, 125, 126}) {
        host.resizeSurface(790, std::max(height, 1));
        view.resize(790, height);
        addPoint(host.points.size() + 1.0, 0.0);
        view.repaintGraph();
        EXPECT_EQ(p().top, 100);
    }
    host.resizeSurface(790, 60);
    view.resize(790, 60);
    host.settings.setAxisPartition(0);  // damaged: clamped, no division by zero
    view.repaintGraph();
    SUCCEED();
}

TEST_F(GraphViewTest, LiveCurveMatchesTheFullRepaint) {
    const int n = 400;
    view.beginRunDrawing();
    ASSERT_TRUE(view.holdsRunSurface());
    for (int k = 0; k < n; ++k) {
        const double t = 0.25 * k;
        const double i = 0.9e-6 * std::sin(k / 20.0) + (k == 200 ? 5e-6 : 0.0);
        addPoint(t, i);
        view.runPlotPoint(t, i);
    }
    view.endRunDrawing();
    const QImage live = host.surface.copy();
    view.repaintGraph();
    EXPECT_EQ(live, host.surface);
    EXPECT_GT(countIn(p(), kLine), 300);
    // Nothing of the curve outside the plot (the 5 uA spike is clipped).
    EXPECT_EQ(countIn(Rect{0, 0, 790, p().top}, kLine), 0);
}

TEST_F(GraphViewTest, RepaintDuringARunStartsANewPolylineAtTheNextSample) {
    view.beginRunDrawing();
    for (int k = 1; k <= 5; ++k) {
        addPoint(10.0 * k, 0.0);
        view.runPlotPoint(10.0 * k, 0.0);
    }
    view.repaintGraph();
    EXPECT_TRUE(view.startNewLine());
    const QImage before = host.surface.copy();
    addPoint(60.0, 0.5e-6);
    view.runPlotPoint(60.0, 0.5e-6);  // only moves the pen
    EXPECT_EQ(before, host.surface);
    addPoint(70.0, 0.5e-6);
    view.runPlotPoint(70.0, 0.5e-6);
    EXPECT_EQ(host.surface.pixel(p().left + 420, p().bottom - 300), kLine);
    // The step from 50 s to 60 s was never drawn.
    EXPECT_EQ(
        countIn(Rect{p().left + 351, p().bottom - 299, p().left + 420, p().bottom - 200}, kLine),
        0);
    // The change is shown at once, within the plot.
    EXPECT_EQ(host.shown.back(),
              (Rect{p().left + 420, p().bottom - 300, p().left + 491, p().bottom - 299}));
    view.endRunDrawing();
    EXPECT_FALSE(view.holdsRunSurface());
}

TEST_F(GraphViewTest, RunSurfaceFollowsAResizedWindow) {
    view.beginRunDrawing();
    addPoint(10.0, 0.0);
    view.runPlotPoint(10.0, 0.0);
    host.resizeSurface(400, 300);  // the window surface is re-made smaller
    view.resize(400, 300);
    view.repaintGraph();
    for (int k = 2; k < 100; ++k) {
        addPoint(k, 0.9e-6 * std::sin(k));
        view.runPlotPoint(k, 0.9e-6 * std::sin(k));
    }
    // Drawn inside the new plot only.
    EXPECT_GT(countIn(p(), kLine), 0);
    EXPECT_EQ(countIn(Rect{p().right, 0, 400, 300}, kLine), 0);
    EXPECT_EQ(countIn(Rect{0, p().bottom, 400, 300}, kLine), 0);
}

}  // namespace
}  // namespace velmor
