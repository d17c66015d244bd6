// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/setup_preview.h"

#include <cmath>

namespace velmor {

std::array<std::pair<int, int>, 97> previewCurvePoints() {
    std::array<std::pair<int, int>, 97> points{};
    for (int k = 0; k <= 96; ++k) {
        // Round to nearest; no sample of this curve lies exactly halfway.
        const int dy = int(std::lround(std::sin(double(k) / 15.0) * 30.0));
        points[std::size_t(k)] = {137 + k, 83 - dy};
    }
    return points;
}

}  // namespace velmor
