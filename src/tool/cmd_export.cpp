// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool export FILE.vlm [OUT.txt]: the text export of a measuring-data
// file, the same bytes the window's Save as writes with the text filter;
// with --csv the CSV export (files/csv_export.h gives its dialect); with
// --andi OUT.cdf an ANDI chromatography file with the peak table of the
// report's analysis (report settings of velmor.ini, or the defaults).
#include <ctime>
#include <iostream>

#include "core/read_file.h"
#include "core/text_encoding.h"
#include "core/units.h"
#include "files/csv_export.h"
#include "files/data_file.h"
#include "files/text_export.h"
#include "quant/run_peaks.h"
#include "report/andi_peak_table.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

int exportAndiFile(const std::string& file, const std::string& out,
                   const DataFileContents& contents) {
    auto settings = reportSettings(".");
    if (auto* message = std::get_if<std::string>(&settings)) {
        std::cerr << "velmor-tool: " << *message << "\n";
        return kExitFailure;
    }
    const AndiRun run = andiRunOf(contents.points, contents.method.params,
                                  std::get<PeakSettings>(settings), std::time(nullptr));
    if (run.peakProblem)
        std::cerr << "velmor-tool: " << file << ": " << *run.peakProblem
                  << "; the ANDI file has no peak table\n";
    if (auto err = exportAndi(out, run.file)) {
        std::cerr << "velmor-tool: " << err->message() << "; nothing written\n";
        return kExitFailure;
    }
    return kExitOk;
}

void addExportCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand("export", "Write the text export of a measuring-data file");
    auto file = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    auto csv = std::make_shared<bool>(false);
    auto andi = std::make_shared<bool>(false);
    cmd->add_option("FILE", *file, "measuring-data file (.vlm)")->required();
    cmd->add_option("OUT", *out, "file to write (default: standard output)");
    auto* csvFlag = cmd->add_flag("--csv", *csv,
                                  "write CSV instead: UTF-8, '#' comment lines, then "
                                  "time_s,current_A in seconds and amperes");
    cmd->add_flag("--andi", *andi,
                  "write an ANDI chromatography file (netCDF) to OUT instead, with the peak "
                  "table of the report's analysis")
        ->excludes(csvFlag);
    cmd->callback([&context, file, out, csv, andi] {
        context.run = [file, out, csv, andi]() -> int {
            if (*andi && out->empty()) {
                std::cerr << "velmor-tool: --andi writes a binary file: name OUT\n";
                return kExitUsage;
            }
            if (!out->empty() && sameFile(*file, *out)) {
                std::cerr << "velmor-tool: " << *out << ": this is the same file as " << *file
                          << "; nothing written\n";
                return kExitFailure;
            }
            auto read = readDataFile(*file);
            if (auto* err = std::get_if<FileError>(&read)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            const auto& contents = std::get<DataFileContents>(read);
            const MethodParams& params = contents.method.params;
            if (*andi) return exportAndiFile(*file, *out, contents);
            if (*csv) {
                if (out->empty()) {
                    std::cout << formatCsvExport(contents.points, params);
                    return kExitOk;
                }
                if (auto err = exportCsv(*out, contents.points, params)) {
                    std::cerr << "velmor-tool: " << err->message() << "\n";
                    return kExitFailure;
                }
                return kExitOk;
            }
            auto timeAxis = parseTimeRange(params);
            if (!timeAxis) {
                std::cerr << "velmor-tool: " << *file << ": the time axis \""
                          << cp1252ToUtf8(params.timeMinText()) << "\" to \""
                          << cp1252ToUtf8(params.timeMaxText())
                          << "\" does not parse; exporting with the default time axis (s)\n";
                timeAxis = AxisRange::defaultTime();
            }
            auto currentAxis = parseCurrentRange(params);
            if (!currentAxis) {
                std::cerr << "velmor-tool: " << *file << ": the current axis \""
                          << cp1252ToUtf8(params.currentMinText()) << "\" to \""
                          << cp1252ToUtf8(params.currentMaxText())
                          << "\" does not parse; exporting with the default current axis (uA)\n";
                currentAxis = AxisRange::defaultCurrent();
            }
            if (out->empty()) {
                std::cout << formatTextExport(contents.points, params, *timeAxis, *currentAxis);
                return kExitOk;
            }
            if (auto err = exportText(*out, contents.points, params, *timeAxis, *currentAxis)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            return kExitOk;
        };
    });
}

const bool registered = registerCommand(&addExportCommand);

}  // namespace

}  // namespace velmor::tool
