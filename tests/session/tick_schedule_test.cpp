// SPDX-License-Identifier: GPL-3.0-or-later
// The sampling schedule: ticks due at fixed multiples of the interval from
// the start, a late tick not moving the later ones, passed due times dropped.
#include "measure/tick_schedule.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(TickSchedule, LateTicksKeepTheScheduleAndPassedOnesAreDropped) {
    struct Step {
        std::int64_t takenAt;    // the clock when the tick is taken
        std::int64_t standsFor;  // the due time it stands for
        std::int64_t nextDue;
        std::int64_t missed;
    };
    // Started at 1000 ms with 100 ms.
    const Step steps[] = {
        {1100, 1100, 1200, 0},                         // on time
        {1207, 1200, 1300, 0},                         // 7 ms late: the next is still due at 1300
        {1300, 1300, 1400, 0}, {1450, 1400, 1500, 0},  // half an interval late
        {1730, 1700, 1800, 2},                         // 1500 and 1600 passed without a tick
        {1790, 1800, 1900, 2},                         // taken a little early: stands for the next
    };
    TickSchedule s;
    s.start(1000, 100);
    EXPECT_EQ(s.dueMs(), 1100);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.takenAt);
        EXPECT_EQ(s.take(step.takenAt), step.standsFor);
        EXPECT_EQ(s.dueMs(), step.nextDue);
        EXPECT_EQ(s.missed(), step.missed);
    }
    // A restart (a new period, a resume) starts a new schedule.
    s.start(5003, 55);
    EXPECT_EQ(s.dueMs(), 5058);
    EXPECT_EQ(s.missed(), 0);
}

}  // namespace
}  // namespace velmor
