// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool measure with nivral.ini's kind=devices, against the protocol
// simulators of a Keithley 6487 (current meter and DAC on one port) and a
// Numato relay board on pseudo-terminals: what is stored is what the meter
// served, the board sees the valve program, the source the voltage and the
// off at Stop; a device that fails mid-run ends the command with its fault
// and the data measured so far (and a sequence unfinished, to be resumed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../nivral/protocol_simulator.h"
#include "core/configuration.h"
#include "files/data_file.h"
#include "valves/valve_program.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;
using test::ProtocolSimulator;

class DevicesTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("velmor-devices-tool-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("NIVRAL_OWNER_FILE", (dir / "owner").c_str(), 1);
        ::unsetenv("NIVRAL_INI");
        ::unsetenv("VELMOR_DRIVER");
        ::setenv("VELMOR_DATA", (dir / "data").c_str(), 1);
        // Damping 0: every stored point is the mean of its tick's readings.
        Configuration config = Configuration::defaults();
        config.method.setDamping(0);
        config.storeCurrentMethod();
        ASSERT_FALSE(writeConfiguration(config, dir.string()));
        program = buildValveProgram(config.method.valveSetup()).value();
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeIni(const std::string& meterPort, const std::string& valvesPort) {
        std::ofstream(dir / "nivral.ini")
            << "[instrument]\nkind=devices\n[meter]\nport=" << meterPort
            << "\nprofile=keithley-6487\n[dac]\nport=" << meterPort
            << "\nprofile=keithley-6487\n[valves]\nport=" << valvesPort
            << "\nprofile=numato-relay\n";
    }
    int tool(const std::string& arguments, const std::string& subcommand = "measure") {
        const std::string command = "cd '" + dir.string() +
                                    "' && '" VELMOR_BIN_DIR "/velmor-tool' " + subcommand + " " +
                                    arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        out = slurp(dir / "out.txt");
        err = slurp(dir / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    PointCollection points() {
        auto read = readDataFile((dir / "run.vlm").string());
        EXPECT_TRUE(std::holds_alternative<DataFileContents>(read));
        if (!std::holds_alternative<DataFileContents>(read)) return {};
        return std::get<DataFileContents>(read).points;
    }
    // The meter hangs up after 2000 readings (a few seconds of a run).
    void useMeterGoneAfter2000Readings(ProtocolSimulator& meter, ProtocolSimulator& relays) {
        ProtocolSimulator::Faults faults;
        faults.disconnectAfter = 2000;
        meter.setFaults(faults);
        writeIni("serial:" + meter.path(), "serial:" + relays.path());
    }
    static std::string hex(std::uint8_t pattern) {
        char text[8];
        std::snprintf(text, sizeof text, "%02x", pattern);
        return text;
    }

    fs::path dir;
    ValveProgram program;
    std::string out, err;
};

TEST_F(DevicesTool, StoresWhatTheMeterServedAndDrivesSourceAndValves) {
    ProtocolSimulator meter(ProtocolSimulator::Kind::Keithley6487);
    ProtocolSimulator relays(ProtocolSimulator::Kind::Numato);
    relays.setStamp([&meter] { return meter.servedCount(); });
    writeIni("serial:" + meter.path(), "serial:" + relays.path() + "?baud=19200");
    ASSERT_EQ(tool("run.vlm --virtual-clock --seconds 12"), 0) << err;

    // The first reading starts the damping filter and is not stored; then
    // each point is the mean of consecutive readings, none left out.
    const PointCollection stored = points();
    const std::vector<double> served = meter.served();
    ASSERT_GE(stored.size(), 11u);
    std::vector<std::size_t> tickOf(served.size(), 0);  // reading -> point
    std::size_t next = 1;
    for (std::size_t k = 0; k < stored.size(); ++k) {
        double sum = 0.0;
        std::size_t n = 0;
        bool found = false;
        while (next + n < served.size() && !found) {
            tickOf[next + n] = k;
            sum += served[next + n++];
            found = std::fabs(sum / double(n) - stored[k].current) <=
                    1e-9 * std::fabs(stored[k].current);
        }
        ASSERT_TRUE(found) << "point " << k << " is no mean of the readings served";
        next += n;
    }
    EXPECT_EQ(next, served.size());

    // The source: its voltage on, and off at Stop.
    const auto commands = meter.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "SOUR:VOLT:STAT ON"), commands.end());
    std::vector<std::string> source;
    for (const auto& c : commands)
        if (c.rfind("SOUR:VOLT:STAT", 0) == 0) source.push_back(c);
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(source.back(), "SOUR:VOLT:STAT OFF");

    // The board: the program's first pattern at the start, each later step
    // with the first tick at or after its time, the stop pattern at Stop.
    const auto patterns = relays.patterns();
    const auto stamps = relays.patternStamps();
    std::vector<ValveStep> due;
    for (std::size_t j = 1; j < program.steps.size(); ++j)
        if (program.steps[j].time <= stored.back().time) due.push_back(program.steps[j]);
    ASSERT_FALSE(due.empty());
    ASSERT_EQ(patterns.size(), due.size() + 2);
    EXPECT_EQ(patterns.front(), hex(program.steps.front().pattern));
    EXPECT_EQ(stamps.front(), 0);  // before the first reading
    for (std::size_t i = 0; i < due.size(); ++i) {
        EXPECT_EQ(patterns[i + 1], hex(due[i].pattern)) << i;
        const long firstAfter = stamps[i + 1];
        ASSERT_LT(std::size_t(firstAfter), served.size());
        const std::size_t k = tickOf[std::size_t(firstAfter)];
        EXPECT_GE(stored[k].time, due[i].time) << i;
        if (k > 0) {
            EXPECT_LT(stored[k - 1].time, due[i].time) << i;
        }
    }
    EXPECT_EQ(patterns.back(), hex(program.stopPattern));
}

TEST_F(DevicesTool, AReadingBeyondTheRangeIsStoredAsFullScaleAndSaidOnce) {
    ProtocolSimulator meter(ProtocolSimulator::Kind::Keithley6487);
    ProtocolSimulator relays(ProtocolSimulator::Kind::Numato);
    // Whole ticks beyond the range, twice in the run.
    meter.setReading(
        [](int i) { return (i >= 1000 && i < 3000) || (i >= 5000 && i < 7000) ? 9.9e37 : 1e-7; });
    writeIni("serial:" + meter.path(), "serial:" + relays.path());
    ASSERT_EQ(tool("run.vlm --virtual-clock --seconds 12"), 0) << err;
    EXPECT_EQ(out.find("paused"), std::string::npos) << out;
    const std::string said = "current meter on serial:" + meter.path() +
                             ": a reading beyond the range (+9.900000E+37), stored as the full "
                             "scale ";
    const auto at = err.find(said);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("beyond the range", at + said.size()), std::string::npos) << err;
    const double fullScale = std::strtod(err.c_str() + at + said.size(), nullptr);
    ASSERT_GT(fullScale, 1e-7);
    const PointCollection stored = points();
    ASSERT_GE(stored.size(), 11u);
    std::size_t atFullScale = 0;
    for (const DataPoint& p : stored) {
        EXPECT_LE(p.current, fullScale * (1 + 1e-9));
        if (std::fabs(p.current - fullScale) <= 1e-9 * fullScale) ++atFullScale;
    }
    EXPECT_GE(atFullScale, 2u);
}

TEST_F(DevicesTool, AFailingMeterEndsTheRunWithItsFaultAndKeepsTheData) {
    struct Case {
        const char* name;
        ProtocolSimulator::Faults faults;
        const char* reason;
    };
    ProtocolSimulator::Faults gone, silent;
    gone.disconnectAfter = 2000;
    silent.silentAfter = 2000;
    for (const Case& c : {Case{"gone", gone, "the port is gone"},
                          Case{"silent", silent, "no answer within 1000 ms"}}) {
        ProtocolSimulator meter(ProtocolSimulator::Kind::Keithley6487);
        ProtocolSimulator relays(ProtocolSimulator::Kind::Numato);
        meter.setFaults(c.faults);
        writeIni("serial:" + meter.path(), "serial:" + relays.path());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(tool("run.vlm --virtual-clock --seconds 30"), 1) << c.name << out;
        // How long the command took from the fault on is for the record
        // only (the fault is met within the first few seconds).
        RecordProperty(std::string(c.name) + "_ms",
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count()));
        EXPECT_NE(err.find("current meter on serial:" + meter.path() + ": " + c.reason),
                  std::string::npos)
            << c.name << err;
        EXPECT_NE(out.find("paused by a device fault"), std::string::npos) << out;
        const PointCollection stored = points();
        EXPECT_GE(stored.size(), 1u);
        EXPECT_LT(stored.size(), 30u);
    }
}

TEST_F(DevicesTool, AFailingMeterEndsASequenceUnfinishedWithItsFault) {
    ProtocolSimulator meter(ProtocolSimulator::Kind::Keithley6487);
    ProtocolSimulator relays(ProtocolSimulator::Kind::Numato);
    useMeterGoneAfter2000Readings(meter, relays);
    // Three 20 s cycles: the meter is gone long before the last one ends.
    std::ofstream(dir / "series.csv") << "file,name,role,concentration,injections\n"
                                         ",Standard 1,standard,1,1\n,Standard 2,standard,2,1\n"
                                         ",Sample,sample,,1\n";
    ASSERT_EQ(tool("series.csv --virtual-clock", "sequence"), 1) << out << err;
    EXPECT_NE(
        err.find("velmor-tool: current meter on serial:" + meter.path() + ": the port is gone"),
        std::string::npos)
        << err;
    EXPECT_NE(err.find("--resume"), std::string::npos) << err;
    // Unfinished: no results, the table as it was, the checkpoint kept.
    EXPECT_EQ(out, "");
    EXPECT_FALSE(fs::exists(dir / "series.results.csv"));
    EXPECT_FALSE(fs::exists(dir / "series.samples.csv"));
    EXPECT_TRUE(fs::exists(dir / "series.sequence"));
}

TEST_F(DevicesTool, ASequenceMovesTheSampleSelectorToEachRowsPosition) {
    ProtocolSimulator meter(ProtocolSimulator::Kind::Keithley6487);
    ProtocolSimulator selector(ProtocolSimulator::Kind::Selector);
    std::ofstream(dir / "nivral.ini")
        << "[instrument]\nkind=devices\n[meter]\nport=serial:" << meter.path()
        << "\nprofile=keithley-6487\n[dac]\nport=serial:" << meter.path()
        << "\nprofile=keithley-6487\n[selector]\nport=serial:" << selector.path()
        << "\nprofile=vici-multiposition\n";
    // Moved at the start of each row's first injection only.
    std::ofstream(dir / "series.csv")
        << "file,name,role,concentration,injections,position\n"
           ",Standard 1,standard,1,2,3\n,Standard 2,standard,2,1,1\n,Sample,sample,,1,5\n";
    // The simulated meter gives no peaks: the rows are flagged (exit 1).
    const int exit = tool("series.csv --virtual-clock", "sequence");
    EXPECT_TRUE(exit == 0 || exit == 1) << out << err;
    EXPECT_EQ(err.find("sample selector"), std::string::npos) << err;
    EXPECT_EQ(selector.moves(), (std::vector<int>{3, 1, 5}));
    const auto reported = selector.reported();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 5);
}

TEST_F(DevicesTool, ASilentDeviceAtStartIsNotReady) {
    ProtocolSimulator meter(ProtocolSimulator::Kind::Keithley6487);
    ProtocolSimulator::Faults faults;
    faults.silent = true;
    meter.setFaults(faults);
    writeIni("serial:" + meter.path(), "serial:/nonexistent/ttyACM0");
    EXPECT_EQ(tool("run.vlm --virtual-clock --seconds 3"), 1);
    EXPECT_NE(err.find("System not ready"), std::string::npos) << err;
    EXPECT_NE(err.find("current meter on serial:" + meter.path() +
                       " is not ready: no answer within 1000 ms"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir / "run.vlm"));
}

TEST_F(DevicesTool, DevicesListsTheModulesAndProbesAPort) {
    ProtocolSimulator meter(ProtocolSimulator::Kind::Keithley6487);
    ProtocolSimulator relays(ProtocolSimulator::Kind::Numato);
    ProtocolSimulator::Faults silent;
    silent.silent = true;
    relays.setFaults(silent);
    writeIni("serial:" + meter.path(), "serial:" + relays.path());
    EXPECT_EQ(tool("--json", "devices"), 1) << err;  // the relay board does not answer
    const auto json = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << out;
    ASSERT_TRUE(json["ports"].is_array());
    std::map<std::string, nlohmann::json> modules;
    for (const auto& m : json["modules"]) modules[m["module"].get<std::string>()] = m;
    ASSERT_EQ(modules.size(), 5u);
    EXPECT_EQ(modules["meter"]["address"], 21);
    EXPECT_EQ(modules["meter"]["ready"], true);
    EXPECT_EQ(modules["meter"]["port"], "serial:" + meter.path());
    EXPECT_EQ(modules["meter"]["profile"], "keithley-6487");
    EXPECT_EQ(modules["meter"]["identity"].get<std::string>().rfind(
                  "KEITHLEY INSTRUMENTS INC.,MODEL 6487,", 0),
              0u);
    EXPECT_EQ(modules["meter"]["fault"], "");
    EXPECT_EQ(modules["timer"]["ready"], true);
    EXPECT_EQ(modules["valves"]["ready"], false);
    EXPECT_NE(modules["valves"]["fault"].get<std::string>().find("no answer within 500 ms"),
              std::string::npos);
    EXPECT_EQ(modules["selector"]["profile"], "none");

    EXPECT_EQ(tool("--probe serial:" + meter.path() + " --profile keithley-6487", "devices"), 0)
        << err;
    EXPECT_EQ(out.rfind("serial:" + meter.path() + ": KEITHLEY INSTRUMENTS INC.,MODEL 6487,", 0),
              0u)
        << out;
    EXPECT_EQ(tool("--probe serial:" + relays.path() + " --profile numato-relay", "devices"), 1);
    EXPECT_NE(err.find("no answer"), std::string::npos) << err;
    EXPECT_EQ(tool("--probe nowhere:x", "devices"), 2);
}

}  // namespace
}  // namespace velmor
