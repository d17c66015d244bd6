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

#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/run_host.h"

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

class RecordingHost : public RunHost {
  public:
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

    bool askSaveChanges() override {
        ++asked;
        if (onAsk) onAsk();
        return saveAnswer;
    }
    int showMessageCode(int code) override {
        messages.push_back(code);
        return 1;
    }
    void setStatusField(int id, const std::string& text) override { fields[id] = text; }
    void setValveBoxes(std::uint8_t pattern) override { valveBoxes.push_back(pattern); }
    void startSamplingTimer(int intervalMs) override {
        timerInterval = intervalMs;
        timerStarts.push_back(intervalMs);
    }
    void stopSamplingTimer() override { timerInterval = 0; }
    void beginRunDrawing() override { ++drawingsBegun; }
    void endRunDrawing() override { ++drawingsEnded; }
    void plotPoint(double t, double i) override { plotted.emplace_back(t, i); }
    void setWindowTitle(const std::string& t) override { title = t; }
    std::function<void(std::int64_t)> onCycleStarting;
    void valveCycleStarting(std::int64_t cycle) override {
        if (onCycleStarting) onCycleStarting(cycle);
    }
};

}  // namespace velmor::testing
