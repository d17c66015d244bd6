// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool report FILE.vlm [--width S] [--cutoff P] [--height maximum|calculated]
// [--pdf OUT.pdf]: the peak report of a measuring-data file, exactly as the
// report box shows it (carriage return + line feed line ends); with --pdf
// instead the page the report dialog prints, as a PDF file, with the page
// set-up of velmor.ini.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "core/configuration.h"
#include "core/number_text.h"
#include "core/units.h"
#include "files/data_file.h"
#include "report/peak_report.h"
#include "tool/tool_command.h"
#ifdef VELMOR_TOOL_TEXT_ONLY
#include "tool/drawing_tool.h"
#endif
#ifdef VELMOR_TOOL_DRAWING
#include <QFileInfo>

#include "drawing/report_page.h"
#include "platform/canvas.h"
#include "tool/tool_drawing.h"
#endif

namespace velmor::tool {

namespace {

struct ReportOptions {
    std::string file;
    std::optional<std::string> width;
    std::optional<std::string> cutOff;
    std::string height;
    std::string pdf;
};

// A setting typed on the command line: a number greater than 0, held as a
// Real6 like the dialog's working value.
std::optional<double> positiveSetting(const std::string& text) {
    const auto value = parseNumber(text);
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

int runReport(const ReportOptions& options) {
#ifdef VELMOR_TOOL_TEXT_ONLY
    // The page is drawn by velmor-tool-draw, with the same arguments.
    if (!options.pdf.empty()) return runDrawingTool();
#endif
    std::optional<double> width, cutOff;
    if (options.width && !(width = positiveSetting(*options.width))) {
        std::cerr << "velmor-tool: --width must be a number greater than 0, not '" << *options.width
                  << "'\n";
        return kExitUsage;
    }
    if (options.cutOff && !(cutOff = positiveSetting(*options.cutOff))) {
        std::cerr << "velmor-tool: --cutoff must be a number greater than 0, not '"
                  << *options.cutOff << "'\n";
        return kExitUsage;
    }

    PeakSettings settings;  // 10 s, 10 %, maximum
    GlobalSettings global = GlobalSettings::defaults();
    if (!width || !cutOff || options.height.empty() || !options.pdf.empty()) {
        auto loaded = loadConfiguration(".");  // no velmor.ini gives the defaults
        if (auto* err = std::get_if<ConfigLoadError>(&loaded)) {
            std::cerr << "velmor-tool: " << err->message() << "\n";
            return kExitFailure;
        }
        global = std::get<Configuration>(loaded).settings;
        settings = PeakSettings::fromGlobal(global);
    }
    if (width) settings.peakWidth = *width;
    if (cutOff) settings.cutOffLevel = *cutOff;
    if (options.height == "maximum") settings.heightMethod = GlobalSettings::kHeightMaximum;
    if (options.height == "calculated") settings.heightMethod = GlobalSettings::kHeightCalculated;

    auto read = readDataFile(options.file);
    if (auto* err = std::get_if<FileError>(&read)) {
        std::cerr << "velmor-tool: " << err->message() << "\n";
        return kExitFailure;
    }
    const DataFileContents& contents = std::get<DataFileContents>(read);
    const MethodParams& params = contents.method.params;
    const ReportAxes axes{timeAxisOrDefault(params), currentAxisOrDefault(params)};
    const std::string text =
        analysePeaks(contents.points.points(), params.currentShift(), axes, settings);
    if (!options.pdf.empty()) {
#ifdef VELMOR_TOOL_DRAWING
        OffscreenApplication app;
        // The caption of the window that loaded the file.
        const QString caption = QStringLiteral("Velmor - [") +
                                QFileInfo(QString::fromStdString(options.file)).fileName() +
                                QStringLiteral("]");
        const QString page = reportPageText(caption, params, settings.heightMethod, fromAnsi(text));
        if (auto error =
                exportReportPdf(QString::fromStdString(options.pdf), page,
                                PageSetupData::of(global), QString::fromStdString(options.file))) {
            std::cerr << "velmor-tool: " << error->toStdString() << "\n";
            return kExitFailure;
        }
        return kExitOk;
#else
        std::cerr << "velmor-tool: this build draws no pages (built without the GUI)\n";
        return kExitUsage;
#endif
    }
    std::cout.write(text.data(), std::streamsize(text.size()));
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "velmor-tool: the report could not be written\n";
        return kExitFailure;
    }
    return kExitOk;
}

void addReportCommand(CLI::App& app, ToolContext& context) {
    auto* cmd =
        app.add_subcommand("report", "Print the peak report of a measuring-data file (.vlm)");
    auto options = std::make_shared<ReportOptions>();
    cmd->add_option("FILE", options->file, "measuring-data file")->required();
    cmd->add_option("--width", options->width,
                    "width of peak [s], the area window (default: velmor.ini, else 10)");
    cmd->add_option("--cutoff", options->cutOff,
                    "cut off level [%] of the current axis (default: velmor.ini, else 10)");
    cmd->add_option("--height", options->height,
                    "peak height: maximum or calculated (default: velmor.ini, else maximum)")
        ->check(CLI::IsMember({"maximum", "calculated"}));
    cmd->add_option("--pdf", options->pdf,
                    "write the printed report page to this PDF file instead of the text");
    cmd->callback([&context, options] { context.run = [options] { return runReport(*options); }; });
}

const bool registered = registerCommand(&addReportCommand);

}  // namespace

}  // namespace velmor::tool
