// Speed of the measuring-data file and the text export for a full run
// (16300 samples). Targets: encoding into memory under 1 ms, decoding from
// memory (straight into the store, which then moves into the result)
// under 0.25 ms, the text export into memory under 5 ms. The synced
// save to disk is measured for the record only: the syncs cost what the
// disk costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/real6.h"
#include "files/data_file.h"
#include "files/text_export.h"

namespace {

using namespace velmor;

PointCollection fullRun() {
    PointCollection c;
    for (std::size_t i = 0; i < kPointLimit; ++i)
        c.append({roundReal6(0.1 * double(i)), roundReal6(1e-7 * double(i % 500) - 2e-8)});
    return c;
}

const PointCollection& points() {
    static const PointCollection c = fullRun();
    return c;
}

void BM_EncodeDataFile(benchmark::State& state) {
    const MethodParams params = MethodParams::defaults();
    for (auto _ : state) {
        auto bytes = encodeDataFile(points(), params);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeDataFile)->Unit(benchmark::kMicrosecond);

// Target: under 0.25 ms for the 16300 samples.
void BM_DecodeDataFile(benchmark::State& state) {
    const auto bytes = encodeDataFile(points(), MethodParams::defaults());
    for (auto _ : state) {
        auto decoded = decodeDataFile(bytes);
        benchmark::DoNotOptimize(&decoded);
    }
}
BENCHMARK(BM_DecodeDataFile)->Unit(benchmark::kMicrosecond);

void BM_FormatTextExport(benchmark::State& state) {
    const MethodParams params = MethodParams::defaults();
    const AxisRange time = AxisRange::defaultTime(), current = AxisRange::defaultCurrent();
    for (auto _ : state) {
        auto text = formatTextExport(points(), params, time, current);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_FormatTextExport)->Unit(benchmark::kMicrosecond);

void BM_SaveDataFileToDisk(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "velmor-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string path = dir + "/run.vlm";
    const MethodParams params = MethodParams::defaults();
    for (auto _ : state) {
        if (writeDataFile(path, points(), params)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveDataFileToDisk)->Unit(benchmark::kMillisecond);

}  // namespace
