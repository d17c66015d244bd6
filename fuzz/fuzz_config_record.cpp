// SPDX-License-Identifier: GPL-3.0-or-later
// velmor.ini: the record and everything the program derives from it at
// start-up and in the Methods menu, for every method slot.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/configuration.h"
#include "fuzz_common.h"
#include "graph/partition_text.h"
#include "tool/json_records.h"
#include "valves/methods.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmor;
    if (size < ConfigRecord::kSize) return 0;
    ConfigRecord record;
    std::memcpy(record.bytes().data(), data, ConfigRecord::kSize);
    Configuration config = configurationFromRecord(record);
    (void)methodMenuItems(config.image);
    for (int slot = 0; slot < ConfigRecord::kSlots; ++slot) {
        (void)methodMenuText(config.image, slot);
        fuzz::useMethod(config.image.methodSlot(slot));
    }
    PointCollection points;
    points.append({0.0, 1e-7});
    points.append({1.0, 2e-7});
    fuzz::useRun(points, config.method, config.settings);
    (void)tool::configToJson(config.image).dump();
    Configuration selected = config;
    for (int command = 500; command < 520; ++command) (void)selectMethodCommand(selected, command);
    loadCurrentMethod(selected);
    return 0;
}
