// SPDX-License-Identifier: GPL-3.0-or-later
// A device fault during a run: the sample of the failed tick is not stored,
// the run pauses with one message, the data are kept, and Run goes on once
// the device answers again; a fault of the valves or the voltage counts too.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/configuration.h"
#include "core/units.h"
#include "fake_instrument.h"
#include "files/point_collection.h"
#include "measure/acquisition_engine.h"
#include "measure/clock.h"
#include "measure/hardware_setup.h"
#include "valves/valve_program.h"

namespace velmor {
namespace {

// The fake with faults: a module's fault is given once, as the driver gives it.
class FaultyInstrument : public testing::FakeInstrument {
  public:
    using FakeInstrument::FakeInstrument;
    std::map<int, std::string> faults;
    long failAtReading = -1;  // this reading fails with the meter's fault
    double readModuleValue(int address) override {
        const long n = readings;
        const double v = FakeInstrument::readModuleValue(address);
        if (n == failAtReading) {
            faults[21] = "current meter on serial:/dev/ttyUSB0: no answer within 1000 ms";
            return 0.0;
        }
        return v;
    }
    std::map<int, std::string> notices;
    std::string lastFault(int address) override { return take(faults, address); }
    std::string lastNotice(int address) override { return take(notices, address); }
    static std::string take(std::map<int, std::string>& texts, int address) {
        auto it = texts.find(address);
        if (it == texts.end()) return {};
        std::string text = it->second;
        texts.erase(it);
        return text;
    }
};

class FaultHost : public testing::RecordingHost {
  public:
    std::vector<std::string> faults;
    std::vector<std::string> notices;
    void reportDeviceFault(const std::string& text) override { faults.push_back(text); }
    void reportDeviceNotice(const std::string& text) override { notices.push_back(text); }
};

struct Bench : testing::EngineRig<FaultyInstrument, FaultHost> {
    void run() { apply(engine.run(inputs())); }

    void tick() {
        clock.advance(host.timerInterval);
        tickNow();
    }
};

TEST(DeviceFaults, PauseTheRunKeepTheDataAndRunGoesOn) {
    struct Case {
        const char* name;
        int module;  // 0: the meter fails inside the reading loop
    };
    for (const Case& c :
         {Case{"meter", 0}, Case{"valves", 25}, Case{"dac", 27}, Case{"selector", 26}}) {
        Bench b;
        b.config.method.setDamping(0);
        b.computeDampingWeights();
        b.instrument.reading = [](long n) { return 1e-8 * double(n + 1); };
        b.run();
        b.tick();
        b.tick();
        ASSERT_EQ(b.points.size(), 2u) << c.name;
        const std::string text = std::string(c.module == 25   ? "valve controller"
                                             : c.module == 26 ? "sample selector"
                                                              : "DAC") +
                                 " on tcp:10.0.0.7:5025: the port is gone (closed)";
        if (c.module == 0)
            b.instrument.failAtReading = b.instrument.readings + 3;
        else
            b.instrument.faults[c.module] = text;
        b.tick();
        EXPECT_EQ(b.engine.state(), RunState::Paused) << c.name;
        EXPECT_EQ(b.points.size(), 2u) << c.name;  // nothing stored for the failed tick
        ASSERT_EQ(b.host.faults.size(), 1u) << c.name;
        EXPECT_EQ(b.host.faults[0],
                  c.module == 0 ? "current meter on serial:/dev/ttyUSB0: no answer within 1000 ms"
                                : text);
        EXPECT_TRUE(b.dataModified);
        // A tick that comes late after the pause does nothing.
        b.tickNow();
        EXPECT_EQ(b.points.size(), 2u);
        // The device answers again: Run goes on with the same data.
        b.run();
        EXPECT_EQ(b.engine.state(), RunState::Measuring);
        b.tick();
        EXPECT_EQ(b.points.size(), 3u) << c.name;
        EXPECT_EQ(b.host.faults.size(), 1u);
        for (const DataPoint& p : b.points) EXPECT_GT(p.current, 0.0);
    }
}

// A reading beyond the range is stored (the library gives its full scale)
// and said once per run; the run goes on.
TEST(DeviceNotices, AReadingBeyondTheRangeIsSaidOncePerRunAndTheRunGoesOn) {
    Bench b;
    b.config.method.setDamping(0);
    b.computeDampingWeights();
    b.instrument.reading = [](long) { return 2e-6; };
    const std::string text =
        "current meter on serial:/dev/ttyUSB0: a reading beyond the range (+9.900000E+37), "
        "stored as the full scale 2e-06 A";
    b.run();
    EXPECT_EQ(b.host.notices, std::vector<std::string>{""});  // a fresh run: nothing shown
    b.tick();
    b.instrument.notices[21] = text;
    b.tick();
    b.instrument.notices[21] = text;  // the same run: not said again
    b.tick();
    EXPECT_EQ(b.engine.state(), RunState::Measuring);
    EXPECT_EQ(b.points.size(), 3u);
    EXPECT_NEAR(b.points.back().current, 2e-6, 1e-15);  // a stored Real6
    EXPECT_TRUE(b.host.faults.empty());
    EXPECT_EQ(b.host.notices, (std::vector<std::string>{"", text}));
    // After a pause the run is the same run; a new run says it again.
    b.pause();
    b.run();
    b.instrument.notices[21] = text;
    b.tick();
    EXPECT_EQ(b.host.notices.size(), 2u);
    b.stop();
    b.instrument.notices[21] = "left over";  // what no run of this engine said
    b.run();
    b.tick();
    b.instrument.notices[21] = text;
    b.tick();
    EXPECT_EQ(b.host.notices, (std::vector<std::string>{"", text, "", text}));
}

TEST(DeviceTexts, ModuleInformationShowsIdentityAndPortOrWhy) {
    VirtualClock clock;
    testing::FakeInstrument instrument(clock);
    instrument.absent.insert(25);
    instrument.deviceTexts[{3, 21}] = "serial:/dev/ttyUSB0";
    instrument.deviceTexts[{5, 21}] = "KEITHLEY INSTRUMENTS INC.,MODEL 6487,4120331,A04";
    instrument.deviceTexts[{5, 24}] = "host clock";
    instrument.deviceTexts[{3, 25}] = "serial:/dev/ttyACM0";
    instrument.deviceTexts[{6, 25}] =
        "valve controller on serial:/dev/ttyACM0: no answer within 500 ms";
    const auto rows = readModuleInfo(instrument);
    EXPECT_EQ(rows[0].device,
              "KEITHLEY INSTRUMENTS INC.,MODEL 6487,4120331,A04 on serial:/dev/ttyUSB0");
    EXPECT_EQ(rows[1].device, "");  // the DAC: nothing to say
    EXPECT_EQ(rows[2].device, "host clock");
    EXPECT_EQ(rows[3].status, "not ready");
    EXPECT_EQ(rows[3].device, "valve controller on serial:/dev/ttyACM0: no answer within 500 ms");
    // The simulator gives none of these texts: the table stays as it was.
    VirtualClock other;
    testing::FakeInstrument simulator(other);
    for (const ModuleInfo& row : readModuleInfo(simulator)) EXPECT_EQ(row.device, "");
}

}  // namespace
}  // namespace velmor
