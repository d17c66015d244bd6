// SPDX-License-Identifier: GPL-3.0-or-later
// The acquisition engine with a fake instrument and a virtual clock: the
// run states, the order of the instrument calls, the tick's averaging and
// damping, the limits and the valve program's run.
#include "measure/acquisition_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fake_instrument.h"

namespace velmor {
namespace {

using testing::FakeInstrument;
using testing::FixedWallClock;
using testing::RecordingHost;
using Calls = std::vector<std::string>;

// The window's state, the seams, and the engine over them.
struct Bench : testing::EngineRig<FakeInstrument, RecordingHost> {
    // Origin of the tick grid in clock milliseconds. Due times are computed from here and not from
    // the previous tick, so the time spent on readings does not add up into drift.
    std::int64_t timerStart = 0;
    std::int64_t ticks = 0;

    // The set voltage behind the "dac 1000" entries in the expected call lists below.
    Bench() { engine.setOutputVoltage(1000.0); }

    // Rebuilds the valve program from the working set-up, as the session
    // does; on failure the previous program stays in force.
    bool rebuildValveProgram() {
        // The new program is built aside and moved into valves after the success check, so a
        // refused set-up cannot leave a half-replaced program.
        auto program = buildValveProgram(config.method.valveSetup());
        if (!program) return false;
        valves = std::move(*program);
        return true;
    }

    void run() {
        // Taken before engine.run, because the starting reading inside it already moves the
        // virtual clock. This way the grid begins at the same instant as the run time, and tick k
        // is stamped k periods.
        timerStart = clock.milliseconds();
        ticks = 0;
        apply(engine.run(inputs()));
    }
    // The precise timer: tick k falls due k intervals after the timer start;
    // a tick that is overdue runs at once.
    void tick() {
        // Counted first, so the first tick falls one interval after the start: with a start at
        // 10000 ms and an interval of 1000 ms, tick 3 is due at 13000. The clock is moved forward
        // to that time but never back.
        ++ticks;
        const std::int64_t due = timerStart + ticks * host.timerInterval;
        if (clock.milliseconds() < due) clock.set(due);
        tickNow();
    }
    // The limit bounds the loop when the engine never leaves Measuring. Tests that expect a run to
    // end pass a limit beyond the expected end and then check the state.
    void ticksWhileMeasuring(int limit) {
        for (int i = 0; i < limit && engine.state() == RunState::Measuring; ++i) tick();
    }
};

// Crosses the four states with the four commands, 16 rows in all. The rows starting from Measuring
// or Paused begin with one stored point, so a count of 1 means the command neither added nor
// dropped data.
TEST(AcquisitionStates, EveryStateAndCommand) {
    enum Command { kRun, kPause, kStop, kTick };
    struct Case {
        RunState from;
        Command command;
        RunState to;
        bool timerRuns;
        std::size_t points;  // stored after the command
    };
    const Case cases[] = {
        {RunState::Idle, kRun, RunState::Measuring, true, 0},
        {RunState::Idle, kPause, RunState::Ready, false, 0},
        {RunState::Idle, kStop, RunState::Idle, false, 0},
        {RunState::Idle, kTick, RunState::Idle, false, 0},
        {RunState::Measuring, kRun, RunState::Measuring, true, 1},
        {RunState::Measuring, kPause, RunState::Paused, false, 1},
        {RunState::Measuring, kStop, RunState::Idle, false, 1},
        {RunState::Measuring, kTick, RunState::Measuring, true, 2},
        {RunState::Ready, kRun, RunState::Measuring, true, 0},
        {RunState::Ready, kPause, RunState::Ready, false, 0},
        {RunState::Ready, kStop, RunState::Idle, false, 0},
        {RunState::Ready, kTick, RunState::Ready, false, 0},
        {RunState::Paused, kRun, RunState::Measuring, true, 1},
        {RunState::Paused, kPause, RunState::Paused, false, 1},
        {RunState::Paused, kStop, RunState::Idle, false, 1},
        {RunState::Paused, kTick, RunState::Paused, false, 1},
    };
    // A new Bench per row keeps the points, timer and messages of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::FakeInstrument::number(int(c.from)) + " / " +
                     std::to_string(int(c.command)));
        Bench b;
        // Reach the starting state; Measuring and Paused have one point.
        if (c.from == RunState::Ready) b.pause();
        if (c.from == RunState::Measuring || c.from == RunState::Paused) {
            b.run();
            b.tick();
        }
        if (c.from == RunState::Paused) b.pause();
        // An assertion that ends the test, since the expectations below mean nothing if the set-up
        // did not reach the starting state.
        ASSERT_EQ(b.engine.state(), c.from);
        // Read before the command, which may itself start or stop the timer.
        const auto interval = b.host.timerInterval;
        switch (c.command) {
            case kRun:
                b.run();
                break;
            case kPause:
                b.pause();
                break;
            case kStop:
                b.stop();
                break;
            case kTick:
                // The interval is 0 while the timer is stopped, so the maximum still moves the
                // clock by 1000 ms and a wrongly accepted tick would have time to take a sample.
                b.clock.advance(std::max(interval, 1000));
                // Calls tickNow directly so that a tick also reaches the engine in states where no
                // timer runs, like one that was already under way when the timer stopped.
                b.tickNow();
                break;
        }
        EXPECT_EQ(b.engine.state(), c.to);
        EXPECT_EQ(b.host.timerInterval != 0, c.timerRuns);
        EXPECT_EQ(b.points.size(), c.points);
        EXPECT_TRUE(b.host.messages.empty());
    }
}

// Pins the full order of a fresh start: the module queries and the ownership check come before the
// first write, the valve pattern goes out before the meter and voltage set-up, and the conversion
// comes last.
TEST(AcquisitionCalls, FreshRunClaimsConfiguresAndTakesTheStartingReading) {
    Bench b;
    b.instrument.owner = "";
    b.run();
    EXPECT_EQ(b.instrument.take(), (Calls{"query 24", "query 21", "query 27", "owner?",
                                          "owner Velmor", "byte 25 1", "param 40 21", "param 46 5",
                                          "dac 1000", "param 44 1.5e-06", "convert", "read"}));
    EXPECT_EQ(b.host.timerStarts, (std::vector<int>{1000}));
    EXPECT_EQ(b.host.fields[901], "Measuring");
    EXPECT_EQ(b.host.drawingsBegun, 1);
    EXPECT_EQ(b.host.title, "Velmor");
    EXPECT_EQ(b.host.valveBoxes, (std::vector<int>{1}));
    EXPECT_TRUE(b.dataModified);
    EXPECT_TRUE(b.untitled);
    EXPECT_EQ(b.config.method.descriptionLine(0), "2001.01.01");
    EXPECT_EQ(b.config.method.descriptionLine(1), "8:07:09");
    EXPECT_EQ(b.engine.runStart(), 10.0);  // taken after the configuration, before the reading
}

TEST(AcquisitionCalls, TickWritesTheRangeStepsTheValvesThenReads) {
    Bench b;
    b.run();
    // Empties the recorded calls, so that the list checked next holds the tick's calls alone.
    b.instrument.take();
    b.tick();  // t = 1 s: nothing due in the valve program
    Calls calls = b.instrument.take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "param 44 1.5e-06");
    // After the range write at index 0, odd positions start a conversion and even ones read it, so
    // any extra or missing call would shift the pattern and fail.
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], i % 2 ? "convert" : "read") << i;
    for (int i = 0; i < 4; ++i) b.tick();  // t = 5 s: valve 2
    b.instrument.take();
    // This tick is t = 6 s and the next three reach 9 s, which leaves the switching point at 10 s
    // to the tick that is checked.
    b.tick();
    b.instrument.take();
    for (int i = 0; i < 3; ++i) b.tick();
    b.instrument.take();
    b.tick();  // t = 10 s: valve 1
    calls = b.instrument.take();
    // The range write stays first even when a valve is due, and the valves switch before the first
    // conversion, so the averaged readings belong to the new pattern.
    EXPECT_EQ((Calls{calls[0], calls[1], calls[2]}),
              (Calls{"param 44 1.5e-06", "byte 25 1", "convert"}));
}

TEST(AcquisitionCalls, PauseAndStop) {
    Bench b;
    b.run();
    b.tick();
    b.instrument.take();
    b.pause();
    EXPECT_EQ(b.instrument.take(), (Calls{"byte 25 1", "dac 0"}));
    EXPECT_EQ(b.host.fields[901], "   Pause");
    EXPECT_EQ(b.host.fields[904], "");
    // Stop after a pause sends the valve and voltage writes a second time; they do not depend on
    // what Pause already did. Giving up the ownership is what Stop adds.
    b.stop();
    EXPECT_EQ(b.instrument.take(), (Calls{"byte 25 1", "dac 0", "owner "}));
    EXPECT_EQ(b.host.drawingsEnded, 1);
    for (int id : {901, 903, 904, 905, 906}) EXPECT_EQ(b.host.fields[id], "") << id;
    EXPECT_EQ(b.instrument.owner, "");
    EXPECT_EQ(b.points.size(), 1u);  // Stop keeps the points

    // With "Voltage on if pause" the voltage stays on.
    Bench on;
    on.config.settings.setVoltageOnIfPause(true);
    on.run();
    on.instrument.take();
    on.pause();
    EXPECT_EQ(on.instrument.take(), (Calls{"byte 25 1"}));
}

// Pause from Idle claims and configures the instrument, so "dac 1000" goes out before the pause's
// own "dac 0". No conversion follows: the starting reading waits for Run.
TEST(AcquisitionCalls, PauseFromIdleClaimsAndConfiguresThenRunDoesNotClaimAgain) {
    Bench b;
    b.pause();
    EXPECT_EQ(b.instrument.take(),
              (Calls{"query 24", "query 21", "query 27", "owner?", "owner Velmor", "param 40 21",
                     "param 46 5", "dac 1000", "param 44 1.5e-06", "byte 25 1", "dac 0"}));
    EXPECT_EQ(b.engine.state(), RunState::Ready);
    b.run();
    // From Ready, the queries and ownership calls are absent but the configuration is sent again,
    // and then the starting reading is taken.
    EXPECT_EQ(b.instrument.take(), (Calls{"byte 25 1", "param 40 21", "param 46 5", "dac 1000",
                                          "param 44 1.5e-06", "convert", "read"}));
    EXPECT_EQ(b.engine.state(), RunState::Measuring);
}

TEST(AcquisitionCalls, StopInIdleStillSwitchesOffAndClearsTheOwner) {
    Bench b;
    b.stop();
    EXPECT_EQ(b.instrument.take(), (Calls{"byte 25 1", "dac 0", "owner "}));
}

TEST(AcquisitionCalls, ResumeWritesOnlyTheVoltageAndKeepsTheTime) {
    Bench b;
    b.run();
    b.tick();
    b.tick();
    // Tick 2 began at 12000 ms and its readings took about 801 ms, so 12900 is still ahead of the
    // clock.
    b.clock.set(12900);
    b.pause();
    b.instrument.take();
    b.clock.set(20000);
    // Set by hand because the resume below calls the engine directly instead of Bench::run. The
    // next tick is then due at 21000 ms.
    b.timerStart = 20000;
    b.ticks = 0;
    // Blanked so that the text checked below must have been written by the resume and not left
    // from the first run.
    b.host.fields[901] = "";
    b.apply(b.engine.run(b.inputs()));
    EXPECT_EQ(b.instrument.take(), (Calls{"dac 1000"}));
    EXPECT_EQ(b.host.fields[901], "Measuring");
    EXPECT_EQ(b.host.timerInterval, 1000);
    EXPECT_EQ(b.engine.valveCursor().cycleNumber, 1);
    // The valve cycle starts anew at the moment of resuming, 20000 ms, although the sample time
    // goes on from 2.9 s.
    EXPECT_EQ(b.engine.valveCursor().cycleStart, 20.0);
    EXPECT_EQ(b.config.method.descriptionLine(0), "2001.01.01");
    // Moves the wall clock to another date, so a description line stamped again by the resume or a
    // later tick would show up below.
    b.wall.value = {2002, 2, 2, 2, 2, 2};
    b.tick();
    ASSERT_EQ(b.points.size(), 3u);
    EXPECT_NEAR(b.points[0].time, 1.0, 1e-9);
    EXPECT_NEAR(b.points[1].time, 2.0, 1e-9);
    EXPECT_NEAR(b.points[2].time, 3.9, 1e-9);  // paused at 2.9 s, one period later
    EXPECT_EQ(b.config.method.descriptionLine(0), "2001.01.01");
}

// A refused claim must look the same through Run and Pause: one message, no timer, and the state
// still Idle.
TEST(AcquisitionClaim, FailuresLeaveTheRunUnstarted) {
    struct Case {
        const char* what;
        int absentModule;  // 0 = none
        const char* owner;
        int message;
    };
    const Case cases[] = {
        {"timer absent", 24, "", 1},
        {"meter absent", 21, "", 1},
        {"DAC absent", 27, "", 1},
        {"foreign owner", 0, "Other", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool viaPause : {false, true}) {
            Bench b;
            if (c.absentModule) b.instrument.absent.insert(c.absentModule);
            b.instrument.owner = c.owner;
            viaPause ? b.pause() : b.run();
            EXPECT_EQ(b.engine.state(), RunState::Idle);
            EXPECT_EQ(b.host.messages, (std::vector<int>{c.message}));
            EXPECT_EQ(b.host.timerInterval, 0);
            // The previous owner's name must survive, in particular "Other", whose claim on the
            // instrument is still in force.
            EXPECT_EQ(b.instrument.owner, c.owner);
            // Queries and the ownership question are the calls allowed here, so a refused start
            // has written nothing to the instrument.
            for (const auto& call : b.instrument.calls)
                EXPECT_EQ(call.rfind("query", 0) == 0 || call == "owner?", true) << call;
        }
    }
}

TEST(AcquisitionClaim, MissingValveControllerDoesNotPreventARun) {
    Bench b;
    // Module 25 is not among those queried at the claim (24, 21 and 27), so its absence gives no
    // message.
    b.instrument.absent.insert(25);
    b.run();
    EXPECT_EQ(b.engine.state(), RunState::Measuring);
    EXPECT_TRUE(b.host.messages.empty());
}

TEST(AcquisitionClaim, CancelledSaveQuestionStopsInsteadOfStarting) {
    Bench b;
    b.pause();
    b.host.saveAnswer = false;
    // Puts a point in place while Ready, so that Run has data to ask about. The refusal then acts
    // as a Stop: the point stays and the claim is given up.
    b.points.append({1, 2});
    b.run();
    EXPECT_EQ(b.engine.state(), RunState::Idle);
    EXPECT_EQ(b.points.size(), 1u);
    EXPECT_EQ(b.instrument.owner, "");
}

TEST(AcquisitionTick, PeriodGivesTimerAndAveragingWindow) {
    struct Case {
        double period;
        int timer;
        long readings;  // 1 ms per reading: the loop ends once more than the window passed
    };
    // The window is 80 % of the period: 1000 ms gives 800, and the 801st reading is the first to
    // pass it. 55 ms gives 44 and so 45 readings; 0.0625 s gives a 62 ms timer and a 50 ms window.
    const Case cases[] = {{1.0, 1000, 801}, {0.055, 55, 45}, {0.0625, 62, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        Bench b;
        b.config.method.setPeriod(c.period);
        b.run();
        EXPECT_EQ(b.host.timerInterval, c.timer);
        // Counted after the run has started, because the starting reading would otherwise be
        // included.
        const long before = b.instrument.readings;
        b.tick();
        EXPECT_EQ(b.instrument.readings - before, c.readings);
    }
}

TEST(AcquisitionTick, DamagedPeriodAndDampingAreClampedWhereUsed) {
    // The interval is held between 55 and 100000 ms, and the window follows the clamped value: 80
    // % of 55 is 44, and 80 % of 100000 is 80000.
    EXPECT_EQ(samplingIntervalMs(0.0), 55);
    EXPECT_EQ(samplingIntervalMs(-3.0), 55);
    EXPECT_EQ(samplingIntervalMs(1e30), 100000);
    EXPECT_EQ(averagingWindowMs(1e30), 80000);
    EXPECT_EQ(averagingWindowMs(0.0), 44);
    // a weighs the previous value and b the new mean. Out-of-range damping is held to 0 to 100 %,
    // so the two still add up to 1.
    EXPECT_EQ(computeDampingWeights(300).a, 1.0);
    EXPECT_EQ(computeDampingWeights(300).b, 0.0);
    EXPECT_EQ(computeDampingWeights(-5).a, 0.0);
    EXPECT_EQ(computeDampingWeights(-5).b, 1.0);
    EXPECT_NEAR(computeDampingWeights(30).a, 0.3, 1e-11);
    EXPECT_NEAR(computeDampingWeights(30).b, 0.7, 1e-11);
}

TEST(AcquisitionTick, DampingZeroIsThePlainMeanAndHundredKeepsTheStartingReading) {
    for (int damping : {0, 100}) {
        SCOPED_TRACE(damping);
        Bench b;
        b.config.method.setDamping(std::int16_t(damping));
        b.config.method.setPeriod(0.055);
        // The weights are kept apart from the method, so they must be computed again after the
        // damping changes.
        b.computeDampingWeights();
        // The starting reading is 5e-7; then 45 readings a tick: 0, 1, ..., 44 nA.
        b.instrument.reading = [](long n) { return n == 0 ? 5e-7 : (n - 1) % 45 * 1e-9; };
        b.run();
        b.tick();
        b.tick();
        ASSERT_EQ(b.points.size(), 2u);
        // The mean of 0 to 44 nA is 990 / 45 = 22 nA. With damping 100 the new mean has weight 0,
        // so the starting 5e-7 A remains after both ticks.
        for (const DataPoint& p : b.points)
            EXPECT_NEAR(p.current, damping == 0 ? 22e-9 : 5e-7, 1e-15);
    }
}

TEST(AcquisitionTick, ShowsStoresAndPlotsEachSample) {
    Bench b;
    b.config.method.setCurrentShift(1e-7);
    b.instrument.reading = [](long) { return 2.5e-7; };
    b.run();
    b.tick();
    EXPECT_EQ(b.host.fields[903], "1.0 s");
    EXPECT_EQ(b.host.fields[904], "0.350 uA");  // the shift is added for showing only
    EXPECT_EQ(b.host.fields[905], "1");
    ASSERT_EQ(b.host.plotted.size(), 1u);
    EXPECT_NEAR(b.host.plotted[0].second, 2.5e-7, 1e-15);
    EXPECT_NEAR(b.points[0].current, 2.5e-7, 1e-15);
}

TEST(AcquisitionTick, WildReadingsAreClampedToTheMeterRange) {
    Bench b;
    // A tick takes hundreds of readings and so meets all four kinds. Reading 0, the starting one,
    // is a NaN as well; a zero weight alone would not remove it, since 0 times NaN is NaN.
    b.instrument.reading = [](long n) {
        switch (n % 4) {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return std::numeric_limits<double>::infinity();
            case 2:
                return -1e300;
            default:
                return 0.0;
        }
    };
    b.config.method.setDamping(0);
    b.computeDampingWeights();
    b.run();
    for (int i = 0; i < 3; ++i) b.tick();
    ASSERT_EQ(b.points.size(), 3u);
    for (const DataPoint& p : b.points) {
        EXPECT_TRUE(std::isfinite(p.current));
        // 1.5e-6 is the range sent with "param 44"; the small addition allows for rounding.
        EXPECT_LE(std::fabs(p.current), 1.5e-6 + 1e-15);
    }
}

TEST(AcquisitionLimits, PointLimitStoresTheLastPointThenStops) {
    Bench b;
    // The time limit and the valve cycles are both switched off, which leaves the point limit as
    // the one thing that can end this run.
    b.config.settings.setStopIfMaxTime(false);
    b.config.settings.setUsingValves(false);
    b.config.method.setPeriod(0.055);
    b.instrument.recordConversions = false;
    b.run();
    b.ticksWhileMeasuring(20000);
    EXPECT_EQ(b.engine.state(), RunState::Idle);
    EXPECT_EQ(b.points.size(), kPointLimit);
    EXPECT_EQ(b.host.plotted.size(), kPointLimit);
    EXPECT_EQ(b.host.fields[905], "");  // Stop empties the fields
    EXPECT_EQ(b.instrument.owner, "");
}

TEST(AcquisitionLimits, StopsAtTheFirstTickAtOrPastTheTimeAxisEnd) {
    Bench b;
    b.config.settings.setUsingValves(false);
    b.run();
    b.ticksWhileMeasuring(500);
    EXPECT_EQ(b.engine.state(), RunState::Idle);
    // With a 1 s period the hundredth tick falls exactly on the axis end at 100 s. Its sample is
    // stored before the run stops.
    ASSERT_EQ(b.points.size(), 100u);
    EXPECT_NEAR(b.points.back().time, 100.0, 1e-9);
    EXPECT_LT(b.points[98].time, 100.0);

    Bench off;
    off.config.settings.setUsingValves(false);
    off.config.settings.setStopIfMaxTime(false);
    off.run();
    // Goes to 150 s, well past the axis end where the first bench stopped.
    off.ticksWhileMeasuring(150);
    EXPECT_EQ(off.engine.state(), RunState::Measuring);
}

TEST(AcquisitionLimits, SavingDuringARunLeavesLaterSamplesUnsaved) {
    Bench b;
    b.run();
    b.tick();
    b.dataModified = false;  // what a save during the run does
    b.tick();
    EXPECT_TRUE(b.dataModified);
}

TEST(AcquisitionLimits, AmplifierGainZeroSendsZeroVolts) {
    Bench b;
    b.config.settings.setAmplifierGain(0.0);
    b.run();
    Calls calls = b.instrument.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "param 46 0"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "dac 0"), calls.end());
    b.pause();
    // Discards the pause's own "dac 0", so the one checked next can come only from the resume.
    b.instrument.take();
    b.apply(b.engine.run(b.inputs()));
    EXPECT_EQ(b.instrument.take(), (Calls{"dac 0"}));
}

TEST(AcquisitionValves, DefaultProgramPausesOnTheFirstSampleOfTheFourthCycle) {
    Bench b;
    b.run();
    b.ticksWhileMeasuring(200);
    EXPECT_EQ(b.engine.state(), RunState::Paused);
    ASSERT_FALSE(b.points.empty());
    EXPECT_GE(b.points.back().time, 60.0);
    // The sample before the last lies under 60 s, so the run paused at the first tick to reach the
    // end of three 20 s cycles, and that tick's sample was still stored.
    EXPECT_LT(b.points[b.points.size() - 2].time, 60.0);
    EXPECT_EQ(b.engine.valveCursor().cycleNumber, 4);
    // The cycle's 0 s pattern, then the pause pattern.
    const Calls calls = b.instrument.calls;
    std::vector<std::string> valveCalls;
    for (const auto& c : calls)
        if (c.rfind("byte 25", 0) == 0) valveCalls.push_back(c);
    // Start 1; per cycle 5 s: 2, 10 s: 1, restart: 1 (three cycles); pause: 1.
    EXPECT_EQ(valveCalls,
              (Calls{"byte 25 1", "byte 25 2", "byte 25 1", "byte 25 1", "byte 25 2", "byte 25 1",
                     "byte 25 1", "byte 25 2", "byte 25 1", "byte 25 1", "byte 25 1"}));
}

// A sequence's run: told of every cycle before its first pattern goes out
// (the sample selector moves there), and neither the cycle limit nor the
// time axis ends it.
TEST(AcquisitionValves, SequenceRunIsToldOfEachCycleAndGoesOnPastTheLimits) {
    Bench b;
    b.instrument.recordConversions = false;
    // Writes a marker into the same list as the instrument calls, so their relative order can be
    // checked.
    b.host.onCycleStarting = [&b](std::int64_t cycle) {
        b.instrument.calls.push_back("cycle " + std::to_string(cycle));
    };
    b.engine.setSequenceRun(true);
    b.run();
    b.ticksWhileMeasuring(200);  // 200 s: past 3 cycles and the 100 s axis
    EXPECT_EQ(b.engine.state(), RunState::Measuring);
    EXPECT_EQ(b.points.size(), 200u);
    int cycles = 0;
    const Calls& calls = b.instrument.calls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].rfind("cycle ", 0) != 0) continue;
        EXPECT_EQ(calls[i], "cycle " + std::to_string(++cycles));
        ASSERT_LT(i + 1, calls.size());
        EXPECT_EQ(calls[i + 1], "byte 25 1") << i;  // the cycle's 0 s pattern comes after
    }
    // One cycle begins with the run and ten more at 20, 40, up to 200 s.
    EXPECT_EQ(cycles, 11);  // the tick at 200 s starts the eleventh
    // Without it the same run pauses after three cycles.
    b.stop();
    // The flag is cleared explicitly before the next run, which then obeys the cycle limit again.
    b.engine.setSequenceRun(false);
    b.run();
    b.ticksWhileMeasuring(200);
    EXPECT_EQ(b.engine.state(), RunState::Paused);
}

TEST(AcquisitionValves, WithoutSolenoidValvesNothingIsSentAndNothingPauses) {
    Bench b;
    b.config.settings.setUsingValves(false);
    b.instrument.recordConversions = false;
    b.run();
    b.ticksWhileMeasuring(200);
    // The time limit has already ended the run, so this Pause starts from Idle and passes through
    // claim and configuration. The check below therefore covers that path and Stop as well.
    b.pause();
    b.stop();
    for (const auto& c : b.instrument.calls) EXPECT_NE(c.rfind("byte 25", 0), 0u) << c;
    EXPECT_TRUE(b.host.valveBoxes.empty());
    EXPECT_EQ(b.points.size(), 100u);  // ended by the time limit, not by the cycles

    // The hand switches still work.
    b.switchValveByHand(3);
    // The value is a bit pattern with one bit per valve: valve 1 is 1, valve 2 is 2 and valve 3 is
    // 4.
    EXPECT_EQ(b.instrument.calls.back(), "byte 25 4");
    EXPECT_EQ(b.host.valveBoxes.back(), 4);
}

TEST(AcquisitionValves, CloseSwitchingPointsApplyOnConsecutiveTicks) {
    Bench b;
    ValveSetup s = ValveSetup::defaults();
    // Both switching points come before the first tick at 1 s. They are applied one per tick, so
    // the first tick shows pattern 1 and the second pattern 0, instead of jumping to the last.
    s.setValveTimes(0, "0.5,0.2");
    s.setValveTimes(1, "");
    s.setCyclesText("0");
    b.config.method.setValveSetup(s);
    ASSERT_TRUE(b.rebuildValveProgram());
    b.run();
    b.instrument.take();
    b.tick();
    EXPECT_EQ(b.host.valveBoxes.back(), 1);
    b.tick();
    EXPECT_EQ(b.host.valveBoxes.back(), 0);
}

TEST(AcquisitionValves, FailedRebuildKeepsThePreviousProgram) {
    Bench b;
    // A copy for comparison; the refused cycle count must leave the program in force equal to it.
    const ValveProgram before = b.valves;
    ValveSetup s = ValveSetup::defaults();
    s.setCyclesText("40000");
    b.config.method.setValveSetup(s);
    EXPECT_FALSE(b.rebuildValveProgram());
    EXPECT_EQ(b.valves, before);
}

TEST(AcquisitionOptions, CommandsToggleTheirFlags) {
    GlobalSettings g = GlobalSettings::defaults();
    // The return value is the option's new state. The voltage option starts off and the other two
    // on, hence the different first results.
    EXPECT_EQ(toggleRunOption(g, 401), true);
    EXPECT_TRUE(g.voltageOnIfPause());
    EXPECT_EQ(toggleRunOption(g, 402), false);
    EXPECT_FALSE(g.stopIfMaxTime());
    EXPECT_EQ(toggleRunOption(g, 403), false);
    EXPECT_FALSE(g.usingValves());
    EXPECT_EQ(toggleRunOption(g, 403), true);
    // An unknown command gives an empty result, which a caller can tell apart from an option
    // switched to false.
    EXPECT_EQ(toggleRunOption(g, 404), std::nullopt);
}

}  // namespace
}  // namespace velmor
