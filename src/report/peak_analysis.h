// SPDX-License-Identifier: GPL-3.0-or-later
// The peak analysis: finds the peaks in the samples of a run and gives each
// its top (time, height) and its area. Every real value the analysis keeps is
// a Real6: computed in double and rounded with roundReal6 where it is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/global_settings.h"
#include "core/real6.h"
#include "files/data_point.h"

namespace velmor {

// The three settings of the report dialog (working values, all Real6).
struct PeakSettings {
    double peakWidth = 10.0;    // seconds: the area window, half on each side of the top
    double cutOffLevel = 10.0;  // percent of the current axis magnitude
    std::int16_t heightMethod = GlobalSettings::kHeightMaximum;  // 981 = fitted parabola

    static PeakSettings fromGlobal(const GlobalSettings& settings);
};

// One sample as the analysis sees it: y is the current plus the shift.
struct Sample {
    double t = 0.0;
    double y = 0.0;
};

// Sample k of the store, with y = current + shift rounded to Real6.
class SampleReader {
  public:
    SampleReader(std::span<const DataPoint> points, double currentShift)
        : points_(points), shift_(currentShift) {}
    // Inline: the scan reads every sample of the store through it.
    Sample readSample(std::size_t k) const {
        const DataPoint& p = points_[k];
        return Sample{p.time, roundReal6(p.current + shift_)};
    }
    std::size_t size() const { return points_.size(); }

  private:
    std::span<const DataPoint> points_;
    double shift_;
};

// 1, x, x*x, x*x*x, x*x*x*x for n = 0..4 (1 also for x = 0), rounded once.
double intPower(double x, int n);

// The charge unit of the area column: the first of C, mC, uC, nC, pC whose
// factor is not above the current axis magnitude; pC when none is.
std::size_t chargeUnitIndex(double currentMagnitude);

// A peak starts above hi and ends below lo (both strict): 120 % and 80 % of
// the cut-off level.
struct PeakThresholds {
    double hi = 0.0;
    double lo = 0.0;
};
PeakThresholds peakThresholds(double cutOffLevel, double currentMagnitude);

struct PeakResult {
    int number = 0;            // 1, 2, ... in time order
    double time = 0.0;         // seconds, the peak top
    double height = 0.0;       // amperes, signed
    double area = 0.0;         // coulombs, signed
    std::size_t topIndex = 0;  // the sample with the largest |y| (first on ties)
    double startTime = 0.0;    // seconds: the first and the last sample of the area
    double endTime = 0.0;
};

enum class PeakStatus {
    ok,
    noData,            // the store is empty
    calculationError,  // "Calculated" found no parabola top for a peak
};

struct PeakFindings {
    PeakStatus status = PeakStatus::ok;
    std::vector<PeakResult> peaks;  // empty unless status is ok
};

// The whole scan over the store. Every search stays within the recording:
// a search that reaches its bound sample (index 1 going down, N - 2 for the
// half-height search going up, N - 1 otherwise) or the end of the recording
// stops there, and a step that would leave the recording is not taken.
PeakFindings findPeaks(std::span<const DataPoint> points, double currentShift,
                       double currentMagnitude, const PeakSettings& settings);

}  // namespace velmor
