// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/data_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/read_file.h"
#include "core/real6.h"
#include "files/output_file.h"

namespace velmor {

namespace {

// Writes a 16-bit little-endian word and returns the position after it.
std::uint8_t* putInt16(std::uint8_t* out, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    out[0] = std::uint8_t(u & 0xff);
    out[1] = std::uint8_t(u >> 8);
    return out + 2;
}

std::uint8_t* putReal6(std::uint8_t* out, double value) {
    const auto bytes = Real6::fromDouble(value).bytes();
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

std::int16_t int16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Eight bytes as a little-endian word.
std::uint64_t littleEndianWord(const std::uint8_t* p) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, sizeof w);
    } else {
        for (int i = 7; i >= 0; --i) w = (w << 8) | p[i];
    }
    return w;
}

std::string objectName(int index, int count) {
    return "object " + std::to_string(index + 1) + " of " + std::to_string(count);
}

}  // namespace

std::vector<std::uint8_t> encodeDataFile(const PointCollection& points,
                                         const MethodParams& params) {
    std::vector<std::uint8_t> out(dataFileSize(points.size()));
    std::uint8_t* at = out.data();
    at = putInt16(at, kCollectionType);
    at = putInt16(at, static_cast<std::int16_t>(points.size() + 1));
    at = putInt16(at, static_cast<std::int16_t>(kPointCapacity));
    at = putInt16(at, 0);
    for (const DataPoint& p : points) {
        at = putInt16(at, kDataPointType);
        at = putReal6(at, p.time);
        at = putReal6(at, p.current);
    }
    at = putInt16(at, kMethodRecordType);
    std::memcpy(at, params.data(), MethodParams::kSize);
    return out;
}

std::variant<DataFileContents, std::string> decodeDataFile(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::string("not a measuring-data file: the file is empty");
    if (bytes.size() < 2) return std::string("the file ends early, in its first word");
    const std::int16_t type = int16At(bytes, 0);
    if (type != kCollectionType)
        return "not a measuring-data file: it begins with " + std::to_string(type) +
               " where a measuring-data file has 50";
    if (bytes.size() < kDataFileHeaderSize)
        return std::string("the file ends early, inside its header");

    DataFileContents contents;
    contents.count = int16At(bytes, 2);
    contents.limit = int16At(bytes, 4);
    contents.delta = int16At(bytes, 6);
    const int count = contents.count;
    if (count < 1 || count > kMaxObjectCount)
        return "the file says it holds " + std::to_string(count) +
               " objects; a measuring-data file holds 1 to 16301";

    std::size_t at = kDataFileHeaderSize;
    // The run of whole samples before the last object goes straight into the
    // store's slots; whatever breaks the run is judged object by object below.
    // Each sample is written field by field in place: a DataPoint built
    // aside and copied in costs a stalled 16-byte load per sample.
    const std::uint8_t* const data = bytes.data();
    const std::span<DataPoint> slots = contents.points.spareSlots();
    const std::size_t wholeSamples = std::min(
        {std::size_t(count - 1), (bytes.size() - at) / kDataPointObjectSize, slots.size()});
    DataPoint* const out = slots.data();
    std::size_t n = 0;
    for (const std::uint8_t* p = data + at; n < wholeSamples; ++n, p += kDataPointObjectSize) {
        // Two words inside the 14 bytes: type and time, then the current
        // in the upper six bytes of the second.
        const std::uint64_t head = littleEndianWord(p);
        if (std::uint16_t(head) != std::uint16_t(kDataPointType)) break;
        out[n].time = Real6::fromWord(head >> 16);
        out[n].current = Real6::fromWord(littleEndianWord(p + 6) >> 16);
    }
    contents.points.appendWritten(n);
    at += n * kDataPointObjectSize;
    int i = int(n);
    for (; i < count; ++i) {
        const bool last = i == count - 1;
        if (bytes.size() - at < 2)
            return "the file ends early: " + objectName(i, count) + " is missing";
        const std::int16_t objectType = int16At(bytes, at);
        if (objectType == kDataPointType) {
            if (last)
                return "the last object is a sample; a measuring-data file ends with its "
                       "parameters";
            if (bytes.size() - at < kDataPointObjectSize)
                return "the file ends early, inside " + objectName(i, count);
            contents.points.append({Real6::decode(&bytes[at + 2]), Real6::decode(&bytes[at + 8])});
            at += kDataPointObjectSize;
        } else if (objectType == kMethodRecordType) {
            if (!last)
                return objectName(i, count) +
                       " holds parameters; only the last object of a measuring-data file may";
            if (bytes.size() - at < kMethodObjectSize)
                return "the file ends early, inside its parameters (" + objectName(i, count) + ")";
            contents.method.params.assign(&bytes[at + 2]);
            at += kMethodObjectSize;
        } else if (objectType == 0) {
            return objectName(i, count) + " is absent (type 0): the file is damaged";
        } else {
            return objectName(i, count) + " has the unknown type " + std::to_string(objectType);
        }
    }
    contents.trailingBytes = bytes.size() - at;
    return contents;
}

std::variant<DataFileContents, FileError> readDataFile(const std::string& path) {
    // Enough for the largest file a run can give, and one byte more so the
    // decoder still sees that something follows.
    auto read = readOrdinaryFile(path, kMaxDataFileSize + 1);
    if (auto* err = std::get_if<FileError>(&read)) return *err;
    const std::string& text = std::get<FileContents>(read).bytes;
    auto decoded =
        decodeDataFile(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (auto* reason = std::get_if<std::string>(&decoded)) return FileError{path, *reason};
    return std::move(std::get<DataFileContents>(decoded));
}

std::optional<SaveError> writeDataFile(const std::string& path, const PointCollection& points,
                                       const MethodParams& params) {
    if (points.size() > kPointLimit)
        return SaveError{
            SaveError::Kind::kTooManyPoints,
            FileError{path, "the measurement holds " + std::to_string(points.size()) +
                                " samples; a measuring-data file holds at most 16300"}};
    const auto bytes = encodeDataFile(points, params);
    return writeOutputFile(path, bytes, kDataFileMinFreeSpace);
}

}  // namespace velmor
