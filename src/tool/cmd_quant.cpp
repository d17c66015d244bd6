// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool quant TABLE.csv [FILE.vlm...]: the calibration of the table's
// standards and the concentration of each sample. The results table goes to
// standard output (CSV, TSV or with --json one object with the calibration
// and the samples); the calibration summary of the CSV and TSV forms goes to
// standard error, so standard output stays one table. The runs are read on
// -j N worker threads (default: one per core).
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ordered_work.h"
#include "quant/result_tables.h"
#include "quant/run_files.h"
#include "quant/run_peaks.h"
#include "quant/table_file.h"
#include "tool/quant_output.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

struct QuantOptions : QuantOutputOptions {
    std::string table;
    std::vector<std::string> files;
    unsigned jobs = defaultWorkerCount();
};

int runQuant(const QuantOptions& options) {
    auto read = readSampleTableFile(options.table);
    if (auto* message = std::get_if<std::string>(&read)) {
        std::cerr << "velmor-tool: " << *message << "\n";
        return kExitFailure;
    }
    SampleTable table = std::get<SampleTable>(std::move(read));
    auto settings = reportSettings(".");
    if (auto* message = std::get_if<std::string>(&settings)) {
        std::cerr << "velmor-tool: " << *message << "\n";
        return kExitFailure;
    }

    // An empty file column is the one run given, or the run named like the table.
    std::optional<std::string> defaultRun;
    if (options.files.size() == 1) defaultRun = options.files.front();
    if (options.files.empty()) defaultRun = defaultRunOf(options.table);

    // Rows that name one run in different ways share its peaks.
    unifyRunNames(table, [&](const std::string& file) {
        return resolveRunFile(file, options.table, options.files, defaultRun);
    });
    // The runs in the order of the rows that first name them, up to a row
    // whose run cannot be told; they are read on the workers, and the first
    // problem in that order is the one reported, as when read one by one.
    std::vector<std::pair<std::string, std::string>> wanted;  // row text, path
    std::set<std::string> named;
    const SampleRow* untold = nullptr;
    for (const SampleRow& row : table.rows) {
        if (!named.insert(row.file).second) continue;
        const auto path = resolveRunFile(row.file, options.table, options.files, defaultRun);
        if (!path) {
            untold = &row;
            break;
        }
        wanted.emplace_back(row.file, *path);
    }
    RunPeakMap runs;
    std::optional<std::string> failure;
    orderedWork(
        wanted.size(), options.jobs,
        [&](std::size_t i) {
            return filePeaks(wanted[i].second, std::get<PeakSettings>(settings));
        },
        [&](std::size_t i, std::variant<std::vector<PeakResult>, std::string> peaks) {
            if (failure) return;
            if (auto* message = std::get_if<std::string>(&peaks)) {
                failure = std::move(*message);
                return;
            }
            runs[wanted[i].first] = std::get<std::vector<PeakResult>>(std::move(peaks));
        },
        [] {});
    if (failure) {
        std::cerr << "velmor-tool: " << *failure << "\n";
        return kExitFailure;
    }
    if (untold) {
        std::cerr << "velmor-tool: " << options.table << ": "
                  << TableError{untold->line, "file",
                                "the file is empty, but " + std::to_string(options.files.size()) +
                                    " runs are given: name the run of this row"}
                         .text()
                  << "\n";
        return kExitFailure;
    }

    auto computed =
        quantitate(table, runs, *parseResponse(options.response), *parseModel(options.model));
    if (auto* err = std::get_if<TableError>(&computed)) {
        std::cerr << "velmor-tool: " << options.table << ": " << err->text() << "\n";
        return kExitFailure;
    }
    return printQuantResult(std::get<QuantResult>(computed), options, options.table);
}

void addQuantCommand(CLI::App& app, ToolContext& context) {
    auto* cmd =
        app.add_subcommand("quant",
                           "Calibrate with the standards of a sample table and give each sample's "
                           "concentration with its 95 % confidence interval");
    auto options = std::make_shared<QuantOptions>();
    cmd->add_option("TABLE", options->table, "sample table (CSV)")->required();
    cmd->add_option("FILE", options->files,
                    "measuring-data files the table's rows name (default: the .vlm named like "
                    "the table, run.samples.csv -> run.vlm)");
    addQuantOutputOptions(*cmd, *options);
    addJobsOption(*cmd, options->jobs);
    cmd->callback([&context, options] { context.run = [options] { return runQuant(*options); }; });
}

const bool registered = registerCommand(&addQuantCommand);

}  // namespace

}  // namespace velmor::tool
