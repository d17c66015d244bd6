// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV readers of velmor-tool import: Velmor's own export and tables
// with a header row, then everything that reads an opened run.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "files/csv_import.h"
#include "files/data_file.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmor;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::stringbuf own(text);
    auto velmor = parseVelmorCsv(own, MethodParams::defaults());
    std::stringbuf table(text);
    auto other = parseCsvTable(table, MethodParams::defaults(), CsvColumns{"time_s", "2"});
    (void)looksLikeVelmorCsv(text);
    for (auto* read : {&velmor, &other}) {
        const auto* run = std::get_if<ImportedRun>(read);
        if (!run) continue;
        if (run->points.size() > kPointLimit) __builtin_trap();
        fuzz::useRun(run->points, run->params, GlobalSettings::defaults());
        (void)encodeDataFile(run->points, run->params);
    }
    return 0;
}
