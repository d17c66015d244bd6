// SPDX-License-Identifier: GPL-3.0-or-later
// SystemWallClock: the WallClock of the running program, the local date and
// time of the system clock.
#pragma once

#include <ctime>

#include "measure/clock.h"

namespace velmor {

class SystemWallClock final : public WallClock {
  public:
    DateTime now() override {
        const std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
    }
};

}  // namespace velmor
