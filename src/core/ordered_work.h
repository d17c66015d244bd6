// SPDX-License-Identifier: GPL-3.0-or-later
// Work on many items with a pool of threads whose results are taken in the
// items' order: what the batch commands use, so their output is the same
// on any number of threads and starts before the last item is done.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace velmor {

// The default number of workers: the machine's cores.
inline unsigned defaultWorkerCount() { return std::max(1u, std::thread::hardware_concurrency()); }

// Calls work(i) for i = 0 .. count - 1 on `workers` threads (the calling
// thread among them; only it for 1) and take(i, result) in the order of i,
// each as soon as it and all before it are done. take() and idle() are
// called one at a time, by whichever thread holds the hand-over: a thread
// that finishes a result takes the hand-over when it is free, passes on
// every result that is ready in order, calls idle() (flush what was
// written) and lets it go. Nobody sleeps waiting for a result and the
// threads share no lock, only a few atomic counters. At most 8 results per
// worker wait to be taken, so memory does not grow with count, and a worker
// that loses its core for a while does not stop the others at once. `work`
// runs concurrently with itself and must not throw.
template <typename Work, typename Take, typename Idle>
void orderedWork(std::size_t count, unsigned workers, Work work, Take take, Idle idle) {
    using Result = std::invoke_result_t<Work&, std::size_t>;
    if (workers <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            take(i, work(i));
            if (i + 1 < count) idle();
        }
        return;
    }
    workers = unsigned(std::min<std::size_t>(workers, count));
    const std::size_t window = std::size_t(workers) * 8;
    std::vector<std::optional<Result>> slots(window);
    std::vector<std::atomic<bool>> ready(window);  // slots[k] holds a result
    std::atomic<std::size_t> next{0};              // the next item to take up
    std::atomic<std::size_t> taken{0};             // the items handed to take()
    std::atomic<bool> handing{false};              // a thread holds the hand-over
    std::atomic<unsigned> waiting{0};              // threads waiting for room in the window

    // Passes on the results that are ready, unless another thread does.
    auto handOver = [&] {
        while (!handing.exchange(true)) {
            std::size_t k = taken.load();
            while (k < count && ready[k % window].load()) {
                std::optional<Result>& slot = slots[k % window];
                Result result = std::move(*slot);
                slot.reset();
                ready[k % window].store(false);
                taken.store(++k);
                // Waiting workers are woken now and then and at the end of
                // the run of results, not for every one: each would wake,
                // find its item still a window ahead and sleep again.
                if (k % 64 == 0 && waiting.load() > 0) taken.notify_all();
                take(k - 1, std::move(result));
            }
            if (waiting.load() > 0) taken.notify_all();
            if (k < count) idle();
            handing.store(false);
            // A result stored while the hand-over was held is passed on
            // here: its thread found the hand-over taken.
            if (k >= count || !ready[k % window].load()) return;
        }
    };
    auto worker = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            Result result = work(i);
            // Its slot is free once the item a window before it is taken.
            for (std::size_t t = taken.load(); t + window <= i; t = taken.load()) {
                waiting.fetch_add(1);
                if (taken.load() == t) taken.wait(t);
                waiting.fetch_sub(1);
            }
            slots[i % window] = std::move(result);
            ready[i % window].store(true);
            handOver();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    for (unsigned t = 1; t < workers; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
}

}  // namespace velmor
