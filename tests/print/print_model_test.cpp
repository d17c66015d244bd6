// SPDX-License-Identifier: GPL-3.0-or-later
// The page in numbers: frame rectangle, printer font, the default printer's
// entry, the frame's rules and ticks, the header texts and the curve path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/method_params.h"
#include "print/header_lines.h"
#include "print/page_geometry.h"
#include "print/page_layout.h"
#include "print/page_setup_data.h"
#include "print/printer_entry.h"

namespace velmor {
namespace {

AxisRange axis(double min, double max, int decimals = 0, double factor = 1.0,
               const char* unit = "s") {
    AxisRange a;
    a.min = min, a.max = max, a.magnitude = std::max(std::fabs(min), std::fabs(max));
    a.decimals = decimals, a.unitFactor = factor, a.unitText = unit;
    return a;
}

TEST(PageGeometry, DefaultSetUpOnA300DpiPrinter) {
    const PageSetupData setup = PageSetupData::of(GlobalSettings::defaults());
    EXPECT_EQ(setup.frameWidth(), 16.0);
    EXPECT_EQ(setup.frameHeight(), 24.0);
    EXPECT_EQ(pageRect(setup, 300, 300), (Rect{236, 118, 2126, 2953}));
}

TEST(PageGeometry, HugeSizesFromADamagedIniAreHeldWithinTheCoordinateRange) {
    constexpr int kLimit = 1 << 29;
    const Rect r = pageRect(-1e30, 1.0, 1e36, 1e36, 300, 300);
    EXPECT_EQ(r, (Rect{-kLimit, 118, kLimit, kLimit}));
    // The frame maths on such a rectangle stay within int.
    const PageFrame f = pageFrame(r, axis(-1, 1), axis(-1, 1));
    EXPECT_TRUE(f.currentZeroLine);
    EXPECT_TRUE(f.timeZeroLine);
}

TEST(PageGeometry, PageSetupDataIsTheBlockAtOffset151) {
    GlobalSettings g = GlobalSettings::defaults();
    PageSetupData d = PageSetupData::of(g);
    d.setLeftMargin(3.5);
    d.setPrintLineColor({1, 2, 3});
    d.setPrintTextColor({4, 5, 6});
    d.storeInto(g);
    EXPECT_EQ(g.leftMargin(), 3.5);
    EXPECT_EQ(g.printLineColor(), (Rgb{1, 2, 3}));
    EXPECT_EQ(g.printTextColor(), (Rgb{4, 5, 6}));
    EXPECT_EQ(g.printFont(), d.printFont());
}

TEST(PageGeometry, PrinterFontScalesOnlyTheHeight) {
    FontRecord f = FontRecord::defaults();  // height 12
    FontRecord p = printerFont(f, 300);
    EXPECT_EQ(p.height(), 36);
    EXPECT_EQ(p.faceName(), f.faceName());
    f.setHeight(-25);
    EXPECT_EQ(printerFont(f, 150).height(), -38);  // -37.5 goes to the even -38
    f.setHeight(10);
    EXPECT_EQ(printerFont(f, 125).height(), 12);  // 12.5 goes to the even 12
}

TEST(PageGeometry, PenIsAtLeastAQuarterMillimetreAtAnyResolution) {
    struct Case {
        int dpiX, dpiY, pixels;
    };
    for (const Case c :
         {Case{72, 72, 1}, Case{100, 100, 1}, Case{300, 300, 3}, Case{600, 600, 6},
          Case{1200, 1200, 12}, Case{2400, 2400, 24}, Case{600, 1200, 12}, Case{1200, 300, 12}}) {
        const int w = pagePenWidth(c.dpiX, c.dpiY);
        EXPECT_EQ(w, c.pixels) << c.dpiX << "x" << c.dpiY;
        EXPECT_GE(w * 25.4 / std::max(c.dpiX, c.dpiY), kPagePenMillimetres - 1e-9);
    }
    // A device that gives no resolution still draws one pixel.
    EXPECT_EQ(pagePenWidth(0, 0), 1);
}

TEST(PrinterEntry, SplitsAtCommasAndStopsAtAnEmptyField) {
    struct Case {
        const char* entry;
        PrinterEntry want;
    } cases[] = {
        {"Laser,qt,lpt1:", {"Laser", "qt", "lpt1:"}},
        {",,", {"", "", ""}},
        {"", {"", "", ""}},
        {"Laser", {"Laser", "", ""}},
        {"Laser,,lpt1:", {"Laser", "", ""}},
        {",qt,lpt1:", {"", "", ""}},
        {"Laser,qt", {"Laser", "qt", ""}},
        {"Laser,qt,lpt1:,extra", {"Laser", "qt", "lpt1:"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitPrinterEntry(c.entry), c.want) << c.entry;
}

bool hasLine(const PageFrame& f, PageLine l) {
    return std::find(f.lines.begin(), f.lines.end(), l) != f.lines.end();
}

TEST(PageFrameLayout, CurrentAxisAcrossZeroPutsTheZeroLineInTheMiddleOfTheGraph) {
    const Rect page{236, 118, 2126, 2953};  // W 1890, H 2835
    const PageFrame f = pageFrame(page, axis(0, 100), axis(-1e-6, 1e-6));
    const int yM = (118 + 2953) / 2;  // 1535
    ASSERT_TRUE(f.currentZeroLine);
    EXPECT_FALSE(f.timeZeroLine);
    EXPECT_EQ(f.y0, 2953 + int(std::lround(-1e-6 * 0.5 * 2835 / 2e-6)));  // 2244 (-708.75 -> -709)
    EXPECT_EQ(f.y0, 2244);
    EXPECT_EQ(f.lines[0], (PageLine{236, 118 + 2835 / 12, 2126, 118 + 2835 / 12}));  // title rule
    EXPECT_EQ(f.lines[1], (PageLine{2126, yM, 236, yM}));                            // middle rule
    EXPECT_EQ(f.lines[2], (PageLine{236, 2244, 2126, 2244}));                        // zero line
    // Ticks: tickX = 1890/160 = 11, tickY = 2835/240 = 11, stepY = 141.75.
    // yBase = nearest(2244 + k 141.75) > 2953: k = 6 gives 3094.5 -> 3094.
    const int yBase = 3094;
    for (int k = 1; k <= 10; ++k) {
        const int y = yBase - int(std::nearbyint(k * 141.75));
        EXPECT_TRUE(hasLine(f, {236, y, 247, y})) << k;
        EXPECT_TRUE(hasLine(f, {2126, y, 2115, y})) << k;
    }
    // One of the left ticks sits on the zero line (aligned to it).
    EXPECT_TRUE(hasLine(f, {236, 2244, 247, 2244}));
    // Vertical ticks from the right edge, also across the zero line.
    for (int k = 1; k <= 10; ++k) {
        const int x = 2126 - int(std::nearbyint(k * 189.0));
        EXPECT_TRUE(hasLine(f, {x, yM, x, yM + 11})) << k;
        EXPECT_TRUE(hasLine(f, {x, 2953, x, 2953 - 11})) << k;
        EXPECT_TRUE(hasLine(f, {x, 2244 - 11, x, 2244 + 11})) << k;
    }
    EXPECT_EQ(f.lines.size(), 3u + 30u + 20u);
}

TEST(PageFrameLayout, AxesThatDoNotSpanZeroTickFromTheEdges) {
    const Rect page{0, 0, 1600, 2400};
    const PageFrame f = pageFrame(page, axis(0, 100), axis(0, 1e-6));  // min x max = 0
    EXPECT_FALSE(f.currentZeroLine);
    EXPECT_FALSE(f.timeZeroLine);
    EXPECT_EQ(f.lines.size(), 2u + 20u + 20u);
    // stepY = 120: the ticks stand at 2280, 2160, ..., the tenth on the middle rule.
    EXPECT_TRUE(hasLine(f, {0, 2280, 10, 2280}));
    EXPECT_TRUE(hasLine(f, {0, 1200, 10, 1200}));
    EXPECT_TRUE(hasLine(f, {1440, 1200, 1440, 1210}));  // hanging from the middle rule
    EXPECT_TRUE(hasLine(f, {0, 2400, 0, 2390}));        // tenth vertical tick on the left edge
}

TEST(PageFrameLayout, TimeAxisAcrossZeroDrawsItsZeroLineUpToTheMiddle) {
    const Rect page{0, 0, 1000, 2000};
    const PageFrame f = pageFrame(page, axis(-25, 75), axis(0, 1));
    ASSERT_TRUE(f.timeZeroLine);
    EXPECT_EQ(f.x0, 250);
    EXPECT_TRUE(hasLine(f, {250, 2000, 250, 1000}));
    // xBase = 250 + 8 x 100 = 1050 (> R): ticks at 950, 850, ... 50.
    EXPECT_TRUE(hasLine(f, {950, 2000, 950, 2000 - 2000 / 240}));
    EXPECT_TRUE(hasLine(f, {50, 1000, 50, 1000 + 2000 / 240}));
    // Ticks across the time zero line, tickX = 6.
    EXPECT_TRUE(hasLine(f, {244, 1900, 256, 1900}));
}

TEST(PageFrameLayout, HeaderLinesStandAboveTheMiddleRule) {
    const Rect page{236, 118, 2126, 2953};
    EXPECT_EQ(pageHeaderX(page), 236 + 1890 / 30);
    EXPECT_EQ(pageHeaderTop(page, 0), 118 + int(std::nearbyint(2835 / 46.0 * 5)));
    EXPECT_LT(pageHeaderTop(page, 16), (118 + 2953) / 2);
    EXPECT_EQ(pageTitleBand(page), (Rect{236, 118, 2126, 118 + 236}));
    EXPECT_EQ(pageGraphArea(page), (Rect{236, 1535, 2126, 2953}));
}

TEST(HeaderLines, TextsOfTheWorkingMethod) {
    MethodParams m = MethodParams::defaults();
    m.setDescriptionLine(0, "2026.12.22");
    m.setDescriptionLine(1, "9:05:03");
    m.setDescriptionLine(2, "Nitrite");
    m.setDescriptionLine(3, "K. Ilves");
    m.setDescriptionLine(4, "note one");
    m.setDescriptionLine(9, "note six");
    m.setVoltageText("650 mV");
    m.setCurrentShift(-2.5e-7);
    m.setDamping(40);
    m.setPeriod(1.5);
    m.setTimeMinText("0");
    m.setTimeMaxText("100 s");
    m.setCurrentMinText("-1");
    m.setCurrentMaxText("1 uA");
    const AxisRange current = axis(-1e-6, 1e-6, 2, 1e-6, "uA");
    const std::string want[kPageHeaderLines] = {
        "File:     RUN1.VLM",
        "Date:     2026.12.22",
        "Time:     9:05:03",
        "Name:     Nitrite",
        "Operator: K. Ilves",
        "note one",
        "",
        "",
        "",
        "",
        "note six",
        "Output voltage: 650 mV",
        "Current shift: -0.25 uA",
        "Damping:  40 %",
        "Period:   1.5 s",
        "X Axis:   0 .. 100 s",
        "Y Axis:   -1 .. 1 uA",
    };
    for (int k = 0; k < kPageHeaderLines; ++k)
        EXPECT_EQ(headerLineText(k, m, current, false, "RUN1.VLM"), want[k]) << k;
    EXPECT_EQ(headerLineText(0, m, current, true, "RUN1.VLM"), "File:");
    EXPECT_EQ(headerLineText(17, m, current, false, "RUN1.VLM"), "");
}

std::vector<PagePathStep> pathOf(const Rect& page, const AxisRange& t, const AxisRange& c,
                                 std::initializer_list<std::pair<double, double>> samples) {
    PageCurvePath path(page, t, c, 0.0);
    std::vector<PagePathStep> out;
    for (auto [time, current] : samples) path.add(time, current, out);
    return out;
}

TEST(PageCurve, SamplesMapIntoTheLowerHalf) {
    const Rect page{100, 100, 1100, 2100};  // graph area y 1100..2100
    const auto steps = pathOf(page, axis(0, 10), axis(0, 1), {{0, 0}, {5, 0.5}, {10, 1}});
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (PagePathStep{true, 100, 2100}));
    EXPECT_EQ(steps[1], (PagePathStep{false, 600, 1600}));
    EXPECT_EQ(steps[2], (PagePathStep{false, 1100, 1100}));
}

TEST(PageCurve, TheOffsetIsRoundedHalfToEvenBeforeTheEdgeIsAdded) {
    // Odd edges L = 101 and B = 2101, sx = 1000 / 80 = 12.5, sy = 2000 x 0.5 / 40 = 25.
    // Every offset below is an exact half; rounded on its own it goes to the even
    // neighbour, while rounding L + offset or B - offset would go the other way.
    const Rect page{101, 101, 1101, 2101};
    const auto steps = pathOf(page, axis(0, 80), axis(0, 40), {{1, 0.5}, {3, 1.5}});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (PagePathStep{true, 101 + 12, 2101 - 12}));   // 12.5 -> 12
    EXPECT_EQ(steps[1], (PagePathStep{false, 101 + 38, 2101 - 38}));  // 37.5 -> 38
}

TEST(PageCurve, FarOutsideSamplesAreCutToTheAreaAndNumbersThatAreNotBreakTheLine) {
    const Rect page{0, 0, 1000, 2000};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An axis far smaller than the data: the middle sample maps to about 1e12 rows up.
    const auto steps =
        pathOf(page, axis(0, 10), axis(0, 1e-9), {{0, 0}, {5, 1.0}, {10, 0}, {11, nan}, {9, 0}});
    for (const PagePathStep& s : steps) {
        EXPECT_GE(s.y, 1000 - 4);
        EXPECT_LE(s.y, 2000 + 4);
        EXPECT_LE(std::abs(s.x), 1300);
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), (PagePathStep{true, 0, 2000}));
    EXPECT_EQ(steps.back(), (PagePathStep{true, 900, 2000}));  // a fresh start after the NaN
    // The steep line up and down near t = 5 is kept, cut at the top of the box.
    const bool reachesTop =
        std::any_of(steps.begin(), steps.end(), [](const PagePathStep& s) { return s.y == 996; });
    EXPECT_TRUE(reachesTop);
}

}  // namespace
}  // namespace velmor
