// SPDX-License-Identifier: GPL-3.0-or-later
// ConfigRecord (16881 bytes): the whole of velmor.ini. Ten method slots,
// their names, the highest slot in use, the current slot and the settings.
#pragma once

#include <string>
#include <string_view>

#include "core/global_settings.h"
#include "core/method_params.h"

namespace velmor {

class ConfigRecord : public ByteRecord<16881> {
public:
    static constexpr int kSlots = 10;
    static constexpr std::size_t kNames = 16410, kNameSize = 21, kHighestSlot = 16620,
                                 kCurrentSlot = 16621, kSettings = 16622;

    MethodParams methodSlot(int slot) const {
        MethodParams m;
        copyOut(std::size_t(slot) * MethodParams::kSize, m);
        return m;
    }
    void setMethodSlot(int slot, const MethodParams& m) { copyIn(std::size_t(slot) * MethodParams::kSize, m); }
    std::string methodName(int slot) const { return textAt(kNames + kNameSize * slot, kNameSize); }
    void setMethodName(int slot, std::string_view n) { setTextAt(kNames + kNameSize * slot, kNameSize, n); }
    // Raw bytes of a name field (a deleted method's name moves with its bytes).
    void copyNameField(int from, int to) {
        std::memmove(&bytes()[kNames + kNameSize * to], &bytes()[kNames + kNameSize * from], kNameSize);
    }
    void clearNameField(int slot) { std::memset(&bytes()[kNames + kNameSize * slot], 0, kNameSize); }
    std::uint8_t highestSlot() const { return byteAt(kHighestSlot); }
    void setHighestSlot(std::uint8_t v) { setByteAt(kHighestSlot, v); }
    std::uint8_t currentSlot() const { return byteAt(kCurrentSlot); }
    void setCurrentSlot(std::uint8_t v) { setByteAt(kCurrentSlot, v); }
    GlobalSettings settings() const {
        GlobalSettings g;
        copyOut(kSettings, g);
        return g;
    }
    void setSettings(const GlobalSettings& g) { copyIn(kSettings, g); }

    static ConfigRecord defaults();
};

}  // namespace velmor
