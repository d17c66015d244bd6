// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the graph set-up's partition field as a whole number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmor {

// Leading blanks are skipped; then an optional sign and either decimal
// digits or "$" and hexadecimal digits. Anything else (an empty text, any
// other character, trailing blanks included) fails, and so does a value
// beyond the 32-bit range: decimal -2147483648..2147483647, hexadecimal up to
// $FFFFFFFF, read as the 32-bit pattern it spells ($FFFFFFFF is -1).
std::optional<std::int32_t> parsePartitionText(std::string_view text);

// The partition as the graph set-up accepts it: 2 to 255.
std::optional<int> parseAxisPartition(std::string_view text);

}  // namespace velmor
