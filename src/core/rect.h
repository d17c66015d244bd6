// SPDX-License-Identifier: GPL-3.0-or-later
// Rect: a rectangle of the drawing rules Velmor's pictures are defined in:
// left and top are inside, right and bottom are not (the right column and
// the bottom row are outside), so width = right - left. No Qt here, so model
// code (plot geometry, page geometry) can hand rectangles to a Canvas.
#pragma once

namespace velmor {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Rect intersected(const Rect& o) const {
        Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top,
               right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
        if (r.isEmpty()) return Rect{};
        return r;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace velmor
