// SPDX-License-Identifier: GPL-3.0-or-later
// GraphSetupData: the 80 bytes of GlobalSettings from offset 3 that the
// graph set-up edits as one block — grid style, partition, the three colours
// and the 16 custom colours of the colour dialog.
#pragma once

#include "core/byte_record.h"
#include "core/global_settings.h"

namespace velmor {

class GraphSetupData : public ByteRecord<GlobalSettings::kGraphSetupSize> {
  public:
    static constexpr std::size_t kBase = GlobalSettings::kGraphSetupOffset;

    static GraphSetupData of(const GlobalSettings& settings) {
        GraphSetupData d;
        settings.copyOut(kBase, d);
        return d;
    }
    void storeInto(GlobalSettings& settings) const { settings.copyIn(kBase, *this); }

    std::int16_t markType() const { return int16At(0); }
    void setMarkType(std::int16_t v) { setInt16At(0, v); }
    std::int16_t axisPartition() const { return int16At(2); }
    void setAxisPartition(std::int16_t v) { setInt16At(2, v); }
    Rgb lineColor() const { return colourAt(4); }
    void setLineColor(Rgb c) { setColourAt(4, c); }
    Rgb markColor() const { return colourAt(8); }
    void setMarkColor(Rgb c) { setColourAt(8, c); }
    Rgb backgroundColor() const { return colourAt(12); }
    void setBackgroundColor(Rgb c) { setColourAt(12, c); }
    Rgb customColor(int i) const { return colourAt(16 + 4 * std::size_t(i)); }
    void setCustomColor(int i, Rgb c) { setColourAt(16 + 4 * std::size_t(i), c); }
};

// The radio buttons of the grid styles: 103 none, 104 dots, 105 dash line,
// 106 solid line. Any other MarkType has no button (0 is returned).
inline constexpr int kMarkNoneButton = 103, kMarkDotsButton = 104, kMarkDashButton = 105,
                     kMarkSolidButton = 106;
int markTypeButton(std::int16_t markType);
std::int16_t markTypeOfButton(int buttonId);

}  // namespace velmor
