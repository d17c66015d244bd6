// A run without a window (velmor-tool measure): a RunHost that keeps the
// sampling timer as a due time like a precise timer, and the loop that
// waits for each due tick (or, on a virtual clock, moves the clock there)
// and calls the engine's tick until the run stops or pauses by itself or
// the time given is up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure/acquisition_engine.h"
#include "measure/clock.h"
#include "measure/run_host.h"

namespace velmor {

class HeadlessHost : public RunHost {
  public:
    explicit HeadlessHost(Clock& clock) : clock_(clock) {}

    // No window, no unsaved data to ask about: the run's file is written at the end.
    bool askSaveChanges() override { return true; }
    int showMessageCode(int code) override {
        messages.push_back(code);
        return 1;
    }
    void setStatusField(int, const std::string&) override {}
    void setValveBoxes(std::uint8_t) override {}
    void startSamplingTimer(int intervalMs) override {
        intervalMs_ = intervalMs;
        nextDueMs_ = clock_.milliseconds() + intervalMs;
        running_ = true;
    }
    void stopSamplingTimer() override { running_ = false; }

    bool timerRunning() const { return running_; }
    std::int64_t nextDueMs() const { return nextDueMs_; }
    // A precise timer's next due time once the tick due now fires: one
    // interval on, or one interval after `nowMs` when it fell that far behind
    // (a late tick is not queued twice).
    void fired(std::int64_t nowMs) {
        nextDueMs_ += intervalMs_;
        if (nextDueMs_ < nowMs) nextDueMs_ = nowMs + intervalMs_;
    }

    std::vector<int> messages;  // message codes shown, in order

  private:
    Clock& clock_;
    bool running_ = false;
    int intervalMs_ = 0;
    std::int64_t nextDueMs_ = 0;
};

enum class HeadlessEnd {
    NotStarted,      // the claim failed (see the host's messages)
    PausedByCycles,  // the valve cycle limit paused the run
    PointLimit,      // the store reached kPointLimit
    TimeLimit,       // "Stop if max time" ended the run
    TimeUp,          // the seconds given have passed
};

// Text for one-line summaries: "paused by the cycle limit" ...
const char* headlessEndText(HeadlessEnd end);

// Runs a fresh run on `engine` until it ends by itself or, with `seconds`,
// until the next tick would come later than that many seconds after the run
// start; then carries out Stop. On a real clock it sleeps until each tick.
HeadlessEnd runHeadless(AcquisitionEngine& engine, HeadlessHost& host, Clock& clock,
                        std::optional<double> seconds);

}  // namespace velmor
