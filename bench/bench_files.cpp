// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the measuring-data file and the text export for a full run
// (16300 samples). Targets: encoding into memory under 1 ms, decoding from
// memory (straight into the store, which then moves into the result)
// under 0.05 ms, no slower than a plain decoder that builds the IEEE bits
// into a ready array (BM_DecodePlainReference, about 0.04 ms; before the
// samples were written in place the file took 0.09 to 0.12 ms), the text
// export into memory under 5 ms. The synced
// save to disk is measured for the record only: the syncs cost what the
// disk costs. The recovery journal's work on the sampling tick: a tick that
// appends (one write() into the page cache, with the fdatasync every 5 s
// counted in) under 100 us; at ten ticks a second, the mean tick under 10 us.
// The session's journal, whose 5-second sync is off the tick: an appending
// tick under 20 us, at ten ticks a second the mean tick under 2 us.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/real6.h"
#include "files/data_file.h"
#include "files/recovery_journal.h"
#include "files/text_export.h"
#include "session/run_journal.h"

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

// Target: under 0.05 ms for the 16300 samples, checks and store included.
void BM_DecodeDataFile(benchmark::State& state) {
    const auto bytes = encodeDataFile(points(), MethodParams::defaults());
    for (auto _ : state) {
        auto decoded = decodeDataFile(bytes);
        benchmark::DoNotOptimize(&decoded);
    }
}
BENCHMARK(BM_DecodeDataFile)->Unit(benchmark::kMicrosecond);

// The yardstick: the samples' bits turned into doubles in an array made
// once, with no checks and no store.
void BM_DecodePlainReference(benchmark::State& state) {
    const auto bytes = encodeDataFile(points(), MethodParams::defaults());
    std::vector<double> out(2 * kPointLimit);
    for (auto _ : state) {
        const std::uint8_t* p = bytes.data() + kDataFileHeaderSize + 2;
        for (std::size_t i = 0; i < kPointLimit; ++i, p += kDataPointObjectSize) {
            std::uint64_t time = 0, current = 0;
            std::memcpy(&time, p, 8);  // the two bytes above are the current's
            std::memcpy(&current, p + 4, 8);
            out[2 * i] = Real6::fromWord(time);
            out[2 * i + 1] = Real6::fromWord(current >> 16);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodePlainReference)->Unit(benchmark::kMicrosecond);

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

// A run's ticks with a journal in a fresh directory: `begin(dir, now)` starts
// a run (false: no journal), `tick(run, now)` is a tick's journal work
// (false: it failed), `end()` gives the journal up. state.range(0): ticks a
// second (1 = a 1 s period: every tick appends).
template <typename Journal, typename Begin, typename Tick>
void journalTicks(benchmark::State& state, Begin begin, Tick tick) {
    std::string dir = (std::filesystem::temp_directory_path() / "velmor-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::int64_t periodMs = 1000 / state.range(0);
    {
        Journal journal(dir);
        PointCollection run;
        std::int64_t now = 0;
        bool begun = false;
        for (auto _ : state) {
            if (run.size() == kPointLimit || !begun) {
                state.PauseTiming();
                run.clear();
                begun = begin(journal, run, now);
                if (!begun) {
                    state.SkipWithError("no journal");
                    break;
                }
                state.ResumeTiming();
            }
            now += periodMs;
            run.append(points()[run.size()]);
            if (!tick(journal, run, now)) {
                state.SkipWithError("append failed");
                break;
            }
        }
        journal.remove();
    }
    std::filesystem::remove_all(dir);
}

const RunStamps kBenchStamps{"2026.12.24", "9:05:03", 0};

// The journal alone, its 5-second sync on the tick.
void BM_JournalTick(benchmark::State& state) {
    journalTicks<RecoveryJournal>(
        state,
        [](RecoveryJournal& j, const PointCollection&, std::int64_t now) {
            return !j.begin(MethodParams::defaults(), kBenchStamps, now);
        },
        [](RecoveryJournal& j, const PointCollection& run, std::int64_t now) {
            return !j.update(run, now);
        });
}
BENCHMARK(BM_JournalTick)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// What a session's tick pays: the method compared with the journalled one
// and the append; the 5-second sync goes to the journal's own thread.
struct SessionJournal : RunJournal {
    using RunJournal::RunJournal;
    void remove() { discarded(); }
};
void BM_SessionJournalTick(benchmark::State& state) {
    const MethodParams method = MethodParams::defaults();
    journalTicks<SessionJournal>(
        state,
        [&method](SessionJournal& j, const PointCollection& run, std::int64_t now) {
            j.follow(RunState::Idle, RunState::Measuring, method, run, now);
            return j.active();
        },
        [&method](SessionJournal& j, const PointCollection& run, std::int64_t now) {
            j.follow(RunState::Measuring, RunState::Measuring, method, run, now);
            return !j.error();
        });
}
BENCHMARK(BM_SessionJournalTick)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
