#include "files/point_collection.h"

#include <algorithm>

namespace velmor {

PointCollection::PointCollection() : points_(std::make_unique<DataPoint[]>(kPointCapacity)) {}

PointCollection::PointCollection(const PointCollection& other) : PointCollection() {
    std::copy(other.begin(), other.end(), points_.get());
    size_ = other.size_;
}

PointCollection& PointCollection::operator=(const PointCollection& other) {
    if (this != &other) {
        std::copy(other.begin(), other.end(), points_.get());
        size_ = other.size_;
    }
    return *this;
}

// A moved-from store is left empty but still usable (it keeps a buffer).
PointCollection::PointCollection(PointCollection&& other) : PointCollection() {
    std::swap(points_, other.points_);
    std::swap(size_, other.size_);
}

PointCollection& PointCollection::operator=(PointCollection&& other) noexcept {
    if (this != &other) {
        std::swap(points_, other.points_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

bool operator==(const PointCollection& a, const PointCollection& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace velmor
