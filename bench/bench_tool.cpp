// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool as a user's script runs it, whole process (start-up, reading,
// work, output to /dev/null), page cache warm. Targets:
// - `info FILE` of a full run: under 4 ms (a text command loads no GUI);
// - a 16300-point `measure --virtual-clock`: under 0.3 s;
// - `peaks` over many files on one thread: under 1.2 times reading and
//   decoding them in this process with the plain decoder (BM_ReadAndDecode);
//   on all cores (-j) under 1.3 times reading them once on as many threads
//   (BM_ReadOnly); its peak memory under 40 MiB at any number of files, with
//   and without --json (counter max_rss_MiB).
// The files are full runs (16300 samples, 228 KB) with a peak a minute: 1000
// of them, and with VELMOR_BENCH_SCALING set (scripts/tool-scaling.sh) also
// 10000 (2.3 GB in the temporary directory) and the thread counts between one
// and all cores.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/configuration.h"
#include "core/real6.h"
#include "files/data_file.h"

extern char** environ;

namespace {

using namespace velmor;

// A measuring-data file of `n` samples, 1 s apart (the default period),
// with a peak every 60 s whose height depends on `seed`.
std::vector<std::uint8_t> runBytes(std::size_t n, unsigned seed) {
    PointCollection points;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = double(k);
        const double phase = std::fmod(t, 60.0) - 20.0;
        const double height = 0.3 + 0.05 * double((seed + k / 60) % 9);
        const double y = 0.02 + height * std::exp(-phase * phase / 8);
        points.append({roundReal6(t), roundReal6(y * 1e-6)});
    }
    return encodeDataFile(points, MethodParams::defaults());
}

struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-bench-XXXXXX");
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        setenv("NIVRAL_OWNER_FILE", (dir + "/owner").c_str(), 1);
        setenv("VELMOR_DATA", (dir + "/data").c_str(), 1);
        // Nothing but the sample count ends a run: no time limit, no valves.
        Configuration config = Configuration::defaults();
        config.settings.setStopIfMaxTime(false);
        config.settings.setUsingValves(false);
        writeConfiguration(config, dir);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string path = dir + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) path.size();
            ::close(fd);
        }
        return path;
    }
    std::string dir;
};

const Scratch& scratch() {
    static const Scratch s;
    return s;
}

// The files of the peaks benchmarks (made once): full runs.
const std::vector<std::string>& runFiles(std::size_t count) {
    static std::vector<std::string> files;
    while (files.size() < count)
        files.push_back(scratch().write("run" + std::to_string(files.size()) + ".vlm",
                                        runBytes(kPointLimit, unsigned(files.size()))));
    // Written back before they are read: a page under writeback makes its
    // reader wait, which is the disk's time, not the program's.
    static std::size_t synced = 0;
    if (synced < files.size()) {
        ::sync();
        synced = files.size();
    }
    static std::vector<std::string> wanted;
    wanted.assign(files.begin(), files.begin() + std::ptrdiff_t(count));
    return wanted;
}

// Runs velmor-tool with `args` in the scratch directory, its output to
// /dev/null; the exit status, -1 when it could not run. `maxRssKiB` gets the
// child's peak resident memory.
int tool(const std::vector<std::string>& args, long* maxRssKiB = nullptr) {
    std::vector<char*> argv;
    std::string name = VELMOR_TOOL;
    argv.push_back(name.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string cwd = scratch().dir;
    if (chdir(cwd.c_str()) != 0) return -1;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    if (maxRssKiB) *maxRssKiB = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void expectSuccess(benchmark::State& state, int code) {
    if (code != 0) state.SkipWithError(("velmor-tool exit status " + std::to_string(code)).c_str());
}

void BM_ToolInfo(benchmark::State& state) {
    const std::string file = scratch().write("full.vlm", runBytes(kPointLimit, 1));
    for (auto _ : state) expectSuccess(state, tool({"info", file}));
}
BENCHMARK(BM_ToolInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToolMeasureVirtualClock16300(benchmark::State& state) {
    const std::string out = scratch().dir + "/measured.vlm";
    for (auto _ : state) {
        std::filesystem::remove(out);
        expectSuccess(state, tool({"measure", out, "--virtual-clock", "--seconds", "16300"}));
    }
}
BENCHMARK(BM_ToolMeasureVirtualClock16300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The thread counts of the peaks and reading benchmarks: one, all cores (0),
// and with VELMOR_BENCH_SCALING set (scripts/tool-scaling.sh) the powers of
// two in between.
std::vector<std::int64_t> threadCounts() {
    std::vector<std::int64_t> counts = {1};
    if (std::getenv("VELMOR_BENCH_SCALING"))
        for (std::int64_t t = 2; t < std::int64_t(std::thread::hardware_concurrency()); t *= 2)
            counts.push_back(t);
    counts.push_back(0);
    return counts;
}

std::vector<std::int64_t> fileCounts() {
    if (std::getenv("VELMOR_BENCH_SCALING")) return {1000, 10000};
    return {1000};
}

void fileAndThreadCounts(benchmark::internal::Benchmark* b) {
    for (std::int64_t files : fileCounts())
        for (std::int64_t threads : threadCounts()) b->Args({files, threads});
}

// state.range(0) files, state.range(1) worker threads (0: the default, all
// cores), state.range(2) 1 for --json. The counter max_rss_MiB is the peak
// memory of the process.
void BM_ToolPeaks(benchmark::State& state) {
    std::vector<std::string> args = {"peaks"};
    if (state.range(1) > 0) args.insert(args.end(), {"-j", std::to_string(state.range(1))});
    if (state.range(2)) args.push_back("--json");
    for (const std::string& f : runFiles(std::size_t(state.range(0)))) args.push_back(f);
    long rss = 0;
    for (auto _ : state) expectSuccess(state, tool(args, &rss));
    state.counters["max_rss_MiB"] = double(rss) / 1024.0;
}
BENCHMARK(BM_ToolPeaks)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (std::int64_t files : fileCounts())
            for (std::int64_t threads : threadCounts())
                for (std::int64_t json : {0, 1}) b->Args({files, threads, json});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The yardsticks: the same files read (and decoded with the plain decoder)
// on state.range(1) threads (0: all cores) in this process.
template <bool kDecode>
void readFiles(benchmark::State& state) {
    const auto& files = runFiles(std::size_t(state.range(0)));
    const unsigned threads =
        state.range(1) ? unsigned(state.range(1)) : std::thread::hardware_concurrency();
    for (auto _ : state) {
        std::atomic<std::size_t> next{0};
        std::atomic<double> sum{0};
        auto work = [&] {
            std::vector<std::uint8_t> buf(kMaxDataFileSize + 1);
            double local = 0;
            for (std::size_t i; (i = next++) < files.size();) {
                const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
                const ssize_t n = fd < 0 ? 0 : ::read(fd, buf.data(), buf.size());
                if (fd >= 0) ::close(fd);
                if (!kDecode || n < ssize_t(kDataFileHeaderSize)) {
                    local += double(n);
                    continue;
                }
                const std::size_t samples =
                    (std::size_t(n) - kDataFileHeaderSize - kMethodObjectSize) / 14;
                // The IEEE bits built straight from two 8-byte loads per
                // sample (a little-endian host).
                std::vector<DataPoint> points(samples);
                const std::uint8_t* p = buf.data() + kDataFileHeaderSize + 2;
                for (std::size_t k = 0; k < samples; ++k, p += kDataPointObjectSize) {
                    std::uint64_t time = 0, current = 0;
                    std::memcpy(&time, p, 8);
                    std::memcpy(&current, p + 4, 8);
                    points[k].time = Real6::fromWord(time);
                    points[k].current = Real6::fromWord(current >> 16);
                }
                local += points.empty() ? 0 : points.back().current;
            }
            sum = sum + local;
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
        benchmark::DoNotOptimize(sum.load());
    }
}
void BM_ReadOnly(benchmark::State& state) { readFiles<false>(state); }
void BM_ReadAndDecode(benchmark::State& state) { readFiles<true>(state); }
BENCHMARK(BM_ReadOnly)->Apply(fileAndThreadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadAndDecode)
    ->Apply(fileAndThreadCounts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
