// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal of a run: what goes in comes back, an append at
// every update, a torn or damaged end is dropped, a damaged header loses no
// sample, a killed writer loses at most the sample in flight, and a journal
// whose process is gone is found.
#include "files/recovery_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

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

TEST(RecoveryJournal, AppendsAtEveryUpdate) {
    TestDir dir;
    RecoveryJournal journal(dir.path());
    ASSERT_FALSE(journal.begin(MethodParams::defaults(), kStamps, 10'000));
    const auto size = [&] { return std::filesystem::file_size(journal.path()); };
    const auto header = size();
    PointCollection points;
    // One sample per 200 ms tick, a flush (Pause) among them: each tick's
    // sample is in the journal at once.
    const std::int64_t ticks[] = {10'200, 10'400, 10'600, 11'000, 11'200, 11'400};
    for (const std::int64_t now : ticks) {
        SCOPED_TRACE(now);
        points.append(sample(points.size()));
        ASSERT_FALSE(now == 11'000 ? journal.flush(points, now) : journal.update(points, now));
        EXPECT_EQ(journal.samplesWritten(), points.size());
        EXPECT_EQ(readBack(journal.path()).points, points);
    }
    // Nothing new, nothing written.
    ASSERT_FALSE(journal.update(points, 11'600));
    // One record each: 12 + 8 bytes plus 16 per sample.
    EXPECT_EQ(size(), header + std::size(ticks) * (20 + 16));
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
}

// The bytes of a journal with one header, as version 1 wrote it, made from
// one with two: the copy left out and the version set to 1.
std::string singleHeader(const std::string& twoHeaders) {
    const auto u32At = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(twoHeaders[at + std::size_t(i)]);
        return v;
    };
    const std::size_t header = 12 + u32At(4);
    std::string one = twoHeaders.substr(0, header) + twoHeaders.substr(2 * header);
    one[8] = 1;
    const auto crc =
        std::uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(one.data()), uInt(header - 4)));
    for (int i = 0; i < 4; ++i) one[header - 4 + std::size_t(i)] = char(crc >> (8 * i));
    return one;
}

// One flipped bit anywhere in a header loses no sample: the header has a
// copy; in a journal of version 1 (one header) the samples come back with
// the default method (or the method recorded later) and headerLost set.
TEST(RecoveryJournal, AFlippedBitInAHeaderLosesNoSample) {
    TestDir dir;
    RecoveryJournal journal(dir.path());
    ASSERT_FALSE(journal.begin(methodNamed("first"), kStamps, 0));
    PointCollection points;
    for (std::size_t i = 0; i < 4; ++i) points.append(sample(i));
    ASSERT_FALSE(journal.flush(points, 1000));
    const std::string samplesOnly = readAll(journal.path());
    journal.setMethod(methodNamed("second"));
    for (std::size_t i = 4; i < 7; ++i) points.append(sample(i));
    ASSERT_FALSE(journal.flush(points, 2000));
    const std::string whole = readAll(journal.path());
    const std::size_t header =
        12 + (std::size_t(std::uint8_t(whole[4])) | std::size_t(std::uint8_t(whole[5])) << 8);
    ASSERT_GT(header, MethodParams::kSize);

    struct Case {
        const char* name;
        std::string bytes;
        std::size_t damaged;  // the bytes to flip bits in: [0, damaged)
        bool headerLost;
        MethodParams method;
    };
    const Case cases[] = {
        {"two headers, both flipped in turn", whole, 2 * header, false, methodNamed("second")},
        {"version 1, a later method", singleHeader(whole), header, true, methodNamed("second")},
        {"version 1, no later method", singleHeader(samplesOnly), header, true,
         MethodParams::defaults()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t count = c.name == cases[2].name ? 4 : 7;
        // Intact, every journal reads as it was written.
        auto intact =
            decodeJournal(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
        ASSERT_TRUE(std::holds_alternative<RecoveredRun>(intact));
        EXPECT_EQ(std::get<RecoveredRun>(intact).points.size(), count);
        EXPECT_EQ(std::get<RecoveredRun>(intact).stamps.time, kStamps.time);
        EXPECT_FALSE(std::get<RecoveredRun>(intact).headerLost);
        int failures = 0;
        for (std::size_t at = 0; at < c.damaged && failures < 5; ++at)
            for (int bit = 0; bit < 8; ++bit) {
                std::string damaged = c.bytes;
                damaged[at] = char(damaged[at] ^ (1 << bit));
                auto decoded = decodeJournal(reinterpret_cast<const std::uint8_t*>(damaged.data()),
                                             damaged.size());
                const auto* run = std::get_if<RecoveredRun>(&decoded);
                const bool good =
                    run && run->points.size() == count && run->headerLost == c.headerLost &&
                    run->method == c.method && !run->tornTail &&
                    (c.headerLost ||
                     (run->stamps.date == kStamps.date && run->pid == long(::getpid())));
                for (std::size_t i = 0; good && i < count; ++i)
                    if (!(run->points[i] == sample(i))) ADD_FAILURE() << at << " " << bit;
                if (!good) {
                    ADD_FAILURE() << "byte " << at << " bit " << bit;
                    ++failures;
                }
            }
    }

    // A journal that lost its header belongs to the process its name gives.
    std::string lost = singleHeader(whole);
    lost[30] = char(lost[30] ^ 4);
    writeAll(journal.path(), lost);
    EXPECT_TRUE(findOrphanedJournals(dir.path()).empty());  // this process lives
    const std::string gone = RecoveryJournal::pathFor(dir.path(), 999999999);
    writeAll(gone, lost);
    EXPECT_EQ(findOrphanedJournals(dir.path()), std::vector<std::string>{gone});
    const RecoveredRun run = readBack(gone);
    EXPECT_TRUE(run.headerLost);
    EXPECT_EQ(restoreQuestion(run), std::string("An unsaved run with 7 points was found. ") +
                                        kHeaderLostNote + " Restore it?");

    // Nothing after a damaged header: no journal.
    std::string headerOnly = whole.substr(0, header);
    headerOnly[20] = char(headerOnly[20] ^ 1);
    writeAll(gone, headerOnly);
    EXPECT_TRUE(std::holds_alternative<FileError>(readJournal(gone)));
}

// A writer killed at random moments: the journal always reads, and holds
// every sample it was given to write.
TEST(RecoveryJournal, AKilledWriterLosesNoSampleItWasGiven) {
    TestDir dir;
    std::mt19937 rng(14);
    std::uniform_int_distribution<int> wait(1000, 30000);  // microseconds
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
        EXPECT_GE(run.points.size(), std::size_t(taken));      // every one reported was written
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
