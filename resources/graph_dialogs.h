// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the graph: "TIME_AXIS", "CURRENT_AXIS" and
// "GRAPH_SETUP".
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

const DialogTemplate& timeAxisDialogResource();
const DialogTemplate& currentAxisDialogResource();
const DialogTemplate& graphSetupDialogResource();

}  // namespace velmor
