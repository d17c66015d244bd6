// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/data_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <thread>

#include "core/safe_file.h"
#include "files/free_space.h"
#include "files/text_export.h"
#include "test_dir.h"

namespace velmor {
namespace {

using testing::readAll;
using testing::TestDir;
using testing::writeAll;

std::uint16_t wordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

MethodParams sampleParams() {
    MethodParams m = MethodParams::defaults();
    m.setDescriptionLine(2, "Sample A");
    m.setPeriod(0.5);
    m.setCurrentShift(2.5e-7);
    return m;
}

PointCollection samples(std::size_t n) {
    PointCollection c;
    for (std::size_t i = 0; i < n; ++i)
        c.append({roundReal6(0.5 * double(i)), roundReal6(1e-9 * double(i % 97) - 3e-8)});
    return c;
}

std::vector<std::uint8_t> toBytes(const std::string& s) { return {s.begin(), s.end()}; }

class DataFileTest : public ::testing::Test {
  protected:
    void TearDown() override {
        clearSaveFaultPlan();
        clearFreeSpaceOverride();
    }
    TestDir dir;
};

TEST_F(DataFileTest, EmptyStoreIsHeaderAndParameterObject) {
    const MethodParams params = sampleParams();
    const auto bytes = encodeDataFile(PointCollection{}, params);
    ASSERT_EQ(bytes.size(), 1651u);
    EXPECT_EQ(wordAt(bytes, 0), 50);
    EXPECT_EQ(wordAt(bytes, 2), 1);
    EXPECT_EQ(wordAt(bytes, 4), 16350);
    EXPECT_EQ(wordAt(bytes, 6), 0);
    EXPECT_EQ(wordAt(bytes, 8), 631);
    EXPECT_TRUE(std::equal(params.bytes().begin(), params.bytes().end(), bytes.begin() + 10));

    auto decoded = decodeDataFile(bytes);
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(decoded));
    const auto& c = std::get<DataFileContents>(decoded);
    EXPECT_TRUE(c.points.empty());
    EXPECT_EQ(c.method.params, params);
}

TEST_F(DataFileTest, SamplesAreTypedObjectsOfTwoReal6) {
    PointCollection points;
    points.append({0.0, 0.0});
    points.append({1.5, -2.5});
    points.append({3.0, roundReal6(1e-6)});
    const auto bytes = encodeDataFile(points, sampleParams());
    ASSERT_EQ(bytes.size(), 1693u);
    EXPECT_EQ(wordAt(bytes, 2), 4);
    // Second sample at offset 8 + 14: type 630, time 1.5, current -2.5.
    const std::vector<std::uint8_t> second(bytes.begin() + 22, bytes.begin() + 36);
    EXPECT_EQ(second, (std::vector<std::uint8_t>{0x76, 0x02, 0x81, 0, 0, 0, 0, 0x40, 0x82, 0, 0, 0,
                                                 0, 0xA0}));
    EXPECT_EQ(wordAt(bytes, 8 + 3 * 14), 631);

    auto decoded = decodeDataFile(bytes);
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(decoded));
    EXPECT_EQ(std::get<DataFileContents>(decoded).points, points);
}

// The value a sample's six bytes mean: (-1)^sign * (1 + fraction / 2^39) *
// 2^(exponent - 129), exponent byte 0 meaning +0 whatever the rest holds.
double real6Meaning(std::uint64_t pattern) {
    const int exponent = int(pattern & 0xff);
    if (exponent == 0) return 0.0;
    const std::uint64_t fraction = (pattern >> 8) & ((std::uint64_t{1} << 39) - 1);
    const double magnitude = std::ldexp(1.0 + std::ldexp(double(fraction), -39), exponent - 129);
    return (pattern >> 47) & 1 ? -magnitude : magnitude;
}

// Every exponent with both signs, each with the edge fractions (0, 1, all
// ones, every single bit and its neighbours) and a dense spread of others,
// goes through the decoder of whole files; each value must be the bytes'
// meaning to the last bit (+0 for exponent 0, never -0).
TEST_F(DataFileTest, SamplesDecodeBitForBitOverEveryExponentAndSign) {
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;
    std::vector<std::uint64_t> fractions = {0, 1, 2, kFractionMask, kFractionMask - 1};
    for (int bit = 0; bit < 39; ++bit) {
        const std::uint64_t b = std::uint64_t{1} << bit;
        for (std::uint64_t f : {b, b - 1, b + 1, kFractionMask ^ b})
            fractions.push_back(f & kFractionMask);
    }
    std::uint64_t seed = 2718;
    for (int k = 0; k < 4096; ++k) {
        // A step through the whole range plus scattered low bits.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        fractions.push_back(((std::uint64_t(k) << 27) ^ (seed >> 25)) & kFractionMask);
    }
    std::vector<std::uint64_t> patterns;
    for (std::uint64_t exponent = 0; exponent < 256; ++exponent)
        for (std::uint64_t sign = 0; sign < 2; ++sign)
            for (std::uint64_t f : fractions)
                patterns.push_back(exponent | (f << 8) | (sign << 47));

    const MethodParams params = sampleParams();
    std::vector<std::uint8_t> bytes = encodeDataFile(PointCollection(), params);
    std::size_t checked = 0;
    for (std::size_t first = 0; first < patterns.size(); first += 2 * kPointLimit) {
        const std::size_t n = std::min(patterns.size() - first, 2 * kPointLimit) / 2;
        // A file of n samples with the patterns as times and currents.
        std::vector<std::uint8_t> file(dataFileSize(n));
        std::copy(bytes.begin(), bytes.begin() + 8, file.begin());
        file[2] = std::uint8_t((n + 1) & 0xff);
        file[3] = std::uint8_t((n + 1) >> 8);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t* at = &file[8 + 14 * i];
            at[0] = 0x76;
            at[1] = 0x02;
            for (int half = 0; half < 2; ++half) {
                const std::uint64_t pattern = patterns[first + 2 * i + std::size_t(half)];
                for (int k = 0; k < 6; ++k) at[2 + 6 * half + k] = std::uint8_t(pattern >> (8 * k));
            }
        }
        std::copy(bytes.end() - std::ptrdiff_t(kMethodObjectSize), bytes.end(),
                  file.end() - std::ptrdiff_t(kMethodObjectSize));
        auto decoded = decodeDataFile(file);
        ASSERT_TRUE(std::holds_alternative<DataFileContents>(decoded));
        const PointCollection& points = std::get<DataFileContents>(decoded).points;
        ASSERT_EQ(points.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            for (int half = 0; half < 2; ++half) {
                const std::uint64_t pattern = patterns[first + 2 * i + std::size_t(half)];
                const double got = half == 0 ? points[i].time : points[i].current;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got),
                          std::bit_cast<std::uint64_t>(real6Meaning(pattern)))
                    << std::hex << pattern;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, patterns.size() / 2 * 2);
}

// Samples are decoded a block at a time; an object of another type
// anywhere in a block (its first, its last, the one after it, the last
// sample) is still the object the message names.
TEST_F(DataFileTest, AnObjectOfAnotherTypeIsNamedWhereverItLies) {
    const std::size_t n = 100;
    const std::vector<std::uint8_t> good = encodeDataFile(samples(n), sampleParams());
    for (std::size_t at : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 47u, 95u, 99u}) {
        for (std::uint8_t type : {0, 77}) {
            std::vector<std::uint8_t> file = good;
            file[8 + 14 * at] = type;
            file[8 + 14 * at + 1] = 0;
            auto decoded = decodeDataFile(file);
            ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << at;
            const std::string object =
                "object " + std::to_string(at + 1) + " of " + std::to_string(n + 1);
            EXPECT_EQ(std::get<std::string>(decoded),
                      type == 0 ? object + " is absent (type 0): the file is damaged"
                                : object + " has the unknown type 77")
                << at;
        }
    }
}

TEST_F(DataFileTest, FullRunSavesAndLoadsBackCompletely) {
    const PointCollection points = samples(kPointLimit);
    const std::string path = dir.file("full.vlm");
    ASSERT_FALSE(writeDataFile(path, points, sampleParams()));
    const std::string first = readAll(path);
    EXPECT_EQ(first.size(), 8 + 14 * kPointLimit + 1643);
    EXPECT_EQ(wordAt(toBytes(first), 2), 16301);

    auto read = readDataFile(path);
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(read))
        << std::get<FileError>(read).message();
    const auto& c = std::get<DataFileContents>(read);
    EXPECT_EQ(c.points, points);
    EXPECT_EQ(c.method.params, sampleParams());

    // Saving again what was loaded gives the same bytes, and no temporary stays behind.
    ASSERT_FALSE(writeDataFile(path, c.points, c.method.params));
    EXPECT_EQ(readAll(path), first);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"full.vlm"});
}

TEST_F(DataFileTest, StoreBeyondThePointLimitIsNotWritten) {
    const std::string path = dir.file("over.vlm");
    auto err = writeDataFile(path, samples(kPointLimit + 1), sampleParams());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind, SaveError::Kind::kTooManyPoints);
    EXPECT_NE(err->message().find("16300"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Every way a file can be refused; the reason names what is wrong.
TEST_F(DataFileTest, DamagedFilesAreRefusedWithTheirReason) {
    const auto good = encodeDataFile(samples(2), sampleParams());  // Count 3
    auto withWord = [&](std::size_t at, std::uint16_t value) {
        auto b = good;
        b[at] = std::uint8_t(value & 0xff);
        b[at + 1] = std::uint8_t(value >> 8);
        return b;
    };
    auto truncated = [&](std::size_t size) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(size));
    };
    // Two samples and a sample where the parameters belong.
    auto lastIsPoint = encodeDataFile(samples(3), sampleParams());
    lastIsPoint.resize(8 + 3 * 14);
    lastIsPoint[2] = 3;
    // The parameter object first, then a sample.
    auto methodFirst = withWord(2, 2);
    std::rotate(methodFirst.begin() + 8, methodFirst.begin() + 8 + 28, methodFirst.end());
    methodFirst.resize(8 + 1643 + 14);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a measuring-data file"},
        {"one byte", {50}, "ends early"},
        {"first word 51", withWord(0, 51), "not a measuring-data file"},
        {"text file", toBytes("Velmor\r\nDate: \r\n"), "not a measuring-data file"},
        {"header cut", truncated(6), "ends early"},
        {"Count 0", withWord(2, 0), "holds 0 objects"},
        {"Count 16302", withWord(2, 16302), "holds 16302 objects"},
        {"Count negative", withWord(2, 0xFFFF), "holds -1 objects"},
        {"Count larger than the file", withWord(2, 5), "holds parameters; only the last"},
        {"last object is a sample", lastIsPoint, "last object is a sample"},
        {"parameters before a sample", methodFirst, "object 1 of 2 holds parameters"},
        {"absent object", withWord(8 + 14, 0), "object 2 of 3 is absent"},
        {"unknown type", withWord(8, 632), "unknown type 632"},
        {"cut inside a sample", truncated(8 + 14 + 7), "ends early, inside object 2 of 3"},
        {"cut before the parameters", truncated(8 + 28), "ends early: object 3 of 3 is missing"},
        {"cut inside the parameters", truncated(good.size() - 1),
         "ends early, inside its parameters"},
    };
    for (const auto& c : cases) {
        auto decoded = decodeDataFile(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << c.name;
        EXPECT_NE(std::get<std::string>(decoded).find(c.reason), std::string::npos)
            << c.name << ": " << std::get<std::string>(decoded);
    }
}

TEST_F(DataFileTest, BytesAfterTheParameterObjectAreIgnored) {
    auto bytes = encodeDataFile(samples(2), sampleParams());
    bytes.insert(bytes.end(), {1, 2, 3});
    auto decoded = decodeDataFile(bytes);
    ASSERT_TRUE(std::holds_alternative<DataFileContents>(decoded));
    EXPECT_EQ(std::get<DataFileContents>(decoded).trailingBytes, 3u);
    EXPECT_EQ(std::get<DataFileContents>(decoded).points.size(), 2u);
}

TEST_F(DataFileTest, ReadErrorsNameTheFile) {
    const std::string missing = dir.file("missing.vlm");
    auto read = readDataFile(missing);
    ASSERT_TRUE(std::holds_alternative<FileError>(read));
    EXPECT_EQ(std::get<FileError>(read).path, missing);
    EXPECT_EQ(std::get<FileError>(read).reason, "No such file or directory");

    read = readDataFile(dir.path());
    ASSERT_TRUE(std::holds_alternative<FileError>(read));
    EXPECT_EQ(std::get<FileError>(read).reason, "this is a directory, not a file");

    const std::string text = dir.file("notes.vlm");
    writeAll(text, "hello");
    read = readDataFile(text);
    ASSERT_TRUE(std::holds_alternative<FileError>(read));
    EXPECT_EQ(std::get<FileError>(read).message().rfind(text + ": not a measuring-data file", 0),
              0u);
}

// A reader of many files reuses its buffer and the caller's store: each
// file read after a longer, a shorter or a damaged one (or one with bytes
// after its parameters) reads exactly as it does alone.
TEST_F(DataFileTest, AReaderOfManyFilesReadsEachAsItReadsAlone) {
    const std::string full = dir.file("full.vlm"), small = dir.file("small.vlm"),
                      empty = dir.file("empty.vlm"), cut = dir.file("cut.vlm"),
                      longer = dir.file("longer.vlm");
    ASSERT_FALSE(writeDataFile(full, samples(kPointLimit), MethodParams::defaults()));
    ASSERT_FALSE(writeDataFile(small, samples(3), sampleParams()));
    ASSERT_FALSE(writeDataFile(empty, PointCollection(), sampleParams()));
    const std::string fullBytes = readAll(full);
    writeAll(cut, fullBytes.substr(0, fullBytes.size() / 2));
    writeAll(longer, readAll(small) + "tail");
    DataFileReader reader;
    DataFileContents contents;
    for (const std::string& path : {full, small, cut, empty, full, longer, cut, small}) {
        SCOPED_TRACE(path);
        const auto alone = readDataFile(path);
        const auto error = reader.read(path, contents);
        ASSERT_EQ(error.has_value(), std::holds_alternative<FileError>(alone));
        if (error) {
            EXPECT_EQ(error->message(), std::get<FileError>(alone).message());
            continue;
        }
        const DataFileContents& expected = std::get<DataFileContents>(alone);
        EXPECT_EQ(contents.points, expected.points);
        EXPECT_EQ(contents.method.params, expected.method.params);
        EXPECT_EQ(contents.count, expected.count);
        EXPECT_EQ(contents.trailingBytes, expected.trailingBytes);
    }
}

// A save that fails at any step keeps the older file as it was.
TEST_F(DataFileTest, FailedSaveKeepsTheOldFile) {
    const std::string path = dir.file("run.vlm");
    ASSERT_FALSE(writeDataFile(path, samples(3), sampleParams()));
    const std::string old = readAll(path);

    struct Case {
        const char* name;
        SaveFaultPlan plan;
        const char* reason;
    } cases[] = {
        {"disk full at the first write",
         {.failAtWrite = 1, .diskFull = true},
         "No space left on device"},
        {"device error at the 30th write",
         {.failAtWrite = 30, .diskFull = false},
         "Input/output error"},
        {"cannot create", {.failOpen = true}, "Permission denied"},
        {"sync fails", {.failSync = true}, "Input/output error"},
        {"rename fails", {.failRename = true}, "Input/output error"},
    };
    for (const auto& c : cases) {
        setSaveFaultPlan(c.plan);
        auto err = writeDataFile(path, samples(kPointLimit), sampleParams());
        clearSaveFaultPlan();
        ASSERT_TRUE(err) << c.name;
        EXPECT_EQ(err->kind, SaveError::Kind::kWriteFailed) << c.name;
        EXPECT_EQ(err->message(), path + ": " + c.reason) << c.name;
        EXPECT_EQ(readAll(path), old) << c.name;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"run.vlm"}) << c.name;
    }
}

TEST_F(DataFileTest, FreeSpaceCheckComesFirst) {
    const std::string path = dir.file("space.vlm");
    setFreeSpaceOverride(1644);
    auto err = writeDataFile(path, samples(1), sampleParams());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind, SaveError::Kind::kLowSpace);
    setFreeSpaceOverride(std::nullopt);
    err = writeDataFile(path, samples(1), sampleParams());
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind, SaveError::Kind::kLowSpace);
    EXPECT_FALSE(std::filesystem::exists(path));
    setFreeSpaceOverride(1645);
    EXPECT_FALSE(writeDataFile(path, samples(1), sampleParams()));
}

// A pipe (or a device such as /dev/null) named as the target is written
// into; the save helper would rename a plain file over it.
TEST_F(DataFileTest, APipeIsWrittenIntoNotReplaced) {
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto isPipe = [&] {
        struct stat st {};
        return ::lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    };
    const PointCollection points = samples(3);
    const MethodParams params = sampleParams();
    const AxisRange time = AxisRange::defaultTime(), current = AxisRange::defaultCurrent();
    struct Writer {
        const char* name;
        std::function<std::optional<SaveError>(const std::string&)> write;
        std::string expected;
    } writers[] = {
        {"data file", [&](const std::string& p) { return writeDataFile(p, points, params); },
         [&] {
             const auto b = encodeDataFile(points, params);
             return std::string(b.begin(), b.end());
         }()},
        {"text export",
         [&](const std::string& p) { return exportText(p, points, params, time, current); },
         formatTextExport(points, params, time, current)},
    };
    for (const auto& w : writers) {
        // Nothing reads: refused at once instead of waiting for a reader.
        auto err = w.write(pipe);
        ASSERT_TRUE(err) << w.name;
        EXPECT_EQ(err->message(), pipe + ": nothing reads from this pipe") << w.name;

        const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        EXPECT_FALSE(w.write(pipe)) << w.name;
        std::string got(w.expected.size() + 10, '\0');
        const ssize_t n = ::read(reader, got.data(), got.size());
        ::close(reader);
        EXPECT_EQ(got.substr(0, std::size_t(std::max<ssize_t>(n, 0))), w.expected) << w.name;
        EXPECT_TRUE(isPipe()) << w.name;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"pipe"}) << w.name;
    }

    // A reader that goes away in the middle of a full run's file: a failure
    // with its reason, and the program goes on (no SIGPIPE ends it).
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::thread quitter([reader] {
        pollfd p{reader, POLLIN, 0};
        ::poll(&p, 1, -1);
        char some[100];
        (void)::read(reader, some, sizeof some);
        ::close(reader);
    });
    auto err = writeDataFile(pipe, samples(kPointLimit), params);
    quitter.join();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind, SaveError::Kind::kWriteFailed);
    EXPECT_EQ(err->message(), pipe + ": nothing reads from this pipe any more");
    EXPECT_TRUE(isPipe());
}

TEST_F(DataFileTest, FreeSpaceIsThatOfTheTargetsFileSystem) {
    const auto space = freeSpaceFor(dir.file("not-yet.vlm"));
    ASSERT_TRUE(space);
    EXPECT_GT(*space, 0u);
    EXPECT_TRUE(freeSpaceFor(dir.path()));
    EXPECT_FALSE(freeSpaceFor("/no/such/directory/file.vlm"));
}

}  // namespace
}  // namespace velmor
