// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons a message box returns, as the program's message table and the
// model's questions use them.
#pragma once

namespace velmor {

inline constexpr int kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7;
// The third button of the start-up offer of a run left behind ("Delete").
inline constexpr int kAnswerDelete = 100;

}  // namespace velmor
