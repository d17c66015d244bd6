// SPDX-License-Identifier: GPL-3.0-or-later
// Clock: milliseconds since start-up, the time base of a run. WallClock:
// today's date and time, for the run's description stamp. Both are seams, so
// a test or a headless run can drive time itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace velmor {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t milliseconds() = 0;
    // True when time moves only when someone advances it (tests, headless
    // runs); a waiting driver then advances it instead of sleeping.
    virtual bool isVirtual() const { return false; }
    // Moves a virtual clock on; a real clock ignores it.
    virtual void advance(std::int64_t /*ms*/) {}
    // Returns once the clock reads `ms` or later: a real clock sleeps, a
    // virtual one is moved there.
    virtual void waitUntil(std::int64_t ms) {
        if (isVirtual()) {
            const std::int64_t now = milliseconds();
            if (now < ms) advance(ms - now);
            return;
        }
        for (std::int64_t now = milliseconds(); now < ms; now = milliseconds())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms - now));
    }
};

class SteadyClock final : public Clock {
  public:
    std::int64_t milliseconds() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    void waitUntil(std::int64_t ms) override {
        std::this_thread::sleep_until(start_ + std::chrono::milliseconds(ms));
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A clock that moves only when advanced (from any thread: the reading loop
// advances it on the acquisition thread).
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(std::int64_t startMs = 0) : now_(startMs) {}
    std::int64_t milliseconds() override { return now_.load(); }
    bool isVirtual() const override { return true; }
    void advance(std::int64_t ms) override { now_ += ms; }
    void set(std::int64_t ms) { now_.store(ms); }

  private:
    std::atomic<std::int64_t> now_;
};

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual DateTime now() = 0;
};

}  // namespace velmor
