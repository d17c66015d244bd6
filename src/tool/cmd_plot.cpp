// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool plot FILE.vlm OUT.(pdf|png|svg) [--width W --height H] [--scale 2]:
// the graph of a measuring-data file with the file's own axes, as the window
// exports it: the printout's page as PDF, the window's graph as PNG or SVG
// (W x H pixels, 800 x 500 unless given; the PDF page takes its size from
// the page set-up of velmor.ini).
#include <QString>
#include <iostream>

#include "drawing/graph_export.h"
#include "tool/tool_command.h"
#include "tool/tool_drawing.h"

namespace velmor::tool {

namespace {

struct PlotOptions {
    std::string file, out;
    int width = 800, height = 500, scale = 1;
};

int runPlot(const PlotOptions& o) {
    const QString out = QString::fromStdString(o.out);
    const auto format = graphFormatOf(out);
    if (!format) {
        std::cerr << "velmor-tool: " << o.out << ": the name must end in .pdf, .png or .svg\n";
        return kExitUsage;
    }
    OffscreenApplication app;
    const auto run = loadRun(o.file);
    if (!run) return kExitFailure;
    const GraphData data{run->contents.points, run->contents.method.params,
                         run->settings,        run->time,
                         run->current,         false,
                         run->fileName};
    const auto error = exportGraph(out, *format, data, QSize(o.width, o.height), o.scale,
                                   QString::fromStdString(o.file));
    if (error) {
        std::cerr << "velmor-tool: " << error->toStdString() << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

void addPlotCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "plot", "Draw the graph of a measuring-data file as a PDF page, a PNG image or an SVG");
    auto o = std::make_shared<PlotOptions>();
    cmd->add_option("FILE", o->file, "measuring-data file (.vlm)")->required();
    cmd->add_option("OUT", o->out, "file to write: .pdf (the printed page), .png or .svg")
        ->required();
    const auto width = CLI::Range(kMinGraphPicture.width(), kMaxGraphPicture.width());
    const auto height = CLI::Range(kMinGraphPicture.height(), kMaxGraphPicture.height());
    cmd->add_option("--width", o->width, "graph width in pixels (PNG, SVG; default 800)")
        ->check(width);
    cmd->add_option("--height", o->height, "graph height in pixels (PNG, SVG; default 500)")
        ->check(height);
    cmd->add_option("--scale", o->scale, "PNG pixels per graph pixel: 1 or 2 (default 1)")
        ->check(CLI::IsMember({1, 2}));
    cmd->callback([&context, o] { context.run = [o] { return runPlot(*o); }; });
}

const bool registered = registerCommand(&addPlotCommand);

}  // namespace

}  // namespace velmor::tool
