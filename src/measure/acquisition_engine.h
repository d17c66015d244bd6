// SPDX-License-Identifier: GPL-3.0-or-later
// AcquisitionEngine: the run as a state machine. Run, Pause and Stop move it
// between the four RunStates; every sampling tick averages the current
// meter over 80 % of the period, damps the mean, shows, stores and plots it,
// steps the valve program and applies the limits. The engine keeps only the
// run's own state: each step reads the document it is given (RunInputs) and
// returns what it changes as values (RunEvents), which the session carries
// out; the outside is reached only through Instrument, Clock and WallClock.
//
// Threads: prepareTick and finishTick, and every other call, run on the
// session's thread (the GUI thread); readMeter runs on the one acquisition
// thread (on the session's thread itself when its loop only waits for the
// reading: a run without a window on a virtual clock); every instrument
// call goes through one serialising gate (InstrumentGate), held for the
// whole reading loop; a command that arrives while a reading is in flight
// takes effect after that tick's finish. With a virtual clock everything
// stays deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/command_ids.h"
#include "core/configuration.h"
#include "core/control_ids.h"
#include "core/units.h"
#include "files/point_collection.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/run_state.h"
#include "valves/valve_program.h"

namespace velmor {

inline constexpr const char* kStatusMeasuring = "Measuring";
inline constexpr const char* kStatusPause = "   Pause";

// Inverts the option flag of an Options command (cmd::kVoltageOnIfPause,
// cmd::kStopIfMaxTime, cmd::kUsingValves); returns its new value (the
// check mark the menu item gets), or nothing for any other command.
std::optional<bool> toggleRunOption(GlobalSettings& settings, int command);

// The sampling timer interval for a period in seconds: round(period x 1000)
// ms, clamped to 55 ms .. 100 s (a damaged file may hold any period).
int samplingIntervalMs(double period);
// The reading loop's length: round(period x 800) ms, clamped like the timer.
int averagingWindowMs(double period);

// The damping filter's weights: A = damping / 100 (damping clamped to
// 0..100 %), B = 1 - A; both Real6 values.
struct DampingWeights {
    double a = 0.0;
    double b = 1.0;
};
DampingWeights computeDampingWeights(std::int16_t dampingPercent);

// What a step of the run reads of the document, for that call only.
struct RunInputs {
    const Configuration& config;  // working MethodParams and GlobalSettings
    const AxisRange& timeAxis;
    const AxisRange& currentAxis;
    const ValveProgram& valves;
    std::size_t points = 0;  // samples stored so far
    // A fresh run would discard the data: the unsaved-data question (false:
    // Stop instead of the run). Empty: nothing to ask.
    std::function<bool()> askSaveChanges = {};
    // Valve cycle `cycle` (1 for a fresh run's first) starts, before the
    // pattern of its time 0 is sent (a sequence moves the sample selector
    // here, an instrument call that must come first).
    std::function<void(std::int64_t cycle)> cycleStarting = {};
};

// What a step of the run changes outside the instrument, in the order it
// happened; the session carries the list out.
struct RunEvent {
    enum class Kind {
        StatusField,  // `number` = field 901..906, `text`
        ValveBoxes,   // `number` = the valve byte just sent
        StartTimer,   // `number` = interval in ms, from `clockMs` on the run clock
        StopTimer,
        // A fresh run's document: the run stamps of `stamp` into the method,
        // DataModified and Untitled set, no samples, the caption "Velmor",
        // the time minimum "0" and a zoom ended, the time axis parsed again.
        FreshRun,
        BeginDrawing,  // the empty frame with the new axes, the run surface
        EndDrawing,    // Stop: the run surface goes
        Sample,        // store (`time`, `current`); the data are unsaved
        Plot,          // draw the sample (`time`, `current`) at once
        Message,       // `number` = message box code (the claim failed)
        Fault,         // `text`: a device failed, the run is paused
        Notice,        // `text`: once per run; empty at a fresh run
    };
    Kind kind;
    int number = 0;
    std::string text = {};
    double time = 0.0, current = 0.0;
    DateTime stamp = {};
    std::int64_t clockMs = 0;
};
using RunEvents = std::vector<RunEvent>;

class AcquisitionEngine {
  public:
    AcquisitionEngine(Instrument& instrument, Clock& clock, WallClock& wallClock);

    // Commands 201, 202, 203.
    RunEvents run(const RunInputs& in);
    RunEvents pause(const RunInputs& in);
    RunEvents stop(const RunInputs& in);

    // What the read step needs, from the prepare step.
    struct TickPlan {
        int windowMs = 0;      // length of the reading loop
        double elapsed = 0.0;  // t of this tick, seconds since the run start
        double range = 0.0;    // the meter's range, for clamping a wild reading
    };
    // Writes the current range, takes the tick's time and steps the valve
    // program; nothing (and nothing done) unless Measuring. With `dueMs` the
    // reading starts at that time on the run clock (the valve program steps
    // for it, and stampReadStart gives the sample its time when it comes).
    std::optional<TickPlan> prepareTick(const RunInputs& in, RunEvents& events,
                                        std::optional<std::int64_t> dueMs = std::nullopt);
    // The sample's time: the clock at the start of the reading.
    void stampReadStart(TickPlan& plan);
    // The mean of as many meter readings as fit into the window (at least
    // one); a device fault ends the loop, and finishTick then pauses.
    double readMeter(const TickPlan& plan);
    // Filters, shows, stores, plots; then the cycle, point and time limits.
    // After a device fault: nothing stored, the run paused, the fault reported.
    RunEvents finishTick(const RunInputs& in, const TickPlan& plan, double mean);

    // SetValves: sends a pattern to the valve controller and the check boxes,
    // only while the option "Using solenoid valves" is on.
    RunEvents setValves(const RunInputs& in, std::uint8_t pattern);
    // Check box 800 + valve (1..4): inverts that valve's bit of the pattern
    // last sent and writes the whole byte, whatever the option and state.
    RunEvents switchValveByHand(int valve);

    // Recomputes the filter weights from the working damping.
    void computeDampingWeights(std::int16_t damping);
    // The parsed output voltage of the working method (volts); the engine
    // is the one place that keeps it.
    void setOutputVoltage(double volts) { voltage_ = volts; }
    double outputVoltage() const { return voltage_; }
    // A changed output voltage reaches the DAC at once unless Idle.
    void applyOutputVoltage(const RunInputs& in);
    // A changed period restarts the timer with the new interval when Measuring.
    RunEvents applyPeriod(const RunInputs& in);
    // A sequence's runs: the valve cycle limit and "Stop if max time" do not
    // end them (the sequence ends each run at a cycle boundary itself).
    void setSequenceRun(bool on) { sequenceRun_ = on; }
    bool sequenceRun() const { return sequenceRun_; }

    RunState state() const { return state_; }
    double filteredCurrent() const { return filtered_; }
    double elapsedTime() const { return elapsed_; }
    double runStart() const { return runStart_; }
    DampingWeights weights() const { return weights_; }
    const ValveCursor& valveCursor() const { return cursor_; }
    // The valve byte last sent (the manual valves invert its bits).
    std::uint8_t valvePattern() const { return pattern_; }

    // Seconds on the run clock (the millisecond count / 1000, a Real6 value).
    double now();

  private:
    // The steps write their events here while a call runs.
    void newRun(const RunInputs& in, RunEvents& out);
    void resume(const RunInputs& in, RunEvents& out);
    void pauseInto(const RunInputs& in, RunEvents& out);
    void stopInto(const RunInputs& in, RunEvents& out);
    void sendValves(const RunInputs& in, std::uint8_t pattern, RunEvents& out);
    double clampReading(double value, double range) const;
    // The first fault of a device since the last look, or empty.
    std::string deviceFault();

    Instrument& instrument_;
    Clock& clock_;
    WallClock& wallClock_;

    RunState state_ = RunState::Idle;
    double runStart_ = 0.0;
    double elapsed_ = 0.0;
    double pauseStart_ = 0.0;
    DampingWeights weights_;
    double filtered_ = 0.0;
    ValveCursor cursor_;
    double voltage_ = 0.0;
    std::uint8_t pattern_ = 0;
    bool sequenceRun_ = false;
    // A device fault met by the reading loop (on the acquisition thread),
    // handed to finishTick with the mean.
    std::string readFault_;
    // The same for a notice of the meter (said once per run).
    std::string readNotice_;
    bool noticeSaid_ = false;
};

}  // namespace velmor
