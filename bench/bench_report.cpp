// SPDX-License-Identifier: GPL-3.0-or-later
// The peak report over a full store: 16300 samples (0.2 s period) holding 50
// peaks on a noisy baseline, with the axes 0..100 s and -1..1 uA.
// Target: AnalysePeaks under 1 ms for either height method, so the report can
// be remade on every change of a setting. FindPeaksPeakAMinute: the scan of
// a full run as the batch benchmarks' files hold it (1 s period, a peak a
// minute, 272 peaks), the share of `peaks` per file that is the analysis:
// under 20 us.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/real6.h"
#include "core/units.h"
#include "files/data_point.h"
#include "report/peak_report.h"

namespace {

using namespace velmor;

std::vector<DataPoint> fullRun() {
    std::vector<DataPoint> points;
    std::uint32_t seed = 12345;
    for (int k = 0; k < 16300; ++k) {
        const double t = roundReal6(0.2 * k);
        const double centre = 32.6 + 65.2 * std::floor(t / 65.2);  // one peak every 65.2 s
        const double d = (t - centre) / 3.0;
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.01;
        points.push_back({t, roundReal6((0.8 * std::exp(-0.5 * d * d) + noise) * 1e-6)});
    }
    return points;
}

void analyse(benchmark::State& state, std::int16_t method) {
    const std::vector<DataPoint> points = fullRun();
    const ReportAxes axes{AxisRange::defaultTime(), AxisRange::defaultCurrent()};
    const PeakSettings settings{10.0, 10.0, method};
    std::size_t length = 0;
    for (auto _ : state) {
        const std::string text = analysePeaks(points, 0.0, axes, settings);
        length = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    const PeakFindings f = findPeaks(points, 0.0, axes.current.magnitude, settings);
    state.counters["peaks"] = double(f.peaks.size());
    state.counters["chars"] = double(length);
}

void BM_AnalysePeaksMaximum(benchmark::State& state) {
    analyse(state, GlobalSettings::kHeightMaximum);
}
void BM_AnalysePeaksCalculated(benchmark::State& state) {
    analyse(state, GlobalSettings::kHeightCalculated);
}

BENCHMARK(BM_AnalysePeaksMaximum)->Unit(benchmark::kMicrosecond);

void BM_FindPeaksPeakAMinute(benchmark::State& state) {
    std::vector<DataPoint> points;
    for (int k = 0; k < 16300; ++k) {
        const double phase = std::fmod(double(k), 60.0) - 20.0;
        const double height = 0.3 + 0.05 * double((k / 60) % 9);
        points.push_back(
            {double(k), roundReal6((0.02 + height * std::exp(-phase * phase / 8)) * 1e-6)});
    }
    const PeakSettings settings{10.0, 10.0, GlobalSettings::kHeightMaximum};
    std::size_t peaks = 0;
    for (auto _ : state) {
        const PeakFindings f = findPeaks(points, 0.0, 1e-6, settings);
        peaks = f.peaks.size();
        benchmark::DoNotOptimize(f.peaks.data());
    }
    state.counters["peaks"] = double(peaks);
}
BENCHMARK(BM_FindPeaksPeakAMinute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalysePeaksCalculated)->Unit(benchmark::kMicrosecond);

}  // namespace
