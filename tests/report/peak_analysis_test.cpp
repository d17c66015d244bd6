// SPDX-License-Identifier: GPL-3.0-or-later
// The peak scan: samples, thresholds, tops, the parabola fit and the areas.
#include "report/peak_analysis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/real6.h"
#include "peak_fixture.h"

using namespace velmor;
using peaktest::settings;
using peaktest::Train;

namespace {

const double kMicro = roundReal6(1e-6);

PeakFindings scan(const Train& train, const PeakSettings& s = settings(), double shift = 0.0) {
    return findPeaks(train.points(), shift, kMicro, s);
}

void expectClose(double actual, double expected) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-9) << "expected " << expected;
}

}  // namespace

TEST(PeakValues, ReadSampleAddsTheShiftAndRoundsToReal6) {
    const DataPoint points[] = {{0.0, 0.0}, {roundReal6(1.5), roundReal6(1e-7)}};
    const SampleReader reader(points, roundReal6(3e-8));
    const Sample s = reader.readSample(1);
    EXPECT_EQ(s.t, roundReal6(1.5));
    EXPECT_EQ(s.y, roundReal6(roundReal6(1e-7) + roundReal6(3e-8)));
    EXPECT_EQ(s.y, roundReal6(s.y));
}

TEST(PeakValues, IntPower) {
    const double x = roundReal6(0.1);
    EXPECT_EQ(intPower(0.0, 0), 1.0);
    EXPECT_EQ(intPower(x, 0), 1.0);
    EXPECT_EQ(intPower(x, 1), x);
    EXPECT_EQ(intPower(x, 2), roundReal6(x * x));
    EXPECT_EQ(intPower(x, 3), roundReal6(x * x * x));
    EXPECT_EQ(intPower(-x, 4), roundReal6(x * x * x * x));
    EXPECT_EQ(intPower(-2.0, 3), -8.0);
}

TEST(PeakValues, ChargeUnitFollowsTheCurrentAxisMagnitude) {
    struct Case {
        const char* maxText;
        std::size_t unit;
    } cases[] = {{"1 uA", 2}, {"500 nA", 3}, {"5 mA", 1},   {"1 A", 0},
                 {"20 A", 0}, {"1 pA", 4},   {"0.5 pA", 4}, {"999 nA", 3}};
    for (const auto& c : cases) {
        const auto axis = parseRange("0", c.maxText, currentUnits());
        ASSERT_TRUE(axis) << c.maxText;
        EXPECT_EQ(chargeUnitIndex(axis->magnitude), c.unit) << c.maxText;
    }
}

TEST(PeakValues, ThresholdsAre120And80PercentOfTheCutOff) {
    const PeakThresholds t = peakThresholds(10.0, kMicro);
    EXPECT_EQ(t.hi, roundReal6(10.0 * 0.012 * kMicro));
    EXPECT_EQ(t.lo, roundReal6(10.0 * 0.008 * kMicro));
    expectClose(t.hi, 1.2e-7);
    expectClose(t.lo, 8e-8);
}

TEST(PeakScan, EmptyStoreHasNoData) {
    EXPECT_EQ(findPeaks({}, 0.0, kMicro, settings()).status, PeakStatus::noData);
}

// The thresholds are strict: equal to Hi starts nothing, equal to Lo ends nothing.
TEST(PeakScan, StrictThresholdsWithHysteresis) {
    const PeakThresholds t = peakThresholds(10.0, kMicro);
    const double hi = t.hi * 1e6, lo = t.lo * 1e6;  // in uA; rounded back to Real6 by Train
    const double justBelowLo = roundReal6(t.lo * 0.999) * 1e6;
    struct Case {
        const char* what;
        Train train;
        std::vector<std::size_t> tops;
    } cases[] = {
        {"equal to Hi", Train{0, hi, 0, -hi, 0}, {}},
        {"just above Hi", Train{0, hi * 1.001, 0}, {1}},
        {"equal to Lo", Train{0, 0.3, lo, 0.5, 0, 0}, {3}},
        {"just below Lo", Train{0, 0.3, justBelowLo, 0.5, 0, 0}, {1, 3}},
        {"between Lo and Hi", Train{0, 0.3, 0.1, 0.11, 0, 0}, {1}},
        {"negative", Train{0, -0.3, -lo, -0.5, 0, 0}, {3}},
    };
    for (const auto& c : cases) {
        const PeakFindings f = scan(c.train);
        ASSERT_EQ(f.status, PeakStatus::ok) << c.what;
        std::vector<std::size_t> tops;
        for (const auto& p : f.peaks) tops.push_back(p.topIndex);
        EXPECT_EQ(tops, c.tops) << c.what;
    }
}

TEST(PeakScan, FirstSampleNeverStartsAPeak) {
    EXPECT_TRUE(scan(Train{0.9, 0, 0, 0}).peaks.empty());
    const PeakFindings f = scan(Train{0.9, 0.5, 0, 0});
    ASSERT_EQ(f.peaks.size(), 1u);
    EXPECT_EQ(f.peaks[0].topIndex, 1u);
    EXPECT_EQ(f.peaks[0].height, roundReal6(0.5 * 1e-6));
}

TEST(PeakScan, TopIsTheLargestMagnitudeAndTheEarlierOnTies) {
    const PeakFindings f = scan(Train{0, 0.3, 0.6, -0.6, 0.6, 0.2, 0, 0.4, 0.4, 0});
    ASSERT_EQ(f.peaks.size(), 2u);
    EXPECT_EQ(f.peaks[0].number, 1);
    EXPECT_EQ(f.peaks[0].topIndex, 2u);
    EXPECT_EQ(f.peaks[0].time, 2.0);
    EXPECT_EQ(f.peaks[1].number, 2);
    EXPECT_EQ(f.peaks[1].topIndex, 7u);
}

TEST(PeakScan, FirstSampleAboveHiMayBeTheTop) {
    const PeakFindings f = scan(Train{0, 0, 0.9, 0.5, 0.2, 0, 0});
    ASSERT_EQ(f.peaks.size(), 1u);
    EXPECT_EQ(f.peaks[0].topIndex, 2u);
    // forward 2..6 ends at the last sample, backward one step to index 1
    expectClose(f.peaks[0].area, (0.7 + 0.35 + 0.1 + 0 + 0.45) * 1e-6);
}

TEST(PeakScan, NegativePeakHasNegativeHeightAndArea) {
    const PeakFindings f = scan(Train{0, -0.3, -0.6, -0.3, 0, 0});
    ASSERT_EQ(f.peaks.size(), 1u);
    EXPECT_EQ(f.peaks[0].height, roundReal6(-0.6 * 1e-6));
    // forward 2..5 (last sample), backward 2..1 (the search stops at index 1)
    expectClose(f.peaks[0].area, -(0.45 + 0.15 + 0 + 0.45) * 1e-6);
}

TEST(PeakScan, ShiftIsAddedBeforeDetection) {
    const Train train{0, 0.05, 0.1, 0.05, 0, 0};
    EXPECT_TRUE(scan(train).peaks.empty());
    const PeakFindings f = scan(train, settings(), roundReal6(0.05e-6));
    ASSERT_EQ(f.peaks.size(), 1u);
    EXPECT_EQ(f.peaks[0].height, roundReal6(roundReal6(0.1 * 1e-6) + roundReal6(0.05e-6)));
}

TEST(PeakArea, WidthNarrowerThanThePeriodTakesOneTrapezoidEachSide) {
    const PeakFindings f = scan(Train{0, 0, 0.2, 0.6, 0.2, 0, 0}, settings(0.5));
    ASSERT_EQ(f.peaks.size(), 1u);
    expectClose(f.peaks[0].area, 0.8e-6);
}

TEST(PeakArea, WindowEndsAtTheFirstSampleAtOrBeyondEachEnd) {
    // width 4: the window 2..6 around the top at 4 is met exactly by samples 2 and 6
    const PeakFindings f = scan(Train{0, 0, 0.1, 0.5, 1.0, 0.5, 0.1, 0.02, 0.02}, settings(4.0));
    ASSERT_EQ(f.peaks.size(), 1u);
    expectClose(f.peaks[0].area, 2 * (0.75 + 0.3) * 1e-6);
}

TEST(PeakArea, WindowIsCentredOnTheCalculatedTime) {
    // the fitted top lies at 3 + 1/12 s: the 1.9 s window then reaches 5 s
    // forwards, where around the largest sample (3 s) it would stop at 4 s
    const Train train{0, 0, 0.2, 0.9, 0.4, 0, 0};
    const PeakFindings calculated = scan(train, settings(1.9, 981));
    ASSERT_EQ(calculated.peaks.size(), 1u);
    expectClose(calculated.peaks[0].time, 3.0 + 1.0 / 12);
    expectClose(calculated.peaks[0].area, 1.4e-6);
    const PeakFindings maximum = scan(train, settings(1.9, 980));
    ASSERT_EQ(maximum.peaks.size(), 1u);
    expectClose(maximum.peaks[0].area, 1.2e-6);
}

TEST(PeakArea, WindowEndsAreKeptAsReal6) {
    // top at 4.5 s, width 1 + 2^-38 s: 4.5 - (0.5 + 2^-39) rounds up to 4 and
    // 4.5 + (0.5 + 2^-39) down to 5, so the samples at 4 s and 5 s close the
    // window; with the ends unrounded each side would take one more trapezoid
    std::vector<double> t, y(17, 0.0);
    for (int k = 0; k < 17; ++k) t.push_back(0.5 * k);
    const double peak[] = {0.1, 0.2, 0.5, 0.9, 0.5, 0.2, 0.1};  // 3.0 .. 6.0 s
    for (int k = 0; k < 7; ++k) y[6 + k] = peak[k];
    const PeakFindings f = scan(Train(t, y), settings(1.0 + 0x1p-38));
    ASSERT_EQ(f.peaks.size(), 1u);
    EXPECT_EQ(f.peaks[0].time, 4.5);
    expectClose(f.peaks[0].area, 0.7e-6);
}

TEST(PeakArea, ClosePeaksShareArea) {
    const PeakFindings f = scan(Train{0, 0, 0.5, 1.0, 0.5, 0, 0.5, 1.0, 0.5, 0});
    ASSERT_EQ(f.peaks.size(), 2u);
    // each alone would be 2.0; the 10 s window reaches into the neighbour
    expectClose(f.peaks[0].area, 3.75e-6);
    expectClose(f.peaks[1].area, 3.75e-6);
}

TEST(PeakFit, ParabolaThroughThreePointsExactly) {
    // (-1, 0.3), (0, 0.9), (1, 0.4) around t = 3: a = -0.55, b = 0.05, c0 = 0.9
    const PeakFindings f = scan(Train{0, 0, 0.3, 0.9, 0.4, 0, 0}, settings(10.0, 981));
    ASSERT_EQ(f.status, PeakStatus::ok);
    ASSERT_EQ(f.peaks.size(), 1u);
    expectClose(f.peaks[0].time, 3.0 + 0.05 / 1.1);
    expectClose(f.peaks[0].height, (0.9 + 0.0025 / 2.2) * 1e-6);
    EXPECT_EQ(f.peaks[0].topIndex, 3u);
    EXPECT_EQ(f.peaks[0].time, roundReal6(f.peaks[0].time));
    EXPECT_EQ(f.peaks[0].height, roundReal6(f.peaks[0].height));
}

TEST(PeakFit, NegativePeakComparesSignedValuesWithHalf) {
    // half is -0.45; the neighbours -0.7 and -0.6 lie below it, so the
    // searches stop at once: (-1, -0.7), (0, -0.9), (1, -0.6), a = 0.25, b = 0.05
    const PeakFindings f = scan(Train{0, -0.5, -0.7, -0.9, -0.6, -0.3, 0}, settings(10.0, 981));
    ASSERT_EQ(f.peaks.size(), 1u);
    expectClose(f.peaks[0].time, 2.9);
    expectClose(f.peaks[0].height, -0.9025e-6);
}

TEST(PeakFit, SymmetricPeakOverManySamplesKeepsItsTop) {
    // y = 1 - 0.01 (t - 10)^2 sampled every 0.5 s; half height is reached far out
    std::vector<double> t, y;
    for (int k = 0; k <= 40; ++k) {
        t.push_back(0.5 * k);
        y.push_back(std::max(0.0, 1.0 - 0.01 * (0.5 * k - 10.2) * (0.5 * k - 10.2)));
    }
    const PeakFindings f = scan(Train(t, y), settings(10.0, 981));
    ASSERT_EQ(f.peaks.size(), 1u);
    EXPECT_NEAR(f.peaks[0].time, 10.2, 1e-6);
    EXPECT_NEAR(f.peaks[0].height, 1e-6, 1e-13);
}

// The bits of a fit follow from where each kept value is rounded: these pin
// the rounding of P - 1 and of T (the 0.1 s train) and the pivot rule, last
// row on equal magnitudes (the 1 s train, whose first column ties 2, 0, 2).
TEST(PeakFit, RoundedExactlyWhereValuesAreKept) {
    std::vector<double> t, y;
    const double ys[] = {0, 0.02, 0.31, 0.77, 0.93, 0.52, 0.21, 0.03, 0};
    for (int k = 0; k < 9; ++k) {
        t.push_back(0.1 * k + 2.0);
        y.push_back(ys[k]);
    }
    const PeakFindings fine = scan(Train(t, y), settings(1.0, 981));
    ASSERT_EQ(fine.peaks.size(), 1u);
    EXPECT_EQ(fine.peaks[0].time, 0x1.314a026d32p+1);
    EXPECT_EQ(fine.peaks[0].height, 0x1.c9d63b648ap-21);
    EXPECT_EQ(fine.peaks[0].area, 0x1.2a800ee1a4p-22);

    const PeakFindings tie =
        scan(Train{0, 0, 0.01 * 1.1, 0.91, 0.013 * 29, 0, 0}, settings(1.0, 981));
    ASSERT_EQ(tie.peaks.size(), 1u);
    EXPECT_EQ(tie.peaks[0].time, 0x1.905b87ddacp+1);
    EXPECT_EQ(tie.peaks[0].height, 0x1.eed48882a8p-21);

    // A fit over six samples from 0.1 s to 0.6 s around a top at 0.4 s: the
    // time differences cross binades, so these bits also pin the rounding of
    // x, of each power (once per power) and of every area sum.
    std::vector<double> t2, y2;
    const double ys2[] = {0, 0.43, 0.53, 0.84, 0.93, 0.48, 0.45, 0.02, 0};
    for (int k = 0; k < 9; ++k) {
        t2.push_back(0.1 * k);
        y2.push_back(ys2[k]);
    }
    const PeakFindings wide = scan(Train(t2, y2), settings(0.5, 981));
    ASSERT_EQ(wide.peaks.size(), 1u);
    EXPECT_EQ(wide.peaks[0].time, 0x1.6749bbc9f2p-2);
    EXPECT_EQ(wide.peaks[0].height, 0x1.aeac7dd72ap-21);
    EXPECT_EQ(wide.peaks[0].area, 0x1.72fa511d04p-22);
}

TEST(PeakFit, HalfHeightSearchesStopOnASampleEqualToHalf) {
    // half of 0.9 is 0.45 exactly: both neighbours end their search, and the
    // fit through the three samples is symmetric about the top
    const PeakFindings f = scan(Train{0, 0, 0.45, 0.9, 0.45, 0.1, 0}, settings(10.0, 981));
    ASSERT_EQ(f.peaks.size(), 1u);
    EXPECT_NEAR(f.peaks[0].time, 3.0, 1e-9);
    EXPECT_NEAR(f.peaks[0].height, 0.9e-6, 1e-15);
}

TEST(PeakFit, OtherMethodValuesUseTheMaximum) {
    for (std::int16_t method : {980, 0, 982, -1}) {
        const PeakFindings f = scan(Train{0, 0, 0.3, 0.9, 0.4, 0, 0}, settings(10.0, method));
        ASSERT_EQ(f.peaks.size(), 1u);
        EXPECT_EQ(f.peaks[0].time, 3.0) << method;
        EXPECT_EQ(f.peaks[0].height, roundReal6(0.9 * 1e-6)) << method;
    }
}

TEST(PeakFit, NoParabolaTopIsACalculationError) {
    struct Case {
        const char* what;
        Train train;
    } cases[] = {
        // lo..hi all at the top's time: the first column is zero, a zero pivot
        {"zero pivot", Train({0, 1, 2, 2, 2, 5, 6}, {0, 0, 0.3, 0.9, 0.3, 0, 0})},
        // a top at the last sample on a straight rise: a = 0, exactly in
        // binary-exact amperes, up to rounding in microamperes
        {"straight line", Train{0, 0, 0.25e6, 0.5e6, 0.75e6}},
        {"straight line, rounded", Train{0, 0, 0.25, 0.5, 0.75}},
        // a top at the last sample with one sample above half: two samples
        {"two samples", Train{0, 0, 0, 0.2, 0.9}},
        {"two stored samples", Train{0, 0.9}},
    };
    for (const auto& c : cases) {
        const PeakFindings f = scan(c.train, settings(10.0, 981));
        EXPECT_EQ(f.status, PeakStatus::calculationError) << c.what;
        EXPECT_TRUE(f.peaks.empty()) << c.what;
    }
    // the same trains are fine with the maximum
    EXPECT_EQ(scan(Train{0, 0, 0.25, 0.5, 0.75}).peaks.size(), 1u);
}

TEST(PeakFit, ErrorInALaterPeakDiscardsTheEarlierOnes) {
    const Train train({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0.3, 0.9, 0.4, 0, 0, 0, 0.2, 0.9});
    const PeakFindings f = scan(train, settings(10.0, 981));
    EXPECT_EQ(f.status, PeakStatus::calculationError);
    EXPECT_TRUE(f.peaks.empty());
    EXPECT_EQ(scan(train).peaks.size(), 2u);
}

// Every search stays inside the recording: a read outside would pick up the
// guard samples (5 uA at t = -1000 s and +1000 s) around the train.
TEST(PeakBounds, SearchesStopAtTheEndsOfTheRecording) {
    struct Case {
        const char* what;
        Train train;
        std::int16_t method;
        std::size_t topIndex;
        double time;
        double heightMicro;
        double areaMicro;
    } cases[] = {
        {"one sample", Train{0.9}, 980, 0, 0, 0, 0},
        {"one sample, calculated", Train{0.9}, 981, 0, 0, 0, 0},
        {"peak on the last sample", Train{0, 0, 0, 0.5}, 980, 3, 3, 0.5, 0.25},
        {"peak high at the end", Train{0, 0, 0.2, 0.5, 0.7}, 980, 4, 4, 0.7, 0.6 + 0.35 + 0.1},
        {"two samples", Train{0, 0.9}, 980, 1, 1, 0.9, 0.45},
        {"top on index 1", Train{0.8, 0.9, 0.2, 0, 0}, 980, 1, 1, 0.9, 0.55 + 0.1 + 0 + 0.85},
        // lo reaches index 0 (0.8 is above half), hi stops at 2: fit through 0..2
        {"top on index 1, calculated", Train{0.8, 0.9, 0.2, 0, 0}, 981, 1, 0.625, 0.95625, -1},
        // top on N - 2: hi takes its one step to N - 1
        {"top on N-2, calculated", Train{0, 0, 0.2, 0.9, 0.8}, 981, 3, 3.375, 0.95625, -1},
        // the half-height search upwards stops at N - 2 even above half
        {"hi stops at N-2", Train{0, 0, 0.2, 0.9, 0.8, 0.7}, 981, 3, 3.375, 0.95625, -1},
        // and downwards at index 1: sample 0 (above half too) stays out of the fit
        {"lo stops at index 1", Train{0.8, 0.85, 0.9, 0.3, 0, 0}, 981, 2, 2 - 0.275 / 0.65,
         0.9 + 0.075625 / 1.3, -1},
        // top on N - 1: hi takes no step, lo goes down to the sample below half
        {"top on N-1, calculated", Train{0, 0, 0.2, 0.6, 0.8}, 981, 4, 4.5, 0.825, -1},
    };
    for (const auto& c : cases) {
        const PeakFindings f = scan(c.train, settings(10.0, c.method));
        ASSERT_EQ(f.status, PeakStatus::ok) << c.what;
        if (c.heightMicro == 0) {
            EXPECT_TRUE(f.peaks.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(f.peaks.size(), 1u) << c.what;
        EXPECT_EQ(f.peaks[0].topIndex, c.topIndex) << c.what;
        EXPECT_NEAR(f.peaks[0].time, c.time, 1e-9) << c.what;
        EXPECT_NEAR(f.peaks[0].height, c.heightMicro * 1e-6, 1e-15) << c.what;
        if (c.areaMicro >= 0) {
            EXPECT_NEAR(f.peaks[0].area, c.areaMicro * 1e-6, 1e-15) << c.what;
        }
        EXPECT_LT(std::fabs(f.peaks[0].area), 1e-5) << c.what;  // no guard sample in it
    }
}

// The scan skips samples far enough below the start threshold without
// rounding them; a sum just below the threshold that rounds to above it
// must still start a peak, at any place in the store.
TEST(PeakScan, SumsThatRoundAboveHiStartAPeakAnywhere) {
    const double hi = peakThresholds(10.0, kMicro).hi;
    // The next Real6 above hi, and a double a little below it that rounds to it.
    const double above = std::bit_cast<double>(std::bit_cast<std::uint64_t>(hi) + (1u << 13));
    const double roundsUp = std::bit_cast<double>(std::bit_cast<std::uint64_t>(above) - 1000);
    ASSERT_LT(std::fabs(roundsUp - hi), std::fabs(above - hi));
    ASSERT_GT(roundReal6(roundsUp), hi);
    const struct {
        const char* what;
        double current;
        double shift;
        bool peak;
    } cases[] = {
        {"rounds above hi", roundsUp, 0.0, true},
        {"negative, rounds above hi", -roundsUp, 0.0, true},
        {"equal to hi", hi, 0.0, false},
        {"the shift makes it round above hi", roundsUp - kMicro, kMicro, true},
        {"the shift brings it to hi", hi + kMicro, -kMicro, false},
    };
    // A short store and one long enough for the scan's blocks of eight.
    for (const auto& c : cases) {
        for (std::size_t size : {12u, 41u})
            for (std::size_t at = 1; at + 1 < size; ++at) {
                std::vector<DataPoint> points(size);
                for (std::size_t k = 0; k < points.size(); ++k)
                    points[k] = {double(k), k == at ? c.current : -c.shift};
                const PeakFindings f = findPeaks(points, c.shift, kMicro, settings());
                ASSERT_EQ(f.status, PeakStatus::ok) << c.what;
                ASSERT_EQ(f.peaks.size(), c.peak ? 1u : 0u) << c.what << " at " << at;
                if (c.peak) {
                    EXPECT_EQ(f.peaks[0].topIndex, at) << c.what;
                }
            }
    }
}

// Sums beyond the range of a Real6 are clamped to its largest value and a
// zero baseline rounds to 0 as everywhere else, also in the follow and the
// area steps that work on the common range's rounding first.
TEST(PeakScan, ValuesOutsideTheCommonRangeRoundAsStored) {
    const double max = Real6::maxValue();
    for (const double sign : {1.0, -1.0}) {
        // Every sum is 0 but the top's, which is 1.5 times the largest.
        std::vector<DataPoint> points(21);
        for (std::size_t k = 0; k < points.size(); ++k)
            points[k] = {double(k), sign * (k == 10 ? max : -max / 2)};
        const PeakFindings f = findPeaks(points, sign * max / 2, kMicro, settings());
        ASSERT_EQ(f.status, PeakStatus::ok);
        ASSERT_EQ(f.peaks.size(), 1u);
        EXPECT_EQ(f.peaks[0].topIndex, 10u);
        EXPECT_EQ(f.peaks[0].height, sign * max);
        // One trapezoid each side holds the top: max / 2 twice.
        EXPECT_EQ(f.peaks[0].area, sign * max);
        EXPECT_EQ(f.peaks[0].startTime, 5.0);
        EXPECT_EQ(f.peaks[0].endTime, 15.0);
    }
}
