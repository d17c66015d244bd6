// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/quant_output.h"

#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "core/read_file.h"
#include "core/safe_file.h"
#include "quant/result_tables.h"
#include "tool/tool_command.h"

namespace velmor::tool {

void addQuantOutputOptions(CLI::App& cmd, QuantOutputOptions& options) {
    cmd.add_option("--response", options.response, "peak height or area (default: height)")
        ->check(CLI::IsMember({"height", "area"}));
    cmd.add_option("--model", options.model,
                   "linear, origin, weighted-1/x, weighted-1/x2 or quadratic (default: linear)")
        ->check(CLI::IsMember({"linear", "origin", "weighted-1/x", "weighted-1/x2", "quadratic"}));
    auto* tsv = cmd.add_flag("--tsv", options.tsv, "tab-separated instead of comma-separated");
    cmd.add_flag("--json", options.json, "one JSON object with \"calibration\" and \"samples\"")
        ->excludes(tsv);
}

int printQuantResult(const QuantResult& result, const QuantOutputOptions& options,
                     const std::string& tableName, const std::vector<std::string>& moreProblems) {
    std::string text;
    if (options.json) {
        text = jsonText(resultsJson(result));
    } else {
        for (const std::string& line : calibrationSummary(result))
            std::cerr << "# " << line << "\n";
        text = resultsTable(result, options.tsv ? '\t' : ',');
    }
    std::cout.write(text.data(), std::streamsize(text.size()));
    auto problems = result.problems();
    problems.insert(problems.end(), moreProblems.begin(), moreProblems.end());
    for (const std::string& problem : problems) {
        std::cerr << "velmor-tool: " << tableName << ": " << problem << "\n";
    }
    return problems.empty() ? kExitOk : kExitFailure;
}

std::optional<std::string> unwritable(const std::string& path,
                                      const std::vector<std::string>& inputs) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) return path + ": this is a directory, not a file";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return path + ": this is not an ordinary file";
    for (const std::string& input : inputs)
        if (sameFile(input, path)) return path + ": this is the same file as " + input;
    if (auto err = checkCanCreateFileFor(path)) return err->message();
    return std::nullopt;
}

std::optional<std::string> unwritable(const std::string& path,
                                      std::initializer_list<std::string> inputs) {
    return unwritable(path, std::vector<std::string>(inputs));
}

namespace {
ResultsPdfWriter& resultsPdfWriter() {
    static ResultsPdfWriter writer = nullptr;
    return writer;
}
}  // namespace

bool registerResultsPdfWriter(ResultsPdfWriter writer) {
    resultsPdfWriter() = writer;
    return true;
}

ResultsPdfOutcome writeTableResultsPdf(const std::string& table, const std::string& pdf,
                                       const QuantOutputOptions& options,
                                       const std::vector<std::vector<InjectionPeak>>& injections) {
    if (!resultsPdfWriter()) return {false, false, "this build draws no pages"};
    return resultsPdfWriter()(table, pdf, options, injections);
}

std::string injectionsText(const std::vector<InjectionPeak>& row) {
    nlohmann::json out = nlohmann::json::array();
    for (const InjectionPeak& p : row) {
        const PeakResult& r = p.result;
        out.push_back({p.peak, p.flag, r.number, r.time, r.height, r.area, r.topIndex, r.startTime,
                       r.endTime});
    }
    // An object, not a bare array: the command line reads "[a,b]" as a list.
    return nlohmann::json{{"injections", out}}.dump();
}

std::optional<std::vector<InjectionPeak>> parseInjectionsText(const std::string& text,
                                                              const std::string& file) {
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object() || !object.contains("injections")) return std::nullopt;
    const nlohmann::json& in = object["injections"];
    if (!in.is_array()) return std::nullopt;
    std::vector<InjectionPeak> row;
    try {
        for (const nlohmann::json& p : in) {
            if (!p.is_array() || p.size() != 9) return std::nullopt;
            InjectionPeak peak;
            peak.file = file;
            peak.peak = p[0].get<int>();
            peak.flag = p[1].get<std::string>();
            peak.result = PeakResult{
                p[2].get<int>(),         p[3].get<double>(), p[4].get<double>(), p[5].get<double>(),
                p[6].get<std::size_t>(), p[7].get<double>(), p[8].get<double>()};
            row.push_back(std::move(peak));
        }
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return row;
}

}  // namespace velmor::tool
