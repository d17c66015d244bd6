// SPDX-License-Identifier: GPL-3.0-or-later
// The values of the measurement parameter dialogs: how a typed period,
// damping, current shift or option reads, and how a stored value is shown
// in an edit field of at most 20 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/units.h"

namespace velmor {

// Edit fields of the parameter dialogs take at most this many characters.
inline constexpr std::size_t kParameterTextChars = 20;

// The limits of the period (seconds), as Real6 values, so that a typed
// '0.05' or '100' compares equal to its limit: typed periods from the lowest
// to the highest are accepted, and a period below the floor is raised to it
// (the shortest sampling interval, 55 ms).
double periodLowest();   // 0.05
double periodFloor();    // 0.055
double periodHighest();  // 100

// A typed period in seconds, accepted from 0.05 to 100 (not yet raised);
// nothing for a text that does not convert ("1,5") or lies outside.
std::optional<double> parsePeriod(std::string_view text);
// A period below 0.055 s becomes 0.055 s; any other is kept.
double raisePeriod(double period);

// Damping typed as a number ("Measurement parameters"): 0 to 100, rounded to
// the nearest whole number (a half goes to the even neighbour).
std::optional<std::int16_t> parseDampingNumber(std::string_view text);
// Damping typed as a whole number ("Damping" dialog): leading blanks, an
// optional sign and digits only, 0 to 100.
std::optional<std::int16_t> parseDampingInteger(std::string_view text);

// An option field reads on exactly when it says "yes".
bool optionFromText(std::string_view text);
const char* optionText(bool on);

// `value` with `decimals` decimals when that text has at most `maxChars`
// characters; a value too large for that (a damaged file) is shown in
// exponent notation that fits, so taking the field over unchanged keeps the
// value instead of a cut-off number.
std::string fittedNumber(double value, int decimals, std::size_t maxChars = kParameterTextChars);

// The current shift in the current axis unit: "0.000 uA" (with the unit)
// and "0.000" (the number alone).
std::string shiftText(double shift, const AxisRange& currentAxis);
std::string shiftNumberText(double shift, const AxisRange& currentAxis);
// A plain number in the current axis unit, to amperes.
std::optional<double> shiftFromNumber(std::string_view text, const AxisRange& currentAxis);

std::string periodText(double period);          // 2 decimals: "1.00"
std::string dampingText(std::int16_t damping);  // a whole number: "0"

}  // namespace velmor
