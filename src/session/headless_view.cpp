// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/headless_view.h"

#include "core/brief_spin.h"
#include "core/message_answer.h"
#include "files/point_collection.h"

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
        case HeadlessEnd::DeviceFault:
            return "paused by a device fault";
    }
    return "";
}

HeadlessView::HeadlessView(Session& session) : session_(session) {
    session_.addObserver(this);
    session_.setLoop(this);
}

HeadlessView::~HeadlessView() {
    session_.settle();
    session_.setLoop(nullptr);
    session_.removeObserver(this);
}

std::optional<int> HeadlessView::showMessageBox(int code) {
    messages.push_back(code);
    return kAnswerOk;
}

void HeadlessView::showJournalState(const std::optional<FileError>&, const std::string& message) {
    if (!message.empty() && onJournalMessage) onJournalMessage(message);
}

void HeadlessView::startSamplingTimer(int delayMs) {
    armed_ = true;
    fireAtMs_ = session_.clock().milliseconds() + delayMs;
}

void HeadlessView::postToSession(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // Counted once the lock is free: a session that watches the count takes
    // the lock at once, and would otherwise find it held and sleep on it.
    postedCount_.fetch_add(1, std::memory_order_release);
    posted_.notify_all();
}

void HeadlessView::runPosted(bool wait) {
    std::deque<std::function<void()>> jobs;
    if (wait) {
        // A virtual-clock reading is back within microseconds.
        std::unique_lock lock(mutex_);
        const std::size_t seen = postedCount_.load(std::memory_order_relaxed);
        const bool none = jobs_.empty();
        lock.unlock();
        if (none) spinWhileUnchanged(postedCount_, seen);
    }
    {
        std::unique_lock lock(mutex_);
        if (wait) posted_.wait(lock, [this] { return !jobs_.empty(); });
        jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
}

HeadlessEnd HeadlessView::measure(std::optional<double> seconds) {
    session_.run();
    if (session_.runState() != RunState::Measuring) return HeadlessEnd::NotStarted;
    return loop(seconds);
}

HeadlessEnd HeadlessView::follow() {
    if (session_.runState() != RunState::Measuring) return HeadlessEnd::NotStarted;
    return loop(std::nullopt);
}

HeadlessEnd HeadlessView::loop(std::optional<double> seconds) {
    const double runStartMs = session_.engine().runStart() * 1000.0;
    HeadlessEnd end = HeadlessEnd::TimeUp;
    while (true) {
        // While a reading is in flight the clock belongs to it.
        runPosted(session_.readInFlight());
        if (session_.readInFlight()) continue;
        if (!armed_) {
            if (session_.runState() == RunState::Paused)
                end = fault.empty() ? HeadlessEnd::PausedByCycles : HeadlessEnd::DeviceFault;
            else
                end = session_.points().size() >= kPointLimit ? HeadlessEnd::PointLimit
                                                              : HeadlessEnd::TimeLimit;
            break;
        }
        const double dueMs = double(session_.schedule().dueMs());
        if (seconds && dueMs - runStartMs > *seconds * 1000.0 + 1e-6) break;
        session_.clock().waitUntil(fireAtMs_);
        armed_ = false;
        session_.timerFired();
    }
    session_.stop();
    return end;
}

}  // namespace velmor
