// SPDX-License-Identifier: GPL-3.0-or-later
// The axis dialogs "TIME_AXIS" and "CURRENT_AXIS": the two texts of an axis,
// accepted only when they parse; a refused pair keeps the dialog open.
#pragma once

class QWidget;

namespace velmor {

class DialogRunner;
class Prompts;
class MethodParams;
struct AxisRange;

// True when OK replaced the two texts of `method` and the parsed `axis`;
// false after Cancel (nothing changed).
bool editTimeAxis(DialogRunner& runner, Prompts& prompts, QWidget* owner, MethodParams& method,
                  AxisRange& timeAxis);
bool editCurrentAxis(DialogRunner& runner, Prompts& prompts, QWidget* owner, MethodParams& method,
                     AxisRange& currentAxis);

}  // namespace velmor
