// SPDX-License-Identifier: GPL-3.0-or-later
// How velmor-tool's sub-commands plug in: each cmd_<name>.cpp registers a
// function that adds its CLI11 sub-command; the sub-command's callback puts
// the work to run into ToolContext::run, which main() then calls.
//
// Exit codes: 0 success, 1 a file or instrument problem (message on stderr),
// 2 bad usage.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmor::tool {

struct ToolContext {
    std::function<int()> run;
};

using CommandAdder = void (*)(CLI::App& app, ToolContext& context);

// Called from a static initialiser in each command's file. An adder adds
// one sub-command and does nothing else: main() also calls it once on a
// scratch app to learn the name the help lists it by.
bool registerCommand(CommandAdder adder);

// A command line another program carries out (velmor-tool-draw's plot):
// called with the arguments before they are parsed, it returns the exit
// status when it took the command line over (nullopt: not its command).
using CommandHandover = std::optional<int> (*)(const std::vector<std::string>& arguments);
bool registerHandover(CommandHandover handover);

// The arguments the program was started with, its name first as
// "velmor-tool" (what the drawing commands are handed on with).
const std::vector<std::string>& toolArguments();

// -j N, --jobs N: the worker threads of a command that reads many files
// (the default it is given: one per core).
inline void addJobsOption(CLI::App& command, unsigned& jobs) {
    command
        .add_option("-j,--jobs", jobs, "worker threads that read the files (default: one per core)")
        ->check(CLI::Range(1u, 1024u));
}

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velmor::tool
