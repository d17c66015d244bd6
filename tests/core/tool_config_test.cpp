// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool config, run as a user's script would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/config_record.h"
#include "temp_dir.h"

namespace {

// Runs velmor-tool through a shell inside a temporary directory and checks its exit status and the
// JSON it prints. Where a test needs a configuration file, it writes the bytes of a ConfigRecord
// there first, whole or cut short. The run then hands back status and output together, and the
// output is parsed only after the status was found to be 0.
struct ToolRun {
    int status;
    std::string out;
};

// The cd makes relative file names resolve in dir, and the && keeps the tool from running
// elsewhere if it fails. All output is read before pclose waits for the child, so a child with
// more output than the pipe holds cannot block for good.
ToolRun tool(const std::string& dir, const std::string& args) {
    const std::string cmd =
        "cd '" + dir + "' && '" VELMOR_BIN_DIR "/velmor-tool' " + args + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int st = ::pclose(p);
    // -1 stands for an end other than a normal exit and matches none of the expected statuses 0, 1
    // and 2.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// A size below the record's length makes a truncated file; it must not exceed what r.data() holds.
// The stream closes on return, so the tool sees the complete file.
void writeRecord(const std::string& path, const velmor::ConfigRecord& r, std::size_t size = 16881) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(size));
}

TEST(ToolConfig, PrintsTheDefaultsWithoutAFile) {
    TempDir dir;
    const ToolRun r = tool(dir.path(), "config");
    ASSERT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["HighestSlot"], 0);
    EXPECT_EQ(j["CurrentSlot"], 0);
    EXPECT_EQ(j["MethodNames"][0], "Standard");
    EXPECT_EQ(j["MethodNames"].size(), 10u);
    const auto& m = j["MethodSlots"][0];
    EXPECT_EQ(m["TimeMaxText"], "100 s");
    EXPECT_EQ(m["Period"], 1.0);
    EXPECT_EQ(m["MeasurementDescription"].size(), 10u);
    EXPECT_EQ(m["ValveSetup"]["Run"][0], "0,5,5,10");
    EXPECT_EQ(m["ValveSetup"]["Stop"], nlohmann::json::array({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m["ValveSetup"]["Cycle"], "20");
    const auto& s = j["Settings"];
    EXPECT_EQ(s["StopIfMaxTime"], 1);
    EXPECT_EQ(s["MarkType"], 2);
    EXPECT_EQ(s["LineColor"], nlohmann::json::array({255, 0, 0}));
    EXPECT_EQ(s["PrintFont"]["FaceName"], "Times New Roman");
    EXPECT_EQ(s["PeakHeightMethod"], 980);
    EXPECT_EQ(s["MaxOutputVoltage"], 5.0);
    EXPECT_EQ(s["CustomColors"].size(), 16u);
}

TEST(ToolConfig, ReadsANamedFileExactlyAndConvertsItsTexts) {
    TempDir dir;
    velmor::ConfigRecord r = velmor::ConfigRecord::defaults();
    r.setMethodName(0,
                    "M\xFC"
                    "ller");
    auto m = r.methodSlot(0);
    m.setPeriod(0.055);
    r.setMethodSlot(0, m);
    writeRecord(dir.file("other.ini"), r);
    const ToolRun run = tool(dir.path(), "config other.ini");
    ASSERT_EQ(run.status, 0);
    const auto j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["MethodNames"][0], "M\xC3\xBCller");
    // The exact double of the stored Real6, written so that it reads back the same.
    const double period = j["MethodSlots"][0]["Period"];
    // Compared with m.period() and not with 0.055, because a Real6 has fewer mantissa bits than a
    // double and the stored value is therefore rounded.
    EXPECT_EQ(period, m.period());
}

TEST(ToolConfig, DamagedOrMissingFilesAndBadUsage) {
    TempDir dir;
    writeRecord(dir.file("short.ini"), velmor::ConfigRecord::defaults(), 100);
    EXPECT_EQ(tool(dir.path(), "config short.ini").status, 1);
    EXPECT_EQ(tool(dir.path(), "config missing.ini").status, 1);
    // velmor.ini is what the tool reads when no name is given. Its absence gives the defaults, but
    // a damaged one is an error and not replaced by them.
    writeRecord(dir.file("velmor.ini"), velmor::ConfigRecord::defaults(), 16000);
    EXPECT_EQ(tool(dir.path(), "config").status, 1);
    // Wrong usage gives 2, which a script can tell from the 1 of an unreadable file.
    EXPECT_EQ(tool(dir.path(), "config a b").status, 2);
    EXPECT_EQ(tool(dir.path(), "").status, 2);
    EXPECT_EQ(tool(dir.path(), "no-such-command").status, 2);
}

TEST(ToolConfig, OutputThatCannotBeWrittenIsNoSuccess) {
    TempDir dir;
    // Each write to /dev/full fails with ENOSPC, so the tool returns 1 only if it checks its
    // output, including what is still buffered at the end.
    const std::string cmd =
        "cd '" + dir.path() + "' && '" VELMOR_BIN_DIR "/velmor-tool' config >/dev/full 2>/dev/null";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
}

}  // namespace
