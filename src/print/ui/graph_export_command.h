// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Export graph…" (110): the graph of the run in memory as the
// printout's page (PDF), the window's graph as an image (PNG at the window's
// size, twice it or a size typed in) or as a drawing (SVG).
#pragma once

namespace velmor {

class Session;
class WindowServices;

// Installs command 110 (print/ui/graph_export.h does the work); the save
// dialog starts in the data directory with the filter chosen last, and the
// run's own data file is never written over. A run goes on meanwhile; the
// graph holds what it stored by the time the name is chosen.
void installGraphExportCommand(Session& session, WindowServices& window);

}  // namespace velmor
