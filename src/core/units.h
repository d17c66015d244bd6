// SPDX-License-Identifier: GPL-3.0-or-later
// Value-with-unit texts ("100 s", "1 uA", "1000 V") and the parsed axes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmor {

class MethodParams;

struct UnitEntry {
    std::string_view text;
    double factor;  // to the base unit, as the nearest Real6
};
using UnitTable = std::span<const UnitEntry>;

// Unit texts are matched case-sensitively and searched from the last entry
// down, so "ms" is found before "s" and "uA" before "A".
UnitTable timeUnits();           // s min h ms us ns ps
UnitTable currentUnits();        // A mA uA nA pA
UnitTable voltageUnits();        // V mV uV kV
UnitTable chargeUnitsSpaced();   // " C" " mC" " uC" " nC" " pC"
UnitTable chargeUnits();         // C mC uC nC pC

// The parsed form of one axis. All floating fields hold Real6 values.
struct AxisRange {
    double min = 0.0;        // base units (seconds or amperes)
    double max = 0.0;
    double magnitude = 0.0;  // the larger of |min| and |max|
    int decimals = 0;        // 0..4, for showing values of this axis
    double unitFactor = 0.0; // factor of the display unit (the max text's unit)
    std::string unitText;    // display unit, e.g. "s" or "uA"

    // The axes a fresh installation shows: 0 to 100 s and -1 to 1 uA.
    static AxisRange defaultTime();
    static AxisRange defaultCurrent();
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// Min text with an optional unit, max text with a mandatory one; fails on
// anything that does not parse and on min = max (exact comparison).
std::optional<AxisRange> parseRange(std::string_view minText, std::string_view maxText, UnitTable table);
std::optional<AxisRange> parseTimeRange(const MethodParams& params);
std::optional<AxisRange> parseCurrentRange(const MethodParams& params);

// The axes of a method; a text that does not parse (a damaged file) gives the
// default axis instead of a zero range.
AxisRange timeAxisOrDefault(const MethodParams& params);
AxisRange currentAxisOrDefault(const MethodParams& params);

// A value with a mandatory unit of its table, in base units.
std::optional<double> parseCurrent(std::string_view text);
std::optional<double> parseVoltage(std::string_view text);
std::optional<double> parseWithUnit(std::string_view text, UnitTable table);

// value / unitFactor with the axis' decimals, a blank and the unit text:
// 1.5E-7 A on a "uA" axis with 3 decimals is "0.150 uA".
std::string formatAxisValue(double value, const AxisRange& axis);

}  // namespace velmor
