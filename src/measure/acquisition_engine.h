// SPDX-License-Identifier: GPL-3.0-or-later
// AcquisitionEngine: the run as a state machine. Run, Pause and Stop move it
// between the four RunStates; every sampling tick averages the current
// meter over 80 % of the period, damps the mean, shows, stores and plots it,
// steps the valve program and applies the limits. The engine works on state
// the window owns (RunData) and reaches the outside only through
// Instrument, Clock, WallClock and RunHost.
//
// Threads: prepareTick and finishTick, and every other call, run on the
// session's thread (the GUI thread); readMeter runs on the one acquisition
// thread; every instrument call goes through one serialising gate
// (InstrumentGate), held for the whole reading loop; a command that arrives
// while a reading is in flight takes effect after that tick's finish. With
// a virtual clock everything stays deterministic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/configuration.h"
#include "core/units.h"
#include "files/point_collection.h"
#include "measure/clock.h"
#include "measure/instrument.h"
#include "measure/run_host.h"
#include "measure/run_state.h"
#include "valves/valve_program.h"

namespace velmor {

// Status fields of the window.
namespace status_field {
inline constexpr int kStatus = 901;
inline constexpr int kVoltage = 902;
inline constexpr int kTime = 903;
inline constexpr int kCurrent = 904;
inline constexpr int kPoints = 905;
inline constexpr int kReadout = 906;
}  // namespace status_field

inline constexpr const char* kStatusMeasuring = "Measuring";
inline constexpr const char* kStatusPause = "   Pause";

// Commands of the Options menu.
inline constexpr int kCommandVoltageOnIfPause = 401;
inline constexpr int kCommandStopIfMaxTime = 402;
inline constexpr int kCommandUsingValves = 403;

// Inverts the option flag of command 401..403; returns its new value (the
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

// The window's state that a run reads and changes.
struct RunData {
    Configuration& config;  // working MethodParams and GlobalSettings
    AxisRange& timeAxis;
    AxisRange& currentAxis;
    PointCollection& points;
    ValveProgram& valves;
    bool& dataModified;  // measured data not yet saved
    bool& untitled;      // the data have no file name yet
};

class AcquisitionEngine {
  public:
    AcquisitionEngine(RunData data, Instrument& instrument, Clock& clock, WallClock& wallClock,
                      RunHost& host);

    // Commands 201, 202, 203.
    void run();
    void pause();
    void stop();

    // The sampling timer's message: prepareTick, readMeter, finishTick.
    void tick();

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
    std::optional<TickPlan> prepareTick(std::optional<std::int64_t> dueMs = std::nullopt);
    // The sample's time: the clock at the start of the reading.
    void stampReadStart(TickPlan& plan);
    // The mean of as many meter readings as fit into the window (at least
    // one); a device fault ends the loop, and finishTick then pauses.
    double readMeter(const TickPlan& plan);
    // Filters, shows, stores, plots; then the cycle, point and time limits.
    // After a device fault: nothing stored, the run paused, the fault reported.
    void finishTick(const TickPlan& plan, double mean);

    // SetValves: sends a pattern to the valve controller and the check boxes,
    // only while the option "Using solenoid valves" is on.
    void setValves(std::uint8_t pattern);
    // Check box 800 + valve (1..4): inverts that valve's bit of the pattern
    // last sent and writes the whole byte, whatever the option and state.
    void switchValveByHand(int valve);
    // The window set-up sends the stop pattern.
    void sendStopPattern() { setValves(data_.valves.stopPattern); }

    // Rebuilds the valve program from the working set-up; on failure the
    // previous program stays in force and false is returned.
    bool rebuildValveProgram();
    // Recomputes the filter weights from the working damping.
    void computeDampingWeights();
    // The parsed output voltage of the working method (volts); the engine
    // is the one place that keeps it.
    void setOutputVoltage(double volts) { voltage_ = volts; }
    double outputVoltage() const { return voltage_; }
    // A changed output voltage reaches the DAC at once unless Idle.
    void applyOutputVoltage();
    // A changed period restarts the timer with the new interval when Measuring.
    void applyPeriod();
    // A sequence's runs: the valve cycle limit and "Stop if max time" do not
    // end them (the sequence ends each run at a cycle boundary itself).
    void setSequenceRun(bool on) { sequenceRun_ = on; }
    bool sequenceRun() const { return sequenceRun_; }

    RunState state() const { return state_; }
    double filteredCurrent() const { return filtered_; }
    double elapsedTime() const { return elapsed_; }
    double runStart() const { return runStart_; }
    std::size_t pointCount() const { return data_.points.size(); }
    DampingWeights weights() const { return weights_; }
    const ValveCursor& valveCursor() const { return cursor_; }
    // The valve byte last sent (the manual valves invert its bits).
    std::uint8_t valvePattern() const { return pattern_; }
    int samplingInterval() const { return samplingIntervalMs(data_.config.method.period()); }

    // Seconds on the run clock (the millisecond count / 1000, a Real6 value).
    double now();

  private:
    bool newRun();
    void resume();
    double clampReading(double value, double range) const;
    // The first fault of a device since the last look, or empty.
    std::string deviceFault();

    RunData data_;
    Instrument& instrument_;
    Clock& clock_;
    WallClock& wallClock_;
    RunHost& host_;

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
