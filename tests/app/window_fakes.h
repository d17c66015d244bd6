// SPDX-License-Identifier: GPL-3.0-or-later
// Fakes for tests that construct the MeasurementWindow: an instrument that
// records every call (all modules ready unless told otherwise), a fixed wall
// clock, a QApplication for the test program and a temporary directory.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/ui/measurement_window.h"
#include "platform/dialog_runner.h"
#include "platform/prompts.h"

namespace velmor::testing {

struct InstrumentCall {
    std::string op;  // "query", "param", "getText", "setText", "read", "write", "byte", "reload"
    int address = 0;
    double value = 0.0;
    std::string text;
};

class FakeInstrument : public Instrument {
  public:
    std::vector<InstrumentCall> calls;
    std::set<int> absentModules;  // addresses whose QueryModule answers 0
    double reading = 1e-7;        // what ReadModuleValue(21) gives
    std::string owner;
    Clock* clock = nullptr;  // advanced by 1 ms per meter reading when set

    double queryModule(int address, double code) override {
        calls.push_back({"query", address, code, {}});
        return absentModules.count(address) ? 0.0 : kAnswerReady;
    }
    void setModuleParameter(int address, double value) override {
        calls.push_back({"param", address, value, {}});
    }
    std::string getDriverText(int item, double argument) override {
        calls.push_back({"getText", item, argument, {}});
        return item == driver_text::kOwner ? owner : std::string("module");
    }
    std::string setDriverText(int item, const std::string& text) override {
        calls.push_back({"setText", item, 0.0, text});
        if (item == driver_text::kOwner) owner = text;
        return text;
    }
    double readModuleValue(int address) override {
        calls.push_back({"read", address, 0.0, {}});
        if (clock) clock->advance(1);
        return reading;
    }
    void writeModuleValue(int address, double value) override {
        calls.push_back({"write", address, value, {}});
    }
    void writeModuleByte(int address, std::uint8_t value) override {
        calls.push_back({"byte", address, double(value), {}});
    }
    void reloadDriverSettings() override { calls.push_back({"reload", 0, 0.0, {}}); }
    // What the next look for a notice of the meter gives, once.
    std::string meterNotice;
    std::string lastNotice(int address) override {
        return address == 21 ? std::exchange(meterNotice, std::string()) : std::string();
    }

    // The bytes written to `address`, in order.
    std::vector<int> bytesTo(int address) const {
        std::vector<int> out;
        for (const auto& c : calls)
            if (c.op == "byte" && c.address == address) out.push_back(int(c.value));
        return out;
    }
};

class FixedWallClock : public WallClock {
  public:
    DateTime value{2026, 12, 22, 9, 30, 0};
    DateTime now() override { return value; }
};

inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "velmor_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics go first at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Everything a window needs, fakes only, in a fresh temporary directory.
struct WindowRig {
    QTemporaryDir dir;
    FakeInstrument instrument;
    VirtualClock clock;
    FixedWallClock wallClock;
    ScriptedPrompts prompts;
    ScriptedDialogRunner dialogs;
    // Where the windows made next keep their run's recovery journal (empty: none).
    std::string journalDirectory;

    // The programs made, each without its window (the test owns that and
    // destroys it first).
    std::vector<std::unique_ptr<Program>> programs;

    WindowRig() { testApplication(); }
    std::string path() const { return dir.path().toStdString(); }
    // The whole program as velmor composes it; the test gets its window.
    std::unique_ptr<MeasurementWindow> makeWindow() {
        programs.push_back(std::make_unique<Program>(ProgramSeams{
            instrument, clock, wallClock, prompts, dialogs, path(), {}, journalDirectory}));
        return programs.back()->releaseWindow();
    }
    // What the modules of the program made last got: its command table, the
    // menu, the dialogs, the file dialogs, the Methods menu, ...
    WindowServices& services() const { return programs.back()->services(); }
};

}  // namespace velmor::testing
