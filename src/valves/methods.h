// SPDX-License-Identifier: GPL-3.0-or-later
// The named methods of velmor.ini: up to ten parameter sets, the newest in
// slot 0, shown in the Methods menu as "number - name" with the ids
// cmd::kLastMethod - slot.
// These functions change the configuration only; the window then updates its
// menu and applies the working parameters (ApplyMethodParams).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_ids.h"
#include "core/configuration.h"

namespace velmor {

inline constexpr std::size_t kMethodNameLength = 20;

// h + 1: slots 0 to h are in use.
int methodCount(const ConfigRecord& image);
// The number the user sees: h - slot (the oldest method is 0).
int methodNumberOfSlot(const ConfigRecord& image, int slot);
// The menu id of a slot's item.
constexpr int methodCommandOfSlot(int slot) { return cmd::kLastMethod - slot; }
// The slot a menu id selects, when the id belongs to a used slot.
std::optional<int> methodSlotOfCommand(const ConfigRecord& image, int command);

// "0 - Standard": the number in decimal, " - " and the name (single-byte
// text as stored). A "&" of the name is doubled, so the menu shows it as
// typed instead of taking it as a mnemonic prefix.
std::string methodMenuText(const ConfigRecord& image, int slot);

struct MethodMenuItem {
    int command = 0;
    std::string text;  // single-byte text as stored
    bool checked = false;
    friend bool operator==(const MethodMenuItem&, const MethodMenuItem&) = default;
};
// The method items from top to bottom: the oldest (slot h, number 0) first,
// the current slot checked.
std::vector<MethodMenuItem> methodMenuItems(const ConfigRecord& image);

// SelectMethod's data side: copies slot c into the working parameters,
// dropping working changes that were not stored into the slot.
void loadCurrentMethod(Configuration& config);

// Insert does nothing with ten methods, Delete nothing with one: the window
// asks these before it opens the name or number dialog.
inline bool canInsertMethod(const ConfigRecord& image) {
    return image.highestSlot() < ConfigRecord::kSlots - 1;
}
inline bool canDeleteMethod(const ConfigRecord& image) { return image.highestSlot() > 0; }

// Select (cmd::kFirstMethod to cmd::kLastMethod): makes the slot of
// `command` current and loads it. False, with nothing changed, when the id is
// not a used slot's item.
bool selectMethodCommand(Configuration& config, int command);

// Insert: with fewer than ten methods, shifts every slot and name one up,
// puts a copy of the working parameters named `name` (single-byte text, cut
// to 20 characters) into slot 0, makes it current and loads it. Gives the id
// of the new menu item (519 - h, placed directly above the item 520 - h), or
// nothing when ten methods exist already.
std::optional<int> insertMethod(Configuration& config, std::string_view name);

// The delete dialog's text as a method number: a whole decimal number with
// leading blanks allowed and nothing after it.
std::optional<int> parseMethodNumber(std::string_view text);

// Delete by number (0 to h): shifts the slots above the gap one down,
// h = h - 1, keeps c unless it now lies beyond h, and loads slot c. Gives the
// id of the menu item to remove (the top one, 519 - old h), or nothing (and
// no change) when only one method exists or `number` is not a method number.
std::optional<int> deleteMethod(Configuration& config, int number);
// The same, for the text typed into the delete dialog.
std::optional<int> deleteMethod(Configuration& config, std::string_view numberText);

}  // namespace velmor
