// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/acquisition_thread.h"

#include "core/brief_spin.h"

namespace velmor {

// Runs submitted jobs one at a time on a single thread, with the queue and both flags guarded by
// one mutex. loop() starts inside this constructor, which works only because thread_ is the last
// member declared, so everything it touches already exists.
AcquisitionThread::AcquisitionThread() : thread_([this] { loop(); }) {}

AcquisitionThread::~AcquisitionThread() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AcquisitionThread::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // Counted once the lock is free: a loop that watches the count takes
    // the lock at once, and would otherwise find it held and sleep on it.
    submitted_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
}

void AcquisitionThread::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void AcquisitionThread::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (jobs_.empty() && !quit_) {
            // The next reading of a virtual-clock run comes at once.
            const std::size_t seen = submitted_.load(std::memory_order_relaxed);
            lock.unlock();
            spinWhileUnchanged(submitted_, seen);
            lock.lock();
        }
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // quit with nothing left to do
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace velmor
