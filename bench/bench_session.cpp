// SPDX-License-Identifier: GPL-3.0-or-later
// Sequences on the simulated instrument, headless, on the virtual clock.
// Speed: a sequence of 7 rows x 3 injections (blank, five standards, one
// sample; 21 cycles of the default 20 s valve program, the runs and tables
// saved). Target: under 1 s.
// Correctness against the simulator's truth: over many seeded sequences the
// 95 % confidence intervals of the samples should hold the true
// concentration about 95 % of the time; the figure is the counter
// coverage_percent (of `intervals` intervals).
// Live update: after an injection on a run as full as a sequence fills it
// (740 injections of 20 samples), the peaks found again, handed to the injections and the
// results computed. Target: under 2 ms (it runs after the tick, not on it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/configuration.h"
#include "measure/acquisition_engine.h"
#include "measure/clock.h"
#include "measure/driver_library.h"
#include "measure/system_wall_clock.h"
#include "quant/run_peaks.h"
#include "quant/sequence.h"
#include "session/headless_view.h"
#include "session/sequence_runner.h"
#include "session/session.h"

namespace {

using namespace velmor;

// The truth: 0.16 uA per mg/L; the standards 1..5 mg/L, samples at 1.6875
// and 3.4375 mg/L.
constexpr double kSampleA = 1.6875, kSampleB = 3.4375;

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-seq-bench-XXXXXX");
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        setenv("NIVRAL_INI", (dir + "/nivral.ini").c_str(), 1);
        setenv("NIVRAL_OWNER_FILE", (dir + "/owner").c_str(), 1);
        writeIni(1);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void writeIni(std::uint64_t seed) const {
        std::ofstream(dir + "/nivral.ini")
            << "[flow]\nsensitivity_ua=0.16\nseed=" << seed
            << "\n[samples]\nposition_1=0\nposition_2=1\nposition_3=2\nposition_4=3\n"
               "position_5=4\nposition_6=5\nposition_7="
            << kSampleA << "\nposition_8=" << kSampleB << "\n";
    }
    std::string dir;
};

SampleTable table(bool twoSamples) {
    std::string text =
        "# unit: mg/L\nfile,name,role,concentration,injections,position\n"
        ",Blank,blank,,3,1\n,S1,standard,1,3,2\n,S2,standard,2,3,3\n,S3,standard,3,3,4\n"
        ",S4,standard,4,3,5\n,S5,standard,5,3,6\n,Sample A,sample,,3,7\n";
    if (twoSamples) text += ",Sample B,sample,,3,8\n";
    return std::get<SampleTable>(parseSampleTable(text));
}

// One whole sequence; the results, or nothing when it did not finish.
std::optional<QuantResult> runSequence(DriverLibrary& driver, VirtualClock& clock,
                                       const std::string& dir, const SampleTable& rows) {
    SystemWallClock wall;
    Session session(SessionSeams{driver, clock, wall, dir});
    session.useConfiguration(Configuration::defaults());
    SequenceSetup setup;
    setup.name = "bench";
    setup.cycleLength = session.valveProgram().cycleLength;
    setup.intervalMs = samplingIntervalMs(session.method().period());
    setup.storeLimit = kPointLimit;
    setup.selectorPositions = selectorPositions(driver);
    auto plan = planSequence(rows, setup);
    if (!std::holds_alternative<SequencePlan>(plan)) return std::nullopt;
    HeadlessView view(session);
    SequenceRunner runner(session, SequenceProgress(std::get<SequencePlan>(std::move(plan))), dir,
                          PeakSettings::fromGlobal(session.settings()), true);
    if (!runner.start()) return std::nullopt;
    view.follow();
    if (!runner.finished()) return std::nullopt;
    auto results = runner.progress().results(Response::height, CalibrationModel::linear);
    if (!std::holds_alternative<QuantResult>(results)) return std::nullopt;
    return std::get<QuantResult>(std::move(results));
}

void BM_SequenceSevenRowsThreeInjections(benchmark::State& state) {
    Scratch scratch;
    VirtualClock clock;
    DriverLibrary driver(DriverLibrary::defaultPath());
    if (!driver.isLoaded()) {
        state.SkipWithError(driver.errorText().c_str());
        return;
    }
    driver.setClock(clock);
    const SampleTable rows = table(false);
    for (auto _ : state) {
        if (!runSequence(driver, clock, scratch.dir, rows)) {
            state.SkipWithError("the sequence did not finish");
            break;
        }
    }
    driver.clearClock();
}
BENCHMARK(BM_SequenceSevenRowsThreeInjections)->Unit(benchmark::kMillisecond);

void BM_IntervalCoverageOverSeededSequences(benchmark::State& state) {
    Scratch scratch;
    VirtualClock clock;
    DriverLibrary driver(DriverLibrary::defaultPath());
    if (!driver.isLoaded()) {
        state.SkipWithError(driver.errorText().c_str());
        return;
    }
    driver.setClock(clock);
    const SampleTable rows = table(true);
    const int sequences = int(state.range(0));
    int intervals = 0, holding = 0;
    for (auto _ : state) {
        intervals = holding = 0;
        for (int seed = 1; seed <= sequences; ++seed) {
            scratch.writeIni(std::uint64_t(seed));
            driver.reloadDriverSettings();
            const auto result = runSequence(driver, clock, scratch.dir, rows);
            if (!result) {
                state.SkipWithError("a sequence did not finish");
                break;
            }
            for (const SampleResult& s : result->samples) {
                const double truth = s.name == "Sample A" ? kSampleA : kSampleB;
                if (!s.ci95Low || !s.ci95High) continue;
                ++intervals;
                if (*s.ci95Low <= truth && truth <= *s.ci95High) ++holding;
            }
        }
    }
    driver.clearClock();
    state.counters["intervals"] = intervals;
    state.counters["coverage_percent"] = intervals ? 100.0 * holding / intervals : 0.0;
}
BENCHMARK(BM_IntervalCoverageOverSeededSequences)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_LiveUpdateOnAFullStore(benchmark::State& state) {
    std::string text = "# unit: mg/L\nfile,name,role,concentration,injections\n";
    for (int s = 1; s <= 5; ++s)
        text += ",S" + std::to_string(s) + ",standard," + std::to_string(s) + ",100\n";
    text += ",Sample,sample,,240\n";
    SequenceSetup setup;
    setup.name = "live";
    setup.cycleLength = 20;
    setup.intervalMs = 1000;
    setup.storeLimit = kPointLimit;
    SequencePlan plan =
        std::get<SequencePlan>(planSequence(std::get<SampleTable>(parseSampleTable(text)), setup));
    if (plan.fileCount() != 1) {
        state.SkipWithError("the plan needs one file");
        return;
    }
    SequenceProgress progress(plan);
    PointCollection points;
    for (std::size_t k = 0; k < plan.injections.size(); ++k) {
        const double height = plan.table.rows[plan.injections[k].row].concentration.value_or(2.5);
        for (int t = 0; t < 20; ++t) {
            const double x = double(t) - 9.0;
            points.append({double(20 * k + std::size_t(t) + 1),
                           (0.02 + 0.16 * height * std::exp(-x * x / 2)) * 1e-6});
        }
        progress.cycleStarted(20.0 * double(k) + 1);
        progress.cycleEnded(20.0 * double(k + 1) + 1);
    }
    const PeakSettings settings;
    for (auto _ : state) {
        auto peaks = runPeaks(points.points(), 0.0, 1e-6, settings);
        progress.assignPeaks(0, std::get<std::vector<PeakResult>>(peaks));
        benchmark::DoNotOptimize(progress.results(Response::height, CalibrationModel::linear));
    }
    state.counters["samples"] = double(points.size());
}
BENCHMARK(BM_LiveUpdateOnAFullStore)->Unit(benchmark::kMicrosecond);

}  // namespace
