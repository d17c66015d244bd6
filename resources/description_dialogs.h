// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog template "DESCRIPTION_0": the measurement description (date,
// time, name, operator and six note lines) with OK and Cancel.
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

const DialogTemplate& descriptionDialogResource();

}  // namespace velmor
