#include "measure/tick_schedule.h"

#include <algorithm>

namespace velmor {

void TickSchedule::fired(std::int64_t nowMs) {
    const std::int64_t passed = intervalMs_ > 0 ? (nowMs - originMs_) / intervalMs_ : index_;
    const std::int64_t next = std::max(index_ + 1, passed + 1);
    missed_ += next - index_ - 1;
    index_ = next;
}

}  // namespace velmor
