// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the core conversions. Targets: one Real6 encode + decode well
// under 50 ns; ParseRange of typical axis texts a few hundred ns.
#include <benchmark/benchmark.h>

#include "core/real6.h"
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

}  // namespace
