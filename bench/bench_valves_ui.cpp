// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the valve dialog's preview, which its timer redraws every 500 ms.
// Target: one timer tick (read the edits, build the program, draw the
// preview) of the default set-up and of a dense 99-step set-up under 1 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "platform/prompts.h"
#include "valves/ui/valve_dialog.h"
#include "valves/ui/valve_preview.h"

#include "bench_qt_app.h"

namespace {

using namespace velmor;

using velmor::bench::ensureApp;

// Four valves with twelve short on-periods each, staggered: 97 switching points.
ValveSetup denseSetup() {
    ValveSetup s = ValveSetup::defaults();
    for (int k = 0; k < 4; ++k) {
        std::string list = std::to_string(0.1 * (k + 1));
        for (int i = 0; i < 24; ++i) list += ",0.4";
        s.setValveTimes(k, list);
    }
    s.setCycleText("20");
    return s;
}

void previewTick(benchmark::State& state, const ValveSetup& setup) {
    ensureApp();
    ScriptedPrompts prompts;
    ValveDialog dialog(setup, prompts);
    dialog.dialog().runSetup();
    state.counters["steps"] = double(buildValveProgram(setup)->steps.size());
    for (auto _ : state) {
        dialog.dialog().fireTimer(ValveDialog::kPreviewTimer);
        benchmark::DoNotOptimize(dialog.dialog().surface().constBits());
    }
}

void BM_PreviewTickDefault(benchmark::State& state) { previewTick(state, ValveSetup::defaults()); }
void BM_PreviewTickDense(benchmark::State& state) { previewTick(state, denseSetup()); }

void BM_DrawPreviewDense(benchmark::State& state) {
    ensureApp();
    const ValveProgram program = *buildValveProgram(denseSetup());
    QImage image(488, 220, QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    for (auto _ : state) {
        Canvas canvas(image);
        drawValvePreview(canvas, program);
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(BM_PreviewTickDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewTickDense)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPreviewDense)->Unit(benchmark::kMicrosecond);
