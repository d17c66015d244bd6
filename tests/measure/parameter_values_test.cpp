// SPDX-License-Identifier: GPL-3.0-or-later
// How the parameter dialogs read a typed period, damping, shift or option,
// and how they show a stored value in a 20-character edit.
#include "measure/parameter_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/number_text.h"
#include "core/real6.h"

namespace velmor {
namespace {

// Checks the conversions between dialog texts and stored values, mostly with tables in which an
// empty optional means a refused text. Reading a period and raising it are separate steps: parsing
// returns 0.05 as typed, and raisePeriod then makes it 0.055. The shift functions take their unit
// and decimals from the axis passed in. Texts made from stored values must stay within the length
// of the edit, even for damaged values.
TEST(ParameterValues, PeriodAcceptedFromLowestToHighest) {
    struct Case {
        const char* text;
        std::optional<double> period;  // as typed, before raising
    };
    // Both limits are included: 0.05 and 100 pass, 0.049 and 100.001 do not. A leading blank is
    // allowed; a unit, a comma or an empty text is not.
    const Case cases[] = {
        {"0.05", roundReal6(0.05)},
        {"0.055", roundReal6(0.055)},
        {"100", 100.0},
        {" 1.5", 1.5},
        {"1E1", 10.0},
        {"0.049", std::nullopt},
        {"101", std::nullopt},
        {"100.001", std::nullopt},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"1 s", std::nullopt},
        {"-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsePeriod(c.text), c.period);
    }
}

TEST(ParameterValues, ShortAndDamagedPeriodsAreRaisedToTheShortestInterval) {
    EXPECT_EQ(raisePeriod(roundReal6(0.05)), roundReal6(0.055));
    EXPECT_EQ(raisePeriod(roundReal6(0.054)), roundReal6(0.055));
    EXPECT_EQ(raisePeriod(0.0), roundReal6(0.055));
    EXPECT_EQ(raisePeriod(-3.0), roundReal6(0.055));
    // NaN compares false with everything, so a plain "less than" check would let it through.
    EXPECT_EQ(raisePeriod(std::nan("")), roundReal6(0.055));
    EXPECT_EQ(raisePeriod(roundReal6(0.055)), roundReal6(0.055));
    EXPECT_EQ(raisePeriod(2.5), 2.5);
    EXPECT_EQ(periodFloor(), roundReal6(0.055));
}

TEST(ParameterValues, DampingAsNumberOrAsWholeNumber) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> number;   // "Measurement parameters"
        std::optional<std::int16_t> integer;  // "Damping" dialog
    };
    const std::optional<std::int16_t> none;
    // Halves go to the even neighbour: 50.5 gives 50 and 51.5 gives 52. The range is checked
    // before rounding, so 100.5 is refused although it would round to 100. The last text exceeds
    // 64 bits and must be refused, not wrapped.
    const Case cases[] = {
        {"0", 0, 0},
        {"100", 100, 100},
        {" 40", 40, 40},
        {"+7", 7, 7},
        {"-0", 0, 0},
        {"50.5", 50, none},
        {"51.5", 52, none},
        {"99.6", 100, none},
        {"1E2", 100, none},
        {"101", none, none},
        {"-1", none, none},
        {"100.5", none, none},
        {"5 %", none, none},
        {"", none, none},
        {"-", none, none},
        {"40 ", none, none},
        {"99999999999999999999", none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDampingNumber(c.text), c.number);
        EXPECT_EQ(parseDampingInteger(c.text), c.integer);
    }
}

TEST(ParameterValues, OnlyLowerCaseYesSwitchesAnOptionOn) {
    EXPECT_TRUE(optionFromText("yes"));
    // No trimming and no case folding: any other text switches the option off without an error.
    for (const char* text : {"Yes", " yes", "yes ", "YES", "y", "no", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(optionFromText(text));
    }
    EXPECT_STREQ(optionText(true), "yes");
    EXPECT_STREQ(optionText(false), "no");
}

TEST(ParameterValues, ShiftShownAndTypedInTheCurrentAxisUnit) {
    const AxisRange axis = AxisRange::defaultCurrent();  // uA, 3 decimals
    EXPECT_EQ(shiftText(0.0, axis), "0.000 uA");
    EXPECT_EQ(shiftText(1.5e-7, axis), "0.150 uA");
    EXPECT_EQ(shiftText(-2e-6, axis), "-2.000 uA");
    EXPECT_EQ(shiftNumberText(1.5e-7, axis), "0.150");
    // The number is scaled by the unit factor and then rounded, so the expected value is built in
    // the same order.
    EXPECT_EQ(shiftFromNumber("0.5", axis), roundReal6(0.5 * 1e-6));
    EXPECT_EQ(shiftFromNumber("0.5 uA", axis), std::nullopt);
    EXPECT_EQ(shiftFromNumber("", axis), std::nullopt);
    // An axis never parsed (no unit factor) shows base units, not a division by 0.
    EXPECT_EQ(shiftNumberText(2.0, AxisRange{}), "2");
}

TEST(ParameterValues, DamagedValuesStayTheSameWhenTheirFieldIsTakenOverUnchanged) {
    const AxisRange axis = AxisRange::defaultCurrent();
    for (double damaged : {1.5e30, -7.25e31, 1e25}) {
        SCOPED_TRACE(damaged);
        // 1.5e30 A is 1.5e36 uA, far too many digits for the edit in fixed notation, so a shorter
        // form is needed.
        const std::string withUnit = shiftText(damaged, axis);
        EXPECT_LE(withUnit.size(), kParameterTextChars);
        const std::string number = shiftNumberText(damaged, axis);
        EXPECT_LE(number.size(), kParameterTextChars);
        const auto back = shiftFromNumber(number, axis);
        ASSERT_TRUE(back);
        // The ratio is compared because an absolute tolerance means nothing at this size.
        EXPECT_NEAR(*back / damaged, 1.0, 1e-9);

        const std::string gain = fittedNumber(damaged, 2);
        EXPECT_LE(gain.size(), kParameterTextChars);
        const auto gainBack = parseNumber(gain);
        ASSERT_TRUE(gainBack);
        EXPECT_NEAR(*gainBack / damaged, 1.0, 1e-9);
    }
    // Values that fit keep the fixed notation with their decimals.
    EXPECT_EQ(fittedNumber(5.0, 1), "5.0");
    EXPECT_EQ(fittedNumber(1.0, 2), "1.00");
    EXPECT_EQ(periodText(1.0), "1.00");
    EXPECT_EQ(periodText(roundReal6(0.055)), "0.06");
    // Shown as stored, although the parsers refuse negative damping.
    EXPECT_EQ(dampingText(-5), "-5");
}

}  // namespace
}  // namespace velmor
