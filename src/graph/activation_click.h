// SPDX-License-Identifier: GPL-3.0-or-later
// ActivationClick: tells whether the window was activated by a mouse click.
// Qt does not say how a window became active, so a mouse press that arrives
// close to the activation (just after it, or just before it when the window
// manager delivers the press first) counts as the click that activated it.
// Times are milliseconds of any steady clock.
#pragma once

#include <cstdint>
#include <optional>

namespace velmor {

class ActivationClick {
  public:
    static constexpr std::int64_t kWindowMs = 400;

    // The window became active. True when a press just before it was the
    // activating click (the caller repaints now).
    bool activated(std::int64_t nowMs);
    // A mouse press. True when it is the click that activated the window
    // (the caller repaints before it handles the press).
    bool mousePressed(std::int64_t nowMs);
    // The window lost activation, or a key was pressed: a pending
    // activation was not a click.
    void deactivated() { pendingSince_.reset(), lastPress_.reset(), active_ = false; }
    void keyPressed() { pendingSince_.reset(); }
    // The activation was already known to come from a click (the button was
    // seen down): the press that follows is not counted a second time.
    void clickHandled() { pendingSince_.reset(), lastPress_.reset(); }

  private:
    std::optional<std::int64_t> pendingSince_;
    std::optional<std::int64_t> lastPress_;
    bool active_ = false;
};

}  // namespace velmor
