// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/point_collection.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

PointCollection filled(std::size_t n) {
    PointCollection c;
    for (std::size_t i = 0; i < n; ++i) c.append({double(i), -double(i) * 1e-9});
    return c;
}

TEST(PointCollection, HoldsItsCapacityAndRefusesMore) {
    PointCollection c = filled(kPointCapacity - 1);
    const DataPoint* first = &c[0];
    EXPECT_FALSE(c.full());
    EXPECT_TRUE(c.append({1e6, 1.0}));
    EXPECT_TRUE(c.full());
    EXPECT_FALSE(c.append({2e6, 2.0}));
    EXPECT_EQ(c.size(), kPointCapacity);
    EXPECT_EQ(c.back(), (DataPoint{1e6, 1.0}));
    EXPECT_EQ(&c[0], first) << "the points never move";
    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_TRUE(c.append({5, 6}));
    EXPECT_EQ(c.points().size(), 1u);
}

TEST(PointCollection, KeepsInsertionOrderThroughCopyAndMove) {
    PointCollection a = filled(5);
    std::vector<double> times;
    for (const DataPoint& p : a) times.push_back(p.time);
    EXPECT_EQ(times, (std::vector<double>{0, 1, 2, 3, 4}));

    PointCollection copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_TRUE(copy.append({9, 9}));
    EXPECT_EQ(a.size(), 5u) << "a copy owns its own points";

    PointCollection moved = std::move(copy);
    EXPECT_EQ(moved.size(), 6u);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from store stays usable
    EXPECT_TRUE(copy.append({1, 1}));
    a = moved;
    EXPECT_EQ(a, moved);
    a = filled(kPointCapacity);
    EXPECT_TRUE(a.full());
}

// A move hands the points over where they are (a loaded file's store is not
// copied once more); the moved-from store can be filled again, up to the
// same capacity, and assigned to.
TEST(PointCollection, AMoveKeepsThePointsInPlace) {
    PointCollection source = filled(3);
    const DataPoint* where = source.begin();
    PointCollection target(std::move(source));
    EXPECT_EQ(target.begin(), where);
    EXPECT_EQ(target.size(), 3u);

    EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move)
    for (std::size_t i = 0; i < kPointCapacity; ++i) ASSERT_TRUE(source.append({double(i), 0}));
    EXPECT_TRUE(source.full());
    EXPECT_FALSE(source.append({1, 1}));
    EXPECT_EQ(source[kPointCapacity - 1].time, double(kPointCapacity - 1));

    PointCollection other = std::move(target);
    const PointCollection two = filled(2);
    target = two;  // NOLINT(bugprone-use-after-move): a copy into a moved-from store
    EXPECT_EQ(target, two);
    PointCollection empty = std::move(other);
    other = empty;  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(other.size(), 3u);
    EXPECT_EQ(other.back().time, 2.0);
}

// A reader writes samples into the spare slots and then counts them: they
// follow the stored ones, up to the capacity, in a moved-from store too.
TEST(PointCollection, SamplesWrittenIntoTheSpareSlotsAreAppended) {
    PointCollection store = filled(2);
    auto spare = store.spareSlots();
    ASSERT_EQ(spare.size(), kPointCapacity - 2);
    spare[0] = {10, 1};
    spare[1] = {11, 2};
    store.appendWritten(2);
    EXPECT_EQ(store.size(), 4u);
    EXPECT_EQ(store[1].time, 1.0);
    EXPECT_EQ(store.back(), (DataPoint{11, 2}));

    PointCollection taken(std::move(store));
    EXPECT_EQ(store.spareSlots().size(), kPointCapacity);  // NOLINT(bugprone-use-after-move)
    store.spareSlots()[0] = {5, 5};
    store.appendWritten(1);
    EXPECT_EQ(store.back(), (DataPoint{5, 5}));
    EXPECT_EQ(taken.size(), 4u);
    for (std::size_t i = 1; i < kPointCapacity; ++i) ASSERT_TRUE(store.append({double(i), 0}));
    EXPECT_TRUE(store.spareSlots().empty());
}

}  // namespace
}  // namespace velmor
