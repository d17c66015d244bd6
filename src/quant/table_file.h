// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a sample table file; errors name the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "quant/sample_table.h"

namespace velmor {

// The longest table read (far beyond any real series: a row is a few dozen
// bytes); a longer input is refused instead of filling the memory.
inline constexpr std::size_t kMaxSampleTableBytes = 16 * 1024 * 1024;

// The table, or "PATH: line 4, column role: unknown role 'x' ...".
std::variant<SampleTable, std::string> readSampleTableFile(const std::string& path);
// Writes through the save helper, so a failure leaves an older table as it was.
std::optional<std::string> writeSampleTableFile(const std::string& path, const SampleTable& table);

}  // namespace velmor
