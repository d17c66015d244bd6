// SPDX-License-Identifier: GPL-3.0-or-later
// ValveProgram: the cyclic switching table of the solenoid valves, built
// from a method's ValveSetup, and the cursor with which a run steps through
// it. The program is never stored; it is always rebuilt from the set-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/method_params.h"

namespace velmor {

// The run schedule holds at most this many steps; a set-up whose switching
// points do not fit is refused like any other bad set-up.
inline constexpr std::size_t kMaxValveSteps = 99;
// Highest cycle count a set-up may ask for (0 = no limit).
inline constexpr int kMaxValveCycles = 32767;

// One switching point: from `time` (seconds from the start of the cycle,
// a Real6 value) on, the valve output byte is `pattern` (bit k = valve k + 1).
struct ValveStep {
    double time = 0.0;
    std::uint8_t pattern = 0;
    friend bool operator==(const ValveStep&, const ValveStep&) = default;
};

struct ValveProgram {
    std::uint8_t stopPattern = 0;
    std::uint8_t pausePattern = 0;
    // Sorted by ascending time; the first step always has time 0.
    std::vector<ValveStep> steps{ValveStep{}};
    double cycleLength = 0.0;  // seconds (> 0 in every built program)
    int cycleCount = 0;        // 0..32767, 0 = no limit

    // The program in force before any set-up was built: one step (0 s,
    // nothing), patterns 0, cycle length 0 (every tick restarts the cycle).
    static ValveProgram empty() { return ValveProgram{}; }
    friend bool operator==(const ValveProgram&, const ValveProgram&) = default;
};

// One switching list ("0,5,5,10") read as cumulative switching times.
struct ValveTimes {
    bool ok = true;
    int count = 0;              // n, the number of values (0 when !ok)
    std::vector<double> times;  // times[0] = 0, times[1..n] cumulative (Real6 values)
};

// Splits at commas; empty tokens are skipped; a token is cut to 10
// characters and must be a decimal number >= 0 (leading blanks allowed,
// nothing after it). Any bad token makes the result !ok with count 0.
ValveTimes parseValveTimes(std::string_view list);

// Adds the on-interval [start, end) of `valve` (0..7) to a schedule: finds or
// creates the steps at start and end (a new step copies the pattern of the
// step before it) and sets the valve's bit from start up to end. Does nothing
// when end <= start. Existing steps are kept. Returns false (schedule
// unchanged) when the steps would exceed kMaxValveSteps.
bool insertValveInterval(std::vector<ValveStep>& steps, int valve, double start, double end);

// The program of a set-up, or nothing when any value is bad (a list item
// that is not a number or negative, a cycle length not > 0, a cycle count
// that is not a whole number 0..32767, more than 99 switching points); the
// caller then keeps its previous program.
std::optional<ValveProgram> buildValveProgram(const ValveSetup& setup);

// Where a run stands in the program. Times are seconds on the run clock.
struct ValveCursor {
    int stepIndex = 0;             // -1 = before the first step
    std::int64_t cycleNumber = 1;  // counts from 1
    double cycleStart = 0.0;       // Real6 value

    // A fresh run or a resume: first step, cycle 1, cycle starting at `now`.
    void restart(double now) {
        stepIndex = 0;
        cycleNumber = 1;
        cycleStart = now;
    }
};

// One sampling tick's step through the program at time `now`: restarts the
// cycle when its length has passed, then takes at most one due step. Returns
// the pattern to send when a step was taken.
std::optional<std::uint8_t> advanceValveProgram(const ValveProgram& program, ValveCursor& cursor,
                                                double now);

// True when a run with this cursor has gone past the program's cycle limit.
inline bool cycleLimitReached(const ValveProgram& program, const ValveCursor& cursor) {
    return program.cycleCount != 0 && cursor.cycleNumber > program.cycleCount;
}

}  // namespace velmor
