// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a user types: numbers, values with units, axis ranges, the
// partition of the axes, valve times and the parameter fields. The first
// byte picks the reader, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/number_text.h"
#include "core/units.h"
#include "graph/partition_text.h"
#include "measure/parameter_values.h"
#include "valves/methods.h"
#include "valves/valve_program.h"

// Runs one text reader per input and throws the result away, so the run shows only whether a
// reader gets through odd text without crashing. Where a number, an axis or a shift is read
// successfully, its value also goes through the matching formatter, which covers the way back to
// text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmor;
    // Without the picking byte, data[0] would lie outside the input and size - 1 would wrap round
    // to a huge length.
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The remainder maps every byte value onto a case, so no input is wasted: 27 % 12 = 3 reads an
    // axis range.
    switch (data[0] % 12) {
        case 0:
            if (auto d = parseNumber(text)) (void)formatNumber(*d, 9, 3);
            break;
        case 1:
            (void)parseCurrent(text);
            break;
        case 2:
            (void)parseVoltage(text);
            break;
        case 3: {
            // "min|max" of an axis.
            const auto bar = text.find('|');
            // Without a bar the whole text is the minimum and the maximum is empty; "0|5" gives
            // "0" and "5".
            const auto minText = text.substr(0, bar);
            const auto maxText =
                bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
            for (auto table : {timeUnits(), currentUnits()})
                if (auto axis = parseRange(minText, maxText, table)) {
                    (void)formatAxisValue(axis->min, *axis);
                    (void)formatAxisValue(axis->max, *axis);
                }
            break;
        }
        case 4:
            (void)parsePartitionText(text);
            (void)parseAxisPartition(text);
            break;
        case 5:
            (void)parseValveTimes(text);
            break;
        case 6:
            (void)parsePeriod(text);
            break;
        case 7:
            (void)parseDampingNumber(text);
            (void)parseDampingInteger(text);
            break;
        case 8:
            (void)parseMethodNumber(text);
            break;
        case 9:
            (void)convertNumber(text);
            (void)removeBlanks(text);
            break;
        case 10: {
            const AxisRange current = AxisRange::defaultCurrent();
            if (auto shift = shiftFromNumber(text, current)) (void)shiftText(*shift, current);
            break;
        }
        // Only remainder 11 arrives here, as 0 to 10 have cases of their own.
        default:
            (void)parseWithUnit(text, chargeUnits());
            break;
    }
    return 0;
}
