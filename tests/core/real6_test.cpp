// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using velmor::Real6;

namespace {

Real6::Bytes bytesOf(double v) { return Real6::fromDouble(v).bytes(); }

TEST(Real6, EncodesTheDocumentedExamples) {
    struct Case {
        double value;
        Real6::Bytes bytes;
    } cases[] = {
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {5.0, {0x83, 0, 0, 0, 0, 0x20}},
        {0.001, {0x77, 0x8D, 0x97, 0x6E, 0x12, 0x03}},
        {1000.0, {0x8A, 0, 0, 0, 0, 0x7A}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {0.0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesOf(c.value), c.bytes) << c.value;
        EXPECT_EQ(Real6::fromBytes(c.bytes).toDouble(), Real6::fromDouble(c.value).toDouble());
    }
    EXPECT_EQ(Real6::fromBytes(Real6::Bytes{0x81, 0, 0, 0, 0, 0}).toDouble(), 1.0);
    EXPECT_EQ(Real6::fromBytes(Real6::Bytes{0x8A, 0, 0, 0, 0, 0x7A}).toDouble(), 1000.0);
}

TEST(Real6, RoundsOnTheFirstDroppedBitAwayFromZero) {
    const double ulp = std::ldexp(1.0, -39);  // one fraction step at 1.0
    // Exactly half a step rounds the magnitude up, for both signs.
    EXPECT_EQ(Real6::fromDouble(1.0 + ulp / 2).toDouble(), 1.0 + ulp);
    EXPECT_EQ(Real6::fromDouble(-(1.0 + ulp / 2)).toDouble(), -(1.0 + ulp));
    // Just under half a step is dropped (only the first dropped bit counts).
    EXPECT_EQ(Real6::fromDouble(1.0 + ulp / 2 - std::ldexp(1.0, -52)).toDouble(), 1.0);
    // Representable values survive unchanged.
    EXPECT_EQ(Real6::fromDouble(1.0 + 3 * ulp).toDouble(), 1.0 + 3 * ulp);
}

TEST(Real6, CarryOutOfTheMantissaRaisesTheExponent) {
    const double justUnderTwo = 2.0 - std::ldexp(1.0, -45);
    EXPECT_EQ(bytesOf(justUnderTwo), (Real6::Bytes{0x82, 0, 0, 0, 0, 0}));
}

TEST(Real6, TinyValuesUnderflowToZeroAndByteZeroMeansZero) {
    EXPECT_EQ(bytesOf(std::ldexp(1.0, -129)), (Real6::Bytes{}));
    EXPECT_EQ(bytesOf(-std::ldexp(1.0, -130)), (Real6::Bytes{}));  // sign lost
    EXPECT_EQ(bytesOf(std::ldexp(1.0, -128)), (Real6::Bytes{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Real6::fromBytes(Real6::Bytes{0, 0xff, 0xff, 0xff, 0xff, 0xff}).toDouble(), 0.0);
}

TEST(Real6, OverflowFailsOrClampsButNeverEnds) {
    EXPECT_FALSE(Real6::tryFromDouble(std::ldexp(1.0, 127)));
    EXPECT_FALSE(Real6::tryFromDouble(1e300));
    EXPECT_FALSE(Real6::tryFromDouble(INFINITY));
    EXPECT_FALSE(Real6::tryFromDouble(NAN));
    // Rounds up to 2^127: also an overflow.
    EXPECT_FALSE(Real6::tryFromDouble(std::ldexp(2.0 - std::ldexp(1.0, -45), 126)));
    EXPECT_TRUE(Real6::tryFromDouble(Real6::maxValue()));

    EXPECT_EQ(Real6::fromDouble(1e300).toDouble(), Real6::maxValue());
    EXPECT_EQ(Real6::fromDouble(-INFINITY).toDouble(), -Real6::maxValue());
    EXPECT_EQ(Real6::fromDouble(NAN).toDouble(), 0.0);
    EXPECT_EQ(bytesOf(Real6::maxValue()), (Real6::Bytes{0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}));
}

TEST(Real6, DecodingIsExactSoEveryStoredValueRoundTrips) {
    for (double v : {3.14159, -2.5e-9, 1e-38, 1.5e38, 123456.789, 0.1}) {
        const Real6 r = Real6::fromDouble(v);
        EXPECT_EQ(Real6::fromDouble(r.toDouble()).bytes(), r.bytes()) << v;
        EXPECT_NEAR(r.toDouble(), v, std::fabs(v) * 1e-12) << v;
    }
}

// Every byte pattern means (-1)^sign * (1 + fraction / 2^39) * 2^(exponent - 129),
// exponent byte 0 meaning 0 whatever the other bytes hold.
TEST(Real6, DecodingFollowsTheByteLayoutForAnyBytes) {
    std::uint64_t seed = 777;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        Real6::Bytes b;
        for (int k = 0; k < 6; ++k) b[std::size_t(k)] = std::uint8_t(seed >> (8 * k + 13));
        if (i % 50 == 0) b[0] = 0;
        if (i % 50 == 1) b[0] = 255;
        std::uint64_t fraction = 0;
        for (int k = 5; k >= 1; --k) fraction = (fraction << 8) | b[std::size_t(k)];
        const bool negative = fraction >> 39;
        fraction &= (std::uint64_t{1} << 39) - 1;
        const double want =
            b[0] == 0 ? 0.0
                      : (negative ? -1 : 1) *
                            std::ldexp(1.0 + std::ldexp(double(fraction), -39), int(b[0]) - 129);
        ASSERT_EQ(Real6::decode(b.data()), want) << i;
        ASSERT_EQ(Real6::fromBytes(b).toDouble(), want) << i;
        if (b[0] == 0) {
            ASSERT_FALSE(std::signbit(Real6::decode(b.data()))) << i;
        }
    }
}

TEST(Real6, RoundReal6MatchesEncodeDecodeEverywhere) {
    std::uint64_t seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Exponents across and beyond the Real6 range, random mantissa bits.
        const double v =
            std::ldexp(double(seed >> 11) / double(1ULL << 53) + 0.5, int(seed % 300) - 150) *
            ((seed >> 7) & 1 ? -1 : 1);
        ASSERT_EQ(velmor::roundReal6(v), Real6::fromDouble(v).toDouble()) << v;
        // The branch-free rounding is the same wherever it does not say the
        // value is unusual.
        bool unusual = false;
        const double common = velmor::roundReal6Common(v, unusual);
        if (!unusual) {
            ASSERT_EQ(common, velmor::roundReal6(v)) << v;
        }
        // The fast path of fromDouble agrees with the general conversion.
        if (const auto general = Real6::tryFromDouble(v)) {
            ASSERT_EQ(Real6::fromDouble(v).bytes(), general->bytes()) << v;
        }
    }
    for (double v : {0.0, -0.0, Real6::maxValue(), std::ldexp(1.0, 126),
                     std::ldexp(2.0 - 0x1p-45, 126), 0x1p-128, 0x1p-129, 1.0 + 0x1p-40})
        EXPECT_EQ(velmor::roundReal6(v), Real6::fromDouble(v).toDouble()) << v;
    // Every value it cannot round is said to be unusual; the edges of the
    // range are not.
    const struct {
        double value;
        bool unusual;
    } edges[] = {
        {0.0, true},
        {-0.0, true},
        {0x1p-129, true},
        {std::ldexp(1.0, 126), true},
        {Real6::maxValue(), true},
        {std::numeric_limits<double>::infinity(), true},
        {std::numeric_limits<double>::quiet_NaN(), true},
        {0x1p-128, false},
        {-0x1p-128, false},
        {std::ldexp(2.0 - 0x1p-45, 125), false},
    };
    for (const auto& e : edges) {
        bool unusual = false;
        velmor::roundReal6Common(e.value, unusual);
        EXPECT_EQ(unusual, e.unusual) << e.value;
    }
}

}  // namespace
