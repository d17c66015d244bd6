// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool config [FILE]: the configuration record as JSON.
#include <filesystem>
#include <iostream>

#include "core/configuration.h"
#include "tool/json_records.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

void addConfigCommand(CLI::App& app, ToolContext& context) {
    auto* cmd =
        app.add_subcommand("config", "Print velmor.ini as JSON (the defaults when there is none)");
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file,
                    "configuration file (default: velmor.ini in the current directory)");
    cmd->callback([&context, file] {
        context.run = [file]() -> int {
            Configuration config;
            namespace fs = std::filesystem;
            if (file->empty()) {
                auto loaded = loadConfiguration(".");
                if (auto* err = std::get_if<ConfigLoadError>(&loaded)) {
                    std::cerr << "velmor-tool: " << err->message() << "\n";
                    return kExitFailure;
                }
                config = std::get<Configuration>(loaded);
            } else {
                auto record = readConfigRecord(*file);
                if (!record) return kExitFailure;
                config = configurationFromRecord(*record);
            }
            std::cout << configToJson(config.image).dump(2) << "\n";
            return kExitOk;
        };
    });
}

const bool registered = registerCommand(&addConfigCommand);

}  // namespace

}  // namespace velmor::tool
