// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool valves FILE: the valve program of a method's set-up, one line
// per field and per switching step, patterns as 8 binary digits (valve 8
// leftmost). FILE is a measuring-data file (.vlm) or a velmor.ini, whose
// current method is used.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "core/configuration.h"
#include "files/data_file.h"
#include "tool/json_records.h"
#include "tool/tool_command.h"
#include "valves/valve_program.h"

namespace velmor::tool {

namespace {

std::string bits(std::uint8_t pattern) {
    std::string text(8, '0');
    for (int k = 0; k < 8; ++k)
        if (pattern & (1u << k)) text[7 - k] = '1';
    return text;
}

// The shortest text that reads back as the same double.
std::string shortest(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

bool isDataFileName(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".vlm";
}

// The set-up of the method the file holds, or nothing (message on stderr).
std::optional<ValveSetup> readValveSetup(const std::string& path) {
    if (isDataFileName(path)) {
        auto read = readDataFile(path);
        if (auto* err = std::get_if<FileError>(&read)) {
            std::cerr << "velmor-tool: " << err->message() << "\n";
            return std::nullopt;
        }
        return std::get<DataFileContents>(read).method.params.valveSetup();
    }
    const auto record = readConfigRecord(path);
    if (!record) return std::nullopt;
    return configurationFromRecord(*record).method.valveSetup();
}

void printProgram(const ValveProgram& program, std::ostream& out) {
    out << "stop\t" << bits(program.stopPattern) << "\n";
    out << "pause\t" << bits(program.pausePattern) << "\n";
    out << "cycle\t" << shortest(program.cycleLength) << "\n";
    out << "cycles\t" << program.cycleCount << "\n";
    for (const ValveStep& step : program.steps)
        out << shortest(step.time) << "\t" << bits(step.pattern) << "\n";
}

void addValvesCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "valves", "Print the valve program of a .vlm file or of velmor.ini's current method");
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "measuring-data file (.vlm) or velmor.ini")->required();
    cmd->callback([&context, file] {
        context.run = [file]() -> int {
            const auto setup = readValveSetup(*file);
            if (!setup) return kExitFailure;
            const auto program = buildValveProgram(*setup);
            if (!program) {
                std::cerr << "Program data error\n";
                return kExitFailure;
            }
            printProgram(*program, std::cout);
            return kExitOk;
        };
    });
}

const bool registered = registerCommand(&addValvesCommand);

}  // namespace

}  // namespace velmor::tool
