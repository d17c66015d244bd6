// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal of a run: what goes in comes back, a second between
// appends, a torn or damaged end is dropped, a killed writer loses at most
// the last second, and a journal whose process is gone is found.
#include "files/recovery_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

#include "files/data_file.h"
#include "test_dir.h"

namespace velmor {
namespace {

using testing::readAll;
using testing::TestDir;
using testing::writeAll;

MethodParams methodNamed(const char* note) {
    MethodParams m = MethodParams::defaults();
    m.setDescriptionLine(4, note);
    return m;
}

const RunStamps kStamps{"2026.12.24", "9:05:03", 1798102503};

DataPoint sample(std::size_t i) { return {0.5 * double(i), 1e-7 + 1e-9 * double(i)}; }

RecoveredRun readBack(const std::string& path) {
    auto read = readJournal(path);
    if (auto* err = std::get_if<FileError>(&read)) ADD_FAILURE() << err->message();
    return std::get_if<RecoveredRun>(&read) ? std::get<RecoveredRun>(read) : RecoveredRun{};
}

TEST(RecoveryJournal, GivesBackTheMethodStampsAndSamples) {
    TestDir dir;
    RecoveryJournal journal(dir.path() + "/data");  // made when missing
    ASSERT_FALSE(journal.begin(methodNamed("first"), kStamps, 0));
    EXPECT_EQ(journal.path(), dir.path() + "/data/recovery-" + std::to_string(::getpid()) + ".vlj");
    PointCollection points;
    for (std::size_t i = 0; i < 5; ++i) points.append(sample(i));
    ASSERT_FALSE(journal.update(points, 1000));
    journal.setMethod(methodNamed("second"));
    points.append(sample(5));
    ASSERT_FALSE(journal.flush(points, 1200));  // Pause: at once

    const RecoveredRun run = readBack(journal.path());
    EXPECT_EQ(run.pid, long(::getpid()));
    EXPECT_EQ(run.stamps.date, kStamps.date);
    EXPECT_EQ(run.stamps.time, kStamps.time);
    EXPECT_EQ(run.stamps.startedAt, kStamps.startedAt);
    EXPECT_EQ(run.method, methodNamed("second"));
    EXPECT_EQ(run.points, points);
    EXPECT_FALSE(run.tornTail);
    EXPECT_TRUE(findOrphanedJournals(dir.path() + "/data").empty());  // this process lives

    journal.remove();
    EXPECT_FALSE(std::filesystem::exists(journal.path()));
}

TEST(RecoveryJournal, AppendsAtMostOnceASecondAndAtPauseOrStop) {
    TestDir dir;
    RecoveryJournal journal(dir.path());
    ASSERT_FALSE(journal.begin(MethodParams::defaults(), kStamps, 10'000));
    const auto size = [&] { return std::filesystem::file_size(journal.path()); };
    const auto header = size();
    PointCollection points;
    struct Step {
        std::int64_t nowMs;
        bool flush;
        std::size_t inJournal;
    };
    // One sample per 200 ms tick.
    const Step steps[] = {{10'200, false, 0}, {10'800, false, 0}, {11'000, false, 5},
                          {11'400, false, 5}, {11'600, true, 8},  {11'800, false, 8},
                          {12'600, false, 13}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.nowMs);
        while (points.size() < std::size_t(s.nowMs - 10'000) / 200)
            points.append(sample(points.size()));
        ASSERT_FALSE(s.flush ? journal.flush(points, s.nowMs) : journal.update(points, s.nowMs));
        EXPECT_EQ(journal.samplesWritten(), s.inJournal);
        EXPECT_EQ(readBack(journal.path()).points.size(), s.inJournal);
    }
    // Three appends: each one record of 12 + 8 bytes plus 16 per sample.
    EXPECT_EQ(size(), header + 3 * 20 + 13 * 16);
}

// With deferred syncs the 5-second sync is handed out, once per 5 seconds
// of unsynced appends, as a descriptor of the journal itself.
TEST(RecoveryJournal, HandsOutTheFiveSecondSyncWhenDeferred) {
    TestDir dir;
    RecoveryJournal journal(dir.path());
    journal.setDeferredSync(true);
    ASSERT_FALSE(journal.begin(MethodParams::defaults(), kStamps, 0));  // synced at Run
    PointCollection points;
    struct Step {
        std::int64_t nowMs;
        bool handed;
    };
    // One sample a second; the begin's sync counts from 0.
    const Step steps[] = {{1000, false}, {4000, false}, {5000, true},  {6000, false},
                          {9000, false}, {10000, true}, {10000, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.nowMs);
        points.append(sample(points.size()));
        ASSERT_FALSE(journal.update(points, s.nowMs));
        const int fd = journal.takeSyncDescriptor(s.nowMs);
        EXPECT_EQ(fd >= 0, s.handed);
        if (fd < 0) continue;
        struct stat handed {
        }, file{};
        ASSERT_EQ(::fstat(fd, &handed), 0);
        ASSERT_EQ(::stat(journal.path().c_str(), &file), 0);
        EXPECT_EQ(handed.st_ino, file.st_ino);
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(::fdatasync(fd), 0);
        ::close(fd);
    }
    // Pause syncs at once: nothing waits for the disk after it.
    points.append(sample(points.size()));
    ASSERT_FALSE(journal.flush(points, 16000));
    EXPECT_EQ(journal.takeSyncDescriptor(30000), -1);
    EXPECT_EQ(readBack(journal.path()).points, points);
}

// Every way the end of a journal can be cut or damaged loses only the
// record concerned: what came before it is restored.
TEST(RecoveryJournal, ATornOrDamagedTailIsDroppedAndTheRestKept) {
    TestDir dir;
    RecoveryJournal journal(dir.path());
    ASSERT_FALSE(journal.begin(MethodParams::defaults(), kStamps, 0));
    PointCollection points;
    for (std::size_t i = 0; i < 4; ++i) points.append(sample(i));
    ASSERT_FALSE(journal.flush(points, 1000));
    const std::string whole4 = readAll(journal.path());
    for (std::size_t i = 4; i < 7; ++i) points.append(sample(i));
    ASSERT_FALSE(journal.flush(points, 2000));
    const std::string whole7 = readAll(journal.path());
    const std::string copy = dir.file("copy.vlj");

    for (std::size_t cut = whole4.size(); cut < whole7.size(); ++cut) {
        writeAll(copy, whole7.substr(0, cut));
        const RecoveredRun run = readBack(copy);
        ASSERT_EQ(run.points.size(), 4u) << cut;
        EXPECT_EQ(run.tornTail, cut != whole4.size()) << cut;
    }
    for (std::size_t at = whole4.size(); at < whole7.size(); ++at) {
        std::string damaged = whole7;
        damaged[at] = char(damaged[at] ^ 0x20);
        writeAll(copy, damaged);
        const RecoveredRun run = readBack(copy);
        ASSERT_EQ(run.points.size(), 4u) << at;
        EXPECT_TRUE(run.tornTail) << at;
    }
    // A damaged header is no journal at all.
    std::string damaged = whole7;
    damaged[20] = char(damaged[20] ^ 1);
    writeAll(copy, damaged);
    EXPECT_TRUE(std::holds_alternative<FileError>(readJournal(copy)));
}

// A writer killed at random moments: the journal always reads, and holds
// every sample but those of the last second at most.
TEST(RecoveryJournal, AKilledWriterLosesAtMostTheLastSecond) {
    TestDir dir;
    std::mt19937 rng(14);
    std::uniform_int_distribution<int> wait(1000, 30000);  // microseconds
    constexpr std::size_t kPerSecond = 10;                 // a 100 ms period
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE(kill);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            RecoveryJournal journal(dir.path());
            if (journal.begin(MethodParams::defaults(), kStamps, 0)) ::_exit(1);
            PointCollection points;
            for (std::int64_t now = 100;; now += 100) {
                points.append(sample(points.size()));
                journal.update(points, now);
                const std::uint32_t n = std::uint32_t(points.size());
                if (::write(report[1], &n, sizeof n) != sizeof n) ::_exit(1);
                if (points.size() == kPointLimit) ::pause();
                ::usleep(20);
            }
        }
        ::close(report[1]);
        // The kill falls at a random moment once the run has begun.
        std::uint32_t taken = 0, n = 0;
        ASSERT_EQ(::read(report[0], &taken, sizeof taken), ssize_t(sizeof taken));
        ::usleep(useconds_t(wait(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(report[0], &n, sizeof n) == sizeof n) taken = n;
        ::close(report[0]);

        const std::string path = RecoveryJournal::pathFor(dir.path(), child);
        const RecoveredRun run = readBack(path);
        EXPECT_EQ(run.pid, long(child));
        EXPECT_LE(run.points.size(), std::size_t(taken) + 1);  // the one being reported
        EXPECT_LE(std::size_t(taken) - std::min<std::size_t>(taken, run.points.size()), kPerSecond);
        for (std::size_t i = 0; i < run.points.size(); ++i) ASSERT_EQ(run.points[i], sample(i));
        const auto orphans = findOrphanedJournals(dir.path());
        EXPECT_EQ(orphans, std::vector<std::string>{path});
        std::filesystem::remove(path);
    }
}

// Process ids start again after a reboot: a journal left under this
// process's id by another process is kept (moved aside), never replaced.
TEST(RecoveryJournal, AnEarlierProcesssJournalUnderTheSameIdIsKept) {
    TestDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecoveryJournal journal(dir.path());
        PointCollection points;
        points.append(sample(0));
        ::_exit(journal.begin(methodNamed("earlier"), kStamps, 0) || journal.flush(points, 1000)
                    ? 1
                    : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    RecoveryJournal journal(dir.path());
    std::filesystem::rename(RecoveryJournal::pathFor(dir.path(), child), journal.path());
    ASSERT_FALSE(journal.begin(methodNamed("now"), kStamps, 0));
    const auto orphans = findOrphanedJournals(dir.path());
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(readBack(orphans[0]).method, methodNamed("earlier"));
    EXPECT_EQ(readBack(orphans[0]).points.size(), 1u);
    EXPECT_EQ(readBack(journal.path()).method, methodNamed("now"));
}

// The journal lies in the directory a start from the desktop works in.
TEST(RecoveryJournal, LiesInTheDesktopStartsDataDirectory) {
    struct Case {
        const char* velmorData;
        const char* xdgDataHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/lab", "/home/u/data", "/srv/lab"},
        {nullptr, "/home/u/data", "/home/u/data/velmor"},
        {nullptr, nullptr, "/home/u/.local/share/velmor"},
        {"", "", "/home/u/.local/share/velmor"},
        {"", "/home/u/data", "/home/u/data/velmor"},
        {nullptr, "relative/data", "/home/u/.local/share/velmor"},
    };
    const auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    const char* names[] = {"VELMOR_DATA", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> before[3];
    for (int i = 0; i < 3; ++i) before[i] = saved(names[i]);
    setenv("HOME", "/home/u", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        put("VELMOR_DATA", c.velmorData ? std::optional<std::string>(c.velmorData) : std::nullopt);
        put("XDG_DATA_HOME",
            c.xdgDataHome ? std::optional<std::string>(c.xdgDataHome) : std::nullopt);
        EXPECT_EQ(RecoveryJournal::dataDirectory(), c.expected);
    }
    for (int i = 0; i < 3; ++i) put(names[i], before[i]);
}

TEST(RecoveryJournal, TheRestoreQuestionNamesTheRun) {
    EXPECT_EQ(restoreQuestion("2026.12.24", "9:05:03", 272),
              "An unsaved run from 2026.12.24 9:05:03 with 272 points was found. Restore it?");
}

}  // namespace
}  // namespace velmor
