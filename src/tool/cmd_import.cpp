// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool import IN.txt OUT.vlm [--params FROM.vlm]: a measuring-data
// file from a two-column text of another instrument (time in seconds,
// current in amperes), so its data can be analysed in Velmor.
#include <iostream>
#include <string>

#include "core/read_file.h"
#include "files/data_file.h"
#include "files/sample_import.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

void addImportCommand(CLI::App& app, ToolContext& context) {
    auto* cmd =
        app.add_subcommand("import", "Make a measuring-data file from a two-column text (s, A)");
    auto input = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    auto paramsFile = std::make_shared<std::string>();
    cmd->add_option("IN", *input, "text file: time in seconds and current in amperes per line")
        ->required();
    cmd->add_option("OUT", *output, "measuring-data file to write (.vlm)")->required();
    cmd->add_option("--params", *paramsFile, "take the parameters of this measuring-data file");
    cmd->callback([&context, input, output, paramsFile] {
        context.run = [input, output, paramsFile]() -> int {
            MethodParams params = MethodParams::defaults();
            if (!paramsFile->empty()) {
                auto read = readDataFile(*paramsFile);
                if (auto* err = std::get_if<FileError>(&read)) {
                    std::cerr << "velmor-tool: " << err->message() << "\n";
                    return kExitFailure;
                }
                params = std::get<DataFileContents>(read).method.params;
            }
            for (const std::string* from : {input.get(), paramsFile.get()}) {
                if (!from->empty() && sameFile(*from, *output)) {
                    std::cerr << "velmor-tool: " << *output << ": this is the same file as "
                              << *from << "; nothing written\n";
                    return kExitFailure;
                }
            }
            auto opened = OrdinaryFile::open(*input);
            if (auto* err = std::get_if<FileError>(&opened)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            OrdinaryFileBuf in(std::get<OrdinaryFile>(opened));
            PointCollection points;
            auto err = parseSamples(in, points);
            if (!err && in.failed()) err = ImportError{0, "the file cannot be read"};
            if (err) {
                std::cerr << "velmor-tool: " << *input << ":" << err->line << ": " << err->reason
                          << "; nothing written\n";
                return kExitFailure;
            }
            if (auto err = writeDataFile(*output, points, params)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            return kExitOk;
        };
    });
}

const bool registered = registerCommand(&addImportCommand);

}  // namespace

}  // namespace velmor::tool
