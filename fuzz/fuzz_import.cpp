// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of two-column texts of other instruments (velmor-tool import),
// and the file Save writes of what it read.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "files/data_file.h"
#include "files/sample_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmor;
    std::stringbuf in(std::string(reinterpret_cast<const char*>(data), size));
    PointCollection points;
    if (parseSamples(in, points)) return 0;
    if (points.size() > kPointLimit) __builtin_trap();
    (void)encodeDataFile(points, MethodParams::defaults());
    return 0;
}
