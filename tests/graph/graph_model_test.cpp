// SPDX-License-Identifier: GPL-3.0-or-later
// The graph's numbers: plot rectangle, mapping, zero lines, grid, labels,
// the partition text and the set-up preview curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/method_params.h"
#include "core/units.h"
#include "graph/activation_click.h"
#include "graph/curve_plotter.h"
#include "graph/graph_frame.h"
#include "graph/graph_geometry.h"
#include "graph/partition_text.h"
#include "graph/setup_preview.h"

namespace velmor {
namespace {

// A lower limit without a unit takes that of the upper one, so "10" with "20 s" is 10 seconds.
// value() throws if the parser refuses the texts, so a mistyped axis can't slip through as some
// default range.
AxisRange timeAxis(const char* min, const char* max) {
    return parseRange(min, max, timeUnits()).value();
}
// The same for currents: "-1" with "1 uA" runs from -1 to +1 microampere.
AxisRange currentAxis(const char* min, const char* max) {
    return parseRange(min, max, currentUnits()).value();
}

// A client area of 790 x 525 gives a plot of 700 x 400 pixels.
const Rect kPlot = plotRectForClient(790, 525);

// Turns absolute pixels into distances from an edge and sorts them, since a grid laid out from a
// zero line need not come in rising order.
std::vector<int> offsets(const std::vector<int>& values, int origin) {
    std::vector<int> out;
    for (int v : values) out.push_back(v - origin);
    std::sort(out.begin(), out.end());
    return out;
}

// The right edge is the client width less 20, but at least 100; the bottom is the height less 25,
// but at least 80. So 119 x 104 would give 99 and 79 and is raised, while 121 x 106 gives 101 and
// 81. The smallest bottom, 80, lies above the top at 100, which makes the height negative.
TEST(GraphPlotRect, FollowsTheClientAreaWithItsMinimum) {
    EXPECT_EQ(kPlot, (Rect{70, 100, 770, 500}));
    EXPECT_EQ(plotRectForClient(50, 50), (Rect{70, 100, 100, 80}));
    EXPECT_EQ(plotRectForClient(119, 104), (Rect{70, 100, 100, 80}));
    EXPECT_EQ(plotRectForClient(121, 106), (Rect{70, 100, 101, 81}));
    // The window state keeps 16-bit fields.
    EXPECT_EQ(plotRectForClient(100000, 100000).right, 32767);
}

// 700 pixels for 100 s are 7 per second, and ten parts are 70 pixels each. The edges at 0 and 700
// are not grid columns, which leaves nine.
TEST(GraphFrame, TimeZeroOnTheLeftEdgeIsNotDrawnAndTheGridStepsSeventyPixels) {
    const auto f = layoutFrame(kPlot, timeAxis("0", "100 s"), currentAxis("-1", "1 uA"), 10, {});
    EXPECT_DOUBLE_EQ(f.scales.timeScale, 7.0);
    EXPECT_FALSE(f.zeroColumn.has_value());
    EXPECT_EQ(offsets(f.gridColumns, kPlot.left),
              (std::vector<int>{70, 140, 210, 280, 350, 420, 490, 560, 630}));
}

// 400 pixels span 2 uA, so zero lies 200 above the bottom. Offset 200 is missing from the rows
// because the zero line stands there.
TEST(GraphFrame, CurrentZeroLineInTheMiddleWithRowsEveryFortyPixels) {
    const auto f = layoutFrame(kPlot, timeAxis("0", "100 s"), currentAxis("-1", "1 uA"), 10, {});
    ASSERT_TRUE(f.zeroRow.has_value());
    EXPECT_EQ(*f.zeroRow, kPlot.bottom - 200);
    EXPECT_EQ(offsets(f.gridRows, kPlot.top),
              (std::vector<int>{40, 80, 120, 160, 240, 280, 320, 360}));
}

// Neither range contains zero, so the grid is counted from the plot's edges. Offset 200 is now an
// ordinary row, which makes nine rows instead of eight.
TEST(GraphFrame, GridAnchorsAtTheEdgesWhenZeroIsOffThePlot) {
    const auto f = layoutFrame(kPlot, timeAxis("10", "20 s"), currentAxis("1", "3 uA"), 10, {});
    EXPECT_FALSE(f.zeroColumn.has_value());
    EXPECT_FALSE(f.zeroRow.has_value());
    EXPECT_EQ(offsets(f.gridColumns, kPlot.left),
              (std::vector<int>{70, 140, 210, 280, 350, 420, 490, 560, 630}));
    EXPECT_EQ(offsets(f.gridRows, kPlot.top),
              (std::vector<int>{40, 80, 120, 160, 200, 240, 280, 320, 360}));
}

TEST(GraphFrame, ZeroLinesStrictlyInsideAnchorTheGridOnBothSides) {
    // Time 0 at a third of the width: columns at multiples of 70 both ways.
    const auto f = layoutFrame(kPlot, timeAxis("-30", "70 s"), currentAxis("-1", "3 uA"), 10, {});
    ASSERT_TRUE(f.zeroColumn.has_value());
    // 30 of 100 s lie left of zero, and 30 x 7 = 210 pixels. The grid leaves out 210 itself, as
    // the zero column stands there.
    EXPECT_EQ(*f.zeroColumn, kPlot.left + 210);
    EXPECT_EQ(offsets(f.gridColumns, kPlot.left),
              (std::vector<int>{70, 140, 280, 350, 420, 490, 560, 630}));
    ASSERT_TRUE(f.zeroRow.has_value());
    // The range of 4 uA gives 100 pixels for each microampere, so zero is 100 above the bottom.
    EXPECT_EQ(*f.zeroRow, kPlot.bottom - 100);
}

// A lower limit above the upper one is a valid axis that runs backwards. The scales turn negative,
// while grid steps and zero lines must come out as for the normal direction.
TEST(GraphFrame, MirroredAxesKeepTheGridAndTheZeroLine) {
    const auto f = layoutFrame(kPlot, timeAxis("100", "0 s"), currentAxis("1", "-1 uA"), 10, {});
    EXPECT_LT(f.scales.timeScale, 0.0);
    EXPECT_LT(f.scales.currentScale, 0.0);
    EXPECT_FALSE(f.zeroColumn.has_value());  // time 0 is the right edge now
    EXPECT_EQ(offsets(f.gridColumns, kPlot.left),
              (std::vector<int>{70, 140, 210, 280, 350, 420, 490, 560, 630}));
    ASSERT_TRUE(f.zeroRow.has_value());
    EXPECT_EQ(*f.zeroRow, kPlot.bottom - 200);
    EXPECT_EQ(f.gridRows.size(), 8u);
}

TEST(GraphFrame, ColumnStepIsAReal6ValueAndTheRowStepIsNot) {
    // A plot of 329 x 301 pixels in ten parts: 32.9 and 30.1 pixels a step.
    // The fifth column lies half a pixel past 164 only as the Real6 step
    // (164.50000000012 -> 165); the fifth row exactly on 150.5 (-> 150, even).
    const Rect plot = plotRectForClient(419, 426);
    ASSERT_EQ(plot.width(), 329);
    ASSERT_EQ(plot.height(), 301);
    const auto f = layoutFrame(plot, timeAxis("10", "20 s"), currentAxis("1", "3 uA"), 10, {});
    ASSERT_EQ(f.gridColumns.size(), 9u);
    ASSERT_EQ(f.gridRows.size(), 9u);
    // The row rounds the exact half 5 x 30.1 = 150.5 to the even 150. A column at exactly 5 x 32.9
    // = 164.5 would likewise go to 164, so 165 shows that the Real6 step was used. Changing either
    // step's number type shifts lines by a pixel.
    EXPECT_EQ(f.gridColumns[4] - plot.left, 165);
    EXPECT_EQ(f.gridRows[4] - plot.top, 150);
}

TEST(GraphFrame, PlotWithoutHeightGetsNoGrid) {
    // The bottom is the height less 25, at least 80, and the top is 100. These heights give plots
    // of -20, -20, -20, -1 and 0 pixels, so 125 is the last one without a grid. The columns vanish
    // too, although the width is still 700.
    for (int height : {0, 60, 104, 124, 125}) {
        const Rect plot = plotRectForClient(790, height);
        const auto f =
            layoutFrame(plot, timeAxis("-50", "50 s"), currentAxis("-1", "1 uA"), 10, {});
        EXPECT_TRUE(f.gridRows.empty()) << height;
        EXPECT_TRUE(f.gridColumns.empty()) << height;
        EXPECT_FALSE(f.zeroRow.has_value()) << height;
    }
}

TEST(GraphFrame, DamagedPartitionIsClampedForDrawing) {
    const auto axes = [](int parts) {
        return layoutFrame(kPlot, timeAxis("0", "100 s"), currentAxis("0", "1 uA"), parts, {});
    };
    // Values below 2 draw like 2 and values above 255 like 255. The drawing thus copes with
    // settings that the set-up dialog would refuse.
    for (int bad : {-7, 0, 1}) EXPECT_EQ(axes(bad).gridColumns, axes(2).gridColumns) << bad;
    for (int bad : {256, 32767}) EXPECT_EQ(axes(bad).gridColumns, axes(255).gridColumns) << bad;
    EXPECT_EQ(axes(2).gridColumns, (std::vector<int>{kPlot.left + 350}));
    // 700 / 255 is about 2.75 pixels: 254 interior columns.
    EXPECT_EQ(axes(255).gridColumns.size(), 254u);
}

// The labels come in the order time minimum, time maximum, current minimum, current maximum, and
// show the texts as typed. Blanks go on the free side: 14 behind the left-aligned first label, 13
// before the right-aligned others.
TEST(GraphFrame, LabelsArePaddedToCoverLongerEarlierTexts) {
    MethodParams p = MethodParams::defaults();
    p.setTimeMinText("0");
    p.setTimeMaxText("100 s");
    p.setCurrentMinText("-1");
    p.setCurrentMaxText("1 uA");
    const auto f =
        layoutFrame(kPlot, timeAxis("0", "100 s"), currentAxis("-1", "1 uA"), 10, AxisTexts::of(p));
    const int l = kPlot.left, r = kPlot.right, t = kPlot.top, b = kPlot.bottom;
    EXPECT_EQ(f.labels[0].text, "0" + std::string(14, ' '));
    // The time labels are 60 x 20 boxes directly below the plot, flush with its left and right
    // edges. The current labels end 2 pixels left of the plot and reach 10 pixels above and below
    // its bottom or top edge.
    EXPECT_EQ(f.labels[0].rect, (Rect{l, b, l + 60, b + 20}));
    EXPECT_FALSE(f.labels[0].alignRight);
    EXPECT_EQ(f.labels[1].text, std::string(13, ' ') + "100 s");
    EXPECT_EQ(f.labels[1].rect, (Rect{r - 60, b, r, b + 20}));
    EXPECT_EQ(f.labels[2].text, std::string(13, ' ') + "-1");
    EXPECT_EQ(f.labels[2].rect, (Rect{0, b - 10, l - 2, b + 10}));
    EXPECT_EQ(f.labels[3].text, std::string(13, ' ') + "1 uA");
    EXPECT_EQ(f.labels[3].rect, (Rect{0, t - 10, l - 2, t + 10}));
    for (const auto& label : {f.labels[1], f.labels[2], f.labels[3]}) EXPECT_TRUE(label.alignRight);
}

TEST(GraphMapping, MapsAndInvertsTheExamples) {
    const auto m =
        GraphMapping::fromAxes(kPlot, timeAxis("0", "100 s"), currentAxis("-1", "1 uA"), 0.0);
    EXPECT_EQ(m.x(0.0), kPlot.left);
    EXPECT_EQ(m.x(10.0), kPlot.left + 70);
    EXPECT_EQ(m.x(100.0), kPlot.right);
    // Rows count downwards while current grows upwards, so larger currents give smaller y: zero
    // lies 200 above the bottom and 1 uA on the top edge.
    EXPECT_EQ(m.y(0.0), kPlot.bottom - 200);
    EXPECT_EQ(m.y(1e-6), kPlot.top);
    EXPECT_DOUBLE_EQ(m.timeAt(kPlot.left + 70), 10.0);
    // 100 pixels below the top at 200 pixels for each microampere is 1 - 0.5 = 0.5 uA.
    EXPECT_NEAR(m.displayedCurrentAt(kPlot.top + 100), 0.5e-6, 1e-15);
    // Half a pixel goes to the even neighbour: 0.5 / 7 s is 0.5 px.
    EXPECT_EQ(m.x(0.5 / 7.0) - kPlot.left, 0);
    // 1.5 pixels goes up to 2, while 0.5 above goes down to 0. Neither cutting off nor rounding
    // halves upwards would give both results.
    EXPECT_EQ(m.x(1.5 / 7.0) - kPlot.left, 2);
}

TEST(GraphMapping, ShiftMovesTheCurveAQuarterOfTheHeight) {
    const auto plain =
        GraphMapping::fromAxes(kPlot, timeAxis("0", "100 s"), currentAxis("-1", "1 uA"), 0.0);
    const auto shifted =
        GraphMapping::fromAxes(kPlot, timeAxis("0", "100 s"), currentAxis("-1", "1 uA"), 0.5e-6);
    // A shift of 0.5 uA is a quarter of the 2 uA range, so 400 / 4 = 100 pixels. The shifted curve
    // lies higher and has the smaller row, which makes the difference positive, and it is the same
    // for every current.
    for (double i : {-1e-6, -0.2e-6, 0.0, 0.3e-6}) EXPECT_EQ(plain.y(i) - shifted.y(i), 100) << i;
}

TEST(GraphMapping, HugePixelCoordinatesAreClampedTo32Bits) {
    const auto m =
        GraphMapping::fromAxes(kPlot, timeAxis("0", "1 ps"), currentAxis("0", "1 pA"), 0.0);
    // One picosecond across 700 pixels is 7e14 pixels a second, so 1e6 s is far beyond 32 bits.
    // Converting such a double to an int directly would be undefined behaviour in C++, so the
    // limit has to be applied before the conversion.
    EXPECT_EQ(m.x(1e6), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(m.x(-1e6), std::numeric_limits<std::int32_t>::min());
    // The signs are swapped compared with time, because a large positive current lies above the
    // plot, towards negative rows.
    EXPECT_EQ(m.y(1.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(m.y(-1.0), std::numeric_limits<std::int32_t>::max());
    // Values a damaged file may hold: the largest Real6, infinities, NaN.
    EXPECT_EQ(m.x(1.7e38), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(m.y(-std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int32_t>::max());
    bool start = true;
    EXPECT_EQ(plotStep(m, start, std::nan(""), 0.0).kind, CurveStep::Kind::Skip);
    // The time 1e-13 s lies inside the axis of 1 ps, so this point is not skipped for its time.
    // The NaN current must still give a row within the clamp.
    const auto s = plotStep(m, start, 1e-13, std::nan(""));
    EXPECT_GE(s.y, -kRowClamp);
    EXPECT_LE(s.y, kRowClamp);
}

TEST(GraphCurvePlotter, SkipsOutsideTheTimeRangeClampsRowsAndStartsLines) {
    const auto m =
        GraphMapping::fromAxes(kPlot, timeAxis("0", "100 s"), currentAxis("-1", "1 uA"), 0.0);
    // plotStep takes this flag by reference and clears it with the first point drawn, so it
    // carries the state of the line from call to call.
    bool start = true;
    using K = CurveStep::Kind;
    // At exactly tmin and tmax: on the edges, not drawn, the flag stays set.
    EXPECT_EQ(plotStep(m, start, 0.0, 0.0).kind, K::Skip);
    EXPECT_EQ(plotStep(m, start, 100.0, 0.0).kind, K::Skip);
    EXPECT_TRUE(start);
    // The first point inside the range moves the pen without drawing, at 10 x 7 = 70 pixels from
    // the left edge, and clears the flag.
    auto s = plotStep(m, start, 10.0, 0.0);
    EXPECT_EQ(s.kind, K::MoveTo);
    EXPECT_EQ(s.x, kPlot.left + 70);
    EXPECT_EQ(s.y, kPlot.bottom - 200);
    EXPECT_FALSE(start);
    // A point outside the range in mid-curve is passed over without setting the flag again, so the
    // next visible point is joined to the last one by a line.
    EXPECT_EQ(plotStep(m, start, 200.0, 0.0).kind, K::Skip);
    EXPECT_FALSE(start);
    s = plotStep(m, start, 20.0, 1.0);  // a whole ampere: far above the plot
    EXPECT_EQ(s.kind, K::LineTo);
    // At 200 pixels for each microampere, one ampere is 200 million pixels up. The row is clamped
    // but the line is still drawn, so the curve leaves the plot in the right direction.
    EXPECT_EQ(s.y, -kRowClamp);
    s = plotStep(m, start, 30.0, -1.0);
    EXPECT_EQ(s.y, kRowClamp);
}

TEST(GraphPartitionText, AcceptsAndRefusesAsTheDialogDoes) {
    struct Case {
        const char* text;
        // Empty when the text is refused, which is what {} means in the table.
        std::optional<int> value;
    };
    // "012" is decimal, not octal. The last three texts guard against wrapping: 4294967298 is 2^32
    // + 2 and would pass as 2 if cut to 32 bits, "$100000000" is 2^32, and "$FFFFFFFF" is read as
    // -1 and fails the range check.
    const Case cases[] = {
        {"2", 2},           {"255", 255},       {" 12", 12},
        {"   +12", 12},     {"$FF", 255},       {"$0a", 10},
        {"012", 12},        {"1", {}},          {"256", {}},
        {"0", {}},          {"-12", {}},        {"12a", {}},
        {"12 ", {}},        {"", {}},           {"   ", {}},
        {"$", {}},          {"$1G", {}},        {"+", {}},
        {"1 2", {}},        {"12.0", {}},       {"99999999999999999999999", {}},
        {"$100000000", {}}, {"4294967298", {}}, {"$FFFFFFFF", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAxisPartition(c.text), c.value) << '"' << c.text << '"';
}

// parsePartitionText only turns text into a number and leaves the range of 2 to 255 to
// parseAxisPartition. Decimal texts must fit a signed 32-bit value, while hexadecimal ones may use
// all 32 bits, so $FFFFFFFF becomes -1.
TEST(GraphPartitionText, ThirtyTwoBitRange) {
    EXPECT_EQ(parsePartitionText("2147483647"), 2147483647);
    EXPECT_EQ(parsePartitionText("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(parsePartitionText("2147483648"), std::nullopt);
    EXPECT_EQ(parsePartitionText("$FFFFFFFF"), -1);
    EXPECT_EQ(parsePartitionText("-$10"), -16);
}

TEST(GraphSetupPreview, SineCurveAboutRow83) {
    const auto pts = previewCurvePoints();
    EXPECT_EQ(pts.front(), (std::pair<int, int>{137, 83}));
    EXPECT_EQ(pts[24], (std::pair<int, int>{161, 53}));   // sin(1.6) x 30 = 29.99
    EXPECT_EQ(pts[71], (std::pair<int, int>{208, 113}));  // sin(4.73) x 30 = -30.0
    EXPECT_EQ(pts.back().first, 233);
}

// Press and activation may arrive in either order. Whichever comes second returns true, provided
// that the two are close in time and nothing has come between them.
TEST(GraphActivationClick, OnlyAPressCloseToTheActivationCounts) {
    {  // press delivered right after the activation
        ActivationClick a;
        EXPECT_FALSE(a.activated(1000));
        EXPECT_TRUE(a.mousePressed(1010));
        // The first press has used up the activation, so a second one is an ordinary click even
        // though it is still close in time.
        EXPECT_FALSE(a.mousePressed(1020));  // later clicks in the active window
    }
    {  // press delivered first, then the activation
        ActivationClick a;
        EXPECT_FALSE(a.mousePressed(1000));
        EXPECT_TRUE(a.activated(1005));
        // The pair is also used up when the press came first.
        EXPECT_FALSE(a.mousePressed(1006));
    }
    {  // keyboard activation: no press, or a press long after
        ActivationClick a;
        EXPECT_FALSE(a.activated(1000));
        // One millisecond past the window, so the press no longer belongs to the activation.
        EXPECT_FALSE(a.mousePressed(1000 + ActivationClick::kWindowMs + 1));
    }
    {  // a key between activation and press
        ActivationClick a;
        EXPECT_FALSE(a.activated(1000));
        // A key press cancels the waiting activation, so the click that follows does not count,
        // although 10 ms would be close enough.
        a.keyPressed();
        EXPECT_FALSE(a.mousePressed(1010));
    }
    {  // deactivated and activated again by a click
        ActivationClick a;
        a.activated(0);
        // Deactivation clears what was pending. The activation at 5000 starts afresh, and a press
        // 100 ms later still counts.
        a.deactivated();
        EXPECT_FALSE(a.activated(5000));
        EXPECT_TRUE(a.mousePressed(5100));
    }
    {  // a stale press while inactive does not count for a later activation
        ActivationClick a;
        // The press is remembered along with its time. After 2000 ms it is too old to pair with
        // the activation.
        a.mousePressed(0);
        EXPECT_FALSE(a.activated(2000));
    }
}

}  // namespace
}  // namespace velmor
