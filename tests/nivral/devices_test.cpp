// SPDX-License-Identifier: GPL-3.0-or-later
// The devices backend through the driver library, against the protocol
// simulators of the shipped profiles on pseudo-terminals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "devices/profile.h"
#include "nivral_fixture.h"
#include "protocol_simulator.h"

namespace velmor::test {
namespace {

using Kind = ProtocolSimulator::Kind;

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

class Devices : public NivralTest {
  protected:
    void SetUp() override {
        NivralTest::SetUp();
        setenv("VELMOR_DATA", (dir_ / "data").c_str(), 1);
    }
    void TearDown() override {
        NivralTest::TearDown();
        unsetenv("VELMOR_DATA");
    }
    // A link in the test's directory that names the simulator's terminal,
    // so a replugged simulator comes back under the same name.
    std::string port(ProtocolSimulator& sim, const std::string& name,
                     const std::string& baud = "") {
        const auto link = dir_ / name;
        std::filesystem::remove(link);
        std::filesystem::create_symlink(sim.path(), link);
        return "serial:" + link.string() + baud;
    }
    DriverLibrary& claimed() {
        DriverLibrary& d = load();
        d.setDriverText(2, "Velmor");
        return d;
    }
};

TEST_F(Devices, Keithley6487IsMeterAndSourceOnOneConnection) {
    ProtocolSimulator sim(Kind::Keithley6487);
    const std::string p = port(sim, "k6487", "?baud=9600");
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + p +
             "\nprofile=keithley-6487\n[dac]\nport=" + p + "\nprofile=keithley-6487\n");
    DriverLibrary& d = claimed();
    for (int a : {21, 24, 25, 27}) EXPECT_EQ(d.queryModule(a, 5.0), 11.0) << a;
    EXPECT_EQ(
        d.getDriverText(1, 21).rfind("keithley-6487 KEITHLEY INSTRUMENTS INC.,MODEL 6487,", 0), 0u)
        << d.getDriverText(1, 21);
    EXPECT_NE(d.getDriverText(1, 27).find(" on " + p), std::string::npos);
    EXPECT_EQ(d.getDriverText(3, 21), p);
    EXPECT_EQ(d.getDriverText(4, 27), "keithley-6487");

    d.setModuleParameter(40, 21.0);
    d.setModuleParameter(46, 10.0);
    d.writeModuleValue(27, 0.5);
    d.setModuleParameter(44, 1.5e-6);
    const double r1 = reading(), r2 = reading();
    d.setModuleParameter(44, 1.5e-6);
    const double r3 = reading();
    d.writeModuleValue(27, 0.0);
    d.writeModuleValue(27, 20.0);  // clamped to the full scale
    reading();
    const auto served = sim.served();
    ASSERT_EQ(served.size(), 4u);
    EXPECT_NEAR(r1, served[0], 1e-15);
    EXPECT_NEAR(r2, served[1], 1e-15);
    EXPECT_NEAR(r3, served[2], 1e-15);

    const auto c = sim.commands();
    EXPECT_FALSE(sim.zeroCheck());
    // One connection, one set-up; the range once, as it did not change.
    EXPECT_EQ(count(c, "FORM:ELEM READ"), 1u);
    EXPECT_EQ(count(c, "SYST:ZCH OFF"), 1u);
    EXPECT_EQ(count(c, "CURR:RANG 2e-06"), 1u);
    EXPECT_EQ(count(c, "SOUR:VOLT:RANG 10"), 1u);
    EXPECT_EQ(count(c, "*RST"), 0u);
    const std::vector<std::string> source = [&] {
        std::vector<std::string> s;
        for (const auto& line : c)
            if (line.rfind("SOUR:VOLT", 0) == 0 && line.rfind("SOUR:VOLT:RANG", 0) != 0)
                s.push_back(line);
        return s;
    }();
    // Off while the full scale is set and before a voltage; on with it.
    EXPECT_EQ(source, (std::vector<std::string>{"SOUR:VOLT:STAT OFF", "SOUR:VOLT 0.5",
                                                "SOUR:VOLT:STAT ON", "SOUR:VOLT:STAT OFF",
                                                "SOUR:VOLT 10", "SOUR:VOLT:STAT ON"}));
    EXPECT_TRUE(d.lastFault(21).empty());
}

TEST_F(Devices, RepliesEndingInCrLfOrCrLfAllRead) {
    for (const std::string end : {"\r", "\n", "\r\n"}) {
        driver_.reset();
        ProtocolSimulator sim(Kind::Keithley6487, end);
        writeIni("[instrument]\nkind=devices\n[meter]\nport=" + port(sim, "k") +
                 "\nprofile=keithley-6487\n");
        DriverLibrary& d = claimed();
        EXPECT_EQ(d.queryModule(21, 5.0), 11.0);
        d.setModuleParameter(40, 21.0);
        const double r1 = reading(), r2 = reading();
        ASSERT_EQ(sim.served().size(), 2u) << d.lastFault(21);
        EXPECT_NEAR(r1, sim.served()[0], 1e-15);
        EXPECT_NEAR(r2, sim.served()[1], 1e-15);
    }
}

TEST_F(Devices, AReadingBeyondTheRangeIsItsFullScale) {
    ProtocolSimulator sim(Kind::Keithley6487);
    ProtocolSimulator::Faults f;
    f.overflowAt = 1;
    sim.setFaults(f);
    // Readings 1 and 3 beyond the range, then 5 in the next run.
    sim.setReading([](int i) { return i == 3 ? -9.9e37 : i == 5 ? 9.9e37 : -1e-7; });
    const std::string p = port(sim, "k");
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + p + "\nprofile=keithley-6487\n");
    DriverLibrary& d = claimed();
    d.setModuleParameter(40, 21.0);
    d.setModuleParameter(44, 1.5e-7);
    EXPECT_NEAR(reading(), -1e-7, 1e-18);
    EXPECT_TRUE(d.lastNotice(21).empty());
    EXPECT_NEAR(reading(), 2e-7, 1e-18);  // the 200 nA range
    // Said once per run, as a notice and not as a fault.
    EXPECT_EQ(d.lastNotice(21), "current meter on " + p +
                                    ": a reading beyond the range (+9.900000E+37), stored as "
                                    "the full scale 2e-07 A");
    EXPECT_TRUE(d.lastNotice(21).empty());
    EXPECT_NEAR(reading(), -1e-7, 1e-18);
    EXPECT_NEAR(reading(), -2e-7, 1e-18);  // with its sign
    EXPECT_TRUE(d.lastNotice(21).empty());
    EXPECT_TRUE(d.lastFault(21).empty());
    // The next run says its first one again.
    d.setDriverText(2, "");
    d.setDriverText(2, "Velmor");
    EXPECT_NEAR(reading(), -1e-7, 1e-18);
    EXPECT_NEAR(reading(), 2e-7, 1e-18);
    EXPECT_NE(d.lastNotice(21).find("beyond the range"), std::string::npos);
    for (int a : {24, 25, 26, 27}) EXPECT_TRUE(d.lastNotice(a).empty()) << a;
}

// Waits (at most 5 s) for what a device's worker does on its own.
template <class Done>
bool eventually(Done done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(Devices, ASampleSelectorGoesToEachPositionAndWaitsUntilThere) {
    ProtocolSimulator sim(Kind::Selector);
    const std::string p = port(sim, "vici");
    writeIni("[instrument]\nkind=devices\n[selector]\nport=" + p +
             "\nprofile=vici-multiposition\n");
    DriverLibrary& d = claimed();
    EXPECT_EQ(d.queryModule(26, 5.0), 11.0);
    EXPECT_EQ(d.queryModule(26, 7.0), 10.0);  // its NP answer
    EXPECT_EQ(d.getDriverText(5, 26), "CP01");
    d.writeModuleValue(26, 3.0);
    d.writeModuleValue(26, 5.0);
    ASSERT_TRUE(eventually([&] { return !sim.reported().empty() && sim.reported().back() == 5; }));
    EXPECT_EQ(sim.moves(), (std::vector<int>{3, 5}));
    // Each move is asked after until the valve is there, the next one only then.
    const auto c = sim.commands();
    const auto go3 = std::find(c.begin(), c.end(), "GO3"),
               go5 = std::find(c.begin(), c.end(), "GO5");
    ASSERT_LT(go3, go5);
    EXPECT_GE(std::count(go3, go5, "CP"), 2);
    const auto r = sim.reported();
    EXPECT_NE(std::find(r.begin(), r.end(), 3), r.end());
    EXPECT_TRUE(d.lastFault(26).empty());

    // A position beyond the valve's is a fault at once, nothing is sent.
    d.writeModuleValue(26, 11.0);
    EXPECT_EQ(d.lastFault(26), "sample selector on " + p + ": there is no position 11 (1 to 10)");
    EXPECT_EQ(sim.moves().size(), 2u);

    // nivral.ini's positions win over the device's answer.
    driver_.reset();
    writeIni("[instrument]\nkind=devices\n[selector]\nport=" + p +
             "\nprofile=vici-multiposition\npositions=6\n");
    EXPECT_EQ(load().queryModule(26, 7.0), 6.0);

    // Without [selector] there is no sample selector (the operator moves the line).
    driver_.reset();
    writeIni("[instrument]\nkind=devices\n");
    EXPECT_EQ(load().queryModule(26, 5.0), 0.0);
    EXPECT_EQ(load().queryModule(26, 7.0), 0.0);
    EXPECT_EQ(load().getDriverText(1, 26), "");
}

TEST_F(Devices, ASampleSelectorThatFailsIsReported) {
    // The shipped profile with a short timeout, from the data directory.
    std::filesystem::create_directories(dir_ / "data" / "profiles");
    std::ofstream(dir_ / "data" / "profiles" / "vici-multiposition.profile")
        << "[device]\nterminator_out = CR\ntimeout_ms = 300\nidentify = CP\nidentity = CP*\n"
           "[selector]\nmove = GO{value}\nposition = CP\npositions = NP\n";
    struct Case {
        const char* name;
        ProtocolSimulator::Faults faults;
        bool ready;
        const char* reason;
    };
    ProtocolSimulator::Faults silent, wrong, stuck, slow;
    silent.silent = true;
    wrong.wrongIdentity = true;
    stuck.stuck = true;
    slow.moveMs = 1000;
    for (const Case& c :
         {Case{"silent", silent, false, "no answer within 300 ms"},
          Case{"wrong", wrong, false, "answered as \"ERR\""},
          Case{"stuck", stuck, true, "did not reach position 4 within 300 ms (at 1)"},
          Case{"slow", slow, true, "did not reach position 4 within 300 ms (at 1)"}}) {
        driver_.reset();
        ProtocolSimulator sim(Kind::Selector);
        sim.setFaults(c.faults);
        const std::string p = port(sim, "vici");
        writeIni("[instrument]\nkind=devices\n[selector]\nport=" + p +
                 "\nprofile=vici-multiposition\n");
        DriverLibrary& d = claimed();
        EXPECT_EQ(d.queryModule(26, 5.0) == 11.0, c.ready) << c.name;
        const std::string text = "sample selector on " + p + ": " + c.reason;
        if (!c.ready) {
            EXPECT_EQ(d.queryModule(26, 7.0), 0.0) << c.name;
            EXPECT_EQ(d.getDriverText(6, 26), text) << c.name;
            d.setDriverText(2, "");
            continue;
        }
        d.writeModuleValue(26, 4.0);
        std::string fault;
        ASSERT_TRUE(eventually([&] { return !(fault = d.lastFault(26)).empty(); })) << c.name;
        EXPECT_EQ(fault, text) << c.name;
        d.setDriverText(2, "");
    }
}

struct FaultCase {
    const char* name;
    ProtocolSimulator::Faults faults;
    bool ready;
    const char* reason;  // in the not-ready text or the fault
};

class DeviceFaults : public Devices, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DeviceFaults, AreReportedNeverRead) {
    const FaultCase& fc = GetParam();
    ProtocolSimulator sim(Kind::Keithley6487);
    sim.setReading([](int) { return 1e-6; });
    const std::string p = port(sim, "k");
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + p +
             "\nprofile=keithley-6487\n[dac]\nport=" + p + "\nprofile=keithley-6487\n");
    if (!fc.ready) sim.setFaults(fc.faults);
    DriverLibrary& d = claimed();
    if (!fc.ready) {
        EXPECT_EQ(d.queryModule(21, 5.0), 0.0);
        EXPECT_NE(d.getDriverText(6, 21).find(fc.reason), std::string::npos)
            << d.getDriverText(6, 21);
        return;
    }
    ASSERT_EQ(d.queryModule(21, 5.0), 11.0);
    d.setModuleParameter(40, 21.0);
    EXPECT_NEAR(reading(), 1e-6, 1e-15);
    sim.setFaults(fc.faults);
    d.writeModuleValue(27, 0.5);
    const double r = reading();
    const std::string fault = d.lastFault(21) + d.lastFault(27);
    EXPECT_NE(fault.find(fc.reason), std::string::npos) << fault;
    EXPECT_NE(fault.find("on " + p), std::string::npos) << fault;
    if (fault.find("current meter") != std::string::npos) {
        EXPECT_EQ(r, 0.0);
    }
    // Given once.
    EXPECT_EQ(d.lastFault(21), "");
    // The device answers again (plugged back under the same name).
    if (fc.faults.disconnectAfter >= 0) {
        sim.replug();
        port(sim, "k");
    }
    sim.setFaults({});
    reading();
    const double again = reading();
    EXPECT_NEAR(again, 1e-6, 1e-15);
    EXPECT_EQ(d.lastFault(21), "");
}

ProtocolSimulator::Faults with(void (*set)(ProtocolSimulator::Faults&)) {
    ProtocolSimulator::Faults f;
    set(f);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFaults,
    ::testing::Values(
        FaultCase{"SilentAtStart", with([](auto& f) { f.silent = true; }), false,
                  "no answer within 1000 ms"},
        FaultCase{"WrongIdentity", with([](auto& f) { f.wrongIdentity = true; }), false,
                  "answered as \"KEITHLEY INSTRUMENTS INC.,MODEL 2000"},
        FaultCase{"SilentMidRun", with([](auto& f) { f.silent = true; }), true,
                  "no answer within 1000 ms"},
        FaultCase{"Garbage", with([](auto& f) { f.garbage = true; }), true,
                  "the reply \"#!?\" is not a reading"},
        FaultCase{"Disconnect", with([](auto& f) { f.disconnectAfter = 0; }), true,
                  "the port is gone"},
        FaultCase{"TooSlow", with([](auto& f) { f.slowMs = 1200; }), true,
                  "no answer within 1000 ms"},
        FaultCase{"InstrumentError", with([](auto& f) { f.errorOnVoltage = true; }), true,
                  "instrument error -222,\"Parameter data out of range\" after \"SOUR:VOLT 0.5\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Devices, NumatoBoardGetsThePatternInItsWidth) {
    struct Case {
        const char* relays;
        std::uint8_t pattern;
        const char* sent;
    };
    for (const Case& c : {Case{"", 0x05, "05"}, Case{"16", 0x0a, "000a"}, Case{"4", 0xff, "0f"}}) {
        ProtocolSimulator sim(Kind::Numato);
        writeIni(std::string("[instrument]\nkind=devices\n[valves]\nport=") +
                 port(sim, "acm", "?baud=19200") + "\nprofile=numato-relay\n" +
                 (*c.relays ? std::string("relays=") + c.relays + "\n" : ""));
        DriverLibrary& d = claimed();
        ASSERT_EQ(d.queryModule(25, 5.0), 11.0) << d.getDriverText(6, 25);
        EXPECT_EQ(d.getDriverText(5, 25), "00000008");
        d.writeModuleByte(25, c.pattern);
        d.queryModule(25, 5.0);
        driver_.reset();  // unloading sends what is queued
        EXPECT_EQ(sim.patterns(), std::vector<std::string>{c.sent}) << c.relays;
    }
}

TEST_F(Devices, NoneOpensNothingAndTheSameDeviceNeedsTheSameSettings) {
    ProtocolSimulator sim(Kind::Keithley6487);
    const std::string p = port(sim, "k");
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + p +
             "\nprofile=keithley-6487\n[dac]\nport=" + p +
             "?baud=19200\nprofile=keithley-6487\n[valves]\nport=serial:/nonexistent/"
             "tty\nprofile=none\n");
    DriverLibrary& d = claimed();
    EXPECT_EQ(d.queryModule(21, 5.0), 11.0);
    EXPECT_EQ(d.queryModule(25, 5.0), 11.0);
    d.writeModuleByte(25, 3);
    EXPECT_TRUE(d.lastFault(25).empty());
    EXPECT_EQ(d.queryModule(27, 5.0), 0.0);
    EXPECT_NE(d.getDriverText(6, 27).find("names the device of [meter] with other settings"),
              std::string::npos)
        << d.getDriverText(6, 27);
}

TEST_F(Devices, MultimeterAndSourceMeterProfiles) {
    ProtocolSimulator dmm(Kind::ScpiDmm, "\n");
    dmm.setReading([](int) { return 0.25; });
    ProtocolSimulator smu(Kind::Keithley2400);
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + port(dmm, "dmm") +
             "\nprofile=scpi-dmm\namperes_per_volt=1e-6\n[dac]\nport=" + port(smu, "smu") +
             "\nprofile=keithley-2400\n");
    DriverLibrary& d = claimed();
    ASSERT_EQ(d.queryModule(21, 5.0), 11.0) << d.getDriverText(6, 21);
    ASSERT_EQ(d.queryModule(27, 5.0), 11.0) << d.getDriverText(6, 27);
    d.setModuleParameter(40, 21.0);
    EXPECT_NEAR(reading(), 0.25e-6, 1e-18);
    d.setModuleParameter(46, 2.0);
    d.writeModuleValue(27, 1.5);
    d.writeModuleValue(27, 0.0);
    driver_.reset();
    const auto c = smu.commands();
    for (const char* line : {":SOUR:FUNC VOLT", ":FORM:ELEM CURR", ":SOUR:VOLT:RANG 2",
                             ":SOUR:VOLT:LEV 1.5", ":OUTP ON"})
        EXPECT_EQ(count(c, line), 1u) << line;
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[c.size() - 2], ":OUTP OFF");
}

TEST_F(Devices, AMultimeterOnItsLanSocket) {
    ProtocolSimulator dmm(Kind::ScpiDmm, "\n", true);
    dmm.setReading([](int i) { return 0.5 + i; });
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + dmm.portText() +
             "\nprofile=scpi-dmm\namperes_per_volt=2e-6\n");
    DriverLibrary& d = claimed();
    ASSERT_EQ(d.queryModule(21, 5.0), 11.0) << d.getDriverText(6, 21);
    EXPECT_NE(d.getDriverText(1, 21).find("34410A"), std::string::npos);
    d.setModuleParameter(40, 21.0);
    EXPECT_NEAR(reading(), 1e-6, 1e-15);
    EXPECT_NEAR(reading(), 3e-6, 1e-15);
}

TEST_F(Devices, AProfileInTheDataDirectoryOverridesTheShippedOne) {
    ProtocolSimulator sim(Kind::Keithley6487);
    std::filesystem::create_directories(dir_ / "data" / "profiles");
    std::ofstream(dir_ / "data" / "profiles" / "keithley-6487.profile")
        << "[device]\nterminator_out = CR\nidentify = *IDN?\nidentity = KEITHLEY*MODEL 6485*\n"
           "[meter]\nread = READ?\n";
    std::ofstream(dir_ / "data" / "profiles" / "broken.profile")
        << "[meter]\nread = READ?\nspeed = 3\n";
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + port(sim, "k") +
             "\nprofile=keithley-6487\n[dac]\nport=" + port(sim, "k2") + "\nprofile=broken\n");
    DriverLibrary& d = claimed();
    EXPECT_EQ(d.queryModule(21, 5.0), 0.0);
    EXPECT_NE(d.getDriverText(6, 21).find("answered as \"KEITHLEY INSTRUMENTS INC.,MODEL 6487,"),
              std::string::npos)
        << d.getDriverText(6, 21);
    EXPECT_EQ(d.queryModule(27, 5.0), 0.0);
    EXPECT_NE(
        d.getDriverText(6, 27).find("broken.profile is damaged: line 3: unknown key meter.speed"),
        std::string::npos)
        << d.getDriverText(6, 27);
}

// The probe program of the ownership tests, on the simulator's nivral.ini.
std::string simulatorProbe(const std::string& simulatorIni, const std::string& commands) {
    const std::string line = "NIVRAL_INI='" + simulatorIni + "' " + NIVRAL_OWNER_PROBE + " " +
                             builtLibrary() + " " + commands;
    FILE* p = popen(line.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

TEST_F(Devices, OneOwnerRecordWithTheSimulator) {
    ProtocolSimulator sim(Kind::Keithley6487);
    const std::string p = port(sim, "k");
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + p +
             "\nprofile=keithley-6487\n[dac]\nport=" + p + "\nprofile=keithley-6487\n");
    const std::string simulatorIni = (dir_ / "simulator.ini").string();
    std::ofstream(simulatorIni) << kQuietIni;
    DriverLibrary& d = load();
    // A program on the simulator claims while it lives; once it has ended
    // nobody owns the instrument here either.
    EXPECT_EQ(simulatorProbe(simulatorIni, "claim=Other owner"), "owner=Other\n");
    EXPECT_EQ(d.getDriverText(2, 0.0), "");
    // This process claims on the devices; the simulator sees it and cannot
    // release it.
    d.setDriverText(2, "Velmor");
    EXPECT_EQ(simulatorProbe(simulatorIni, "owner release owner"), "owner=Velmor\nowner=Velmor\n");
    d.setDriverText(2, "");
    EXPECT_EQ(simulatorProbe(simulatorIni, "owner"), "owner=\n");
}

TEST_F(Devices, ReloadReadsTheSettingsAgainAndReopens) {
    ProtocolSimulator first(Kind::Keithley6487), second(Kind::Keithley2400);
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + port(first, "a") +
             "\nprofile=keithley-6487\n");
    DriverLibrary& d = claimed();
    EXPECT_NE(d.getDriverText(1, 21).find("MODEL 6487"), std::string::npos);
    writeIni("[instrument]\nkind=devices\n[meter]\nport=" + port(second, "b") +
             "\nprofile=keithley-2400\n");
    d.reloadDriverSettings();
    EXPECT_EQ(d.queryModule(21, 5.0), 11.0);
    EXPECT_NE(d.getDriverText(1, 21).find("MODEL 2400"), std::string::npos);
    d.setModuleParameter(40, 21.0);
    const double r = reading();
    ASSERT_EQ(second.served().size(), 1u) << d.lastFault(21);
    EXPECT_NEAR(r, second.served()[0], 1e-15);
    // And back to the simulator.
    writeIni(kQuietIni);
    d.reloadDriverSettings();
    EXPECT_EQ(d.getDriverText(1, 21), "Sim current meter");
}

TEST(Profiles, ReadingsRangesAndPatterns) {
    EXPECT_EQ(nivral::parseReading("+1.040564E-06A", "A"), 1.040564e-6);
    EXPECT_EQ(nivral::parseReading("+1.040564E-06", "A"), 1.040564e-6);
    EXPECT_EQ(nivral::parseReading("+1.0E-06A,+2.2E+2,+1.38E+2", "A"), 1e-6);
    EXPECT_EQ(nivral::parseReading("OVLD", "A"), std::nullopt);
    EXPECT_EQ(nivral::rangeFor({2e-9, 2e-8, 2e-7}, 1.5e-8), 2e-8);
    EXPECT_EQ(nivral::rangeFor({2e-9, 2e-8, 2e-7}, 2e-8), 2e-8);
    EXPECT_EQ(nivral::rangeFor({2e-9, 2e-8, 2e-7}, 1.0), 2e-7);
    EXPECT_TRUE(
        nivral::matches("KEITHLEY*MODEL 6487*", "KEITHLEY INSTRUMENTS INC.,MODEL 6487,1,A"));
    EXPECT_FALSE(
        nivral::matches("KEITHLEY*MODEL 6487*", "KEITHLEY INSTRUMENTS INC.,MODEL 6485,1,A"));
    std::string why;
    EXPECT_FALSE(nivral::parseProfile("[meter]\nranges = 2 1\nread = X\n", "x", why));
    EXPECT_NE(why.find("line 2"), std::string::npos) << why;
    EXPECT_FALSE(nivral::parseProfile("[device]\ntimeout_ms = 5000\n[meter]\nread=X\n", "x", why));
    EXPECT_FALSE(nivral::validProfileName("../etc/passwd"));
    // A selector's position replies, short and long forms.
    EXPECT_EQ(nivral::trailingNumber("CP03"), 3);
    EXPECT_EQ(nivral::trailingNumber("NP = 16 "), 16);
    EXPECT_EQ(nivral::trailingNumber("CPA"), std::nullopt);
    EXPECT_EQ(nivral::trailingNumber(""), std::nullopt);
    EXPECT_FALSE(nivral::parseProfile("[selector]\nmove = GO{value}\n", "x", why));
    EXPECT_NE(why.find("both move and position"), std::string::npos) << why;
    EXPECT_TRUE(nivral::parseProfile("[selector]\nmove = GO{value}\nposition = CP\n", "x", why));
}

}  // namespace
}  // namespace velmor::test
