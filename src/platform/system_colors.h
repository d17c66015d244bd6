// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the window system that the pictures use besides their own
// settings, in one place: the face of buttons (the button-row box of the
// graph frame) and the window colour (the client area, and the background of
// the graph labels, so they blend with the window).
#pragma once

#include <QColor>

namespace velmor {

enum class SysColor { ButtonFace, Window, WindowText };

QColor systemColor(SysColor which);

}  // namespace velmor
