// SPDX-License-Identifier: GPL-3.0-or-later
// The codes of the program's message table (ShowMessageCode): each names one
// message box with its text, caption, icon and buttons, kept in the window.
#pragma once

namespace velmor::message_code {

inline constexpr int kSystemNotReady = 1;
inline constexpr int kSystemInUse = 2;
inline constexpr int kSaveChanges = 3;
inline constexpr int kFullDisk = 4;
inline constexpr int kInvalidCurrent = 5;
inline constexpr int kInvalidTime = 7;
inline constexpr int kInvalidPeriod = 8;
inline constexpr int kInvalidVoltage = 9;
inline constexpr int kInvalidDamping = 10;
inline constexpr int kDoNotChange = 100;  // before the calibration editor

}  // namespace velmor::message_code
