// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Export ANDI…" (113): the run as an ANDI chromatography file
// (files/andi_file.h) with the peak table of the report's analysis, into a
// file chosen in the save dialog.
#pragma once

#include <QString>
#include <optional>

#include "core/method_params.h"
#include "files/point_collection.h"
#include "report/peak_analysis.h"

class QWidget;

namespace velmor {

class Prompts;
class Session;
class WindowServices;

// Installs cmd::kExportAndi on the run in memory, with the report settings of
// the session; the save dialog starts in the data directory.
void installAndiExportCommand(Session& session, WindowServices& window);

// The save dialog (filter "ANDI chromatography (*.cdf)", ".cdf" added to a
// name typed without an extension), then the export. A run without samples,
// a peak table that cannot be made ("Calculated" without a parabola top; the
// file is written without it) and a failure are said in a message box with
// the caption "Velmor". Answers the file written, or nothing.
std::optional<QString> exportAndiCommand(Prompts& prompts, QWidget* owner,
                                         const PointCollection& points, const MethodParams& method,
                                         const PeakSettings& settings,
                                         const QString& directory = {});

}  // namespace velmor
