// SPDX-License-Identifier: GPL-3.0-or-later
// Test doubles of the run's seams: an instrument that records every call and
// moves a virtual clock on at every conversion, a latch that holds the
// acquisition thread inside a reading, a fixed wall clock, and a host that
// records what the window would show.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/measurement_description.h"
#include "measure/acquisition_engine.h"
#include "measure/clock.h"
#include "measure/instrument.h"

namespace velmor::testing {

class FakeInstrument : public Instrument {
  public:
    explicit FakeInstrument(VirtualClock& clock) : clock_(clock) {}

    // Configuration of the fake.
    std::set<int> absent;  // modules that do not answer 11
    std::string owner;     // the library's owner text
    std::map<int, std::string> names{
        {21, "Current meter"}, {24, "Timer"}, {25, "Valves"}, {27, "DAC"}};
    int conversionMs = 1;                                             // clock step per reading
    std::function<double(long)> reading = [](long) { return 1e-7; };  // n-th reading
    bool recordConversions = true;  // the reading loop's calls, one "read" entry each
    std::map<std::pair<int, int>, std::string> deviceTexts;  // (item 3..6, address)

    // Every call, as text: "query 24", "param 44 1.5e-06", "owner?",
    // "owner Velmor", "byte 25 1", "dac 0", "read", "reload".
    std::vector<std::string> calls;
    long readings = 0;

    double queryModule(int address, double) override {
        log("query " + std::to_string(address));
        return absent.count(address) ? 0.0 : 11.0;
    }
    void setModuleParameter(int address, double value) override {
        log("param " + std::to_string(address) + " " + number(value));
    }
    std::string getDriverText(int item, double argument) override {
        if (item == 2) {
            log("owner?");
            return owner;
        }
        log("name " + std::to_string(int(argument)));
        if (item != 1) {
            // The devices backend's texts (port, identity, fault): none
            // unless a test gives them.
            auto text = deviceTexts.find({item, int(argument)});
            return text == deviceTexts.end() ? std::string() : text->second;
        }
        auto it = names.find(int(argument));
        return it == names.end() ? std::string() : it->second;
    }
    std::string setDriverText(int item, const std::string& text) override {
        log("owner " + text);
        if (item == 2 && (owner.empty() || owner == "Velmor")) owner = text;
        return {};
    }
    double readModuleValue(int) override {
        clock_.advance(conversionMs);
        if (recordConversions) log("read");
        return reading(readings++);
    }
    void writeModuleValue(int address, double value) override {
        log((address == 27 ? "dac " : "value " + std::to_string(address) + " ") + number(value));
    }
    void writeModuleByte(int address, std::uint8_t value) override {
        if (address == 21) {
            if (recordConversions) log("convert");
            return;
        }
        log("byte " + std::to_string(address) + " " + std::to_string(int(value)));
    }
    void reloadDriverSettings() override { log("reload"); }

    // The calls since the last take, and forget them.
    std::vector<std::string> take() {
        auto out = std::move(calls);
        calls.clear();
        return out;
    }

    static std::string number(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

  private:
    void log(std::string s) { calls.push_back(std::move(s)); }
    VirtualClock& clock_;
};

// Holds the acquisition thread inside one reading until released.
class ReadingLatch {
  public:
    long holdAt = -1;  // the reading number to stop in

    void arrive(long n) {
        std::unique_lock lock(mutex_);
        if (n != holdAt) return;
        inside_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    bool waitInside() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return inside_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false;
    bool released_ = false;
};

class FixedWallClock : public WallClock {
  public:
    DateTime value{2001, 1, 1, 8, 7, 9};
    DateTime now() override { return value; }
};

// What the window would show of a run, and the session's part of each step
// of the engine for the tests of the engine alone: the events carried out on
// a document of the test's own.
class RecordingHost {
  public:
    virtual ~RecordingHost() = default;
    bool saveAnswer = true;
    int asked = 0;
    std::vector<int> messages;
    std::map<int, std::string> fields;
    std::vector<int> valveBoxes;
    int timerInterval = 0;  // 0 = stopped
    std::vector<int> timerStarts;
    std::vector<std::pair<double, double>> plotted;
    int drawingsBegun = 0, drawingsEnded = 0;
    std::string title;
    std::function<void()> onAsk;
    std::function<void(std::int64_t)> onCycleStarting;

    virtual void reportDeviceFault(const std::string&) {}
    virtual void reportDeviceNotice(const std::string&) {}

    // The questions of a step, for RunInputs.
    void askAbout(RunInputs& in) {
        in.askSaveChanges = [this] {
            ++asked;
            if (onAsk) onAsk();
            return saveAnswer;
        };
        in.cycleStarting = [this](std::int64_t cycle) {
            if (onCycleStarting) onCycleStarting(cycle);
        };
    }

    void apply(const RunEvents& events, Configuration& config, AxisRange& timeAxis,
               PointCollection& points, bool& dataModified, bool& untitled) {
        for (const RunEvent& e : events) {
            switch (e.kind) {
                case RunEvent::Kind::StatusField:
                    fields[e.number] = e.text;
                    break;
                case RunEvent::Kind::ValveBoxes:
                    valveBoxes.push_back(e.number);
                    break;
                case RunEvent::Kind::StartTimer:
                    timerInterval = e.number;
                    timerStarts.push_back(e.number);
                    break;
                case RunEvent::Kind::StopTimer:
                    timerInterval = 0;
                    break;
                case RunEvent::Kind::FreshRun:
                    stampRunStart(config.method, e.stamp);
                    dataModified = true;
                    untitled = true;
                    points.clear();
                    title = "Velmor";
                    config.method.setTimeMinText("0");
                    if (auto axis = parseTimeRange(config.method)) timeAxis = *axis;
                    break;
                case RunEvent::Kind::BeginDrawing:
                    ++drawingsBegun;
                    break;
                case RunEvent::Kind::EndDrawing:
                    ++drawingsEnded;
                    break;
                case RunEvent::Kind::Sample:
                    points.append(DataPoint{e.time, e.current});
                    dataModified = true;
                    break;
                case RunEvent::Kind::Plot:
                    plotted.emplace_back(e.time, e.current);
                    break;
                case RunEvent::Kind::Message:
                    messages.push_back(e.number);
                    break;
                case RunEvent::Kind::Fault:
                    reportDeviceFault(e.text);
                    break;
                case RunEvent::Kind::Notice:
                    reportDeviceNotice(e.text);
                    break;
            }
        }
    }
};

// The document a run reads and changes, the seams and the engine over them,
// with the session's part of each step done by `Host` (a RecordingHost).
template <typename AnInstrument, typename Host>
struct EngineRig {
    Configuration config = Configuration::defaults();
    AxisRange timeAxis = AxisRange::defaultTime();
    AxisRange currentAxis = AxisRange::defaultCurrent();
    PointCollection points;
    ValveProgram valves = *buildValveProgram(ValveSetup::defaults());
    bool dataModified = false;
    bool untitled = true;
    VirtualClock clock{10000};
    AnInstrument instrument{clock};
    FixedWallClock wall;
    Host host;
    AcquisitionEngine engine{instrument, clock, wall};

    RunInputs inputs() {
        RunInputs in{config, timeAxis, currentAxis, valves, points.size()};
        host.askAbout(in);
        return in;
    }
    void apply(const RunEvents& events) {
        host.apply(events, config, timeAxis, points, dataModified, untitled);
    }
    void pause() { apply(engine.pause(inputs())); }
    void stop() { apply(engine.stop(inputs())); }
    void switchValveByHand(int valve) { apply(engine.switchValveByHand(valve)); }
    void computeDampingWeights() { engine.computeDampingWeights(config.method.damping()); }
    // The sampling timer's message now: prepare, read, finish.
    void tickNow() {
        RunEvents prepared;
        const auto plan = engine.prepareTick(inputs(), prepared);
        apply(prepared);
        if (plan) apply(engine.finishTick(inputs(), *plan, engine.readMeter(*plan)));
    }
};

}  // namespace velmor::testing
