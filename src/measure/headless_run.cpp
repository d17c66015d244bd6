#include "measure/headless_run.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace velmor {

const char* headlessEndText(HeadlessEnd end) {
    switch (end) {
        case HeadlessEnd::NotStarted:
            return "not started";
        case HeadlessEnd::PausedByCycles:
            return "paused by the cycle limit";
        case HeadlessEnd::PointLimit:
            return "stopped at the point limit";
        case HeadlessEnd::TimeLimit:
            return "stopped at the end of the time axis";
        case HeadlessEnd::TimeUp:
            return "ended after the given time";
    }
    return "";
}

namespace {

void waitUntil(Clock& clock, std::int64_t dueMs) {
    const std::int64_t now = clock.milliseconds();
    if (now >= dueMs) return;
    if (clock.isVirtual()) {
        clock.advance(dueMs - now);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dueMs - now));
    // sleep_for may wake a little early on some systems; finish the wait.
    while (clock.milliseconds() < dueMs) std::this_thread::yield();
}

}  // namespace

HeadlessEnd runHeadless(AcquisitionEngine& engine, HeadlessHost& host, Clock& clock,
                        std::optional<double> seconds) {
    engine.run();
    if (engine.state() != RunState::Measuring) return HeadlessEnd::NotStarted;

    const double runStartMs = engine.runStart() * 1000.0;
    HeadlessEnd end = HeadlessEnd::TimeUp;
    while (true) {
        if (!host.timerRunning()) {
            if (engine.state() == RunState::Paused)
                end = HeadlessEnd::PausedByCycles;
            else
                end = engine.pointCount() >= kPointLimit ? HeadlessEnd::PointLimit
                                                         : HeadlessEnd::TimeLimit;
            break;
        }
        const std::int64_t due = host.nextDueMs();
        if (seconds && double(due) - runStartMs > *seconds * 1000.0 + 1e-6) break;
        waitUntil(clock, due);
        host.fired(clock.milliseconds());
        engine.tick();
    }
    engine.stop();
    return end;
}

}  // namespace velmor
