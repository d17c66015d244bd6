// SPDX-License-Identifier: GPL-3.0-or-later
// The driver library's own overhead: one WriteModuleByte(21, 0) +
// ReadModuleValue(21) pair through DriverLibrary with a zero conversion time,
// the inner step of the sampling tick's reading loop.
// Target: under 1 microsecond per pair.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "measure/clock.h"
#include "measure/driver_library.h"

namespace {

// A temporary nivral.ini (conversion time 0) and owner record for the run.
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nivral-bench-XXXXXX");
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::ofstream(dir + "/nivral.ini") << "[meter]\nconversion_ms=0\n";
        setenv("NIVRAL_INI", (dir + "/nivral.ini").c_str(), 1);
        setenv("NIVRAL_OWNER_FILE", (dir + "/owner").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

void runPairs(benchmark::State& state, velmor::DriverLibrary& d) {
    if (!d.isLoaded()) {
        state.SkipWithError(d.errorText().c_str());
        return;
    }
    d.setModuleParameter(46, 5.0);
    d.setModuleParameter(44, 1.5e-6);
    d.writeModuleValue(27, 5.0);
    d.writeModuleByte(25, 0x02);  // a peak in progress costs its shape too
    for (auto _ : state) {
        d.writeModuleByte(21, 0);
        benchmark::DoNotOptimize(d.readModuleValue(21));
    }
}

void BM_ConversionPairRealClock(benchmark::State& state) {
    Scratch scratch;
    velmor::DriverLibrary d(velmor::DriverLibrary::defaultPath());
    runPairs(state, d);
}
BENCHMARK(BM_ConversionPairRealClock);

void BM_ConversionPairVirtualClock(benchmark::State& state) {
    Scratch scratch;
    velmor::DriverLibrary d(velmor::DriverLibrary::defaultPath());
    velmor::VirtualClock clock;
    d.setClock(clock);
    runPairs(state, d);
}
BENCHMARK(BM_ConversionPairVirtualClock);

}  // namespace
