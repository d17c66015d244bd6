// SPDX-License-Identifier: GPL-3.0-or-later
// AcquisitionThread: the one thread the reading loop runs on. It runs the
// jobs handed to it one after another, in the order given; the destructor
// lets the job in hand finish and joins the thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velmor {

class AcquisitionThread {
  public:
    AcquisitionThread();
    ~AcquisitionThread();
    AcquisitionThread(const AcquisitionThread&) = delete;
    AcquisitionThread& operator=(const AcquisitionThread&) = delete;

    void submit(std::function<void()> job);
    // Waits until every job handed in so far has run.
    void drain();

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool quit_ = false;
    std::atomic<std::size_t> submitted_{0};  // jobs handed in so far
    std::thread thread_;
};

}  // namespace velmor
