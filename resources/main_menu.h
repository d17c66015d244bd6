// SPDX-License-Identifier: GPL-3.0-or-later
// The menu "MENU_1" and the accelerator table "MAIN_ACCEL" of the main
// window, as tables. Menu texts carry their own padding and key names; they
// are shown as they stand.
#pragma once

#include <vector>

namespace velmor {

struct MenuItemResource {
    int id = 0;             // 0 = separator
    const char* text = "";  // UTF-8
};

struct MenuPopupResource {
    const char* title;
    std::vector<MenuItemResource> items;
};

// The popups of "MENU_1", left to right.
const std::vector<MenuPopupResource>& mainMenuResource();

// One entry of "MAIN_ACCEL": a plain key (no Shift, Ctrl or Alt) and the
// command it sends. `key` is a Qt::Key value.
struct AcceleratorResource {
    int key;
    int command;
};
const std::vector<AcceleratorResource>& mainAcceleratorResource();

}  // namespace velmor
