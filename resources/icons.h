// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icons, drawn in code: "ICON_1" (the window and the about box:
// a current peak on a recorder screen) and "ICON_2" (the about box: a flow
// cell with its valve).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <string_view>

class QPainter;

namespace velmor {

// Draws the named icon into the square (0, 0, size, size) of `painter`
// (a pixmap, an image or an SVG generator); false for an unknown name.
bool paintVelmorIcon(QPainter& painter, std::string_view name, int size);

// A 32 x 32 (or `size`) picture of the named icon; an empty pixmap for an unknown name.
QPixmap velmorIconPixmap(std::string_view name, int size = 32);
// The icon with its usual sizes.
QIcon velmorIcon(std::string_view name);

}  // namespace velmor
