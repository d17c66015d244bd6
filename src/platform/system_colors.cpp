// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_colors.h"

#include <QApplication>
#include <QPalette>

#include "platform/window_surface.h"

namespace velmor {

QColor systemColor(SysColor which) {
    switch (which) {
        case SysColor::ButtonFace:
            return QApplication::palette().color(QPalette::Button);
        case SysColor::Window:
            return WindowSurface::backgroundColor();
        case SysColor::WindowText:
            return QColor(Qt::black);
    }
    return QColor(Qt::black);
}

}  // namespace velmor
