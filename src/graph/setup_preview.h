// SPDX-License-Identifier: GPL-3.0-or-later
// The little picture of the graph set-up dialog: a framed plot with three
// grid lines each way and a sine curve, at fixed pixels of the dialog.
#pragma once

#include <array>
#include <utility>

#include "graph/graph_geometry.h"

namespace velmor {

inline constexpr Rect kPreviewFrame{136, 38, 234, 128};
inline constexpr std::array<int, 3> kPreviewGridRows{61, 83, 105};       // from x 137 to 233
inline constexpr std::array<int, 3> kPreviewGridColumns{161, 185, 209};  // from y 39 to 127
inline constexpr int kPreviewLineLeft = 137, kPreviewLineRight = 233;
inline constexpr int kPreviewLineTop = 39, kPreviewLineBottom = 127;

// The curve starts at (137, 83); point k (0..96) is
// (137 + k, 83 - Round(sin(k / 15) x 30)).
inline constexpr std::pair<int, int> kPreviewCurveStart{137, 83};
std::array<std::pair<int, int>, 97> previewCurvePoints();

}  // namespace velmor
