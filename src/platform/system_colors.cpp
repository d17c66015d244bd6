// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace velmor {

QColor systemColor(SysColor which) {
    switch (which) {
        case SysColor::ButtonFace:
            return QGuiApplication::palette().color(QPalette::Button);
        case SysColor::Window:
            return QColor(255, 255, 255);
        case SysColor::WindowText:
            return QColor(Qt::black);
    }
    return QColor(Qt::black);
}

}  // namespace velmor
