// SPDX-License-Identifier: GPL-3.0-or-later
// The sample table: which peaks of which run are which solution. A UTF-8
// text with an optional first line "# unit: mg/L" and an optional line
// "# check limit: 5 %" after it, a header row naming the columns file, name,
// role, concentration and injections (and, for a sample selector, position),
// and one row per solution. The injections of a run are its peaks in time
// order, taken row by row in the order the rows stand. Rows of the same name
// and role are one solution. The same table, read in order, is a sequence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmor {

// A check is a standard of known concentration measured between the samples:
// not part of the calibration, its recovery tells whether the calibration holds.
enum class SampleRole { standard, sample, blank, check };

std::string_view roleName(SampleRole role);
// "standard", "sample", "blank" or "check", in any letter case.
std::optional<SampleRole> parseRole(std::string_view text);

struct SampleRow {
    std::string file;  // empty: the run the table is used with
    std::string name;
    SampleRole role = SampleRole::sample;
    std::optional<double> concentration;  // required for standards
    int injections = 1;                   // >= 1
    int line = 0;                         // where the row stands in the table text (0: not read)
    std::optional<int> position;          // the sample selector's position (>= 1), if any
};

// The recovery of a check may differ from 100 % by this much unless the
// table says otherwise.
inline constexpr double kDefaultCheckLimitPercent = 10.0;

struct SampleTable {
    std::string unit;                         // from "# unit: ...", may be empty
    std::optional<double> checkLimitPercent;  // from "# check limit: 5 %" (> 0)
    std::vector<SampleRow> rows;

    double checkLimit() const { return checkLimitPercent.value_or(kDefaultCheckLimitPercent); }
    // Some row gives a selector position (the table then has the column).
    bool hasPositions() const;
};

// The column names in their written order; every table has them.
inline constexpr std::string_view kSampleColumns[] = {"file", "name", "role", "concentration",
                                                      "injections"};
// The optional column, written after the others when some row has a position.
inline constexpr std::string_view kPositionColumn = "position";

// A problem of the table, with the line (1-based; 0 for the table as a whole)
// and the column (empty when the problem is not one field's).
struct TableError {
    int line = 0;
    std::string column;
    std::string message;
    // "line 4, column concentration: ..." (or less when line/column are unknown).
    std::string text() const;
};

std::variant<SampleTable, TableError> parseSampleTable(std::string_view text);

// The table as text: the unit line when there is a unit, the check limit
// line when the table has one, the header (with position when a row has
// one) and the rows, the numbers in their shortest form. parseSampleTable
// reads it back as the same table.
std::string writeSampleTable(const SampleTable& table);

// The row's problem, if any (the checks parseSampleTable makes on each row).
std::optional<TableError> checkRow(const SampleRow& row);

}  // namespace velmor
