// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Export CSV…" (111): the samples as CSV (files/csv_export.h) into
// a file chosen in the save dialog. The command is a plain function of the
// data, so any command module can offer it.
#pragma once

#include <QString>
#include <optional>

#include "core/method_params.h"
#include "files/point_collection.h"

class QWidget;

namespace velmor {

class Prompts;
class Session;
class WindowServices;

// Installs command 111 on the run in memory; the save dialog starts in the
// data directory. A run goes on meanwhile; what it stored by the time the
// name is chosen is written.
void installCsvExportCommand(Session& session, WindowServices& window);

// The save dialog (filter "CSV data (*.csv)", ".csv" added to a name typed
// without an extension), then the export. A failure is shown in a message
// box with the caption "Velmor": "Cannot write. Full disk." when the disk
// has too little room, otherwise the file and the reason. Answers the file
// written, or nothing (cancelled or failed).
std::optional<QString> exportCsvCommand(Prompts& prompts, QWidget* owner,
                                        const PointCollection& points, const MethodParams& method,
                                        const QString& directory = {});

}  // namespace velmor
