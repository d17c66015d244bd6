// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool dump FILE.vlm: a measuring-data file as JSON, numbers exact.
#include <iostream>

#include "files/data_file.h"
#include "tool/json_records.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

// Adds a subcommand that reads a whole measuring-data file and prints header values, points and
// method parameters as one JSON object. The callback only stores a job in context.run; reading,
// converting and printing happen when that job is called. Nothing reaches standard output until
// the complete object has been built, so a read error leaves it empty.
void addDumpCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand("dump", "Print a measuring-data file (.vlm) as JSON");
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "measuring-data file")->required();
    cmd->callback([&context, file] {
        context.run = [file]() -> int {
            auto read = readDataFile(*file);
            if (auto* err = std::get_if<FileError>(&read)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            const auto& contents = std::get<DataFileContents>(read);
            // The header's words in file order; the method object as "config" prints it.
            nlohmann::ordered_json points = nlohmann::ordered_json::array();
            // A point with time 0.5 and current 2 becomes the pair [0.5,2.0]; a file without
            // points gives an empty array, not null.
            for (const DataPoint& p : contents.points)
                points.push_back(nlohmann::ordered_json::array({p.time, p.current}));
            nlohmann::ordered_json out;
            out["Count"] = contents.count;
            out["Limit"] = contents.limit;
            out["Delta"] = contents.delta;
            out["points"] = std::move(points);
            // Goes through text because methodToJson's result is parsed again as ordered_json,
            // which keeps the keys in the order they were printed.
            out["method"] =
                nlohmann::ordered_json::parse(methodToJson(contents.method.params).dump());
            std::cout << out.dump(2) << "\n";
            return kExitOk;
        };
    });
}

const bool registered = registerCommand(&addDumpCommand);

}  // namespace

}  // namespace velmor::tool
