// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/point_collection.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace velmor {

// A DataPoint is two doubles: the slots can be raw storage, copied bytewise.
static_assert(std::is_trivially_copyable_v<DataPoint> &&
              std::is_trivially_destructible_v<DataPoint>);

PointCollection::Slots PointCollection::makeSlots() {
    return Slots(static_cast<DataPoint*>(::operator new(sizeof(DataPoint) * kPointCapacity)));
}

PointCollection::PointCollection() : points_(makeSlots()), room_(kPointCapacity) {}

PointCollection::PointCollection(const PointCollection& other) : PointCollection() {
    std::copy(other.begin(), other.end(), points_.get());
    size_ = other.size_;
}

PointCollection& PointCollection::operator=(const PointCollection& other) {
    if (this != &other) {
        if (!points_) {
            points_ = makeSlots();
            room_ = kPointCapacity;
        }
        std::copy(other.begin(), other.end(), points_.get());
        size_ = other.size_;
    }
    return *this;
}

// The buffer moves with the samples; the moved-from store is empty and gets
// a buffer of its own when something is appended to it again.
PointCollection::PointCollection(PointCollection&& other)
    : points_(std::move(other.points_)), size_(other.size_), room_(other.room_) {
    other.size_ = 0;
    other.room_ = 0;
}

PointCollection& PointCollection::operator=(PointCollection&& other) noexcept {
    if (this != &other) {
        std::swap(points_, other.points_);
        std::swap(room_, other.room_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

void PointCollection::makeOwnSlots() {
    points_ = makeSlots();
    room_ = kPointCapacity;
}

bool PointCollection::appendSlow(const DataPoint& point) {
    if (points_) return false;  // full
    makeOwnSlots();
    points_[size_++] = point;
    return true;
}

bool operator==(const PointCollection& a, const PointCollection& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace velmor
