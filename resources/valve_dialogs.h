// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates of the valves and methods: "VALVES" (the valve
// program, with room at fixed pixels for its preview), "METHOD_INSERT" and
// "METHOD_DELETE".
#pragma once

#include "platform/dialog_template.h"

namespace velmor {

// Controls of "VALVES": check boxes 101 + k (stopped) and 109 + k (paused),
// switching lists 117 + k for valves k = 0..7 (valves 5 to 8 lie outside
// the visible area), cycle length 125 and number of cycles 126.
namespace valves_dialog {
inline constexpr int kStopFirst = 101;
inline constexpr int kPauseFirst = 109;
inline constexpr int kTimesFirst = 117;
inline constexpr int kCycle = 125;
inline constexpr int kCycles = 126;
inline constexpr int kTimesLength = 100;
inline constexpr int kCycleLength = 20;
}  // namespace valves_dialog

// The name edit of "METHOD_INSERT" and the number edit of "METHOD_DELETE".
inline constexpr int kMethodDialogEdit = 101;

const DialogTemplate& valvesTemplate();
const DialogTemplate& methodInsertTemplate();
const DialogTemplate& methodDeleteTemplate();

}  // namespace velmor
