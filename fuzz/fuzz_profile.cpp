// SPDX-License-Identifier: GPL-3.0-or-later
// A protocol profile of the devices backend, and a device's reply read
// with it: what the conversation relies on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (auto p = nivral::parseProfile(text, "fuzz", why)) {
        if (p->timeoutMs < 1 || p->timeoutMs > 2000) __builtin_trap();
        for (const auto* ranges : {&p->currentRanges, &p->voltageRanges})
            for (std::size_t i = 0; i < ranges->size(); ++i)
                if (!((*ranges)[i] > 0) || (i > 0 && !((*ranges)[i] > (*ranges)[i - 1])))
                    __builtin_trap();
        if (!p->speaksMeter() && !p->speaksDac() && !p->speaksValves()) __builtin_trap();
        (void)nivral::fillIn(p->currentRange, 2e-6, "0f");
    } else if (why.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    // The same bytes as a reply and as a pattern.
    (void)nivral::parseReading(text, "A");
    (void)nivral::matches(text.substr(0, 64), text);
    return 0;
}
