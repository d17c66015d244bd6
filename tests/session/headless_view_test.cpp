// SPDX-License-Identifier: GPL-3.0-or-later
// The session without a window: ticks on the fixed schedule of a virtual
// clock, the ends a run can come to, and Stop carried out at the end.
#include "session/headless_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "arranged_session.h"
#include "fake_instrument.h"

namespace velmor {
namespace {

struct Headless {
    VirtualClock clock{5000};
    testing::FakeInstrument instrument{clock};
    testing::FixedWallClock wall;
    Session session{SessionSeams{instrument, clock, wall, std::filesystem::temp_directory_path()}};
    HeadlessView host{session};
    Configuration& config = arrange(session).configuration();
    PointCollection& points = arrange(session).points();
    Headless() {
        instrument.recordConversions = false;
        arrange(session).applyMethodParams();
    }
    HeadlessEnd run(std::optional<double> seconds) { return host.measure(seconds); }
};

TEST(HeadlessRun, DefaultMethodPausesAfterThreeCyclesThenStops) {
    Headless h;
    EXPECT_EQ(h.run(std::nullopt), HeadlessEnd::PausedByCycles);
    EXPECT_EQ(h.session.runState(), RunState::Idle);
    EXPECT_EQ(h.instrument.owner, "");
    // Ticks one second apart from 1 s (the run start is taken before the
    // starting reading): the tick at 60 s begins cycle 4 and pauses the run.
    ASSERT_EQ(h.points.size(), 60u);
    for (std::size_t i = 1; i < h.points.size(); ++i)
        EXPECT_NEAR(h.points[i].time - h.points[i - 1].time, 1.0, 1e-6) << i;
    EXPECT_EQ(h.points.back().time, 60.0);
}

TEST(HeadlessRun, EndsAfterTheGivenSecondsOrAtTheTimeAxis) {
    {
        Headless h;
        h.config.settings.setUsingValves(false);
        h.config.settings.setStopIfMaxTime(false);
        EXPECT_EQ(h.run(10.0), HeadlessEnd::TimeUp);
        EXPECT_EQ(h.points.size(), 10u);
        EXPECT_EQ(h.session.runState(), RunState::Idle);
    }
    {
        Headless h;
        h.config.settings.setUsingValves(false);
        EXPECT_EQ(h.run(std::nullopt), HeadlessEnd::TimeLimit);
        EXPECT_EQ(h.points.size(), 100u);
    }
    {
        Headless h;
        h.instrument.absent.insert(24);
        EXPECT_EQ(h.run(10.0), HeadlessEnd::NotStarted);
        EXPECT_EQ(h.host.messages, (std::vector<int>{1}));
        EXPECT_TRUE(h.points.empty());
    }
}

TEST(HeadlessRun, LateTickIsNotQueuedTwice) {
    // Conversions of 30 ms make the 44 ms window take 60 ms, longer than the
    // 55 ms period: each tick fires at once after the previous one, not twice.
    Headless h;
    h.config.method.setPeriod(0.055);
    h.config.settings.setUsingValves(false);
    h.config.settings.setStopIfMaxTime(false);
    h.instrument.conversionMs = 30;
    h.run(5.5);
    ASSERT_GT(h.points.size(), 10u);
    for (std::size_t i = 1; i < h.points.size(); ++i)
        EXPECT_NEAR(h.points[i].time - h.points[i - 1].time, 0.060, 1e-6) << i;
}

}  // namespace
}  // namespace velmor
