// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/configuration.h"
#include "core/real6.h"
#include "temp_dir.h"

using namespace velmor;
namespace fs = std::filesystem;

namespace {

// Checks the binary layout of the configuration records and how velmor.ini is loaded and saved.
// Expected bytes are built by the small helpers here and compared with ranges cut from a record,
// or with the raw file read back from a TempDir. The layout tests fix offsets by number, so moving
// or resizing a field breaks them even when the accessors still agree. The load tests tell apart a
// missing file, a short file and a failed look-up. The save tests provoke failures through a
// shared fault plan, which has to be cleared after each attempt.
std::vector<std::uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Opening truncates an existing file, so a shorter image fully replaces a longer one. The stream
// closes on return, which puts the bytes in the file before the caller loads it.
void writeAll(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Offset and size are not checked here; offset + size must stay within the N bytes of the record.
template <std::size_t N>
std::vector<std::uint8_t> slice(const ByteRecord<N>& r, std::size_t offset, std::size_t size) {
    return {r.bytes().begin() + offset, r.bytes().begin() + offset + size};
}

// Builds a fixed-width text field padded with zeros, so comparing a whole field also checks the
// bytes after the text. The text must not be longer than size, because the copy loop stops only at
// the terminator.
std::vector<std::uint8_t> text(const char* s, std::size_t size) {
    std::vector<std::uint8_t> v(size, 0);
    for (std::size_t i = 0; s[i]; ++i) v[i] = std::uint8_t(s[i]);
    return v;
}

// Expected values made here go through the same encoder as the record, so they check where a
// number is stored rather than how it is encoded.
std::vector<std::uint8_t> real6(double v) {
    const auto b = Real6::fromDouble(v).bytes();
    return {b.begin(), b.end()};
}

// The slices follow one another without a gap from 0 to 1620 + 21 = 1641, so each byte of that
// range is compared. Ten such blocks fill the 16410 bytes that precede "Standard" in the
// configuration record.
TEST(ConfigDefaults, MethodParamsByteForByte) {
    const MethodParams m = MethodParams::defaults();
    EXPECT_EQ(slice(m, 0, 21), text("0", 21));
    EXPECT_EQ(slice(m, 21, 21), text("100 s", 21));
    EXPECT_EQ(slice(m, 42, 21), text("-1", 21));
    EXPECT_EQ(slice(m, 63, 21), text("1 uA", 21));
    EXPECT_EQ(slice(m, 84, 21), text("1000 V", 21));
    EXPECT_EQ(slice(m, 105, 6), std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(slice(m, 111, 2), (std::vector<std::uint8_t>{0, 0}));
    // This is 1.0 as a Real6: exponent byte 0x81 is 129, giving 2^0, and the fraction is zero.
    EXPECT_EQ(slice(m, 113, 6), (std::vector<std::uint8_t>{0x81, 0, 0, 0, 0, 0}));
    EXPECT_EQ(slice(m, 119, 640), std::vector<std::uint8_t>(640, 0));
    std::vector<std::uint8_t> pattern(16, 0);
    pattern[0] = 1;
    EXPECT_EQ(slice(m, 759, 16), pattern);
    EXPECT_EQ(slice(m, 775, 16), pattern);
    EXPECT_EQ(slice(m, 791, 101), text("0,5,5,10", 101));
    EXPECT_EQ(slice(m, 892, 101), text("5,5,10", 101));
    EXPECT_EQ(slice(m, 993, 606), std::vector<std::uint8_t>(606, 0));
    EXPECT_EQ(slice(m, 1599, 21), text("20", 21));
    EXPECT_EQ(slice(m, 1620, 21), text("3", 21));
}

TEST(ConfigDefaults, GlobalSettingsAndRecordByteForByte) {
    const GlobalSettings g = GlobalSettings::defaults();
    EXPECT_EQ(slice(g, 0, 11), (std::vector<std::uint8_t>{0, 1, 1, 2, 0, 10, 0, 255, 0, 0, 0}));
    EXPECT_EQ(slice(g, 11, 8), (std::vector<std::uint8_t>{128, 128, 128, 0, 255, 255, 255, 0}));
    // Sixteen groups of four bytes run from offset 19 up to 83, where the next slice starts.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(slice(g, 19 + 4 * i, 4), (std::vector<std::uint8_t>{255, 255, 255, 0}));
    EXPECT_EQ(slice(g, 83, 68), std::vector<std::uint8_t>(68, 0));
    EXPECT_EQ(slice(g, 151, 6), real6(16.0));
    EXPECT_EQ(slice(g, 157, 6), real6(24.0));
    EXPECT_EQ(slice(g, 163, 6), real6(2.0));
    EXPECT_EQ(slice(g, 169, 6), real6(1.0));
    EXPECT_EQ(slice(g, 175, 18),
              (std::vector<std::uint8_t>{12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 2, 0}));
    EXPECT_EQ(slice(g, 193, 32), text("Times New Roman", 32));
    EXPECT_EQ(slice(g, 225, 8), std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(slice(g, 233, 6), real6(10.0));
    EXPECT_EQ(slice(g, 239, 6), real6(10.0));
    // The low byte comes first: 0x03D4 is 3 * 256 + 212 = 980.
    EXPECT_EQ(slice(g, 245, 2), (std::vector<std::uint8_t>{0xD4, 0x03}));  // 980
    // Written out as bytes, this is 5.0: the exponent is 0x83 - 129 = 2, and 0x20 in the last byte
    // adds a quarter, so 1.25 * 4 = 5.
    EXPECT_EQ(slice(g, 247, 6), (std::vector<std::uint8_t>{0x83, 0, 0, 0, 0, 0x20}));
    EXPECT_EQ(slice(g, 253, 6), real6(1.0));

    const ConfigRecord c = ConfigRecord::defaults();
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(c.methodSlot(slot), MethodParams::defaults());
    EXPECT_EQ(slice(c, 16410, 21), text("Standard", 21));
    EXPECT_EQ(slice(c, 16431, 189), std::vector<std::uint8_t>(189, 0));
    EXPECT_EQ(c.byteAt(16620), 0);
    EXPECT_EQ(c.byteAt(16621), 0);
    // The global settings close the record: 16622 + 259 = 16881, the file size expected after a
    // save.
    EXPECT_EQ(slice(c, 16622, 259), slice(g, 0, 259));
}

// A missing file is a normal first start, so loading succeeds with defaults. Loading must not
// write them out either, hence the last check.
TEST(Configuration, MissingFileGivesDefaultsAndCreatesNothing) {
    TempDir dir;
    auto loaded = loadConfiguration(dir.path());
    ASSERT_TRUE(std::holds_alternative<Configuration>(loaded));
    const auto& c = std::get<Configuration>(loaded);
    EXPECT_EQ(c.image, ConfigRecord::defaults());
    EXPECT_EQ(c.method, MethodParams::defaults());
    EXPECT_EQ(c.settings, GlobalSettings::defaults());
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "velmor.ini"));
}

// The working method is edited apart from the image, and only the save brings them together. As
// slot 1 of the image is not set here, the image comparison also requires writeConfiguration to
// store the method in the caller's own image.
TEST(Configuration, WriteThenReadGivesBackTheWorkingMethodInItsSlot) {
    TempDir dir;
    Configuration c;
    c.image.setHighestSlot(2);
    c.image.setCurrentSlot(1);
    c.method.setTimeMaxText("250 s");
    c.method.setPeriod(0.5);
    c.settings.setAxisPartition(7);
    // A false result means no error was returned.
    ASSERT_FALSE(writeConfiguration(c, dir.path()));
    const auto bytes = readAll(fs::path(dir.path()) / "velmor.ini");
    ASSERT_EQ(bytes.size(), 16881u);

    auto loaded = loadConfiguration(dir.path());
    const auto& back = std::get<Configuration>(loaded);
    EXPECT_EQ(back.image, c.image);
    EXPECT_EQ(back.method, c.method);
    EXPECT_EQ(back.image.methodSlot(1).timeMaxText(), "250 s");
    // Slot 0 was not the current one, so the save must leave it at its defaults.
    EXPECT_EQ(back.image.methodSlot(0), MethodParams::defaults());
    EXPECT_EQ(back.settings.axisPartition(), 7);
}

TEST(Configuration, BytesAfterTheRecordAreIgnoredAndShortFilesRefused) {
    TempDir dir;
    const fs::path ini = fs::path(dir.path()) / "velmor.ini";
    const ConfigRecord defaults = ConfigRecord::defaults();
    auto bytes = std::vector<std::uint8_t>(defaults.bytes().begin(), defaults.bytes().end());
    // Adds 119 filler bytes after the 16881 bytes of the record.
    bytes.resize(17000, 0xEE);
    writeAll(ini, bytes);
    EXPECT_TRUE(std::holds_alternative<Configuration>(loadConfiguration(dir.path())));

    // Cuts off the filler and the last byte of the record, leaving the file exactly one byte
    // short.
    bytes.resize(16880);
    writeAll(ini, bytes);
    auto loaded = loadConfiguration(dir.path());
    ASSERT_TRUE(std::holds_alternative<ConfigLoadError>(loaded));
    const auto& err = std::get<ConfigLoadError>(loaded);
    EXPECT_EQ(err.path, fs::absolute(ini).string());
    // The reason has to mention the size actually found, so the user can see that the file was cut
    // short.
    EXPECT_NE(err.reason.find("16880"), std::string::npos) << err.reason;
}

TEST(Configuration, AFailureToLookForTheFileIsAnErrorNotTheDefaults) {
    // Tests run as root, so a directory without search rights cannot be made;
    // a name component too long for the file system fails the look-up as well.
    TempDir dir;
    // Common file systems limit one name to 255 bytes, so 300 characters make the look-up itself
    // fail instead of reporting that nothing is there.
    const std::string unsearchable = (fs::path(dir.path()) / std::string(300, 'd')).string();
    auto loaded = loadConfiguration(unsearchable);
    ASSERT_TRUE(std::holds_alternative<ConfigLoadError>(loaded));
    const auto& err = std::get<ConfigLoadError>(loaded);
    EXPECT_NE(err.path.find("velmor.ini"), std::string::npos);
    EXPECT_FALSE(err.reason.empty());
}

// The highest slot is limited to 9 first, then the current slot is limited to that result. For {4,
// 7}, slot 7 exists in the record but lies above the highest slot 4, so 4 is used.
TEST(Configuration, SlotIndexesOutOfRangeAreClampedTheRestUsedUnchanged) {
    struct Case {
        std::uint8_t highest, current, wantHighest, wantCurrent;
    } cases[] = {{200, 3, 9, 3}, {4, 7, 4, 4}, {255, 255, 9, 9}, {0, 1, 0, 0}, {9, 9, 9, 9}};
    for (const auto& k : cases) {
        ConfigRecord r = ConfigRecord::defaults();
        MethodParams odd = MethodParams::defaults();
        odd.setTimeMaxText("bad text");
        // The marked method goes into the slot expected after clamping, while the others keep
        // their default text. Finding the mark in c.method therefore proves which slot was read,
        // and that unusable text passes through unaltered.
        r.setMethodSlot(k.wantCurrent, odd);
        r.setHighestSlot(k.highest);
        r.setCurrentSlot(k.current);
        const Configuration c = configurationFromRecord(r);
        EXPECT_EQ(c.image.highestSlot(), k.wantHighest);
        EXPECT_EQ(c.image.currentSlot(), k.wantCurrent);
        EXPECT_EQ(c.method.timeMaxText(), "bad text");  // used unchanged
    }
}

TEST(Configuration, FailedWriteLeavesTheOldFileAsItWas) {
    TempDir dir;
    Configuration c;
    ASSERT_FALSE(writeConfiguration(c, dir.path()));
    const fs::path ini = fs::path(dir.path()) / "velmor.ini";
    const auto before = readAll(ini);

    // The new content must differ from the saved file, otherwise a write that got through would go
    // unnoticed in the byte comparison.
    c.method.setTimeMaxText("999 s");
    for (SaveFaultPlan plan : {SaveFaultPlan{.failAtWrite = 1}, SaveFaultPlan{.failAtWrite = 3},
                               SaveFaultPlan{.failSync = true}, SaveFaultPlan{.failRename = true},
                               SaveFaultPlan{.failOpen = true}}) {
        setSaveFaultPlan(plan);
        const auto err = writeConfiguration(c, dir.path());
        // The plan outlives the call, so it is cleared before the assertions: a failing ASSERT
        // leaves the test at once and would otherwise let the fault reach later tests.
        clearSaveFaultPlan();
        ASSERT_TRUE(err);
        EXPECT_EQ(err->path, ini.string());
        EXPECT_FALSE(err->reason.empty());
        EXPECT_EQ(readAll(ini), before);
        // No temporary file is left behind.
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, 1);
    }
}

}  // namespace
