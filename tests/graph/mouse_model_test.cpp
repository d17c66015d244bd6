// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the graph's mouse tools: the nearest point under a
// column, the cursor texts, the charge between two points, the zoom texts
// and the shift of the current zero.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/method_params.h"
#include "core/real6.h"
#include "core/units.h"
#include "graph/cursor_readout.h"
#include "graph/zoom.h"

namespace velmor {
namespace {

std::vector<DataPoint> pointsAtTimes(const std::vector<double>& times) {
    std::vector<DataPoint> out;
    for (double t : times) out.push_back({roundReal6(t), 0.0});
    return out;
}

// Samples as a run stores them: one per period, from one period on, with a
// little jitter.
std::vector<DataPoint> runPoints(std::size_t n, double period, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::vector<DataPoint> out;
    for (std::size_t k = 0; k < n; ++k)
        out.push_back({roundReal6(period * (double(k) + 1.0 + jitter(rng))), 0.0});
    return out;
}

double nearestDistance(const std::vector<DataPoint>& points, double t) {
    double best = INFINITY;
    for (const DataPoint& p : points) best = std::min(best, std::fabs(t - p.time));
    return best;
}

TEST(FindNearestPoint, FindsANearestPointForEverySizeUpToTheCapacity) {
    struct Case {
        std::size_t n;
        double period;
    };
    const Case cases[] = {{1, 1.0},     {2, 1.0},     {3, 1.0},     {5, 0.5},     {100, 1.0},
                          {8193, 0.01}, {8194, 0.01}, {12000, 0.1}, {16300, 0.1}, {16350, 0.1}};
    for (const Case& c : cases) {
        const auto points = runPoints(c.n, c.period, unsigned(c.n));
        const double t0 = points.front().time - 2 * c.period;
        const double t1 = points.back().time + 2 * c.period;
        for (int probe = 0; probe <= 997; ++probe) {
            const double tc = roundReal6(t0 + (t1 - t0) * probe / 997.0);
            const std::size_t k = findNearestPoint(points, tc);
            ASSERT_LT(k, c.n);
            ASSERT_EQ(std::fabs(tc - points[k].time), nearestDistance(points, tc))
                << "n " << c.n << " at " << tc << " gave " << k;
        }
    }
}

TEST(FindNearestPoint, ReachesTheLastPointAndKeepsTheSearchedPointOnATie) {
    const auto three = pointsAtTimes({0, 1, 2});
    EXPECT_EQ(findNearestPoint(three, 2.0), 2u);
    EXPECT_EQ(findNearestPoint(three, 99.0), 2u);
    EXPECT_EQ(findNearestPoint(three, -5.0), 0u);
    const auto full = runPoints(16350, 0.1, 7);
    EXPECT_EQ(findNearestPoint(full, full.back().time), 16349u);
    EXPECT_EQ(findNearestPoint(full, full.back().time + 10.0), 16349u);
    // Half way between two points the point the search landed on stays.
    const auto two = pointsAtTimes({0, 1});
    const std::size_t tie = findNearestPoint(two, 0.5);
    EXPECT_TRUE(tie == 0 || tie == 1);
    EXPECT_EQ(findNearestPoint(pointsAtTimes({4}), 0.0), 0u);
}

TEST(FindNearestPoint, UsesTheTimeUnderTheColumn) {
    const AxisRange time = *parseRange("0", "100 s", timeUnits());
    const AxisRange current = *parseRange("-1", "1 uA", currentUnits());
    const GraphMapping m = GraphMapping::fromAxes(Rect{70, 100, 770, 500}, time, current, 0.0);
    std::vector<double> times;
    for (int k = 0; k <= 100; ++k) times.push_back(k);
    const auto points = pointsAtTimes(times);
    EXPECT_EQ(findNearestPoint(points, m, 70 + 7 * 42), 42u);
    EXPECT_EQ(findNearestPoint(points, m, 70 + 7 * 42 + 3), 42u);
    EXPECT_EQ(findNearestPoint(points, m, 70 + 7 * 42 + 4), 43u);
    // Its cross goes where the curve passes through the point.
    const CursorPosition at = cursorPosition(m, DataPoint{42.0, 0.5e-6});
    EXPECT_EQ(at, (CursorPosition{70 + 294, 500 - 300}));
    // A point far off the plot keeps its cross far off instead of wrapping.
    const CursorPosition off = cursorPosition(m, DataPoint{1e12, 0.0});
    EXPECT_EQ(off.x, kCursorClamp);
}

TEST(CursorTexts, ShowTimeDisplayedCurrentAndIndexInTheAxisUnits) {
    const AxisRange time = *parseRange("0", "100 s", timeUnits());
    const AxisRange current = *parseRange("-1", "1 uA", currentUnits());
    const CursorTexts texts =
        cursorTexts({roundReal6(12.34), roundReal6(0.5e-6)}, 0, time, current, 0.0);
    EXPECT_EQ(texts.time, "12.3 s");
    EXPECT_EQ(texts.current, "0.500 uA");
    EXPECT_EQ(texts.index, "0");
    // The displayed current includes the shift.
    const CursorTexts shifted =
        cursorTexts({1.0, roundReal6(0.5e-6)}, 16299, time, current, roundReal6(-0.75e-6));
    EXPECT_EQ(shifted.current, "-0.250 uA");
    EXPECT_EQ(shifted.index, "16299");
}

TEST(Charge, IsTheTrapezoidSumOfTheDisplayedCurrentInEitherOrder) {
    const std::vector<DataPoint> points = {{0.0, 1e-6}, {1.0, 3e-6}, {3.0, 3e-6}, {4.0, 0.0}};
    // (1 x 4 / 2) + (2 x 6 / 2) + (1 x 3 / 2) uA s = 9.5 uC
    EXPECT_NEAR(chargeBetween(points, 0, 3, 0.0), 9.5e-6, 1e-17);
    EXPECT_EQ(chargeBetween(points, 3, 0, 0.0), chargeBetween(points, 0, 3, 0.0));
    EXPECT_EQ(chargeBetween(points, 2, 2, 0.0), 0.0);
    // A shift of -1 uA over 4 s takes away 4 uC.
    EXPECT_NEAR(chargeBetween(points, 0, 3, -1e-6), 5.5e-6, 1e-17);
    // An index past the end counts as the last point; nothing is read beyond it.
    EXPECT_EQ(chargeBetween(points, 1, 99, 0.0), chargeBetween(points, 1, 3, 0.0));
    EXPECT_EQ(chargeBetween({}, 0, 5, 0.0), 0.0);
}

TEST(Charge, TextTakesTheUnitAndDecimalsOfItsSize) {
    struct Case {
        double q;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "Charge  0.000 pC"},      {2.5e-7, "Charge  250.0 nC"}, {1.2e-5, "Charge  12.00 uC"},
        {-2.5e-7, "Charge  -250.0 nC"}, {5e-13, "Charge  0.500 pC"},  {1e-9, "Charge  1.000 nC"},
        {1.5, "Charge  1.500 C"},       {250.0, "Charge  250.0 C"},   {1e-3, "Charge  1.000 mC"},
        {3.25e-11, "Charge  32.50 pC"},
    };
    for (const Case& c : cases) EXPECT_EQ(chargeText(roundReal6(c.q)), c.text) << c.q;
}

class ZoomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        method.setTimeMinText("0");
        method.setTimeMaxText("100 s");
        method.setCurrentMinText("-1");
        method.setCurrentMaxText("1 uA");
        time = *parseTimeRange(method);
        current = *parseCurrentRange(method);
    }
    AxisTexts texts() const { return AxisTexts::of(method); }

    MethodParams method = MethodParams::defaults();
    AxisRange time, current;
    ZoomState state;
    const Rect plot{70, 100, 770, 500};  // 700 x 400
};

TEST_F(ZoomTest, TextsOfADragAcrossTheTimeAndCurrentAxes) {
    const AxisTexts t = zoomTexts(plot, Rect{140, 200, 210, 300}, time, current);
    EXPECT_EQ(t.timeMin, "10.0");
    EXPECT_EQ(t.timeMax, "20.0 s");
    EXPECT_EQ(t.currentMin, "0.000");
    EXPECT_EQ(t.currentMax, "0.500 uA");
    // Dragged to the left and upwards: the axes come out mirrored.
    const AxisTexts m = zoomTexts(plot, Rect{210, 300, 140, 200}, time, current);
    EXPECT_EQ(m.timeMin, "20.0");
    EXPECT_EQ(m.timeMax, "10.0 s");
    EXPECT_EQ(m.currentMin, "0.500");
    EXPECT_EQ(m.currentMax, "0.000 uA");
}

TEST_F(ZoomTest, AnchorAndDragStayOnThePlot) {
    struct Case {
        int px, py, mx, my;
        Rect expected;
    };
    const Case cases[] = {
        {140, 200, 210, 300, {140, 200, 210, 300}},  // inside
        {10, 20, 210, 300, {70, 100, 210, 300}},     // pressed above and left of the plot
        {140, 200, 900, 900, {140, 200, 770, 500}},  // dragged beyond the right and bottom
        {140, 200, 0, 0, {140, 200, 70, 100}},       // dragged back over the anchor
    };
    for (const Case& c : cases) {
        Rect r = zoomAnchor(plot, c.px, c.py);
        EXPECT_EQ(r.width(), std::min(c.px, plot.right) - std::max(c.px, plot.left));
        dragZoomTo(r, plot, c.mx, c.my);
        EXPECT_EQ(r, c.expected);
    }
    // The feedback of a rectangle dragged backwards covers the same pixels.
    EXPECT_EQ(zoomFeedbackArea(Rect{210, 300, 140, 200}, plot), (Rect{140, 200, 210, 300}));
    // A rectangle that starts at the plot's edge and reaches left of it
    // inverts nothing outside the plot.
    EXPECT_TRUE(zoomFeedbackArea(Rect{70, 150, 10, 250}, plot).isEmpty());
}

TEST_F(ZoomTest, NestedZoomsKeepTheFirstTextsAndADoubleClickRestoresThem) {
    const AxisTexts original = texts();
    ASSERT_TRUE(zoomGraph(state, plot, Rect{140, 200, 210, 300}, method, time, current));
    EXPECT_TRUE(state.active());
    EXPECT_EQ(method.timeMaxText(), "20.0 s");
    EXPECT_DOUBLE_EQ(time.max, 20.0);
    EXPECT_NEAR(current.max, 0.5e-6, 1e-18);
    ASSERT_TRUE(zoomGraph(state, plot, Rect{70, 100, 420, 300}, method, time, current));
    EXPECT_EQ(method.timeMaxText(), "15.00 s");  // 20 s has two decimals
    EXPECT_EQ(state.saved().timeMax, original.timeMax);

    ASSERT_TRUE(state.restore(method, time, current));
    EXPECT_FALSE(state.active());
    EXPECT_EQ(texts().timeMin, "0");
    EXPECT_EQ(texts().timeMax, "100 s");
    EXPECT_EQ(texts().currentMin, "-1");
    EXPECT_EQ(texts().currentMax, "1 uA");
    EXPECT_EQ(time, *parseTimeRange(method));
    EXPECT_EQ(current, *parseCurrentRange(method));
    EXPECT_FALSE(state.restore(method, time, current));  // not zoomed: nothing to do
}

TEST_F(ZoomTest, ARectangleWithoutAreaDoesNothing) {
    const AxisTexts before = texts();
    EXPECT_FALSE(zoomGraph(state, plot, Rect{140, 200, 140, 300}, method, time, current));
    EXPECT_FALSE(zoomGraph(state, plot, Rect{140, 200, 210, 200}, method, time, current));
    EXPECT_FALSE(
        zoomGraph(state, Rect{70, 100, 770, 100}, Rect{140, 100, 210, 90}, method, time, current));
    EXPECT_FALSE(state.active());
    EXPECT_EQ(texts().timeMax, before.timeMax);
    EXPECT_EQ(texts().currentMax, before.currentMax);
}

TEST_F(ZoomTest, APairThatCollapsesAtItsDecimalsKeepsItsTextsAndAxis) {
    method.setTimeMaxText("1000 s");  // no decimals
    time = *parseTimeRange(method);
    const AxisRange timeBefore = time;
    const Rect wide{70, 100, 7070, 500};  // one column is a seventh of a second
    ASSERT_TRUE(zoomGraph(state, wide, Rect{71, 200, 72, 300}, method, time, current));
    EXPECT_EQ(method.timeMinText(), "0");
    EXPECT_EQ(method.timeMaxText(), "1000 s");
    EXPECT_EQ(time, timeBefore);
    EXPECT_EQ(method.currentMaxText(), "0.500 uA");  // the other axis zoomed
    EXPECT_TRUE(state.active());

    // Both pairs collapse: no zoom at all.
    ZoomState fresh;
    method.setCurrentMaxText("1000 uA");
    method.setCurrentMinText("0");
    current = *parseCurrentRange(method);
    const Rect tall{70, 100, 7070, 4100};
    EXPECT_FALSE(zoomGraph(fresh, tall, Rect{71, 200, 72, 201}, method, time, current));
    EXPECT_FALSE(fresh.active());
}

TEST_F(ZoomTest, ATextTooLongForItsFieldIsWrittenWithAnExponent) {
    method.setTimeMaxText("1E30 s");
    time = *parseTimeRange(method);
    ASSERT_EQ(time.decimals, 0);
    ASSERT_TRUE(zoomGraph(state, plot, Rect{140, 200, 210, 300}, method, time, current));
    EXPECT_LE(method.timeMinText().size(), kAxisTextChars);
    EXPECT_LE(method.timeMaxText().size(), kAxisTextChars);
    EXPECT_NEAR(time.min / 1e29, 1.0, 1e-9);
    EXPECT_NEAR(time.max / 2e29, 1.0, 1e-9);
    EXPECT_EQ(zoomValueText(12.5, time, true), "12 s");  // short texts stay fixed-point
}

TEST_F(ZoomTest, AFreshRunBringsBackOnlyTheTimeMaximum) {
    ASSERT_TRUE(zoomGraph(state, plot, Rect{140, 200, 210, 300}, method, time, current));
    method.setTimeMinText("0");
    state.endForRun(method);
    EXPECT_FALSE(state.active());
    EXPECT_EQ(method.timeMaxText(), "100 s");
    EXPECT_EQ(method.currentMaxText(), "0.500 uA");
    // Not zoomed: a run leaves the texts alone.
    method.setTimeMaxText("50 s");
    state.endForRun(method);
    EXPECT_EQ(method.timeMaxText(), "50 s");
}

TEST_F(ZoomTest, AShiftReleasePutsTheLevelUnderThePointerOnTheZeroLine) {
    // Row 260 of the plot 100..500 on -1..1 uA shows 0.2 uA.
    const double shift = *shiftForRow(plot, current, 0.0, 260);
    EXPECT_NEAR(shift, -0.2e-6, 1e-18);
    const double shifted = *shiftForRow(plot, current, roundReal6(0.5e-6), 260);
    EXPECT_NEAR(shifted, 0.3e-6, 1e-18);
    // Above the plot the row extrapolates: 0.5 uA above the top.
    EXPECT_NEAR(*shiftForRow(plot, current, 0.0, 0), -1.5e-6, 1e-18);
    // The level is on the zero line after the repaint.
    const GraphMapping m = GraphMapping::fromAxes(plot, time, current, shift);
    EXPECT_EQ(m.y(0.2e-6), 300);
    EXPECT_EQ(m.y(0.2e-6), m.y(-shift));
    EXPECT_FALSE(shiftForRow(Rect{70, 100, 770, 100}, current, 0.0, 260).has_value());
}

}  // namespace
}  // namespace velmor
