// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool peaks FILE.vlm... [--tsv | --json] [-j N]: one row per peak of
// each file, found by the peak report's analysis with the report settings
// of velmor.ini (or the defaults) and each file's own axes and current
// shift. The files are read on N worker threads (default: one per core);
// each file's rows are written as soon as they and those of the files
// before it are known, in the order of the arguments, so the output is the
// same on any number of threads and memory does not grow with the files.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/ordered_work.h"
#include "quant/result_tables.h"
#include "quant/run_peaks.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

struct PeaksOptions {
    std::vector<std::string> files;
    bool tsv = false;
    bool json = false;
    unsigned jobs = defaultWorkerCount();
};

// One file's part of the output: its rows (or JSON elements), or why it has none.
struct FileRows {
    std::string text;
    std::string error;
};

int runPeaksCommand(const PeaksOptions& options) {
    auto settingsRead = reportSettings(".");
    if (auto* message = std::get_if<std::string>(&settingsRead)) {
        std::cerr << "velmor-tool: " << *message << "\n";
        return kExitFailure;
    }
    const PeakSettings settings = std::get<PeakSettings>(settingsRead);
    const char separator = options.tsv ? '\t' : ',';
    if (!options.json) {
        const std::string header = peakTableHeader(separator);
        std::cout.write(header.data(), std::streamsize(header.size()));
    }
    int code = kExitOk;
    bool anyElement = false;  // JSON: the array's "[" is written
    // What the files gave so far, written in pieces of some size (one write
    // per file would keep the others waiting) and whenever the next file
    // is not yet done.
    std::string pending;
    const auto writePending = [&pending] {
        std::cout.write(pending.data(), std::streamsize(pending.size()));
        pending.clear();
    };
    auto rowsOf = [&](std::size_t i) {
        FileRows rows;
        const std::string& file = options.files[i];
        auto peaks = filePeaks(file, settings);
        if (auto* message = std::get_if<std::string>(&peaks)) {
            rows.error = std::move(*message);
        } else if (options.json) {
            rows.text = peakJsonElements(file, std::get<std::vector<PeakResult>>(peaks));
        } else {
            appendPeakRows(rows.text, file, std::get<std::vector<PeakResult>>(peaks), separator);
        }
        return rows;
    };
    auto write = [&](std::size_t, FileRows rows) {
        if (!rows.error.empty()) {
            writePending();
            std::cout.flush();  // the rows before it come first
            std::cerr << "velmor-tool: " << rows.error << "\n";
            code = kExitFailure;
            return;
        }
        if (rows.text.empty()) return;
        if (options.json) pending += anyElement ? ',' : '[';
        anyElement = true;
        pending += rows.text;
        if (pending.size() >= 256 * 1024) writePending();
    };
    orderedWork(options.files.size(), options.jobs, rowsOf, write, [&] {
        writePending();
        std::cout.flush();
    });
    writePending();
    if (options.json) std::cout << (anyElement ? "\n]\n" : "[]\n");
    return code;
}

void addPeaksCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "peaks", "List the peaks of measuring-data files (.vlm) as a table (CSV, TSV or JSON)");
    auto options = std::make_shared<PeaksOptions>();
    cmd->add_option("FILE", options->files, "measuring-data files")->required();
    auto* tsv = cmd->add_flag("--tsv", options->tsv, "tab-separated instead of comma-separated");
    cmd->add_flag("--json", options->json, "a JSON array of objects with the column names as keys")
        ->excludes(tsv);
    addJobsOption(*cmd, options->jobs);
    cmd->callback(
        [&context, options] { context.run = [options] { return runPeaksCommand(*options); }; });
}

const bool registered = registerCommand(&addPeaksCommand);

}  // namespace

}  // namespace velmor::tool
