// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring-data file (*.vlm): the collection header (type 50, Count,
// Limit, Delta), one 14-byte object per sample (type 630, time, current as
// Real6), then the 1643-byte parameter object (type 631 and the 1641 bytes
// of MethodParams). All integers are 16-bit little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/method_params.h"
#include "core/safe_file.h"
#include "files/point_collection.h"
#include "files/save_error.h"

namespace velmor {

inline constexpr std::int16_t kCollectionType = 50;
inline constexpr std::int16_t kDataPointType = 630;
inline constexpr std::int16_t kMethodRecordType = 631;
inline constexpr std::size_t kDataFileHeaderSize = 8;
inline constexpr std::size_t kDataPointObjectSize = 14;
inline constexpr std::size_t kMethodObjectSize = 2 + MethodParams::kSize;
// The samples a run can hold plus the parameter object.
inline constexpr int kMaxObjectCount = int(kPointLimit) + 1;
// Saving refuses to start with less free space than this.
inline constexpr std::uint64_t kDataFileMinFreeSpace = 1645;

// The parameter object: a copy of the working parameters, alive only while
// a file is written or read.
struct MethodRecord {
    MethodParams params;
};

// 8 + 14 * points + 1643.
constexpr std::size_t dataFileSize(std::size_t points) {
    return kDataFileHeaderSize + kDataPointObjectSize * points + kMethodObjectSize;
}
inline constexpr std::size_t kMaxDataFileSize = dataFileSize(kPointLimit);

// What a measuring-data file holds.
struct DataFileContents {
    std::int16_t count = 0;  // the header's words as read (Limit and Delta are not used)
    std::int16_t limit = 0;
    std::int16_t delta = 0;
    PointCollection points;
    MethodRecord method;
    std::size_t trailingBytes = 0;  // bytes after the parameter object, ignored
};

// The file's bytes for the store followed by `params`. The store must not
// hold more than kPointLimit samples (Count would leave the readable range).
std::vector<std::uint8_t> encodeDataFile(const PointCollection& points, const MethodParams& params);

// Decodes a file's bytes; a damaged file gives the reason, for a person
// ("not a measuring-data file: ...", "the file ends early ..."), and nothing
// of it is kept.
std::variant<DataFileContents, std::string> decodeDataFile(std::span<const std::uint8_t> bytes);
// The same into `contents` (its store is cleared and reused); the reason
// when the bytes are no measuring-data file.
std::optional<std::string> decodeDataFileInto(std::span<const std::uint8_t> bytes,
                                              DataFileContents& contents);

// Reads and decodes the file at `path`; the error names the file and the reason.
std::variant<DataFileContents, FileError> readDataFile(const std::string& path);

// Reads file after file into the same memory: what a command that reads
// many files uses, so each file costs no new buffers. `contents` may come
// from an earlier read (its store is reused); it holds the file when no
// error is returned, and something unspecified after one.
class DataFileReader {
  public:
    std::optional<FileError> read(const std::string& path, DataFileContents& contents);

  private:
    std::string buffer_;  // the file's bytes; only grows
};

// Checks the free space, then writes the file through the save helper, so a
// failure at any step leaves an older file at `path` as it was (a device or
// pipe at `path` is written into instead: see writeOutputFile).
std::optional<SaveError> writeDataFile(const std::string& path, const PointCollection& points,
                                       const MethodParams& params);

}  // namespace velmor
