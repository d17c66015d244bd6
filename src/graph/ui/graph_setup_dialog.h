// SPDX-License-Identifier: GPL-3.0-or-later
// The graph set-up dialog "GRAPH_SETUP": grid style, partition and the three
// colours, with a small live preview drawn from the dialog's own copy.
#pragma once

class QWidget;

namespace velmor {

class Canvas;
class DialogRunner;
class Prompts;
class GlobalSettings;
class GraphSetupData;

// Runs the dialog on the graph block of `settings`; the block is handed back
// only when the dialog ends with OK (the return value).
bool runGraphSetup(DialogRunner& runner, Prompts& prompts, QWidget* owner,
                   GlobalSettings& settings);

// The preview at its fixed pixels of the dialog's client area.
void drawSetupPreview(Canvas& canvas, const GraphSetupData& data);

}  // namespace velmor
