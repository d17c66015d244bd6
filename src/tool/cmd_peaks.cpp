// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool peaks FILE.vlm... [--tsv | --json]: one row per peak of each
// file, found by the peak report's analysis with the report settings of
// velmor.ini (or the defaults) and each file's own axes and current shift.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "quant/result_tables.h"
#include "quant/run_peaks.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

// Adds the peaks sub-command, which lists the peaks of several data files in one table. Parsing
// fills the options, and the callback only stores the work in the context, so no data file is read
// until main() calls it. The settings are read once and serve each file. Rows or JSON records
// gather in memory and go to standard output in a single write at the end.
struct PeaksOptions {
    std::vector<std::string> files;
    bool tsv = false;
    bool json = false;
};

int runPeaksCommand(const PeaksOptions& options) {
    auto settings = reportSettings(".");
    if (auto* message = std::get_if<std::string>(&settings)) {
        std::cerr << "velmor-tool: " << *message << "\n";
        return kExitFailure;
    }
    const char separator = options.tsv ? '\t' : ',';
    int code = kExitOk;
    std::string text = options.json ? std::string() : peakTableHeader(separator);
    // Made an array from the start: a default json value is null, and with no records added the
    // output would be null instead of an empty list.
    nlohmann::json array = nlohmann::json::array();
    for (const std::string& file : options.files) {
        auto peaks = filePeaks(file, std::get<PeakSettings>(settings));
        if (auto* message = std::get_if<std::string>(&peaks)) {
            std::cerr << "velmor-tool: " << *message << "\n";
            // A failing file is reported and skipped. With three files of which the second cannot
            // be read, the first and third are still listed, but the exit code is 1.
            code = kExitFailure;
            continue;
        }
        const auto& list = std::get<std::vector<PeakResult>>(peaks);
        if (options.json) {
            appendPeakJson(array, file, list);
        } else {
            appendPeakRows(text, file, list, separator);
        }
    }
    if (options.json) text = jsonText(array);
    std::cout.write(text.data(), std::streamsize(text.size()));
    return code;
}

void addPeaksCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "peaks", "List the peaks of measuring-data files (.vlm) as a table (CSV, TSV or JSON)");
    // Shared ownership, because the parser writes into the options and the stored work reads them
    // after this function has returned.
    auto options = std::make_shared<PeaksOptions>();
    cmd->add_option("FILE", options->files, "measuring-data files")->required();
    auto* tsv = cmd->add_flag("--tsv", options->tsv, "tab-separated instead of comma-separated");
    cmd->add_flag("--json", options->json, "a JSON array of objects with the column names as keys")
        ->excludes(tsv);
    cmd->callback(
        [&context, options] { context.run = [options] { return runPeaksCommand(*options); }; });
}

const bool registered = registerCommand(&addPeaksCommand);

}  // namespace

}  // namespace velmor::tool
