// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/tick_schedule.h"

#include <algorithm>

namespace velmor {

std::int64_t TickSchedule::take(std::int64_t nowMs) {
    const std::int64_t passed =
        intervalMs_ > 0 && nowMs >= originMs_ ? (nowMs - originMs_) / intervalMs_ : 0;
    const std::int64_t k = std::max(index_, passed);
    missed_ += k - index_;
    index_ = k;
    const std::int64_t due = dueMs();
    ++index_;
    return due;
}

}  // namespace velmor
