// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_text.h"

#include <gtest/gtest.h>

#include "core/real6.h"

using namespace velmor;

namespace {

// Pins down how numbers are read from text, rounded and written back as text. Parsing yields a
// value rounded to Real6 precision, or a failure with a position counted from 1. Formatting and
// integer rounding are tested apart from parsing, with ties going to the even neighbour. Most
// tests run a table of cases and print the failing input.
TEST(NumberText, ConvertsTheAcceptedForms) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0},
        {"12", 12},
        {"-3.5", -3.5},
        {"+2", 2},
        {"  7", 7},
        {".5", 0.5},
        {"5.", 5},
        {"1E3", 1000},
        {"1e-3", roundReal6(0.001)},
        {"2.5E+2", 250},
        {"-0", 0},
        {"1e-60", 0},  // below the smallest Real6: zero, not a failure
        {"1e-400", 0},
        {"-0.0001e-350", 0},
        {"0.00e999", 0},  // beyond a double, but tiny
    };
    // The comparison treats -0 and 0 as equal, so the sign of a zero result is not tested. 0.001
    // has no exact binary form, which is why its expected value is rounded to Real6 first.
    for (const auto& c : cases) {
        const NumberParse r = convertNumber(c.text);
        EXPECT_TRUE(r.ok) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
    }
}

// Syntax faults point at the first character that does not fit, or one past the end if the text
// stops too early: "1e" gives 3. Leading blanks are accepted but a trailing one is a fault, so
// "1.5 " gives 4. Values too large for Real6 report 1, even where a double could hold them, as
// with 0.001e311.
TEST(NumberText, RefusesOtherTextsWithThePositionOfTheFault) {
    struct Case {
        const char* text;
        int position;
    } cases[] = {
        {"", 1},          {"   ", 4},       {"-", 2},
        {"1,5", 2},       {"1.5 ", 4},      {"abc", 1},
        {"1e", 3},        {"1e+", 4},       {"1.2.3", 4},
        {"5 s", 2},       {".", 2},         {"1E39", 1},
        {"1e300", 1},     {"-1e300", 1},    {"1e400", 1},
        {"-2.5E9999", 1}, {"0.001e311", 1}, {"1e99999999999999999999", 1},
    };
    for (const auto& c : cases) {
        const NumberParse r = convertNumber(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.value, 0.0) << c.text;
        EXPECT_EQ(r.errorPosition, c.position) << c.text;
    }
}

TEST(NumberText, ParsedValuesAreRoundedToReal6) {
    EXPECT_EQ(*parseNumber("0.1"), roundReal6(0.1));
    // Guards against returning the plain double, which keeps more bits of 0.1 than Real6 can.
    EXPECT_NE(*parseNumber("0.1"), 0.1);
}

// Width is a minimum: 3.000 is padded to 8 characters, while 123.5 is not cut to 2. Negative zero
// is written without a sign.
TEST(NumberText, FormatsFixedPointWithWidthAndDecimals) {
    struct Case {
        double value;
        int width, decimals;
        const char* text;
    } cases[] = {
        {1.5, 0, 2, "1.50"},      {-1.5, 0, 1, "-1.5"},
        {12.5, 0, 0, "12"},       {13.5, 0, 0, "14"},
        {0.7344, 0, 3, "0.734"},  {2.675, 0, 2, "2.67"},  // binary 2.67499..
        {3.0, 8, 3, "   3.000"},  {-3.0, 6, 1, "  -3.0"},
        {123.456, 2, 1, "123.5"}, {0.0, 0, 2, "0.00"},
        {-0.0, 0, 1, "0.0"},      {1e20, 0, 0, "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.width, c.decimals), c.text) << c.value;
    EXPECT_EQ(formatInteger(42), "42");
    EXPECT_EQ(formatInteger(-7, 4), "  -7");
}

TEST(NumberText, RoundsHalfwayToEven) {
    struct Case {
        double value;
        std::int64_t result;
    } cases[] = {{0.5, 0},    {1.5, 2},   {2.5, 2},   {-0.5, 0},    {-1.5, -2}, {2.4999, 2},
                 {2.5001, 3}, {55.0, 55}, {44.0, 44}, {800.0, 800}, {-2.6, -3}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.result) << c.value;
    // 0.055 is inexact in binary, so the product may carry a tiny error that must not change the
    // integer.
    EXPECT_EQ(roundHalfEven(0.055 * 1000), 55);
    EXPECT_EQ(roundHalfEven(0.055 * 800), 44);
}

TEST(NumberText, RemovesEveryBlank) { EXPECT_EQ(removeBlanks(" 1 0 0 s "), "100s"); }

}  // namespace
