#include "print/page_geometry.h"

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

}  // namespace velmor
