// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog template "DESCRIPTION_0": the measurement description (date,
// time, name, operator and six note lines) with OK and Cancel.
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

const DialogTemplate& descriptionDialogResource();

// The ten edits, in the order of the description's fields (date, time, name,
// operator, six note lines): kDescriptionFirstEdit + field.
inline constexpr int kDescriptionFirstEdit = 101;

}  // namespace velmor
