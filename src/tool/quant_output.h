// SPDX-License-Identifier: GPL-3.0-or-later
// What quant and sequence share: the --response and --model options and the
// printed results (the table on standard output, the calibration summary and
// every problem on standard error).
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "quant/quantitation.h"

namespace velmor::tool {

struct QuantOutputOptions {
    std::string response = "height";
    std::string model = "linear";
    bool tsv = false;
    bool json = false;
};

// Adds --response, --model, --tsv and --json to `cmd`.
void addQuantOutputOptions(CLI::App& cmd, QuantOutputOptions& options);

// Prints the results as quant does; the exit code (1 when a value is
// missing, a row is flagged or `moreProblems` is not empty).
int printQuantResult(const QuantResult& result, const QuantOutputOptions& options,
                     const std::string& tableName,
                     const std::vector<std::string>& moreProblems = {});

}  // namespace velmor::tool
