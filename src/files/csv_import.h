// SPDX-License-Identifier: GPL-3.0-or-later
// CSV tables as runs: Velmor's own CSV export (files/csv_export.h) read back
// with the parameters its comment lines carry, and other programs' CSV with
// a header row, whose time (s) and current (A) columns are named by the
// user.
#pragma once

#include <optional>
#include <streambuf>
#include <string>
#include <variant>

#include "core/method_params.h"
#include "files/imported_run.h"
#include "files/sample_import.h"

namespace velmor {

// Which columns hold the time and the current: a header name, or a column
// number counted from 1.
struct CsvColumns {
    std::string time;
    std::string current;
};

// Whether the text starts as Velmor's CSV export does: its comment lines,
// then its header row (blank lines aside).
bool looksLikeVelmorCsv(std::string_view start);

// Velmor's CSV export: the samples exactly as they were stored, and on
// `base` the period, output voltage, current shift, damping, axis texts,
// date, time, name, operator and notes of the comment lines (a key that is
// missing leaves the value of `base`; the description is cleared first).
std::variant<ImportedRun, ImportError> parseVelmorCsv(std::streambuf& in, const MethodParams& base);

// A CSV table with a header row (comma, semicolon or tab separated, fields
// may be quoted): the two named columns as seconds and amperes; on `base`
// the period (the median spacing) and axes that hold the trace.
std::variant<ImportedRun, ImportError> parseCsvTable(std::streambuf& in, const MethodParams& base,
                                                     const CsvColumns& columns);

}  // namespace velmor
