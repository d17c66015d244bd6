// SPDX-License-Identifier: GPL-3.0-or-later
// Work on many items with a pool of threads whose results are taken in the
// items' order: what the batch commands use, so their output is the same
// on any number of threads and starts before the last item is done.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace velmor {

// The default number of workers: the machine's cores.
inline unsigned defaultWorkerCount() { return std::max(1u, std::thread::hardware_concurrency()); }

// Calls work(i) for i = 0 .. count - 1 on `workers` threads (the calling
// thread only, for 1) and take(i, result) on the calling thread in the
// order of i, each as soon as it and all before it are done; idle() is
// called on the calling thread before it waits for a result. At most a few
// results per worker wait to be taken, so memory does not grow with count.
// `work` runs concurrently with itself and must not throw.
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
    const std::size_t window = std::size_t(workers) * 4;
    std::vector<std::optional<Result>> slots(window);
    std::mutex mutex;
    std::condition_variable ready, room;
    std::size_t next = 0;   // the next item a worker takes up
    std::size_t taken = 0;  // the items handed to take()
    auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            room.wait(lock, [&] { return next >= count || next < taken + window; });
            if (next >= count) return;
            const std::size_t i = next++;
            lock.unlock();
            Result result = work(i);
            lock.lock();
            slots[i % window] = std::move(result);
            if (i == taken) ready.notify_one();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) pool.emplace_back(worker);
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        std::optional<Result>& slot = slots[i % window];
        if (!slot) {
            lock.unlock();
            idle();
            lock.lock();
            ready.wait(lock, [&] { return slot.has_value(); });
        }
        Result result = std::move(*slot);
        slot.reset();
        taken = i + 1;
        lock.unlock();
        room.notify_all();
        take(i, std::move(result));
    }
    for (std::thread& t : pool) t.join();
}

}  // namespace velmor
