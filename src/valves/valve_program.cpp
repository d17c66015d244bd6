// SPDX-License-Identifier: GPL-3.0-or-later
#include "valves/valve_program.h"

#include <algorithm>
#include <charconv>

#include "core/number_text.h"
#include "core/real6.h"

namespace velmor {

namespace {

// Turns the texts of a set-up into one time-sorted step table for all valves and moves a run's
// cursor through it. Each valve's list becomes cumulative times, which are paired as on and off
// points and merged into the shared table. Errors are collected while building, and a single one
// refuses the whole program.
constexpr std::size_t kTokenLength = 10;

// A whole number: leading blanks, an optional sign, digits, nothing after.
std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // One sign at most: from_chars would take a second one ("--5").
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    return negative ? -value : value;
}

// Finds the step at `time` from `from` on, creating it (with the pattern of
// the step before it) when there is none; the position of that step.
std::size_t findOrInsertStep(std::vector<ValveStep>& steps, std::size_t from, double time) {
    std::size_t i = from;
    while (i < steps.size() && steps[i].time < time) ++i;
    // The comparison is exact: switching points share a step only when their stored times are
    // identical.
    if (i < steps.size() && steps[i].time == time) return i;
    const std::uint8_t before = i > 0 ? steps[i - 1].pattern : 0;
    steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(i), ValveStep{time, before});
    return i;
}

bool hasStepAt(const std::vector<ValveStep>& steps, std::size_t from, double time) {
    for (std::size_t i = from; i < steps.size() && steps[i].time <= time; ++i)
        if (steps[i].time == time) return true;
    return false;
}

}  // namespace

// "0,5,5,10" gives the times 0, 0, 5, 10, 20, the first being the fixed start. An empty list is
// valid with count 0.
ValveTimes parseValveTimes(std::string_view list) {
    ValveTimes result;
    result.times.push_back(0.0);
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t comma = list.find(',', pos);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view token = list.substr(pos, comma - pos);
        pos = comma + 1;
        if (token.empty()) continue;
        token = token.substr(0, kTokenLength);
        const NumberParse parsed = convertNumber(token);
        if (!parsed.ok || parsed.value < 0) result.ok = false;
        ++result.count;
        result.times.push_back(roundReal6(result.times.back() + parsed.value));
    }
    if (!result.ok) {
        result.count = 0;
        result.times.resize(1);
    }
    return result;
}

bool insertValveInterval(std::vector<ValveStep>& steps, int valve, double start, double end) {
    if (end <= start) return true;
    // Counts the missing steps before touching the table, so a refusal leaves it unchanged. With
    // 98 steps, one new point still fits and two do not.
    if (steps.size() + (hasStepAt(steps, 0, start) ? 0 : 1) + (hasStepAt(steps, 0, end) ? 0 : 1) >
        kMaxValveSteps)
        return false;
    const std::size_t i = findOrInsertStep(steps, 0, start);
    // The end step must exist before the bit is set below; created later, it would copy the bit
    // and leave the valve on.
    const std::size_t j = findOrInsertStep(steps, i + 1, end);
    const auto bit = static_cast<std::uint8_t>(1u << valve);
    for (std::size_t m = i; m < j; ++m) steps[m].pattern |= bit;
    return true;
}

std::optional<ValveProgram> buildValveProgram(const ValveSetup& setup) {
    bool ok = true;
    ValveProgram program;

    const NumberParse cycle = convertNumber(setup.cycleText());
    program.cycleLength = cycle.ok ? cycle.value : 0.0;
    // Also catches a text that failed to parse, whose length was set to 0 above.
    if (!(program.cycleLength > 0)) ok = false;

    const auto cycles = parseWholeNumber(setup.cyclesText());
    if (cycles && *cycles >= 0 && *cycles <= kMaxValveCycles)
        program.cycleCount = static_cast<int>(*cycles);
    else
        ok = false;

    program.steps.assign(1, ValveStep{0.0, 0});
    for (int k = 0; k < ValveSetup::kValves; ++k) {
        if (setup.stopPattern(k) == 1) program.stopPattern |= std::uint8_t(1u << k);
        if (setup.pausePattern(k) == 1) program.pausePattern |= std::uint8_t(1u << k);
    }

    for (int k = 0; k < ValveSetup::kValves; ++k) {
        ValveTimes list = parseValveTimes(setup.valveTimes(k));
        if (!list.ok) ok = false;
        const int n = list.count;
        if (n <= 0) continue;
        // times[n + 1] closes an odd list at the cycle end; times[n + 2] (0)
        // makes the pair after an even list empty.
        list.times.push_back(program.cycleLength);
        list.times.push_back(0.0);
        // For "0,5,5,10" the pairs are 0 to 5, 10 to 20 and an empty one. For "2,3,4" they are 2
        // to 5 and 9 to the cycle end; if the cycle is not longer than 9, the last pair adds
        // nothing.
        for (int j = 0; j <= n / 2; ++j) {
            if (!insertValveInterval(program.steps, k, list.times[2 * j + 1],
                                     list.times[2 * j + 2]))
                ok = false;
        }
    }

    if (!ok) return std::nullopt;
    return program;
}

std::optional<std::uint8_t> advanceValveProgram(const ValveProgram& program, ValveCursor& cursor,
                                                double now) {
    const double tc = roundReal6(now - cursor.cycleStart);
    if (tc >= program.cycleLength) {
        // The new cycle starts at this tick, not at the exact end of the old one: with length 10
        // and a tick at 10.3, it starts at 10.3.
        cursor.cycleStart = now;
        ++cursor.cycleNumber;
        cursor.stepIndex = -1;
    }
    const std::size_t next = static_cast<std::size_t>(cursor.stepIndex + 1);
    // After a cycle restart `tc` still holds the old elapsed time, so the step at time 0 is due in
    // the same tick. If several steps are overdue, each waits for its own tick: with steps at 2
    // and 2.1, a tick at 2.5 sends the first and the next tick the second.
    if (next < program.steps.size() && program.steps[next].time <= tc) {
        cursor.stepIndex = static_cast<int>(next);
        return program.steps[next].pattern;
    }
    return std::nullopt;
}

}  // namespace velmor
