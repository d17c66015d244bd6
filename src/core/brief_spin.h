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

// How long a waiter watches before it sleeps: about two hand-overs of a
// virtual-clock tick.
inline constexpr std::chrono::microseconds kBriefSpin{50};

// Returns once `counter` is no longer `seen`, or after kBriefSpin.
inline void spinWhileUnchanged(const std::atomic<std::size_t>& counter, std::size_t seen) {
    const auto until = std::chrono::steady_clock::now() + kBriefSpin;
    while (counter.load(std::memory_order_acquire) == seen &&
           std::chrono::steady_clock::now() < until) {
    }
}

}  // namespace velmor
