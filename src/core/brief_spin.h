// SPDX-License-Identifier: GPL-3.0-or-later
// A thread that hands work to another one and gets an answer within
// microseconds (a virtual-clock run's tick and its reading) spends most of
// its time in the kernel, going to sleep and being woken. Watching a counter
// for a few microseconds first lets such a hand-over pass without a sleep;
// a longer wait still sleeps as before.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace velmor {

// A hint to the processor that this is a wait loop.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a waiter watches before it sleeps: about two hand-overs of a
// virtual-clock tick.
inline constexpr std::chrono::microseconds kBriefSpin{50};

// Returns once `counter` is no longer `seen`, or after kBriefSpin.
// The watcher pauses between looks and reads the time only every few
// looks: a core shared with the thread it waits for (a sibling hardware
// thread) then leaves that thread nearly all of its time.
inline void spinWhileUnchanged(const std::atomic<std::size_t>& counter, std::size_t seen) {
    const auto until = std::chrono::steady_clock::now() + kBriefSpin;
    for (unsigned looks = 1; counter.load(std::memory_order_acquire) == seen; ++looks) {
        cpuRelax();
        if (looks % 16 == 0 && std::chrono::steady_clock::now() >= until) return;
    }
}

}  // namespace velmor
