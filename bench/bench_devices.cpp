// SPDX-License-Identifier: GPL-3.0-or-later
// The devices backend against the Keithley 6487 protocol simulator on a
// pseudo-terminal.
// - BM_ExchangeOnPty: one READ? exchange of a Link on this thread; its CPU
//   time is the protocol's overhead beyond the instrument. Target: < 50 us.
// - BM_ReadingThroughDriver: one WriteModuleByte(21, 0) + ReadModuleValue(21)
//   through the loaded library (its worker thread), the inner step of the
//   tick's reading loop; the time per reading with an instant instrument.
// - BM_WindowAt9600Baud: the readings of one 800 ms averaging window (a 1 s
//   period) with the simulator paced like a 9600 baud line; the counter
//   "of_instrument" is that count over what the line allows in 800 ms.
//   Target: close to 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "devices/link.h"
#include "devices/profile.h"
#include "measure/driver_library.h"
#include "protocol_simulator.h"

namespace {

using velmor::test::ProtocolSimulator;

struct Scratch {
    explicit Scratch(const std::string& ini) {
        std::string pattern = (std::filesystem::temp_directory_path() / "nivral-bench-XXXXXX");
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::ofstream(dir + "/nivral.ini") << ini;
        setenv("NIVRAL_INI", (dir + "/nivral.ini").c_str(), 1);
        setenv("NIVRAL_OWNER_FILE", (dir + "/owner").c_str(), 1);
        setenv("VELMOR_DATA", (dir + "/data").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

std::string meterIni(const ProtocolSimulator& sim) {
    return "[instrument]\nkind=devices\n[meter]\nport=" + sim.portText() +
           "\nprofile=keithley-6487\n";
}

// The loaded library's meter, claimed and set up; false (and the benchmark
// skipped) when it is not ready.
bool claimMeter(benchmark::State& state, velmor::DriverLibrary& d) {
    if (!d.isLoaded() || d.queryModule(21, 5.0) != 11.0) {
        state.SkipWithError("the meter is not ready");
        return false;
    }
    d.setDriverText(2, "Velmor");
    d.setModuleParameter(40, 21.0);
    return true;
}

void BM_ExchangeOnPty(benchmark::State& state) {
    ProtocolSimulator sim(ProtocolSimulator::Kind::Keithley6487);
    Scratch scratch(meterIni(sim));
    std::string why;
    auto profile = nivral::loadProfile("keithley-6487", why);
    std::string portWhy;
    auto address = nivral::parsePort(sim.portText(), portWhy);
    if (!profile || !address) {
        state.SkipWithError((why + portWhy).c_str());
        return;
    }
    nivral::Link link(*address, *profile);
    if (!link.ensureOpen(link.deadline())) {
        state.SkipWithError(link.why().c_str());
        return;
    }
    for (auto _ : state) {
        auto reply = link.query("READ?", link.deadline());
        if (!reply) state.SkipWithError(link.why().c_str());
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ExchangeOnPty)->Unit(benchmark::kMicrosecond);

void BM_ReadingThroughDriver(benchmark::State& state) {
    ProtocolSimulator sim(ProtocolSimulator::Kind::Keithley6487);
    Scratch scratch(meterIni(sim));
    velmor::DriverLibrary d(velmor::DriverLibrary::defaultPath());
    if (!claimMeter(state, d)) return;
    for (auto _ : state) {
        d.writeModuleByte(21, 0);
        benchmark::DoNotOptimize(d.readModuleValue(21));
    }
    d.setDriverText(2, "");
}
BENCHMARK(BM_ReadingThroughDriver)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WindowAt9600Baud(benchmark::State& state) {
    ProtocolSimulator sim(ProtocolSimulator::Kind::Keithley6487);
    Scratch scratch(meterIni(sim));
    velmor::DriverLibrary d(velmor::DriverLibrary::defaultPath());
    if (!claimMeter(state, d)) return;
    d.writeModuleByte(21, 0);
    d.readModuleValue(21);
    ProtocolSimulator::Faults paced;
    paced.baud = 9600;
    sim.setFaults(paced);
    // "READ?\r" and "+1.234567E-06\r": 20 characters of 10 bits a reading.
    const double lineReadings = 0.8 / (20.0 * 10.0 / 9600.0);
    double readings = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int n = 0;
        do {
            d.writeModuleByte(21, 0);
            benchmark::DoNotOptimize(d.readModuleValue(21));
            ++n;
        } while (std::chrono::steady_clock::now() - start <= std::chrono::milliseconds(800));
        readings += n;
    }
    state.counters["readings"] = benchmark::Counter(readings, benchmark::Counter::kAvgIterations);
    state.counters["of_instrument"] =
        benchmark::Counter(readings / lineReadings, benchmark::Counter::kAvgIterations);
    d.setDriverText(2, "");
}
BENCHMARK(BM_WindowAt9600Baud)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
