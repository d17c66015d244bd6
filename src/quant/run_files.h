// SPDX-License-Identifier: GPL-3.0-or-later
// Where the run of a sample-table row is: an empty file is the run the table
// is used with; a named file is one of the runs given beside the table (the
// same path, or the same file name), else a path relative to the table's
// directory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quant/sample_table.h"

namespace velmor {

// The run that goes with a sample table by default: "run.samples.csv" goes
// with "run.vlm" beside it (and back).
std::string defaultRunOf(const std::string& tablePath);
std::string defaultTableOf(const std::string& runPath);

// The path of the row's run; nullopt for an empty file when no run is given.
std::optional<std::string> resolveRunFile(const std::string& rowFile, const std::string& tablePath,
                                          const std::vector<std::string>& givenRuns,
                                          const std::optional<std::string>& defaultRun);

// Whether two paths name one run (the same file after resolving ".", ".."
// and symbolic links; a path that does not exist is compared as written).
bool sameRunFile(const std::string& a, const std::string& b);

// Rows whose file texts name the same run (an empty file and "run.vlm" for
// the run run.vlm, or "./run.vlm") get the text of the first row that named
// it, so the run's peaks are handed out once, in the order of the rows.
// `pathOf` gives the run a row text stands for (nullopt: the row keeps its
// text and is a run of its own).
void unifyRunNames(SampleTable& table,
                   const std::function<std::optional<std::string>(const std::string&)>& pathOf);

}  // namespace velmor
