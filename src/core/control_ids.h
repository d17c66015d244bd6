// SPDX-License-Identifier: GPL-3.0-or-later
// The ids of the main window's own controls besides its command buttons
// (those carry their command's id, core/command_ids.h): the status fields of
// the top row and the four valve check boxes.
#pragma once

namespace velmor {

// The status fields, left to right.
namespace status_field {
inline constexpr int kStatus = 901;
inline constexpr int kVoltage = 902;
inline constexpr int kTime = 903;
inline constexpr int kCurrent = 904;
inline constexpr int kPoints = 905;
inline constexpr int kReadout = 906;
}  // namespace status_field

// The valve check boxes; box k (0..3) follows bit k of the valve byte.
namespace valve_box {
inline constexpr int kFirst = 801;
inline constexpr int kCount = 4;
constexpr int id(int k) { return kFirst + k; }
}  // namespace valve_box

}  // namespace velmor
