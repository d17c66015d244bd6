// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the graph model. Targets: mapping and stepping one sample well
// under 100 ns; the frame layout of a 1280 x 800 window under 20 us.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/units.h"
#include "graph/curve_plotter.h"
#include "graph/graph_frame.h"
#include "graph/graph_geometry.h"

namespace {

using namespace velmor;

void BM_PlotStep(benchmark::State& state) {
    const auto m = GraphMapping::fromAxes(plotRectForClient(1280, 800), AxisRange::defaultTime(),
                                          AxisRange::defaultCurrent(), 0.0);
    bool start = true;
    double t = 0.01;
    for (auto _ : state) {
        CurveStep s = plotStep(m, start, t, 0.5e-6 * std::sin(t));
        benchmark::DoNotOptimize(s);
        t += 0.006;
        if (t > 99.0) t = 0.01;
    }
}
BENCHMARK(BM_PlotStep);

void BM_LayoutFrame(benchmark::State& state) {
    const Rect plot = plotRectForClient(1280, 800);
    const AxisTexts texts{"0", "100 s", "-1", "1 uA"};
    const auto time = parseRange("-50", "50 s", timeUnits()).value();
    const auto current = AxisRange::defaultCurrent();
    for (auto _ : state) {
        FrameLayout f = layoutFrame(plot, time, current, int(state.range(0)), texts);
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK(BM_LayoutFrame)->Arg(10)->Arg(255);

}  // namespace
