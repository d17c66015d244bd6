// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool quant TABLE.csv [FILE.vlm...]: the calibration of the table's
// standards and the concentration of each sample. The results table goes to
// standard output (CSV, TSV or with --json one object with the calibration
// and the samples); the calibration summary of the CSV and TSV forms goes to
// standard error, so standard output stays one table.
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
    RunPeakMap runs;
    for (const SampleRow& row : table.rows) {
        if (runs.count(row.file)) continue;
        const auto path = resolveRunFile(row.file, options.table, options.files, defaultRun);
        if (!path) {
            std::cerr << "velmor-tool: " << options.table << ": "
                      << TableError{row.line, "file",
                                    "the file is empty, but " +
                                        std::to_string(options.files.size()) +
                                        " runs are given: name the run of this row"}
                             .text()
                      << "\n";
            return kExitFailure;
        }
        auto peaks = filePeaks(*path, std::get<PeakSettings>(settings));
        if (auto* message = std::get_if<std::string>(&peaks)) {
            std::cerr << "velmor-tool: " << *message << "\n";
            return kExitFailure;
        }
        runs[row.file] = std::get<std::vector<PeakResult>>(std::move(peaks));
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
    cmd->callback([&context, options] { context.run = [options] { return runQuant(*options); }; });
}

const bool registered = registerCommand(&addQuantCommand);

}  // namespace

}  // namespace velmor::tool
