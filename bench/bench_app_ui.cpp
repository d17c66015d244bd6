// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement window's start-up: construct it with fakes (defaults, no
// velmor.ini), show it and process events until its first paint.
// Must reach: under 100 ms per start-up (the whole program aims at under
// 300 ms from launch to the first painted window).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/program.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"

namespace {

class QuietInstrument : public velmor::Instrument {
  public:
    double queryModule(int, double) override { return velmor::kAnswerReady; }
    void setModuleParameter(int, double) override {}
    std::string getDriverText(int, double) override { return {}; }
    std::string setDriverText(int, const std::string& t) override { return t; }
    double readModuleValue(int) override { return 0.0; }
    void writeModuleValue(int, double) override {}
    void writeModuleByte(int, std::uint8_t) override {}
    void reloadDriverSettings() override {}
};

class FixedWall : public velmor::WallClock {
  public:
    velmor::DateTime now() override { return {2026, 1, 1, 0, 0, 0}; }
};

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_app_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

void BM_WindowStartupToFirstPaint(benchmark::State& state) {
    app();
    QTemporaryDir dir;
    QuietInstrument instrument;
    velmor::VirtualClock clock;
    FixedWall wall;
    velmor::ScriptedPrompts prompts;
    velmor::ScriptedDialogRunner dialogs;
    for (auto _ : state) {
        velmor::Program program(velmor::ProgramSeams{instrument, clock, wall, prompts, dialogs,
                                                     dir.path().toStdString()});
        velmor::MeasurementWindow& w = program.window();
        w.show();
        while (w.firstPaintMs() < 0) QApplication::processEvents();
        benchmark::DoNotOptimize(w.firstPaintMs());
        w.close();
    }
}
BENCHMARK(BM_WindowStartupToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
