// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/tool_drawing.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/text_encoding.h"

namespace velmor::tool {

// Provides what drawing without a window needs: a QApplication with no display, and a data file
// loaded together with the settings and its axes. The platform variable must be set before
// QApplication is constructed, because Qt chooses its platform plug-in there. Qt goes on using
// argc and argv afterwards, so members are passed and not locals.
OffscreenApplication::OffscreenApplication() {
    // The tool never shows a window; a display that is there is not used.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = std::make_unique<QApplication>(argc_, argv_);
}

OffscreenApplication::~OffscreenApplication() = default;

std::unique_ptr<LoadedRun> loadRun(const std::string& file) {
    auto run = std::make_unique<LoadedRun>();
    auto read = readDataFile(file);
    if (auto* err = std::get_if<FileError>(&read)) {
        std::cerr << "velmor-tool: " << err->message() << "\n";
        return nullptr;
    }
    run->contents = std::move(std::get<DataFileContents>(read));
    auto loaded = loadConfiguration(".");  // no velmor.ini gives the defaults
    if (auto* err = std::get_if<ConfigLoadError>(&loaded)) {
        std::cerr << "velmor-tool: " << err->message() << "\n";
        return nullptr;
    }
    run->settings = std::get<Configuration>(loaded).settings;
    const MethodParams& params = run->contents.method.params;
    // The axes come from the data file's own method; velmor.ini supplies only the settings.
    run->time = timeAxisOrDefault(params);
    run->current = currentAxisOrDefault(params);
    // Only the last part of the path is kept: data/run.vlm gives run.vlm.
    run->fileName = utf8ToCp1252Lossy(std::filesystem::path(file).filename().string());
    return run;
}

}  // namespace velmor::tool
