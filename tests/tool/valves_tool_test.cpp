// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool valves, run as a user's script would: the program of a set-up
// from velmor.ini (its current method) or from a .vlm file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/config_record.h"

namespace velmor {
namespace {

class TempDir {
  public:
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "velmor-valves-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

struct ToolRun {
    int status = -1;
    std::string out, err;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ToolRun runValves(const TempDir& dir, const std::string& args) {
    const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
    const std::string cmd =
        "'" VELMOR_BIN_DIR "/velmor-tool' valves " + args + " >'" + out + "' 2>'" + err + "'";
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, readAll(out), readAll(err)};
}

void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// A velmor.ini with the given set-up in slot 1, which is current; slot 0
// keeps the default set-up, so reading the wrong slot shows.
std::string writeConfig(const TempDir& dir, const ValveSetup& setup) {
    ConfigRecord record = ConfigRecord::defaults();
    MethodParams m = MethodParams::defaults();
    m.setValveSetup(setup);
    record.setMethodSlot(1, m);
    record.setMethodName(1, "Second");
    record.setHighestSlot(1);
    record.setCurrentSlot(1);
    const std::string path = dir.file("velmor.ini");
    writeBytes(path, record.data(), ConfigRecord::kSize);
    return path;
}

// A measuring-data file without samples: header, then the parameter object.
std::string writeDataFile(const TempDir& dir, const std::string& name, const ValveSetup& setup) {
    MethodParams m = MethodParams::defaults();
    m.setValveSetup(setup);
    std::vector<std::uint8_t> bytes = {50, 0, 1, 0, 0xDE, 0x3F, 0, 0, 0x77, 0x02};  // 16350, 631
    bytes.insert(bytes.end(), m.data(), m.data() + MethodParams::kSize);
    const std::string path = dir.file(name);
    writeBytes(path, bytes.data(), bytes.size());
    return path;
}

struct SetupCase {
    const char* name;
    std::vector<const char*> lists;  // valves 1.. (the rest empty)
    const char* cycle;
    const char* cycles;
    std::vector<int> stop, pause;  // valves energised (1-based)
    const char* expected;
};

ValveSetup makeSetup(const SetupCase& c) {
    ValveSetup s = ValveSetup::defaults();
    for (int k = 0; k < ValveSetup::kValves; ++k) {
        s.setValveTimes(k, k < int(c.lists.size()) ? c.lists[k] : "");
        s.setStopPattern(k, 0);
        s.setPausePattern(k, 0);
    }
    for (int v : c.stop) s.setStopPattern(v - 1, 1);
    for (int v : c.pause) s.setPausePattern(v - 1, 1);
    s.setCycleText(c.cycle);
    s.setCyclesText(c.cycles);
    return s;
}

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

class ValvesTool : public testing::TestWithParam<SetupCase> {};

TEST_P(ValvesTool, PrintsTheProgramFromConfigAndDataFile) {
    const SetupCase& c = GetParam();
    TempDir dir;
    const ValveSetup setup = makeSetup(c);
    for (const std::string& path : {writeConfig(dir, setup), writeDataFile(dir, "run.vlm", setup),
                                    writeDataFile(dir, "RUN2.VLM", setup)}) {
        const ToolRun r = runValves(dir, "'" + path + "'");
        EXPECT_EQ(r.status, 0) << path << ": " << r.err;
        EXPECT_EQ(r.out, c.expected) << path;
        EXPECT_EQ(r.err, "") << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Setups, ValvesTool,
    testing::Values(
        SetupCase{"Default",
                  {"0,5,5,10", "5,5,10"},
                  "20",
                  "3",
                  {1},
                  {1},
                  "stop\t00000001\npause\t00000001\ncycle\t20\ncycles\t3\n"
                  "0\t00000001\n5\t00000010\n10\t00000001\n20\t00000000\n"},
        // Valve 1 is off from 5 s although valve 2's open interval came later.
        SetupCase{"OddListRunsToCycleEnd",
                  {"0,5", "3"},
                  "20",
                  "0",
                  {},
                  {2, 8},
                  "stop\t00000000\npause\t10000010\ncycle\t20\ncycles\t0\n"
                  "0\t00000001\n3\t00000011\n5\t00000010\n20\t00000000\n"},
        // Times are printed as the 6-byte reals hold them.
        SetupCase{"StoredRealsExactly",
                  {"0.2,0.2"},
                  "1",
                  "300",
                  {1},
                  {1},
                  "stop\t00000001\npause\t00000001\ncycle\t1\ncycles\t300\n"
                  "0\t00000000\n0.20000000000004547\t00000001\n0.40000000000009095\t00000000\n"},
        // Valve 8 leftmost, empty tokens skipped, a blank before a number
        // allowed, times beyond the cycle kept but never reached.
        SetupCase{
            "EighthValveAndFractions",
            {"", "", "", "", "", "", "", " 0.5,,0.25,30,1"},
            " 1.5",
            "32767",
            {8, 1},
            {},
            "stop\t10000001\npause\t00000000\ncycle\t1.5\ncycles\t32767\n"
            "0\t00000000\n0.5\t10000000\n0.75\t00000000\n30.75\t10000000\n31.75\t00000000\n"}),
    [](const testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

TEST(ValvesToolErrors, BadSetupsAndFiles) {
    TempDir dir;
    struct Bad {
        std::vector<const char*> lists;
        const char* cycle;
        const char* cycles;
    } bads[] = {
        {{"2 ,3"}, "20", "3"},  // a blank after a number
        {{"-1"}, "20", "3"},   {{"x"}, "20", "3"},     {{"1"}, "0", "3"},
        {{"1"}, "abc", "3"},   {{"1"}, "20", "40000"}, {{"1"}, "20", "1.5"},
    };
    for (const Bad& b : bads) {
        SetupCase c{"bad", b.lists, b.cycle, b.cycles, {}, {}, ""};
        const ToolRun r = runValves(dir, "'" + writeConfig(dir, makeSetup(c)) + "'");
        EXPECT_EQ(r.status, 1) << b.lists[0] << " / " << b.cycle << " / " << b.cycles;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Program data error\n");
    }

    // A file that is not there, a short velmor.ini and a damaged .vlm are
    // file problems with a message naming the file.
    const std::string shortIni = dir.file("short.ini");
    const std::uint8_t few[10] = {};
    writeBytes(shortIni, few, sizeof few);
    const std::string damaged = dir.file("damaged.vlm");
    writeBytes(damaged, few, sizeof few);
    for (const std::string& path : {dir.file("missing.ini"), shortIni, damaged}) {
        const ToolRun r = runValves(dir, "'" + path + "'");
        EXPECT_EQ(r.status, 1) << path;
        EXPECT_EQ(r.out, "") << path;
        EXPECT_NE(r.err.find(std::filesystem::path(path).filename().string()), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(runValves(dir, "").status, 2);
}

}  // namespace
}  // namespace velmor
