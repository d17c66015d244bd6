// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool import IN OUT.vlm [--params FROM.vlm] [--scale F]
// [--time-column C --current-column C]: a measuring-data file from another
// program's file, chosen by its content: an ANDI chromatography file
// (netCDF), Velmor's own CSV export (read back with its parameters), a CSV
// table with a header row (the two columns named), or a two-column text of
// another instrument (time in seconds, current in amperes).
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "core/number_text.h"
#include "core/read_file.h"
#include "files/andi_file.h"
#include "files/csv_import.h"
#include "files/data_file.h"
#include "files/sample_import.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

struct ImportOptions {
    std::string input, output, paramsFile, scale, timeColumn, currentColumn;
};

bool namedCdf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string suffix = path.substr(path.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return suffix == ".cdf";
}

int fail(const std::string& message) {
    std::cerr << "velmor-tool: " << message << "; nothing written\n";
    return kExitFailure;
}

// The run of the file, by its content; the message names the file.
std::variant<ImportedRun, std::string> readRun(const ImportOptions& o, const MethodParams& base) {
    auto read = readOrdinaryFile(o.input, kMaxAndiFileSize);
    if (auto* err = std::get_if<FileError>(&read)) return err->message();
    const FileContents& contents = std::get<FileContents>(read);
    const std::string& bytes = contents.bytes;
    const bool columns = !o.timeColumn.empty() || !o.currentColumn.empty();

    if (hasNetcdfSignature(bytes)) {
        if (contents.more)
            return o.input + ": the file is larger than " + std::to_string(kMaxAndiFileSize >> 20) +
                   " MiB, too large for one run";
        AndiImportOptions options;
        if (!o.scale.empty()) options.scale = parseNumber(o.scale);
        auto run = decodeAndiFile(bytes, base, options);
        if (auto* reason = std::get_if<std::string>(&run)) return o.input + ": " + *reason;
        return std::get<ImportedRun>(std::move(run));
    }
    if (namedCdf(o.input))
        return o.input +
               ": not an ANDI chromatography file: it does not start with the netCDF signature";
    if (!o.scale.empty()) return o.input + ": --scale is for ANDI files, this is a text";

    auto failed = [&o](const ImportError& err) {
        return o.input + ":" + std::to_string(err.line) + ": " + err.reason;
    };
    // A text longer than the part read is read again as a stream.
    std::optional<OrdinaryFile> file;
    std::unique_ptr<std::streambuf> in;
    if (contents.more) {
        auto opened = OrdinaryFile::open(o.input);
        if (auto* err = std::get_if<FileError>(&opened)) return err->message();
        file.emplace(std::get<OrdinaryFile>(std::move(opened)));
        in = std::make_unique<OrdinaryFileBuf>(*file);
    } else {
        in = std::make_unique<std::stringbuf>(bytes);
    }
    auto streamFailed = [&in]() {
        auto* stream = dynamic_cast<OrdinaryFileBuf*>(in.get());
        return stream && stream->failed();
    };
    std::variant<ImportedRun, ImportError> run = ImportError{};
    if (columns) {
        run = parseCsvTable(*in, base, CsvColumns{o.timeColumn, o.currentColumn});
    } else if (looksLikeVelmorCsv(bytes)) {
        run = parseVelmorCsv(*in, base);
    } else {
        ImportedRun text;
        text.params = base;
        if (auto err = parseSamples(*in, text.points))
            run = *err;
        else
            run = std::move(text);
    }
    if (streamFailed()) return o.input + ": the file cannot be read";
    if (auto* err = std::get_if<ImportError>(&run)) return failed(*err);
    return std::get<ImportedRun>(std::move(run));
}

int runImport(const ImportOptions& o) {
    if (o.timeColumn.empty() != o.currentColumn.empty()) {
        std::cerr << "velmor-tool: --time-column and --current-column go together\n";
        return kExitUsage;
    }
    if (!o.scale.empty()) {
        const auto scale = parseNumber(o.scale);
        if (!scale || *scale == 0) {
            std::cerr << "velmor-tool: --scale must be a number other than 0 (amperes per "
                         "detector unit), not '"
                      << o.scale << "'\n";
            return kExitUsage;
        }
    }
    MethodParams params = MethodParams::defaults();
    if (!o.paramsFile.empty()) {
        auto read = readDataFile(o.paramsFile);
        if (auto* err = std::get_if<FileError>(&read)) return fail(err->message());
        params = std::get<DataFileContents>(read).method.params;
    }
    for (const std::string* from : {&o.input, &o.paramsFile}) {
        if (!from->empty() && sameFile(*from, o.output)) {
            std::cerr << "velmor-tool: " << o.output << ": this is the same file as " << *from
                      << "; nothing written\n";
            return kExitFailure;
        }
    }
    auto run = readRun(o, params);
    if (auto* message = std::get_if<std::string>(&run)) return fail(*message);
    const ImportedRun& imported = std::get<ImportedRun>(run);
    if (auto err = writeDataFile(o.output, imported.points, imported.params)) {
        std::cerr << "velmor-tool: " << err->message() << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

void addImportCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand(
        "import",
        "Make a measuring-data file from an ANDI chromatography file (.cdf), Velmor's CSV "
        "export, a CSV table or a two-column text (s, A)");
    auto o = std::make_shared<ImportOptions>();
    cmd->add_option("IN", o->input,
                    "ANDI file, CSV file, or text with time in seconds and current in amperes "
                    "per line (the kind is read from the content)")
        ->required();
    cmd->add_option("OUT", o->output, "measuring-data file to write (.vlm)")->required();
    cmd->add_option("--params", o->paramsFile, "take the parameters of this measuring-data file");
    cmd->add_option("--scale", o->scale,
                    "ANDI files whose detector unit is not a current: amperes per unit");
    cmd->add_option("--time-column", o->timeColumn,
                    "CSV with a header row: the column of the time in seconds (name, or number "
                    "from 1)");
    cmd->add_option("--current-column", o->currentColumn,
                    "CSV with a header row: the column of the current in amperes (name, or "
                    "number from 1)");
    cmd->callback([&context, o] { context.run = [o] { return runImport(*o); }; });
}

const bool registered = registerCommand(&addImportCommand);

}  // namespace

}  // namespace velmor::tool
