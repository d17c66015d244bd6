// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of printing: "PAGE_SETUP" (frame size, margins, font
// and line colour of the printouts), "PIABORT" (the modeless box shown
// while a report prints, with its Cancel button) and "PNG_SIZE" (the size in
// pixels of a graph image exported at a size typed in).
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

const DialogTemplate& pageSetupDialogResource();
const DialogTemplate& printAbortDialogResource();
const DialogTemplate& pngSizeDialogResource();

// Control ids.
inline constexpr int kPageFrameWidthEdit = 101, kPageFrameHeightEdit = 102,
                     kPageLeftMarginEdit = 103, kPageTopMarginEdit = 104,
                     kPageSelectFontButton = 105, kPageLineColorButton = 106;
inline constexpr int kAbortText = 101, kAbortCancelButton = 102;
inline constexpr int kPngWidthEdit = 101, kPngHeightEdit = 102;

}  // namespace velmor
