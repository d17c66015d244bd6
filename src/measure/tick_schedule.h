// SPDX-License-Identifier: GPL-3.0-or-later
// TickSchedule: when the sampling ticks are due. The ticks keep a fixed
// schedule from the moment the timer is started (the run start, a resume,
// a new period): tick k is due k intervals later, so a tick that comes late
// does not put off the ones after it. A tick that is overdue fires at once;
// due times that have passed meanwhile are dropped, never queued.
#pragma once

#include <cstdint>

namespace velmor {

class TickSchedule {
  public:
    void start(std::int64_t nowMs, int intervalMs) {
        originMs_ = nowMs;
        intervalMs_ = intervalMs;
        index_ = 1;
        missed_ = 0;
    }
    std::int64_t originMs() const { return originMs_; }
    int intervalMs() const { return intervalMs_; }
    // The next tick's due time.
    std::int64_t dueMs() const { return originMs_ + index_ * std::int64_t(intervalMs_); }
    // A tick is taken at `nowMs` (its timer fired, perhaps late): the due
    // time it stands for is the next one, or the latest one passed when it
    // is later than that; the schedule moves on past it.
    std::int64_t take(std::int64_t nowMs);
    // Due times passed without a tick of their own (dropped, not queued).
    std::int64_t missed() const { return missed_; }

  private:
    std::int64_t originMs_ = 0;
    int intervalMs_ = 1000;
    std::int64_t index_ = 1;
    std::int64_t missed_ = 0;
};

}  // namespace velmor
