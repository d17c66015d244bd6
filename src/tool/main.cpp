// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool: the measuring-data files, the configuration, the peak report
// and headless runs from the command line.
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tool/tool_command.h"

namespace velmor::tool {

namespace {
std::vector<CommandAdder>& adders() {
    static std::vector<CommandAdder> list;
    return list;
}
std::vector<CommandHandover>& handovers() {
    static std::vector<CommandHandover> list;
    return list;
}
std::vector<std::string>& arguments() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

bool registerCommand(CommandAdder adder) {
    adders().push_back(adder);
    return true;
}

bool registerHandover(CommandHandover handover) {
    handovers().push_back(handover);
    return true;
}

const std::vector<std::string>& toolArguments() { return arguments(); }

}  // namespace velmor::tool

int main(int argc, char** argv) {
    using namespace velmor::tool;
#ifdef __GLIBC__
    // A run's store and a file's bytes (a quarter of a megabyte each) are
    // made and freed for every file a batch command reads. Above the default
    // threshold each one was a fresh mapping, faulted in page by page and
    // unmapped again; from the heap, kept, they are used again at once.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
    arguments().assign(argv, argv + argc);
    if (!arguments().empty()) arguments().front() = "velmor-tool";
    for (CommandHandover handover : handovers())
        if (const auto code = handover(arguments())) return *code;
    CLI::App app{"velmor-tool: Velmor's measuring-data files, configuration and runs",
                 "velmor-tool"};
    app.set_version_flag("--version", std::string("velmor-tool ") + VELMOR_VERSION,
                         "Print the version and exit");
    app.require_subcommand(1);
    ToolContext context;
    // The sub-commands in the order of their names, whatever order the
    // linker ran their files' initialisers in (the help lists them so).
    std::vector<std::pair<std::string, CommandAdder>> named;
    for (CommandAdder add : adders()) {
        CLI::App probe;
        ToolContext unused;
        add(probe, unused);
        const auto subcommands = probe.get_subcommands({});
        named.emplace_back(subcommands.empty() ? std::string() : subcommands.front()->get_name(),
                           add);
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, add] : named) add(app, context);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    if (!context.run) return kExitUsage;
    const int code = context.run();
    // Output that never arrived (a full disk, a closed pipe) is no success.
    std::cout.flush();
    if (code == kExitOk && !std::cout) {
        std::cerr << "velmor-tool: cannot write to standard output\n";
        return kExitFailure;
    }
    return code;
}
