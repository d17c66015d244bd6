// SPDX-License-Identifier: GPL-3.0-or-later
// HeadlessView: the session without a window (velmor-tool measure). It
// shows nothing, keeps the message codes the session shows, and is the
// event loop a window would be: it waits for the sampling timer (or, on a
// virtual clock, moves the clock there) and for the finish of each reading,
// and hands both to the session. measure() carries out one fresh run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "session/session.h"

namespace velmor {

enum class HeadlessEnd {
    NotStarted,      // the claim failed (see messages)
    PausedByCycles,  // the valve cycle limit paused the run
    PointLimit,      // the store reached kPointLimit
    TimeLimit,       // "Stop if max time" ended the run
    TimeUp,          // the seconds given have passed
    DeviceFault,     // a device failed; the run was paused (see fault)
};

// Text for one-line summaries: "paused by the cycle limit" ...
const char* headlessEndText(HeadlessEnd end);

class HeadlessView final : public SessionObserver, public SessionLoop {
  public:
    // Becomes the session's view until destroyed.
    explicit HeadlessView(Session& session);
    ~HeadlessView() override;

    // Run on the session until the run ends by itself or, with `seconds`,
    // until the next tick would come later than that many seconds after the
    // run start; then Stop.
    HeadlessEnd measure(std::optional<double> seconds);
    // The event loop alone, for runs someone else starts (a sequence, whose
    // runs follow one another): runs until no run is measuring any more;
    // then Stop.
    HeadlessEnd follow();

    std::vector<int> messages;  // message codes shown, in order
    // What is said when the run's journal fails or holds the run again, as
    // it happens (velmor-tool measure prints it on stderr).
    std::function<void(const std::string& message)> onJournalMessage;
    std::string fault;  // the device fault that paused the run
    // A notice of a device (a reading beyond the range), as it happens.
    std::function<void(const std::string& notice)> onDeviceNotice;

    // SessionObserver: no window, no unsaved data to ask about: the run's
    // file is written at the end; every message box gets its first button.
    std::optional<int> showMessageBox(int code) override;
    void showJournalState(const std::optional<FileError>& failure,
                          const std::string& message) override;
    void showDeviceFault(const std::string& text) override { fault = text; }
    void showDeviceNotice(const std::string& text) override {
        if (!text.empty() && onDeviceNotice) onDeviceNotice(text);
    }
    // SessionLoop
    void startSamplingTimer(int delayMs) override;
    void stopSamplingTimer() override { armed_ = false; }
    void postToSession(std::function<void()> job) override;
    // On a virtual clock the loop only waits for each reading: it makes them.
    bool readsOnSessionThread() const override { return session_.clock().isVirtual(); }

  private:
    HeadlessEnd loop(std::optional<double> seconds);
    // Runs the jobs posted so far; with `wait`, waits for one first.
    void runPosted(bool wait);

    Session& session_;
    bool armed_ = false;
    std::int64_t fireAtMs_ = 0;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<std::size_t> postedCount_{0};  // jobs posted so far
};

}  // namespace velmor
