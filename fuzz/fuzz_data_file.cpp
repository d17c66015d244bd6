// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring-data file decoder and everything that reads a decoded file.
#include <cstddef>
#include <cstdint>

#include "core/global_settings.h"
#include "files/data_file.h"
#include "fuzz_common.h"
#include "tool/json_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmor;
    auto decoded = decodeDataFile(std::span(data, size));
    auto* contents = std::get_if<DataFileContents>(&decoded);
    if (!contents) return 0;
    const MethodParams& method = contents->method.params;
    fuzz::useRun(contents->points, method, GlobalSettings::defaults());
    (void)tool::methodToJson(method).dump();
    // What Save writes of it reads back the same.
    const auto again = encodeDataFile(contents->points, method);
    auto reread = decodeDataFile(again);
    if (!std::holds_alternative<DataFileContents>(reread)) __builtin_trap();
    return 0;
}
