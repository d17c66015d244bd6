// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/run_files.h"

#include <filesystem>
#include <map>

namespace velmor {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string defaultRunOf(const std::string& tablePath) {
    const std::string tail = ".samples.csv";
    if (endsWith(tablePath, tail))
        return tablePath.substr(0, tablePath.size() - tail.size()) + ".vlm";
    return fs::path(tablePath).replace_extension(".vlm").string();
}

std::string defaultTableOf(const std::string& runPath) {
    return fs::path(runPath).replace_extension(".samples.csv").string();
}

std::optional<std::string> resolveRunFile(const std::string& rowFile, const std::string& tablePath,
                                          const std::vector<std::string>& givenRuns,
                                          const std::optional<std::string>& defaultRun) {
    if (rowFile.empty()) return defaultRun;
    for (const std::string& run : givenRuns) {
        if (run == rowFile) return run;
    }
    for (const std::string& run : givenRuns) {
        if (fs::path(run).filename() == fs::path(rowFile).filename()) return run;
    }
    const fs::path file(rowFile);
    if (file.is_absolute()) return rowFile;
    return (fs::path(tablePath).parent_path() / file).lexically_normal().string();
}

namespace {

std::string canonicalOrAsGiven(const std::string& path) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

}  // namespace

bool sameRunFile(const std::string& a, const std::string& b) {
    return canonicalOrAsGiven(a) == canonicalOrAsGiven(b);
}

void unifyRunNames(SampleTable& table,
                   const std::function<std::optional<std::string>(const std::string&)>& pathOf) {
    std::map<std::string, std::string> keyOfText;  // a row's file text -> the run's text
    std::map<std::string, std::string> keyOfRun;   // the run's resolved path -> its text
    for (SampleRow& row : table.rows) {
        if (const auto known = keyOfText.find(row.file); known != keyOfText.end()) {
            row.file = known->second;
            continue;
        }
        const auto path = pathOf(row.file);
        if (!path) {
            keyOfText[row.file] = row.file;
            continue;
        }
        const auto run = keyOfRun.emplace(canonicalOrAsGiven(*path), row.file).first;
        keyOfText[row.file] = run->second;
        row.file = run->second;
    }
}

}  // namespace velmor
