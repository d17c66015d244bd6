// SPDX-License-Identifier: GPL-3.0-or-later
// A FIFO that nobody writes to. A reader that waits on it is let go after a
// few seconds (by opening and closing the writing end), so a test of a
// reader that should never wait fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class WriterlessFifo {
  public:
    explicit WriterlessFifo(std::string path) : path_(std::move(path)) {
        ::mkfifo(path_.c_str(), 0600);
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(5), [this] { return finished_; })) return;
            waited_ = true;
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
    }
    ~WriterlessFifo() {
        finish();
        ::unlink(path_.c_str());
    }
    WriterlessFifo(const WriterlessFifo&) = delete;
    WriterlessFifo& operator=(const WriterlessFifo&) = delete;

    // Call when the reader has returned: true when it had to be let go.
    bool readerWaited() {
        finish();
        return waited_;
    }

  private:
    void finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
    }
    std::string path_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool waited_ = false;
    std::thread watchdog_;
};
