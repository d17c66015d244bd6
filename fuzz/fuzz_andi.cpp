// SPDX-License-Identifier: GPL-3.0-or-later
// The ANDI chromatography reader (through the netCDF library, from memory),
// then everything that reads an opened run, and the writer over what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/andi_file.h"
#include "files/data_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The scale path and the unit path alike: the first byte chooses.
    AndiImportOptions options;
    if (size > 0 && data[size - 1] == 'S') options.scale = 1e-9;
    auto read = decodeAndiFile(bytes, MethodParams::defaults(), options);
    const auto* run = std::get_if<ImportedRun>(&read);
    if (!run) return 0;
    if (run->points.empty() || run->points.size() > kPointLimit) __builtin_trap();
    fuzz::useRun(run->points, run->params, GlobalSettings::defaults());
    (void)encodeDataFile(run->points, run->params);
    (void)encodeAndiFile(AndiExport{run->points, run->params, {}, "", ""});
    return 0;
}
