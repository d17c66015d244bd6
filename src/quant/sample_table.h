// SPDX-License-Identifier: GPL-3.0-or-later
// The sample table: which peaks of which run are which solution. A UTF-8
// text with an optional first line "# unit: mg/L", a header row naming the
// columns file, name, role, concentration and injections, and one row per
// solution. The injections of a run are its peaks in time order, taken row
// by row in the order the rows stand.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmor {

enum class SampleRole { standard, sample, blank };

std::string_view roleName(SampleRole role);
// "standard", "sample" or "blank", in any letter case.
std::optional<SampleRole> parseRole(std::string_view text);

struct SampleRow {
    std::string file;  // empty: the run the table is used with
    std::string name;
    SampleRole role = SampleRole::sample;
    std::optional<double> concentration;  // required for standards
    int injections = 1;                   // >= 1
    int line = 0;                         // where the row stands in the table text (0: not read)
};

struct SampleTable {
    std::string unit;  // from "# unit: ...", may be empty
    std::vector<SampleRow> rows;
};

// The column names in their written order.
inline constexpr std::string_view kSampleColumns[] = {"file", "name", "role", "concentration",
                                                      "injections"};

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

// The table as text: the unit line when there is a unit, the header and the
// rows, the numbers in their shortest form. parseSampleTable reads it back
// as the same table.
std::string writeSampleTable(const SampleTable& table);

// The row's problem, if any (the checks parseSampleTable makes on each row).
std::optional<TableError> checkRow(const SampleRow& row);

}  // namespace velmor
