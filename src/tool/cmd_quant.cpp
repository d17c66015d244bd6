// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool quant TABLE.csv [FILE.vlm...]: the calibration of the table's
// standards and the concentration of each sample. The results table goes to
// standard output (CSV, TSV or with --json one object with the calibration
// and the samples); the calibration summary of the CSV and TSV forms goes to
// standard error, so standard output stays one table. The runs are read on
// -j N worker threads (default: one per core). With --pdf OUT.pdf the
// results page the Quantitation window exports is written as well; that is
// velmor-tool-draw's work, which velmor-tool hands the command line to.
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/ordered_work.h"
#include "quant/result_tables.h"
#include "quant/run_files.h"
#include "quant/run_peaks.h"
#include "quant/table_file.h"
#include "tool/quant_output.h"
#include "tool/tool_command.h"
#ifdef VELMOR_TOOL_TEXT_ONLY
#include "tool/drawing_tool.h"
#endif
#ifdef VELMOR_TOOL_DRAWING
#include <QDateTime>
#include <QFile>

#include "core/safe_file.h"
#include "core/units.h"
#include "drawing/calibration/calibration_plot.h"
#include "drawing/calibration/results_pdf.h"
#include "files/data_file.h"
#include "tool/tool_drawing.h"
#endif

namespace velmor::tool {

namespace {

struct QuantOptions : QuantOutputOptions {
    std::string table;
    std::vector<std::string> files;
    unsigned jobs = defaultWorkerCount();
    std::string pdf;
    // Only the PDF: nothing printed but why it cannot be written, exit 0
    // once it is (what sequence runs for its NAME.results.pdf).
    bool pdfOnly = false;
    // A sequence's own injections, one per row of the table (see
    // writeTableResultsPdf): as arguments, or handed over in this program.
    std::vector<std::string> injectionTexts;
    std::optional<std::vector<std::vector<InjectionPeak>>> injections;
};

// The injections of --injections, or the reason they are none.
std::variant<std::vector<std::vector<InjectionPeak>>, std::string> injectionsOf(
    const QuantOptions& options, const SampleTable& table) {
    if (options.injectionTexts.size() != table.rows.size())
        return "--injections: " + std::to_string(options.injectionTexts.size()) + " given for " +
               std::to_string(table.rows.size()) + " rows";
    std::vector<std::vector<InjectionPeak>> out;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        auto row = parseInjectionsText(options.injectionTexts[r], table.rows[r].file);
        if (!row) return "--injections: not the injections of a row: " + options.injectionTexts[r];
        out.push_back(std::move(*row));
    }
    return out;
}

#ifdef VELMOR_TOOL_DRAWING
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "velmor-tool: " << message.toStdString() << "\n";
}

// The results page as the Quantitation window exports it, the responses in
// the unit of the current axis of the table's first run.
std::optional<std::string> writeQuantPdf(const QuantOptions& options, const QuantResult& result,
                                         const std::string& firstRun) {
    AxisRange axis;
    if (!firstRun.empty()) {
        auto read = readDataFile(firstRun);
        if (auto* contents = std::get_if<DataFileContents>(&read))
            axis = currentAxisOrDefault(contents->method.params);
    }
    // Run for a sequence, the page is done quietly: the notes Qt gives on
    // its way (no runtime directory, say) are not the sequence's output.
    if (options.pdfOnly) qInstallMessageHandler(quietQt);
    OffscreenApplication app;
    CalibrationPlot plot;
    plot.showResult(result, responseUnit(result.response, axis));
    const ResultsPage page = resultsPage(result, QFile::decodeName(options.table.c_str()), axis,
                                         QDateTime::currentDateTime());
    const QByteArray bytes = renderResultsPdf(page, plot);
    if (bytes.isEmpty()) return options.pdf + ": the PDF page could not be drawn";
    if (auto err = saveFileAtomically(
            options.pdf, std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return err->message();
    return std::nullopt;
}
#endif

// The results from the peaks of the runs, handed out in the order of the
// rows; nullopt when a run cannot be read or told (said on stderr).
std::optional<std::variant<QuantResult, TableError>> quantitateRuns(
    const QuantOptions& options, const SampleTable& table,
    const std::vector<std::pair<std::string, std::string>>& wanted, const SampleRow* untold,
    const PeakSettings& settings, Response response, CalibrationModel model) {
    RunPeakMap runs;
    std::optional<std::string> failure;
    orderedWork(
        wanted.size(), options.jobs,
        [&](std::size_t i) { return filePeaks(wanted[i].second, settings); },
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
        return std::nullopt;
    }
    if (untold) {
        std::cerr << "velmor-tool: " << options.table << ": "
                  << TableError{untold->line, "file",
                                "the file is empty, but " + std::to_string(options.files.size()) +
                                    " runs are given: name the run of this row"}
                         .text()
                  << "\n";
        return std::nullopt;
    }

    return quantitate(table, runs, response, model);
}

int runQuant(const QuantOptions& options) {
#ifdef VELMOR_TOOL_TEXT_ONLY
    // The page is drawn by velmor-tool-draw, with the same arguments.
    if (!options.pdf.empty()) return runDrawingTool();
#endif
#ifndef VELMOR_TOOL_DRAWING
    if (!options.pdf.empty()) {
        std::cerr << "velmor-tool: this build draws no pages (built without the GUI)\n";
        return kExitUsage;
    }
#endif
    auto read = readSampleTableFile(options.table);
    if (auto* message = std::get_if<std::string>(&read)) {
        std::cerr << "velmor-tool: " << *message << "\n";
        return kExitFailure;
    }
    SampleTable table = std::get<SampleTable>(std::move(read));
    std::optional<std::vector<std::vector<InjectionPeak>>> injections = options.injections;
    if (!options.injectionTexts.empty()) {
        auto parsed = injectionsOf(options, table);
        if (auto* message = std::get_if<std::string>(&parsed)) {
            std::cerr << "velmor-tool: " << *message << "\n";
            return kExitUsage;
        }
        injections = std::get<0>(std::move(parsed));
    }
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
    if (!options.pdf.empty()) {
        // Never over a file the results are made from.
        std::vector<std::string> inputs{options.table, kConfigFileName};
        for (const auto& run : wanted) inputs.push_back(run.second);
        if (auto why = unwritable(options.pdf, inputs)) {
            std::cerr << "velmor-tool: " << *why << "\n";
            return kExitFailure;
        }
    }
    const Response response = *parseResponse(options.response);
    const CalibrationModel model = *parseModel(options.model);
    auto computed = injections ? quantitateInjections(table, *injections, response, model)
                               : quantitateRuns(options, table, wanted, untold,
                                                std::get<PeakSettings>(settings), response, model);
    if (!computed) return kExitFailure;
    if (auto* err = std::get_if<TableError>(&*computed)) {
        std::cerr << "velmor-tool: " << options.table << ": " << err->text() << "\n";
        return kExitFailure;
    }
    const QuantResult& result = std::get<QuantResult>(*computed);
    std::optional<std::string> pdfProblem;
#ifdef VELMOR_TOOL_DRAWING
    if (!options.pdf.empty())
        pdfProblem = writeQuantPdf(options, result, wanted.empty() ? "" : wanted.front().second);
#endif
    if (options.pdfOnly) {
        if (pdfProblem) std::cerr << "velmor-tool: " << *pdfProblem << "\n";
        return pdfProblem ? kExitFailure : kExitOk;
    }
    const int code = printQuantResult(result, options, options.table);
    if (!pdfProblem) return code;
    std::cerr << "velmor-tool: " << *pdfProblem << "\n";
    return kExitFailure;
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
    auto* pdf = cmd->add_option("--pdf", options->pdf,
                                "also write the results page (title, date, table, calibration "
                                "plot) to this PDF file, as the Quantitation window exports it");
    auto* pdfOnly = cmd->add_flag("--pdf-only", options->pdfOnly)->needs(pdf)->group("");
    cmd->add_option("--injections", options->injectionTexts)->needs(pdfOnly)->group("");
    cmd->callback([&context, options] { context.run = [options] { return runQuant(*options); }; });
}

const bool registered = registerCommand(&addQuantCommand);

#ifdef VELMOR_TOOL_DRAWING
// A sequence run by this program draws its results page itself.
ResultsPdfOutcome drawTableResults(const std::string& table, const std::string& pdf,
                                   const QuantOutputOptions& output,
                                   const std::vector<std::vector<InjectionPeak>>& injections) {
    QuantOptions options;
    static_cast<QuantOutputOptions&>(options) = output;
    options.injections = injections;
    options.table = table;
    options.pdf = pdf;
    options.pdfOnly = true;
    if (runQuant(options) != kExitOk) return {false, true, ""};
    return {true, true, ""};
}
const bool drawsResults = registerResultsPdfWriter(&drawTableResults);
#endif

}  // namespace

}  // namespace velmor::tool
