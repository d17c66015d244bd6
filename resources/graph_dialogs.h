// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the graph: "TIME_AXIS", "CURRENT_AXIS" and
// "GRAPH_SETUP".
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

// The two edits of "TIME_AXIS" and "CURRENT_AXIS".
inline constexpr int kAxisMinEdit = 101, kAxisMaxEdit = 102;

// Controls of "GRAPH_SETUP"; its mark-type radio buttons are
// kMarkNoneButton..kMarkSolidButton (graph/graph_setup_data.h).
namespace graph_setup_dialog {
inline constexpr int kPartition = 101;  // edit: the axis partition
inline constexpr int kMarkGroup = 102;
inline constexpr int kLine = 107;  // the colour buttons
inline constexpr int kMark = 108;
inline constexpr int kBackground = 109;
inline constexpr int kColorsGroup = 110;
}  // namespace graph_setup_dialog

const DialogTemplate& timeAxisDialogResource();
const DialogTemplate& currentAxisDialogResource();
const DialogTemplate& graphSetupDialogResource();

}  // namespace velmor
