// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Export graph…" (110): the graph of the run in memory as the
// printout's page (PDF), the window's graph as an image (PNG at the window's
// size, twice it or a size typed in) or as a drawing (SVG).
#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "drawing/graph_export.h"

class QWidget;

namespace velmor {

class DialogRunner;
class Prompts;
class Session;
class WindowServices;

// The size dialog of an image exported at a size typed in ("PNG_SIZE"),
// opened on `initial`; nothing when cancelled. Sizes outside
// kMinGraphPicture..kMaxGraphPicture are refused with a message box and the
// dialog stays open.
std::optional<QSize> askGraphPictureSize(DialogRunner& dialogs, Prompts& prompts, QWidget* owner,
                                         QSize initial);

// Where the "Export graph" command writes, and what it keeps from one
// export to the next.
struct GraphExportPlace {
    QString directory;    // where the save dialog starts
    QString runFile;      // the run's own data file, never written over (empty: none)
    int filterIndex = 1;  // the filter offered; afterwards the one chosen (after Cancel too)
};

// The "Export graph" command: the save dialog with the filters "PDF page",
// "PNG image", "PNG image, double size", "SVG drawing" and "PNG image, size
// typed in" (which asks the size, askGraphPictureSize), then the export. The
// chosen filter gives the format and, to a name without one of the three
// extensions, its extension (asking before that name is replaced); a name
// with one of them is written in its format. A failure is shown in a
// message box (caption "Velmor", stop icon). `windowGraph` is the window's
// graph picture size (graphPictureSize of its client area). Answers the
// file written, or nothing.
std::optional<QString> exportGraphCommand(Prompts& prompts, DialogRunner& dialogs, QWidget* owner,
                                          const GraphData& data, QSize windowGraph,
                                          GraphExportPlace& place);
std::optional<QString> exportGraphCommand(Prompts& prompts, DialogRunner& dialogs, QWidget* owner,
                                          const GraphData& data, QSize windowGraph,
                                          const QString& directory = {});

// Installs cmd::kExportGraph (drawing/graph_export.h draws); the save
// dialog starts in the data directory with the filter chosen last, and the
// run's own data file is never written over. A run goes on meanwhile; the
// graph holds what it stored by the time the name is chosen.
void installGraphExportCommand(Session& session, WindowServices& window);

}  // namespace velmor
