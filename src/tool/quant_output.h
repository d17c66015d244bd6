// SPDX-License-Identifier: GPL-3.0-or-later
// What quant and sequence share: the --response and --model options, the
// printed results (the table on standard output, the calibration summary and
// every problem on standard error), the check of a file to be written and
// the results page as a PDF file.
#pragma once

#include <CLI/CLI.hpp>
#include <initializer_list>
#include <optional>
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

// Why `path` cannot be written (a directory, not an ordinary file, one of
// the `inputs` the results are made from, a directory that is not there),
// checked before the work so that nothing is done only to be lost.
std::optional<std::string> unwritable(const std::string& path,
                                      std::initializer_list<std::string> inputs);
std::optional<std::string> unwritable(const std::string& path,
                                      const std::vector<std::string>& inputs);

// The results page of the sample table at `table` (the page the
// Quantitation window exports) written to `pdf`, as
// `quant TABLE --pdf PDF` with the model and response of `options` writes
// it. Only the program with the drawing code draws it itself; velmor-tool
// has velmor-tool-draw do it. What is done is registered by the program
// that can do it; without one the page is not drawn.
struct ResultsPdfOutcome {
    bool drawn = false;
    bool drawingBuilt = true;  // false: this build draws no pages (nothing was tried)
    std::string problem;       // why not, when it was tried (already said on stderr, or empty)
};
// A sequence's page is made from its own injections (`injections[r]` those
// of row r of the table, as quantitateInjections takes them), not from the
// peaks quant would hand out in order: a blank without its peak, a cycle
// with two, stay as the sequence found them.
using ResultsPdfWriter = ResultsPdfOutcome (*)(
    const std::string& table, const std::string& pdf, const QuantOutputOptions& options,
    const std::vector<std::vector<InjectionPeak>>& injections);
bool registerResultsPdfWriter(ResultsPdfWriter writer);
ResultsPdfOutcome writeTableResultsPdf(const std::string& table, const std::string& pdf,
                                       const QuantOutputOptions& options,
                                       const std::vector<std::vector<InjectionPeak>>& injections);

// The injections of one row as one command-line argument (JSON, the
// numbers exact) for the drawing program, and back (nullopt: not such a
// text). The file of each injection is its row's.
std::string injectionsText(const std::vector<InjectionPeak>& row);
std::optional<std::vector<InjectionPeak>> parseInjectionsText(const std::string& text,
                                                              const std::string& file);

}  // namespace velmor::tool
