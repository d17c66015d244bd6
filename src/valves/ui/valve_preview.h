// SPDX-License-Identifier: GPL-3.0-or-later
// The valve dialog's preview of one cycle: the step traces of valves 1 to 4
// on a cyan field, drawn at fixed pixels of the dialog's client area.
#pragma once

#include <QColor>

#include "core/rect.h"
#include "platform/canvas.h"
#include "valves/valve_program.h"

namespace velmor {

inline constexpr Rect kValvePreviewRect{290, 38, 470, 145};
inline const QColor kValvePreviewField{128, 255, 255};
inline const QColor kValvePreviewTrace{0, 0, 255};

// The off level of valve k (0..3); its on level is 12 pixels higher.
constexpr int valvePreviewOffLevel(int k) { return 60 + 26 * k; }

// Fills and outlines the field, then draws one trace per valve 1 to 4,
// clipped to the field; one cycle spans its width.
void drawValvePreview(Canvas& canvas, const ValveProgram& program);

}  // namespace velmor
