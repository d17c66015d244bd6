// SPDX-License-Identifier: GPL-3.0-or-later
// Delimited text as the quantitation tables read and write it: comma (or
// tab) separated fields, '"' quoting with doubled quotes inside, '\n' line
// ends, and numbers in the shortest form that reads back as the same double.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// One record of a delimited text and the line it starts on (1-based).
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

struct CsvReadError {
    int line = 0;
    std::string message;
};

// Splits `text` into records. "\r\n" ends a line like "\n"; a line that is
// wholly empty is no record. A quoted field may hold separators, quotes
// (doubled) and line ends.
struct CsvRead {
    std::vector<CsvRecord> records;
    std::optional<CsvReadError> error;
};
CsvRead readCsv(std::string_view text, char separator = ',');

// A field as it must be written: quoted when it holds the separator, a quote
// or a line end.
std::string csvField(std::string_view text, char separator = ',');

// Fields joined by the separator, ending with '\n'.
std::string csvLine(const std::vector<std::string>& fields, char separator = ',');

// The shortest text that reads back as the same double ("0.1", "1e-06");
// -0 is written as "0".
std::string shortestNumber(double value);
// The same appended to `out`, for tables written a row at a time.
void appendShortestNumber(std::string& out, double value);
// The same written at `first` (room for kShortestNumberSize characters
// before `last`); returns the end of the text.
inline constexpr std::size_t kShortestNumberSize = 32;
char* putShortestNumber(char* first, char* last, double value);

// A plain number as a table holds it: optional sign, digits with an optional
// point, an optional exponent; no blanks, no "inf" or "nan".
std::optional<double> parsePlainNumber(std::string_view text);

}  // namespace velmor
