// SPDX-License-Identifier: GPL-3.0-or-later
// The valve program: parsing of switching lists, the schedule a set-up
// builds, and how a run's cursor steps through it.
#include "valves/valve_program.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace velmor {
namespace {

// The blanked lists leave just the valves named in the call switching, while the stop and pause
// patterns keep their defaults. Indices count from 0, so {1, "3"} is valve 2. If an index is given
// twice, the later list wins.
ValveSetup setupWith(std::initializer_list<std::pair<int, std::string>> lists,
                     std::string cycle = "20", std::string cycles = "3") {
    ValveSetup s = ValveSetup::defaults();
    // The defaults carry switching lists of their own, and these would add steps to every expected
    // schedule if they stayed.
    for (int k = 0; k < ValveSetup::kValves; ++k) s.setValveTimes(k, "");
    for (const auto& [valve, list] : lists) s.setValveTimes(valve, list);
    s.setCycleText(cycle);
    s.setCyclesText(cycles);
    return s;
}

std::vector<ValveStep> steps(std::initializer_list<std::pair<double, int>> list) {
    std::vector<ValveStep> out;
    // The conversion is spelled out because braces refuse to narrow an int to the byte a step
    // holds.
    for (auto [t, p] : list) out.push_back(ValveStep{t, std::uint8_t(p)});
    return out;
}

// The list of valve 1, "0,5,5,10", adds up to 0, 5, 10 and 20 s: on from 0 to 5, off to 10, on to
// 20. Valve 2 fills the gap, so bit 0 gives way to bit 1 at 5 s and returns at 10 s. The end of
// the last interval is kept as a step of its own with pattern 0.
TEST(ValveProgramBuild, DefaultSetupGivesItsPatternsAndSchedule) {
    auto program = buildValveProgram(ValveSetup::defaults());
    ASSERT_TRUE(program);
    EXPECT_EQ(program->stopPattern, 1);
    EXPECT_EQ(program->pausePattern, 1);
    EXPECT_EQ(program->cycleLength, 20.0);
    EXPECT_EQ(program->cycleCount, 3);
    EXPECT_EQ(program->steps, steps({{0, 1}, {5, 2}, {10, 1}, {20, 0}}));
}

TEST(ValveProgramBuild, LaterIntervalDoesNotOverwriteEarlierSteps) {
    // Valve 1 on 0..5, valve 2 on 3..end of cycle: valve 1 stays off from 5 s.
    auto program = buildValveProgram(setupWith({{0, "0,5"}, {1, "3"}}));
    ASSERT_TRUE(program);
    // At 3 s both bits are set (1 + 2 = 3). The step at 5 s loses bit 0 but must gain bit 1, since
    // the single value of valve 2 leaves it on until the cycle ends at 20 s.
    EXPECT_EQ(program->steps, steps({{0, 1}, {3, 3}, {5, 2}, {20, 0}}));
}

// Valves 3 and 8 give 0x04 + 0x80 = 0x84. The 2 stored for valve 4 would add 0x08, and the -1 for
// valve 1 would add 0x01, if any non-zero word counted as on. With no lists, the schedule is still
// one step at 0 s with everything off.
TEST(ValveProgramBuild, PatternWordsOtherThanOneCountAsOff) {
    ValveSetup s = setupWith({});
    s.setStopPattern(0, 0);
    s.setStopPattern(2, 1);
    s.setStopPattern(3, 2);
    s.setStopPattern(7, 1);
    s.setPausePattern(0, -1);
    s.setPausePattern(5, 1);
    auto program = buildValveProgram(s);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->stopPattern, 0x84);
    EXPECT_EQ(program->pausePattern, 0x20);
    EXPECT_EQ(program->steps, steps({{0, 0}}));
}

// The expected times are running sums of the list and include the leading 0 that a parse puts
// first, even for an empty or refused list.
struct ListCase {
    const char* list;
    bool ok;
    std::vector<double> times;
};

// Each value is a gap after the previous time, so "2,3" means 2 s and 5 s. Empty tokens are
// skipped and a leading space is accepted, but a space before a comma or a token of spaces alone
// refuses the list. A refusal also drops values already read: "2,x,3" leaves just the 0.
TEST(ValveProgramParse, SwitchingLists) {
    const ListCase cases[] = {
        {"2,3", true, {0, 2, 5}},
        {"2,,3", true, {0, 2, 5}},
        {"2, 3", true, {0, 2, 5}},
        {",2,3,", true, {0, 2, 5}},
        {"2 ,3", false, {0}},
        {"-1", false, {0}},
        {"2,x,3", false, {0}},
        {"2, ,3", false, {0}},
        {"", true, {0}},
        {"0,5,5,10", true, {0, 0, 5, 10, 20}},
        {"1.5E0,0.25", true, {0, 1.5, 1.75}},
        // A token is cut to 10 characters before it is converted.
        {"1.00000000009", true, {0, 1}},
        {"2.25000000077", true, {0, 2.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ValveTimes t = parseValveTimes(c.list);
        EXPECT_EQ(t.ok, c.ok);
        // The count leaves out the leading 0, so it is one less than the number of stored times.
        EXPECT_EQ(t.count, int(c.times.size()) - 1);
        ASSERT_EQ(t.times.size(), c.times.size());
        for (std::size_t i = 0; i < c.times.size(); ++i) EXPECT_DOUBLE_EQ(t.times[i], c.times[i]);
    }
}

struct BuildCase {
    const char* list;
    const char* cycle;
    const char* cycles;
    bool ok;
};

// The cycle count must be a whole number; 0 and 32767 are accepted, 40000 and -1 are not. The
// cycle length may have a fraction but must be above zero. One bad list is enough to refuse the
// whole set-up.
TEST(ValveProgramBuild, BadValuesRefuseTheSetUp) {
    const BuildCase cases[] = {
        {"2,3", "20", "0", true},      {"2,3", "20", "300", true}, {"2,3", "20", "32767", true},
        {"2,3", "20", "40000", false}, {"2,3", "20", "-1", false}, {"2,3", "20", "3.0", false},
        {"2,3", "20", "", false},      {"2,3", "20", " 3", true},  {"2,3", "20", "3 ", false},
        {"2,3", "0", "3", false},      {"2,3", "-5", "3", false},  {"2,3", "abc", "3", false},
        {"2,3", " 20.5", "3", true},   {"2 ,3", "20", "3", false}, {"-1", "20", "3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " | " + c.cycle + " | " + c.cycles);
        EXPECT_EQ(buildValveProgram(setupWith({{1, c.list}}, c.cycle, c.cycles)).has_value(), c.ok);
    }
    EXPECT_EQ(buildValveProgram(setupWith({}, "20", "300"))->cycleCount, 300);
    // A whole number has one sign at most.
    EXPECT_EQ(buildValveProgram(setupWith({}, "20", "+3"))->cycleCount, 3);
    for (const char* cycles : {"--3", "+-3", "-+3", "++3", "- 3", "-"}) {
        SCOPED_TRACE(cycles);
        EXPECT_FALSE(buildValveProgram(setupWith({}, "20", cycles)));
    }
}

std::string repeated(const std::string& first, const std::string& rest, int n) {
    std::string s = first;
    for (int i = 1; i < n; ++i) s += "," + rest;
    return s;
}

TEST(ValveProgramBuild, NinetyNineStepsFitAHundredDoNot) {
    // Valve 1 switches at 1, 2, ..., 50 s (51 steps with time 0); valve 2 at
    // 0.5, 1.5, ... adds one step per value.
    const std::string valve1 = repeated("1", "1", 50);
    // An even number of values closes every interval, so no extra step falls at the 100 s cycle
    // end: 51 + 48 = 99.
    auto fits = buildValveProgram(setupWith({{0, valve1}, {1, repeated("0.5", "1", 48)}}, "100"));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->steps.size(), 99u);
    EXPECT_FALSE(buildValveProgram(setupWith({{0, valve1}, {1, repeated("0.5", "1", 49)}}, "100")));
}

// The rule the incremental insertion implements: the switching times are 0
// and every end of every non-empty on-interval, once each, ascending; the
// step at t holds bit k exactly when valve k is on at t.
TEST(ValveProgramBuild, ScheduleFollowsTheIntervalRule) {
    // The fixed seed produces the same set-ups on every run, so the round number in a failure
    // message identifies a repeatable case.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::vector<std::pair<double, double>>> intervals(ValveSetup::kValves);
        ValveSetup s = setupWith({}, "12");
        for (int k = 0; k < 4; ++k) {
            const int n = int(random() % 6);
            std::string list;
            std::vector<double> times{0};
            for (int i = 0; i < n; ++i) {
                // Gaps of 0 produce empty intervals, and five gaps of up to 4 s can run past the
                // 12 s cycle, so both edge cases come up.
                const int v = int(random() % 5);
                list += (i ? "," : "") + std::to_string(v);
                times.push_back(times.back() + v);
            }
            s.setValveTimes(k, list);
            // The cycle end closes an interval left open by an odd number of values: "4,1,2" gives
            // 4 to 5 and 7 to 12. With an even number this entry has no partner and is ignored. An
            // interval opening at or after 12 s with no closing value is dropped by the comparison
            // below.
            times.push_back(12);
            for (int i = 1; i + 1 < int(times.size()); i += 2)
                if (times[i] < times[i + 1]) intervals[k].push_back({times[i], times[i + 1]});
        }
        auto program = buildValveProgram(s);
        ASSERT_TRUE(program);
        std::set<double> expectedTimes{0};
        for (const auto& valve : intervals)
            for (auto [a, b] : valve) expectedTimes.insert({a, b});
        ASSERT_EQ(program->steps.size(), expectedTimes.size()) << "round " << round;
        auto it = expectedTimes.begin();
        for (const ValveStep& step : program->steps) {
            EXPECT_EQ(step.time, *it++);
            std::uint8_t expected = 0;
            for (int k = 0; k < ValveSetup::kValves; ++k)
                for (auto [a, b] : intervals[k])
                    if (a <= step.time && step.time < b) expected |= std::uint8_t(1u << k);
            EXPECT_EQ(step.pattern, expected) << "round " << round << " at " << step.time;
        }
    }
}

// Runs ticks at the given times; returns what each tick sent (-1 = nothing).
std::vector<int> runTicks(const ValveProgram& program, ValveCursor& cursor,
                          const std::vector<double>& times) {
    std::vector<int> sent;
    for (double t : times) {
        auto pattern = advanceValveProgram(program, cursor, t);
        // Patterns are bytes from 0 to 255, so -1 cannot be mistaken for a write of 0, which
        // switches all valves off.
        sent.push_back(pattern ? *pattern : -1);
    }
    return sent;
}

// The tick at t seconds is entry t - 1. The tick at 21 s sends nothing, because the restart at 20
// s has already dealt with the step at 0 s.
TEST(ValveProgramAdvance, DefaultCycleRestartsInsteadOfApplyingItsEndStep) {
    const ValveProgram program = *buildValveProgram(ValveSetup::defaults());
    ValveCursor cursor;
    cursor.restart(0.0);
    std::vector<double> times;
    for (int t = 1; t <= 21; ++t) times.push_back(t);
    const std::vector<int> sent = runTicks(program, cursor, times);
    // 5 s: valve 2; 10 s: valve 1; 20 s: the restart writes the 0 s pattern.
    std::vector<int> expected(21, -1);
    expected[4] = 2;
    expected[9] = 1;
    expected[19] = 1;
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(cursor.cycleNumber, 2);
    EXPECT_EQ(cursor.cycleStart, 20.0);
}

TEST(ValveProgramAdvance, CloseSwitchingPointsGoOnConsecutiveTicks) {
    // Valve 1 on from 1.0 s to 1.2 s; one tick a second.
    const ValveProgram program = *buildValveProgram(setupWith({{0, "1,0.2"}}));
    ValveCursor cursor;
    cursor.restart(0.0);
    // A tick applies at most one step. At 2 s the 1.2 s step is overdue and goes out then, so a
    // short pulse is stretched to the next tick and not skipped.
    EXPECT_EQ(runTicks(program, cursor, {0, 1, 2, 3}), (std::vector<int>{-1, 1, 0, -1}));
}

TEST(ValveProgramAdvance, CycleLimitIsPassedOnTheFirstTickOfTheNextCycle) {
    const ValveProgram program = *buildValveProgram(ValveSetup::defaults());
    ValveCursor cursor;
    cursor.restart(0.0);
    double t = 0;
    while (!cycleLimitReached(program, cursor)) {
        t += 1;
        advanceValveProgram(program, cursor, t);
        // Stops the loop if the limit is never reached.
        ASSERT_LT(t, 100);
    }
    // Three cycles of 20 s end at 60 s. The limit counts as reached once the cycle number, which
    // starts at 1, exceeds the count of 3.
    EXPECT_EQ(t, 60.0);
    EXPECT_EQ(cursor.cycleNumber, 4);
    EXPECT_EQ(cursor.stepIndex, 0);

    ValveProgram unlimited = program;
    // A count of 0 means no limit, even for a cursor already in cycle 4.
    unlimited.cycleCount = 0;
    EXPECT_FALSE(cycleLimitReached(unlimited, cursor));
}

TEST(ValveProgramAdvance, EmptyProgramRestartsAndSendsNothingOnEveryTick) {
    const ValveProgram program = ValveProgram::empty();
    ValveCursor cursor;
    cursor.restart(0.0);
    // Each tick sends pattern 0, which is a write and not the -1 of a silent tick.
    EXPECT_EQ(runTicks(program, cursor, {0.055, 0.110, 0.165}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(cursor.cycleNumber, 4);
    EXPECT_FALSE(cycleLimitReached(program, cursor));
}

TEST(ValveProgramAdvance, SwitchingTimeBeyondTheCycleIsNeverReached) {
    // Valve 1 would switch on at 25 s in a 20 s cycle.
    const ValveProgram program = *buildValveProgram(setupWith({{0, "25,5"}}, "20", "0"));
    // The build keeps steps past the cycle end. The restart at 20 s comes before the 25 s step is
    // due, so over five cycles the only pattern sent is the 0 of the first step.
    EXPECT_EQ(program.steps, steps({{0, 0}, {25, 1}, {30, 0}}));
    ValveCursor cursor;
    cursor.restart(0.0);
    for (int t = 1; t <= 100; ++t) {
        auto sent = advanceValveProgram(program, cursor, t);
        if (sent) {
            EXPECT_EQ(*sent, 0) << t;
        }
    }
}

}  // namespace
}  // namespace velmor
