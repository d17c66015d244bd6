// SPDX-License-Identifier: GPL-3.0-or-later
// Small sample trains for the peak tests: currents in uA at one sample per
// second unless times are given, and the axes 0..100 s and -1..1 uA.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/real6.h"
#include "core/units.h"
#include "files/data_point.h"
#include "report/peak_report.h"

namespace peaktest {

inline velmor::ReportAxes microAmpAxes() {
    return {*velmor::parseRange("0", "100 s", velmor::timeUnits()),
            *velmor::parseRange("-1", "1 uA", velmor::currentUnits())};
}

// The samples sit in the middle of a larger array between guard samples far
// above every threshold: a search that steps outside the recording picks
// them up and the result shows it.
class Train {
  public:
    static constexpr std::size_t kGuard = 4;

    explicit Train(std::initializer_list<double> microAmps) {
        std::vector<double> t;
        for (std::size_t k = 0; k < microAmps.size(); ++k) t.push_back(double(k));
        build(t, std::vector<double>(microAmps));
    }
    Train(std::vector<double> times, std::vector<double> microAmps) { build(times, microAmps); }

    std::span<const velmor::DataPoint> points() const {
        return std::span<const velmor::DataPoint>(store_).subspan(kGuard, size_);
    }

  private:
    void build(const std::vector<double>& t, const std::vector<double>& y) {
        size_ = y.size();
        for (std::size_t k = 0; k < kGuard; ++k) store_.push_back({-1000.0, 5e-6});
        for (std::size_t k = 0; k < size_; ++k)
            store_.push_back({velmor::roundReal6(t[k]), velmor::roundReal6(y[k] * 1e-6)});
        for (std::size_t k = 0; k < kGuard; ++k) store_.push_back({1000.0, 5e-6});
    }

    std::vector<velmor::DataPoint> store_;
    std::size_t size_ = 0;
};

inline velmor::PeakSettings settings(double width = 10.0, std::int16_t method = 980,
                                     double cutOff = 10.0) {
    return velmor::PeakSettings{width, cutOff, method};
}

}  // namespace peaktest
