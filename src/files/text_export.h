// SPDX-License-Identifier: GPL-3.0-or-later
// The text export: a header with the description and the main parameters,
// then one tab-separated line per sample in the units of the graph axes.
// Lines end with CR LF; texts are written as stored (Windows-1252).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/method_params.h"
#include "core/units.h"
#include "files/point_collection.h"
#include "files/save_error.h"

namespace velmor {

// The export needs this much free space: one byte per sample and 1000 more.
std::uint64_t textExportMinFreeSpace(std::size_t points);

// The whole text of the export (18 header lines, then one line per sample).
std::string formatTextExport(const PointCollection& points, const MethodParams& params,
                             const AxisRange& timeAxis, const AxisRange& currentAxis);

// Checks the free space, then writes the export through the save helper: a
// file that cannot be written is never left half-written, and an older
// file of that name stays as it was.
// A device or pipe at `path` is written into instead (see writeOutputFile).
std::optional<SaveError> exportText(const std::string& path, const PointCollection& points,
                                    const MethodParams& params, const AxisRange& timeAxis,
                                    const AxisRange& currentAxis);

}  // namespace velmor
