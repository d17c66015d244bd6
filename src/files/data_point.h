// SPDX-License-Identifier: GPL-3.0-or-later
// DataPoint: one stored sample, (time in seconds, current in amperes without
// the method's current shift), both Real6 values. Created once, never changed.
#pragma once

namespace velmor {

struct DataPoint {
    double time = 0.0;
    double current = 0.0;
    friend bool operator==(const DataPoint&, const DataPoint&) = default;
};

}  // namespace velmor
