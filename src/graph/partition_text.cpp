// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/partition_text.h"

#include <cstdint>

#include "graph/graph_frame.h"

namespace velmor {

namespace {

// Reads the text strictly from left to right and gives up at the first character that does not
// fit. parsePartitionText() settles blanks, sign and base, and parseAxisPartition() then narrows
// the range.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> parsePartitionText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return std::nullopt;

    if (text[i] == '$') {
        ++i;
        if (i >= text.size()) return std::nullopt;
        std::uint64_t value = 0;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0) return std::nullopt;
            value = value * 16 + std::uint64_t(d);
            // Checked after every digit, so the 64-bit value cannot overflow however long the text
            // is.
            if (value > 0xFFFFFFFFull) return std::nullopt;
        }
        auto bits = std::uint32_t(value);
        // Two's complement negation in unsigned arithmetic, which cannot overflow: -$10 becomes
        // 0xFFFFFFF0, read as -16.
        if (negative) bits = ~bits + 1u;
        return std::int32_t(bits);
    }

    std::int64_t value = 0;
    // The magnitude is gathered without its sign, so the negative side needs a limit one higher to
    // admit -2147483648.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return std::int32_t(negative ? -value : value);
}

std::optional<int> parseAxisPartition(std::string_view text) {
    const auto v = parsePartitionText(text);
    if (!v || *v < kMinPartition || *v > kMaxPartition) return std::nullopt;
    return *v;
}

}  // namespace velmor
