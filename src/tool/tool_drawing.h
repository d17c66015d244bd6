// SPDX-License-Identifier: GPL-3.0-or-later
// What velmor-tool's drawing commands (plot, report --pdf) share: a Qt GUI
// application on the offscreen platform (fonts and images, never a
// display), and a measuring-data file read with the settings of velmor.ini
// in the current directory (the defaults when there is none).
#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "core/configuration.h"
#include "core/units.h"
#include "files/data_file.h"

namespace velmor::tool {

class OffscreenApplication {
  public:
    OffscreenApplication();
    ~OffscreenApplication();
    OffscreenApplication(const OffscreenApplication&) = delete;
    OffscreenApplication& operator=(const OffscreenApplication&) = delete;

  private:
    int argc_ = 1;
    char name_[12] = "velmor-tool";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

struct LoadedRun {
    DataFileContents contents;
    GlobalSettings settings = GlobalSettings::defaults();
    AxisRange time, current;
    std::string fileName;  // single-byte text, without directory
};

// Reads `file` and velmor.ini; a problem is written to stderr (nothing then).
std::unique_ptr<LoadedRun> loadRun(const std::string& file);

}  // namespace velmor::tool
