// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the acquisition tick. Targets: the tick's own work outside the
// reading loop (prepare + finish: range, valve step, filter, status texts,
// store, limits) under 50 microseconds, and not growing with the number of
// points stored (0, 8000 and 16298 points before the tick); the reading
// loop's overhead per reading beyond the driver call under 0.5 microseconds
// (driver calls that cost nothing, on the real clock and on a virtual one).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/real6.h"
#include "measure/acquisition_engine.h"

namespace {

using namespace velmor;

// An instrument whose calls cost nothing.
class NullInstrument final : public Instrument {
  public:
    double queryModule(int, double) override { return kAnswerReady; }
    void setModuleParameter(int, double) override {}
    std::string getDriverText(int, double) override { return {}; }
    std::string setDriverText(int, const std::string&) override { return {}; }
    double readModuleValue(int) override { return value_ = -value_; }
    void writeModuleValue(int, double) override {}
    void writeModuleByte(int, std::uint8_t) override {}
    void reloadDriverSettings() override {}

  private:
    double value_ = 1.25e-7;
};

class FixedWall final : public WallClock {
  public:
    DateTime now() override { return {2001, 1, 1, 8, 7, 9}; }
};

// A clock that moves 1 ms every `callsPerMs` readings of it, so a reading
// loop with a virtual clock does a known number of readings.
class CountingClock final : public Clock {
  public:
    explicit CountingClock(std::int64_t callsPerMs) : perMs_(callsPerMs) {}
    std::int64_t milliseconds() override { return calls_++ / perMs_; }
    bool isVirtual() const override { return true; }
    void advance(std::int64_t ms) override { calls_ += ms * perMs_; }

  private:
    std::int64_t perMs_;
    std::int64_t calls_ = 0;
};

struct Rig {
    Configuration config = Configuration::defaults();
    AxisRange timeAxis = AxisRange::defaultTime();
    AxisRange currentAxis = AxisRange::defaultCurrent();
    PointCollection points;
    ValveProgram valves = *buildValveProgram(ValveSetup::defaults());
    NullInstrument instrument;
    FixedWall wall;
    Clock& clock;
    AcquisitionEngine engine;

    explicit Rig(Clock& c) : clock(c), engine(instrument, clock, wall) {
        config.settings.setStopIfMaxTime(false);
        config.method.setPeriod(0.055);
        config.method.setDamping(30);
        engine.computeDampingWeights(config.method.damping());
        engine.run(inputs());
    }
    RunInputs inputs() { return RunInputs{config, timeAxis, currentAxis, valves, points.size()}; }
    // What the session does with a tick's events: the texts made, the sample stored.
    void apply(const RunEvents& events) {
        for (const RunEvent& e : events) {
            benchmark::DoNotOptimize(e.text.data());
            if (e.kind == RunEvent::Kind::Sample) points.append({e.time, e.current});
        }
    }
};

void BM_TickOutsideReadingLoop(benchmark::State& state) {
    SteadyClock clock;
    Rig rig(clock);
    PointCollection before;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        before.append({roundReal6(0.055 * double(i)), 1e-7});
    double mean = 1e-7;
    for (auto _ : state) {
        state.PauseTiming();
        rig.points = before;
        state.ResumeTiming();
        RunEvents prepared;
        auto plan = rig.engine.prepareTick(rig.inputs(), prepared);
        rig.apply(prepared);
        rig.apply(rig.engine.finishTick(rig.inputs(), *plan, mean));
        mean = -mean;
    }
    if (rig.engine.state() != RunState::Measuring) state.SkipWithError("the run ended");
}
BENCHMARK(BM_TickOutsideReadingLoop)->Arg(0)->Arg(8000)->Arg(16298)->Unit(benchmark::kMicrosecond);

// An instrument that counts its readings and costs nothing else.
class CountingInstrument final : public Instrument {
  public:
    std::int64_t readings = 0;
    double queryModule(int, double) override { return kAnswerReady; }
    void setModuleParameter(int, double) override {}
    std::string getDriverText(int, double) override { return {}; }
    std::string setDriverText(int, const std::string&) override { return {}; }
    double readModuleValue(int) override { return double(++readings & 1023) * 1e-10; }
    void writeModuleValue(int, double) override {}
    void writeModuleByte(int, std::uint8_t) override {}
    void reloadDriverSettings() override {}
};

// The whole reading loop (a 10 ms window on the real clock, 44 ms on a clock
// that moves 1 ms per 1000 readings) divided by the readings it made.
template <bool realClock>
void BM_ReadingOverhead(benchmark::State& state) {
    SteadyClock steady;
    CountingClock counting(1000);
    Clock& clock = realClock ? static_cast<Clock&>(steady) : static_cast<Clock&>(counting);
    Rig rig(clock);
    const AcquisitionEngine::TickPlan plan{realClock ? 10 : 44, 0.0, 1.5e-6};
    std::int64_t calls = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.engine.readMeter(plan));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++calls;
    }
    // Readings made, from a second engine over a counting instrument.
    CountingInstrument counted;
    FixedWall wall;
    AcquisitionEngine engine(counted, clock, wall);
    const int loops = 20;
    for (int i = 0; i < loops; ++i) engine.readMeter(plan);
    const double readingsPerLoop = double(counted.readings) / loops;
    state.counters["readings_per_loop"] = readingsPerLoop;
    state.counters["ns_per_reading"] = seconds * 1e9 / (double(calls) * readingsPerLoop);
}
BENCHMARK(BM_ReadingOverhead<true>)
    ->Name("BM_ReadingOverhead/real_clock")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingOverhead<false>)
    ->Name("BM_ReadingOverhead/virtual_clock")
    ->Unit(benchmark::kMillisecond);

}  // namespace
