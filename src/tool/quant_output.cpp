// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/quant_output.h"

#include <iostream>

#include "quant/result_tables.h"
#include "tool/tool_command.h"

namespace velmor::tool {

void addQuantOutputOptions(CLI::App& cmd, QuantOutputOptions& options) {
    cmd.add_option("--response", options.response, "peak height or area (default: height)")
        ->check(CLI::IsMember({"height", "area"}));
    cmd.add_option("--model", options.model,
                   "linear, origin, weighted-1/x, weighted-1/x2 or quadratic (default: linear)")
        ->check(CLI::IsMember({"linear", "origin", "weighted-1/x", "weighted-1/x2", "quadratic"}));
    auto* tsv = cmd.add_flag("--tsv", options.tsv, "tab-separated instead of comma-separated");
    cmd.add_flag("--json", options.json, "one JSON object with \"calibration\" and \"samples\"")
        ->excludes(tsv);
}

int printQuantResult(const QuantResult& result, const QuantOutputOptions& options,
                     const std::string& tableName, const std::vector<std::string>& moreProblems) {
    std::string text;
    if (options.json) {
        text = jsonText(resultsJson(result));
    } else {
        for (const std::string& line : calibrationSummary(result))
            std::cerr << "# " << line << "\n";
        text = resultsTable(result, options.tsv ? '\t' : ',');
    }
    std::cout.write(text.data(), std::streamsize(text.size()));
    auto problems = result.problems();
    problems.insert(problems.end(), moreProblems.begin(), moreProblems.end());
    for (const std::string& problem : problems) {
        std::cerr << "velmor-tool: " << tableName << ": " << problem << "\n";
    }
    return problems.empty() ? kExitOk : kExitFailure;
}

}  // namespace velmor::tool
