// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool itself links no GUI library: the drawing commands (plot,
// report --pdf) are done by velmor-tool-draw, the same commands built with
// the program's drawing code, which velmor-tool runs in its own place with
// the same arguments. It lies beside velmor-tool in the build tree and in
// the driver library's directory (lib/<multiarch>/velmor) when installed.
#pragma once

#include <string>

namespace velmor::tool {

// Where velmor-tool-draw is for this program; empty when there is none.
std::string drawingToolPath();

// Replaces this process by velmor-tool-draw with the arguments main() was
// given. Returns only when that cannot be done, with the exit status to end
// with (the message is on stderr).
int runDrawingTool();

}  // namespace velmor::tool
