// SPDX-License-Identifier: GPL-3.0-or-later
// The shortest text of a double: the very characters std::to_chars writes,
// over millions of values of every kind a measurement gives and the edges
// of the way it is worked out (the ends of the scaled range, powers of two
// and ten, ties, both notations).
#include "core/shortest_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/real6.h"

using namespace velmor;

namespace {

std::string shortest(double v) {
    char buffer[64];
    return std::string(buffer, putShortestText(buffer, buffer + sizeof buffer, v));
}

std::string reference(double v) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// Compares every value and its negative; stops at the first few differences.
void expectSameAsToChars(const std::vector<double>& values, const char* what) {
    int failures = 0;
    for (double v : values) {
        for (double w : {v, -v}) {
            const std::string got = shortest(w), want = reference(w);
            if (got != want) {
                ADD_FAILURE() << what << ": " << want << " (bits " << std::hex
                              << std::bit_cast<std::uint64_t>(w) << std::dec << ") written as "
                              << got;
                if (++failures == 5) return;
            }
        }
    }
}

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The value and its neighbours up to `ulps` doubles away on each side.
void addNeighbours(std::vector<double>& values, double v, int ulps) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int d = -ulps; d <= ulps; ++d) values.push_back(fromBits(bits + std::uint64_t(d)));
}

TEST(ShortestText, KnownTexts) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {3.5e-7, "3.5e-07"},
        {1e-7, "1e-07"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {0.00012, "0.00012"},
        {123456.0, "123456"},
        {100000.0, "1e+05"},
        {1.5e16, "1.5e+16"},
        {2.0 / 3.0, "0.6666666666666666"},
        {1e16 / 3.0, "3333333333333333.5"},
        {-2.5e-11, "-2.5e-11"},
        {0.0, "0"},
        {-0.0, "-0"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortest(c.value), c.text) << c.text;
}

TEST(ShortestText, RandomValuesOfEveryRangeAndKind) {
    std::mt19937_64 random(20270101);
    std::vector<double> bitPatterns, measured, stored;
    // Any bit pattern: every exponent, including the ones left to to_chars.
    for (int i = 0; i < 300000; ++i) bitPatterns.push_back(fromBits(random()));
    // Spread evenly over the orders of magnitude the fast way covers and a
    // little beyond, as doubles and as the Real6 values a file holds.
    std::uniform_real_distribution<double> order(-13.0, 18.0);
    for (int i = 0; i < 400000; ++i) {
        const double v = std::pow(10.0, order(random));
        measured.push_back(v);
        stored.push_back(roundReal6(v));
    }
    expectSameAsToChars(bitPatterns, "bit pattern");
    expectSameAsToChars(measured, "double");
    expectSameAsToChars(stored, "Real6");
}

TEST(ShortestText, EdgesOfTheWayItIsWorkedOut) {
    std::vector<double> values;
    // Powers of ten and two with their neighbours: the scale estimate is one
    // off on one side of each power of ten, and the lower bound is nearer
    // just above a power of two.
    for (int p = -15; p <= 20; ++p) addNeighbours(values, std::pow(10.0, p), 40);
    for (int p = -45; p <= 62; ++p) addNeighbours(values, std::ldexp(1.0, p), 40);
    // Short values with a wide interval (few digits, ties between two
    // shortest candidates) and whole numbers of every length.
    for (int n = 1; n <= 200000; ++n) {
        values.push_back(n / 8.0);
        values.push_back(n / 1024.0);
        values.push_back(double(n) * 1e11 + 0.5);
    }
    for (std::uint64_t w = 1; w < (std::uint64_t{1} << 54); w = w * 3 + 1)
        addNeighbours(values, double(w), 3);
    // Runs of consecutive doubles at the ends of the covered range.
    for (double v : {1e-11, 1e17, 9.999999999999999e16, 1.0000000000000001e-11})
        addNeighbours(values, v, 2000);
    expectSameAsToChars(values, "edge");
}

// A buffer too small for the fast way is left to to_chars, which says so.
TEST(ShortestText, ShortBufferGoesToToChars) {
    char buffer[8];
    char* end = putShortestText(buffer, buffer + sizeof buffer, 0.5);
    EXPECT_EQ(std::string(buffer, end), "0.5");
    end = putShortestText(buffer, buffer + sizeof buffer, 2.0 / 3.0);
    EXPECT_EQ(end, buffer + sizeof buffer);  // to_chars' "value too large"
}

}  // namespace
