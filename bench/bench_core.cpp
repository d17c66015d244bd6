// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the core conversions. Targets: one Real6 encode + decode well
// under 50 ns; ParseRange of typical axis texts a few hundred ns; the
// shortest text of a peak's height or area (BM_ShortestText) below
// std::to_chars' (BM_ShortestTextToChars), the same characters.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <vector>

#include "core/real6.h"
#include "core/shortest_text.h"
#include "core/units.h"

namespace {

void BM_Real6EncodeDecode(benchmark::State& state) {
    double v = 0.0012345;
    for (auto _ : state) {
        const velmor::Real6 r = velmor::Real6::fromDouble(v);
        double back = r.toDouble();
        benchmark::DoNotOptimize(back);
        v += 1e-9;
    }
}
BENCHMARK(BM_Real6EncodeDecode);

void BM_RoundReal6(benchmark::State& state) {
    double v = 0.0012345;
    for (auto _ : state) {
        double r = velmor::roundReal6(v);
        benchmark::DoNotOptimize(r);
        v += 1e-9;
    }
}
BENCHMARK(BM_RoundReal6);

void BM_ParseTimeRange(benchmark::State& state) {
    for (auto _ : state) {
        auto r = velmor::parseRange("500 ms", "100 s", velmor::timeUnits());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ParseTimeRange);

void BM_ParseCurrentRange(benchmark::State& state) {
    for (auto _ : state) {
        auto r = velmor::parseRange("-1", "1 uA", velmor::currentUnits());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ParseCurrentRange);

// Heights (around 1e-7 A) and areas (around 1e-6 C) as a peak table holds
// them: Real6 values with 16 or 17 significant digits in their shortest text.
std::vector<double> peakNumbers() {
    std::vector<double> values;
    for (int k = 0; k < 1024; ++k)
        values.push_back(
            velmor::roundReal6(std::pow(10.0, -7.5 + 2.0 * (k % 97) / 97.0) * (1.0 + 1e-3 * k)));
    return values;
}

template <typename Put>
void shortestText(benchmark::State& state, Put put) {
    const std::vector<double> values = peakNumbers();
    char buffer[64];
    std::size_t k = 0;
    for (auto _ : state) {
        char* end = put(buffer, buffer + sizeof buffer, values[k++ % values.size()]);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
}
void BM_ShortestText(benchmark::State& state) { shortestText(state, velmor::putShortestText); }
void BM_ShortestTextToChars(benchmark::State& state) {
    shortestText(
        state, [](char* first, char* last, double v) { return std::to_chars(first, last, v).ptr; });
}
BENCHMARK(BM_ShortestText);
BENCHMARK(BM_ShortestTextToChars);

}  // namespace
