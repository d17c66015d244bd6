// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV export: the samples as comma-separated values that spreadsheets,
// pandas and R read as they are.
//
// The dialect: UTF-8 without a byte-order mark; every line ends with "\n";
// first the comment lines, each starting with "# " (the description and the
// measurement parameters, one "key: value" per line, the texts converted from
// the stored single-byte text), then the header row "time_s,current_A", then
// one row per sample in store order: the stored time in seconds and the
// stored current in amperes (the current shift is not added; it is given in
// a comment), each as the shortest decimal text that reads back as the same
// double ("0.5", "1.25e-07"; "nan" or "inf" for what is not a number).
// pandas: read_csv(path, comment="#"); R: read.csv(path, comment.char="#").
#pragma once

#include <optional>
#include <string>

#include "core/method_params.h"
#include "files/point_collection.h"
#include "files/save_error.h"

namespace velmor {

inline constexpr const char* kCsvHeaderRow = "time_s,current_A";

// The whole text of the export.
std::string formatCsvExport(const PointCollection& points, const MethodParams& params);

// Checks the free space (the size of the text), then writes it through the
// save helper, as the text export does: a file that cannot be written is
// never left half-written, an older file of that name stays as it was.
std::optional<SaveError> exportCsv(const std::string& path, const PointCollection& points,
                                   const MethodParams& params);

}  // namespace velmor
