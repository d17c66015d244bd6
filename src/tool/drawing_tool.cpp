// SPDX-License-Identifier: GPL-3.0-or-later
// Only in velmor-tool, the program without the drawing code: the plot
// command as the help lists it, done by velmor-tool-draw.
#include "tool/drawing_tool.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "measure/driver_library.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {
constexpr const char* kDrawingTool = "velmor-tool-draw";
}  // namespace

std::string drawingToolPath() {
    // Found from this program's own place, never from the environment or
    // the search path, so nothing from outside decides what runs.
    std::string dir = DriverLibrary::programDirectory();
    if (dir.empty()) return {};
    for (const std::string& candidate :
         {dir + "/" + kDrawingTool, DriverLibrary::installedDirectory() + "/" + kDrawingTool}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

int runDrawingTool() {
    const std::string path = drawingToolPath();
    if (path.empty()) {
        std::cerr << "velmor-tool: this build draws no pages (built without the GUI)\n";
        return kExitUsage;
    }
    std::vector<std::string> args = toolArguments();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::cout.flush();
    ::execv(path.c_str(), argv.data());
    std::cerr << "velmor-tool: " << path << ": " << std::strerror(errno) << "\n";
    return kExitFailure;
}

namespace {

// The same sub-command name and description as velmor-tool-draw's plot, for
// the list of commands; a command line naming it is handed over before it
// is parsed (so `--help plot` and `plot -- ...` are velmor-tool-draw's too).
void addPlotCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "plot", "Draw the graph of a measuring-data file as a PDF page, a PNG image or an SVG");
    cmd->set_help_flag();
    cmd->prefix_command();
    cmd->callback([&context] { context.run = [] { return runDrawingTool(); }; });
}

// The sub-command is the first argument that is not one of the program's
// own flags (it has no options that take a value).
std::optional<int> handOverPlot(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (!a.empty() && a.front() == '-') continue;
        if (a != "plot") return std::nullopt;
        return runDrawingTool();
    }
    return std::nullopt;
}

const bool registered = registerCommand(&addPlotCommand) && registerHandover(&handOverPlot);

}  // namespace

}  // namespace velmor::tool
