// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool: the measuring-data files, the configuration, the peak report
// and headless runs from the command line.
#include <iostream>
#include <vector>

#include "tool/tool_command.h"

namespace velmor::tool {

namespace {
std::vector<CommandAdder>& adders() {
    static std::vector<CommandAdder> list;
    return list;
}
}  // namespace

bool registerCommand(CommandAdder adder) {
    adders().push_back(adder);
    return true;
}

}  // namespace velmor::tool

int main(int argc, char** argv) {
    using namespace velmor::tool;
    CLI::App app{"velmor-tool: Velmor's measuring-data files, configuration and runs",
                 "velmor-tool"};
    app.set_version_flag("--version", std::string("velmor-tool ") + VELMOR_VERSION,
                         "Print the version and exit");
    app.require_subcommand(1);
    ToolContext context;
    for (CommandAdder add : adders()) add(app, context);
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
