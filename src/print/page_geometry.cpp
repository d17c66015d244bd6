// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/page_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "print/page_setup_data.h"

namespace velmor {

namespace {

// Rounded half to even, and held within +-2^29 pixels, so that sizes from a
// damaged velmor.ini cannot wrap around or overflow the frame arithmetic.
int nearestPixel(double v) {
    const std::int64_t r = roundHalfEven(v);
    constexpr std::int64_t kLimit = 1 << 29;
    return int(r < -kLimit ? -kLimit : r > kLimit ? kLimit : r);
}

}  // namespace

Rect pageRect(double leftCm, double topCm, double widthCm, double heightCm, int dpiX, int dpiY) {
    const double perCmX = dpiX / 2.54, perCmY = dpiY / 2.54;
    Rect r;
    r.left = nearestPixel(leftCm * perCmX);
    r.right = nearestPixel((leftCm + widthCm) * perCmX);
    r.top = nearestPixel(topCm * perCmY);
    r.bottom = nearestPixel((topCm + heightCm) * perCmY);
    return r;
}

Rect pageRect(const PageSetupData& setup, int dpiX, int dpiY) {
    return pageRect(setup.leftMargin(), setup.topMargin(), setup.frameWidth(), setup.frameHeight(),
                    dpiX, dpiY);
}

FontRecord printerFont(const FontRecord& font, int dpiY) {
    FontRecord f = font;
    const std::int64_t h = roundHalfEven(double(font.height()) * dpiY * 0.01);
    f.setHeight(std::int16_t(h < -32768 ? -32768 : h > 32767 ? 32767 : h));
    return f;
}

int pagePenWidth(int dpiX, int dpiY) {
    const double pixels = kPagePenMillimetres * std::max(dpiX, dpiY) / 25.4;
    // A hair below a whole pixel (0.25 mm at 101.6 dpi) stays that pixel.
    return std::max(1, int(std::ceil(pixels - 1e-9)));
}

}  // namespace velmor
