// SPDX-License-Identifier: GPL-3.0-or-later
// PointCollection: the ordered store of the samples of the current run.
// Its capacity is fixed (no growth), so the points never move while the
// graph, the report or the export walk them; the run stops at kPointLimit,
// which leaves room for the parameter object a measuring-data file adds.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "files/data_point.h"

namespace velmor {

inline constexpr std::size_t kPointCapacity = 16350;
inline constexpr std::size_t kPointLimit = 16300;

class PointCollection {
  public:
    using const_iterator = const DataPoint*;

    PointCollection();
    PointCollection(const PointCollection& other);
    PointCollection& operator=(const PointCollection& other);
    PointCollection(PointCollection&& other);
    PointCollection& operator=(PointCollection&& other) noexcept;
    ~PointCollection() = default;

    static constexpr std::size_t capacity() { return kPointCapacity; }

    // Appends in store order; false (and nothing stored) when the store is full.
    bool append(const DataPoint& point) {
        if (size_ >= room_) return appendSlow(point);
        points_[size_++] = point;
        return true;
    }
    // The free slots after the stored samples, for a reader that writes
    // samples in place (the store makes its slots if it has none);
    // appendWritten(n) then counts the first n of them as appended.
    std::span<DataPoint> spareSlots() {
        if (!points_) makeOwnSlots();
        return {points_.get() + size_, room_ - size_};
    }
    void appendWritten(std::size_t n) { size_ += n; }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == kPointCapacity; }
    const DataPoint& operator[](std::size_t index) const { return points_[index]; }
    const DataPoint& back() const { return points_[size_ - 1]; }

    std::span<const DataPoint> points() const { return {points_.get(), size_}; }
    const_iterator begin() const { return points_.get(); }
    const_iterator end() const { return points_.get() + size_; }

    friend bool operator==(const PointCollection& a, const PointCollection& b);

  private:
    // The slots are not filled in when they are made: a slot is written by
    // append before it is read.
    struct FreeSlots {
        void operator()(DataPoint* p) const { ::operator delete(p); }
    };
    using Slots = std::unique_ptr<DataPoint[], FreeSlots>;
    static Slots makeSlots();
    bool appendSlow(const DataPoint& point);  // full, or moved from (no slots yet)
    void makeOwnSlots();                      // moved from: slots of its own again

    Slots points_;
    std::size_t size_ = 0;
    std::size_t room_ = 0;  // kPointCapacity once the slots are there
};

}  // namespace velmor
