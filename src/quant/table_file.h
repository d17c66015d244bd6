// Reading and writing a sample table file; errors name the file.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "quant/sample_table.h"

namespace velmor {

// The table, or "PATH: line 4, column role: unknown role 'x' ...".
std::variant<SampleTable, std::string> readSampleTableFile(const std::string& path);
// Writes through the save helper, so a failure leaves an older table as it was.
std::optional<std::string> writeSampleTableFile(const std::string& path, const SampleTable& table);

}  // namespace velmor
