// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated instrument's calibration file nivral.ini.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto s =
        nivral::parseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    // What the simulator relies on: values within their ranges.
    if (s.injectionValve < 1 || s.injectionValve > 4) __builtin_trap();
    if (!std::isfinite(s.conversionMs) || s.conversionMs < 0 || !(s.widthS > 0) || !(s.tailS > 0) ||
        !(s.rangeUa > 0))
        __builtin_trap();
    return 0;
}
