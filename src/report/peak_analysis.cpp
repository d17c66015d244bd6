// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/peak_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/real6.h"
#include "core/units.h"

namespace velmor {

PeakSettings PeakSettings::fromGlobal(const GlobalSettings& settings) {
    return PeakSettings{settings.peakWidth(), settings.cutOffLevel(), settings.peakHeightMethod()};
}

double intPower(double x, int n) {
    switch (n) {
        case 0:
            return 1.0;
        case 1:
            return x;
        case 2:
            return roundReal6(x * x);
        case 3:
            return roundReal6(x * x * x);
        default:
            return roundReal6(x * x * x * x);
    }
}

std::size_t chargeUnitIndex(double currentMagnitude) {
    const UnitTable units = chargeUnits();
    for (std::size_t u = 0; u < units.size(); ++u)
        if (units[u].factor <= currentMagnitude) return u;
    return units.size() - 1;
}

PeakThresholds peakThresholds(double cutOffLevel, double currentMagnitude) {
    return PeakThresholds{roundReal6(cutOffLevel * 0.012 * currentMagnitude),
                          roundReal6(cutOffLevel * 0.008 * currentMagnitude)};
}

namespace {

using Index = std::ptrdiff_t;

// The part of the largest value below which the curvature of a fit counts as
// none: about a thousand times the resolution of a Real6.
constexpr double kStraightLineTolerance = 1e-9;

struct PeakTop {
    double time = 0.0;
    double height = 0.0;
};

// One analysis over the store; indexes are signed so that no bound test
// wraps around.
class PeakScan {
  public:
    PeakScan(std::span<const DataPoint> points, double shift, double magnitude,
             const PeakSettings& settings)
        : reader_(points, shift),
          points_(points),
          shift_(shift),
          last_(Index(points.size()) - 1),
          settings_(settings),
          thresholds_(peakThresholds(settings.cutOffLevel, magnitude)),
          // Only well inside the range of a Real6 (tiny values round to
          // 2^-128 or 0, not by a part of themselves); 0 skips nothing.
          quietBelow_(thresholds_.hi > 1e-30 ? thresholds_.hi * (1 - 0x1p-30) : 0.0) {}

    PeakFindings run() {
        PeakFindings findings;
        // Room for a peak every 64 samples, so a full run seldom moves its peaks.
        findings.peaks.reserve(std::size_t(last_ + 1) / 64 + 1);
        if (last_ < 0) {
            findings.status = PeakStatus::noData;
            return findings;
        }
        // Index 0 takes no part: the scan's first step reads index 1, and a
        // store of one sample has nothing to scan.
        Index i = 0;
        while (i < last_) {
            i = nextLoud(i + 1);
            if (i > last_) break;
            if (std::fabs(read(i).y) > thresholds_.hi) {
                if (!analysePeak(i, findings)) {
                    findings.status = PeakStatus::calculationError;
                    findings.peaks.clear();
                    return findings;
                }
            }
        }
        return findings;
    }

  private:
    Sample read(Index k) const { return reader_.readSample(std::size_t(k)); }

    // The first sample from k on that may lie above the start threshold
    // (last_ + 1 when none does). Rounding to a Real6 moves a value by at
    // most 2^-40 of itself, so a sum below quietBelow_ cannot round to
    // above the threshold: the scan skips those samples without rounding,
    // four at a time, and tests the rest exactly as before.
    Index nextLoud(Index k) const {
        const DataPoint* const p = points_.data();
        const double shift = shift_, quiet = quietBelow_;
#if defined(__SSE2__)
        // Eight at a time in SSE2 lanes, two currents a register: the same
        // sum and comparison as below, so the same samples are skipped.
        const __m128d shifts = _mm_set1_pd(shift), quiets = _mm_set1_pd(quiet);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        const auto quietPair = [&](Index j) {
            const __m128d currents = _mm_set_pd(p[j + 1].current, p[j].current);
            return _mm_cmplt_pd(_mm_and_pd(_mm_add_pd(currents, shifts), magnitude), quiets);
        };
        for (; k + 7 <= last_; k += 8) {
            const __m128d all = _mm_and_pd(_mm_and_pd(quietPair(k), quietPair(k + 2)),
                                           _mm_and_pd(quietPair(k + 4), quietPair(k + 6)));
            if (_mm_movemask_pd(all) != 3) break;
        }
#endif
        for (; k + 3 <= last_; k += 4) {
            const bool q0 = std::fabs(p[k].current + shift) < quiet;
            const bool q1 = std::fabs(p[k + 1].current + shift) < quiet;
            const bool q2 = std::fabs(p[k + 2].current + shift) < quiet;
            const bool q3 = std::fabs(p[k + 3].current + shift) < quiet;
            if (!(q0 & q1 & q2 & q3)) break;
        }
        while (k <= last_ && std::fabs(p[k].current + shift) < quiet) ++k;
        return k;
    }

    // Follows the peak that starts at i to the sample that ends it (left in
    // i) and records it; false on a calculation error.
    bool analysePeak(Index& i, PeakFindings& findings) {
        // On the branch-free rounding, and again with roundReal6 when a
        // value lay outside its range (as the area does).
        bool unusual = false;
        const Index start = i;
        Index topIndex = follow([&unusual](double v) { return roundReal6Common(v, unusual); }, i);
        if (unusual) {
            i = start;
            topIndex = follow([](double v) { return roundReal6(v); }, i);
        }
        const Sample top = read(topIndex);

        PeakTop peak{top.t, top.y};
        if (settings_.heightMethod == GlobalSettings::kHeightCalculated) {
            if (!fitParabola(top, topIndex, peak)) return false;
        }

        PeakResult result;
        result.number = int(findings.peaks.size()) + 1;
        result.time = peak.time;
        result.height = peak.height;
        result.area = area(peak.time, topIndex, result.startTime, result.endTime);
        result.topIndex = std::size_t(topIndex);
        findings.peaks.push_back(result);
        return true;
    }

    // Follows the peak that starts at i to the sample that ends it (left in
    // i); the index of its top, the largest |y| (the first on ties).
    template <typename Round>
    Index follow(Round round, Index& i) const {
        const DataPoint* const p = points_.data();
        const double shift = shift_, lo = thresholds_.lo;
        Index topIndex = i;
        double topMagnitude = std::fabs(round(p[i].current + shift));
        while (i < last_) {
            ++i;
            const double magnitude = std::fabs(round(p[i].current + shift));
            if (magnitude > topMagnitude) {
                topMagnitude = magnitude;
                topIndex = i;
            }
            if (i == last_ || magnitude < lo) break;
        }
        return topIndex;
    }

    // The top of the least-squares parabola through the samples above half
    // the top value around the top; false when it has none.
    bool fitParabola(const Sample& top, Index topIndex, PeakTop& peak) const {
        const double half = roundReal6(top.y / 2);
        Index lo = topIndex;
        while (lo > 0) {
            --lo;
            if (read(lo).y <= half || lo <= 1) break;
        }
        Index hi = topIndex;
        while (hi < last_) {
            ++hi;
            if (read(hi).y <= half || hi >= last_ - 1) break;
        }
        // Fewer than three samples (a top at the end of the recording) give
        // no unique parabola, as a zero pivot would in exact arithmetic.
        if (hi - lo < 2) return false;

        double m[4][5] = {};   // rows and columns from 1
        double widest = 0.0;   // the largest x * x of the fit
        double largest = 0.0;  // the largest |y| of the fit
        for (Index k = lo; k <= hi; ++k) {
            const Sample s = read(k);
            const double x = roundReal6(s.t - top.t);
            widest = std::max(widest, x * x);
            largest = std::max(largest, std::fabs(s.y));
            for (int r = 1; r <= 3; ++r) {
                for (int c = 1; c <= 3; ++c) m[r][c] = roundReal6(m[r][c] + intPower(x, 6 - r - c));
                m[r][4] = roundReal6(m[r][4] + s.y * intPower(x, 3 - r));
            }
        }

        for (int j = 1; j <= 3; ++j) {
            double pivot = 0.0;
            int p = j;
            for (int i2 = j; i2 <= 3; ++i2) {
                if (std::fabs(m[i2][j]) >= std::fabs(pivot)) {
                    pivot = m[i2][j];
                    p = i2;
                }
            }
            if (pivot == 0.0) return false;
            m[p][j] = m[j][j];
            m[j][j] = roundReal6(pivot - 1);
            for (int c = j + 1; c <= 4; ++c) {
                std::swap(m[p][c], m[j][c]);
                const double t = roundReal6(m[j][c] / pivot);
                for (int r = 1; r <= 3; ++r) m[r][c] = roundReal6(m[r][c] - m[r][j] * t);
            }
        }

        const double a = m[1][4], b = m[2][4], c0 = m[3][4];
        // Samples in a straight line have no top. Rounding leaves a a few
        // units of the last place away from 0 there, and its "top" would lie
        // absurdly far off; a real peak's curvature over the fit is about
        // half its height, far above this.
        if (std::fabs(a) * widest <= kStraightLineTolerance * largest) return false;
        peak.height = roundReal6(c0 - b * b / (a * 4));
        peak.time = roundReal6(top.t - b / (a * 2));
        return true;
    }

    // Trapezoids from the top outwards until the first sample at or beyond
    // each end of the window (at least one step each way where there is one).
    // The times of the two outermost samples are left in start and end.
    double area(double peakTime, Index topIndex, double& start, double& end) const {
        // The sum is rounded at every step, so the steps wait for each other:
        // they run on the branch-free rounding of the common range, and
        // again with roundReal6 when a value lay outside it (a zero sum).
        bool unusual = false;
        const double sum = areaWith([&unusual](double v) { return roundReal6Common(v, unusual); },
                                    peakTime, topIndex, start, end);
        if (!unusual) return sum;
        return areaWith([](double v) { return roundReal6(v); }, peakTime, topIndex, start, end);
    }

    template <typename Round>
    double areaWith(Round round, double peakTime, Index topIndex, double& start,
                    double& end) const {
        const DataPoint* const p = points_.data();
        double sum = 0.0;
        const double tEnd = roundReal6(peakTime + settings_.peakWidth / 2);
        Index k = topIndex;
        double prevT = p[k].time, prevY = round(p[k].current + shift_);
        while (k < last_) {
            ++k;
            const double t = p[k].time, y = round(p[k].current + shift_);
            sum = round(sum + (t - prevT) * (prevY + y) / 2);
            prevT = t;
            prevY = y;
            if (t >= tEnd) break;
        }
        end = prevT;
        const double tStart = roundReal6(peakTime - settings_.peakWidth / 2);
        k = topIndex;
        prevT = p[k].time;
        prevY = round(p[k].current + shift_);
        while (k > 0) {
            --k;
            const double t = p[k].time, y = round(p[k].current + shift_);
            sum = round(sum + (prevT - t) * (prevY + y) / 2);
            prevT = t;
            prevY = y;
            if (t <= tStart || k <= 1) break;
        }
        start = prevT;
        return sum;
    }

    SampleReader reader_;
    std::span<const DataPoint> points_;
    double shift_;
    Index last_;
    PeakSettings settings_;
    PeakThresholds thresholds_;
    double quietBelow_;
};

}  // namespace

PeakFindings findPeaks(std::span<const DataPoint> points, double currentShift,
                       double currentMagnitude, const PeakSettings& settings) {
    return PeakScan(points, currentShift, currentMagnitude, settings).run();
}

}  // namespace velmor
