// SPDX-License-Identifier: GPL-3.0-or-later
// The quantitation's two heavy steps.
// Peak table: 1000 runs of 16300 samples (0.2 s period, 50 peaks each, ten
// different runs taken in turn), analysed and written as the CSV table.
// Target: under 1 s for the 1000 runs on one core beyond reading the files;
// the second form includes decoding each run's .vlm bytes held in memory.
// Calibration: 1000 standard injections, every model, with 100 samples
// predicted. Target: well under the time a person notices (10 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/method_params.h"
#include "core/real6.h"
#include "files/data_file.h"
#include "quant/calibration.h"
#include "quant/result_tables.h"
#include "quant/run_peaks.h"

namespace {

using namespace velmor;

constexpr int kRuns = 1000;
constexpr int kDistinctRuns = 10;

PointCollection fullRun(std::uint32_t seed) {
    PointCollection points;
    for (int k = 0; k < 16300; ++k) {
        const double t = roundReal6(0.2 * k);
        const double centre = 32.6 + 65.2 * std::floor(t / 65.2);
        const double d = (t - centre) / 3.0;
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double(seed >> 8) / double(1u << 24) - 0.5) * 0.01;
        points.append({t, roundReal6((0.8 * std::exp(-0.5 * d * d) + noise) * 1e-6)});
    }
    return points;
}

void PeakTable1000Runs(benchmark::State& state) {
    std::vector<PointCollection> runs;
    for (int r = 0; r < kDistinctRuns; ++r) runs.push_back(fullRun(std::uint32_t(r + 1)));
    const MethodParams params = MethodParams::defaults();
    const PeakSettings settings;
    std::size_t rows = 0;
    for (auto _ : state) {
        std::string text = peakTableHeader();
        for (int r = 0; r < kRuns; ++r) {
            auto peaks = runPeaks(runs[r % kDistinctRuns].points(), params, settings);
            const auto& list = std::get<std::vector<PeakResult>>(peaks);
            appendPeakRows(text, "run" + std::to_string(r) + ".vlm", list);
            rows += list.size();
        }
        benchmark::DoNotOptimize(text);
    }
    state.counters["rows_per_call"] = double(rows) / double(state.iterations());
}
BENCHMARK(PeakTable1000Runs)->Unit(benchmark::kMillisecond);

void PeakTable1000RunsWithDecode(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> files;
    for (int r = 0; r < kDistinctRuns; ++r) {
        files.push_back(encodeDataFile(fullRun(std::uint32_t(r + 1)), MethodParams::defaults()));
    }
    const PeakSettings settings;
    for (auto _ : state) {
        std::string text = peakTableHeader();
        for (int r = 0; r < kRuns; ++r) {
            auto decoded = decodeDataFile(files[r % kDistinctRuns]);
            const auto& contents = std::get<DataFileContents>(decoded);
            auto peaks = runPeaks(contents.points.points(), contents.method.params, settings);
            appendPeakRows(text, "run.vlm", std::get<std::vector<PeakResult>>(peaks));
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(PeakTable1000RunsWithDecode)->Unit(benchmark::kMillisecond);

void Calibration1000Standards(benchmark::State& state) {
    const auto model = CalibrationModel(state.range(0));
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0, 0.01);
    std::vector<CalibrationPoint> standards;
    for (int i = 0; i < 1000; ++i) {
        const double x = 0.5 + (i % 20);
        standards.push_back({x, 0.02 + 0.15 * x + 0.001 * x * x + noise(rng)});
    }
    for (auto _ : state) {
        auto fitted = fitCalibration(model, standards);
        const auto& cal = std::get<Calibration>(fitted);
        for (int s = 0; s < 100; ++s) {
            benchmark::DoNotOptimize(predictConcentration(cal, 0.5 + 0.02 * s, 3));
        }
    }
    state.SetLabel(std::string(modelName(model)));
}
BENCHMARK(Calibration1000Standards)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
