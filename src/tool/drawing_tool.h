// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-tool itself links no GUI library: the drawing commands (plot,
// report --pdf, quant --pdf) are done by velmor-tool-draw, the same commands built with
// the program's drawing code, which velmor-tool runs in its own place with
// the same arguments. It lies beside velmor-tool in the build tree and in
// the driver library's directory (lib/<multiarch>/velmor) when installed.
#pragma once

#include <string>
#include <vector>

namespace velmor::tool {

// Where velmor-tool-draw is for this program; empty when there is none.
std::string drawingToolPath();

// Replaces this process by velmor-tool-draw with the arguments main() was
// given. Returns only when that cannot be done, with the exit status to end
// with (the message is on stderr).
int runDrawingTool();

// Runs velmor-tool-draw with `arguments` (its name not among them) as a
// child of this process, in the same directory, its standard input and
// output /dev/null, its standard error this one's; returns its exit status,
// or -1 when it could not be run or did not end by itself (`problem` says
// why).
int runDrawingToolAsChild(const std::vector<std::string>& arguments, std::string& problem);

}  // namespace velmor::tool
