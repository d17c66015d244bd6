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

namespace velmor::tool {

struct ToolContext {
    std::function<int()> run;
};

using CommandAdder = void (*)(CLI::App& app, ToolContext& context);

// Called from a static initialiser in each command's file.
bool registerCommand(CommandAdder adder);

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velmor::tool
