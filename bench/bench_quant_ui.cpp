// SPDX-License-Identifier: GPL-3.0-or-later
// The Quantitation window following a run: what one look costs when the run
// changed (the peaks of a full store found again, the calibration and the
// tables and plot refilled). While a run goes on the window looks at most
// four times a second, on the GUI thread between ticks.
// Must reach: under 5 ms per look on a full store of 16300 samples with 41
// peaks (so a run's GUI thread spends at most 2 % of its time on it).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <vector>

#include "core/real6.h"
#include "quant/ui/quant_run_source.h"
#include "quant/ui/quantitation_window.h"

namespace {

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_quant_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// 16300 samples 0.1 s apart, a peak every 40 s from 20 s (uA), on the
// default axes.
class FullRun final : public velmor::QuantRunSource {
  public:
    FullRun() {
        for (int k = 0; k < 16300; ++k) {
            const double t = 0.1 * (k + 1);
            const double phase = std::fmod(t, 40.0) - 20.0;
            const int peak = int(t / 40.0);
            const double height = 0.2 + 0.1 * (peak % 5);
            samples.push_back(
                {t, velmor::roundReal6((0.02 + height * std::exp(-phase * phase / 8)) * 1e-6)});
        }
    }
    std::vector<velmor::DataPoint> samples;
    std::span<const velmor::DataPoint> points() const override { return samples; }
    double currentShift() const override { return 0.0; }
    velmor::AxisRange currentAxis() const override { return velmor::AxisRange::defaultCurrent(); }
    velmor::PeakSettings reportSettings() const override { return {}; }
    std::string dataFilePath() const override { return {}; }
};

void BM_QuantitationLookAtAFullRun(benchmark::State& state) {
    app();
    FullRun run;
    velmor::ScriptedPrompts prompts;
    velmor::QuantitationWindow window(run, prompts);
    // Five standards in triplicate, then five samples of five injections.
    velmor::SampleTable table;
    int line = 2;
    for (int s = 0; s < 5; ++s)
        table.rows.push_back({"", "Std " + std::to_string(s + 1), velmor::SampleRole::standard,
                              1.0 + s, 3, line++, std::nullopt});
    for (int s = 0; s < 5; ++s)
        table.rows.push_back({"", "Sample " + std::to_string(s + 1), velmor::SampleRole::sample,
                              std::nullopt, s < 4 ? 5 : 6, line++, std::nullopt});
    window.setTable(table);
    window.show();
    window.runChanged();
    if (!window.result()) {
        state.SkipWithError(window.statusText().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        window.runChanged();
        benchmark::DoNotOptimize(window.result());
    }
}
BENCHMARK(BM_QuantitationLookAtAFullRun)->Unit(benchmark::kMillisecond);

}  // namespace
