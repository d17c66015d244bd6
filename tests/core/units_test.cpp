// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/units.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/method_params.h"
#include "core/real6.h"

using namespace velmor;

namespace {

// Checks how typed texts with units become ranges and single values, how values are written back
// in an axis's unit, and which axes replace unusable texts. A range is parsed against a unit table
// and carries its ends in base units together with the unit, factor and decimals that formatting
// uses later. Expected numbers are built with roundReal6 in two steps, first the factor and then
// the product, so that they can be compared exactly.
struct RangeCase {
    const char* min;
    const char* max;
    bool ok;
    double rmin, rmax;
    const char* unit;
    int decimals;
};

TEST(ParseRange, TimeTexts) {
    // The decimals follow the larger number as typed, before scaling: "2 min" gives 3 because of
    // the 2, although the range ends at 120 s, and "500 ms" to "2 s" gives 1 because of the 500. A
    // typed 10 or 50 gives 2, 0.5 gives 4 and 1500 gives 0.
    const RangeCase cases[] = {
        {"0", "100 s", true, 0, 100, "s", 1},
        {"500 ms", "2 s", true, roundReal6(500 * roundReal6(1e-3)), 2, "s", 1},
        {"0", "2 min", true, 0, 120, "min", 3},
        {"0", "1 h", true, 0, 3600, "h", 3},
        {"0", "5 ms", true, 0, roundReal6(5 * roundReal6(1e-3)), "ms", 3},
        {"1 0", "1 0 0 s", true, 10, 100, "s", 1},  // blanks anywhere
        {"10", "20 s", true, 10, 20, "s", 2},
        {"50 s", "10 s", true, 50, 10, "s", 2},     // min above max is accepted
        {"0", "0.5 s", true, 0, 0.5, "s", 4},
        {"0", "1500 s", true, 0, 1500, "s", 0},
        {"0", "100", false, 0, 0, "", 0},                         // the max needs a unit
        {"2 s", "2 s", false, 0, 0, "", 0},                       // equal
        {"0", "0 s", false, 0, 0, "", 0},
        {"x", "10 s", false, 0, 0, "", 0},
        {"0", "1E39 s", false, 0, 0, "", 0},                      // beyond a Real6
        {"0", "s", false, 0, 0, "", 0},
        {"0", "", false, 0, 0, "", 0},
    };
    for (const auto& c : cases) {
        const auto r = parseRange(c.min, c.max, timeUnits());
        // This has to stop the test on a mismatch, since the checks below read through r.
        ASSERT_EQ(r.has_value(), c.ok) << c.min << " / " << c.max;
        if (!c.ok) continue;
        EXPECT_EQ(r->min, roundReal6(c.rmin)) << c.min;
        EXPECT_EQ(r->max, roundReal6(c.rmax)) << c.max;
        EXPECT_EQ(r->unitText, c.unit) << c.max;
        EXPECT_EQ(r->decimals, c.decimals) << c.max;
        EXPECT_EQ(r->magnitude, std::max(std::fabs(r->min), std::fabs(r->max)));
    }
}

// The two ends are equal on paper, yet the range is accepted, whereas "2 s" to "2 s" in the table
// above is refused.
TEST(ParseRange, ComparesScaledValuesExactly) {
    // 1000 x the Real6 nearest 0.001 is not exactly 1.
    EXPECT_TRUE(parseRange("1 s", "1000 ms", timeUnits()));
}

TEST(ParseRange, CurrentTextsSearchUnitsFromTheLastEntry) {
    // The min has no unit of its own, so it takes that of the max: -1 becomes -1e-6.
    const auto r = parseRange("-1", "1 uA", currentUnits());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->min, roundReal6(-1 * roundReal6(1e-6)));
    EXPECT_EQ(r->max, roundReal6(1e-6));
    EXPECT_EQ(r->unitText, "uA");
    EXPECT_EQ(r->decimals, 3);
    EXPECT_EQ(r->unitFactor, roundReal6(1e-6));
    // The min's own unit scales the min; the max's unit is the display unit.
    const auto mixed = parseRange("-500 nA", "2 mA", currentUnits());
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->min, roundReal6(-500 * roundReal6(1e-9)));
    EXPECT_EQ(mixed->unitText, "mA");
    EXPECT_EQ(mixed->decimals, 1);  // 500 as typed decides
}

TEST(ParseRange, ComputedOverflowIsClampedNotFatal) {
    // 1E38 still fits a Real6, whose limit is about 1.7E38, but times 3600 for the hour it does
    // not, so the result is held at the maximum. A typed 1E39 is refused before any scaling.
    const auto r = parseRange("0", "1E38 h", timeUnits());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->max, Real6::maxValue());
}

// Unit letters are case-sensitive ("5 v" fails), a decimal comma is not accepted, and a bare
// number is refused even though a range's min may go without a unit.
TEST(ParseValue, VoltageAndCurrentNeedTheirUnit) {
    struct Case {
        const char* text;
        bool voltage;
        bool ok;
        double value;
    } cases[] = {
        {"1000 V", true, true, 1000},  {"5 kV", true, true, 5000},
        {"5", true, false, 0},         {"5 v", true, false, 0},
        {"250 mV", true, true, roundReal6(250 * roundReal6(1e-3))},
        {"0.5 mA", false, true, roundReal6(0.5 * roundReal6(1e-3))},
        {"-3 nA", false, true, roundReal6(-3 * roundReal6(1e-9))},
        {"3", false, false, 0},        {"1,5 uA", false, false, 0},
    };
    for (const auto& c : cases) {
        const auto r = c.voltage ? parseVoltage(c.text) : parseCurrent(c.text);
        ASSERT_EQ(r.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*r, c.value) << c.text;
        }
    }
}

TEST(FormatAxisValue, UsesTheAxisUnitAndDecimals) {
    const auto axis = *parseRange("-1", "1 uA", currentUnits());
    // 1.5e-7 divided by the factor 1e-6 is 0.15, written with the axis's 3 decimals as 0.150.
    EXPECT_EQ(formatAxisValue(1.5e-7, axis), "0.150 uA");
    EXPECT_EQ(formatAxisValue(-1e-6, axis), "-1.000 uA");
    const auto time = *parseRange("0", "100 s", timeUnits());
    EXPECT_EQ(formatAxisValue(12.34, time), "12.3 s");
}

// One unusable text replaces the whole axis, both ends and the unit, and not just the end it
// belongs to.
TEST(AxisDefaults, DamagedTextsFallBackToTheDefaultAxes) {
    MethodParams m = MethodParams::defaults();
    m.setTimeMaxText("garbage");
    m.setCurrentMinText("1 uA");  // equal to the max
    EXPECT_EQ(timeAxisOrDefault(m), AxisRange::defaultTime());
    EXPECT_EQ(currentAxisOrDefault(m), AxisRange::defaultCurrent());
    EXPECT_EQ(AxisRange::defaultTime().max, 100.0);
    EXPECT_EQ(AxisRange::defaultCurrent().min, roundReal6(-1 * roundReal6(1e-6)));
}

TEST(UnitTables, FactorsAreTheNearestReal6) {
    EXPECT_EQ(timeUnits().size(), 7u);
    EXPECT_EQ(currentUnits().size(), 5u);
    EXPECT_EQ(voltageUnits().size(), 4u);
    // Reading by index pins the order of the entries as well. The texts of the spaced table begin
    // with a blank, those of the plain one do not.
    EXPECT_EQ(chargeUnitsSpaced()[2].text, " uC");
    EXPECT_EQ(chargeUnits()[4].text, "pC");
    // Comparing the six stored bytes catches a factor that is off by a single bit, which a printed
    // value could hide.
    EXPECT_EQ(Real6::fromDouble(timeUnits()[3].factor).bytes(),
              (Real6::Bytes{0x77, 0x8D, 0x97, 0x6E, 0x12, 0x03}));
}

}  // namespace
