// SPDX-License-Identifier: GPL-3.0-or-later
// Only in velmor-tool, the program without the drawing code: the plot
// command as the help lists it, done by velmor-tool-draw.
#include "tool/drawing_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "measure/driver_library.h"
#include "tool/quant_output.h"
#include "tool/tool_command.h"

extern char** environ;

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

int runDrawingToolAsChild(const std::vector<std::string>& arguments, std::string& problem) {
    const std::string path = drawingToolPath();
    if (path.empty()) {
        problem = "velmor-tool-draw is not installed beside velmor-tool";
        return -1;
    }
    std::vector<std::string> args{"velmor-tool"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::cout.flush();
    std::cerr.flush();
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        problem = path + ": " + std::strerror(spawned);
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            problem = path + ": " + std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    problem = path + (WIFSIGNALED(status) ? ": ended by signal " + std::to_string(WTERMSIG(status))
                                          : ": did not end by itself");
    return -1;
}

namespace {

// velmor-tool's sequence has its results page drawn as `quant --pdf` draws
// it, by velmor-tool-draw; what that could not do it says itself.
ResultsPdfOutcome drawTableResults(const std::string& table, const std::string& pdf,
                                   const QuantOutputOptions& options,
                                   const std::vector<std::vector<InjectionPeak>>& injections) {
    std::vector<std::string> args{"quant", "--pdf=" + pdf, "--pdf-only", "--model=" + options.model,
                                  "--response=" + options.response};
    for (const auto& row : injections) args.push_back("--injections=" + injectionsText(row));
    args.insert(args.end(), {"--", table});
    std::string problem;
    const int code = runDrawingToolAsChild(args, problem);
    return {code == kExitOk, true, problem};
}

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

const bool registered = registerCommand(&addPlotCommand) && registerHandover(&handOverPlot) &&
                        registerResultsPdfWriter(&drawTableResults);

}  // namespace

}  // namespace velmor::tool
