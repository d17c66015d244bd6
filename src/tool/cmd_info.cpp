// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool info FILE.vlm: a short summary of a measuring-data file for a
// person: samples, duration, current range, method texts, description.
#include <algorithm>
#include <charconv>
#include <iostream>

#include "core/text_encoding.h"
#include "files/data_file.h"
#include "tool/tool_command.h"

namespace velmor::tool {

namespace {

// Six significant digits, C locale: enough for a person.
std::string readable(double value) {
    char buffer[64];
    // to_chars ignores the locale and writes no terminating zero, so the string is built from the
    // returned end. For example, 0.00000123456789 gives 1.23457e-06.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// The quotes make an empty text or stray spaces visible in the summary.
std::string quoted(const std::string& stored) { return "\"" + cp1252ToUtf8(stored) + "\""; }

// Prints the summary from contents already read; texts stored as Windows-1252 are converted to
// UTF-8 on the way out.
void printInfo(const std::string& path, const DataFileContents& contents) {
    const auto& points = contents.points;
    const MethodParams& m = contents.method.params;
    std::cout << "File:            " << path << "\n";
    std::cout << "Samples:         " << points.size() << "\n";
    // Without points there is no last sample and no minimum to dereference, so both lines are left
    // out.
    if (!points.empty()) {
        // Compares signed currents, not magnitudes: with -3e-06 and 1e-06 the range runs from
        // -3e-06 to 1e-06.
        const auto [lo, hi] = std::minmax_element(
            points.begin(), points.end(),
            [](const DataPoint& a, const DataPoint& b) { return a.current < b.current; });
        // The duration is the time of the last sample, not the span between samples: samples from
        // 0.5 s to 10 s print 10 s, with 0.5 s named as the first.
        std::cout << "Duration:        " << readable(points.back().time) << " s (first sample at "
                  << readable(points[0].time) << " s)\n";
        std::cout << "Current range:   " << readable(lo->current) << " A to "
                  << readable(hi->current) << " A (without the current shift)\n";
    }
    std::cout << "Time axis:       " << quoted(m.timeMinText()) << " to " << quoted(m.timeMaxText())
              << "\n";
    std::cout << "Current axis:    " << quoted(m.currentMinText()) << " to "
              << quoted(m.currentMaxText()) << "\n";
    std::cout << "Output voltage:  " << quoted(m.voltageText()) << "\n";
    std::cout << "Current shift:   " << readable(m.currentShift()) << " A\n";
    std::cout << "Damping:         " << m.damping() << "\n";
    std::cout << "Period:          " << readable(m.period()) << " s\n";
    static const char* const kLabels[] = {
        "Date:            ", "Time:            ", "Name:            ", "Operator:        "};
    for (int i = 0; i < 4; ++i)
        std::cout << kLabels[i] << cp1252ToUtf8(m.descriptionLine(i)) << "\n";
    for (int i = 4; i < MethodParams::kDescriptionLines; ++i)
        std::cout << "Note " << (i - 3) << ":          " << cp1252ToUtf8(m.descriptionLine(i))
                  << "\n";
    if (contents.trailingBytes > 0)
        std::cout << "Note: " << contents.trailingBytes
                  << " bytes after the parameter object are ignored\n";
}

// Stores the job that reads the file and passes it to printInfo; a read error is reported before
// any summary line appears.
void addInfoCommand(CLI::App& app, ToolContext& context) {
    auto* cmd = app.add_subcommand("info", "Summarise a measuring-data file (.vlm)");
    auto file = std::make_shared<std::string>();
    cmd->add_option("FILE", *file, "measuring-data file")->required();
    cmd->callback([&context, file] {
        context.run = [file]() -> int {
            auto read = readDataFile(*file);
            if (auto* err = std::get_if<FileError>(&read)) {
                std::cerr << "velmor-tool: " << err->message() << "\n";
                return kExitFailure;
            }
            printInfo(*file, std::get<DataFileContents>(read));
            return kExitOk;
        };
    });
}

const bool registered = registerCommand(&addInfoCommand);

}  // namespace

}  // namespace velmor::tool
