// SPDX-License-Identifier: GPL-3.0-or-later
// The shortest text of a double that reads back as the same double, exactly
// the characters std::to_chars(first, last, value) writes, at a fraction of
// its cost for the values a measurement gives (tables of peaks, exports).
#pragma once

namespace velmor {

// At least this much room between `first` and `last`.
inline constexpr int kShortestTextSize = 32;

// Writes the text at `first` and returns its end. Magnitudes from 1e-11 to
// below 1e17 are worked out here with exact integer steps; every other value
// (zero, tiny, huge, infinite, NaN) and a buffer shorter than
// kShortestTextSize go to std::to_chars.
char* putShortestText(char* first, char* last, double value);

}  // namespace velmor
