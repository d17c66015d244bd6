// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/activation_click.h"

namespace velmor {

bool ActivationClick::activated(std::int64_t nowMs) {
    if (active_) return false;  // repeated activation messages
    active_ = true;
    if (lastPress_ && nowMs - *lastPress_ <= kWindowMs && nowMs >= *lastPress_) {
        lastPress_.reset();
        return true;
    }
    pendingSince_ = nowMs;
    return false;
}

bool ActivationClick::mousePressed(std::int64_t nowMs) {
    if (pendingSince_) {
        const bool click = nowMs - *pendingSince_ <= kWindowMs && nowMs >= *pendingSince_;
        pendingSince_.reset();
        if (click) return true;
    }
    // While inactive, remember it: the activation may be delivered next.
    if (!active_) lastPress_ = nowMs;
    return false;
}

}  // namespace velmor
