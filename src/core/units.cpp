// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/units.h"

#include <cmath>

#include "core/method_params.h"
#include "core/number_text.h"
#include "core/real6.h"

namespace velmor {

namespace {

// The factors are the nearest Real6 of the decimal numbers, rounded on first use.
template <std::size_t N>
std::array<UnitEntry, N> rounded(std::array<UnitEntry, N> table) {
    for (auto& e : table) e.factor = roundReal6(e.factor);
    return table;
}

constexpr std::size_t kFieldChars = 20;  // a 21-byte text field holds at most 20

// The number is still in the matched unit, not scaled. The caller multiplies it by the factor at
// `index`, which counts in the table that was passed in.
struct UnitMatch {
    std::size_t index;
    double number;
};

// Finds the unit searching from the last table entry down, deletes it at its
// first occurrence and converts the rest.
std::optional<UnitMatch> numberWithUnit(const std::string& text, UnitTable table) {
    // The decrement inside the condition lets the unsigned index reach entry 0 and then stop
    // without wrapping around.
    for (std::size_t i = table.size(); i-- > 0;) {
        const auto pos = text.find(table[i].text);
        if (pos == std::string::npos) continue;
        std::string rest = text;
        rest.erase(pos, table[i].text.size());
        const auto number = parseNumber(rest);
        // The first unit found decides. If the rest is not a number, the whole text fails and no
        // unit further up the table is tried.
        if (!number) return std::nullopt;
        return UnitMatch{i, *number};
    }
    return std::nullopt;
}

// The cut comes before the blanks are removed, so blanks count towards the 20 characters.
std::string cleaned(std::string_view text) { return removeBlanks(text.substr(0, kFieldChars)); }

}  // namespace

UnitTable timeUnits() {
    // The returned span points into this static array, which is rounded once and then lives until
    // the program ends. With an ordinary local the span would dangle.
    static const auto t = rounded<7>({{{"s", 1}, {"min", 60}, {"h", 3600}, {"ms", 1e-3},
                                       {"us", 1e-6}, {"ns", 1e-9}, {"ps", 1e-12}}});
    return t;
}
UnitTable currentUnits() {
    static const auto t = rounded<5>({{{"A", 1}, {"mA", 1e-3}, {"uA", 1e-6}, {"nA", 1e-9}, {"pA", 1e-12}}});
    return t;
}
UnitTable voltageUnits() {
    static const auto t = rounded<4>({{{"V", 1}, {"mV", 1e-3}, {"uV", 1e-6}, {"kV", 1e3}}});
    return t;
}
UnitTable chargeUnitsSpaced() {
    static const auto t =
        rounded<5>({{{" C", 1}, {" mC", 1e-3}, {" uC", 1e-6}, {" nC", 1e-9}, {" pC", 1e-12}}});
    return t;
}
UnitTable chargeUnits() {
    static const auto t = rounded<5>({{{"C", 1}, {"mC", 1e-3}, {"uC", 1e-6}, {"nC", 1e-9}, {"pC", 1e-12}}});
    return t;
}

std::optional<AxisRange> parseRange(std::string_view minText, std::string_view maxText, UnitTable table) {
    const std::string minClean = cleaned(minText);
    std::optional<std::size_t> minUnit;
    double minNumber = 0;
    // A min text that is a plain number leaves minUnit empty and later borrows the unit of the max
    // text. With "-1" and "1 uA" the min becomes -1e-6 A.
    if (auto bare = parseNumber(minClean)) {
        minNumber = *bare;
    } else {
        const auto m = numberWithUnit(minClean, table);
        if (!m) return std::nullopt;
        minUnit = m->index;
        minNumber = m->number;
    }
    // The max text gets no plain-number attempt, because its unit also supplies the display unit
    // and the fallback for min.
    const auto maxMatch = numberWithUnit(cleaned(maxText), table);
    if (!maxMatch) return std::nullopt;
    const std::size_t j = maxMatch->index;
    const double maxNumber = maxMatch->number;

    // The decimals follow the numbers as typed, before any unit factor is applied. Each later test
    // overrides the one before: "-1" to "1 uA" has m = 1 and shows 3 decimals, "0" to "100 s" has
    // m = 100 and shows 1.
    const double m = std::max(std::fabs(minNumber), std::fabs(maxNumber));
    int decimals = 4;
    if (m >= 1) decimals = 3;
    if (m >= 10) decimals = 2;
    if (m >= 100) decimals = 1;
    if (m >= 1000) decimals = 0;

    AxisRange r;
    // A min with its own unit is scaled by that unit: "500 ms" with "2 s" gives 0.5 to 2 seconds.
    r.min = roundReal6(minNumber * table[minUnit.value_or(j)].factor);
    r.max = roundReal6(maxNumber * table[j].factor);
    // The comparison is on base units after rounding, so "60 s" with "1 min" counts as an empty
    // range although the texts differ. Only equality is refused here; a min above the max passes.
    if (r.min == r.max) return std::nullopt;
    r.decimals = decimals;
    r.unitFactor = table[j].factor;
    r.unitText = std::string(table[j].text);
    r.magnitude = std::max(std::fabs(r.min), std::fabs(r.max));
    return r;
}

std::optional<AxisRange> parseTimeRange(const MethodParams& p) {
    return parseRange(p.timeMinText(), p.timeMaxText(), timeUnits());
}

std::optional<AxisRange> parseCurrentRange(const MethodParams& p) {
    return parseRange(p.currentMinText(), p.currentMaxText(), currentUnits());
}

AxisRange timeAxisOrDefault(const MethodParams& p) {
    return parseTimeRange(p).value_or(AxisRange::defaultTime());
}

AxisRange currentAxisOrDefault(const MethodParams& p) {
    return parseCurrentRange(p).value_or(AxisRange::defaultCurrent());
}

std::optional<double> parseWithUnit(std::string_view text, UnitTable table) {
    // The match is needed even for plain numbers, so "5" fails. "5 kV" finds "kV" before "V" and
    // gives 5 * 1000 = 5000.
    const auto m = numberWithUnit(cleaned(text), table);
    if (!m) return std::nullopt;
    return roundReal6(m->number * table[m->index].factor);
}

std::optional<double> parseCurrent(std::string_view text) { return parseWithUnit(text, currentUnits()); }

std::optional<double> parseVoltage(std::string_view text) { return parseWithUnit(text, voltageUnits()); }

std::string formatAxisValue(double value, const AxisRange& axis) {
    return formatNumber(value / axis.unitFactor, 0, axis.decimals) + " " + axis.unitText;
}

// The result is dereferenced unchecked, so this text must always parse with a unit of the table
// and give two different ends. The same holds for defaultCurrent().
AxisRange AxisRange::defaultTime() { return *parseRange("0", "100 s", timeUnits()); }

AxisRange AxisRange::defaultCurrent() { return *parseRange("-1", "1 uA", currentUnits()); }

}  // namespace velmor
