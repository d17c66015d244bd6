// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace velmor {
namespace {

// Items that take very different times (some yield, some spin) finish out
// of order on many threads; the results must still be taken in order, one
// call at a time, each exactly once, with idle() only between them, and no
// more than the window's worth waiting.
TEST(OrderedWork, ResultsAreTakenInOrderOneAtATimeOnAnyNumberOfThreads) {
    for (unsigned workers : {1u, 2u, 3u, 8u, 16u, 40u}) {
        for (std::size_t count :
             {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(3000)}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(count) + " items");
            std::atomic<int> inside{0};
            std::atomic<bool> overlapped{false};
            std::atomic<std::size_t> started{0};
            std::vector<std::size_t> order;
            std::size_t idles = 0, maxAhead = 0;
            auto work = [&](std::size_t i) {
                ++started;
                if (i % 7 == 0) std::this_thread::yield();
                volatile std::size_t spin = 0;
                for (std::size_t k = 0; k < (i * 2654435761u) % 5000; ++k) spin = spin + k;
                return std::string(1 + i % 5, char('a' + i % 26)) + std::to_string(i);
            };
            auto take = [&](std::size_t i, std::string result) {
                if (inside.fetch_add(1) != 0) overlapped = true;
                EXPECT_EQ(result, std::string(1 + i % 5, char('a' + i % 26)) + std::to_string(i));
                order.push_back(i);
                maxAhead = std::max(maxAhead, started.load() - order.size());
                inside.fetch_sub(1);
            };
            auto idle = [&] {
                if (inside.fetch_add(1) != 0) overlapped = true;
                ++idles;
                inside.fetch_sub(1);
            };
            orderedWork(count, workers, work, take, idle);
            ASSERT_EQ(order.size(), count);
            for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(order[i], i);
            EXPECT_FALSE(overlapped);
            EXPECT_LE(idles, count);
            // A bounded window: memory does not grow with the number of items.
            EXPECT_LE(maxAhead, std::size_t(workers) * 9);
        }
    }
}

}  // namespace
}  // namespace velmor
