// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal reader, and the file recover writes of what it read.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/global_settings.h"
#include "files/data_file.h"
#include "files/recovery_journal.h"
#include "fuzz_common.h"

namespace {

// The input with the checksum of every record put right, so that mutations
// reach the records' contents and not only the checksum test.
std::vector<std::uint8_t> withGoodChecksums(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out(data, data + size);
    std::size_t at = 0;
    while (size - at >= 12) {
        const std::uint32_t length = std::uint32_t(out[at + 4]) | std::uint32_t(out[at + 5]) << 8 |
                                     std::uint32_t(out[at + 6]) << 16 |
                                     std::uint32_t(out[at + 7]) << 24;
        if (size - at - 12 < length) break;
        const auto crc = std::uint32_t(::crc32(0L, out.data() + at, uInt(8 + length)));
        for (int i = 0; i < 4; ++i)
            out[at + 8 + length + std::size_t(i)] = std::uint8_t(crc >> (8 * i));
        at += 12 + std::size_t(length);
    }
    return out;
}

void decodeAndUse(const std::uint8_t* data, std::size_t size) {
    using namespace velmor;
    auto decoded = decodeJournal(data, size);
    auto* run = std::get_if<RecoveredRun>(&decoded);
    if (!run) return;
    if (run->points.size() > kPointCapacity) __builtin_trap();
    (void)restoreQuestion(run->stamps.date, run->stamps.time, run->points.size());
    fuzz::useRun(run->points, run->method, GlobalSettings::defaults());
    if (run->points.size() <= kPointLimit) (void)encodeDataFile(run->points, run->method);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodeAndUse(data, size);
    const auto fixed = withGoodChecksums(data, size);
    decodeAndUse(fixed.data(), fixed.size());
    return 0;
}
