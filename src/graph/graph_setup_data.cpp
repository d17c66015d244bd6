// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/graph_setup_data.h"

namespace velmor {

// Translates between the stored grid style and its radio button. The two switches are inverses for
// the four known styles only: an unknown style gives 0, but 0 turned back gives solid, so such a
// style does not survive the round trip.
int markTypeButton(std::int16_t markType) {
    switch (markType) {
        case GlobalSettings::kMarkNone:
            return kMarkNoneButton;
        case GlobalSettings::kMarkDot:
            return kMarkDotsButton;
        case GlobalSettings::kMarkDash:
            return kMarkDashButton;
        case GlobalSettings::kMarkSolid:
            return kMarkSolidButton;
        default:
            return 0;
    }
}

std::int16_t markTypeOfButton(int buttonId) {
    switch (buttonId) {
        case kMarkNoneButton:
            return GlobalSettings::kMarkNone;
        case kMarkDotsButton:
            return GlobalSettings::kMarkDot;
        case kMarkDashButton:
            return GlobalSettings::kMarkDash;
        default:
            return GlobalSettings::kMarkSolid;
    }
}

}  // namespace velmor
