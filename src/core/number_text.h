// SPDX-License-Identifier: GPL-3.0-or-later
// Number <-> text in the program's fixed notation, always with the C locale
// (a German desktop still writes "1.50"), and rounding to whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmor {

// Result of converting a typed text into a number. On failure value is 0 and
// errorPosition is the 1-based position of the first offending character.
struct NumberParse {
    bool ok = false;
    double value = 0.0;
    int errorPosition = 0;
};

// Leading blanks are skipped; then an optional sign, digits with an optional
// "." (at least one digit in all) and an optional exponent "E"/"e" with an
// optional sign and digits. The whole text must be used. The value is what a
// Real6 variable receives: rounded to Real6, and a text whose value a Real6
// cannot hold (magnitude 2^127 or more) fails like any invalid text.
NumberParse convertNumber(std::string_view text);
std::optional<double> parseNumber(std::string_view text);

// Fixed-point text with `decimals` decimals (no point when 0), correctly
// rounded from the exact binary value, a leading "-" for negative values,
// left-padded with blanks to `width` characters (0 = no padding).
std::string formatNumber(double value, int width, int decimals);
std::string formatInteger(std::int64_t value, int width = 0);

// The nearest whole number; a value exactly halfway goes to the even
// neighbour. NaN gives 0; values beyond the 64-bit range are clamped.
std::int64_t roundHalfEven(double value);

// Removes every blank (space) from a text.
std::string removeBlanks(std::string_view text);
// The text without the blanks and tabs at its start and end.
std::string_view trimBlanksAndTabs(std::string_view text);

}  // namespace velmor
